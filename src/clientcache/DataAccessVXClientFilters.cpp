// Filters on a server table. The server evaluates them; the client keeps their state for its own commands, and marks
// the pages of its browse items so that they are read again with the filter.
#include <functional>

#include "base/AUString.h"
#include "base/RZBuffer.h"
#include "base/StringFunctions.h"
#include "base/XMalloc.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/RecordedPosition.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

/// The serialisation flag of a maximum of these two types.
constexpr uint32_t MaximumStringFlag = 16384;
constexpr uint16_t StringType = 16;
// A maximum's type is compared with these two after its high byte is masked off.
constexpr uint16_t WideStringType = 110;
/// The format of a position in the activation request.
constexpr uint32_t ActivationPositionFormat = 544;

// Returns null for a null item, an item without a last item, or one that has no page yet. Callers
// can therefore pass a filtered item that may be null, and a pass over the items touches only the
// pages that already exist.
CCachePage* pclPageOf(const CItemData* pclItem) {
    CLastItem* pclLast = pclItem ? pclItem->pclGetLastItem() : nullptr;
    return pclLast && pclLast->bHasCachePage() ? pclLast->xpclGetCachePage(false) : nullptr;
}

/// A text of a reply, written with its presence byte, as a new text for the caller.
char* pszReplyText(CSerialiseClientServeur& clReply) {
    // Turns the reply to reading first, since the same object carried the request. A reply without
    // parts and a text marked absent both give null; otherwise the caller owns the copy, which
    // outlives the reply's buffer.
    clReply.bDeserialisation();
    if (clReply.nGetNbPartieTotal() < 1) return nullptr;
    const char* pszText = CSerializeRPC::pszGetString(clReply.pclGetRZBufferPartie(0, true));
    return pszText ? STR_xpszCreate(pszText) : nullptr;
}

}  // namespace

// A new filter passes true for both arguments. Switching the existing filter passes false for
// `bChanged`, because its condition and bounds stay the same, and `bKeepFilter` then says whether
// the pages are to respect it.
void CDataAccessVXClient::__MarkAllPages(bool bChanged, bool bKeepFilter) {
    const CCriticalScope clSection(m_clSection);
    for (uint32_t i = 0; i < nGetNumItemData(); ++i) {
        CCachePage* pclPage = pclPageOf(pclGetNItemData(i));
        if (!pclPage) continue;
        if (bChanged) pclPage->SetFilterChanged();
        pclPage->SetFilterActivationForVrespectFiltre(bKeepFilter);
    }
}

// Called once the server has accepted the filter. The former page must be found before `fnRecord`
// runs, because the recording replaces the filtered item. When both filters are on the same item,
// its page goes off and then on again, so it ends up marked.
void CDataAccessVXClient::__NewFilter(CItemData* pclItem, const std::function<void()>& fnRecord) {
    if (CCachePage* pclFormer = pclPageOf(m_pclOriginalFilteredItem)) pclFormer->SetFilterActivation(false);
    fnRecord();
    if (CCachePage* pclPage = pclPageOf(pclItem)) pclPage->SetFilterActivation(true);
    __MarkAllPages(true, true);
}

// Bounds given as raw bytes. This form always returns null, unlike the forms that hand back the
// text of the reply.
char* CDataAccessVXClient::xpzVFiltre(const char* pszItem, const void* pMin, int nMinSize, bool bIncludeMin,
                                      const void* pMax, int nMaxSize, bool bIncludeMax, const char* pszCondition,
                                      bool bOptions, int /*nUnused*/) {
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    // A negative size asks for the value to be measured, while 0 is kept as it is. So -1 sends the
    // measured length and its bytes, 4 sends the length 4 and four bytes, and 0 sends the length
    // alone.
    const auto nMin = nMinSize < 0 ? _nGetDataSize(pclItem, pMin) : static_cast<uint32_t>(nMinSize);
    const auto nMax = nMaxSize < 0 ? _nGetDataSize(pclItem, pMax) : static_cast<uint32_t>(nMaxSize);
    // The page is needed before the request is built, because the request carries both its
    // identifier and its current position.
    CCachePage* pclPage = pclItem->pclGetLastItem()->xpclGetCachePage(true);

    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{serial::Value} << nMin;
        if (nMin) clPart.Set(pMin, nMin);
        clPart << nMax;
        if (nMax) clPart.Set(pMax, nMax);
    });
    clBody.AddPart([&](CRZBuffer& clPart) { pclPage->SerializeCurrentPosition(&clPart); });
    clBody.bTermineSerialisation();
    // The body holds the request on the way out and is then handed to the check as the reply. The
    // local filter changes only after this check, so an error thrown here leaves the filtered item
    // and the page marks as they were.
    m_pclSession->xdwCheck(
        __pclClient()->dwVFiltre(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(), bIncludeMin,
                                 bIncludeMax, pszCondition, bOptions, pclPage->dwGetId(), &clBody),
        &clBody);

    __NewFilter(pclItem, [&] { _NewFilterActive(pclItem, pMin, nMin, pMax, nMax, CAUStringManip(pszCondition)); });
    return nullptr;
}

char* CDataAccessVXClient::xpzVFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin, const CAny* pclMax,
                                      bool bIncludeMax, const CAUStringManip& clCondition, bool bConvert) {
    CItemData* pclItem = xpclGetAndSetLastItemData(pszItem);
    CCachePage* pclPage = pclItem->pclGetLastItem()->xpclGetCachePage(true);
    CVXClient* pclClient = __pclClient();
    const uint32_t dwFlags = CSerialiseClientServeur::nComToXErrorFlags(pclClient);
    // Only the low byte of the type counts: 272 & 0xFF is 16, so such a maximum is still treated
    // as `StringType`. Without a maximum the type is 0 and the extra flag is not set.
    const uint16_t wMaxType = pclMax ? static_cast<uint16_t>(pclMax->wGetType() & 0xFF) : 0;

    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{serial::Value};
        // A missing bound is written as a default value instead of being skipped, so the part
        // always holds a minimum followed by a maximum.
        CAny clNull;
        CSerializeRPC::bSerializeCAny(&clPart, pclMin ? pclMin : &clNull, dwFlags);
        CSerializeRPC::bSerializeCAny(
            &clPart, pclMax ? pclMax : &clNull,
            dwFlags | (wMaxType == StringType || wMaxType == WideStringType ? MaximumStringFlag : 0));
    });
    clBody.AddPart([&](CRZBuffer& clPart) { pclPage->SerializeCurrentPosition(&clPart); });
    clBody.bTermineSerialisation();
    uint32_t dwResult;
    // The wide condition goes only to a server that has this capability. For the others it is
    // first converted to a plain char text, and the rest of the request is identical.
    if (__bHas(static_cast<uint32_t>(eFONC_CS::UnicodeConditions))) {
        dwResult =
            pclClient->dwVFiltreCAnyAU(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(), bIncludeMin,
                                       bIncludeMax, clCondition, bConvert, pclPage->dwGetId(), &clBody);
    } else {
        CTString sCondition;
        clCondition.Get(&sCondition);
        dwResult =
            pclClient->dwVFiltreCAny(m_pclSession.get(), m_dwDataAccessServer, pclItem->pszGetName(), bIncludeMin,
                                     bIncludeMax, sCondition.pszGet(), bConvert, pclPage->dwGetId(), &clBody);
    }
    m_pclSession->xdwCheck(dwResult, &clBody);
    // The text is copied out of the reply before the local state changes. The holder frees it if
    // the recording throws; `release` then passes it to the caller, who must free it.
    CHeapPtr<char> pszResult(pszReplyText(clBody));
    __NewFilter(pclItem, [&] { _NewFilterActive(pclItem, pclMin, pclMax, clCondition); });
    return pszResult.release();
}

// No item is given, so the server picks one and names it in its reply. The body starts empty and
// no page position is sent, unlike in the forms with bounds.
char* CDataAccessVXClient::xpzVFiltre(const CAUStringManip& clCondition) {
    CVXClient* pclClient = __pclClient();
    CSerialiseClientServeur clBody(0, 10000);
    uint32_t dwResult;
    if (__bHas(static_cast<uint32_t>(eFONC_CS::UnicodeConditions))) {
        dwResult =
            pclClient->dwpzVFiltreAU(m_pclSession.get(), m_dwDataAccessServer, dwGetListTag(), clCondition, &clBody);
    } else {
        CTString sCondition;
        clCondition.Get(&sCondition);
        dwResult = pclClient->dwpzVFiltre(m_pclSession.get(), m_dwDataAccessServer, dwGetListTag(), sCondition.pszGet(),
                                          &clBody);
    }
    m_pclSession->xdwCheck(dwResult, &clBody);
    CHeapPtr<char> pszItem(pszReplyText(clBody));
    // Without an item name there is nothing to attach the filter to, so the pages and the filtered
    // item stay untouched.
    if (!pszItem) return nullptr;
    // The item comes from the server: one that this access does not have changes nothing here.
    CItemData* pclItem = pclGetItemData(pszItem.get());
    if (!pclItem) xThrowInvalidMessage(__pszDatabase());
    // Both bounds are null, as this filter has only a condition. The item may have no page yet, in
    // which case only the pages of the other items are marked.
    __NewFilter(pclItem, [&] { _NewFilterActive(pclItem, static_cast<const CAny*>(nullptr), nullptr, clCondition); });
    return pszItem.release();
}

void CDataAccessVXClient::xSetFilter(ISQLFilter* piFilter, bool) {
    CKLDSTR clCondition;
    if (piFilter) piFilter->xGetCondition(&clCondition);
    // The filter call returns an item name that the caller owns; it is not needed here and is
    // freed at once. The test keeps a null string from reaching the condition's constructor.
    STR_Delete(xpzVFiltre(CAUStringManip(clCondition.pszGetString() ? clCondition.pszGetString() : "")));
}

// The filtered item is tested first because deactivation clears it: from then on the answer is
// false, whatever the SQL filter or the last item says.
bool CDataAccessVXClient::__bFilterIsActive() const {
    if (!m_pclOriginalFilteredItem) return false;
    const CLastItem* pclLast = m_pclOriginalFilteredItem->pclGetLastItem();
    return bActiveISQLFilter() || (pclLast && pclLast->bActiveFilter());
}

// Tells the server to switch the filter and to move the positions that the pages keep there. The
// lock is held from the building of the request to the reading of the reply, so that the pages
// sent are still the ones that receive the new positions.
void CDataAccessVXClient::__xActivationFilter(bool bActivate) {
    const CCriticalScope clSection(m_clSection);
    std::vector<CCachePage*> apclSent;
    CSerialiseClientServeur clBody(0, 10000);
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{serial::Value};
        for (uint32_t i = 0; i < nGetNumItemData(); ++i) {
            CItemData* pclItem = pclGetNItemData(i);
            CCachePage* pclPage = pclPageOf(pclItem);
            if (!pclPage) continue;
            // Every page is emptied, even one that turns out to have no position to send, so that
            // none goes on serving records read under the other filter state.
            pclPage->Empty(false, true);
            // The page now stands on its kept position, which is the one that the server must move.
            CRecordedPosition* pclPosition = pclPage->pclGetKeptServerPosition();
            if (!pclPosition) continue;
            clPart << pclPage->dwGetId();
            clPart.SetString(pclItem->pszGetName());
            pclPosition->bSerializeCS(&clPart, __pclClient(), ActivationPositionFormat);
            apclSent.push_back(pclPage);
        }
    });
    clBody.bTermineSerialisation();
    // The request goes out even when no page sent a position, with a count of 0, since the server
    // must still switch the filter. With three pages of which the second has no kept position, the
    // count is 2 and the reply's positions go to the first and third.
    m_pclSession->xdwCheck(
        __pclClient()->dwFilterActivation(m_pclSession.get(), m_dwDataAccessServer,
                                          static_cast<uint32_t>(apclSent.size()), bActivate, &clBody),
        &clBody);
    if (apclSent.empty()) return;
    clBody.bDeserialisation();
    if (clBody.nGetNbPartieTotal() < 1) xThrowInvalidMessage(__pszDatabase());
    CRZBuffer* pclPositions = clBody.pclGetRZBufferPartie(0, true);
    // Only the pages that sent a position read one back, in the same order.
    for (CCachePage* pclPage : apclSent) pclPage->UpdateCurrentPositionFromRZBuffer(pclPositions);
}

void CDataAccessVXClient::xVActiveFiltre(const char*) {
    // The state is tested before the item set aside is restored below; afterwards the filter could
    // already look active and the server would not be told.
    if (!__bFilterIsActive() && __bHas(static_cast<uint32_t>(eFONC_CS::FilterActivation))) __xActivationFilter(true);
    if (m_pclDeactivatedFilteredItem) {
        m_pclOriginalFilteredItem = m_pclDeactivatedFilteredItem;
        m_pclDeactivatedFilteredItem = nullptr;
    }
    if (!m_pclOriginalFilteredItem) return;
    if (CCachePage* pclPage = pclPageOf(m_pclOriginalFilteredItem)) pclPage->SetFilterActivation(true);
    __MarkAllPages(false, true);
}

void CDataAccessVXClient::xVDesactiveFiltre(const char*) {
    if (!__bFilterIsActive()) return;
    // The server is told while the filter still counts as active here. If it lacks the capability,
    // only the pages and the local state change.
    if (__bHas(static_cast<uint32_t>(eFONC_CS::FilterActivation))) __xActivationFilter(false);
    __xVDesactiveFiltreLocal();
}

void CDataAccessVXClient::__xVDesactiveFiltreLocal() {
    if (!__bFilterIsActive()) return;
    // The item is set aside so that `xVActiveFiltre` can bring the same filter back. The filtered
    // item is cleared last, because its page is still looked up through it on the next line.
    m_pclDeactivatedFilteredItem = m_pclOriginalFilteredItem;
    if (CCachePage* pclPage = pclPageOf(m_pclOriginalFilteredItem)) pclPage->SetFilterActivation(false);
    __MarkAllPages(false, false);
    m_pclOriginalFilteredItem = nullptr;
}

// ---- The query's forms

char* CDataAccessVXClient::xpzQueryMode_VFiltre(const char* pszItem, const void* pMin, uint32_t nMinSize,
                                                bool bIncludeMin, const void* pMax, uint32_t nMaxSize, bool bIncludeMax,
                                                const char* pszCondition, bool bConvert, int nValueForm) {
    // A size above the range of int turns negative in the cast and so asks for measurement:
    // 0xFFFFFFFF becomes -1.
    return xpzVFiltre(pszItem, pMin, static_cast<int>(nMinSize), bIncludeMin, pMax, static_cast<int>(nMaxSize),
                      bIncludeMax, pszCondition, bConvert, nValueForm);
}

char* CDataAccessVXClient::xpzQueryMode_VFiltre(const char* pszItem, const CAny* pclMin, bool bIncludeMin,
                                                const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition,
                                                bool bConvert) {
    // Query mode shares the filter state of the program's own commands, so a filter set here
    // replaces theirs. The returned text belongs to the caller here too.
    return xpzVFiltre(pszItem, pclMin, bIncludeMin, pclMax, bIncludeMax, clCondition, bConvert);
}

char* CDataAccessVXClient::xpzQueryMode_VFiltre(const char* pszCondition) {
    return xpzVFiltre(CAUStringManip(pszCondition));
}

void CDataAccessVXClient::xQueryMode_VActiveFiltre(const char* pszItem) {
    xVActiveFiltre(pszItem);
}

void CDataAccessVXClient::xQueryMode_VDesactiveFiltre(const char* pszItem) {
    xVDesactiveFiltre(pszItem);
}
