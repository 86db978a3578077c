// How a result set meets the records it comes from: its routing, the version, and the program's side of the record.
#include "access/SnapShot.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "items/RecordGeneric.h"
#include "storage/Memo.h"
#include "tablemanager/TableManager.h"

// The early return makes repeated calls harmless: once m_pclRouting is set, neither the view nor
// its source is prepared again.
void CSnapShot::xInitRouting() {
    const CCriticalScope clSection(*this);
    if (m_pclRouting) return;
    CTableAccess::xInitRouting();
    if (m_pclSource) m_pclSource->xInitRouting();
}

// Takes the same branch as vGetTabCurrentRecId, so that the accesses listed here and the record
// numbers listed there come from the same place.
bool CSnapShot::vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const {
    if (!m_pclSource) return CTableAccess::vbInitCommonDataAccess(pclAccesses);
    return m_pclSource->vbInitCommonDataAccess(pclAccesses);
}

// The source is first put on the records that the view's current record came from; otherwise it
// would give the numbers of wherever it last stood. The source keeps that new position afterwards.
void CSnapShot::vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                                    uint32_t nOffset) const {
    if (!m_pclSource) return CTableAccess::vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
    const CCriticalScope clSection(*this);
    if (CRecord* pclRecord = pclGetCurrentRecord())
        m_pclSource->DeserializeRouting(reinterpret_cast<CRecordGeneric*>(pclRecord));
    m_pclSource->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
}

void CSnapShot::vxSaveCurrentRecordAndPosition() {
    const CCriticalScope clSection(*this);
    if (m_pclSource) m_pclSource->vxSaveCurrentRecordAndPosition();
    CTableAccess::vxSaveCurrentRecordAndPosition();
}

void CSnapShot::vxRestoreRecordAndPosition() {
    const CCriticalScope clSection(*this);
    if (m_pclSource) m_pclSource->vxRestoreRecordAndPosition();
    CTableAccess::vxRestoreRecordAndPosition();
}

// In query mode the records answer for the query's files, so the version asked for is the
// source's.
uint32_t CSnapShot::xnVVersion() {
    if (m_bQueryMode && m_pclSource) return m_pclSource->xnVVersion();
    return CTableAccess::xnVVersion();
}

// A source that is itself a result set is its own program side. For a file it is the access that
// the program opened under that name, or null when this is the source itself, since copying a
// record onto itself would serve nothing.
CDataAccess* CSnapShot::__pclProgramSide(CDataAccess* pclSource, bool bOpen) const {
    if (!pclSource) return nullptr;
    if (pclSource->vbSnapShot()) return pclSource;
    // A query has no file of its own whose record the program holds.
    if (pclSource->vbQuery()) return nullptr;
    CDataAccess* pclProgram = _pclProgramAccess(pclSource->pszGetName(), bOpen);
    return pclProgram == pclSource ? nullptr : pclProgram;
}

// An access that is not open yet is made only with bOpen, and only for a name that the manager
// knows; an unknown name gives null here.
CDataAccess* CSnapShot::_pclProgramAccess(const char* pszFile, bool bOpen) const {
    if (!pszFile || !*pszFile) return nullptr;
    CTableManager* pclManager = pclGetTableManager();
    CDataAccess* pclProgram = pclManager->pclGetUserDataAccessIfOpened(pszFile);
    if (!pclProgram && bOpen && pclManager->bTableNameExists(pszFile))
        pclProgram = pclManager->xpclGetUserDataAccess(pszFile);
    // A result set that answers to its source's name is no other side of itself.
    return pclProgram == this ? nullptr : pclProgram;
}

// Values go outwards, from this view to the next side and then on from there, so a view over a
// view reaches the file at the end of the chain.
void CSnapShot::vxCopyCurrentRecordIntoSource() {
    const CCriticalScope clSection(*this);
    CDataAccess* pclSide = __pclProgramSide(m_pclSource.get(), true);
    if (!pclSide) return;
    pclSide->xCopyRecordItems(&m_clReadCopy, this, pclGetCurrentRecord(), copyopt::AutoId);
    if (pclSide->vbSnapShot()) pclSide->vxCopyCurrentRecordIntoSource();
}

// The reverse path: the inner view is refreshed before its values are copied here. Nothing is
// opened for it, so without an open program side the current record stays as it is.
void CSnapShot::vxInitCurrentRecordFromSource() {
    const CCriticalScope clSection(*this);
    CDataAccess* pclSide = __pclProgramSide(m_pclSource.get(), false);
    if (!pclSide) return;
    if (pclSide->vbSnapShot()) pclSide->vxInitCurrentRecordFromSource();
    xCopyRecordItems(pclSide, nullptr, nullptr, nullptr, copyopt::AutoId);
}

void CSnapShot::__xLoadAttachedFiles() {
    for (CItemData* pclItem : clGetItemDatas()) {
        if (!pclItem->bMemoBinary_()) continue;
        auto* pclMemoItem = dynamic_cast<CItemDataMemo*>(pclItem);
        CMemo* pclMemo = pclMemoItem ? xpclGetCurrentMemo(pclMemoItem, false) : nullptr;
        if (pclMemo && pclMemo->bReadAttachedFile()) pclMemo->xpbyGetBuf();
    }
}
