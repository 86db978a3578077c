// Views and queries that the server computes for a client, and the pages of records that it pushes to fill them.
//
// A view is made on a local access to its file, and filled only when the client executes it: the client registers
// its result set first, and drops the pages that come before. The pages are pushed while the execution is pending, as
// calls of the client without reply, each numbered from 1 within the execution and marked with its number. Both sides
// count the executions: one more before each execution, and one more when a fill is given up.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "access/DataAccess.h"
#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/RZBuffer.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/SimpleBuffer.h"
#include "client/Capabilities.h"
#include "client/FrameFields.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "clientcache/SnapShotVXClient.h"
#include "context/Context.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/LastItem.h"
#include "items/ObjectTags.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "platform/server/Server.h"
#include "storage/Memo.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableMemory.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

namespace {

constexpr uint32_t nSite = 90;
/// The most records that one page carries, whatever the client asks.
constexpr uint32_t MaxPageSize = 1000;
/// The client adds it to the options of a view: the view waits for its execution.
constexpr uint32_t OptionsOfServedView = viewopt::Postponed | viewopt::Synchronous;

/// What the server keeps of a result set beyond its access.
struct stServedResultSet {
    uint8_t byExecution = 0;
    uint32_t nPageSize = MaxPageSize;
    /// An execution adds to the records of the former ones: only the new ones are pushed.
    bool bAddMode = false;
    /// The result of a query, filled when it was run: its first execution only sends its records.
    bool bFilled = false;
    /// The numbers of the records in the order in which the client received them: the client numbers them so.
    std::vector<int64_t> allPushed;
};

/// By reference, which the server never gives twice.
std::mutex g_clResultSetsMutex;
std::map<uint32_t, stServedResultSet> g_mapResultSets;

uint8_t byNextExecution(uint32_t dwReference) {
    const std::lock_guard clLock(g_clResultSetsMutex);
    return ++g_mapResultSets[dwReference].byExecution;
}

/// A served access holds a reference of its own: the release of an error that names the access would otherwise close
/// it under the client.
CDataAccess* pclHeld(CDataAccess* pclAccess) {
    pclAccess->dwAddRef();
    return pclAccess;
}

std::string sOrEmptyText(const char* pszText) {
    return pszText ? pszText : "";
}

std::shared_ptr<CServedContext> xpclContextOf(stRequest& stCall, uint32_t nContext) {
    stCall.xstSession();
    return stCall.clPeer.xpclGetContext(nContext);
}

/// A condition in the form of either width: a flag, then an 8-bit text field or a count of bytes of 16-bit units.
CAUString xsReadCondition(stRequest& stCall) {
    if (stCall.clFields.Read<uint8_t>() == 0) {
        const char* pszText = stCall.clFields.xpszText();
        return pszText ? CAUString(pszText) : CAUString();
    }
    const auto dwBytes = stCall.clFields.Read<uint32_t>();
    if (dwBytes % sizeof(uint16_t) != 0 || dwBytes == 0) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    const auto abyUnits = stCall.clFields.xabyTake(dwBytes);
    std::wstring sWide;
    for (size_t i = 0; i + 1 < abyUnits.size(); i += sizeof(uint16_t))
        sWide.push_back(static_cast<wchar_t>(LoadLE<uint16_t>(abyUnits.data() + i)));
    if (sWide.empty() || sWide.back() != L'\0') xThrowInvalidMessage(stCall.clPeer.pszGetName());
    sWide.pop_back();
    return CAUString(sWide.c_str());
}

/// The reply that creates the client's side of a result set: its description, the counts of its table, a part
/// that nobody reads, and its state.
void AnswerResultSet(stRequest& stCall, const stServedAccess& stAccess) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    CDataAccess& clAccess = *stAccess.pclAccess;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clAccess.pclGetTableDesc()->bSerializeCS(&clPart, pclForm, 0); });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        // The client fills its table from the pages: it starts empty.
        clPart << CTableMemory::CountersTag << uint32_t{0} << uint32_t{0} << uint32_t{0} << uint32_t{0};
    });
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << uint8_t{0}; });
    // The sort that orders its records, when one item names it: the client browses them in that order as well.
    const auto* pclResultSet = dynamic_cast<const CSnapShot*>(&clAccess);
    const CItemData* pclSort = pclResultSet ? pclResultSet->pclGetSortedItem() : nullptr;
    const char* pszSort = pclSort ? pclSort->pszGetNAME() : nullptr;
    uint8_t bySort = resultsort::None;
    if (pszSort && *pszSort)
        bySort = pclResultSet->eGetSortOrder() == _eVORDER::Descending ? resultsort::Descending : resultsort::Ascending;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << uint32_t{0} << uint8_t{0} << bySort;
        if (bySort != resultsort::None) clPart.SetString(pszSort);
        clPart << stAccess.dwReference << clAccess.vxdwGetCharset();
    });
}

/// A record as the lines of a page carry it: its client/server form, with an empty list of memos where the client
/// expects one between the record's number and its image.
void WriteLine(CRZBuffer& clLines, CVXClient* pclForm, const CRecord& clRecord, uint32_t dwLine) {
    CMessageBuffer clForm;
    if (!clRecord.bSerializeCS(&clForm, pclForm, 0)) xThrowInvalidMessage();
    clForm.Seek(0);
    const uint32_t dwSize = clForm.dwGetSizeDirect();
    const uint8_t* pbyForm = clForm.xpbyTake(dwSize);
    clLines << dwLine;
    if (!pclForm->bIsFoncSupported(eFONC_CS::ResultSetFormCS)) {
        clLines.Set(pbyForm, dwSize);
        return;
    }
    // The tags, the value size and the record's number come before the list.
    const uint32_t dwHead = (pbyForm[0] == objecttag::GenericRecordCS ? 2 : 1) + sizeof(uint32_t) + sizeof(int64_t);
    if (dwSize < dwHead) xThrowInvalidMessage();
    clLines.Set(pbyForm, dwHead);
    clLines << uint32_t{0};
    clLines.Set(pbyForm + dwHead, dwSize - dwHead);
}

/// A memo of a record of a page, which the client receives before the page itself.
struct stPageMemo {
    uint32_t dwLine = 0;
    uint32_t nMemo = 0;
    CRef<CMemo> pclMemo;
};

/// Copies of the memos of the current record that have a content: the next read may refill the same memo objects.
void CollectMemos(CDataAccess& clView, const CRecord& clRecord, uint32_t dwLine, std::vector<stPageMemo>& astMemos) {
    const uint32_t nMemos = clView.pclGetTableDesc()->nGetNumMemos();
    for (uint32_t nMemo = 0; nMemo < nMemos; ++nMemo) {
        CMemo* pclMemo = clRecord.pclGetMemo(nMemo);
        if (!pclMemo || pclMemo->xdwGetSize() == 0) continue;
        pclMemo->xpbyGetBuf();
        astMemos.push_back({dwLine, nMemo, pclMemo->xpclGetCopy()});
    }
}

/// Gives the client a memo of a line of the coming page: its first block with its form, then the rest, block after
/// block, to the memo object that the client lent for it.
void xPushMemo(stRequest& stCall, uint32_t dwReference, const stPageMemo& stMemo) {
    CVXClient& clForm = *stCall.clPeer.pclGetForm();
    CMemo& clMemo = *stMemo.pclMemo;
    const uint32_t dwTotal = clMemo.xdwGetSize();
    const uint8_t* pbyData = clMemo.xpbyGetBuf();
    const uint32_t dwRoom = std::max<uint32_t>(stCall.clPeer.clGetServer().stGetSettings().dwFrameLimit, 1);
    const auto Call = [&](eCLIENTFUNCTION eFunction, const std::vector<uint8_t>& abyCall) {
        const std::vector<uint8_t> abyAnswer =
            stCall.clPeer.xabyCallClient(eFunction, stCall.pstSession.get(), abyCall);
        CFieldReader clAnswer(abyAnswer, stCall.clPeer.pszGetName());
        uint32_t dwLent = 0;
        if (eFunction == eCLIENTFUNCTION::CreateMemoForSnapShot) dwLent = clAnswer.Read<uint32_t>();
        CSerialiseClientServeur clBody;
        clAnswer.xReadBody(&clBody);
        clBody.xdwCheck(clAnswer.Read<uint32_t>(), &clForm, stCall.clPeer.pszGetName());
        return dwLent;
    };
    CSerialiseClientServeur clHeader;
    clHeader.InitSerialisation();
    clHeader.AddPart([&](CRZBuffer& clPart) { clMemo.bSerializeCS(&clPart, &clForm, memoform::HeaderOnly); });
    clHeader.bTermineSerialisation();
    uint32_t dwSent = std::min(dwTotal, dwRoom);
    const uint32_t dwLent =
        Call(eCLIENTFUNCTION::CreateMemoForSnapShot, abyFieldsOf(dwReference, stMemo.dwLine, stMemo.nMemo, dwTotal,
                                                                 std::span<const uint8_t>(pbyData, dwSent), &clHeader));
    for (; dwSent < dwTotal; dwSent += std::min(dwTotal - dwSent, dwRoom)) {
        const std::span<const uint8_t> abyBlock(pbyData + dwSent, std::min(dwTotal - dwSent, dwRoom));
        Call(eCLIENTFUNCTION::AddBlockToMemoSnapShot, abyFieldsOf(dwLent, dwTotal, dwSent, abyBlock));
    }
}

/// The delay in milliseconds between the pages that go after an execution's reply (VX_STANDIN_LATE_PAGES_MS); 0, the
/// default, sends every page before the reply.
int nLatePagesDelayMs() {
    const char* pszDelay = std::getenv("VX_STANDIN_LATE_PAGES_MS");
    return pszDelay ? std::max(0, std::atoi(pszDelay)) : 0;
}

/// Pushes every active record of the result set, in the order in which it is read, page after page. A fill that
/// failed has no last page: its error follows.
void PushPages(stRequest& stCall, const stServedAccess& stAccess, uint8_t byExecution, uint32_t nPageSize,
               int64_t llFirst, bool bComplete = true) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    CDataAccess& clView = *stAccess.pclAccess;
    std::vector<int64_t> allNumbers;
    // The images of the records, in the order of the result set's sort, or of their numbers without one.
    std::vector<std::vector<uint8_t>> aabyLines;
    std::vector<stPageMemo> astMemos;
    const auto Collect = [&] {
        const CRecord* pclRecord = clView.pclGetCurrentRecord();
        if (!pclRecord || pclRecord->llGetRecNum() < llFirst) return;
        allNumbers.push_back(pclRecord->llGetRecNum());
        CollectMemos(clView, *pclRecord, static_cast<uint32_t>(aabyLines.size() + 1), astMemos);
        CMessageBuffer clLine;
        WriteLine(clLine, pclForm, *pclRecord, static_cast<uint32_t>(aabyLines.size() + 1));
        clLine.Seek(0);
        const uint32_t dwSize = clLine.dwGetSizeDirect();
        const uint8_t* pbyLine = clLine.xpbyTake(dwSize);
        aabyLines.emplace_back(pbyLine, pbyLine + dwSize);
    };
    for (clView.xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord); !clView.bGetVEnDehors();
         clView.xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord))
        Collect();
    {
        const std::lock_guard clLock(g_clResultSetsMutex);
        std::vector<int64_t>& allPushed = g_mapResultSets[stAccess.dwReference].allPushed;
        if (llFirst <= 1) allPushed.clear();
        allPushed.insert(allPushed.end(), allNumbers.begin(), allNumbers.end());
    }
    uint32_t dwPage = 0;
    size_t nSent = 0;
    size_t nMemosSent = 0;
    // With a delay set, the pages after the first go after the reply, one per delay, from a thread of the connection;
    // a memo needs a pending request, so a result set with memos is always sent whole.
    const int nLateDelay = nLatePagesDelayMs();
    const bool bLate = nLateDelay > 0 && bComplete && astMemos.empty();
    std::vector<std::vector<uint8_t>> aabyLate;
    // An empty result still has its last page.
    do {
        const size_t nLines = std::min<size_t>(nPageSize, aabyLines.size() - nSent);
        // The memos of the page's lines come first: the client attaches them to their records as those arrive.
        for (; nMemosSent < astMemos.size() && astMemos[nMemosSent].dwLine <= nSent + nLines; ++nMemosSent)
            xPushMemo(stCall, stAccess.dwReference, astMemos[nMemosSent]);
        const bool bMore = !bComplete || nSent + nLines < aabyLines.size();
        CSerialiseClientServeur clPage;
        clPage.InitSerialisation();
        clPage.AddPart([&](CRZBuffer& clLines) {
            for (size_t i = 0; i < nLines; ++i)
                clLines.Set(aabyLines[nSent + i].data(), static_cast<uint32_t>(aabyLines[nSent + i].size()));
        });
        clPage.AddPart([&](CRZBuffer& clHead) {
            clHead << static_cast<int64_t>(nLines) << uint8_t{bMore} << ++dwPage << byExecution;
        });
        clPage.bTermineSerialisation();
        if (bLate && dwPage > 1)
            aabyLate.push_back(abyFieldsOf(stAccess.dwReference, &clPage));
        else
            stCall.clPeer.PushToClient(eCLIENTFUNCTION::AddPageToSnapShotSession, stCall.pstSession.get(),
                                       abyFieldsOf(stAccess.dwReference, &clPage));
        nSent += nLines;
    } while (nSent < aabyLines.size());
    if (aabyLate.empty()) return;
    CPeer& clPeer = stCall.clPeer;
    clPeer.PushLater([&clPeer, pstSession = stCall.pstSession, aabyLate = std::move(aabyLate), nLateDelay] {
        for (const std::vector<uint8_t>& abyPage : aabyLate) {
            for (int nWaited = 0; nWaited < nLateDelay; nWaited += 10) {
                if (clPeer.bIsEnding()) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            clPeer.PushToClient(eCLIENTFUNCTION::AddPageToSnapShotSession, pstSession.get(), abyPage);
        }
    });
}

/// Tells the client that the fill of its result set failed, with the error that stopped it.
void PushFillingError(stRequest& stCall, uint32_t dwReference, CXError* pclError) {
    CSerialiseClientServeur clError;
    clError.InitSerialisation();
    clError.bSerialiseErreur(pclError, CSerialiseClientServeur::nComToXErrorFlags(stCall.clPeer.pclGetForm()));
    clError.bTermineSerialisation();
    stCall.clPeer.PushToClient(eCLIENTFUNCTION::ErrorDuringThreadFilling, stCall.pstSession.get(),
                               abyFieldsOf(dwReference, &clError));
}

/// Makes a view of a file of the client, which waits for its execution, and gives the client a reference to it.
const stServedAccess& xstMakeView(stRequest& stCall, uint32_t nContext, const std::string& sView,
                                  const std::string& sSource, const std::string& sItems, const std::string& sSort,
                                  const CAUString& sCondition, uint32_t dwOptions, uint32_t nPageSize) {
    if (sView.empty() || sSource.empty()) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    CRef<CTableDesc> pclFetched = xpclFetchDescription(stCall, nContext, sSource.c_str());
    CTableDesc* pclDesc = pclFetched.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    stServedAccess& stSource = xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, *pclContext, sSource.c_str(),
                                             pclDesc, nullptr, eOPENING::Open, eACCESS::ReadWrite, 0);
    CDataAccess* pclSource = stSource.pclAccess;
    if (pclSource->vbNeedOpen(eACCESS::ReadWrite, true))
        pclSource->xVOuvre(eACCESS::ReadWrite, 0, pclSource->pzGetPassword());

    // The served access holds the view: the local context does not keep it under its name.
    CDataAccess* pclView = pclHeld(clManager.xpclGetNewSnapShot(
        sView.c_str(), pclSource, sItems.empty() ? "*" : sItems.c_str(), eLOCALIZATION::Memory));
    ScopeFail clClose([&] { clManager.CloseDataAccess(pclView); });
    // The view holds its source from now on, and closes it at its own end.
    pclContext->ForgetAccess(stSource.dwReference);
    // The fill waits for the execution, and then runs in the request that executes it.
    const uint32_t dwLocal = (dwOptions & viewopt::Accepted & ~viewopt::Numbered) | OptionsOfServedView;
    pclView->xVCreeVue(sSort.empty() ? nullptr : sSort.c_str(), CAUStringManip(sCondition), dwLocal, nPageSize);

    stServedAccess stNew;
    stNew.pclAccess = pclView;
    stNew.sName = sView;
    stNew.sDatabase = stCall.xstSession().sDatabase;
    const stServedAccess& stAdded = pclContext->xstAddAccess(std::move(stNew));
    const std::lock_guard clResultSets(g_clResultSetsMutex);
    stServedResultSet& stResultSet = g_mapResultSets[stAdded.dwReference];
    stResultSet.nPageSize = std::clamp<uint32_t>(nPageSize, 1, MaxPageSize);
    stResultSet.bAddMode = dwOptions & viewopt::Add;
    return stAdded;
}

uint32_t ServeViewCreation(stRequest& stCall, bool bWide) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sView = sOrEmptyText(stCall.clFields.xpszText());
    const std::string sSource = sOrEmptyText(stCall.clFields.xpszText());
    const std::string sItems = sOrEmptyText(stCall.clFields.xpszText());
    const std::string sSort = sOrEmptyText(stCall.clFields.xpszText());
    CAUString sCondition;
    if (bWide) {
        sCondition = xsReadCondition(stCall);
    } else if (const char* pszCondition = stCall.clFields.xpszText()) {
        sCondition = CAUString(pszCondition);
    }
    const auto dwOptions = static_cast<uint32_t>(stCall.clFields.Read<int32_t>());
    const auto nPageSize = static_cast<uint32_t>(stCall.clFields.Read<int32_t>());
    AnswerResultSet(stCall,
                    xstMakeView(stCall, nContext, sView, sSource, sItems, sSort, sCondition, dwOptions, nPageSize));
    return reply::Answer;
}

uint32_t dwVCreeVue(stRequest& stCall) {
    return ServeViewCreation(stCall, false);
}

uint32_t dwVCreeVueAU(stRequest& stCall) {
    return ServeViewCreation(stCall, true);
}

/// The engine gives a view the filter that the program has on the view's file, from the access that the program's
/// context keeps under the file's name. Here the client's accesses are served apart from those names: for the time of
/// an execution, an access kept under the name takes the filter of the client's own access to the file.
class CLentFilter {
public:
    CLentFilter(CServedContext& clContext, CDataAccess& clView)
        : m_clManager(*clContext.clGetContext().pclGetTableManager()) {
        const auto* pclView = dynamic_cast<const CSnapShot*>(&clView);
        const CDataAccess* pclSource = pclView ? pclView->vpclGetSourceDataAccess() : nullptr;
        if (!pclSource || pclSource->vbSnapShot() || pclSource->vbQuery()) return;
        const char* pszName = pclSource->pszGetName();
        const stServedAccess* pstOwn = clContext.pstFindFileAccess(pszName);
        if (!pstOwn || !pstOwn->bFilterActive || m_clManager.pclGetUserDataAccessIfOpened(pszName)) return;
        CDataAccess& clOwn = *pstOwn->pclAccess;
        const CItemData* pclFiltered = clOwn.vxpclGetFilteredItem();
        if (!pclFiltered) return;
        m_pclKept = m_clManager.xpclGetUserDataAccess(pszName, true, clOwn.pzGetPassword());
        if (m_pclKept->vbNeedOpen(eACCESS::Read, true)) m_pclKept->xVOuvre(eACCESS::Read, 0, clOwn.pzGetPassword());
        if (clOwn.bActiveISQLFilter() && clOwn.piGetFilter()) {
            CKLDSTR sCondition;
            clOwn.piGetFilter()->xGetCondition(&sCondition);
            STR_Delete(m_pclKept->xpzVFiltre(CAUStringManip(sCondition.pszGetString())));
            return;
        }
        const CLastItem* pclBounds = pclFiltered->pclGetLastItem();
        if (!pclBounds || !(pclBounds->bActiveFilterMin() || pclBounds->bActiveFilterMax())) return;
        STR_Delete(m_pclKept->xpzVFiltre(pclFiltered->pszGetNAME(), pclBounds->pGetMin(),
                                         static_cast<int>(pclBounds->nGetMin()), pclBounds->bIncludeMin(),
                                         pclBounds->pGetMax(), static_cast<int>(pclBounds->nGetMax()),
                                         pclBounds->bIncludeMax(), CAUStringManip("")));
    }
    ~CLentFilter() {
        if (m_pclKept) m_clManager.CloseDataAccess(m_pclKept);
    }
    CLentFilter(const CLentFilter&) = delete;
    CLentFilter& operator=(const CLentFilter&) = delete;

private:
    CTableManager& m_clManager;
    CDataAccess* m_pclKept = nullptr;
};

uint32_t ServeExecution(stRequest& stCall, bool bWide) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    stCall.clFields.Read<uint64_t>();
    CAUString sCondition;
    if (bWide) {
        sCondition = xsReadCondition(stCall);
    } else if (const char* pszCondition = stCall.clFields.xpszText()) {
        sCondition = CAUString(pszCondition);
    }
    CAccessInUse clUse(stCall, dwReference);
    CDataAccess& clView = clUse.clGet();
    if (!clView.vbSnapShot())
        xThrowError(family::ServerLink, nSite + 1, err::ServerProtocolError, stCall.clPeer.pszGetName());
    const uint8_t byExecution = byNextExecution(dwReference);
    stServedResultSet stResultSet;
    {
        const std::lock_guard clLock(g_clResultSetsMutex);
        stResultSet = g_mapResultSets[dwReference];
        g_mapResultSets[dwReference].bFilled = false;
    }
    const auto* pclTable = dynamic_cast<const CTableMemory*>(clView.pclGetTable());
    const int64_t llBefore = stResultSet.bAddMode && pclTable ? pclTable->llNbEnrWhileFilling() : 0;
    // A fill that fails is the client's filling error: it has the records read before it, and the error after them.
    std::optional<CXError> oFailure;
    try {
        const CLentFilter clLent(clUse.clGetContext(), clView);
        if (!stResultSet.bFilled) clView.xVExecuteVue(CAUStringManip(sCondition));
    } catch (const CXError& clError) {
        oFailure = clError;
    }
    PushPages(stCall, clUse.stGet(), byExecution, stResultSet.nPageSize, llBefore + 1, !oFailure);
    if (oFailure) PushFillingError(stCall, dwReference, &*oFailure);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << uint8_t{1} << uint8_t{0}; });
    return reply::Answer;
}

uint32_t dwVExecuteVue(stRequest& stCall) {
    return ServeExecution(stCall, false);
}

uint32_t dwVExecuteVueAU(stRequest& stCall) {
    return ServeExecution(stCall, true);
}

/// The files of a query that the client sent: each gets its description in the local context, from the request or
/// from the client.
void xDeclareQueryFiles(stRequest& stCall, CServedContext& clContext, uint32_t nContext,
                        CSerialiseClientServeur& clBody) {
    const char* pszPeer = stCall.clPeer.pszGetName();
    if (!clBody.bDeserialisation() || clBody.nGetNbPartieTotal() < 1) xThrowInvalidMessage(pszPeer);
    CRZBuffer& clFiles = *clBody.pclGetRZBufferPartie(0, true);
    const uint32_t nFiles = CSerializeRPC::xdwGetCount(&clFiles, 1);
    if (clFiles.Read<uint8_t>() != 0) return;
    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    for (uint32_t i = 0; i < nFiles; ++i) {
        const char* pszName = CSerializeRPC::pszGetString(&clFiles);
        if (!pszName || !*pszName) xThrowInvalidMessage(pszPeer);
        const std::string sName = pszName;
        CRef<CTableDesc> pclDesc;
        if (*clFiles.pbyGetCurrentBuffer() == 0) {
            clFiles.Read<uint8_t>();
        } else {
            pclDesc = CRef<CTableDesc>::Share(
                CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(&clFiles, stCall.clPeer.pclGetForm(), 0));
        }
        clFiles.Read<uint32_t>();
        if (clManager.__pclGetTableDesc(sName.c_str())) continue;
        if (!pclDesc) pclDesc = xpclFetchDescription(stCall, nContext, sName.c_str());
        CTableDesc* pclGiven = pclDesc.get();
        pclGiven->AddRef();
        const ScopeExit clRelease([&] { pclGiven->dwRelease(); });
        xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, clContext, sName.c_str(), pclGiven, nullptr,
                      eOPENING::Open, eACCESS::ReadWrite, 0);
    }
}

/// Answers what a query gave: its result set, or the counts of a command.
uint32_t AnswerQuery(stRequest& stCall, CServedContext& clContext, const std::string& sName, CDataAccess* pclResult,
                     int64_t llIdBefore) {
    CContext& clLocal = clContext.clGetContext();
    CTableManager& clManager = *clLocal.pclGetTableManager();
    if (!pclResult) {
        const int64_t llId = clLocal.pstGetVariableSQL55()->IdAuto;
        stCall.clReply.AddPart([&](CRZBuffer& clPart) {
            clPart << (llId != llIdBefore ? static_cast<uint64_t>(llId) : ~uint64_t{0});
            if (stCall.clPeer.pclGetForm()->bIsFoncSupported(eFONC_CS::QueryRecordCount))
                clPart << static_cast<uint32_t>(clLocal.nGetNbModifiedRecord());
        });
        return reply::Executed;
    }
    stServedAccess stNew;
    stNew.sName = sName;
    stNew.sDatabase = stCall.xstSession().sDatabase;
    if (pclResult->vbSnapShot()) {
        // The local context keeps the query under its name, for the statements that read it later.
        stNew.pclAccess = pclResult;
        stNew.bKeptByName = true;
    } else {
        // A query browsed as it is read: its rows travel through a result set of their own.
        CDataAccess* pclRows =
            pclHeld(clManager.xpclGetNewSnapShot(sName.c_str(), pclResult, "*", eLOCALIZATION::Memory));
        ScopeFail clClose([&] { clManager.CloseDataAccess(pclRows); });
        pclRows->xVCreeVue(static_cast<const char*>(nullptr), CAUStringManip(""), viewopt::Synchronous, MaxPageSize);
        stNew.pclAccess = pclRows;
    }
    const stServedAccess& stAdded = clContext.xstAddAccess(std::move(stNew));
    {
        const std::lock_guard clResultSets(g_clResultSetsMutex);
        g_mapResultSets[stAdded.dwReference].bFilled = true;
    }
    AnswerResultSet(stCall, stAdded);
    return reply::Answer;
}

uint32_t ServeSQLQuery(stRequest& stCall, bool bWide) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const std::string sName = sOrEmptyText(stCall.clFields.xpszText());
    const auto dwMode = static_cast<uint32_t>(stCall.clFields.Read<int32_t>());
    CAUString sText;
    if (bWide) {
        sText = xsReadCondition(stCall);
    } else if (const char* pszText = stCall.clFields.xpszText()) {
        sText = CAUString(pszText);
    }
    CSerialiseClientServeur clBody;
    stCall.clFields.xReadBody(&clBody);
    if (sName.empty()) xThrowInvalidMessage(stCall.clPeer.pszGetName());

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    xDeclareQueryFiles(stCall, *pclContext, nContext, clBody);
    CContext& clLocal = pclContext->clGetContext();
    const int64_t llIdBefore = clLocal.pstGetVariableSQL55()->IdAuto;
    CDataAccess* pclResult =
        clLocal.pclGetTableManager()->xpclInitUserQuery(sName.c_str(), nullptr, dwMode, CAUStringManip(sText));
    return AnswerQuery(stCall, *pclContext, sName, pclResult, llIdBefore);
}

uint32_t dwVExecuteRequeteSQLSession(stRequest& stCall) {
    return ServeSQLQuery(stCall, false);
}

uint32_t dwVExecuteRequeteSQLSessionAU(stRequest& stCall) {
    return ServeSQLQuery(stCall, true);
}

/// A compiled query, with the values of its parameters.
uint32_t dwVExecuteRequeteSession(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParameters;
    stCall.clFields.xReadBody(&clParameters);
    const auto abyQuery = stCall.clFields.xabyBlock();
    const std::string sName = sOrEmptyText(stCall.clFields.xpszText());
    const auto dwMode = static_cast<uint32_t>(stCall.clFields.Read<int32_t>());
    stCall.clFields.Read<int32_t>();
    if (sName.empty() || !clParameters.bDeserialisation() || clParameters.nGetNbPartieTotal() < 1)
        xThrowInvalidMessage(stCall.clPeer.pszGetName());
    uint32_t nValues = 0;
    CAny* aclValues = nullptr;
    if (!CSerializeRPC::bDeserializetabCAny(clParameters.pclGetRZBufferPartie(0, true), &nValues, &aclValues))
        xThrowInvalidMessage(stCall.clPeer.pszGetName());
    const std::unique_ptr<CAny[]> pclOwned(aclValues);
    CSimpleBuffer clQuery;
    clQuery.CopyBuffer(abyQuery.data(), static_cast<uint32_t>(abyQuery.size()));

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CContext& clLocal = pclContext->clGetContext();
    const int64_t llIdBefore = clLocal.pstGetVariableSQL55()->IdAuto;
    CAny* pclValues = aclValues;
    CDataAccess* pclResult = clLocal.pclGetTableManager()->xpclInitUserQuery(
        sName.c_str(), nullptr, dwMode, &clQuery, true, nValues, nValues ? &pclValues : nullptr, nullptr);
    return AnswerQuery(stCall, *pclContext, sName, pclResult, llIdBefore);
}

/// A second access to the records of a result set, for a merge or a join of the client.
uint32_t dwGetNewDataAccessFromDataAccess(stRequest& stCall) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    CAccessInUse clUse(stCall, dwReference);
    CDataAccess& clView = clUse.clGet();
    if (!clView.vbSnapShot())
        xThrowError(family::ServerLink, nSite + 2, err::ServerProtocolError, stCall.clPeer.pszGetName());
    CTableManager& clManager = *clUse.clGetContext().clGetContext().pclGetTableManager();
    stServedAccess stNew;
    stNew.pclAccess = pclHeld(clManager.xpclGetNewDataAccess(&clView));
    stNew.sName = clUse.stGet().sName;
    stNew.sDatabase = clUse.stGet().sDatabase;
    const stServedAccess& stAdded = clUse.clGetContext().xstAddAccess(std::move(stNew));
    {
        const std::lock_guard clResultSets(g_clResultSetsMutex);
        g_mapResultSets[stAdded.dwReference] = g_mapResultSets[dwReference];
    }
    stCall.Out(stAdded.dwReference);
    return reply::Done;
}

enum class eRESULTWRITE { Add, Modify, Delete, CrossOut };

/// A change of the client to a query's result that the server keeps: made here first, through to the file when the
/// query was run for that. The client names its record by the number that it gave it.
uint32_t ServeResultSetWrite(stRequest& stCall, eRESULTWRITE eWrite) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    const auto dwOptions = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    const char* pszPeer = stCall.clPeer.pszGetName();
    if (!clParts.bDeserialisation() || clParts.nGetNbPartieTotal() < 2) xThrowInvalidMessage(pszPeer);
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    CRZBuffer& clPart = *clParts.pclGetRZBufferPartie(1, true);
    const auto pclSent = CRef<CRecord>::Share(
        CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(&clPart, pclForm, recordread::DropMemos));

    CAccessInUse clUse(stCall, dwReference);
    CDataAccess& clResult = clUse.clGet();
    if (!clResult.vbSnapShot()) xThrowError(family::ServerLink, nSite + 3, err::ServerProtocolError, pszPeer);
    int64_t llRecord = recnum::None;
    if (eWrite != eRESULTWRITE::Add) {
        const int64_t llClient = pclSent->llGetRecNum();
        const std::lock_guard clLock(g_clResultSetsMutex);
        const std::vector<int64_t>& allPushed = g_mapResultSets[dwReference].allPushed;
        if (llClient < 1 || static_cast<uint64_t>(llClient) > allPushed.size())
            xThrowError(family::ServerLink, nSite + 4, err::RecordOutOfView, clUse.stGet().sName.c_str(), llClient);
        llRecord = allPushed[llClient - 1];
    }
    const uint32_t dwLocal = dwOptions & ~opt::Default;
    switch (eWrite) {
    case eRESULTWRITE::Add:
        clResult.pclGetCurrentRecord()->vxClone(pclSent.get(), recordclone::Values);
        clResult.xVAjoute(dwLocal);
        {
            const std::lock_guard clLock(g_clResultSetsMutex);
            g_mapResultSets[dwReference].allPushed.push_back(clResult.pclGetCurrentRecord()->llGetRecNum());
        }
        break;
    case eRESULTWRITE::Modify:
        clResult.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NoLock, false);
        clResult.pclGetCurrentRecord()->vxClone(pclSent.get(), recordclone::Values);
        clResult.xVModifie(0, dwLocal);
        break;
    case eRESULTWRITE::Delete:
        clResult.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NoLock, false);
        clResult.xVSupprime(0, dwLocal);
        return reply::Done;
    case eRESULTWRITE::CrossOut: {
        clResult.xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NoLock, false);
        uint16_t wState = 0;
        clResult.xVRaye(0, dwLocal, &wState);
        return reply::Done;
    }
    }
    // The record as it is stored, under the client's number.
    CRecord& clStored = *clResult.pclGetCurrentRecord();
    const int64_t llOwn = clStored.llGetRecNum();
    clStored.SetRecNum(pclSent->llGetRecNum());
    const ScopeExit clRestore([&] { clStored.SetRecNum(llOwn); });
    stCall.clReply.AddPart([&](CRZBuffer& clOut) { clStored.bSerializeCS(&clOut, pclForm, 0); });
    return reply::Answer;
}

uint32_t dwAjouteRecordSnapShot(stRequest& stCall) {
    return ServeResultSetWrite(stCall, eRESULTWRITE::Add);
}

uint32_t dwModifieRecordSnapShot(stRequest& stCall) {
    return ServeResultSetWrite(stCall, eRESULTWRITE::Modify);
}

uint32_t dwSupprimeRecordSnapShot(stRequest& stCall) {
    return ServeResultSetWrite(stCall, eRESULTWRITE::Delete);
}

uint32_t dwRayeRecordSnapShot(stRequest& stCall) {
    return ServeResultSetWrite(stCall, eRESULTWRITE::CrossOut);
}

/// The client gives up a fill that failed, or goes on with it.
uint32_t dwSetFillingErrorHandled(stRequest& stCall) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    const auto nHandled = stCall.clFields.Read<int32_t>();
    CAccessInUse clUse(stCall, dwReference);
    if (nHandled == 0) byNextExecution(dwReference);
    return reply::Done;
}

const stFunctionRow s_astRows[] = {
    {eFUNCTION::VCreeVue, dwVCreeVue},
    {eFUNCTION::VCreeVueAU, dwVCreeVueAU},
    {eFUNCTION::VExecuteVue, dwVExecuteVue},
    {eFUNCTION::VExecuteVueAU, dwVExecuteVueAU},
    {eFUNCTION::SetFillingErrorHandled, dwSetFillingErrorHandled},
    {eFUNCTION::AjouteRecordSnapShot, dwAjouteRecordSnapShot},
    {eFUNCTION::ModifieRecordSnapShot, dwModifieRecordSnapShot},
    {eFUNCTION::SupprimeRecordSnapShot, dwSupprimeRecordSnapShot},
    {eFUNCTION::RayeRecordSnapShot, dwRayeRecordSnapShot},
    {eFUNCTION::VExecuteRequeteSQLSession, dwVExecuteRequeteSQLSession},
    {eFUNCTION::VExecuteRequeteSQLSessionAU, dwVExecuteRequeteSQLSessionAU},
    {eFUNCTION::VExecuteRequeteSession, dwVExecuteRequeteSession},
    {eFUNCTION::GetNewDataAccessFromDataAccess, dwGetNewDataAccessFromDataAccess, eREPLYFORM::Standard, 4},
};

}  // namespace

void ReconnectResultSet(stRequest& stCall, CRZBuffer& clPart, uint64_t qwIdentity) {
    const auto nContext = clPart.Read<uint32_t>();
    clPart.Read<uint32_t>();
    const bool bQuery = clPart.Read<uint32_t>() != 0;
    const std::string sName = sOrEmptyText(clPart.xpszGetString());
    uint32_t dwReference = 0;
    if (bQuery) {
        const std::string sText = sOrEmptyText(clPart.xpszGetString());
        const auto dwMode = clPart.Read<uint32_t>();
        clPart.Read<uint32_t>();
        const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
        const std::lock_guard clLock(pclContext->clGetLock());
        CDataAccess* pclResult = pclContext->clGetContext().pclGetTableManager()->xpclInitUserQuery(
            sName.c_str(), nullptr, dwMode, CAUStringManip(sText.c_str()));
        if (!pclResult || !pclResult->vbSnapShot()) xThrowInvalidMessage(stCall.clPeer.pszGetName());
        stServedAccess stNew;
        stNew.pclAccess = pclResult;
        stNew.bKeptByName = true;
        stNew.sName = sName;
        stNew.sDatabase = stCall.xstSession().sDatabase;
        const stServedAccess& stAdded = pclContext->xstAddAccess(std::move(stNew));
        dwReference = stAdded.dwReference;
        // The client numbers the records as they came, in the order of the result set.
        std::vector<int64_t> allOrder;
        for (pclResult->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord); !pclResult->bGetVEnDehors();
             pclResult->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord))
            allOrder.push_back(pclResult->pclGetCurrentRecord()->llGetRecNum());
        const std::lock_guard clResultSets(g_clResultSetsMutex);
        g_mapResultSets[dwReference].allPushed = std::move(allOrder);
    } else {
        const std::string sSource = sOrEmptyText(clPart.xpszGetString());
        // The names come one a line, which the list of a view accepts as it is.
        const std::string sItems = sOrEmptyText(clPart.xpszGetString());
        const std::string sSort = sOrEmptyText(clPart.xpszGetString());
        if (stCall.clPeer.pclGetForm()->bIsFoncSupported(eFONC_CS::UnicodeConditions)) {
            CAUStringManip clSkipped;
            CKLDSTR sStorage;
            CSerialiseClientServeur::DeserialiseAUStringManip(&clPart, clSkipped, &sStorage);
        }
        const char* pszCondition = clPart.xpszGetString();
        const CAUString sCondition = pszCondition ? CAUString(pszCondition) : CAUString();
        const auto dwOptions = clPart.Read<uint32_t>();
        clPart.Read<uint32_t>();
        dwReference = xstMakeView(stCall, nContext, sName, sSource, sItems, sSort, sCondition, dwOptions, MaxPageSize)
                          .dwReference;
    }
    stCall.clReply.AddPart([&](CRZBuffer& clAnswer) { clAnswer << qwIdentity << dwReference; });
}

uint32_t dwCopyResultSet(CServedContext& clCopy, const stServedAccess& stResultSet) {
    CTableManager& clManager = *clCopy.clGetContext().pclGetTableManager();
    stServedAccess stNew;
    stNew.sName = stResultSet.sName;
    stNew.sDatabase = stResultSet.sDatabase;
    // A query's result that the parent keeps under its name came with the copy of the parent's context, with
    // accesses of its own to the files that it writes through to.
    CDataAccess* pclKept =
        stResultSet.bKeptByName ? clManager.pclGetUserDataAccessIfOpened(stResultSet.sName.c_str()) : nullptr;
    if (pclKept && pclKept->vbSnapShot()) {
        stNew.pclAccess = pclKept;
        stNew.bKeptByName = true;
    } else {
        stNew.pclAccess = pclHeld(clManager.xpclGetNewDataAccess(stResultSet.pclAccess));
    }
    const uint32_t dwSource = stResultSet.dwReference;
    const stServedAccess& stAdded = clCopy.xstAddAccess(std::move(stNew));
    const std::lock_guard clResultSets(g_clResultSetsMutex);
    g_mapResultSets[stAdded.dwReference] = g_mapResultSets[dwSource];
    return stAdded.dwReference;
}

std::span<const stFunctionRow> astResultSetFunctions() {
    return s_astRows;
}
