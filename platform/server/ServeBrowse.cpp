// Pages of records along an item, searches, reads by number, counts and record states.
//
// Each line of a page carries a position that the client keeps and sends back as it is: the record's number, its key on
// the item and the search that the page stands in, with no object of the server behind it. A request for the next or
// the previous page names the position that it starts from, and the local access is put back on that record along the
// item, or on the nearest key when the record is gone.
#include <algorithm>
#include <cstring>
#include <optional>

#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "base/Ref.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXSocket.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/KeySeek.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/Server.h"
#include "storage/FileFic.h"
#include "storage/Locks.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tables/StepsInOnePass.h"
#include "tables/Table.h"
#include "tables/TableGeneric.h"
#include "tables/TableVX.h"

namespace {

constexpr uint32_t nSite = 40;

// A line of a page.
constexpr uint8_t byRecordFollows = 0x1;
constexpr uint8_t byPositionFollows = 0x2;
constexpr uint8_t byMarked = 0x4;

/// The head of a page: the client sends the positions of its lines back.
constexpr uint8_t byPositionMode = 1;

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

/// Gives the test of a record's value that a search without an index makes.
struct CValueTest : CTableGeneric {
    using CTableGeneric::_xbHoldsValue;
};

const stPageSearch* pstSearchOf(const stServedAccess& stAccess, uint32_t dwPage) {
    const auto itSearch = stAccess.mapSearches.find(dwPage);
    return itSearch == stAccess.mapSearches.end() ? nullptr : &itSearch->second;
}

bool bIsPlain(const stPageSearch* pstSearch) {
    return pstSearch && (pstSearch->eKind == eSEARCH::PlainExact || pstSearch->eKind == eSEARCH::PlainGeneric);
}

/// Whether the current record of the access matches a remembered search.
bool bMatches(CDataAccess& clAccess, const stPageSearch* pstSearch) {
    if (!pstSearch) return false;
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    CItemData* pclItem = clAccess.pclGetItemData(pstSearch->sItem.c_str());
    if (!pclRecord || !pclItem) return false;
    if (bIsPlain(pstSearch))
        return CValueTest::_xbHoldsValue(pclItem, pclRecord, pstSearch->abyKey.data(),
                                         static_cast<uint32_t>(pstSearch->abyKey.size()),
                                         pstSearch->eKind == eSEARCH::PlainExact);
    const CItem* pclDescribed = pclItem->pclGetItem();
    const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(&clAccess, pclDescribed);
    const size_t nCompared = std::min<size_t>(pstSearch->abyKey.size(), pclDescribed->nGetKeySize());
    return pbyKey && std::memcmp(pbyKey, pstSearch->abyKey.data(), nCompared) == 0;
}

/// Runs a browse that locks the record it reaches again, after the engine's pause between two attempts, while another
/// client holds that record or the file, as many times as the engine tries a lock. The local access waits by itself for
/// a holder in another process; every client of this server is in this process, and the browse meets their locks while
/// it holds the index, where it refuses them at once. A failed read leaves the browse where it stood.
template <class Read>
void xBrowseWaitingForLocks(uint64_t ullOptions, Read fnRead) {
    const eLOCKTYPE eLock = eLockTypeFromOptions(ullOptions);
    if (eLock != eLOCKTYPE::Write && eLock != eLOCKTYPE::ReadWrite) return fnRead();
    for (int32_t nTry = 0;; ++nTry) {
        try {
            return fnRead();
        } catch (const CXError& clError) {
            if (!bLockErrorCode(clError.nGetUserErrorCode()) || nTry >= gpclVXManager->nGetVNbEssais()) throw;
        }
        WaitBeforeRetryLock();
    }
}

/// Moves along the item by a count of records, passing over those that a search on an item that is no key leaves out.
/// The access is out when it runs past an end.
void Step(CDataAccess& clAccess, const std::string& sItem, ePARSEDIRECTION eDirection, int64_t llCount,
          uint64_t ullOptions, const stPageSearch* pstSearch) {
    if (!bIsPlain(pstSearch))
        return xBrowseWaitingForLocks(ullOptions,
                                      [&] { clAccess.xVLitxxx(sItem.c_str(), eDirection, llCount, ullOptions); });
    // The access may be out from an earlier request: only the reads made here end the walk.
    for (int64_t llPassed = 0; llPassed < llCount;) {
        xBrowseWaitingForLocks(ullOptions, [&] { clAccess.xVLitxxx(sItem.c_str(), eDirection, 1, ullOptions); });
        if (clAccess.bGetVEnDehors()) break;
        if (bMatches(clAccess, pstSearch)) ++llPassed;
    }
}

// ---- The positions that the client keeps

/// What a position holds beyond its record number.
struct stPositionData {
    std::vector<uint8_t> abyKey;  ///< the record's key on the item, empty when the item is no key
    eSEARCH eSearch = eSEARCH::None;
    std::vector<uint8_t> abySearch;
};

void PutBytes(std::vector<uint8_t>& abyTo, const std::vector<uint8_t>& abyBytes) {
    uint8_t abySize[sizeof(uint32_t)];
    StoreLE<uint32_t>(abySize, static_cast<uint32_t>(abyBytes.size()));
    abyTo.insert(abyTo.end(), abySize, abySize + sizeof abySize);
    abyTo.insert(abyTo.end(), abyBytes.begin(), abyBytes.end());
}

/// False when the bytes end before the length that they give.
bool bTakeBytes(const uint8_t*& pbyAt, const uint8_t* pbyEnd, std::vector<uint8_t>& abyBytes) {
    if (pbyEnd - pbyAt < static_cast<ptrdiff_t>(sizeof(uint32_t))) return false;
    const auto nSize = LoadLE<uint32_t>(pbyAt);
    pbyAt += sizeof(uint32_t);
    if (static_cast<uint64_t>(pbyEnd - pbyAt) < nSize) return false;
    abyBytes.assign(pbyAt, pbyAt + nSize);
    pbyAt += nSize;
    return true;
}

/// The key of the current record on an item, empty for an item that is no key.
std::vector<uint8_t> abyKeyOf(CDataAccess& clAccess, const std::string& sItem) {
    CRecord* pclRecord = clAccess.pclGetCurrentRecord();
    const CItem* pclItem = clAccess.xpclGetItemData(sItem.c_str())->pclGetItem();
    if (!pclRecord || !pclItem->bIsKey()) return {};
    const uint8_t* pbyKey = pclRecord->vxpGetKeyValue(&clAccess, pclItem);
    return pbyKey ? std::vector<uint8_t>(pbyKey, pbyKey + pclItem->nGetKeySize()) : std::vector<uint8_t>{};
}

/// Writes a position on a record, or on none (-1) for a browse that has not started. `dwForm` is the form of a position
/// that travels outside a page's lines.
void WritePosition(CRZBuffer& clPart, CVXClient* pclForm, int64_t llRecord, const stPositionData& stData,
                   uint32_t dwForm = 0) {
    std::vector<uint8_t> abyData;
    PutBytes(abyData, stData.abyKey);
    abyData.push_back(static_cast<uint8_t>(stData.eSearch));
    PutBytes(abyData, stData.abySearch);
    const auto pclPosition = MakeRef<CLastItem>();
    if (llRecord >= 0) {
        pclPosition->SetRecNum(llRecord);
        pclPosition->SetParsingStarted(true);
    } else {
        pclPosition->vSetVEndehors();
    }
    pclPosition->xSetGenericDatas(abyData.data(), static_cast<uint32_t>(abyData.size()));
    // The position shows its search too, which the client forgets on its positions when it cancels the search.
    if (stData.eSearch != eSEARCH::None)
        pclPosition->xInitParsing(stData.abySearch.data(), static_cast<uint32_t>(stData.abySearch.size()), true);
    if (!pclPosition->bSerializeCS(&clPart, pclForm, dwForm)) xThrowInvalidMessage();
}

/// Writes the position of the access's current record, in the search of a page when it stands in one.
void WritePosition(CRZBuffer& clPart, CVXClient* pclForm, CDataAccess& clAccess, const std::string& sItem,
                   const stPageSearch* pstSearch, uint32_t dwForm = 0) {
    stPositionData stData{abyKeyOf(clAccess, sItem), pstSearch ? pstSearch->eKind : eSEARCH::None,
                          pstSearch ? pstSearch->abyKey : std::vector<uint8_t>{}};
    WritePosition(clPart, pclForm, clAccess.pclGetCurrentRecord()->llGetRecNum(), stData, dwForm);
}

/// Writes the positions of a page's lines, each as WritePosition writes it, with one position object and one buffer
/// that every line fills anew instead of a position, its bytes and the record's key made for each line.
class CLinePositions {
public:
    CLinePositions(CDataAccess& clAccess, const std::string& sItem, const stPageSearch* pstSearch, CVXClient* pclForm)
        : m_clAccess(clAccess),
          m_pclItem(clAccess.xpclGetItemData(sItem.c_str())->pclGetItem()),
          m_pstSearch(pstSearch),
          m_pclForm(pclForm) {}

    /// The position of the access's current record.
    void Write(CRZBuffer& clPart) {
        CRecord* pclRecord = m_clAccess.pclGetCurrentRecord();
        const uint8_t* pbyKey = m_pclItem->bIsKey() ? pclRecord->vxpGetKeyValue(&m_clAccess, m_pclItem) : nullptr;
        const uint32_t nKeySize = pbyKey ? m_pclItem->nGetKeySize() : 0;
        m_abyData.clear();
        Append(pbyKey, nKeySize);
        m_abyData.push_back(static_cast<uint8_t>(m_pstSearch ? m_pstSearch->eKind : eSEARCH::None));
        if (m_pstSearch)
            Append(m_pstSearch->abyKey.data(), static_cast<uint32_t>(m_pstSearch->abyKey.size()));
        else
            Append(nullptr, 0);
        // The bytes replace those of the line before only when they are as many: a position keeps its largest.
        if (!m_pclPosition || m_pclPosition->nGetGenericDatasSize() != m_abyData.size()) __MakePosition();
        m_pclPosition->SetRecNum(pclRecord->llGetRecNum());
        m_pclPosition->xSetGenericDatas(m_abyData.data(), static_cast<uint32_t>(m_abyData.size()));
        if (!m_pclPosition->bSerializeCS(&clPart, m_pclForm, 0)) xThrowInvalidMessage();
    }

private:
    void Append(const uint8_t* pbyBytes, uint32_t nSize) {
        uint8_t abySize[sizeof(uint32_t)];
        StoreLE<uint32_t>(abySize, nSize);
        m_abyData.insert(m_abyData.end(), abySize, abySize + sizeof abySize);
        if (nSize != 0) m_abyData.insert(m_abyData.end(), pbyBytes, pbyBytes + nSize);
    }
    void __MakePosition() {
        m_pclPosition = MakeRef<CLastItem>();
        m_pclPosition->SetParsingStarted(true);
        m_pclPosition->xSetGenericDatas(m_abyData.data(), static_cast<uint32_t>(m_abyData.size()));
        // The position shows its search too, which the client forgets on its positions when it cancels the search.
        if (m_pstSearch && m_pstSearch->eKind != eSEARCH::None)
            m_pclPosition->xInitParsing(m_pstSearch->abyKey.data(), static_cast<uint32_t>(m_pstSearch->abyKey.size()),
                                        true);
    }

    CDataAccess& m_clAccess;
    const CItem* const m_pclItem;
    const stPageSearch* const m_pstSearch;
    CVXClient* const m_pclForm;
    CRef<CLastItem> m_pclPosition;
    std::vector<uint8_t> m_abyData;
};

/// A position that the client sends back: its record number and what it holds. A part may begin with the value marker.
struct stSentPosition {
    int64_t llRecord = -1;
    stPositionData stData;
};

stSentPosition stReadPosition(stRequest& stCall, CRZBuffer& clPart) {
    if (clPart.dwGetBytesLeft() > 0 && clPart.pbyGetCurrentBuffer()[0] == serial::Value) clPart.Read<uint8_t>();
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    const uint32_t dwForm =
        positionopt::ServerOwned | (pclForm->bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
    const auto pclPosition = CRef<CRecordedPosition>::Share(
        CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(&clPart, pclForm, dwForm));
    stSentPosition stSent;
    stSent.llRecord = pclPosition->llGetRecNum();
    const auto* pbyAt = static_cast<const uint8_t*>(pclPosition->pclGetGenericDatas());
    const uint8_t* pbyEnd = pbyAt + pclPosition->nGetGenericDatasSize();
    // Only the server writes what a position holds, and it is checked all the same.
    bool bRead = pbyAt && bTakeBytes(pbyAt, pbyEnd, stSent.stData.abyKey) && pbyAt < pbyEnd;
    if (bRead) {
        const uint8_t bySearch = *pbyAt++;
        stSent.stData.eSearch = static_cast<eSEARCH>(bySearch);
        bRead = bySearch <= static_cast<uint8_t>(eSEARCH::PlainGeneric) &&
                bTakeBytes(pbyAt, pbyEnd, stSent.stData.abySearch);
    }
    if (!bRead) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    const auto* pclBrowse = dynamic_cast<const CLastItem*>(pclPosition.get());
    if (!pclBrowse || !pclBrowse->bActiveSearch()) {
        stSent.stData.eSearch = eSEARCH::None;
        stSent.stData.abySearch.clear();
    }
    return stSent;
}

/// The position of the first part of a request.
stSentPosition stReadPositionPart(stRequest& stCall) {
    CSerialiseClientServeur clBody;
    stCall.clFields.xReadBody(&clBody);
    clBody.bDeserialisation();
    if (clBody.nGetNbPartieTotal() < 1) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    return stReadPosition(stCall, *clBody.pclGetRZBufferPartie(0, true));
}

/// The head of a page, the part after its lines. It begins with a type byte, which the client skips.
void AddPageHead(stRequest& stCall, uint32_t nLines, uint8_t byFlags) {
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << serial::Value << byPositionMode << nLines << byFlags; });
}

/// The lines of a page along a key of a file set are read in one pass over its index, as a single read is: the file's
/// header is taken once for the page instead of once for each line, and no writer comes between two of its lines. A
/// writer waits for the page, as it would for one read. A record that another holds is met as inside any pass.
class CPageOnKey {
public:
    CPageOnKey(CDataAccess& clAccess, const std::string& sItem, bool bWanted) {
        if (!bWanted) return;
        auto* pclAccess = dynamic_cast<CTableAccess*>(&clAccess);
        const CItemData* pclItem = clAccess.pclGetItemData(sItem.c_str());
        if (!pclAccess || !pclItem || !pclItem->pclGetItem()->bIsKey()) return;
        const CTableVX* pclTable = m_oSteps.emplace(*pclAccess).pclGetTable();
        if (!pclTable) return;
        // Under the header lock, the locks of other processes are asked for once for the page.
        CLocks& clLocks = pclTable->pclGetFileFic()->clGetLocks();
        if (clLocks.bBeginReadsOfPass(CFileUser(pclAccess).nGetContextID())) m_pclReads = &clLocks;
    }
    ~CPageOnKey() {
        if (m_pclReads) m_pclReads->EndReadsOfPass();
    }
    CPageOnKey(const CPageOnKey&) = delete;
    CPageOnKey& operator=(const CPageOnKey&) = delete;

    /// Whether the reads that follow are in the pass.
    bool bActive() const { return m_oSteps && m_oSteps->pclGetTable(); }

private:
    std::optional<CStepsInOnePass> m_oSteps;
    CLocks* m_pclReads = nullptr;
};

/// The lines that a page may hold. A lock is asked of one record only.
uint32_t nLinesOf(const stPageRequest& stPage) {
    return (stPage.nOptions & (opt::LockWrite | opt::LockReadWrite)) ? 1 : std::max(stPage.dwSize, 1u);
}

/// Writes the lines from the access's current record on, moving in a direction, and the head of the page. The access
/// is out when there is no first line.
void AnswerPage(stRequest& stCall, const stPageRequest& stPage, uint8_t byKind, ePARSEDIRECTION eStep) {
    CDataAccess& clAccess = stPage.clUse.clGet();
    stServedAccess& stAccess = stPage.clUse.stGet();
    stCall.clPeer.clGetServer().clGetPages().Add(stAccess.sIdentification, &stCall.clPeer, stAccess.dwReference,
                                                 stPage.dwPage, stPage.sItem);
    const auto itSearch = stAccess.mapSearches.find(stPage.dwPage);
    const stPageSearch* pstSearch = itSearch == stAccess.mapSearches.end() ? nullptr : &itSearch->second;
    const uint32_t nLargest = nLinesOf(stPage);
    CVXClient* pclForm = stCall.clPeer.pclGetForm();

    uint32_t nLines = 0;
    bool bExhausted = clAccess.bGetVEnDehors();
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        // A read that locks gets a page of one line, and may wait for a record that another holds: no pass waits so.
        const CPageOnKey clPass(clAccess, stPage.sItem, nLargest > 1);
        CLinePositions clPositions(clAccess, stPage.sItem, pstSearch, pclForm);
        while (!bExhausted) {
            CRecord* pclRecord = clAccess.pclGetCurrentRecord();
            const uint8_t byFlags =
                byRecordFollows | byPositionFollows | (bMatches(clAccess, pstSearch) ? byMarked : 0);
            clPart << byFlags << pclRecord->llGetRecNum();
            pclRecord->bSerializeCS(&clPart, pclForm, 0);
            clPositions.Write(clPart);
            if (++nLines == nLargest) break;
            // Only the first line of a distinct read skips: the window holds the records that follow it, for the
            // plain reads that the client answers from it.
            // A record that another holds ends the page before it: the client reads up to it, and meets the lock when
            // its browse comes to that record, as on a local file.
            // The lines after the first are read without a lock request: one for no lock would let go of a lock that
            // the client holds on a record that it has not read yet.
            try {
                Step(clAccess, stPage.sItem, eStep, 1,
                     ullReadOptions(stPage.nOptions) & ~uint64_t{opt::Distinct | opt::LockMask}, pstSearch);
            } catch (const CXError& clError) {
                if (!bLockErrorCode(clError.nGetUserErrorCode())) throw;
                break;
            }
            bExhausted = clAccess.bGetVEnDehors();
        }
    });
    uint8_t byFlags = byKind | (stPage.bFiltered ? pageflag::FilterApplied : 0);
    const bool bForward = eStep == ePARSEDIRECTION::Next;
    if (byKind == pageflag::FromStart) byFlags |= pageflag::StartReached;
    if (byKind == pageflag::LastPage) byFlags |= pageflag::EndReached;
    if (bExhausted) byFlags |= bForward ? pageflag::EndReached : pageflag::StartReached;
    if (nLines == 0) byFlags |= pageflag::StartReached | pageflag::EndReached;
    AddPageHead(stCall, nLines, byFlags);
}

/// Puts the access on a record, along an item. False when the record is no longer there: a deleted record can still be
/// read by its number, but it stands nowhere along the item.
bool bStandOn(const stPageRequest& stPage, int64_t llRecord) {
    CDataAccess& clAccess = stPage.clUse.clGet();
    if (clAccess.xeVEtat(llRecord) != _eVRECORDSTATE::Active) return false;
    // The lock that the client holds on the record stays: the next locking read of a browse keeps it too.
    clAccess.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    if (clAccess.bGetVEnDehors() || !bBrowseFromCurrent(clAccess, stPage.sItem.c_str())) return false;
    // The change of key starts the browse afresh; it keeps to the filter when the page is read with it, as the
    // browse that the page stands in did.
    clAccess.xpclGetItemData(stPage.sItem.c_str())->StartParsing(stPage.bFiltered, stPage.bFiltered);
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

/// A page read with the filter that the client had turned off here: the client has put it back on by itself, as a
/// return to a position saved under the filter does, and it goes on again.
void TakeFilterBack(const stPageRequest& stPage) {
    stServedAccess& stAccess = stPage.clUse.stGet();
    CDataAccess& clAccess = stPage.clUse.clGet();
    if (!stPage.bFiltered || stAccess.bFilterActive || !clAccess.pclGetFilterProperty()) return;
    clAccess.xVActiveFiltre(nullptr);
    stAccess.bFilterActive = true;
}

/// The lines that a reply may hold: the client's maximum, which a search sets to one, within the capacity of its page.
void ReadPageSize(stRequest& stCall, stPageRequest& stPage) {
    stCall.clFields.Read<uint32_t>();
    const auto dwMaximum = stCall.clFields.Read<uint32_t>();
    const auto dwCapacity = stCall.clFields.Read<uint32_t>();
    stPage.dwSize = dwMaximum == 0 ? dwCapacity : std::min(dwMaximum, dwCapacity);
}

stPageRequest stReadPageFields(stRequest& stCall, CAccessInUse& clUse, std::string sItem) {
    stPageRequest stPage{clUse, std::move(sItem)};
    stPage.nOptions = stCall.clFields.Read<int32_t>();
    stPage.bFiltered = stCall.clFields.Read<int8_t>() == 1;
    stPage.dwPage = stCall.clFields.Read<uint32_t>();
    ReadPageSize(stCall, stPage);
    TakeFilterBack(stPage);
    return stPage;
}

std::string sItemOf(CDataAccess& clAccess, const char* pszItem) {
    return clAccess.xpclGetItemData(pszItem ? pszItem : "")->pszGetName();
}

void SeekKeyUnlocked(CDataAccess& clAccess, const stPageRequest& stPage, const std::vector<uint8_t>& abyKey,
                     int64_t llRecord, bool bForward, uint64_t ullOptions) {
    using enum ePARSEDIRECTION;
    const char* pszItem = stPage.sItem.c_str();
    const stPageSearch* pstSearch = pstSearchOf(stPage.clUse.stGet(), stPage.dwPage);
    if (bIsPlain(pstSearch)) {
        // In the order of the record numbers, to the first that holds the value.
        clAccess.xVLitxxx(pszItem, bForward ? First : Last, 1, ullOptions);
        if (!clAccess.bGetVEnDehors() && !bMatches(clAccess, pstSearch))
            Step(clAccess, stPage.sItem, bForward ? Next : Previous, 1, ullOptions, pstSearch);
        return;
    }
    const bool bFilterOn = stPage.bFiltered && stPage.clUse.stGet().bFilterActive;
    if (bFilterOn ? bSeekPlaceAlongFilter(clAccess, pszItem, abyKey, llRecord, bForward, ullOptions)
                  : bSeekPlaceInIndex(clAccess, pszItem, abyKey, llRecord, bForward, ullOptions))
        return;
    // Along a filter that the step from the place ran out of, or in an order that the index does not give the bytes,
    // from the end of the item.
    clAccess.xVLitxxx(pszItem, bForward ? First : Last, 1, ullOptions);
    while (!clAccess.bGetVEnDehors() && !bBeyondPlace(clAccess, pszItem, abyKey, llRecord, bForward))
        clAccess.xVLitxxx(pszItem, bForward ? Next : Previous, 1, ullOptions);
}

/// Puts the access on the first record beyond the place of a key and a record number: after it forward, before it
/// backward. The access is out when there is none. Only the record found takes the lock that the request asks: the
/// records passed on the way are read without one, or they would stay locked, or be refused while another holds them.
/// For a search, the record found must hold what is sought, as on a local file: the nearest record, on which a search
/// that finds nothing stands, is left free.
void SeekKey(CDataAccess& clAccess, const stPageRequest& stPage, const std::vector<uint8_t>& abyKey, int64_t llRecord,
             bool bForward, uint64_t ullOptions, const stPageSearch* pstSought = nullptr) {
    const eLOCKTYPE eLock = eLockTypeFromOptions(ullOptions);
    const bool bLocks = eLock == eLOCKTYPE::Write || eLock == eLOCKTYPE::ReadWrite;
    for (;;) {
        SeekKeyUnlocked(clAccess, stPage, abyKey, llRecord, bForward, ullOptions & ~uint64_t{opt::LockMask});
        if (!bLocks || clAccess.bGetVEnDehors()) return;
        if (pstSought && !bMatches(clAccess, pstSought)) return;
        // Found without the lock, the record may be deleted by another client before it is locked, its number taken
        // by a new record, or its key or the value sought changed. The client held no lock on it then, since the
        // other needed one: the lock taken on what stands there now goes, and the seek goes again. What is judged is
        // the image read under the lock, which is what the client receives: a deleted place that is read and then
        // taken by a new record still gives the deleted image, and the record's state asked of the file afterwards
        // would pass it.
        const int64_t llFound = clAccess.pclGetCurrentRecord()->llGetRecNum();
        const std::vector<uint8_t> abyFound = abyKeyOf(clAccess, stPage.sItem);
        clAccess.xVLit(llFound, opt::ReadRecord, eLock, false);
        if (!clAccess.bGetVEnDehors() && clAccess.pclGetCurrentRecord()->bIsActive() &&
            abyKeyOf(clAccess, stPage.sItem) == abyFound && (!pstSought || bMatches(clAccess, pstSought)) &&
            bBrowseFromCurrent(clAccess, stPage.sItem.c_str()))
            return;
        clAccess.xVDebloqueNumEnr(llFound);
    }
}

/// Where the lines of a page begin: the page's kind, and the direction in which its lines follow.
struct stPageStart {
    uint8_t byKind = pageflag::NextPage;
    ePARSEDIRECTION eStep = ePARSEDIRECTION::Next;
};

/// Puts the access on the first line of a page from the ends of the item, or from a record that the client names by
/// its number or by a position. It may run again from the start: it reads, and sets what the request says.
stPageStart xstPlacePage(stPageRequest& stPage, ePARSEDIRECTION eDirection, int64_t llCount, int64_t llFrom,
                         const stPositionData* pstFrom) {
    CDataAccess& clAccess = stPage.clUse.clGet();
    const uint64_t ullOptions = ullReadOptions(stPage.nOptions);
    const char* pszItem = stPage.sItem.c_str();
    auto& mapSearches = stPage.clUse.stGet().mapSearches;
    using enum ePARSEDIRECTION;
    const bool bFromStart = eDirection == First || eDirection == Last || llFrom < 0;
    const bool bBackward = eDirection == Last || eDirection == Previous;
    if (bFromStart) {
        // A page from either end stands in no search.
        mapSearches.erase(stPage.dwPage);
        xBrowseWaitingForLocks(ullOptions,
                               [&] { clAccess.xVLitxxx(pszItem, bBackward ? Last : First, 1, ullOptions); });
        return {bBackward ? pageflag::LastPage : pageflag::FromStart, bBackward ? Previous : Next};
    }
    if (pstFrom && pstFrom->eSearch != eSEARCH::None)
        mapSearches[stPage.dwPage] = {stPage.sItem, pstFrom->abySearch, pstFrom->eSearch};
    else if (pstFrom)
        mapSearches.erase(stPage.dwPage);
    const uint8_t byKind = eDirection == Previous ? pageflag::PreviousPage : pageflag::NextPage;
    // A page that goes on from its last line along a key needs only that line's entry in the index: its record, which
    // the client read already and another may hold since, is not read again, as a local browse does not read it.
    if (eDirection != Current && pstFrom && bStandOnEntry(clAccess, pszItem, pstFrom->abyKey, llFrom)) {
        clAccess.xpclGetItemData(pszItem)->StartParsing(stPage.bFiltered, stPage.bFiltered);
        Step(clAccess, stPage.sItem, eDirection, llCount, ullOptions, pstSearchOf(stPage.clUse.stGet(), stPage.dwPage));
        return {byKind, eDirection};
    }
    // A number that a new record took over after a deletion is not the place where the page stood.
    const bool bSamePlace = bStandOn(stPage, llFrom) && (!pstFrom || pstFrom->abyKey.empty() ||
                                                         abyKeyOf(clAccess, stPage.sItem) == pstFrom->abyKey);
    if (!bSamePlace) {
        // Gone meanwhile: the page goes on from the place of the record along the key, its key and its number, or on
        // an item that is no key from the nearest record number.
        if (!pstFrom || pstFrom->abyKey.empty()) {
            CItemData* pclItem = clAccess.xpclGetItemData(pszItem);
            pclItem->StartParsing(stPage.bFiltered, stPage.bFiltered);
            pclItem->pclGetLastItem()->SetRecNum(llFrom);
            const ePARSEDIRECTION eStep = eDirection == Current ? Next : eDirection;
            Step(clAccess, stPage.sItem, eStep, llCount, ullOptions, pstSearchOf(stPage.clUse.stGet(), stPage.dwPage));
            return {eDirection == Current ? pageflag::FromPosition : byKind, eStep};
        }
        SeekKey(clAccess, stPage, pstFrom->abyKey, llFrom, !bBackward, ullOptions);
        if (eDirection == Current) return {pageflag::FromPosition, Next};
        // The record found takes the place of the one that is gone: it is the first line.
        if (llCount > 1 && !clAccess.bGetVEnDehors())
            Step(clAccess, stPage.sItem, eDirection, llCount - 1, ullOptions,
                 pstSearchOf(stPage.clUse.stGet(), stPage.dwPage));
        return {byKind, eDirection};
    }
    if (eDirection == Current) return {pageflag::FromPosition, Next};
    Step(clAccess, stPage.sItem, eDirection, llCount, ullOptions, pstSearchOf(stPage.clUse.stGet(), stPage.dwPage));
    return {byKind, eDirection};
}

/// A page from the ends of the item, or from a record that the client names by its number or by a position.
void ServePage(stRequest& stCall, stPageRequest& stPage, ePARSEDIRECTION eDirection, int64_t llCount, int64_t llFrom,
               const stPositionData* pstFrom) {
    const CFilterLeftOut clFilter(stPage);
    // The return to where the page stood and its lines are one pass, as the lines alone would be: the header is taken
    // once for the request instead of once for each read, and the lines' own pass nests in it.
    std::optional<CPageOnKey> oPass(std::in_place, stPage.clUse.clGet(), stPage.sItem, nLinesOf(stPage) > 1);
    stPageStart stStart;
    try {
        stStart = xstPlacePage(stPage, eDirection, llCount, llFrom, pstFrom);
    } catch (const CXError& clError) {
        // A read in a pass is refused at once by a record that another client holds, where a read alone waits for
        // it: the return is made again without the pass, as it was asked.
        if (!oPass->bActive() || !bLockErrorCode(clError.nGetUserErrorCode())) throw;
        oPass.reset();
        stStart = xstPlacePage(stPage, eDirection, llCount, llFrom, pstFrom);
    }
    AnswerPage(stCall, stPage, stStart.byKind, stStart.eStep);
}

uint32_t dwGetPage(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const std::string sItem = sItemOf(clUse.clGet(), stCall.clFields.xpszText());
    const auto eDirection = static_cast<ePARSEDIRECTION>(stCall.clFields.Read<int8_t>());
    const auto llCount = std::max<int64_t>(stCall.clFields.Read<int64_t>(), 1);
    stPageRequest stPage = stReadPageFields(stCall, clUse, sItem);
    const auto llFrom = stCall.clFields.Read<int64_t>();
    stCall.clFields.Read<int32_t>();
    ServePage(stCall, stPage, eDirection, llCount, llFrom, nullptr);
    return reply::Answer;
}

/// The same, from a position that the client kept.
uint32_t dwGetPageKey(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const std::string sItem = sItemOf(clUse.clGet(), stCall.clFields.xpszText());
    const auto eDirection = static_cast<ePARSEDIRECTION>(stCall.clFields.Read<int8_t>());
    const auto llCount = std::max<int64_t>(stCall.clFields.Read<int64_t>(), 1);
    stPageRequest stPage = stReadPageFields(stCall, clUse, sItem);
    stCall.clFields.Read<int32_t>();
    const stSentPosition stFrom = stReadPositionPart(stCall);
    // A position of a browse that has not started reads from the end that the direction leaves.
    const ePARSEDIRECTION eFrom = stFrom.llRecord >= 0                      ? eDirection
                                  : eDirection == ePARSEDIRECTION::Previous ? ePARSEDIRECTION::Last
                                                                            : ePARSEDIRECTION::First;
    ServePage(stCall, stPage, eFrom, llCount, stFrom.llRecord, &stFrom.stData);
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
    eSEARCH eKind = eSEARCH::Key;
    if (!pclItem->bIsKey()) {
        // Without an index, a search reads the records that it passes: one that only positions needs a key.
        if (!(stPage.nOptions & opt::ReadRecord))
            xThrowError(family::ServerLink, nSite, err::NotAKey, stPage.sItem.c_str(), clUse.stGet().sName.c_str());
        eKind = stPage.nOptions & opt::Generic ? eSEARCH::PlainGeneric : eSEARCH::PlainExact;
    }
    stPageSearch& stSearch = clUse.stGet().mapSearches[stPage.dwPage];
    stSearch = {stPage.sItem, std::vector<uint8_t>(pbyKey, pbyKey + nKeySize), eKind};

    using enum ePARSEDIRECTION;
    const CFilterLeftOut clFilter(stPage);
    const bool bForward = stPage.nOptions & opt::Forward;
    try {
        SeekKey(clAccess, stPage, stSearch.abyKey, bForward ? llBeforeKey : llAfterKey, bForward,
                ullReadOptions(stPage.nOptions), &stSearch);
    } catch (const CXError& clError) {
        // The seek reads the record on which it stands, the nearest one when none holds what is sought. Another may
        // hold that one against reads: the search, which did not ask for it, finds nothing all the same, as on a local
        // file, and the page has no line.
        if (eKind != eSEARCH::Key || !bLockErrorCode(clError.nGetUserErrorCode()) ||
            bMayHoldKey(clAccess, stPage.sItem.c_str(), stSearch.abyKey))
            throw;
        stCall.clReply.AddPart([](CRZBuffer&) {});
        AddPageHead(
            stCall, 0,
            static_cast<uint8_t>((bForward ? pageflag::NextPage : pageflag::PreviousPage) | pageflag::StartReached |
                                 pageflag::EndReached | (stPage.bFiltered ? pageflag::FilterApplied : 0)));
        return reply::Answer;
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
    ReadPageSize(stCall, stPage);
    TakeFilterBack(stPage);
    stPage.nOptions = static_cast<int32_t>(dwOptions);
    clUse.stGet().mapSearches.erase(stPage.dwPage);
    clAccess.xVPositionne(sItem.c_str(), static_cast<uint32_t>(std::max(nPosition, 0)), ePrecision,
                          dwOptions & ~dwClientOnly);
    AnswerPage(stCall, stPage, pageflag::FromPosition, ePARSEDIRECTION::Next);
    return reply::Answer;
}

// ---- Saved positions

/// The position of a browse that has not started: the first read goes from an end of the item.
uint32_t dwGetPositionWhenParsingNotStarted(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    sItemOf(clUse.clGet(), stCall.clFields.xpszText());
    stCall.clFields.Read<uint32_t>();
    stCall.clReply.AddPart(
        [&](CRZBuffer& clPart) { WritePosition(clPart, stCall.clPeer.pclGetForm(), -1, stPositionData{}); });
    return reply::Answer;
}

/// A position brought up to date: the record's key as it is now, and the search that the page stands in now.
uint32_t dwGetUpdatePosition(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    stPageRequest stPage{clUse, sItemOf(clUse.clGet(), stCall.clFields.xpszText())};
    stPage.dwPage = stCall.clFields.Read<uint32_t>();
    stSentPosition stSent = stReadPositionPart(stCall);
    // A record that still has its entry in the index keeps the key that the position holds: it is not read, and another
    // may hold it since.
    const bool bOnEntry = stSent.llRecord >= 0 &&
                          bStandOnEntry(clUse.clGet(), stPage.sItem.c_str(), stSent.stData.abyKey, stSent.llRecord);
    if (bOnEntry || (stSent.llRecord >= 0 && bStandOn(stPage, stSent.llRecord))) {
        if (!bOnEntry) stSent.stData.abyKey = abyKeyOf(clUse.clGet(), stPage.sItem);
        const stPageSearch* pstSearch = pstSearchOf(clUse.stGet(), stPage.dwPage);
        stSent.stData.eSearch = pstSearch ? pstSearch->eKind : eSEARCH::None;
        stSent.stData.abySearch = pstSearch ? pstSearch->abyKey : std::vector<uint8_t>{};
    }
    stCall.clReply.AddPart(
        [&](CRZBuffer& clPart) { WritePosition(clPart, stCall.clPeer.pclGetForm(), stSent.llRecord, stSent.stData); });
    return reply::Answer;
}

/// The return to a saved position answers a page of one line: the record and its position.
uint32_t dwVRetourPosition(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    stPageRequest stPage{clUse, sItemOf(clUse.clGet(), stCall.clFields.xpszText())};
    stPage.dwPage = stCall.clFields.Read<uint32_t>();
    stPage.nOptions = stCall.clFields.Read<int32_t>();
    const stSentPosition stFrom = stReadPositionPart(stCall);
    if (stFrom.llRecord < 0) {
        // Back to a browse that had not started: there is no record to stand on.
        stCall.clReply.AddPart([](CRZBuffer&) {});
        AddPageHead(stCall, 0, pageflag::FromPosition | pageflag::StartReached | pageflag::EndReached);
        return reply::Answer;
    }
    ServePage(stCall, stPage, ePARSEDIRECTION::Current, 1, stFrom.llRecord, &stFrom.stData);
    return reply::Answer;
}

/// Where a position stands in the item, in thousandths or as the precision asks.
uint32_t dwVPositionCourante(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    stPageRequest stPage{clUse, sItemOf(clUse.clGet(), stCall.clFields.xpszText())};
    const auto ePrecision = static_cast<_eVPRECISION>(stCall.clFields.Read<int32_t>());
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    const stSentPosition stFrom = stReadPositionPart(stCall);
    // Where a line stands along a key is the place of its entry in the index: its record, which another may hold since,
    // is not read.
    if (stFrom.llRecord < 0 ||
        !(bStandOnEntry(clUse.clGet(), stPage.sItem.c_str(), stFrom.stData.abyKey, stFrom.llRecord) ||
          bStandOn(stPage, stFrom.llRecord)))
        return reply::Done;
    int nPosition = 0;
    clUse.clGet().xVPositionCourante(&nPosition, stPage.sItem.c_str(), ePrecision, dwOptions);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << static_cast<int32_t>(nPosition); });
    return reply::Answer;
}

/// Counts the records that a move would pass, from where the page stands (mode 1) or from the access's place.
uint32_t dwTableVirtualMove(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    stPageRequest stPage{clUse, sItemOf(clUse.clGet(), stCall.clFields.xpszText())};
    auto llCount = stCall.clFields.Read<int64_t>();
    const auto dwMode = stCall.clFields.Read<uint32_t>();
    if (dwMode == 1) {
        const stSentPosition stFrom = stReadPositionPart(stCall);
        // The move starts from the entry of the page's line in the index, as a local one starts from the browse's
        // place: the record there, which another may hold since, is not read.
        if (stFrom.llRecord < 0 ||
            !(bStandOnEntry(clUse.clGet(), stPage.sItem.c_str(), stFrom.stData.abyKey, stFrom.llRecord) ||
              bStandOn(stPage, stFrom.llRecord)))
            xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    }
    clUse.clGet().vxTableVirtualMove(stPage.sItem.c_str(), &llCount, dwMode, nullptr);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << llCount; });
    return reply::Answer;
}

/// A browse goes on along another item from the current record; the reply is the position on it.
uint32_t dwVChangeCle(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto dwPage = stCall.clFields.Read<uint32_t>();
    const auto llRecord = stCall.clFields.Read<int64_t>();
    stPageRequest stPage{clUse, sItemOf(clUse.clGet(), stCall.clFields.xpszText())};
    const bool bKeepSearch = stCall.clFields.Read<int32_t>() != 0;
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clRecord;
    stCall.clFields.xReadBody(&clRecord);
    CDataAccess& clAccess = clUse.clGet();
    clAccess.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    if (clAccess.bGetVEnDehors())
        xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    clAccess.xVChangeCle(stPage.sItem.c_str(), bKeepSearch ? 1 : 0, dwOptions & ~dwClientOnly);
    stServedAccess& stAccess = clUse.stGet();
    if (!bKeepSearch) stAccess.mapSearches.erase(dwPage);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        WritePosition(clPart, stCall.clPeer.pclGetForm(), clAccess, stPage.sItem, pstSearchOf(stAccess, dwPage));
    });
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
    {eFUNCTION::GetPageKey, dwGetPageKey},
    {eFUNCTION::GetPageRecherche, dwGetPageRecherche},
    {eFUNCTION::VPositionneAndGetPage, dwVPositionneAndGetPage},
    {eFUNCTION::VLit, dwVLit},
    {eFUNCTION::GetPositionWhenParsingNotStarted, dwGetPositionWhenParsingNotStarted},
    {eFUNCTION::GetUpdatePosition, dwGetUpdatePosition},
    {eFUNCTION::VRetourPosition, dwVRetourPosition},
    {eFUNCTION::VPositionCourante, dwVPositionCourante},
    {eFUNCTION::TableVirtualMove, dwTableVirtualMove},
    {eFUNCTION::VChangeCle, dwVChangeCle},
    {eFUNCTION::VAnnuleRecherche, dwVAnnuleRecherche},
    {eFUNCTION::VNbEnr, dwVNbEnr},
    {eFUNCTION::VEtat, dwVEtat},
};

}  // namespace

void WritePagePosition(CRZBuffer& clPart, CVXClient* pclForm, CDataAccess& clAccess, const std::string& sItem,
                       const stPageSearch* pstSearch) {
    // The form in which positions come back from the client.
    const uint32_t dwForm =
        positionopt::ServerOwned | (pclForm->bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
    WritePosition(clPart, pclForm, clAccess, sItem, pstSearch, dwForm);
}

std::span<const stFunctionRow> astBrowseFunctions() {
    return gastRows;
}
