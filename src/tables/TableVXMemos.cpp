#include "access/DataAccess.h"
#include "base/DiskFile.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemDataMemo.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace {

/// How often a record is read again because another process has just moved its memo.
constexpr int MemoRereads = 10;

bool bMemoOn(const CItemDataMemo* pclItem) {
    return pclItem->eGetMemoStatus() != _eVMEMO::No;
}

void ForgetMemo(CRecord* pclRecord, uint32_t nMemo) {
    pclRecord->DestroyMemo(nMemo, true);
    pclRecord->UnsetUserDataDefined(nMemo);
}

void SetAsWithoutMemo(CRecord* pclRecord, uint32_t nMemo) {
    pclRecord->DestroyMemo(nMemo, false);
    pclRecord->SetFileDataRead(nMemo);
}

/// Has a memo written to new blocks of that file, for that record.
void xFlagForWriting(CMemo* pclMemo, CFileMmo* pclFile, int64_t llRecord, uint32_t nMemo) {
    pclMemo->vxPrepareMemoForSend();
    pclMemo->SetFile(pclFile);
    pclMemo->SetOffset(CMemo::NoOffset);
    pclMemo->SetRecNum(llRecord);
    pclMemo->SetItemMemoIndice(nMemo);
    pclMemo->ToUpdate();
}

}  // namespace

CMemo* CTableVX::pclInitMmoFile(CMemo* pclMemo) {
    const CCriticalScope clSection(*this);
    if (pclMemo) pclMemo->SetFile(m_pclMmo.get());
    return pclMemo;
}

void CTableVX::xActivateMemo(CDataAccess* pclAccess) {
    const CCriticalScope clSection(*this);
    if (!__bMemoFile() || !m_pclFic->bIsOpen() || __bMemoFileOpen()) return;

    if (__bInLibrary() && !m_piMmoStream) {
        m_piMmoStream = __xpiFindBesideFic(pclAccess->pclGetDataAccessParameters(), __BuildMMOName(), filetype::Memo,
                                           pclAccess->pclGetContext()->piGetVM());
        if (m_piMmoStream) m_pclMmo->SetStream(m_piMmoStream.get());
    }
    // A set that was created with its memos off has no memo file yet, and one that is only read may not be writable.
    const bool bMissing = !m_piMmoStream && !CDiskFile::bExist(__BuildMMOName().pszGet());
    __xOpenMmo(pclAccess, __eFileAccess(bMissing ? eACCESS::ReadWrite : m_eAccess.load()), eSHARE::NoLock,
               bMissing && !__bInLibrary() ? eCREATE::OpenAlways : eCREATE::OpenExisting);
    if (bMonoUser()) __xLockAllFile(pclAccess->nGetContextID());
}

void CTableVX::xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) {
    const CCriticalScope clSection(*this);
    __xReadItemMemo(pclAccess, pclRecord, nMemo, false);
}

void CTableVX::xReadItemMemoHeader(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo, bool bThumbnails) {
    const CCriticalScope clSection(*this);
    __xReadItemMemo(pclAccess, pclRecord, nMemo, true, bThumbnails);
}

CMemo* CTableVX::__xpclGetMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo) {
    const int64_t oOffset = pclAccess->pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord);
    if (oOffset == CMemo::NoOffset) return nullptr;
    CMemo* pclMemo = pclRecord->xpclGetMemo(pclAccess, nMemo, true);
    pclMemo->SetFile(m_pclMmo.get());
    pclMemo->SetOffset(oOffset);
    return pclMemo;
}

void CTableVX::__xReadItemMemo(CDataAccess* pclAccess, CRecord* pclRecord, uint32_t nMemo, bool bHeaderOnly,
                               bool bThumbnails) {
    // What the program has set is not in the file yet.
    const CMemo* pclHeld = pclRecord->pclGetMemo(nMemo);
    if (pclHeld ? pclHeld->bToUpdate() : pclRecord->bUserDataDefined(nMemo)) return;

    for (int nRereads = 0;; ++nRereads) {
        CMemo* pclMemo = __xpclGetMemo(pclAccess, pclRecord, nMemo);
        if (!pclMemo) return SetAsWithoutMemo(pclRecord, nMemo);
        const int64_t oRead = pclMemo->oGetOffset();
        if (bHeaderOnly) {
            pclMemo->xReadHeader();
            if (pclMemo->bChainFound())
                return pclMemo->xReadInfoHeader(pclAccess->pclGetItemDataMemo(nMemo)->pclGetItem(), true, bThumbnails);
        } else {
            pclMemo->xRead(oRead);
            if (pclMemo->llGetRecNum() != recnum::None && pclMemo->llGetRecNum() == pclRecord->llGetRecNum() &&
                pclMemo->nGetItemMemoIndice() == nMemo)
                return pclRecord->SetFileDataRead(nMemo);
        }
        if (nRereads == MemoRereads || !__xbRefreshMemoOffsets(pclAccess, pclRecord))
            return pclRecord->DestroyMemo(nMemo, true);
        // A memo is freed only once its record no longer refers to it: one that is gone while the record still
        // does was lost with a part of the file.
        const int64_t oNow = pclAccess->pclGetItemDataMemo(nMemo)->oGetOffsetInRecord(pclRecord);
        if (CFileMmo* pclFile = pclMemo->pclGetFile(); pclFile && !pclMemo->bChainFound() && oNow == oRead)
            pclFile->xThrowMemoDamaged(pclAccess, pclRecord->llGetRecNum());
    }
}

bool CTableVX::__xbRefreshMemoOffsets(CDataAccess* pclAccess, CRecord* pclRecord) {
    const int64_t llRecord = pclRecord->llGetRecNum();
    if (llRecord < 1 || llRecord > m_pclFic->xllGetLastRecNum()) return false;
    const CRef<CRecordVX> pclFresh =
        m_pclFic->xpclGetRecord(pclAccess, llRecord, CFileFic::ForReading, nullptr, nullptr, nullptr, opt::AsStored);
    for (CItemDataMemo* pclItem : pclAccess->clGetMemoItemDatas())
        pclItem->SetOffsetInRecord(pclRecord, pclItem->oGetOffsetInRecord(pclFresh.get()));
    return true;
}

void CTableVX::__xReadMemo(CDataAccess* pclAccess, CRecord* pclRecord) {
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        CItemDataMemo* pclItem = pclAccess->pclGetItemDataMemo(nMemo);
        if (pclRecord->bIsDeleted()) pclItem->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
        ForgetMemo(pclRecord, nMemo);
        if (pclItem->eGetMemoStatus() == _eVMEMO::Yes && !pclItem->pclGetItem()->bMemoBinary_())
            __xReadItemMemo(pclAccess, pclRecord, nMemo, false);
    }
}

bool CTableVX::__bInitMemoForAdd(CDataAccess* pclAccess, CRecord* pclRecord, int64_t llRecord) {
    const auto bOn = [&](uint32_t nMemo) { return bMemoOn(pclAccess->pclGetItemDataMemo(nMemo)); };
    const uint32_t nMemos = pclAccess->nGetNumItemDataMemo();
    // All the reads come first: one that finds its memo moved takes every offset from the file again.
    for (uint32_t nMemo = 0; nMemo < nMemos; ++nMemo)
        if (bOn(nMemo) && !pclRecord->bMemoDefined(nMemo)) __xReadItemMemo(pclAccess, pclRecord, nMemo, false);

    bool bToWrite = false;
    for (uint32_t nMemo = 0; nMemo < nMemos; ++nMemo) {
        pclAccess->pclGetItemDataMemo(nMemo)->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
        CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
        if (!pclMemo || !bOn(nMemo)) continue;
        xFlagForWriting(pclMemo, m_pclMmo.get(), llRecord, nMemo);
        bToWrite = true;
    }
    // The key of a memo follows its reference.
    pclRecord->vxUndefineAllKeyValue();
    return bToWrite;
}

bool CTableVX::__bInitMemoForModify(CDataAccess* pclAccess, const CRecord* pclOld, CRecord* pclRecord, int64_t llRecord,
                                    bool bKeep) {
    const bool bSameRecord = pclRecord->llGetRecNum() == llRecord;
    bool bToWrite = false;
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        CItemDataMemo* pclItem = pclAccess->pclGetItemDataMemo(nMemo);
        const int64_t oStored = pclOld ? pclItem->oGetOffsetInRecord(pclOld) : CMemo::NoOffset;
        if (!bKeep) pclItem->SetOffsetInRecord(pclRecord, oStored);
        if (!bMemoOn(pclItem)) continue;

        CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
        const bool bOfAnother = pclMemo && !bSameRecord && pclMemo->llGetRecNum() != recnum::None;
        if (pclMemo && !pclMemo->bToUpdate() && !pclRecord->bMemoDefined(nMemo) && !bOfAnother) {
            // Only its header was looked at, and may be out of date.
            pclRecord->DestroyMemo(nMemo, true);
            continue;
        }

        // An entry marked as set by the program is one that the full-text indexes take for changed.
        if (pclMemo) {
            const bool bIsStored = !pclMemo->bToUpdate() && oStored != CMemo::NoOffset &&
                                   pclMemo->oGetOffset() == oStored && pclMemo->llGetRecNum() == llRecord;
            if (bIsStored) continue;
            xFlagForWriting(pclMemo, m_pclMmo.get(), llRecord, nMemo);
            pclRecord->SetUserDataDefined(nMemo);
            bToWrite = true;
        } else if (!bKeep && (bSameRecord ? pclRecord->bUserDataDefined(nMemo) : pclRecord->bMemoDefined(nMemo))) {
            pclItem->SetOffsetInRecord(pclRecord, CMemo::NoOffset);
            pclRecord->SetUserDataDefined(nMemo);
        } else if (!bKeep) {
            // Somebody may have given the record a memo since it was read without one.
            pclRecord->UnsetFileDataRead(nMemo);
        }
    }
    // The key of a memo follows its reference.
    pclRecord->vxUndefineAllKeyValue();
    return bToWrite;
}

void CTableVX::__xSetMemo(CDataAccess* pclAccess, CRecord* pclRecord, std::vector<int64_t>& aoWritten) {
    aoWritten.reserve(pclAccess->nGetNumItemDataMemo());
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        CItemDataMemo* pclItem = pclAccess->pclGetItemDataMemo(nMemo);
        CMemo* pclMemo = pclRecord->pclGetMemo(nMemo);
        if (!pclMemo || !pclMemo->bToUpdate() || !bMemoOn(pclItem)) continue;
        m_pclMmo->xSet(pclAccess, pclMemo);
        aoWritten.push_back(pclMemo->oGetOffset());
        pclItem->SetOffsetInRecord(pclRecord, pclMemo->oGetOffset());
    }
}

std::vector<int64_t> CTableVX::__aoGetReplacedMemos(CDataAccess* pclAccess, const CRecord* pclOld,
                                                    const CRecord* pclNew) const {
    std::vector<int64_t> aoMemos;
    if (!__bMemoFileOpen()) return aoMemos;
    for (const CItemDataMemo* pclItem : pclAccess->clGetMemoItemDatas()) {
        const int64_t oOffset = pclItem->oGetOffsetInRecord(pclOld);
        if (oOffset == CMemo::NoOffset || !bMemoOn(pclItem)) continue;
        if (!pclNew || pclItem->oGetOffsetInRecord(pclNew) != oOffset) aoMemos.push_back(oOffset);
    }
    return aoMemos;
}

void CTableVX::__DeleteMemos(CDataAccess* pclAccess, const std::vector<int64_t>& aoMemos) {
    for (const int64_t oOffset : aoMemos) {
        try {
            m_pclMmo->xDeleteWithInfo(pclAccess, oOffset);
        } catch (const CXError&) {
        }
    }
}

void CTableVX::xSetMemoRecNum(CDataAccess* pclAccess, CRecord* pclRecord) {
    const CCriticalScope clSection(*this);
    for (uint32_t nMemo = 0; nMemo < pclAccess->nGetNumItemDataMemo(); ++nMemo) {
        ForgetMemo(pclRecord, nMemo);
        CMemo* pclMemo = __xpclGetMemo(pclAccess, pclRecord, nMemo);
        if (!pclMemo) {
            SetAsWithoutMemo(pclRecord, nMemo);
            continue;
        }
        pclMemo->xReadHeader();
        if (pclMemo->llGetRecNum() == recnum::None) continue;
        pclMemo->SetRecNum(pclRecord->llGetRecNum());
        pclMemo->xWriteHeader();
    }
}

CRef<CRecord> CTableVX::__xpclGetRecordForMemo(CDataAccess* pclAccess, int64_t llRecord) {
    CRecord* pclCurrent = pclAccess->pclGetCurrentRecord();
    if (llRecord == recnum::Current || llRecord == pclCurrent->llGetRecNum()) return CRef<CRecord>::Share(pclCurrent);
    return m_pclFic->xpclGetRecord(pclAccess, llRecord);
}

void CTableVX::vxGetMemoData(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, CAny* pclValue) {
    CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
    const CCriticalScope clSection(*this);
    _xGetMemoData(pclItem, __xpclGetRecordForMemo(pclAccess, llRecord).get(), pclValue);
}

void CTableVX::vxGetBestThumb(CDataAccess* pclAccess, const char* pszItem, int64_t llRecord, int32_t nOption,
                              uint32_t nWidth, uint32_t nHeight, CAny* pclValue) {
    CItemData* pclItem = pclAccess->xpclGetItemData(pszItem);
    const CCriticalScope clSection(*this);
    _xGetBestThumb(pclItem, __xpclGetRecordForMemo(pclAccess, llRecord).get(), nOption, nWidth, nHeight, pclValue);
}
