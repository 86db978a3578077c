// The names, places and opening of the files of a local table.
#include <algorithm>
#include <cerrno>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/CryptHomeMade.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "base/WinString.h"
#include "base/WinUuid.h"
#include "component/InformationDLL.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/VM.h"
#include "host/VXTransaction.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "items/Item.h"
#include "items/Record.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tablemanager/TableManager.h"
#include "tables/IndexPass.h"
#include "tables/TableVX.h"

namespace {

/// The location kind of parameters that look for their table in the libraries.
constexpr uint32_t LocatedInLibrary = 1;
constexpr uint32_t OldFormatDetail = 70411;

// Location 0 leaves the path bare. Location 3, for instance, appends the byte 1, a space and "3".
// Both xInit and xpszCreateIdentification come through here, so an identification made before the
// table exists has the same form as the table's own.
void AddLocationToIdentification(CTString& sIdentification, uint32_t dwLocation) {
    if (dwLocation != 0) sIdentification.AddPrintf("\x01 %u", dwLocation);
}

// Alters the caught error in place. The callers catch by non-const reference and rethrow with a
// bare throw, so what is added here travels on with the same exception. Parameters with another
// location leave the error as it was.
void __ConcatErrorMessageOnFailedOpenFile(const CDataAccess* pclAccess, CXError& clError) {
    if (pclAccess->pclGetDataAccessParameters()->eGetLocation() != LocatedInLibrary) return;
    if (clError.dwGetSystemErrorCode() == EACCES) clError.SetXInfo(xinfo::RightsError, true);
    if (clError.dwGetSystemErrorCode() == ENOENT) clError.AddUserMessage(err::NotInLibraryEither);
}

// Stops a header that holds no tree under this number from handing NoTree on as if it were a
// position in the file.
int64_t xoGetTreeOffset(CDataAccess* pclAccess, CFileNdx& clFile, uint32_t nTree) {
    const int64_t oOffset = clFile.oGetBTreeOffset(nTree);
    if (oOffset == CFileNdx::NoTree) clFile.xThrowIndexError(pclAccess, err::IndexOutOfStep);
    return oOffset;
}

}  // namespace

// Answers from the description and not from the disk. __xAllocFiles creates m_pclNdx under the
// same condition, so a true answer after xInit means that the pointer is set.
bool CTableVX::__bIndexFile() const {
    return m_pclDesc->nGetNumKeys() != 0;
}

bool CTableVX::__bFTIndexFile() const {
    return m_pclDesc->nGetNumFTIndex() != 0;
}

bool CTableVX::__bMemoFile() const {
    return m_pclDesc->nGetNumMemos() != 0;
}

// The allocation is tested first because a table without memos has no memo file object to ask.
bool CTableVX::__bMemoFileOpen() const {
    return __bMemoFileAllocated() && m_pclMmo->bIsOpen();
}

// Depends on the access as well as on the table: two accesses to one table may differ, which is
// why __xOpenSet can meet an open set whose memo file is still closed.
bool CTableVX::__bMemosOn(const CDataAccess* pclAccess) const {
    return __bMemoFile() && pclAccess->eGetMemoStatus("*") != _eVMEMO::No;
}

// A table whose data file comes from a library counts as existing without a look at the disk.
bool CTableVX::__bFICExist() const {
    return __bInLibrary() || CDiskFile::bExist(__BuildFICName().pszGet());
}

// The pointer is tested because the data file object only comes with __xAllocFiles; before that
// the table answers that it is closed.
bool CTableVX::bIsOpen(const CDataAccess*) {
    const CCriticalScope clSection(*this);
    return m_pclFic && m_pclFic->bIsOpen();
}

// True only for a context that is using an open, protected file without having given its password.
// The contexts that gave it are those that __xOpenSet recorded at the end of a successful opening,
// or that vSharePasswordShown added.
bool CTableVX::vbPasswordUnshown(const CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    // An access that opens without a password, such as a maintenance one on a description of its own, needs none.
    return pclAccess->bOpenWithUserPassword() && m_pclFic && m_pclFic->bIsOpen() && m_pclFic->bPasswordProtected() &&
           std::ranges::find(m_anPasswordContexts, pclAccess->nGetContextID()) == m_anPasswordContexts.end();
}

// Passes on what nFrom has already proved. When nFrom never showed the password, nTo gains nothing
// and no error is raised.
void CTableVX::vSharePasswordShown(uint32_t nFrom, uint32_t nTo) {
    const CCriticalScope clSection(*this);
    if (std::ranges::find(m_anPasswordContexts, nFrom) != m_anPasswordContexts.end()) __PasswordShown(nTo);
}

// Looks before adding, so a context that opens the table several times has one entry in the list.
void CTableVX::__PasswordShown(uint32_t nContext) {
    if (std::ranges::find(m_anPasswordContexts, nContext) == m_anPasswordContexts.end())
        m_anPasswordContexts.push_back(nContext);
}

CTString CTableVX::__BuildFICName() const {
    return s_sDataFileName(m_sName.pszGet(), m_pclDesc->pszGetExtension());
}

// A null or empty extension falls back to ".fic". Only the extension goes through the mapping; the
// path is joined to it exactly as it was given.
CTString CTableVX::s_sDataFileName(const char* pszPath, const char* pszExtension) {
    char szExtension[PathBufferSize];
    STR_nMapStringEx(strmode::IgnoreCaseAndAccents, szExtension, sizeof szExtension,
                     pszExtension && *pszExtension ? pszExtension : ".fic", -1, false);
    return CTString(pszPath) + szExtension;
}

CTString CTableVX::__BuildNDXName() const {
    return m_sName + ".ndx";
}

CTString CTableVX::__BuildMMOName() const {
    return m_sName + ".mmo";
}

CTString CTableVX::__BuildFTXName() const {
    return m_sName + ".ftx";
}

// Works from parameters alone, before any table object exists. The string comes from STR_pszCreate
// and is handed over to the caller, who has to release it.
char* CTableVX::xpszCreateIdentification(CDataAccessParameters* pclParameters, CTableDesc* pclDesc, const char* pszPath,
                                         IVM* piVM) {
    CTString sIdentification = s_sGetPathWithExtension(pszPath, pclDesc);
    uint32_t dwLocation = 0;
    // dwLocation stays 0 when no library element is found, and the identification is then just the
    // path.
    if (CVXFile::xpiGetRZLElement(pclParameters, sIdentification.pszGet(), filetype::Data, piVM, &dwLocation, true))
        AddLocationToIdentification(sIdentification, dwLocation);
    return STR_pszCreate(sIdentification.pszGet());
}

// A path that already has an extension is returned untouched, even if it differs from the
// description's: "data/orders.old" stays as it is, while "data/orders" receives the extension of
// the description.
CTString CTableVX::s_sGetPathWithExtension(const char* pszPath, const CTableDesc* pclDesc) {
    char szDirectory[PathBufferSize];
    char szName[PathBufferSize];
    char szExtension[PathBufferSize];
    CDiskFile::SplitPath(pszPath, szDirectory, szName, szExtension);
    if (*szExtension) return pszPath;
    char szPath[PathBufferSize];
    CDiskFile::MakePath(szPath, szDirectory, szName, pclDesc->pszGetExtension());
    return szPath;
}

// The libraries can be searched only through a VM, so a null piVM leaves the disk as the sole
// place to look.
bool CTableVX::bExist(CDataAccessParameters* pclParameters, const char* pszPath, IVM* piVM) {
    return (piVM && CVXFile::xpiGetRZLElement(pclParameters, pszPath, filetype::Data, piVM, nullptr, false)) ||
           CDiskFile::bExist(pszPath);
}

// A null or empty password returns before any key is built from it. The password is copied because
// its case may be changed below and the caller's string is const.
void CTableVX::CalculateCryptKey(CContext* pclContext, const char* pszTableName, CryptKey* pKey,
                                 const char* pszPassword) {
    *pKey = {};
    if (!pszPassword || !*pszPassword) return;
    const CHeapPtr<char> pszCopy(STR_pszCreate(pszPassword));
    const char* pszOriginalName = pclContext->pclGetTableManager()->pszGetOriginalName(pszTableName);
    // Upper-casing makes "Secret" and "SECRET" build the same key. The table whose original name
    // is DEFFIC is left out, so there the two build different keys; this is why xVOuvre tries a
    // refused password in other cases.
    if (STR_nCmpLogiqueAnsiFast(pszOriginalName, "DEFFIC") != 0) STR_ToUpper(pszCopy.get());
    CCryptHomeMade().BuildCryptKey(pKey, pszCopy.get());
}

bool CTableVX::bGoodCryptKey(const CryptKey& key) {
    const CCriticalScope clSection(*this);
    return m_pclFic->bGoodCryptKey(&key);
}

// The order matters. The location has to be found before the identification is completed with it,
// and before __xAllocFiles, which attaches the library streams only to the file objects it
// creates. The mode comes last because it is set on those objects.
void CTableVX::xInit(CTableManager* pclManager, CTableDesc* pclDesc, CNAVXConnectionDescription* pclConnection,
                     CDataAccessParameters* pclParameters, IVM* piVM) {
    const CCriticalScope clSection(*this);
    CTable::xInit(pclManager, pclDesc, pclConnection, pclParameters, piVM);
    m_sIdentification = s_sGetPathWithExtension(pszGetName(), pclDesc);
    if (pclParameters) __xInitLocation(pclParameters, piVM);
    AddLocationToIdentification(m_sIdentification, m_dwLocation);
    __xAllocFiles();
    __SetMode(m_eMode, m_eLockMethod);
}

// The data file decides for the whole set: when it is not in a library, no stream is looked for on
// behalf of the index, memo or full-text files. Former streams are given up first, so that a
// second call cannot mix two locations.
void CTableVX::__xInitLocation(CDataAccessParameters* pclParameters, IVM* piVM) {
    __FreeRZLElement();
    m_dwLocation = 0;
    m_piFicStream =
        CVXFile::xpiGetRZLElement(pclParameters, __BuildFICName().pszGet(), filetype::Data, piVM, &m_dwLocation, false);
    if (!m_piFicStream) return;

    if (__bIndexFile()) m_piNdxStream = __xpiFindBesideFic(pclParameters, __BuildNDXName(), filetype::Index, piVM);
    // Parameters that switch the memos off leave the memo file without a stream.
    if (__bMemoFile() && static_cast<_eVMEMO>(pclParameters->nGetStatus(eSTATUS::Memo)) != _eVMEMO::No)
        m_piMmoStream = __xpiFindBesideFic(pclParameters, __BuildMMOName(), filetype::Memo, piVM);
    if (__bFTIndexFile()) m_piFtxStream = __xpiFindBesideFic(pclParameters, __BuildFTXName(), filetype::FullText, piVM);
}

// The search starts from the data file's location but is given a copy of it, so whatever it writes
// back cannot change m_dwLocation, which already stands for the whole table.
CRef<IXStream> CTableVX::__xpiFindBesideFic(CDataAccessParameters* pclParameters, const CTString& sName,
                                            uint32_t dwKind, IVM* piVM) const {
    uint32_t dwLocation = m_dwLocation;
    return CVXFile::xpiGetRZLElement(pclParameters, sName.pszGet(), dwKind, piVM, &dwLocation, false);
}

// Creates only the objects that are still absent, so a repeated call keeps the existing ones. The
// data file must come first because the other files are given a pointer to it.
void CTableVX::__xAllocFiles() {
    const auto Attach = [this](CVXFile& clFile, const CRef<IXStream>& piStream) {
        // The assignment in the argument below has already set m_pclFic when this runs for the
        // data file, so the test recognises it and does not make it its own data file.
        if (&clFile != m_pclFic.get()) clFile.SetDataFile(m_pclFic.get());
        // The locks of the files work with the table's own section, the one that __WaitBeforeRetry
        // releases while it waits for a lock.
        clFile.clGetLocks().SetCriticalSection(&clGetSection());
        if (piStream) clFile.SetStream(piStream.get());
    };
    if (!m_pclFic) Attach(*(m_pclFic = std::make_unique<CFileFic>(m_pclDesc.get())), m_piFicStream);
    if (!m_pclNdx && __bIndexFile())
        Attach(*(m_pclNdx = std::make_unique<CFileNdx>(m_pclDesc->nGetNumKeys())), m_piNdxStream);
    if (!m_pclFtx && __bFTIndexFile())
        Attach(*(m_pclFtx = std::make_unique<CFileFTX>(m_pclDesc->nGetNumFTIndex())), m_piFtxStream);
    if (!m_pclMmo && __bMemoFile()) Attach(*(m_pclMmo = std::make_unique<CFileMmo>()), m_piMmoStream);
}

void CTableVX::__SetMode(_eVMODE eMode, _eVLOCKMETHOD eMethod) {
    // A file that the description does not call for has a null pointer and is passed over.
    for (CVXFile* pclFile : std::initializer_list<CVXFile*>{m_pclFic.get(), m_pclNdx.get(), m_pclMmo.get()})
        if (pclFile) pclFile->SetMode(eMode, eMethod);
}

// A library file is opened for reading whatever was asked; elsewhere a writable request becomes
// ReadWrite. The callers compare and store the reduced value, so a library table never seems to
// need widening.
eACCESS CTableVX::__eFileAccess(eACCESS eAccess) const {
    return bIsWritable(eAccess) && !__bInLibrary() ? eACCESS::ReadWrite : eACCESS::Read;
}

void CTableVX::__SetAccess(eACCESS eAccess) {
    m_eAccess = __eFileAccess(eAccess);
}

// Records point at the file object and its buffer, so an access that joins a set already open
// needs this as much as the one that opened it. An access may lack some of these records, hence
// the null test.
void CTableVX::__SetAllRecordFile(const CTableAccess* pclAccess, CFileFic* pclFile) {
    for (CRecord* pclRecord :
         {pclAccess->pclGetCurrentRecord(), pclAccess->pclGetOriginalRecord(), pclAccess->pclGetNextCurrentRecord(),
          pclAccess->pclGetSavedCurrentRecord(), pclAccess->pclGetSavedOriginalRecord()})
        if (pclRecord) __SetRecordFile(pclRecord, pclFile);
}

// A null file detaches the record: its buffer pointer is cleared together with the file, so that
// it cannot outlive it.
void CTableVX::__SetRecordFile(CRecord* pclRecord, CFileFic* pclFile) {
    pclRecord->SetFile(pclFile, pclFile ? pclFile->pclGetBuffer() : nullptr);
}

// The section is held over the attempts and the registration, so no other thread sees a set that
// is half open between two tries.
void CTableVX::xVOuvre(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const bool bPasswordGiven = dwOptions & openopt::UserPassword;

    // The case of a password matters to one table only, whose password is also tried in lower and in upper case.
    CHeapPtr<char> pszOtherCase;
    // With "AbC" the tries are "AbC", "abc" and "ABC". The third failure is thrown to the caller,
    // and so is the first one that is not a wrong password.
    for (int nTry = 0;; ++nTry) {
        try {
            __xOpenSet(pclAccess, eAccess, nTry == 0 ? pszPassword : pszOtherCase.get(), bPasswordGiven);
            break;
        } catch (const CXError& clError) {
            const bool bHasCase = bPasswordGiven && pszPassword && *pszPassword;
            if (nTry == 2 || !bHasCase || clError.nGetUserErrorCode() != err::WrongPassword) throw;
        }
        // Starts again from the password as given, since the previous try left its own change of
        // case in the copy.
        pszOtherCase.reset(STR_pszCreate(pszPassword));
        if (nTry == 0)
            STR_ToLower(pszOtherCase.get());
        else
            nEmule_CharUpperA(pszOtherCase.get());
    }
    // Reached only when a try has succeeded, as the loop is left otherwise by an exception.
    __RegisterLocation(pclAccess);
}

// The first access opens the files, and later ones join them. The set is opened again only to go
// from reading to writing: if it is open for Read and ReadWrite is asked, the files are reopened;
// if it is open for ReadWrite and Read is asked, it stays as it is.
void CTableVX::__xOpenSet(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, bool bPasswordGiven) {
    CryptKey key{};
    if (bPasswordGiven) CalculateCryptKey(pclAccess->pclGetContext(), pclAccess->pszGetName(), &key, pszPassword);

    const bool bWasOpen = m_pclFic->bIsOpen();
    // A failure closes the files only if this call found them closed. Otherwise other accesses are
    // still working with them.
    const ScopeFail clClose([&] {
        if (!bWasOpen) __CloseFiles();
    });
    eAccess = __eFileAccess(eAccess);
    if (!bWasOpen || (eAccess == eACCESS::ReadWrite && m_eAccess != eACCESS::ReadWrite)) {
        // The data file goes first: the files after it take their key from it, and are compared
        // with it to see that they belong to the same set.
        __xOpenFic(pclAccess, eAccess, eSHARE::NoLock, eCREATE::OpenExisting, bPasswordGiven ? &key : nullptr);
        __xOpenNdx(pclAccess, eAccess, eSHARE::NoLock, eCREATE::OpenExisting);
        __xOpenFTX(pclAccess, eAccess, eSHARE::NoLock, eCREATE::OpenExisting);
        // A memo file that another access has open is widened too, even when this access has its
        // memos off; m_eAccess describes the set as a whole and would otherwise be untrue of that
        // file.
        if (__bMemosOn(pclAccess) || __bMemoFileOpen())
            __xOpenMmo(pclAccess, eAccess, eSHARE::NoLock, eCREATE::OpenExisting);
        // Recorded once the files have opened, so a widening that fails leaves the former access
        // in place and the next request tries it again.
        __SetAccess(eAccess);
    } else {
        // The other branch has this check made inside __xOpenFic. Joining an open set opens no
        // data file, so the password has to be checked here.
        if (bPasswordGiven) __xCheckPassword(pclAccess, key, 26);
        // The access that opened the set may have had its memos off.
        if (__bMemosOn(pclAccess) && !__bMemoFileOpen())
            __xOpenMmo(pclAccess, m_eAccess, eSHARE::NoLock, eCREATE::OpenExisting);
        // In the other branch __xOpenFic does this after opening the data file.
        __SetAllRecordFile(pclAccess, m_pclFic.get());
    }
    if (bMonoUser()) __xLockAllFile(pclAccess->nGetContextID());
    // Comes last, so a context is not recorded as having shown the password when a later step of
    // its opening failed.
    if (bPasswordGiven) __PasswordShown(pclAccess->nGetContextID());
}

// Registration cannot make an opening fail: a CXError from it is dropped. Log and transaction
// files are not registered.
void CTableVX::__RegisterLocation(CTableAccess* pclAccess) {
    if (m_pclDesc->bGetLogFile() || m_pclDesc->bGetTransactionFile()) return;
    try {
        pclAccess->pclGetTableManager()->xAddREP(this);
    } catch (const CXError&) {
        // The location file is only a help for finding the files again.
    }
}

// An unprotected file accepts any key. nSite goes into the error and differs between the callers,
// which tells which check refused the password.
void CTableVX::__xCheckPassword(const CDataAccess* pclAccess, const CryptKey& key, uint32_t nSite) const {
    if (!m_pclFic->bPasswordProtected() || m_pclFic->bGoodCryptKey(&key)) return;
    CXError clError = clMakeError(family::LocalTable, nSite, err::WrongPassword);
    clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
    xThrowError(&clError);
}

// Both signs are needed. Progress alone may have been left by a process that is gone, so a free
// zone lets the opening go on; __xeGetRebuildSeen tells the two apart for the index files.
void CTableVX::__xCheckNoReindexation(const CDataAccess* pclAccess) const {
    if (m_pclFic->vxnGetReindexationInProgress() == 0) return;
    if (!m_pclFic->bZoneLockedByReindexation(pclAccess->nGetContextID())) return;
    __xThrowReindexInProgress(pclAccess);
}

void CTableVX::__xThrowReindexInProgress(const CDataAccess* pclAccess) const {
    CXError clError = clMakeError(family::LocalTable, 21, err::ReindexInProgress, m_pclFic->pszGetName());
    clError.AddInfo(EIT_PATHFIC, m_pclFic->pszGetName());
    clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
    xThrowError(&clError);
}

// Opens the file object it is given, which need not be m_pclFic, and changes nothing in the table.
// The GUIDs come from the description, and the stream is attached before the opening that has to
// read from it.
void CTableVX::__xOpenFicAlone(CFileFic& clFile, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) const {
    const CTableDesc& clDesc = *m_pclDesc;
    if (m_piFicStream) clFile.SetStream(m_piFicStream.get());
    clFile.xOpen(__BuildFICName().pszGet(), clDesc.pszGetAnalysisGUID(), clDesc.pszGetTableGUID(),
                 clDesc.bGetHugeFile(), clDesc.eGetFicCryptMethod(), eBUFFER_PACKMETHOD::None, clDesc.eGetFormat(),
                 eAccess, eShare, eCreate);
}

// Opens, widens or creates the data file. It must run before the other files of the set are
// opened: the key settled here is copied to them, and the GUIDs they are opened with come from
// this file once it is open.
void CTableVX::__xOpenFic(CTableAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate,
                          const CryptKey* pKey, uint32_t dwOptions) {
    const bool bCreating = eCreate == eCREATE::CreateAlways;
    if (bCreating) {
        // KeepFileGUID keeps only a GUID that exists: when the description still holds the empty
        // one, a new one is made all the same.
        if (!(dwOptions & openopt::KeepFileGUID) || m_pclDesc->clGetFileGUID() == CRZGUID()) {
            CRZGUID clGUID;
            UuidCreate(&clGUID);
            m_pclDesc->SetFileGUID(clGUID);
        }
        if (__bIndexFile()) m_pclFic->SetNdxCompatibleVersion();
        if (__bMemosOn(pclAccess)) m_pclFic->SetMmoCompatibleVersion();
        m_pclFic->SetCryptKey(pKey);
        // Three cases: RecordCharset stores the current character set, ForUpgrade alone leaves the
        // file's value untouched, and neither option sets it to 0.
        if (dwOptions & openopt::RecordCharset)
            m_pclFic->SetCharset(STR_nGetCurrentChangeCharset());
        else if (!(dwOptions & openopt::ForUpgrade))
            m_pclFic->SetCharset(0);
    }

    if (m_pclFic->bIsOpen()) {
        // The file is already open, so the password can be checked before anything is reopened; a
        // wrong one leaves the file as the other accesses have it.
        if (pKey && !bCreating) __xCheckPassword(pclAccess, *pKey, 16);
        m_pclFic->xReopenSharedFile(pclAccess->nGetContextID(), eAccess, eShare, eCreate);
    } else {
        __xOpenClosedFic(pclAccess, eAccess, eShare, eCreate);
        // A closed file has to be opened before its password can be checked. This guard closes it
        // again on refusal and ends with the block; a later failure is for the caller to clean up.
        const ScopeFail clClose([&] { __CloseFiles(); });
        if (pKey && !bCreating) __xCheckPassword(pclAccess, *pKey, 15);
    }
    // A key given for a file that is not protected is dropped unless it fits. __xOpenSibling hands
    // on whatever remains here, so this must be settled before the other files are opened.
    if (pKey) m_pclFic->SetCryptKey(m_pclFic->bPasswordProtected() || m_pclFic->bGoodCryptKey(pKey) ? pKey : nullptr);

    // Needs the open data file, from which the progress and the zone are read. It comes before the
    // records are attached, so a refused opening leaves them as they were.
    __xCheckNoReindexation(pclAccess);
    __SetAllRecordFile(pclAccess, m_pclFic.get());

    if (bCreating && pclAccess->bJournal()) {
        pclAccess->xOpenJournal(eCREATE::CreateAlways, 0);
        // When the journal does not take this command the lock is not granted, and then no entry
        // may be written.
        if (pclAccess->vxbLockJournal(vxfunction::Open, recnum::None))
            pclAccess->vxJournal(vxfunction::Open, recnum::None);
    }
}

// The bare throw at the end of the handler passes on the same error object with its additions, so
// callers can still test its first error id.
void CTableVX::__xOpenClosedFic(CTableAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) {
    const CTString sName = __BuildFICName();
    m_pclFic->SetTableDesc(m_pclDesc.get());
    try {
        __xOpenFicAlone(*m_pclFic, eAccess, eShare, eCreate);
    } catch (CXError& clError) {
        __ConcatErrorMessageOnFailedOpenFile(pclAccess, clError);
        // The file is examined for the old format only after its signature was refused; a file
        // that is absent or cannot be read keeps its own error.
        if (clError.nGetErrorId(0) == err::BadSignature && VXMISC_bTavrin5File(sName.pszGet())) {
            clError.AddUserMessage(err::OldFileFormat, sName.pszGet());
            clError.SetDetailId(OldFormatDetail);
        }
        throw;
    }
    // The collector is optional, and a context without a VM is reported under the value 0.
    if (ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo) {
        IVM* piVM = pclAccess->pclGetContext()->piGetVM();
        piCollector->Report(piVM ? piVM->nGetTopologyValue() : 0, topology::DataFile, sName.pszGet());
    }
}

// Ends in one of five ways: the file opens, the error passes through unchanged, a live rebuild is
// reported, an abandoned one is reported, or the index is declared damaged.
void CTableVX::__xOpenIndexSibling(CDataAccess* pclAccess, CFileNdx& clFile, const CTString& sName,
                                   uint32_t nMissingCode, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) {
    // An opening reads the headers without the data file's header lock, under which another process's rebuild makes
    // its new index: the opening may meet that index before its header is written, or read the former index's headers
    // and then find its state wiped, which its reading takes for damage once its tries are spent. A rebuild shows its
    // progress in the data file from before it makes the index until after it has finished it, so a look at the
    // progress tells such a moment from damage; a rebuild that ended in between leaves a whole index, and the opening
    // is made again.
    constexpr int Attempts = 3;
    for (int nTry = 1;; ++nTry) {
        try {
            return __xOpenSibling(pclAccess, clFile, sName, nMissingCode, eAccess, eShare, eCreate);
        } catch (const CXError& clError) {
            const uint32_t nFirst = clError.nGetErrorId(0);
            const bool bHeaderFailed = nFirst == err::BadSignature || nFirst == err::WrongFileType ||
                                       nFirst == err::BadHeaderSize || clError.nGetUserErrorCode() == err::IndexDamaged;
            // Only the opening of an existing index can meet a rebuild in this way. A creation, or
            // an error that does not concern the header, goes to the caller as it is.
            if (eCreate != eCREATE::OpenExisting || !bHeaderFailed) throw;
            // The progress is read from the data file; while that is closed there is nothing to
            // consult, and the failure is taken for damage at once.
            if (m_pclFic->bIsOpen()) {
                const eREBUILD eRebuild = __xeGetRebuildSeen(pclAccess);
                if (eRebuild == eREBUILD::Live) __xThrowReindexInProgress(pclAccess);
                // A rebuild writes the header of its new index last: one whose process died before that leaves a file
                // without a signature, and its progress in the data file. It is an abandoned rebuild, made again.
                if (eRebuild == eREBUILD::Abandoned && nFirst == err::BadSignature) {
                    CXError clAbandoned = clMakeError(family::LocalTable, 21, err::ReindexAbandoned, sName.pszGet());
                    clAbandoned.AddInfo(EIT_PATHFIC, m_pclFic->pszGetName());
                    clAbandoned.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
                    clAbandoned.AddInfo(EIT_DATAACCESS, pclAccess);
                    xThrowError(&clAbandoned);
                }
                // With no rebuild in sight, the first and second failures lead to another opening
                // and the third falls through to the damaged index. An abandoned rebuild with
                // another error than the signature falls through without a retry.
                if (eRebuild == eREBUILD::None && nTry < Attempts) continue;
            }
            // Any other failed header is damage, as anywhere else in the index, and not a file of another kind: the
            // index is rebuilt from the data file.
            clFile.xThrowIndexError(pclAccess, err::IndexDamaged);
        }
    }
}

// The order of the three reads carries the result: zone, progress, zone again. Swapping them could
// make a rebuild that is just starting look abandoned.
CTableVX::eREBUILD CTableVX::__xeGetRebuildSeen(const CDataAccess* pclAccess) const {
    // A rebuild takes the zone before it shows its progress, and clears its progress before it gives the zone up: a
    // progress read between two looks at the zone that both find it free was left by a process that is gone.
    const uint32_t nContext = pclAccess->nGetContextID();
    const bool bHeldBefore = m_pclFic->bZoneLockedByReindexation(nContext);
    if (m_pclFic->vxnGetReindexationInProgress() == 0) return eREBUILD::None;
    // If the zone was free at the first look, a rebuild may have begun before the progress was
    // read: the second look then finds the zone held and the answer is Live. Only two free looks
    // around a non-zero progress give Abandoned.
    return bHeldBefore || m_pclFic->bZoneLockedByReindexation(nContext) ? eREBUILD::Live : eREBUILD::Abandoned;
}

// Trees are dropped when the file is created anew or was closed, since their positions came from
// the former header. A file that is merely widened keeps them, and the empty list tells the last
// line whether they have to be made.
void CTableVX::__xOpenNdx(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) {
    if (!__bIndexFile()) return;
    const bool bCreating = eCreate == eCREATE::CreateAlways;
    if (bCreating || !m_pclNdx->bIsOpen()) __FreeBTree();
    __xOpenIndexSibling(pclAccess, *m_pclNdx, __BuildNDXName(), err::IndexFileMissing, eAccess, eShare, eCreate);
    if (m_apclBTrees.empty()) __xInitBTrees(pclAccess, bCreating);
}

void CTableVX::__xOpenFTX(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate) {
    if (!__bFTIndexFile()) return;
    const bool bCreating = eCreate == eCREATE::CreateAlways;
    if (bCreating || !m_pclFtx->bIsOpen()) __FreeFTIndex();
    __xOpenIndexSibling(pclAccess, *m_pclFtx, __BuildFTXName(), err::FullTextFileMissing, eAccess, eShare, eCreate);
    if (m_apclFTIndexes.empty()) __xInitFTIndex(pclAccess, bCreating);
}

// bAnySet accepts a memo file that does not match the data file, by leaving out both checks of the
// set in __xOpenSibling.
void CTableVX::__xOpenMmo(CDataAccess* pclAccess, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, bool bAnySet) {
    if (!__bMemoFile()) return;
    __xOpenSibling(pclAccess, *m_pclMmo, __BuildMMOName(), err::MemoFileMissing, eAccess, eShare, eCreate, bAnySet);
}

// Expects the data file to have its final key already. Once both are open, the two are compared;
// xbBelongsToSet is asked for an index as well, although only a memo file is refused on its
// answer.
void CTableVX::__xOpenSibling(CDataAccess* pclAccess, CVXFile& clFile, const CTString& sName, uint32_t nMissingCode,
                              eACCESS eAccess, eSHARE eShare, eCREATE eCreate, bool bAnySet) {
    clFile.SetCryptKey(m_pclFic->pGetCryptKey());
    if (eCreate != eCREATE::OpenExisting) clFile.SetGenerationVersion(m_pclFic->dwGetGenerationVersion());
    // A file that is already open is only widened, without the comparison below, which belongs to
    // its first opening.
    if (clFile.bIsOpen()) return clFile.xReopenSharedFile(pclAccess->nGetContextID(), eAccess, eShare, eCreate);

    // A data file that is still closed is about to be created from the description.
    const CTableDesc& clDesc = *m_pclDesc;
    const bool bLed = m_pclFic->bIsOpen();
    const bool bMemo = &clFile == m_pclMmo.get();
    try {
        clFile.xOpen(sName.pszGet(), bLed ? m_pclFic->pszGetAnalysisGUID() : clDesc.pszGetAnalysisGUID(),
                     bLed ? m_pclFic->pszGetTableGUID() : clDesc.pszGetTableGUID(), clDesc.bGetHugeFile(),
                     bMemo ? clDesc.eGetMmoCryptMethod() : clDesc.eGetNdxCryptMethod(),
                     bMemo ? clDesc.eGetMmoPackMethod() : eBUFFER_PACKMETHOD::None, clDesc.eGetFormat(), eAccess,
                     eShare, eCreate);
    } catch (CXError& clError) {
        __ConcatErrorMessageOnFailedOpenFile(pclAccess, clError);
        clError.AddInfo(EIT_LOGICALTABLENAME, pclAccess->pszGetName());
        // A file that was not found gets the code of its kind, so the user learns whether the
        // index, memo or full-text file is missing. Other failures keep their code.
        if (__bIsFileNotFound(clError.dwGetSystemErrorCode())) clError.SetUserErrorCode(nMissingCode);
        if (!bMemo) clError.AddInfo(EIT_DATAACCESS, pclAccess);
        throw;
    }

    // Before anything of its content is read, or taken for damage.
    const ScopeFail clClose([&] { clFile.Close(); });
    if (bLed && !bAnySet) __xVerifyVersion(clFile);
    // A file of another set, or an older copy of this one's: an index then answers as a damaged one until it is
    // rebuilt, and a memo file is refused.
    if (bLed && !clFile.xbBelongsToSet() && bMemo && !bAnySet)
        xThrowError(family::LocalTable, 5, err::ForeignMemoFile, clFile.pszGetName(), m_pclFic->pszGetName());
}

// Compares the file with the open data file and picks the error by object identity; what is
// neither the index nor the memo file is reported as the full-text file.
void CTableVX::__xVerifyVersion(const CVXFile& clFile) const {
    if (clFile.bSameFileSet(*m_pclFic)) return;
    const char* pszFic = m_pclFic->pszGetName();
    if (&clFile == m_pclNdx.get())
        xThrowError(family::LocalTable, 4, err::ForeignIndexFile, clFile.pszGetName(), pszFic);
    if (&clFile == m_pclMmo.get())
        xThrowError(family::LocalTable, 5, err::ForeignMemoFile, clFile.pszGetName(), pszFic);
    xThrowError(family::LocalTable, 50, err::ForeignFullTextFile, clFile.pszGetName(), pszFic);
}

// The trees are added in key order, so the position in the list is the key number. The list is
// either complete or empty: a failure frees it, because the callers take a list with anything in
// it as ready for use.
void CTableVX::__xInitBTrees(CDataAccess* pclAccess, bool bCreate) {
    __FreeBTree();
    const ScopeFail clFree([&] { __FreeBTree(); });
    // An existing index is read within a pass; one being created is given none, hence the null
    // file.
    const CIndexPass clPass(bCreate ? nullptr : m_pclNdx.get(), pclAccess);
    for (uint32_t nKey = 0; nKey < m_pclDesc->nGetNumKeys(); ++nKey) {
        const CItem* pclKey = m_pclDesc->pclGetKey(nKey);
        const bool bDescending = pclKey->wGetKeyType() & keyword::Descending;
        // The tree enters the list before it is opened, so that the guard above frees it too if
        // the opening fails.
        CBTree& clTree = *m_apclBTrees.emplace_back(std::make_unique<CBTree>(pclKey->xpiGetCollator(), bDescending));
        if (bCreate) {
            m_pclNdx->SetBTreeOffset(nKey, clTree.xoCreate(pclAccess, m_pclNdx.get(), m_pclNdx->pclGetBuffer(),
                                                           pclKey->nGetKeySize(), pclKey->bIDAuto(), bDescending));
        } else {
            clTree.xOpen(pclAccess, m_pclNdx.get(), m_pclNdx->pclGetBuffer(),
                         xoGetTreeOffset(pclAccess, *m_pclNdx, nKey), pclKey->bIDAuto(), bDescending);
            __xCheckBTreeValidity(pclAccess, pclKey, clTree);
        }
    }
    // Written once, after the last tree has its offset in the header.
    if (bCreate) m_pclNdx->xWriteNextVersion();
}

// The description may have changed since the index was built: a tree with a key size of 20 under a
// key now described with 30 would be compared over the wrong length. The tree has to be open, as
// its size comes from the file.
void CTableVX::__xCheckBTreeValidity(CDataAccess* pclAccess, const CItem* pclKey, const CBTree& clTree) const {
    if (clTree.wGetKeySize() == pclKey->nGetKeySize()) return;
    const char* pszNdx = m_pclNdx->pszGetName();
    const char* pszFic = m_pclFic->pszGetName();
    // Binary keys have an error of their own; the details added below are the same for both.
    CXError clError = pclKey->bBinary_()
                          ? clMakeError(family::LocalTable, 40, err::BinaryKeySizeDiffers, pszNdx, pszFic)
                          : clMakeError(family::LocalTable, 42, err::KeySizeDiffers, pszNdx, pszFic);
    clError.AddInfo(EIT_ITEMNAME, pclKey->pszGetName());
    clError.AddInfo(EIT_PATHFIC, pszFic);
    clError.AddInfo(EIT_PATHNDX, pszNdx);
    clError.AddInfo(EIT_DATAACCESS, pclAccess);
    xThrowError(&clError);
}

// Follows the rule of the B-trees: a list that could not be completed is emptied, so that
// __xOpenFTX and xReopen build it again instead of using a part of it.
void CTableVX::__xInitFTIndex(CDataAccess* pclAccess, bool bCreate) {
    __FreeFTIndex();
    const ScopeFail clFree([&] { __FreeFTIndex(); });
    const CIndexPass clPass(bCreate ? nullptr : m_pclFtx.get(), pclAccess);
    for (uint32_t nIndex = 0; nIndex < m_pclDesc->nGetNumFTIndex(); ++nIndex) {
        CFTIndex& clIndex = *m_apclFTIndexes.emplace_back(std::make_unique<CFTIndex>(m_pclDesc->pclGetFTDesc(nIndex)));
        if (bCreate)
            m_pclFtx->SetBTreeOffset(nIndex, clIndex.xoCreate(pclAccess, m_pclFtx.get(), m_pclFtx->pclGetBuffer()));
        else
            clIndex.xOpen(pclAccess, m_pclFtx.get(), m_pclFtx->pclGetBuffer(),
                          xoGetTreeOffset(pclAccess, *m_pclFtx, nIndex));
    }
    if (bCreate) m_pclFtx->xWriteNextVersion();
}

// Expects the file objects of xInit. The data file is reopened first and the others follow with
// the same reduced access.
void CTableVX::xReopen(CTableAccess* pclAccess, int32_t nFlush, eACCESS eAccess, eSHARE eShare) {
    const CCriticalScope clSection(*this);
    eAccess = __eFileAccess(eAccess);
    const auto xReopenFile = [&](CVXFile& clFile) {
        clFile.xReopen(pclAccess->nGetContextID(), nFlush, eAccess, eShare, eCREATE::OpenAlways);
    };

    // The trees go on with the same file objects, and are opened only when there are none.
    xReopenFile(*m_pclFic);
    if (__bIndexFile()) {
        xReopenFile(*m_pclNdx);
        if (m_apclBTrees.empty()) __xInitBTrees(pclAccess, false);
    }
    if (__bFTIndexFile()) {
        xReopenFile(*m_pclFtx);
        if (m_apclFTIndexes.empty()) __xInitFTIndex(pclAccess, false);
    }
    // Only a memo file that is open is reopened; opening a closed one is left to __xOpenSet, which
    // knows whether the access wants memos.
    if (__bMemoFileOpen()) xReopenFile(*m_pclMmo);
    // Set after the last file, so a failure on the way does not announce an access that some of
    // the files lack.
    __SetAccess(eAccess);
}
