#pragma once

#include <vector>

#include "analysis/RZDAnalyse.h"
#include "base/CriticalSection.h"

class CDiskFile;
class CNAVXConnection;
class CNAVXConnectionDescription;
class CTableDesc;
class CTableManager;

enum class eOBJECTLIST : int32_t { Files = 0, Connections = 1 };

/// The language for which structures are declared. Every value gives C.
using _eVEXLANGTYPE = int32_t;

/// One element of a list. The text, like the array, is on the C heap; the server is not held.
struct _stTABLEDESCRIPTION {
    char* pszText;
    CNAVXConnection* pclServer;
};

/// An opened analysis, which contexts on different threads share. It builds the descriptions of its files on demand.
/// The operations that take the name of a file, query, collection or trigger throw err::FileNotInAnalysis for an
/// unknown one, unless they answer a truth value.
class CAnalysis final : public CRZUnknown, public CRZDANALYSE {
public:
    CAnalysis();
    ~CAnalysis() override;

    /// As xOuvreRZD, once. `pszOrigin` is what the machine says of where an image came from.
    void xOpen(const char* pszPath, const char* pszPassword, const CSimpleBuffer* pclImage = nullptr,
               const char* pszOrigin = nullptr);

    bool bTableNameExists(const char* pszName) const { return pclFindFichier(pszName); }
    bool bConnectionExists(const char* pszName) const { return pclFindConnexion(pszName); }
    /// Throws for an unknown file.
    bool xbItemInTable(const char* pszTable, const char* pszItem) const;
    void xGetTableInfoByName(const char* pszName, CRZDInfoFichier* pclFile) const;
    /// The directory is in its original form, and the extension has its dot.
    void xGetTableLocation(const char* pszName, CTString* pclSubstDirectory, CTString* pclDirectory,
                           CTString* pclPhysicalName, CTString* pclExtension) const;

    /// A description for which the caller has no reference yet. With `bCached` it is the one that all contexts share,
    /// and its links are those that the manager holds. Otherwise it is new, nobody holds it, and it owes nothing to
    /// this analysis. The manager may be null: the links then have all their checks on.
    CTableDesc* xpclGetTableDesc(CTableManager* pclManager, const char* pszName, bool bCached, int nUnused = 0);
    /// The shared description of the file with that table identifier.
    CTableDesc* xpclGetTableDesc(CTableManager* pclManager, const CRZGUID& clTableGUID, int nUnused = 0);
    /// Drops the shared descriptions, except those that somebody holds or that another thread may be about to.
    void FreeTableDescCache(int nUnused1 = 1, int nUnused2 = 0);

    /// A new description without reference, named for context 0; null when there is no such connection.
    CNAVXConnectionDescription* xpclGetNewConnexionDescription(const char* pszName) const;

    void xGetQueryInfoByName(const char* pszName, CRZDInfoLibrary* pclLibrary) const;
    void xGetCollectionInfoByName(const char* pszName, CRZDInfoLibrary* pclLibrary) const;
    void xGetInfoTrigger(const char* pszName, CRZDInfoTrigger* pclTrigger) const;
    /// Appends the names of the trigger's tables; none for an unknown identifier.
    void xGetTriggerTableList(uint64_t qwTrigger, CTStringArray* ptabTables) const;

    /// Grows `*ppstArray` and stores one element per file or connection from `nFirst` on. `*pnCount` becomes the
    /// number of elements that the array holds, also when this throws. Option 128 asks for the detailed lines.
    void xCompleteObjectList(eOBJECTLIST eKind, uint32_t dwOptions, _stTABLEDESCRIPTION** ppstArray, uint32_t nFirst,
                             uint32_t* pnCount, CTableManager* pclManager, bool bWithoutServers) const;
    /// The same, from 0, for the files of a group.
    void xListTableOfGroup(const CRZDInfoGroupe* pclGroup, uint32_t dwOptions, _stTABLEDESCRIPTION** ppstArray,
                           uint32_t* pnCount, CTableManager* pclManager, bool bWithoutServers) const;

    /// Writes, at the file's position, a C structure for each data file, laid out as the record buffer of a caller.
    void xExLang_CreateStructures(CDiskFile* pclFile, _eVEXLANGTYPE eLanguage, int nOptions);

private:
    struct stCached {
        CRef<CTableDesc> pclDescription;
        pthread_t nTaker{};  ///< The thread that it was built for.
        bool bTakenByOthers = false;
    };

    const CRZDInfoFichier& __xclGetFile(const char* pszName) const;
    [[noreturn]] void __xThrowUnknown(uint32_t nSite, const char* pszName) const;
    void __xGetLibrary(const char* pszName, bool bQuery, CRZDInfoLibrary* pclLibrary) const;
    CTableDesc* __xpclGetCached(CTableManager* pclManager, const CRZDInfoFichier& clFile);
    CTableDesc* __xpclBuild(CTableManager* pclManager, const CRZDInfoFichier& clFile) const;
    void __xAttachLinks(CTableDesc& clTable, CTableManager* pclManager) const;

    CTString m_sOrigin;
    CCriticalSection m_clCacheSection;
    std::vector<stCached> m_astCache;  ///< By file.
};
