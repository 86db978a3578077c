#pragma once

#include "analysis/RZDInfo.h"

class CEltProjetFile;
class CTStringArray;

/// The reader of an analysis file (docs/formats/analysis.md). Opening reads the whole file and closes it; nothing
/// changes afterwards, so any thread may ask anything. Names compare without case and accents. A look-up that answers
/// false leaves its record, which may be null, as it was.
class CRZDANALYSE {
public:
    /// False when the file cannot be read as an analysis of any generation.
    static bool xbGetVersion(const char* pszPath, uint16_t* pwVersion);
    static constexpr bool s_bIsVersionRZ6(uint16_t wVersion) { return wVersion >= 1547 && wVersion <= 1792; }
    static constexpr bool s_bIsVersionRZ5(uint16_t wVersion) { return wVersion == 1281 || wVersion == 1282; }
    static constexpr bool s_bIsVersionRZ4(uint16_t wVersion) { return wVersion < 1281; }
    /// Throws when the file cannot be read.
    static bool xbExisteMotDePasse(const char* pszPath);

    /// Reads the name and the identifier only, which need no password.
    void xOuvreRZD(const char* pszPath);
    /// Reads everything, from `pclImage` when it is given, of which the path is then only the name. An empty password
    /// is none, and an unprotected analysis takes any. Throws err::WrongAnalysisPassword, err::NotAnAnalysis or the
    /// container's error, and then changes nothing.
    void xOuvreRZD(const char* pszPath, const char* pszPassword, const CSimpleBuffer* pclImage = nullptr);

    const char* pszGetPath() const { return m_sPath.pszGet(); }
    const char* pszGetNom() const { return m_sName.pszGet(); }
    const char* pszGetGUIDAnalyse() const { return m_sGUID.pszGet(); }
    void GetGUIDAnalyse(CRZGUID* pclGUID) const { pclGUID->ChaineVersGUID(pszGetGUIDAnalyse()); }
    /// The directory and the password of the two shared journal files.
    const char* pszGetRepHistoOperation() const { return m_sJournalDirectory.pszGet(); }
    const char* pszGetMdpHistoOperation() const { return m_sJournalPassword.pszGet(); }
    /// Whether an open with that password would succeed: for whoever shares an analysis that is open already.
    bool bGoodPassword(const char* pszPassword) const;

    // Files
    const std::vector<CRZDInfoFichier>& aclGetFichiers() const { return m_aclFiles; }
    /// Null when there is none; these last as long as the analysis.
    const CRZDInfoFichier* pclFindFichier(const char* pszName) const;
    const CRZDInfoFichier* pclFindFichierByAbreviation(const char* pszAbbreviation) const;
    const CRZDInfoFichier* pclFindFichier(const CRZGUID& clTableGUID) const;
    bool xbGetInfoFichier(const char* pszName, CRZDInfoFichier* pclFile) const;
    bool xbGetInfoFichier(const CRZGUID& clTableGUID, CRZDInfoFichier* pclFile) const;

    // Links, hierarchical ones included
    const std::vector<CRZDInfoLiaison>& aclGetLiaisons() const { return m_aclLinks; }
    bool xbGetInfoLiaison(uint32_t nLink, CRZDInfoLiaison* pclLink) const;
    bool xbGetInfoLiaison(const char* pszName, CRZDInfoLiaison* pclLink) const;
    /// The two ends may be given in either order.
    bool xbGetInfoLiaison(const char* pszFile1, const char* pszItem1, const char* pszFile2, const char* pszItem2,
                          CRZDInfoLiaison* pclLink) const;
    /// The numbers of the links that have an end in a file; null when the analysis does not have the file.
    const std::vector<uint32_t>* panGetLiaisonsDuFichier(const char* pszFile) const;
    /// The next of those links. The cursor starts at 0.
    bool xbEnumNextLiaison(const char* pszFile, uint32_t* pnCursor, CRZDInfoLiaison* pclLink) const;

    // Connections and groups
    const std::vector<CRZDInfoConnexion>& aclGetConnexions() const { return m_aclConnections; }
    const CRZDInfoConnexion* pclFindConnexion(const char* pszName) const;
    bool xbGetInfoGroupe(const char* pszName, CRZDInfoGroupe* pclGroup) const;

    // Libraries and server triggers. The cursors start at 0.
    bool xbEnumNextLibrary(uint32_t* pnCursor, CRZDInfoLibrary* pclLibrary) const;
    static void StartEnumTrigger(uint32_t* pnCursor) { *pnCursor = 0; }
    bool xbEnumNextTrigger(uint32_t* pnCursor, CRZDInfoTrigger* pclTrigger) const;

protected:
    std::vector<CRZDInfoLibrary> m_aclLibraries;
    std::vector<CRZDInfoTrigger> m_aclTriggers;

private:
    void __xReadIdentification(CEltProjetFile& clFile, const char* pszPath);
    void __xReadContent(CEltProjetFile& clFile, const char* pszPassword);
    void __xListLinksByFile();

    CTString m_sPath;
    CTString m_sName;
    CTString m_sGUID;
    CTString m_sJournalDirectory;
    CTString m_sJournalPassword;
    bool m_bProtected = false;
    CryptKey m_abyKey{};
    std::vector<CRZDInfoFichier> m_aclFiles;
    std::vector<CRZDInfoLiaison> m_aclLinks;
    std::vector<std::vector<uint32_t>> m_aanLinksByFile;
    std::vector<CRZDInfoConnexion> m_aclConnections;
    std::vector<CRZDInfoGroupe> m_aclGroups;
};
