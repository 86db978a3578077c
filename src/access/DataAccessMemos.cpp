// The memos of the current record, and the records that come back from a transaction.
#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "base/RZBuffer.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/Record.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

/// A transaction holds either the engine's own number or the language's constant.
CMemoE::eUSERMEMOTYPE xeToUserMemoType(uint32_t dwType) {
    using enum CMemoE::eUSERMEMOTYPE;
    if (dwType <= static_cast<uint32_t>(Binary)) return static_cast<CMemoE::eUSERMEMOTYPE>(dwType);
    switch (dwType & 0x7FFFFFFF) {
    case 20: return Image;
    case 21: return Sound;
    case 22: return Ole;
    case 0:
    case 23: return Binary;
    default: xThrowError(family::Options, 1, err::InvalidOption);
    }
}

const char* pszOrNull(const CTString& clText) {
    return clText.bEstVide() ? nullptr : clText.pszGet();
}

}  // namespace

CItemData* CDataAccess::__xpclGetMemoItemData(const char* pszItem) const {
    CItemData* pclItem = xpclGetVisibleItemData(pszItem);
    if (!pclItem->bMemo_()) xThrowError(family::DataAccess, 4, err::NotAMemo, pszGetName(), pclItem->pszGetName());
    return pclItem;
}

CItemData* CDataAccess::__xpclGetBinaryMemoItemData(const char* pszItem, uint32_t nSite) const {
    CItemData* pclItem = xpclGetItemData(pszItem);
    if (!pclItem->bMemoBinary_())
        xThrowError(family::DataAccess, nSite, err::NotABinaryMemo, pszGetName(), pclItem->pszGetName());
    return pclItem;
}

CItemDataMemo* CDataAccess::__xpclGetMemoItemData(int nMemo) const {
    const auto nIndex = static_cast<uint32_t>(nMemo);
    if (nIndex >= nGetNumItemDataMemo())
        xThrowError(family::DataAccess, 37, err::ItemNumberOutOfRange, static_cast<int32_t>(nIndex + 1), pszGetName());
    return pclGetItemDataMemo(nIndex);
}

CMemo* CDataAccess::xpclGetCurrentMemo(uint32_t nMemo, bool bCreate) {
    const CCriticalScope clSection(*this);
    return pclGetCurrentRecord()->xpclGetMemo(this, nMemo, bCreate);
}

CMemo* CDataAccess::xpclGetCurrentMemo(CItemDataMemo* pclItem, bool bCreate) {
    return pclItem->pclGetDataAccess()->xpclGetCurrentMemo(static_cast<uint32_t>(pclItem->nGetItemMemoIndice()),
                                                           bCreate);
}

void CDataAccess::DestroyCurrentMemo(uint32_t nMemo) {
    const CCriticalScope clSection(*this);
    pclGetCurrentRecord()->DestroyMemo(nMemo, true);
}

void CDataAccess::DestroyCurrentMemo(CItemDataMemo* pclItem) {
    pclItem->pclGetDataAccess()->DestroyCurrentMemo(static_cast<uint32_t>(pclItem->nGetItemMemoIndice()));
}

void CDataAccess::xReadItemMemo(CRecord* pclRecord, uint32_t nMemo, int) {
    if (CTable* pclTable = pclGetTable()) pclTable->xReadItemMemo(this, pclRecord, nMemo);
}

void CDataAccess::xReadItemMemoHeader(CRecord* pclRecord, uint32_t nMemo, int, bool bThumbnails) {
    if (CTable* pclTable = pclGetTable()) pclTable->xReadItemMemoHeader(this, pclRecord, nMemo, bThumbnails);
}

void CDataAccess::xGetMemoData(const char* pszItem, const void** ppData, uint32_t* pnSize) {
    const CCriticalScope clSection(*this);
    __xpclGetMemoItemData(pszItem)->xGetAddress(ppData, pnSize, -1, nullptr);
}

void CDataAccess::xSetMemoData(const char* pszItem, int nValueForm, const void* pData, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    __xpclGetMemoItemData(pszItem)->xSetValueSize(nValueForm, pData, nSize, -1);
}

void CDataAccess::vxGetBestThumb(const char*, int64_t, int, uint32_t, uint32_t, CAny* pclValue) {
    pclValue->SetBinary("", 0);
}

// ---- Attached files

void CDataAccess::vxVAttacheMemo(const char* pszItem, const char* pszFile, CMemoE::eUSERMEMOTYPE eType,
                                 uint32_t dwBinaryType, const char* pszInfo, uint32_t dwOptions) {
    const CCriticalScope clSection(*this);
    const auto xAttach = [&](CItemData* pclItem) {
        pclItem->vxVAttacheMemo(pszFile, eType, dwBinaryType, pszInfo, dwOptions);
    };
    if (!bIsAllName(pszItem)) return xAttach(__xpclGetBinaryMemoItemData(pszItem, 34));
    for (CItemData* pclItem : clGetMemoItemDatas())
        if (pclItem->bMemoBinary_()) xAttach(pclItem);
}

void CDataAccess::vxVExtraitMemo(const char* pszItem, const char* pszFile) {
    const CCriticalScope clSection(*this);
    const auto xExtract = [&](CItemData* pclItem) {
        if (pclItem->eGetMemoStatus() != _eVMEMO::No) pclItem->vxVExtraitMemo(pszFile);
    };
    if (!bIsAllName(pszItem)) return xExtract(__xpclGetBinaryMemoItemData(pszItem, 35));
    // Each memo goes to the name of its own file: one name would serve only the last.
    if (pszFile && *pszFile) return;
    for (CItemData* pclItem : clGetMemoItemDatas())
        if (pclItem->bMemoBinary_()) xExtract(pclItem);
}

char* CDataAccess::xpszVInfoMemo(const char* pszItem) {
    const CCriticalScope clSection(*this);
    return xpclGetItemData(pszItem)->vxpszVInfoMemo();
}

// ---- Rollback

void CDataAccess::vxSetRecordFromTransactionBuffer(const void* pData, uint32_t nSize, const uint8_t* pbyNullFlags,
                                                   uint32_t nNullSize) {
    const CCriticalScope clSection(*this);
    CRecord* pclRecord = pclGetCurrentRecord();
    if (nSize > pclRecord->nGetValSize())
        xThrowError(family::DataAccess, 36, err::RecordBufferTooSmall, pclRecord->nGetValSize(), nSize);
    std::copy_n(static_cast<const uint8_t*>(pData), nSize, pclRecord->pbyGetValues());
    if (pbyNullFlags)
        std::copy_n(pbyNullFlags, std::min(nNullSize, pclRecord->vdwGetNullValuesSize()),
                    pclRecord->vpbyGetNullValuesFlags());
    pclRecord->vxUndefineAllKeyValue();
}

void CDataAccess::vxSetMemoFromTransactionBuffer(int nMemo, const void* pData, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    __xpclGetMemoItemData(nMemo)->vxSetValueSize(pclGetCurrentRecord(), valueflag::Ansi | valueflag::UTF16, pData,
                                                 nSize, -1);
}

void CDataAccess::vxSetInfoMemoFromTransactionBuffer(int nMemo, const void* pData, uint32_t nSize) {
    const CCriticalScope clSection(*this);
    CItemDataMemo* pclItem = __xpclGetMemoItemData(nMemo);
    CRZBuffer clBuffer;
    clBuffer.Set(pData, nSize);
    clBuffer.Seek(0);

    CTString clFile;
    CTString clInfo;
    uint32_t dwType = 0;
    uint32_t dwBinaryType = 0;
    uint32_t dwFileSize = 0;
    int32_t lFileTime = 0;
    clBuffer >> clFile >> dwType >> dwBinaryType >> dwFileSize >> lFileTime >> clInfo;
    // As loaded: the content comes from the transaction too, and the file may be long gone.
    pclItem->vxSetInfoAsAttachedFile(true, true, pszOrNull(clFile), xeToUserMemoType(dwType), dwBinaryType, dwFileSize,
                                     lFileTime, pszOrNull(clInfo));
}
