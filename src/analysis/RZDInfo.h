// The records of an analysis (docs/formats/analysis.md). They are values: a look-up fills the caller's with a copy.
#pragma once

#include <vector>

#include "analysis/RZDInfoRubrique.h"
#include "analysis/TableSettings.h"
#include "base/RZGUID.h"
#include "base/SimpleBuffer.h"
#include "base/TString.h"
#include "index/FTDesc.h"

class CRZDANALYSE;

/// A data file.
class CRZDInfoFichier {
public:
    const char* pszGetNom() const { return m_stSettings.sLogicalName.pszGet(); }
    const char* pszGetAbreviation() const { return m_stSettings.sAbbreviation.pszGet(); }
    const char* pszGetLibelle() const { return m_sCaption.pszGet(); }
    const char* pszGetNomPhysique() const { return m_stSettings.sPhysicalName.pszGet(); }
    /// Empty for a local file.
    const char* pszGetConnexion() const { return m_sConnection.pszGet(); }
    /// The analysis that the file belongs to, which may be another.
    const char* pszGetGUIDAnalyse() const { return m_stSettings.sAnalysisGUID.pszGet(); }
    CRZGUID clGetGUIDAnalyse() const;
    uint32_t nGetNumGen() const { return m_stSettings.nGeneration; }
    const stTableSettings& stGetSettings() const { return m_stSettings; }
    /// In physical order, composite keys last.
    const std::vector<CRZDInfoRubrique>& aclGetRubriques() const { return m_aclItems; }
    const std::vector<CFTDesc>& aclGetIndexFullText() const { return m_aclFullTextIndexes; }

    /// Empties the record.
    void Release() { *this = {}; }
    void xRead(CRZBuffer& clBuffer);

private:
    stTableSettings m_stSettings;
    CTString m_sCaption;
    CTString m_sConnection;
    std::vector<CRZDInfoRubrique> m_aclItems;
    std::vector<CFTDesc> m_aclFullTextIndexes;
};

/// The constraint word of a link.
namespace linkrule {
inline constexpr uint32_t DeleteCascade = 0x01;
inline constexpr uint32_t UpdateCascade = 0x02;
inline constexpr uint32_t DeleteDefault = 0x04;
inline constexpr uint32_t UpdateDefault = 0x08;
inline constexpr uint32_t DeleteForbidden = 0x10;
inline constexpr uint32_t UpdateForbidden = 0x20;
inline constexpr uint32_t Hierarchical = 0x40;
}  // namespace linkrule

/// A link. "Source" is its primary side and "Relie" its foreign side; a maximum of -1 has no bound.
class CRZDInfoLiaison {
public:
    const char* pszGetNom() const { return m_sName.pszGet(); }
    const char* pszGetFicSource() const { return m_stSource.sFile.pszGet(); }
    const char* pszGetRubSource() const { return m_stSource.sItem.pszGet(); }
    int16_t eGetCardMinSource() const { return m_stSource.nMin; }
    int16_t eGetCardMaxSource() const { return m_stSource.nMax; }
    const char* pszGetFicRelie() const { return m_stLinked.sFile.pszGet(); }
    const char* pszGetRubRelie() const { return m_stLinked.sItem.pszGet(); }
    int16_t eGetCardMinRelie() const { return m_stLinked.nMin; }
    int16_t eGetCardMaxRelie() const { return m_stLinked.nMax; }
    /// linkrule:: bits.
    uint32_t nGetContrainte() const { return m_byRules; }
    bool bIsHierarchical() const { return m_byRules & linkrule::Hierarchical; }

    void xRead(CRZBuffer& clBuffer);

private:
    struct stSide {
        CTString sFile;
        CTString sItem;
        int16_t nMin = 0;
        int16_t nMax = 1;
    };

    CTString m_sName;
    stSide m_stSource;
    stSide m_stLinked;
    uint8_t m_byRules = 0;
};

/// A connection.
struct CRZDInfoConnexion {
    CTString sName;
    CTString sUser;
    CTString sPassword;
    CTString sSource;
    CTString sDatabase;
    CTString sProvider;
    CTString sExtendedInfo;
    eACCESS eAccess = eACCESS::ReadWrite;
    uint32_t dwCursorOptions = 0;

    const char* pszGetNom() const { return sName.pszGet(); }
    void xRead(CRZBuffer& clBuffer);
};

/// A group of files.
class CRZDInfoGroupe {
public:
    CRZDInfoGroupe() = default;
    /// An empty group, for a look-up in that analysis, which may be null.
    explicit CRZDInfoGroupe(const CRZDANALYSE*) {}

    const char* pszGetNom() const { return m_sName.pszGet(); }
    uint32_t nGetNbFichier() const { return static_cast<uint32_t>(m_asFiles.size()); }
    const char* pszGetFichier(uint32_t nFile) const { return m_asFiles[nFile].pszGet(); }

    void xRead(CRZBuffer& clBuffer);

private:
    CTString m_sName;
    std::vector<CTString> m_asFiles;
};

/// A compiled query or collection of procedures. It has one element, number 0.
class CRZDInfoLibrary {
public:
    /// Every other kind is a collection.
    static constexpr uint32_t QueryKind = 5;

    uint32_t dwGetKind() const { return m_dwKind; }
    const CSimpleBuffer* pclGetBuffer() const { return &m_clContent; }
    const char* pszGetNom(uint32_t /*nElement*/ = 0) const { return m_sName.pszGet(); }
    uint64_t qwGetIdent(uint32_t /*nElement*/ = 0) const { return m_qwIdent; }
    uint32_t dwGetVersion(uint32_t /*nElement*/ = 0) const { return m_dwVersion; }

    void xRead(CRZBuffer& clBuffer);

private:
    CTString m_sName;
    uint32_t m_dwKind = 0;
    uint64_t m_qwIdent = 0;
    uint32_t m_dwVersion = 0;
    CSimpleBuffer m_clContent;
};

/// A server trigger.
class CRZDInfoTrigger {
public:
    static constexpr uint32_t BeforeType = 1;

    const char* pszGetNom() const { return m_sName.pszGet(); }
    const char* pszGetProcedure() const { return m_sProcedure.pszGet(); }
    uint64_t qwGetIdent() const { return m_qwIdent; }
    uint32_t dwGetVersion() const { return m_dwVersion; }
    uint32_t dwGetType() const { return m_dwType; }
    bool bIsBefore() const { return m_dwType == BeforeType; }
    const std::vector<uint16_t>& awGetCommands() const { return m_awCommands; }
    const std::vector<CTString>& asGetTables() const { return m_asTables; }

    void xRead(CRZBuffer& clBuffer);

private:
    CTString m_sName;
    CTString m_sProcedure;
    uint64_t m_qwIdent = 0;
    uint32_t m_dwVersion = 0;
    uint32_t m_dwType = 0;
    std::vector<uint16_t> m_awCommands;
    std::vector<CTString> m_asTables;
};
