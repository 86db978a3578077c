// Pages of records along an item, searches, reads by number, counts and record states.
//
// A page tells the client where each record stands by its number alone: a request for the next or the previous page
// names the record that it starts from, and the local access is put back on that record along the item. The server
// keeps only the search that each page of the client stands in.
#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "client/VXSocket.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/Server.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tables/Table.h"

namespace {

constexpr uint32_t nSite = 40;

// A line of a page.
constexpr uint8_t byRecordFollows = 0x1;
constexpr uint8_t byMarked = 0x4;

// The page flags.
namespace pageflag {
constexpr uint8_t FromStart = 0;
constexpr uint8_t LastPage = 1;
constexpr uint8_t NextPage = 2;
constexpr uint8_t PreviousPage = 3;
constexpr uint8_t FromPosition = 4;
constexpr uint8_t StartReached = 0x08;
constexpr uint8_t EndReached = 0x10;
constexpr uint8_t FilterApplied = 0x40;
}  // namespace pageflag

/// The options of the client that only its cache reads. The locks that a read asks are the local access's own.
constexpr uint32_t dwClientOnly = opt::Default;

/// What every page request carries after its item.
struct stPageRequest {
    CAccessInUse& clUse;
    std::string sItem;
    int32_t nOptions = 0;
    bool bFiltered = false;
    uint32_t dwPage = 0;
    uint32_t dwSize = 1;
};

uint64_t ullReadOptions(int32_t nOptions) {
    return (static_cast<uint32_t>(nOptions) & ~dwClientOnly & ~opt::LoopStart) | opt::ReadRecord;
}

/// Whether the current record of the access matches a remembered search.
bool bMatches(CDataAccess& clAccess, const stPageSearch* pstSearch) {
    if (!pstSearch) return false;
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    const CItemData* pclItem = clAccess.pclGetItemData(pstSearch->sItem.c_str());
    if (!pclRecord || !pclItem) return false;
    const CItem* pclDescribed = pclItem->pclGetItem();
    const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(&clAccess, pclDescribed);
    const size_t nCompared = std::min<size_t>(pstSearch->abyKey.size(), pclDescribed->nGetKeySize());
    return pbyKey && std::memcmp(pbyKey, pstSearch->abyKey.data(), nCompared) == 0;
}

/// Writes the lines from the access's current record on, moving in a direction, and the head of the page. The access
/// is out when there is no first line.
void AnswerPage(stRequest& stCall, const stPageRequest& stPage, uint8_t byKind, ePARSEDIRECTION eStep) {
    CDataAccess& clAccess = stPage.clUse.clGet();
    stServedAccess& stAccess = stPage.clUse.stGet();
    stCall.clPeer.clGetServer().clGetPages().Add(stAccess.sIdentification, &stCall.clPeer, stAccess.dwReference,
                                                 stPage.dwPage);
    const auto itSearch = stAccess.mapSearches.find(stPage.dwPage);
    const stPageSearch* pstSearch = itSearch == stAccess.mapSearches.end() ? nullptr : &itSearch->second;
    // A lock is asked of one record only.
    const uint32_t nLargest =
        (stPage.nOptions & (opt::LockWrite | opt::LockReadWrite)) ? 1 : std::max(stPage.dwSize, 1u);
    CVXClient* pclForm = stCall.clPeer.pclGetForm();

    uint32_t nLines = 0;
    bool bExhausted = clAccess.bGetVEnDehors();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        while (!bExhausted) {
            CRecord* pclRecord = clAccess.pclGetCurrentRecord();
            const uint8_t byFlags = byRecordFollows | (bMatches(clAccess, pstSearch) ? byMarked : 0);
            clPart << byFlags << pclRecord->llGetRecNum();
            pclRecord->bSerializeCS(&clPart, pclForm, 0);
            if (++nLines == nLargest) break;
            clAccess.xVLitxxx(stPage.sItem.c_str(), eStep, 1, ullReadOptions(stPage.nOptions));
            bExhausted = clAccess.bGetVEnDehors();
        }
    });
    uint8_t byFlags = byKind | (stPage.bFiltered ? pageflag::FilterApplied : 0);
    const bool bForward = eStep == ePARSEDIRECTION::Next;
    if (byKind == pageflag::FromStart) byFlags |= pageflag::StartReached;
    if (byKind == pageflag::LastPage) byFlags |= pageflag::EndReached;
    if (bExhausted) byFlags |= bForward ? pageflag::EndReached : pageflag::StartReached;
    if (nLines == 0) byFlags |= pageflag::StartReached | pageflag::EndReached;
    // The head alone begins with a type byte, which the client skips.
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << serial::Value << uint8_t{0} << nLines << byFlags; });
}

/// Puts the access on a record, along an item. False when the record is no longer there.
bool bStandOn(const stPageRequest& stPage, int64_t llRecord) {
    CDataAccess& clAccess = stPage.clUse.clGet();
    clAccess.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NoLock, false);
    if (clAccess.bGetVEnDehors()) return false;
    clAccess.xVChangeCle(stPage.sItem.c_str(), 1, 0);
    return true;
}

/// A page read without the filter that the local access has: it is off for the request.
class CFilterLeftOut {
public:
    explicit CFilterLeftOut(const stPageRequest& stPage)
        : m_clAccess(stPage.clUse.clGet()), m_bOff(!stPage.bFiltered && stPage.clUse.stGet().bFilterActive) {
        if (m_bOff) m_clAccess.xVDesactiveFiltre(nullptr);
    }
    ~CFilterLeftOut() {
        if (!m_bOff) return;
        try {
            m_clAccess.xVActiveFiltre(nullptr);
        } catch (...) {
            // The filter stays off; the next activation of the client sets it again.
        }
    }
    CFilterLeftOut(const CFilterLeftOut&) = delete;
    CFilterLeftOut& operator=(const CFilterLeftOut&) = delete;

private:
    CDataAccess& m_clAccess;
    const bool m_bOff;
};

stPageRequest stReadPageFields(stRequest& stCall, CAccessInUse& clUse, std::string sItem) {
    stPageRequest stPage{clUse, std::move(sItem)};
    stPage.nOptions = stCall.clFields.Read<int32_t>();
    stPage.bFiltered = stCall.clFields.Read<int8_t>() == 1;
    stPage.dwPage = stCall.clFields.Read<uint32_t>();
    stCall.clFields.xabyTake(2 * sizeof(uint32_t));
    stPage.dwSize = stCall.clFields.Read<uint32_t>();
    return stPage;
}

std::string sItemOf(CDataAccess& clAccess, const char* pszItem) {
    return clAccess.xpclGetItemData(pszItem ? pszItem : "")->pszGetName();
}

uint32_t dwGetPage(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const std::string sItem = sItemOf(clUse.clGet(), stCall.clFields.xpszText());
    const auto eDirection = static_cast<ePARSEDIRECTION>(stCall.clFields.Read<int8_t>());
    const auto llCount = std::max<int64_t>(stCall.clFields.Read<int64_t>(), 1);
    stPageRequest stPage = stReadPageFields(stCall, clUse, sItem);
    const auto llFrom = stCall.clFields.Read<int64_t>();
    stCall.clFields.Read<int32_t>();

    CDataAccess& clAccess = clUse.clGet();
    const CFilterLeftOut clFilter(stPage);
    const uint64_t ullOptions = ullReadOptions(stPage.nOptions);
    const char* pszItem = stPage.sItem.c_str();
    using enum ePARSEDIRECTION;
    const bool bFromStart = eDirection == First || eDirection == Last || llFrom < 0;
    if (bFromStart) {
        // A page from either end stands in no search.
        clUse.stGet().mapSearches.erase(stPage.dwPage);
        const bool bBackward = eDirection == Last || eDirection == Previous;
        clAccess.xVLitxxx(pszItem, bBackward ? Last : First, 1, ullOptions);
        AnswerPage(stCall, stPage, bBackward ? pageflag::LastPage : pageflag::FromStart, bBackward ? Previous : Next);
        return reply::Answer;
    }
    if (!bStandOn(stPage, llFrom)) {
        AnswerPage(stCall, stPage, eDirection == Previous ? pageflag::PreviousPage : pageflag::NextPage, eDirection);
        return reply::Answer;
    }
    if (eDirection == Current) {
        AnswerPage(stCall, stPage, pageflag::FromPosition, Next);
        return reply::Answer;
    }
    clAccess.xVLitxxx(pszItem, eDirection, llCount, ullOptions);
    AnswerPage(stCall, stPage, eDirection == Previous ? pageflag::PreviousPage : pageflag::NextPage, eDirection);
    return reply::Answer;
}

/// The key of the item is compared with the key sought over the length of the latter: the first record at or after it
/// forward, the last at or before it backward.
uint32_t dwGetPageRecherche(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    CDataAccess& clAccess = clUse.clGet();
    stPageRequest stPage = stReadPageFields(stCall, clUse, sItemOf(clAccess, stCall.clFields.xpszText()));
    CSerialiseClientServeur clKey;
    stCall.clFields.xReadBody(&clKey);
    clKey.bDeserialisation();
    CRZBuffer& clPart = *clKey.pclGetRZBufferPartie(0, true);
    const uint32_t nKeySize = CSerializeRPC::xdwGetCount(&clPart, 1);
    const uint8_t* pbyKey = clPart.xpbyTake(nKeySize);

    const CItem* pclItem = clAccess.xpclGetItemData(stPage.sItem.c_str())->pclGetItem();
    if (!pclItem->bIsKey())
        xThrowError(family::ServerLink, nSite, err::ServerLacksFunction, stCall.clPeer.pszGetName());
    stPageSearch& stSearch = clUse.stGet().mapSearches[stPage.dwPage];
    stSearch = {stPage.sItem, std::vector<uint8_t>(pbyKey, pbyKey + nKeySize)};

    using enum ePARSEDIRECTION;
    const CFilterLeftOut clFilter(stPage);
    const bool bForward = stPage.nOptions & opt::Forward;
    const uint64_t ullOptions = ullReadOptions(stPage.nOptions);
    const size_t nCompared = std::min<size_t>(nKeySize, pclItem->nGetKeySize());
    clAccess.xVLitxxx(stPage.sItem.c_str(), bForward ? First : Last, 1, ullOptions);
    while (!clAccess.bGetVEnDehors()) {
        const uint8_t* pbyRecordKey = clAccess.pclGetCurrentRecord()->vxpGetKeyValue(&clAccess, pclItem);
        const int nOrder = pbyRecordKey ? std::memcmp(pbyRecordKey, pbyKey, nCompared) : 0;
        if (bForward ? nOrder >= 0 : nOrder <= 0) break;
        clAccess.xVLitxxx(stPage.sItem.c_str(), bForward ? Next : Previous, 1, ullOptions);
    }
    AnswerPage(stCall, stPage, bForward ? pageflag::NextPage : pageflag::PreviousPage, bForward ? Next : Previous);
    return reply::Answer;
}

uint32_t dwVPositionneAndGetPage(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    CDataAccess& clAccess = clUse.clGet();
    const std::string sItem = sItemOf(clAccess, stCall.clFields.xpszText());
    const auto nPosition = stCall.clFields.Read<int32_t>();
    const auto ePrecision = static_cast<_eVPRECISION>(stCall.clFields.Read<int32_t>());
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    stPageRequest stPage{clUse, sItem};
    stPage.bFiltered = stCall.clFields.Read<int8_t>() == 1;
    stPage.dwPage = stCall.clFields.Read<uint32_t>();
    stCall.clFields.xabyTake(2 * sizeof(uint32_t));
    stPage.dwSize = stCall.clFields.Read<uint32_t>();
    stPage.nOptions = static_cast<int32_t>(dwOptions);
    clUse.stGet().mapSearches.erase(stPage.dwPage);
    clAccess.xVPositionne(sItem.c_str(), static_cast<uint32_t>(std::max(nPosition, 0)), ePrecision,
                          dwOptions & ~dwClientOnly);
    AnswerPage(stCall, stPage, pageflag::FromPosition, ePARSEDIRECTION::Next);
    return reply::Answer;
}

uint32_t dwVLit(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto llRecord = stCall.clFields.Read<int64_t>();
    const auto nOptions = stCall.clFields.Read<int32_t>();
    const auto eLock = static_cast<eLOCKTYPE>(stCall.clFields.Read<int8_t>());
    const bool bCopy = stCall.clFields.Read<int8_t>() != 0;
    CDataAccess& clAccess = clUse.clGet();
    clAccess.xVLit(llRecord, ullReadOptions(nOptions), eLock, bCopy);
    const bool bOut = clAccess.bGetVEnDehors();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << uint8_t{bOut}; });
    if (!bOut)
        stCall.clReply.AddPart([&](CRZBuffer& clPart) {
            clAccess.pclGetCurrentRecord()->bSerializeCS(&clPart, stCall.clPeer.pclGetForm(), 0);
        });
    return reply::Answer;
}

uint32_t dwVAnnuleRecherche(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto dwPage = stCall.clFields.Read<uint32_t>();
    const auto itSearch = clUse.stGet().mapSearches.find(dwPage);
    if (itSearch != clUse.stGet().mapSearches.end()) {
        clUse.clGet().xVAnnuleRecherche(itSearch->second.sItem.c_str());
        clUse.stGet().mapSearches.erase(itSearch);
    }
    return reply::Done;
}

uint32_t dwVNbEnr(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto dwStates = stCall.clFields.Read<uint32_t>();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    const int64_t llCount = clUse.clGet().xllVNbEnr(dwStates, dwOptions);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << llCount; });
    return reply::Answer;
}

uint32_t dwVEtat(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto eState = clUse.clGet().xeVEtat(stCall.clFields.Read<int64_t>());
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << static_cast<uint8_t>(eState); });
    return reply::Answer;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::GetPage, dwGetPage},
    {eFUNCTION::GetPageRecherche, dwGetPageRecherche},
    {eFUNCTION::VPositionneAndGetPage, dwVPositionneAndGetPage},
    {eFUNCTION::VLit, dwVLit},
    {eFUNCTION::VAnnuleRecherche, dwVAnnuleRecherche},
    {eFUNCTION::VNbEnr, dwVNbEnr},
    {eFUNCTION::VEtat, dwVEtat},
};

}  // namespace

std::span<const stFunctionRow> astBrowseFunctions() {
    return gastRows;
}
