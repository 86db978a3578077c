#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/CharTables.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVXChange.h"

namespace {

/// Null for a path that is not given, or that is in force already.
const char* pszIfNew(const char* pszPath, const char* pszPresent) {
    return pszPath && std::strcmp(pszPath, pszPresent) != 0 ? pszPath : nullptr;
}

}  // namespace

CTableVX::CTableVX(const char* pszName, _eVMODE eMode, _eVLOCKMETHOD eMethod)
    : CTableVX(pszName, eDATATYPE::Local, eMode, eMethod) {}

CTableVX::CTableVX(const char* pszName, eDATATYPE eType, _eVMODE eMode, _eVLOCKMETHOD eMethod)
    : CTableDisk(pszName, eType, eMode, eMethod) {}

CTableVX::~CTableVX() {
    __CloseFiles();
    if (!m_bDeleteFilesAtEnd || !m_pclDesc) return;
    // Every file that its name may have, whether or not it was made.
    for (const CTString& sPath : {__BuildFICName(), __BuildNDXName(), __BuildMMOName(), __BuildFTXName()})
        CDiskFile::bDelete(sPath.pszGet());
}

void CTableVX::xVCreation(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    CryptKey key;
    CalculateCryptKey(pclAccess->pclGetContext(), pclAccess->pszGetName(), &key, pszPassword);
    m_pclFic->SetPasswordProtected(pszPassword != nullptr);
    __xCreate(pclAccess, eAccess, key, dwOptions);
}

void CTableVX::__xCreate(CTableAccess* pclAccess, eACCESS eAccess, const CryptKey& key, uint32_t dwOptions) {
    ScopeFail clClose([&] { __CloseFiles(); });
    // The trees use collators that a change of language frees.
    __FreeBTree();
    if (!(dwOptions & openopt::ForUpgrade)) m_pclDesc->UpdateUnicodeLanguage(pclAccess->pclGetContext());
    __xUpdateJnlPath(pclAccess);

    // The other files take these two from the data file, and the index comes before it.
    m_pclFic->SetGenerationVersion(m_pclDesc->nGetGenerationVersion());
    m_pclFic->SetCryptKey(&key);
    __xOpenNdx(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    __xOpenFic(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways, &key, dwOptions);
    if (__bMemosOn(pclAccess) || __bMemoFileOpen())
        __xOpenMmo(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    __xOpenFTX(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    xReopen(pclAccess, 0, eAccess, eSHARE::NoLock);
    if (bMonoUser()) __xLockAllFile(pclAccess->nGetContextID());
    clClose.Dismiss();
    m_anPasswordContexts.assign(1, pclAccess->nGetContextID());

    __RegisterLocation(pclAccess);
}

void CTableVX::__xUpdateJnlPath(CTableAccess* pclAccess) {
    const CDataAccessParameters* pclParameters = pclAccess->pclGetDataAccessParameters();
    CTableDesc& clDesc = *m_pclDesc;
    const auto xUpdate = [&](const char* pszChosen, const char* pszDescribed, auto pfnSet) {
        char szPath[PathBufferSize];
        pclAccess->pclGetTableManager()->GetSubstDirectory(
            pclAccess->pszGetName(), pszChosen ? pszChosen : pszDescribed, clDesc.pszGetSubstDirectory(), szPath);
        (clDesc.*pfnSet)(szPath, false);
    };
    xUpdate(pclParameters->pszGetPathJNL(), clDesc.pszGetOrgSaveTablePath(), &CTableDesc::xSetSaveTablePath);
    xUpdate(pclParameters->pszGetPathOP(), clDesc.pszGetOrgOperationTablePath(), &CTableDesc::xSetOperationTablePath);
    xUpdate(nullptr, clDesc.pszGetOrgReplicationPath(), &CTableDesc::xSetReplicationPath);
    xUpdate(pclParameters->pszGetLogBackupPath(), clDesc.pszGetOrgLogBackupPath(), &CTableDesc::xSetLogBackupPath);
}

void CTableVX::xVCreationSiInexistant(CTableAccess* pclAccess, eACCESS eAccess, const char* pszPassword,
                                      uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    if (__bFICExist())
        xVOuvre(pclAccess, eAccess, pszPassword, openopt::UserPassword);
    else
        xVCreation(pclAccess, eAccess, pszPassword, dwOptions);
}

void CTableVX::xVEffaceVue(CTableAccess* pclAccess, const char* pszPassword) {
    xVCreation(pclAccess, eACCESS::ReadWrite, pszPassword, 0);
}

void CTableVX::xVSupprimmeTout(CTableAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    if (__piGetTransaction(pclAccess) && __bFICExist())
        xThrowError(family::LocalTable, 7, err::EmptiedInTransaction, pclAccess->pszGetName());

    // The entry is written last: a restore must not replay an emptying that was refused.
    if (pclAccess->bJournal()) pclAccess->xOpenJournal(eCREATE::OpenAlways, 0);
    CJournalLock clJournal(pclAccess, vxfunction::DeleteAll, recnum::None);
    const eLOCKTYPE ePrevious = __xeLockFiles(pclAccess, eLOCKTYPE::ReadWrite);
    {
        const ScopeFail clRestoreLock([&] { __xRestoreFileLock(pclAccess, ePrevious); });
        m_pclFic->xInChange(pclAccess, [&] { __xEmptyFiles(pclAccess); });
        __xFlushForSecurity(pclAccess);
        clJournal.xWriteEntry(recnum::None);
    }
    __xRestoreFileLock(pclAccess, ePrevious);
}

void CTableVX::__xEmptyFiles(CTableAccess* pclAccess) {
    const ScopeFail clMarkDamaged([&] { m_pclFic->SetCutShort(); });
    // The records go first: memos without them harm nothing, and an index can be rebuilt.
    m_pclFic->xVDeleteAll();
    if (__bMemoFileOpen()) m_pclMmo->xVDeleteAll();
    if (__bIndexFile()) {
        __FreeBTree();
        m_pclNdx->xVDeleteAll();
        __xInitBTrees(pclAccess, true);
    }
    if (__bFTIndexFile()) {
        __FreeFTIndex();
        m_pclFtx->xVDeleteAll();
        __xInitFTIndex(pclAccess, true);
    }
}

void CTableVX::xVFerme(CTableAccess* pclAccess) {
    __SetAllRecordFile(pclAccess, nullptr);
    bRelease(pclAccess->pclGetTableManager());
}

void CTableVX::xDeleteFiles(CTableAccess*) {
    const CCriticalScope clSection(*this);
    __FreeRZLElement();
    __CloseFiles();
    CDiskFile::bDelete(__BuildFICName().pszGet());
    if (__bIndexFile()) CDiskFile::bDelete(__BuildNDXName().pszGet());
    if (__bMemoFile()) CDiskFile::bDelete(__BuildMMOName().pszGet());
    if (__bFTIndexFile()) CDiskFile::bDelete(__BuildFTXName().pszGet());
}

void CTableVX::__CloseFiles() {
    m_anPasswordContexts.clear();
    __FreeBTree();
    __FreeFTIndex();
    const auto Close = [](CVXFile* pclFile, const CRef<IXStream>& piStream) {
        if (!pclFile) return;
        pclFile->Close();
        if (piStream) pclFile->SetStream(piStream.get());
    };
    Close(m_pclFtx.get(), m_piFtxStream);
    Close(m_pclMmo.get(), m_piMmoStream);
    Close(m_pclNdx.get(), m_piNdxStream);
    Close(m_pclFic.get(), m_piFicStream);
}

void CTableVX::__FreeBTree() {
    m_apclBTrees.clear();
}

void CTableVX::__FreeFTIndex() {
    m_apclFTIndexes.clear();
}

void CTableVX::__FreeRZLElement() {
    for (CRef<IXStream>* ppiStream : {&m_piFicStream, &m_piNdxStream, &m_piMmoStream, &m_piFtxStream})
        ppiStream->Reset();
}

void CTableVX::vxChangeLogOperationPath(CTableAccess* pclAccess, const char* pszSavePath, const char* pszOperationPath,
                                        const char* pszBackupPath) {
    const CCriticalScope clSection(*this);
    pszSavePath = pszIfNew(pszSavePath, m_pclDesc->pszGetSaveTablePath());
    pszOperationPath = pszIfNew(pszOperationPath, m_pclDesc->pszGetOperationTablePath());
    pszBackupPath = pszIfNew(pszBackupPath, m_pclDesc->pszGetLogBackupPath());
    if (pszSavePath || pszOperationPath || pszBackupPath)
        _xChangePath(pclAccess, pszSavePath, pszOperationPath, nullptr, pszBackupPath);
}

void CTableVX::vxChangeReplicationPath(CTableAccess* pclAccess, const char* pszPath) {
    const CCriticalScope clSection(*this);
    if (pszIfNew(pszPath, m_pclDesc->pszGetReplicationPath()))
        _xChangePath(pclAccess, nullptr, nullptr, pszPath, nullptr);
}

void CTableVX::_xChangePath(CTableAccess* pclAccess, const char* pszSavePath, const char* pszOperationPath,
                            const char* pszReplicationPath, const char* pszBackupPath) {
    CryptKey key;
    CalculateCryptKey(pclAccess->pclGetContext(), pclAccess->pszGetName(), &key, pclAccess->pzGetPassword());

    const bool bWasOpen = m_pclFic->bIsOpen();
    const ScopeExit clClose([&] {
        if (bWasOpen) return;
        __CloseFiles();
        m_pclFic->SetTableDesc(m_pclDesc.get());
    });
    if (!bWasOpen) {
        // The file may have been made for another description.
        m_pclFic->SetTableDesc(nullptr);
        __xOpenFicAlone(*m_pclFic, eACCESS::ReadWrite);
    }
    __xCheckPassword(pclAccess, key, bWasOpen ? 49 : 48);
    if (bWasOpen)
        m_pclFic->xReopenSharedFile(pclAccess->nGetContextID(), eACCESS::ReadWrite, eSHARE::NoLock,
                                    eCREATE::OpenExisting);
    m_pclFic->SetCryptKey(m_pclFic->bPasswordProtected() ? &key : nullptr);

    if (pszReplicationPath)
        m_pclFic->xChangeReplicationPath(pclAccess, pszReplicationPath);
    else
        m_pclFic->xChangeLogOperationPath(pclAccess, pszSavePath, pszOperationPath, pszBackupPath);
}

bool CTableVX::vxbAutoIndexing(CTableAccess*, int64_t llLimit) {
    bool bWithin = false;
    __xWithDataFile([&](CFileFic& clFile) { bWithin = clFile.xllGetLastRecNum() <= llLimit; });
    return bWithin;
}

uint32_t CTableVX::vxdwGetCharset(CTableAccess* pclAccess) {
    return __xdwGetCharset(pclAccess);
}

uint32_t CTableVX::__xdwGetCharset(CTableAccess*) {
    uint32_t dwCharset = 0;
    __xWithDataFile([&](CFileFic& clFile) { dwCharset = clFile.dwGetCharset(); });
    return dwCharset;
}

CRecord* CTableVX::vxpclNewDefaultRecord() {
    const CCriticalScope clSection(*this);
    return m_pclFic->xpclCreateDefaultRecord()->vxpclGetClone(recordclone::All);
}

CTableVX::stOpenedForOperation CTableVX::__xOpenFilesBeforeOperation(CTableAccess* pclAccess, _eVNDXMODE eMode) {
    const uint32_t nContext = pclAccess->nGetContextID();
    stOpenedForOperation stOpened{.bWasOpen = m_pclFic->bIsOpen()};
    const ScopeFail clClose([&] {
        if (!stOpened.bWasOpen) __CloseFiles();
    });

    if (!m_pclFic->bIsOpenForWriting() || pclAccess->vbNeedOpen(eACCESS::ReadWrite, true)) {
        CryptKey key = *m_pclFic->pGetCryptKey();
        if (!stOpened.bWasOpen)
            CalculateCryptKey(pclAccess->pclGetContext(), pclAccess->pszGetName(), &key, pclAccess->pzGetPassword());
        __xOpenFic(pclAccess, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting, &key);
        if (bMonoUser()) __xLockAllFile(nContext);
    }
    if (eMode & reindex::ChangeCharset) m_pclFic->xSetCharset(pclAccess, STR_nGetCurrentChangeCharset());

    CLocks& clLocks = m_pclFic->clGetLocks();
    if (!bMonoUser() && clLocks.eGetLockTypeOnFile(nContext) == eLOCKTYPE::NotAsked &&
        !m_pclFic->bVInterditModifActive(pclAccess)) {
        clLocks.xUserLockFileZoneW(pclAccess, nContext);
        stOpened.bZoneLocked = true;
    }
    return stOpened;
}

void CTableVX::__xOpenFilesAfterOperation(CTableAccess* pclAccess, const stOpenedForOperation& stOpened) {
    if (!stOpened.bWasOpen)
        __CloseFiles();
    else if (stOpened.bZoneLocked)
        m_pclFic->clGetLocks().xUserUnlockFileZoneW(pclAccess, pclAccess->nGetContextID());
}
