#include "items/RecordVX.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/XFile.h"
#include "items/Item.h"
#include "storage/VXError.h"

namespace {

constexpr uint8_t byNullMask(uint32_t nIndex) {
    return 0x80 >> nIndex % 8;
}

/// Every concrete record has the image of a data file.
const CRecordVX& clAsVX(const CRecord* pclRecord) {
    return *static_cast<const CRecordVX*>(pclRecord);
}

}  // namespace

CRecordVX::CRecordVX(uint32_t nDataSize, uint32_t nItems, uint32_t nKeys) {
    __xAllocateImage(nGetHeaderSize(nItems), std::max(nDataSize, nMinimumRecordDataSize), nItems, nKeys);
    std::memset(pGetBuffer(), 0, nGetSizeOnDisk());
    __SetAllDefined();
}

CRecordVX::~CRecordVX() = default;

// The bytes are left for the caller to fill. There is always room for the link of a deleted record.
void CRecordVX::__xAllocateImage(uint32_t nHeaderSize, uint32_t nValSize, uint32_t nItems, uint32_t nKeys) {
    const size_t nBytes = size_t{nHeaderSize} + std::max(nValSize, nMinimumRecordDataSize);
    const bool bFitsRoom = m_pbyBuffer && nBytes <= m_pbyBuffer.get_deleter().nInlineRoom;
    if (!m_pbyBuffer || ((nHeaderSize != m_nHeaderSize || nValSize != m_nValSize) && !bFitsRoom)) {
        m_pbyBuffer.reset(static_cast<uint8_t*>(XXMALLOC_pNew_(nBytes)));
        m_pbyBuffer.get_deleter().nInlineRoom = 0;
    }
    m_pbyValues = pGetBuffer() + nHeaderSize;
    m_nHeaderSize = nHeaderSize;
    m_nValSize = nValSize;
    m_nItems = nItems;
    m_nKeys = nKeys;
    _InvalidateKeysValues();
}

void CRecordVX::__xAllocateLike(const CRecordVX& clOther) {
    __xAllocateImage(clOther.m_nHeaderSize, clOther.m_nValSize, clOther.m_nItems, clOther.m_nKeys);
}

uint32_t CRecordVX::nSizeOf() const {
    return sizeof *this + nGetSizeOnDisk() + _dwSizeOfMemos();
}

// ---- The header

void CRecordVX::Stamp() {
    SetTime(static_cast<int32_t>(std::time(nullptr)));
    SetVersion(static_cast<uint16_t>(nGetVersion() + 1));
}

void CRecordVX::SetNextDeleted(int64_t llRecNum) {
    StoreLE<int64_t>(m_pbyValues, llRecNum);
    _InvalidateKeysValues();
}

void CRecordVX::vGetHeader(const void** ppHeader, uint32_t* pnSize) const {
    *ppHeader = pGetBuffer();
    *pnSize = FixedHeaderSize;
}

void CRecordVX::vSetHeader(const void* pHeader, uint32_t nSize) {
    if (nSize > 0) std::memmove(pGetBuffer(), pHeader, std::min(nSize, m_nHeaderSize));
}

void CRecordVX::CopyHeader(const CRecordVX* pclOther) {
    vSetHeader(pclOther->pGetBuffer(), FixedHeaderSize);
    if (pclOther->bIsDeleted()) SetNextDeleted(pclOther->llGetNextDeleted());
}

// ---- Null values. An item beyond the bitmap, such as a hidden column of a result set, always has a value.

void CRecordVX::__SetAllDefined() {
    std::memset(vpbyGetNullValuesFlags(), 0xFF, vdwGetNullValuesSize());
}

void CRecordVX::vItemValueDefined(const CItem* pclItem, bool bDefined, int32_t nMemo) {
    if (pclItem->bIsComposedKey()) return;
    if (!bDefined) {
        if (!pclItem->bMemo_()) {
            const auto abyPlace = xabyGetItemPlace(pclItem, 0);
            std::memset(abyPlace.data(), 0, abyPlace.size());
        } else if (nMemo >= 0) {
            DestroyMemo(nMemo, false);
            SetUserDataDefined(nMemo);
        }
        _InvalidateKeysValues();
    }

    const uint32_t nIndex = pclItem->nGetNullFlagIndice();
    if (nIndex / 8 >= vdwGetNullValuesSize()) return;
    uint8_t& byFlags = vpbyGetNullValuesFlags()[nIndex / 8];
    byFlags = bDefined ? byFlags | byNullMask(nIndex) : byFlags & ~byNullMask(nIndex);
}

bool CRecordVX::vbItemValueDefined(const CItem* pclItem) const {
    const uint32_t nIndex = pclItem->nGetNullFlagIndice();
    return pclItem->bIsComposedKey() || nIndex / 8 >= vdwGetNullValuesSize() ||
           (vpbyGetNullValuesFlags()[nIndex / 8] & byNullMask(nIndex));
}

// ---- Copies

bool CRecordVX::bSameContent(const CRecord* pclOther, bool bCompareNulls) const {
    const CRecordVX& clOther = clAsVX(pclOther);
    if (m_nValSize != clOther.m_nValSize || m_nHeaderSize != clOther.m_nHeaderSize) return false;
    const uint32_t nFrom = bCompareNulls ? FixedHeaderSize : m_nHeaderSize;
    return !pGetBuffer() ||
           std::memcmp(pGetBuffer() + nFrom, clOther.pGetBuffer() + nFrom, nGetSizeOnDisk() - nFrom) == 0;
}

void CRecordVX::vxClone(const CRecord* pclSource, uint32_t dwOptions) {
    const CRecordVX& clSource = clAsVX(pclSource);
    if (&clSource == this) return;
    if (dwOptions & recordclone::Identity) {
        m_llRecNum = clSource.m_llRecNum;
        m_oOffset = clSource.m_oOffset;
    }
    if ((dwOptions & recordclone::Memos) && nGetTabMemoSize() + clSource.nGetTabMemoSize() > 0)
        _xpclCopyMemoList(&m_tabMemos, &clSource.m_tabMemos);
    if (!clSource.pGetBuffer()) return;

    if (!pGetBuffer() || m_nHeaderSize == 0) {  // no image yet, or only the room for one
        __xAllocateLike(clSource);
        if (!(dwOptions & recordclone::Values)) std::memset(m_pbyValues, 0, m_nValSize);
    }
    std::memcpy(pGetBuffer(), clSource.pGetBuffer(), std::min(m_nHeaderSize, clSource.m_nHeaderSize));
    if (dwOptions & recordclone::Values)
        std::memcpy(m_pbyValues, clSource.m_pbyValues, std::min(m_nValSize, clSource.m_nValSize));
    _InvalidateKeysValues();
}

void CRecordVX::_xInitClone(const CRecordVX& clSource, uint32_t dwOptions) {
    SetFile(clSource.m_pclFile, clSource.m_pclFileBuffer);
    vxClone(&clSource, dwOptions);
}

CRecordVX* CRecordVX::vxpclGetClone(uint32_t dwOptions) const {
    auto pclClone = std::make_unique<CRecordVX>();
    pclClone->_xInitClone(*this, dwOptions);
    return pclClone.release();
}

void CRecordVX::vxCopyContext(CContext* pclContext, const CRecord* pclSource, CHashTableBounce* pclMap,
                              ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CRecord::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    if (!pclSource->pGetBuffer()) return;
    __xAllocateLike(clAsVX(pclSource));
    SetImage(pclSource->pGetBuffer(), true);
}

CRecordVX* CRecordVX::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                       uint32_t dwOptions) const {
    auto pclCopy = std::make_unique<CRecordVX>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// ---- The file. A plain image moves without the detour through the file's buffer.

bool CRecordVX::__bFileIsPlain() const {
    return !m_pclFileBuffer || (m_pclFileBuffer->eGetCryptMethod() == eBUFFER_CRYPTMETHOD::None &&
                                m_pclFileBuffer->eGetPackMethod() == eBUFFER_PACKMETHOD::None);
}

void CRecordVX::SetImage(const void* pImage, bool bNullSupported) {
    std::memcpy(pGetBuffer(), pImage, nGetSizeOnDisk());
    if (!bNullSupported) __SetAllDefined();
    _InvalidateKeysValues();
}

void CRecordVX::__xReadImage(int64_t oOffset, uint32_t nSize, bool bEndOfFile, const CTableDesc* pclTable) {
    m_oOffset = oOffset;
    _InvalidateKeysValues();
    uint32_t nRead = nSize;
    uint32_t* pnRead = bEndOfFile ? &nRead : nullptr;
    if (__bFileIsPlain()) {
        m_pclFile->xRead(oOffset, pGetBuffer(), nSize, pnRead);
    } else {
        m_pclFileBuffer->xSetAllFromFile(m_pclFile, nSize, oOffset, pnRead);
        if (nRead == nSize) m_pclFileBuffer->xGet(pGetBuffer(), nSize);
    }
    if (nRead != nSize) throw CXException_EOF();
    if (pclTable && !pclTable->bGetNullSupported()) __SetAllDefined();
}

void CRecordVX::xRead(int64_t oOffset, const CTableDesc* pclTable) {
    __xReadImage(oOffset, nGetSizeOnDisk(), true, pclTable);
}

void CRecordVX::xReadDeleted(int64_t oOffset, const CTableDesc* pclTable) {
    __xReadImage(oOffset, nGetSizeOnDisk(), false, pclTable);
}

void CRecordVX::xReadHeader(int64_t oOffset, const CTableDesc* pclTable) {
    __xReadImage(oOffset, m_nHeaderSize, false, pclTable);
}

void CRecordVX::xReadAndCorrectRecord(int64_t oOffset, int64_t* pllFirstDeleted, bool bInvalidAsDeleted,
                                      bool bKeepInvalid, const CTableDesc* pclTable) {
    xReadDeleted(oOffset, pclTable);
    const bool bInvalid = !bValidHeader();
    if (bInvalid) {
        if (!bInvalidAsDeleted && !bKeepInvalid) return;
        if (!bKeepInvalid) {
            std::memset(pGetBuffer(), 0, m_nHeaderSize);
            SetAsDeleted();
        }
        // The reserved bits go too, or the record that was to be kept would stay unreadable.
        __ChangeState(recordstate::InTransaction | recordstate::Reserved, 0);
        if (bIsCrossed()) UnsetAsDeleted();
        if (!bIsActive()) UnsetAsIndexed();
    }

    if (bIsDeleted() && !bIsInTransaction()) {
        SetNextDeleted(*pllFirstDeleted);
        xWriteDeleted();
        *pllFirstDeleted = m_llRecNum;
    } else if (bInvalid) {
        xWriteHeader();
    }
}

void CRecordVX::__xWriteImage(uint32_t nSize) {
    if (__bFileIsPlain()) return m_pclFile->xWrite(m_oOffset, pGetBuffer(), nSize);
    m_pclFileBuffer->Clear();
    m_pclFileBuffer->Set(pGetBuffer(), nSize);
    m_pclFileBuffer->xToFile(m_pclFile, m_oOffset, nullptr);
}

void CRecordVX::xWrite() {
    Stamp();
    __xWriteImage(nGetSizeOnDisk());
}

void CRecordVX::xWriteDeleted() {
    SetAsDeleted();
    xWrite();
}

void CRecordVX::xWriteCrossed(bool bCrossed) {
    __ChangeState(recordstate::Crossed, bCrossed ? recordstate::Crossed : 0);
    xWriteHeader();
}

void CRecordVX::xWriteHeader() {
    Stamp();
    xWriteHeaderNoVersion();
}

void CRecordVX::xWriteHeaderNoVersion() {
    __xWriteImage(m_nHeaderSize);
}

void CRecordVX::xWriteHeaderAsIndexed() {
    if (bIsIndexed()) return;
    SetAsIndexed();
    xWriteHeader();
}

// ---- Key values

const uint8_t* CRecordVX::_xpGetKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) const {
    // A record is asked for a few keys only, so a search is quicker than a table with a place for each item.
    const auto itEntry = std::find_if(m_tabKeyValues.begin(), m_tabKeyValues.end(), [&](const stKeyValue& stEntry) {
        return stEntry.nItem == pclItem->nGetKeyValueIndice();
    });
    const size_t n = itEntry - m_tabKeyValues.begin();
    if (n == m_tabKeyValues.size()) m_tabKeyValues.push_back({pclItem->nGetKeyValueIndice()});
    if (m_tabKeyValues[n].nGeneration == m_nGeneration && !pclItem->bIsComposedKey())
        return m_tabKeyValues[n].pbyKey.get();

    const uint32_t nKeySize = pclItem->nGetKeySize();
    m_tabKeyValues[n].nGeneration = 0;
    if (std::exchange(m_tabKeyValues[n].nKeySize, nKeySize) != nKeySize) m_tabKeyValues[n].pbyKey.reset();

    void* pKey = m_tabKeyValues[n].pbyKey.release();
    const ScopeExit clKeepKey([&] { m_tabKeyValues[n].pbyKey.reset(static_cast<uint8_t*>(pKey)); });
    _vxCalculateKeyValue(pclAccess, pclItem, &pKey);
    m_tabKeyValues[n].nGeneration = m_nGeneration;
    return static_cast<const uint8_t*>(pKey);
}

const uint8_t* CRecordVX::vxpGetKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) const {
    return pclItem->bIsKey() ? _xpGetKeyValue(pclAccess, pclItem) : nullptr;
}

void CRecordVX::vxCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const {
    if (pclItem->bIsKey())
        _xCopyKeyValue(pclAccess, pclItem, pbyKey);
    else
        std::memset(pbyKey, 0, pclItem->nGetKeySize());
}

void CRecordVX::_xCopyKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, uint8_t* pbyKey) const {
    const uint32_t nKeySize = pclItem->nGetKeySize();
    const auto itEntry = std::find_if(m_tabKeyValues.begin(), m_tabKeyValues.end(), [&](const stKeyValue& stEntry) {
        return stEntry.nItem == pclItem->nGetKeyValueIndice();
    });
    if (itEntry != m_tabKeyValues.end() && itEntry->nGeneration == m_nGeneration && !pclItem->bIsComposedKey()) {
        std::memcpy(pbyKey, itEntry->pbyKey.get(), nKeySize);
        return;
    }
    void* pKey = pbyKey;
    _vxCalculateKeyValue(pclAccess, pclItem, &pKey);
}

void CRecordVX::vxDefineKeyValue(const CDataAccess* pclAccess, const CItem* pclItem) {
    _InvalidateKeysValues();
    vxpGetKeyValue(pclAccess, pclItem);
}
