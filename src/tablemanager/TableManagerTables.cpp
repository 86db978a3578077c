// From a name to the table that all contexts share, and to the place of its files.
#include <cstring>

#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "clientcache/TableMemoryVXClient.h"
#include "host/VXContext.h"
#include "native/NAVXConnectionDescription.h"
#include "native/TableNative.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/TableMemory.h"
#include "tables/TableVX.h"

namespace {

// Turns a logical name into the table object that all contexts share through gpclVXManager, and
// works out where its files are. The public lookups settle the description under this manager's
// lock; the common lookup then settles type, connection and path, and finds or creates the table
// under the engine's table list lock, always taken second. A returned table carries a reference
// that has to be given back. How often this context uses a table is counted separately, under a
// lock of its own. The path functions serve both the lookup and callers that need only a file
// name.
bool bInMemory(eDATATYPE eType) {
    return eType == eDATATYPE::Memory || eType == eDATATYPE::ResultSet;
}

/// The kinds of description that a connection can take elsewhere.
bool bFollowsConnection(eDATATYPE eType) {
    for (const int32_t nKind : {1, 3, 6, 7, 8, 13, 18})
        if (eType == eDATATYPE{nKind}) return true;
    return false;
}

/// One file must have one identification, or two table objects would keep their own caches and locks on it.
void xMakeAbsolute(char* pszPath, uint32_t nSize) {
    // Works in place. Backslashes are turned first, so "\data\client.fic" becomes
    // "/data/client.fic" and already counts as absolute. Any other path is completed to a full
    // one, from a copy because pszPath is also the output buffer.
    CDiskFile::pszBackSlash2Slash(pszPath);
    if (*pszPath == '/') return;
    const CTString sRelative = pszPath;
    CXError clError;
    if (!CDiskFile::bGetFullPath(pszPath, nSize, sRelative.pszGet(), nullptr, &clError)) xThrowError(&clError);
}

/// Where the files of a table are, and the key of that table in the engine manager's registry.
struct stPlace {
    // The full path with its extension; for local tables it is also used to look for the file's
    // own description.
    CTString sPath;
    // What the table object is constructed with: for files the path without extension, for memory
    // tables the original name.
    CTString sTableName;
    // Equal to sPath unless a native or local table replaces it with a key built from more than
    // the path.
    CTString sIdentification;
};

// Hands a heap text over to a string object, which owns it from then on; the caller must not free
// it.
CTString sAdopt(char* pszText) {
    CTString sText;
    sText.SetBuffer(pszText);
    return sText;
}

// The extension is cut off by length: "/data/client.fic" has 16 characters and ".fic" 4, so the
// table name is the first 12, "/data/client". A path without an extension gets the one from the
// description.
stPlace xstPlaceOfFiles(const char* pszPath, const CTableDesc& clDesc) {
    char szPath[PathBufferSize];
    STR_nCopy(szPath, sizeof szPath, pszPath);
    xMakeAbsolute(szPath, sizeof szPath);
    char szExtension[PathBufferSize];
    CDiskFile::SplitPath(szPath, nullptr, nullptr, szExtension);

    stPlace stFiles;
    stFiles.sTableName = CTString(szPath, static_cast<int32_t>(std::strlen(szPath) - std::strlen(szExtension)));
    stFiles.sPath = stFiles.sTableName + (*szExtension ? szExtension : clDesc.pszGetExtension());
    stFiles.sIdentification = stFiles.sPath;
    return stFiles;
}

}  // namespace

// ---- Finding or creating

CTable* CTableManager::xpclGetTable(Text pszName, bool bCheck, Text pszPath, Text pszPassword, eACCESS eAccess,
                                    bool bOwnDescription, uint32_t) {
    const CCriticalScope clSection(*this);
    pszName = __pszUnabbreviated(pszName);
    // The description is looked up under the original name, while the table is fetched under the
    // name given, so that changes made for that name apply.
    const Text pszOriginal = __pszUnabbreviated(pszGetOriginalName(pszName));
    eTABLEDESCORIGINE eOrigin = eTABLEDESCORIGINE::Any;
    const auto pclDesc = CRef<CTableDesc>::Share(__xpclGetTableDesc(pszOriginal, &eOrigin));

    bool bCreated = false;
    CTable* pclTable = __xpclGetTable(pszName, bCheck, &bCreated, pclDesc.get(), eOrigin, pszPath, pszPassword, eAccess,
                                      bOwnDescription);
    // Keeping the description can throw after the table has been obtained; its reference must then
    // go back, as the caller receives no pointer.
    const ScopeFail clRelease([&] { gpclVXManager->bReleaseTable(pclTable); });
    // Only the call that created the table keeps the description; finding an existing table adds
    // nothing.
    if (bCreated) __xKeepTableDesc(pclDesc.get(), pszOriginal, eOrigin);
    return pclTable;
}

// The description goes in and out: *ppclDesc must not be null on entry, and the caller's reference
// moves to whatever description ends up there.
CTable* CTableManager::xpclGetTable(CTableDesc** ppclDesc, Text pszPath, Text pszPassword, eACCESS eAccess) {
    const auto Replace = [&](CTableDesc* pclOther) {
        // The new reference is taken before the old one is released, so replacing a description by
        // itself cannot destroy it.
        pclOther->AddRef();
        std::exchange(*ppclDesc, pclOther)->dwRelease();
    };

    const CCriticalScope clSection(*this);
    eTABLEDESCORIGINE eOrigin = eTABLEDESCORIGINE::Declared;
    // A description already known under this logical name takes precedence over the one passed in.
    if (CTableDesc* pclKept = __pclGetTableDesc((*ppclDesc)->pszGetLogicalName(), &eOrigin)) Replace(pclKept);
    // The last argument turns off the search for a connection, so the table has the type its
    // description states; a native description fails here for want of one.
    CTable* pclTable = __xpclGetTable((*ppclDesc)->pszGetLogicalName(), true, nullptr, *ppclDesc, eOrigin, pszPath,
                                      pszPassword, eAccess, true, false);
    // The table may have been found rather than created, or have read its own description from the
    // file, so the caller gets the one it really uses.
    Replace(pclTable->pclGetTableDesc());
    return pclTable;
}

// The type decides the key: connection and path for native tables, context for memory tables, path
// for files, with the parameters added for local ones. pbCreated may be null. The returned
// reference belongs to the caller in both cases, found or created.
CTable* CTableManager::__xpclGetTable(Text pszName, bool bCheck, bool* pbCreated, CTableDesc* pclDesc,
                                      eTABLEDESCORIGINE eOrigin, Text pszPath, Text pszPassword, eACCESS eAccess,
                                      bool bOwnDescription, bool bFollowsConnection) {
    eDATATYPE eType = pclDesc->eGetType();
    CRef<ConnectionDesc> pclConnection;
    if (bFollowsConnection) __xModifyTableType(&eType, &pclConnection, pszName, pclDesc, pszPassword, eAccess);
    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, true, true);

    const CTString sPath = bIsEmptyName(pszPath)
                               ? sAdopt(__xpszMakeFullTablePath(pszName, pclDesc, pclDesc->pszGetExtension(), eType))
                               : CTString(pszPath);
    stPlace stTable{sPath, sPath, sPath};
    if (eType == eDATATYPE::Native) {
        // The key of a native table is built from its connection, so without one there is nothing
        // to look up.
        if (!pclConnection) xThrowError(family::TableManager, 7, err::AccessKindUnavailable);
        stTable.sIdentification = sAdopt(CTableNative::xpzCreateIdentification(sPath.pszGet(), pclConnection.get()));
    } else if (bInMemory(eType)) {
        // The table puts the context's number before its name by itself.
        stTable.sTableName = pszGetOriginalName(pszName);
    } else {
        stTable = xstPlaceOfFiles(sPath.pszGet(), *pclDesc);
        if (eType == eDATATYPE::Local)
            stTable.sIdentification =
                sAdopt(CTableVX::xpszCreateIdentification(pclParameters, pclDesc, stTable.sPath.pszGet(), __piGetVM()));
    }

    // Held from the search to the registration of a new table. Otherwise two threads could both
    // miss the same key and each create a table for one file.
    const CCriticalScope clTableList(gpclVXManager->clGetTableListLock());
    CTable* pclTable = nullptr;
    const bool bFound = gpclVXManager->xbFindTable(&pclTable, stTable.sIdentification.pszGet());
    if (pbCreated) *pbCreated = !bFound;
    if (!bFound) {
        const bool bFromAnalysis =
            eOrigin == eTABLEDESCORIGINE::Analysis || eOrigin == eTABLEDESCORIGINE::AnalysisNotKept;
        CRef<CTableDesc> pclOwn;
        // Only a local table whose description comes from the analysis or is dynamic reads the
        // structure stored in its file. Any other description is used as given.
        if (eType == eDATATYPE::Local && bOwnDescription && (bFromAnalysis || pclDesc->bGetDynamic()))
            pclOwn = __xpclReadOwnDescription(pclParameters, stTable.sPath.pszGet(), pclDesc);
        pclTable = __xpclCreateTable(pszName, pclOwn ? pclOwn.get() : pclDesc, stTable.sTableName.pszGet(),
                                     pclConnection.get());
    }

    // Covers a found table as well as a new one: when the check below refuses the description, the
    // reference just taken goes back.
    const ScopeFail clRelease([&] { gpclVXManager->bReleaseTable(pclTable); });
    if (bCheck) __xCheckTableDesc(pclTable, pszName, pclDesc);
    return pclTable;
}

// Null means that the file does not exist yet, and the caller then creates the table from the
// description it was given.
CRef<CTableDesc> CTableManager::__xpclReadOwnDescription(CDataAccessParameters* pclParameters, Text pszPath,
                                                         CTableDesc* pclDesc) {
    if (!CTableVX::bExist(pclParameters, pszPath, __piGetVM())) return nullptr;
    auto pclOwn = CRef<CTableDesc>::Adopt(
        xpclGetExternalTableDesc(pclParameters, pszPath, pclParameters->pszGetPassword(), false));
    __xCompleteItemBetweenTableDesc(pclOwn.get(), pclDesc);

    // The file may have been renamed since it stored its extension.
    char szExtension[PathBufferSize];
    CDiskFile::SplitPath(pszPath, nullptr, nullptr, szExtension);
    pclOwn->xSetExtension(szExtension);
    // The alias is carried over only when it differs from the logical name, that is, when pclDesc
    // really has one.
    if (std::strcmp(pclDesc->pszGetAliasedLogicalName(), pclDesc->pszGetLogicalName()) != 0)
        pclOwn->xSetAliasedLogicalName(pclDesc->pszGetAliasedLogicalName());
    return pclOwn;
}

// Both early returns leave the outputs alone, so the caller's presets, the description's own type
// and no connection, remain the answer.
void CTableManager::__xModifyTableType(eDATATYPE* peType, CRef<ConnectionDesc>* ppclConnection, Text pszName,
                                       CTableDesc* pclDesc, Text pszPassword, eACCESS eAccess) {
    if (!bFollowsConnection(pclDesc->eGetType())) return;
    auto pclConnection = CRef<ConnectionDesc>::Adopt(__xpclGetCorrespondingConnection(pszName, pclDesc));
    if (!pclConnection) return;

    char szDirectory[PathBufferSize] = {};
    bool bOtherDirectory = false;
    if (pclConnection->eGetProvider() == ePROVIDER::XBase || pclConnection->eGetProvider() == ePROVIDER::XML) {
        const Text pszDescribed = pclDesc->pszGetOrgDefaultDirectory();
        GetDirectory(pszName, pszDescribed, pclDesc->pszGetSubstDirectory(), szDirectory);
        if (*szDirectory) CDiskFile::DirectoryWithEndSlash(szDirectory);
        // A described directory other than "." counts as another directory, and so does a
        // resulting one other than "./". With "data" described the test is true; with "."
        // described and "./" as the result it is false.
        bOtherDirectory = (*pszDescribed && std::strcmp(pszDescribed, ".") != 0) || std::strcmp(szDirectory, "./") != 0;
    }

    if (bOtherDirectory || pszPassword ||
        (pclConnection->eGetAccess() == eACCESS::None && eAccess == eACCESS::ReadWrite)) {
        // The connection can serve other tables, so the directory, password or access for this one
        // goes into a clone.
        pclConnection = CRef<ConnectionDesc>::Share(pclConnection->xpclGetClone());
        _xVModifieConnexion(pszName, pclDesc, pclConnection.get(), nullptr, pszPassword,
                            bOtherDirectory ? szDirectory : nullptr, nullptr, eAccess, nullptr);
    }
    *peType = pclConnection->eGetProvider() == ePROVIDER::Local ? eDATATYPE::Local : eDATATYPE::Native;
    *ppclConnection = std::move(pclConnection);
}

// Must run under the table list lock that __xpclGetTable holds. The provider of a connection
// overrides the type in the description; without a connection that type stands.
CTable* CTableManager::__xpclCreateTable(Text pszName, CTableDesc* pclDesc, Text pszPath,
                                         ConnectionDesc* pclConnection) {
    eDATATYPE eType = pclDesc->eGetType();
    if (pclConnection && pclConnection->eGetProvider() == ePROVIDER::Local) {
        eType = eDATATYPE::Local;
    } else if (pclConnection && pclConnection->eGetProvider() == ePROVIDER::Server) {
        // __xModifyTableType reports Native for this provider, which settles the key; the object
        // created is nevertheless of the server kind.
        eType = eDATATYPE::ServerLocal;
    } else if (pclConnection) {
        eType = eDATATYPE::Native;
        // Only a connection with a name is kept, since there is nothing to find an unnamed one by.
        if (!bIsEmptyName(pclConnection->pszGetName())) xKeepConnection(pclConnection, false, false);
    }

    CDataAccessParameters* pclParameters = xpclGetDataAccessParameters(pszName, nullptr, true, true);
    CTable* pclTable = xpclCreateNewTable(pszPath, eType);
    // The factory returns the table without a reference. Taking one before xInit lets the guard
    // below destroy the table by an ordinary release if initialisation fails.
    gpclVXManager->AddRefVXManager(pclTable);
    const ScopeFail clDestroy([&] { gpclVXManager->bReleaseTable(pclTable); });
    pclTable->xInit(this, pclDesc, pclConnection, pclParameters, __piGetVM());
    // Registered last, so that no other context can find a table that is only half initialised.
    gpclVXManager->xAddTable(pclTable);
    return pclTable;
}

// Tables on files and native ones take the opening and lock modes; memory tables take the context
// instead. A type without a case throws, so a new kind of table needs its own line here.
CTable* CTableManager::xpclCreateNewTable(Text pszPath, eDATATYPE eType) {
    switch (eType) {
    case eDATATYPE::Local:
    case eDATATYPE::LocalVariant: return new CTableVX(pszPath, eGetMode(), eGetLockMode());
    case eDATATYPE::Journal: return new CTableJNL(pszPath, eGetMode(), eGetLockMode());
    case eDATATYPE::Memory: return new CTableMemory(pszPath, m_pclContext);
    case eDATATYPE::Native: return CTableNative::s_xpclNew(pszPath, eGetMode(), eGetLockMode());
    case eDATATYPE::ServerMemory: return new CTableMemoryVXClient(pszPath, m_pclContext);
    case eDATATYPE::ServerLocal: return new CTableVX(pszPath, eType, eGetMode(), eGetLockMode());
    default: xThrowError(family::TableManager, 8, err::AccessKindUnavailable);
    }
}

// Passes without comparing when the table holds the very description asked for, or when either
// side is native.
void CTableManager::__xCheckTableDesc(const CTable* pclTable, Text pszName, const CTableDesc* pclDesc) {
    const CTableDesc* pclOwn = pclTable->pclGetTableDesc();
    if (pclOwn == pclDesc || pclOwn->eGetType() == eDATATYPE::Native || pclDesc->eGetType() == eDATATYPE::Native)
        return;

    // The strictness comes from the parameters of this name: Identical wants the same description,
    // Compatible a fitting one, and with another value every description is accepted.
    const _eVDESCRIPTION eMode{
        xpclGetDataAccessParameters(pszName, nullptr, true, true)->nGetStatus(eSTATUS::StructureCheck)};
    CXError clDifference;
    const bool bFits = eMode == _eVDESCRIPTION::Identical    ? pclOwn->bHasSameDescriptionAs(pclDesc, 0, &clDifference)
                       : eMode == _eVDESCRIPTION::Compatible ? pclOwn->bHasCompatibleDescription(pclDesc, &clDifference)
                                                             : true;
    if (bFits) return;

    CXError clError = clMakeError(family::TableManager, 10, err::DescriptionMismatch, pszName, pclTable->pszGetName());
    // The comparison explains in clDifference what does not match; its texts are attached to the
    // general error so that the user sees the detail.
    clError.AddUserMessageNoFormat(clDifference.pszGetUserMessage());
    clError.AddDebugMessageNoFormat(clDifference.pszGetDebugMessage());
    clError.AddInfo(EIT_LOGICALTABLENAME, pszName);
    clError.AddInfo(EIT_PATHFIC, pclTable->pszGetName());
    if (m_pclAnalysis) clError.AddInfo(EIT_PATHRZD, m_pclAnalysis->pszGetPath());
    xThrowError(&clError);
}

// ---- The context's references

void CTableManager::xAddRefTableByContext(CTable* pclTable) {
    const CCriticalScope clLock(m_clTableReferencesLock);
    // Counts the uses by this context alone, apart from the references in gpclVXManager. Null is
    // ignored.
    if (pclTable) ++m_clTableReferences[pclTable];
}

uint32_t CTableManager::ReleaseTableByContext(CTable* pclTable) {
    const CCriticalScope clLock(m_clTableReferencesLock);
    uint32_t* pdwCount = m_clTableReferences.pFindElement(pclTable);
    // After two additions the first release returns 1 and the second drops the entry and returns
    // 0. A table that was never added also returns 0.
    if (pdwCount && --*pdwCount > 0) return *pdwCount;
    m_clTableReferences.xbDeleteElement(pclTable);
    return 0;
}

uint32_t CTableManager::dwGetRefTableByContext(CTable* pclTable) {
    const CCriticalScope clLock(m_clTableReferencesLock);
    return m_clTableReferences.pGetElement(pclTable);
}

// Does not lower the context's own count: ReleaseTableByContext has to come first for the table to
// count as no longer used.
void CTableManager::ReleaseTableAndDescription(CTable* pclTable, Text pszName, bool bKeepDeclared) {
    const CCriticalScope clSection(*this);
    // Held because releasing the table may destroy it, and the description is still needed
    // afterwards.
    const auto pclDesc = CRef<CTableDesc>::Share(pclTable->pclGetTableDesc());
    // Read before the release, after which pclTable may no longer be valid.
    const bool bStillUsed = dwGetRefTableByContext(pclTable) != 0;
    gpclVXManager->bReleaseTable(pclTable);

    // A declared description is released together with the table, looked up under the given name
    // while the context still uses the table and under the original name otherwise. If none is
    // declared, the entry for the name goes only once the context has stopped using the table.
    if (m_clTableDescs.bGetElement(bStillUsed ? pszName : pszGetOriginalName(pszName), eTABLEDESCORIGINE::Declared))
        m_clTableDescs.bReleaseTableDesc(pclDesc.get(), pszName, bKeepDeclared);
    else if (!bStillUsed)
        m_clTableDescs.bReleaseTableDesc(nullptr, pszName, bKeepDeclared);
}

// ---- Paths

char* CTableManager::__xpszMakeFullTablePath(Text pszName, CTableDesc* pclDesc, Text pszExtension, eDATATYPE eType) {
    // The result is a heap text that the caller must free or hand on. Unknown stands for the type
    // in the description.
    if (eType == eDATATYPE::Unknown) eType = pclDesc->eGetType();
    if (bInMemory(eType)) return CTableMemory::xpzCreateIdentification(m_pclContext, pszGetOriginalName(pszName));
    // A native table has no file: its path is just the table's name in the database, or the name
    // set in its place, without directory or extension.
    if (eType == eDATATYPE::Native) return STR_xpszCreate(pszGetChangeName(pszName, pclDesc->pszGetDBTableName()));

    Text pszDirectory = pclDesc->pszGetOrgDefaultDirectory();
    // The database of a local connection serves as the directory, unless it is empty or the
    // connection has been changed for this name; the description's default directory applies then.
    if (pclDesc->pclGetConnection() && !pclGetVChangeConnectionDesc(pszName)) {
        const ConnectionDesc* pclConnection = __xpclGetVDecritConnectionDesc(pclDesc->pclGetConnection());
        if (pclConnection->eGetProvider() == ePROVIDER::Local &&
            !bIsEmptyName(pclConnection->pszGetConnectionDataBase()))
            pszDirectory = pclConnection->pszGetConnectionDataBase();
    }
    char szPath[PathBufferSize];
    __xMakeFullTablePath(szPath, sizeof szPath, pszName, pclDesc->pszGetSubstDirectory(), pszDirectory,
                         pclDesc->pszGetPhysicalName(), pszExtension);
    return STR_xpszCreate(szPath);
}

namespace {

// Null gives an empty text. The array is passed by reference so that sizeof yields the whole
// buffer and not the size of a pointer.
void LowerFileName(char (&szOut)[PathBufferSize], const char* pszText) {
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, szOut, sizeof szOut, pszText ? pszText : "", -1, false);
}

}  // namespace

// Folds the file name and extension but keeps the directory as written, the same way as
// __xMakeFullTablePath; the two must stay alike to give the same file. The result is copied out
// last, so pszPath may be the buffer that pszFile points to.
void CTableManager::FoldLocalFileName(char* pszPath, uint32_t nSize, Text pszFile) {
    char szDirectory[PathBufferSize];
    char szName[PathBufferSize];
    char szExtension[PathBufferSize];
    CDiskFile::SplitPath(pszFile ? pszFile : "", szDirectory, szName, szExtension);
    char szFile[PathBufferSize];
    char szFoldedExtension[PathBufferSize];
    LowerFileName(szFile, szName);
    LowerFileName(szFoldedExtension, szExtension);
    char szPath[PathBufferSize];
    CDiskFile::MakePath(szPath, szDirectory, szFile, szFoldedExtension);
    STR_nCopy(pszPath, nSize, szPath);
}

void CTableManager::__xMakeFullTablePath(char* pszPath, uint32_t nSize, Text pszName, Text pszSubstDirectory,
                                         Text pszDirectory, Text pszPhysicalName, Text pszExtension, bool) {
    char szDirectory[PathBufferSize];
    char szFile[PathBufferSize];
    char szExtension[PathBufferSize];
    GetDirectory(pszName, pszDirectory, pszSubstDirectory, szDirectory);
    LowerFileName(szFile, pszGetChangeName(pszName, pszPhysicalName));
    LowerFileName(szExtension, pszExtension);

    char szPath[PathBufferSize];
    CDiskFile::MakePath(szPath, szDirectory, szFile, szExtension);
    // Made absolute only after the parts are joined, so a relative directory and the same
    // directory written in full lead to one path.
    xMakeAbsolute(szPath, sizeof szPath);
    STR_nCopy(pszPath, nSize, szPath);
}

// A relative directory is marked as such: "data" becomes "./data" and an empty one "./", while
// "../data" and "//host/data" stay as they are. pszPath needs room for PathBufferSize characters.
void CTableManager::GetPhysicalDirectoryCS(Text pszName, const CTableDesc* pclDesc, char* pszPath) {
    CTString sDirectory = pszGetChangedDirectory(pszName, pclDesc->pszGetDefaultDirectory());
    CDiskFile::pszBackSlash2Slash(sDirectory);
    // The length test comes first so that the second character is read only when there is one.
    const bool bSlashSecond = sDirectory.nTaille() > 1 && sDirectory.cGetChar(1) == '/';
    if (!sDirectory.bCommencePar(".") && !bSlashSecond) sDirectory.Insert("./");
    STR_nCopy(pszPath, PathBufferSize, sDirectory.pszGet());
}

// Unlike __xMakeFullTablePath, this neither folds the name and extension nor makes the path
// absolute.
void CTableManager::GetPhysicalNameCS(Text pszName, const CTableDesc* pclDesc, char* pszPath) {
    char szDirectory[PathBufferSize];
    GetPhysicalDirectoryCS(pszName, pclDesc, szDirectory);
    CDiskFile::MakePath(pszPath, szDirectory, pszGetChangeName(pszName, pclDesc->pszGetPhysicalName()),
                        pclDesc->pszGetExtension());
}

void CTableManager::GetPhysicalNameCS(Text pszName, char* pszPath) {
    // The description belongs to the original name, but pszName is passed on, so a directory or
    // file name changed for that name still counts.
    const auto pclDesc = CRef<CTableDesc>::Share(xpclGetTableDesc(pszGetOriginalName(pszName)));
    GetPhysicalNameCS(pszName, pclDesc.get(), pszPath);
}
