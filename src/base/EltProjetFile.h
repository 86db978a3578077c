#pragma once

#include <array>
#include <vector>

#include "base/RZFile.h"

class CRZBuffer;
class CSimpleBuffer;
class CTString;

/// The option byte of a part.
namespace partoption {
inline constexpr uint8_t TypeMask = 0x0F;
inline constexpr uint8_t MultiLanguage = 0x10;
}  // namespace partoption

/// A project element file (docs/formats/project-element.md): a chain of versions, each a table of parts. An open
/// loads one version, on which the operations on parts work. Versions count from 1, the oldest; 0 is the newest.
///
/// To write a version: `SetNbPartie`, add part 0, then for each further part in order `xInitPartie` and `xAddPartie`.
class CEltProjetFile : public CRZFile {
public:
    explicit CEltProjetFile(uint32_t dwType, int nVersion = 0);
    CEltProjetFile(IXStream* piStream, uint32_t dwType, int nVersion = 0);

    void Close() override;
    void xReadHeader(int64_t* poOffset) override;
    void xWriteHeader(int64_t* poOffset) override;

    /// The header format that is written, which is also the newest that is read, and the oldest reader it allows.
    void SetModuleVersionEntete(uint32_t dwVersion) { m_dwVersionAEcrire = dwVersion; }
    void SetModuleVersionEnteteMiniLect(uint32_t dwVersion) { m_dwVersionMiniLect = dwVersion; }

    // Versions.
    int xnNbVersion();
    /// 0 when `nVersion` is not below the number of versions: the newest answers only to 0.
    int64_t xoGetOffsetVersion(int nVersion);
    /// Appends a copy of the loaded version, and loads it.
    void xCreeVersion();
    /// Does nothing to the only version. When the loaded one goes, its neighbour is loaded.
    void xSupprimeVersion(int nVersion);
    uint32_t dwGetCptEnreg() const { return m_dwCptEnreg; }
    void DecCptEnreg() { --m_dwCptEnreg; }
    uint32_t dwGetVersionEntete() const { return m_dwVersionEntete; }
    int nRCFILEVERSION(int nIndex) const;
    const char* pszVersionVI() const { return m_szVersionVI.data(); }

    // Reading parts. `nLangue` 0 means the whole part; above 0 the block of that language, else the first block;
    // -(j + 2) block j, else the last. A part that the table or the file does not hold throws.
    uint32_t dwGetNbPartie() const { return m_dwNbPartie; }
    /// 0 beyond the table.
    uint8_t byGetOptionPartie(uint32_t nPartie) const;
    uint8_t byGetTypePartie(uint32_t nPartie) const { return byGetOptionPartie(nPartie) & partoption::TypeMask; }
    /// The first part of a type, or -1.
    int nType2Partie(uint8_t byType) const;
    bool bPartieRZL(uint32_t nPartie) const;
    int64_t oGetOffsetPartie(uint32_t nPartie) const;
    uint32_t dwGetTaillePartie(uint32_t nPartie, int nLangue = 0);
    int xnNbLanguePartie(uint32_t nPartie);
    /// `pwLangues` has room for `xnNbLanguePartie` numbers. Throws for a part that has no languages.
    void xGetLanguePartie(uint32_t nPartie, uint16_t* pwLangues);
    /// The buffer receives coded content. `*pnLangueLue` receives the block's language, 0 for a whole part.
    void xGetPartie(uint32_t nPartie, CRZBuffer* pclBuffer, int nLangue = 0, int* pnLangueLue = nullptr,
                    int nUnused = 0);
    void xGetPartie(uint32_t nPartie, CSimpleBuffer* pclBuffer, int nLangue = 0, int* pnLangueLue = nullptr,
                    int nUnused = 0);

    // Writing parts.
    void SetNbPartie(uint32_t nCount);
    void xInitPartie(uint32_t nPartie, uint8_t byOption, int nLangues = 1);
    /// Adding part 0 counts a save, and drops the version's parts and every later version; its option is always 0.
    /// With `nLangue` not 0, a multi-language part receives its next block.
    void xAddPartie(uint32_t nPartie, CRZBuffer* pclBuffer, int nLangue = 0);
    /// Does not move the later parts: after a change of size the caller overwrites each of them too, in order.
    void xEcrasePartie(uint32_t nPartie, CRZBuffer* pclBuffer);
    void xWriteGeneralHeader(uint32_t dwCounter);

    /// Where the first version's parts begin, from an image of at least the first 36 bytes of a file.
    static uint32_t dwGetTailleEntete(const void* pImage);
    static uint32_t s_dwGetCptEnreg(const char* pszPath);
    /// The VersionVI of the first version.
    static bool s_bGetVersionVI(const char* pszPath, CTString* pclVersion);

protected:
    struct stBlock {
        int64_t oOffset;
        uint32_t dwSize;
        int nLangue;
    };

    /// The offsets of the version headers, oldest first.
    std::vector<int64_t> xLectureOffsetVersion();
    void xReadHeaderVersion(int64_t oVersion);
    void xWriteHeaderVersion(int64_t oVersion);
    stBlock _xGetOffsetTailleMulti(uint32_t nPartie, int nLangue);

private:
    struct stPartie {
        uint8_t byOption = 0;
        uint32_t dwSize = 0;
    };
    struct stLangues {
        uint16_t wExpected = 0;
        uint16_t wWritten = 0;
    };

    bool bIsMultiLanguage(uint32_t nPartie) const;
    void xCheckPartie(uint32_t nPartie) const;
    stBlock xstWholePartie(uint32_t nPartie) const;
    stBlock xstLocate(uint32_t nPartie, int nLangue, int* pnLangueLue);
    std::vector<stBlock> xastReadLangues(uint32_t nPartie);
    void xReadBlock(uint32_t nPartie, const stBlock& stWhere, void* pBuffer);
    std::vector<uint8_t> xabyReadHeaderBytes(int64_t oOffset, uint64_t llSize);
    uint32_t xnAvailable(int64_t oOffset, uint64_t llWanted);
    uint32_t xnReadAvailable(int64_t oOffset, void* pBuffer, uint32_t nSize);
    void xWriteCounter(int64_t oOffset);
    int64_t xoPlaceBlock(uint32_t nPartie, uint32_t dwSize, int nLangue);
    void xWriteTableEntry(uint32_t nPartie);
    void xWriteLink(int64_t oVersion, int64_t oLink);
    void xMoveDown(int64_t oFrom, int64_t oTo);
    CXError& clBeginShortRead(uint32_t nExpected, uint32_t nRead) const;
    [[noreturn]] void xThrowBadHeader(CXError& clError) const;
    [[noreturn]] void xThrowBadPartie(CXError& clError, uint32_t nPartie) const;

    uint32_t m_dwVersionEntete = 0;
    uint32_t m_dwCptEnreg = 0;
    int64_t m_oPremiereVersion = 0;
    uint32_t m_dwNbPartie = 0;
    int m_nVersionDemandee = 0;
    uint32_t m_dwTailleVersion = 0;  ///< Of the loaded version's header, less its link.
    int64_t m_oVersion = 0;
    int64_t m_oTable = 0;
    std::array<uint16_t, 5> m_awFileVersion = {};
    std::array<char, 11> m_szVersionVI = {};
    uint32_t m_dwVersionAEcrire = 0x90000;
    uint32_t m_dwVersionMiniLect = 0x88000;
    std::vector<stPartie> m_astParties;
    std::vector<stLangues> m_astLangues;  ///< By part, while a version is being written.
};
