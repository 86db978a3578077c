// A position's search and filter, and its tests.
#include "items/LastItem.h"

#include <algorithm>

#include "base/XMalloc.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "index/KeyOrder.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "storage/VXUtil.h"

// Keeps a search value and two filter bounds as owned byte copies, and decides whether a key meets
// them. The InitParsing calls fill the values, _xbEquals and _xbInRange test a key against them
// through xnCompare, and the parse tests combine both answers. Both tests look at a cached result
// first, which outlives a change of search or filter until ForgetEvaluations drops it. The item
// value, when there is one, sets the room of a value and the order in which keys compare.
void CLastItem::stVALUE::Assign(const void* pSource, uint32_t nSourceSize, uint32_t nRoom) {
    // The source may be this very buffer, which vector::assign must not be given. Its bytes then
    // stay in place and the first resize cuts them, so that the second one fills with zeros and
    // leaves no old bytes. With 3 bytes and a room of 8, the buffer ends with 10 bytes and nSize
    // is 3. A null source of size 0 still gives a value that is there, of length zero.
    if (pSource != abyBytes.data()) {
        const auto* pbySource = static_cast<const uint8_t*>(pSource);
        abyBytes.assign(pbySource, pbySource + nSourceSize);
    }
    // Two more bytes end a text of either width.
    abyBytes.resize(nSourceSize);
    abyBytes.resize(size_t{std::max(nSourceSize, nRoom)} + 2);
    nSize = nSourceSize;
}

CLastItem::CLastItem(uint32_t nValueSize) : m_nValueSize(nValueSize) {}

CLastItem::~CLastItem() {
    ReleaseCachePage();
}

const CItem* CLastItem::pclGetItem() const {
    return m_pclItemData ? m_pclItemData->pclGetItem() : nullptr;
}

void CLastItem::SetItemAndDataAccess(CItemData* pclItemData, uint32_t dwOptions) {
    m_pclItemData = pclItemData;
    SetDataAccess(pclItemData->pclGetDataAccess(), dwOptions);
}

void CLastItem::vUnvalidate() {
    m_bValid = false;
    if (m_pclCachePage) m_pclCachePage->Unvalidate();
}

CCachePage* CLastItem::xpclGetCachePage(bool bCreate) {
    if (!m_pclCachePage && bCreate) {
        m_pclCachePage = gpclCacheManager->pclGetCacheClient()->xpclCreatePage(m_pclItemData);
        // This is the reference that ReleaseCachePage gives back.
        m_pclCachePage->dwAddRef();
    }
    return m_pclCachePage;
}

void CLastItem::ReleaseCachePage() {
    // The member is null before the reference goes, so a second call, such as the destructor's
    // after an explicit release, does nothing.
    if (CCachePage* pclPage = std::exchange(m_pclCachePage, nullptr)) pclPage->dwRelease();
}

bool CLastItem::vbOnSameRecord(CRecordedPosition* pclOther) {
    if (!CRecordedPosition::vbOnSameRecord(pclOther) || pclOther->nGetNumPosition() != 1) return false;
    const auto* pclMember = dynamic_cast<const CLastItem*>(pclOther->pclGetPosition(0));
    if (!pclMember || pclMember->m_llRecNum != m_llRecNum) return false;
    const CItem* pclItem = pclGetItem();
    const CItem* pclOtherItem = pclMember->pclGetItem();
    // Two positions without an item value match on the record number alone. Otherwise the names
    // decide and not the pointers, so two item objects of the same name match.
    if (!pclItem || !pclOtherItem) return pclItem == pclOtherItem;
    return std::strcmp(pclItem->pszGetNAME(), pclOtherItem->pszGetNAME()) == 0;
}

// Cuts a value to the key size of the item, or to m_nValueSize without an item; only a memo keeps
// its full length. With a key size of 10, a value of 15 bytes keeps 10, and one of 4 keeps its
// size and is followed by zeros.
void CLastItem::xStoreValue(stVALUE& stTarget, const void* pSource, uint32_t nSize) {
    const CItem* pclItem = pclGetItem();
    const uint32_t nRoom = pclItem ? pclItem->nGetKeySize() : m_nValueSize;
    if (!pclItem || !pclItem->bMemo_()) nSize = std::min(nSize, nRoom);
    stTarget.Assign(pSource, pSource ? nSize : 0, pclItem ? nRoom : 0);
}

void CLastItem::xCopyValue(stVALUE& stTarget, const stVALUE& stSource) {
    // Storing a null source would make an empty value that is there, so an absent value is cleared
    // to stay absent.
    if (stSource.pbyGet())
        xStoreValue(stTarget, stSource.pbyGet(), stSource.nSize);
    else
        stTarget.Clear();
}

void CLastItem::InitParsing() {
    // Both flags go up before the early return, so the cached answers hold even when no search was
    // active. The filter keeps its bounds.
    m_bSearchEvaluated = m_bFilterEvaluated = true;
    if (!bActiveSearch()) return;
    m_eSearchMode = eSEARCHMODE::None;
    m_stSearch.Clear();
}

void CLastItem::xInitParsing(const void* pValue, uint32_t nSize, bool bExact) {
    xStoreValue(m_stSearch, pValue, nSize);
    m_eSearchMode = bExact ? eSEARCHMODE::Exact : eSEARCHMODE::Generic;
    ForgetEvaluations();
}

void CLastItem::InitParsing(const void* pMin, uint32_t nMinSize, bool bIncludeMin, const void* pMax, uint32_t nMaxSize,
                            bool bIncludeMax) {
    m_eSearchMode = eSEARCHMODE::None;
    ForgetEvaluations();
    FreeFilter();

    const CItem* pclItem = pclGetItem();
    const uint32_t nRoom = pclItem ? pclItem->nGetKeySize() : 0;
    // Unlike a search value, a bound is not cut to the key size, which here only sets the least
    // room. A null side stays absent after FreeFilter.
    if (pMin) m_stMin.Assign(pMin, nMinSize, nRoom);
    if (pMax) m_stMax.Assign(pMax, nMaxSize, nRoom);

    if (pclItem && pclItem->bUnicode_()) {
        m_bIncludeMin = bIncludeMin;
        m_bIncludeMax = bIncludeMax;
    } else {
        // An exclusive bound has its bytes passed to VXMISC_bIncVal or VXMISC_bDecVal, and counts
        // as inclusive once that returns true; on false it stays exclusive. The order of the terms
        // keeps these calls away from inclusive and null bounds. A Unicode bound skips this,
        // because its order comes from a collator and not from its bytes.
        m_bIncludeMin = bIncludeMin || !pMin || VXMISC_bIncVal(m_stMin.abyBytes.data(), nMinSize);
        m_bIncludeMax = bIncludeMax || !pMax || VXMISC_bDecVal(m_stMax.abyBytes.data(), nMaxSize);
    }
    m_bActiveFilter = true;
}

void CLastItem::vForgetSearch() {
    ForgetEvaluations();
    m_eSearchMode = eSEARCHMODE::None;
    m_stSearch.Clear();
}

void CLastItem::ForgetFilter() {
    ForgetEvaluations();
    FreeFilter();
}

void CLastItem::FreeFilter() {
    // The inclusion flags keep their state, which the range test reads only when the bound is
    // there.
    m_stMin.Clear();
    m_stMax.Clear();
    m_bActiveFilter = false;
}

void CLastItem::xInit(const CLastItem* pclOther, bool bWithBounds) {
    // The cached results are those of the record that this position is leaving.
    if (m_llRecNum != pclOther->m_llRecNum) ForgetEvaluations();
    m_llRecNum = pclOther->m_llRecNum;
    m_llRecordedRecNum = pclOther->m_llRecordedRecNum;
    // The size is taken before the values, because without an item value xStoreValue cuts them to
    // it.
    m_nValueSize = pclOther->m_nValueSize;
    m_nQueryPosition = pclOther->m_nQueryPosition;
    m_bValid = pclOther->m_bValid;
    m_eSearchMode = pclOther->m_eSearchMode;
    if (bActiveSearch()) xCopyValue(m_stSearch, pclOther->m_stSearch);
    if (bWithBounds) {
        xCopyValue(m_stMin, pclOther->m_stMin);
        xCopyValue(m_stMax, pclOther->m_stMax);
    }
}

void CLastItem::xInitFromMemory(CItemData*, const CLastItemKeyMemory* pclOther) {
    xInit(pclOther, true);
}

void CLastItem::xInitSrvPos(const CLastItem* pclOther) {
    // The value is copied even when the other has no active search. Record, filter and cached
    // results stay as they are.
    xCopyValue(m_stSearch, pclOther->m_stSearch);
    m_eSearchMode = pclOther->m_eSearchMode;
}

int CLastItem::xnCompare(const void* pFirst, const void* pSecond, uint32_t nSize) const {
    const CItem* pclItem = pclGetItem();
    // Only a Unicode key gets the collator and the descending flag; the others compare as plain
    // bytes whatever their direction.
    if (!pclItem || !pclItem->bUnicode_()) return CKeyOrder().nCompare(pFirst, pSecond, nSize);
    const CKeyOrder clOrder(pclItem->xpiGetCollator(), pclItem->wGetKeyType() & keyword::Descending);
    return clOrder.nCompare(pFirst, pSecond, nSize);
}

bool CLastItem::_xbEquals(const void* pKey, uint32_t nSize, bool) const {
    if (m_bSearchEvaluated) return m_bSearchEvaluation;

    const CItem* pclItem = pclGetItem();
    const bool bKey = pclItem && pclItem->bIsKey();
    const bool bGeneric = m_eSearchMode == eSEARCHMODE::Generic;
    uint32_t nCompared = m_stSearch.nSize;
    if (nSize == UnknownSize) {
        // The search value of a memo may be longer than the key that is read.
        if (pclItem && pclItem->bMemo_()) nCompared = std::min(nCompared, pclItem->nGetKeySize());
    } else if (nSize < m_stSearch.nSize) {
        // Only a text may be shorter than the value, which must then end where it does.
        const bool bText = pclItem && (pclItem->bLiteral_() || pclItem->bMemoText_());
        // A shorter key passes only for a generic search, which then compares the bytes that the
        // key has. Data that is no key must be a text, and the value must hold a zero where the
        // data stops: a value of 5 bytes, 41 42 00 00 00, matches the text 41 42. The index is in
        // range, as the buffer is longer than its nSize.
        if (bKey ? !bGeneric : !bText || m_stSearch.abyBytes[nSize] != 0) return false;
        nCompared = nSize;
    } else if (nSize > m_stSearch.nSize && !bGeneric) {
        return false;
    }
    // An empty value matches here even with a null key, while any longer one needs a key to
    // compare.
    return nCompared == 0 || (pKey && xnCompare(pKey, m_stSearch.pbyGet(), nCompared) == 0);
}

int CLastItem::xnCompareToBound(const void* pKey, uint32_t nSize, const stVALUE& stBound, bool bInclusive) const {
    const CItem* pclItem = pclGetItem();
    if (nSize == UnknownSize) nSize = pclItem ? pclItem->nGetKeySize() : stBound.nSize;
    if (!pKey) nSize = 0;
    // An exclusive Unicode bound is compared over the longer of the two sizes. Over the bound's
    // size alone, a key of 4 bytes that starts with a bound of 2 would count as equal and be shut
    // out. An inclusive bound compares just its own size, so an inclusive maximum lets such a key
    // in.
    const bool bWholeTexts = !bInclusive && pclItem && pclItem->bUnicode_();
    const uint32_t nCompared = bWholeTexts ? std::max(stBound.nSize, nSize) : stBound.nSize;
    if (nCompared <= nSize && nCompared <= stBound.abyBytes.size()) return xnCompare(pKey, stBound.pbyGet(), nCompared);

    // What either side lacks counts as zeros.
    stVALUE stKey, stPadded;
    // As bytes, the key 41 against the bound 41 42 is compared as 41 00 and comes out lower.
    stKey.Assign(pKey, std::min(nSize, nCompared), nCompared);
    stPadded.Assign(stBound.pbyGet(), stBound.nSize, nCompared);
    return xnCompare(stKey.pbyGet(), stPadded.pbyGet(), nCompared);
}

bool CLastItem::_xbInRange(const void* pKey, uint32_t nSize, bool) const {
    if (m_bFilterEvaluated) return m_bFilterEvaluation;
    if (m_stMin.pbyGet()) {
        const int nOrder = xnCompareToBound(pKey, nSize, m_stMin, m_bIncludeMin);
        if (nOrder < 0 || (nOrder == 0 && !m_bIncludeMin)) return false;
    }
    if (m_stMax.pbyGet()) {
        const int nOrder = xnCompareToBound(pKey, nSize, m_stMax, m_bIncludeMax);
        if (nOrder > 0 || (nOrder == 0 && !m_bIncludeMax)) return false;
    }
    return true;
}

bool CLastItem::xbTestParseSuccess(const void* pKey, uint32_t nSize, bool bGivenKey) const {
    // A condition that is not active passes. The range test does not run once the search test has
    // failed, whereas xTestParseSuccess reports each result by itself.
    return (!bActiveSearch() || _xbEquals(pKey, nSize, bGivenKey)) &&
           (!m_bActiveFilter || _xbInRange(pKey, nSize, bGivenKey));
}

void CLastItem::xTestParseSuccess(const void* pKey, uint32_t nSize, bool* pbSearch, bool* pbFilter,
                                  bool bGivenKey) const {
    *pbSearch = !bActiveSearch() || _xbEquals(pKey, nSize, bGivenKey);
    *pbFilter = !m_bActiveFilter || _xbInRange(pKey, nSize, bGivenKey);
}

bool CLastItem::bFirstValueOutFilter(const void* pValue, uint32_t nSize, bool bForward) const {
    const stVALUE& stBound = bForward ? m_stMin : m_stMax;
    if (!m_bActiveFilter || !stBound.pbyGet()) return false;
    // Only the bytes that both have are compared. Going forward, the value 41 with a minimum of 41
    // 35 is equal over one byte and the bound is longer, so the answer is true. Going backward, a
    // value equal to the maximum over that length already gives true.
    const int nOrder = xnCompare(pValue, stBound.pbyGet(), std::min(nSize, stBound.nSize));
    return bForward ? nOrder <= 0 && stBound.nSize > nSize : nOrder >= 0;
}

bool CLastItem::bMinInferiorToMax() const {
    if (m_stMin.nSize == 0 || m_stMax.nSize == 0) return true;
    const int nOrder = xnCompare(m_stMin.pbyGet(), m_stMax.pbyGet(), std::min(m_stMin.nSize, m_stMax.nSize));
    // When the shared bytes are equal the shorter bound counts as lower, so 41 and 41 42 are in
    // order but 41 42 and 41 are not. Equal bounds pass, whatever their inclusion flags.
    return nOrder != 0 ? nOrder < 0 : m_stMin.nSize <= m_stMax.nSize;
}

bool CLastItem::bSameSearch(const CLastItem* pclOther) const {
    // The sizes are checked first, so one size serves both values. Bytes decide here, even for a
    // key with a collation.
    return m_eSearchMode == pclOther->m_eSearchMode && m_stSearch.nSize == pclOther->m_stSearch.nSize &&
           CKeyOrder().nCompare(m_stSearch.pbyGet(), pclOther->m_stSearch.pbyGet(), m_stSearch.nSize) == 0;
}
