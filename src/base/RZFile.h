#pragma once

#include "base/XFile.h"

/// The type identifiers of the common file header.
namespace filetype {
inline constexpr uint32_t Any = 0;
inline constexpr uint32_t Data = 0x70001;
inline constexpr uint32_t Index = 0x70002;
inline constexpr uint32_t Memo = 0x70003;
inline constexpr uint32_t Analysis = 0x70004;
inline constexpr uint32_t FullText = 0x70006;
}  // namespace filetype

/// A file that begins with the common header (docs/formats/common-header.md): an open writes the header of a new
/// file, and reads and checks that of an existing one. A refused header leaves the stream open.
class CRZFile : public CXFile {
public:
    /// "NVK" and a zero byte.
    static constexpr uint32_t mg_dwSignatureFichierTavrin = 0x004B564E;

    /// With filetype::Any the object takes the type of the file that it reads.
    explicit CRZFile(uint32_t dwIdFichier = filetype::Any) : m_dwIdFichier(dwIdFichier) {}
    explicit CRZFile(IXStream* piStream) : CXFile(piStream) {}

    /// Both advance `*poOffset` past the header. A derived class adds its own header after calling them.
    virtual void xReadHeader(int64_t* poOffset);
    virtual void xWriteHeader(int64_t* poOffset);

    /// `eFormat` matters only when the header is written; `bForceHeader` writes it over an existing one.
    void xOpenEx(const char* pszName, eFORMAT eFormat, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag,
                 bool bForceHeader);
    void xOpen(const char* pszName, eFORMAT eFormat, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
               eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None);
    void xReopen(eFORMAT eFormat, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
                 eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None);

    void SetIdFichier(uint32_t dwIdFichier) { m_dwIdFichier = dwIdFichier; }
    uint32_t dwIdFichier() const { return m_dwIdFichier; }
    eFORMAT eGetFormat() const { return static_cast<eFORMAT>(m_wFormat & 1); }
    bool bIsUnicode() const { return eGetFormat() == eFORMAT::Unicode; }
    uint16_t wVersionMajeureRZ() const { return m_wVersionMajeure; }
    uint16_t wVersionMineureRZ() const { return m_wVersionMineure; }
    uint8_t byCodeProduit() const { return m_byCodeProduit; }
    const char* pszVerNomProduit() const { return s_pszVerNomProduit(m_byCodeProduit); }
    /// The size of the header that was read or written.
    uint32_t dwTailleEntete() const { return m_dwTailleEntete; }

    static constexpr uint32_t dwTailleEnteteRZ() { return 20; }
    static constexpr uint16_t wVersionCouranteMajeureRZ() { return 14; }
    static constexpr uint16_t wVersionCouranteMineureRZ() { return 0; }
    static uint8_t byCodeProduitCourant() { return ms_byCodeProduitCourant; }
    static void SetCodeProduitCourant(uint8_t byCode) { ms_byCodeProduitCourant = byCode; }

    /// The type of a file, 0 without the signature. Throws when it is shorter than the header.
    static uint32_t xdwIdFichierInconnu(IXStream* piStream);
    static uint32_t xdwIdFichierInconnu(const char* pszName);
    /// 0 for a missing file; throws when it cannot be read. The signature is not checked.
    static uint8_t byGetCodeProduit(const char* pszName);
    static bool bIdReconnu(uint32_t dwIdFichier);
    static bool s_bIsProjet(uint32_t dwIdFichier);
    /// Null for an unknown code.
    static const char* s_pszVerNomProduit(uint8_t byCode);

protected:
    // The opens that pass the header over.
    using CXFile::xOpen;
    using CXFile::xReopen;

    /// For the next xWriteHeader.
    void SetFormat(eFORMAT eFormat) { m_wFormat = static_cast<uint16_t>(eFormat); }

    /// The stream's error, emptied and started at level 3.
    CXError& clBeginFileError() const;
    /// Adds the file's name to that error and throws it.
    [[noreturn]] void xThrowFileError() const;

private:
    void xReadOrWriteHeader(bool bWrite, eFORMAT eFormat);

    static inline uint8_t ms_byCodeProduitCourant = 0;

    uint32_t m_dwIdFichier = filetype::Any;
    uint8_t m_byCodeProduit = 0;
    uint16_t m_wVersionMajeure = 0;
    uint16_t m_wVersionMineure = 0;
    uint32_t m_dwTailleEntete = 0;
    uint16_t m_wFormat = 0;
    uint16_t m_wReserve = 0;
};
