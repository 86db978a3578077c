// Views and queries that the server computes for a client, and the pages of records that it pushes to fill them.
//
// A view is made on a local access to its file, and filled only when the client executes it: the client registers
// its result set first, and drops the pages that come before. The pages are pushed while the execution is pending, as
// calls of the client without reply, each numbered from 1 within the execution and marked with its number. Both sides
// count the executions: one more before each execution, and one more when a fill is given up.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "access/DataAccess.h"
#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/RZBuffer.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "client/Capabilities.h"
#include "client/FrameFields.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "items/ObjectTags.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableMemory.h"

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
};

/// By reference, which the server never gives twice.
std::mutex g_clResultSetsMutex;
std::map<uint32_t, stServedResultSet> g_mapResultSets;

stServedResultSet stResultSetOf(uint32_t dwReference) {
    const std::lock_guard clLock(g_clResultSetsMutex);
    return g_mapResultSets[dwReference];
}

uint8_t byNextExecution(uint32_t dwReference) {
    const std::lock_guard clLock(g_clResultSetsMutex);
    return ++g_mapResultSets[dwReference].byExecution;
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
    stCall.clReply.AddPart([&](CRZBuffer& clPart) {
        clPart << uint32_t{0} << uint8_t{0} << uint8_t{0} << stAccess.dwReference << clAccess.vxdwGetCharset();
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

/// Pushes every active record of the result set's table, in the order of their numbers, page after page.
void PushPages(stRequest& stCall, const stServedAccess& stAccess, uint8_t byExecution, uint32_t nPageSize,
               int64_t llFirst) {
    CVXClient* pclForm = stCall.clPeer.pclGetForm();
    auto* pclTable = dynamic_cast<CTableMemory*>(stAccess.pclAccess->pclGetTable());
    if (!pclTable) xThrowError(family::ServerLink, nSite, err::OperationUnavailable);
    std::vector<const CRecord*> apclRecords;
    const int64_t llCount = pclTable->llNbEnrWhileFilling();
    for (int64_t llRecord = llFirst; llRecord <= llCount; ++llRecord) {
        const CRecord* pclRecord = pclTable->pclGetRecord(llRecord);
        if (pclRecord && !pclRecord->bIsDeleted() && !pclRecord->bIsCrossed()) apclRecords.push_back(pclRecord);
    }
    uint32_t dwPage = 0;
    size_t nSent = 0;
    // An empty result still has its last page.
    do {
        const size_t nLines = std::min<size_t>(nPageSize, apclRecords.size() - nSent);
        const bool bMore = nSent + nLines < apclRecords.size();
        CSerialiseClientServeur clPage;
        clPage.InitSerialisation();
        clPage.AddPart([&](CRZBuffer& clLines) {
            for (size_t i = 0; i < nLines; ++i)
                WriteLine(clLines, pclForm, *apclRecords[nSent + i], static_cast<uint32_t>(nSent + i + 1));
        });
        clPage.AddPart([&](CRZBuffer& clHead) {
            clHead << static_cast<int64_t>(nLines) << uint8_t{bMore} << ++dwPage << byExecution;
        });
        clPage.bTermineSerialisation();
        CFieldWriter clMeasure;
        clMeasure.Put(stAccess.dwReference);
        clMeasure.Put(&clPage);
        std::vector<uint8_t> abyBody(clMeasure.llGetSize());
        CFieldWriter clWriter(abyBody.data());
        clWriter.Put(stAccess.dwReference);
        clWriter.Put(&clPage);
        stCall.clPeer.PushToClient(eCLIENTFUNCTION::AddPageToSnapShotSession, stCall.pstSession.get(), abyBody);
        nSent += nLines;
    } while (nSent < apclRecords.size());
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
    if (sView.empty() || sSource.empty()) xThrowInvalidMessage(stCall.clPeer.pszGetName());

    const std::shared_ptr<CServedContext> pclContext = xpclContextOf(stCall, nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    CTableManager& clManager = *pclContext->clGetContext().pclGetTableManager();
    CRef<CTableDesc> pclFetched = xpclFetchDescription(stCall, nContext, sSource.c_str());
    CTableDesc* pclDesc = pclFetched.get();
    pclDesc->AddRef();
    const ScopeExit clRelease([&] { pclDesc->dwRelease(); });
    stServedAccess& stSource = xstOpenAccess(stCall.clPeer, stCall.xstSession().sDatabase, *pclContext,
                                             sSource.c_str(), pclDesc, nullptr, eOPENING::Open, eACCESS::ReadWrite, 0);
    CDataAccess* pclSource = stSource.pclAccess;
    if (pclSource->vbNeedOpen(eACCESS::ReadWrite, true)) pclSource->xVOuvre(eACCESS::ReadWrite, 0, pclSource->pzGetPassword());

    // The served access holds the view: the local context does not keep it under its name.
    CDataAccess* pclView = clManager.xpclGetNewSnapShot(sView.c_str(), pclSource, sItems.empty() ? "*" : sItems.c_str(),
                                                        eLOCALIZATION::Memory);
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
    {
        const std::lock_guard clResultSets(g_clResultSetsMutex);
        stServedResultSet& stResultSet = g_mapResultSets[stAdded.dwReference];
        stResultSet.nPageSize = std::clamp<uint32_t>(nPageSize, 1, MaxPageSize);
        stResultSet.bAddMode = dwOptions & viewopt::Add;
    }
    AnswerResultSet(stCall, stAdded);
    return reply::Answer;
}

uint32_t dwVCreeVue(stRequest& stCall) {
    return ServeViewCreation(stCall, false);
}

uint32_t dwVCreeVueAU(stRequest& stCall) {
    return ServeViewCreation(stCall, true);
}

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
    if (!clView.vbSnapShot()) xThrowError(family::ServerLink, nSite + 1, err::ServerProtocolError, stCall.clPeer.pszGetName());
    const uint8_t byExecution = byNextExecution(dwReference);
    const stServedResultSet stResultSet = stResultSetOf(dwReference);
    const auto* pclTable = dynamic_cast<const CTableMemory*>(clView.pclGetTable());
    const int64_t llBefore = stResultSet.bAddMode && pclTable ? pclTable->llNbEnrWhileFilling() : 0;
    clView.xVExecuteVue(CAUStringManip(sCondition));
    PushPages(stCall, clUse.stGet(), byExecution, stResultSet.nPageSize, llBefore + 1);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << uint8_t{1} << uint8_t{0}; });
    return reply::Answer;
}

uint32_t dwVExecuteVue(stRequest& stCall) {
    return ServeExecution(stCall, false);
}

uint32_t dwVExecuteVueAU(stRequest& stCall) {
    return ServeExecution(stCall, true);
}

/// A second access to the records of a result set, for a merge or a join of the client.
uint32_t dwGetNewDataAccessFromDataAccess(stRequest& stCall) {
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    CAccessInUse clUse(stCall, dwReference);
    CDataAccess& clView = clUse.clGet();
    if (!clView.vbSnapShot()) xThrowError(family::ServerLink, nSite + 2, err::ServerProtocolError, stCall.clPeer.pszGetName());
    CTableManager& clManager = *clUse.clGetContext().clGetContext().pclGetTableManager();
    stServedAccess stNew;
    stNew.pclAccess = clManager.xpclGetNewDataAccess(&clView);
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
    {eFUNCTION::GetNewDataAccessFromDataAccess, dwGetNewDataAccessFromDataAccess, eREPLYFORM::Standard, 4},
};

}  // namespace

std::span<const stFunctionRow> astResultSetFunctions() {
    return s_astRows;
}
