// The view commands: creation, execution, sort, write-back, emptying and destruction.
#include <cstdio>
#include <cstring>

#include "access/SnapShot.h"
#include "access/SnapShotJoin.h"
#include "analysis/TableDesc.h"
#include "base/ManipAUB.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/SnapShotVXClient.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Marks an error in the options of a view; the next number marks a missing link to the server in
// __xpclCreeVueServeur.
constexpr uint32_t ViewOptionsSite = 24;
/// The page size of every view that a server computes.
constexpr int32_t ServerViewPageSize = 1000;

}  // namespace

// Takes the first positive size among the caller's, the one held by variable 49, and the default.
// With 0 from the caller and 500 in the variable the result is 500; with 0 in both it is the
// default.
uint32_t CContext::__nCorrectValuePageSize(uint32_t nPageSize) const {
    if (nPageSize > 0) return nPageSize;
    if (m_stConfigRPC.TaillePage > 0) return static_cast<uint32_t>(m_stConfigRPC.TaillePage);
    return _stCONFIGURATIONRPCEX::nDefaultPageSize;
}

bool CContext::bVCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, Text pszCondition,
                         uint32_t dwOptions, uint32_t nPageSize) {
    // The condition is wrapped without being replaced when it is null, as a null condition and an
    // empty one are told apart when a request is sent to a server.
    return __bVCreeVueAU(pszView, pszSource, pszItems, pszSort, CAUStringManip(pszCondition), dwOptions, nPageSize);
}

bool CContext::bVCreeVueAU(Text pszView, Text pszSource, Text pszItems, Text pszSort, STManipAUB stCondition,
                           uint32_t dwOptions, uint32_t nPageSize) {
    return __bVCreeVueAU(pszView, pszSource, pszItems, pszSort, __clTextOf(stCondition), dwOptions, nPageSize);
}

// The two public forms of creation meet here, once their condition has the common type. The view
// is computed either by the server that holds the source or in this process.
bool CContext::__bVCreeVueAU(Text pszView, Text pszSource, Text pszItems, Text pszSort,
                             const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nPageSize) {
    nPageSize = __nCorrectValuePageSize(nPageSize);
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        // Options and name are checked before anything is created, so a refusal leaves nothing to
        // undo.
        xCheckOptions(dwOptions, viewopt::Accepted, ViewOptionsSite);
        // Done once for both branches, which is why the local one is called with bVerifyName
        // false.
        m_clTableManager.xVerifyDescriptionDoesNotExist(pszView);
        // A file of a database server is viewed by that server, unless the source is a view or a query of ours.
        const CDataAccess* pclOpened = m_clTableManager.pclGetUserDataAccessIfOpened(pszSource);
        const bool bLocalSource = pclOpened && (pclOpened->vbSnapShot() || pclOpened->vbQuery());
        // An empty source name falls to the local branch. nPageSize matters only there, since a
        // server view has its fixed size.
        if (pszSource && *pszSource && !bLocalSource && m_clTableManager.bIsClientServeur(pszSource))
            clCommand.SetAccess(__xpclCreeVueServeur(pszView, pszSource, pszItems, pszSort, clCondition, dwOptions));
        else
            clCommand.SetAccess(
                xpclVcreeVueLocal(pszView, pszSource, pszItems, pszSort, clCondition, dwOptions, nPageSize, false));
    });
}

// Has the server create the view first, then builds the access on this side from the reply. On
// success the access is returned open and kept by the table manager; on failure it is closed
// again.
CDataAccess* CContext::__xpclCreeVueServeur(Text pszView, Text pszSource, Text pszItems, Text pszSort,
                                            const CAUStringManip& clCondition, uint32_t dwOptions) {
    CNAVXConnection* pclSession = m_clTableManager.xpclGetVXServer(pszSource, true);
    // No session and a session without a client end in the same error, which names the source.
    CVXClient* pclClient = pclSession ? pclSession->pclGetVXClient() : nullptr;
    if (!pclClient) xThrowError(family::Context, ViewOptionsSite + 1, err::ServerLinkFailed, pszSource);
    const uint32_t dwIdentifier = CTableManager::s_dwNextServerResultSetId();
    // No items means all of them. The server and the access created below are given the same list.
    const Text pszList = pszItems && *pszItems ? pszItems : "*";
    CSerialiseClientServeur clReply(0, 10000);
    uint32_t dwResult = 0;
    // A server that does not know conditions in Unicode gets plain text through the other call.
    // The remaining arguments are the same in both.
    if (pclSession->bIsFoncSupported(eFONC_CS::UnicodeConditions)) {
        dwResult = pclClient->dwVCreeVueAU(pclSession, m_nContextID, pszView, pszSource, pszList, pszSort, clCondition,
                                           static_cast<int32_t>(dwOptions), ServerViewPageSize, &clReply);
    } else {
        // This string must outlive the call that receives its pointer. A null condition is still
        // sent as null, not as an empty text.
        CTString sCondition;
        clCondition.Get(&sCondition);
        dwResult = pclClient->dwVCreeVue(pclSession, m_nContextID, pszView, pszSource, pszList, pszSort,
                                         clCondition.bIsNull() ? nullptr : sCondition.pszGet(),
                                         static_cast<int32_t>(dwOptions), ServerViewPageSize, &clReply);
    }
    // A refusal by the server throws here, before any access exists on this side.
    pclSession->xdwCheck(dwResult, &clReply);
    CDataAccess* pclView = m_clTableManager.xpclGetNewSnapShotClientServeurAndKeepIt(
        pclSession, dwIdentifier, pszView, pszSource, pszSort, static_cast<int>(dwOptions), pszList, &clReply, nullptr,
        nullptr);
    // The table manager keeps the new access, so leaving by an exception would not release it, and
    // the view name would stay taken. The guard acts on an exception only; a normal return leaves
    // the view open.
    const ScopeFail clClose([&] {
        // What the failed creation filled goes first, then the view itself.
        try {
            pclView->xVDetruitVue();
        } catch (const CXError&) {
            // The close below ends it on the server all the same.
        }
        m_clTableManager.CloseDataAccess(pclView);
    });
    // The casts rely on the call above returning a CSnapShotVXClient. Options and registration are
    // both in place before xVCreeVue runs.
    static_cast<CSnapShotVXClient*>(pclView)->SetViewOptions(dwOptions);
    static_cast<CSnapShotVXClient*>(pclView)->Register();
    // The page size is the one sent in the request, so both sides work with equal pages.
    pclView->xVCreeVue(pszSort, clCondition, dwOptions, ServerViewPageSize);
    return pclView;
}

// Creates a view computed in this process. A caller that has already verified the name passes
// bVerifyName false; any other must ask for the check, since a name already described is otherwise
// not noticed here.
CDataAccess* CContext::xpclVcreeVueLocal(Text pszView, Text pszSource, Text pszItems, Text pszSort,
                                         const CAUStringManip& clCondition, uint32_t dwOptions, uint32_t nPageSize,
                                         bool bVerifyName) {
    if (bVerifyName) m_clTableManager.xVerifyDescriptionDoesNotExist(pszView);
    // The reference keeps the source alive while the view is being built from it, and is dropped
    // on each way out.
    const auto pclSource = CRef<CDataAccess>::Share(__xpclGetNewDataAccess(pszSource, nullptr, 0));
    // The source is opened on demand, so the program need not have opened it beforehand.
    if (pclSource->vbNeedOpen(eACCESS::ReadWrite, true)) __xAutoOpen(pclSource.get(), eACCESS::ReadWrite);

    CDataAccess* pclView = m_clTableManager.xpclGetNewSnapShotAndKeepIt(
        pszView, pclSource.get(), nullptr, viewkind::Single, pszItems && *pszItems ? pszItems : "*",
        eLOCALIZATION::Memory, nullptr, nullptr);
    // From here on the table manager keeps the view, so a failure of xVCreeVue, for instance over
    // a wrong condition, has to close it.
    const ScopeFail clClose([&] { m_clTableManager.CloseDataAccess(pclView); });
    pclView->xVCreeVue(pszSort, clCondition, dwOptions, nPageSize);
    return pclView;
}

bool CContext::bVExecuteVue(Text pszView, Text pszCondition) {
    return __bVExecuteVueAU(pszView, CAUStringManip(pszCondition));
}

bool CContext::bVExecuteVueAU(Text pszView, STManipAUB stCondition) {
    return __bVExecuteVueAU(pszView, __clTextOf(stCondition));
}

bool CContext::__bVExecuteVueAU(Text pszView, const CAUStringManip& clCondition) {
    // The commands on an existing view share this shape: find it, name it as the access of the
    // command, then act. The access is set before the work, so the command knows it even if the
    // work throws.
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        // With false the result is used unchecked, so an unknown view has to end in an exception;
        // bVDetruitVue passes true and tests for null instead.
        CDataAccess* pclView = __xpclGetSnapShot(pszView, false);
        clCommand.SetAccess(pclView);
        pclView->xVExecuteVue(clCondition);
    });
}

bool CContext::bVTrieVue(Text pszView, Text pszSort) {
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        CDataAccess* pclView = __xpclGetSnapShot(pszView, false);
        clCommand.SetAccess(pclView);
        pclView->xVTrieVue(pszSort);
    });
}

bool CContext::bVTrieVue_55(Text, uint32_t, bool) {
    // This form never sorted anything.
    const CCriticalScope clSection(m_clTableManager);
    // All three parameters are ignored and the answer is true even for an unknown view. The one
    // effect is that there is no current access afterwards, set under the lock of the table
    // manager.
    __SetCurrentAccess(nullptr);
    return true;
}

bool CContext::bVVueVersFichier(Text pszView) {
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        CDataAccess* pclView = __xpclGetSnapShot(pszView, false);
        clCommand.SetAccess(pclView);
        pclView->xVVueVersFichier();
    });
}

// Acts on the view but does not close it or cancel its description, so the name stays taken until
// bVDetruitVue.
bool CContext::bVEffaceVue(Text pszView) {
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        CDataAccess* pclView = __xpclGetSnapShot(pszView, false);
        clCommand.SetAccess(pclView);
        pclView->xVEffaceVue();
    });
}

bool CContext::bVEffaceVueIndex(Text pszView) {
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        CDataAccess* pclView = __xpclGetSnapShot(pszView, false);
        clCommand.SetAccess(pclView);
        pclView->xVEffaceVueIndex();
    });
}

// Closes a view and frees its name, first here and then on the server if one computed it.
bool CContext::bVDetruitVue(Text pszView) {
    return __bRunCommand(pszView, shape::NonFatal, [&] {
        CDataAccess* pclView = __xpclGetSnapShot(pszView, true);
        // A name that is no view is not an error here.
        if (!pclView) return;
        // The name is copied because the original belongs to the view, which is closed before the
        // last use.
        const CTString sName(pclView->pszGetName());
        // The connection is reached through the view, so it too must be secured before the close.
        // For a view computed here the reference is null, and the cast is made only when the
        // access type proves it right.
        const auto pclServer =
            CRef<CNAVXConnection>::Share(pclView->eGetAccessType() == eDATAACCESSTYPE::ServerSnapShot
                                             ? static_cast<CSnapShotVXClient*>(pclView)->pclGetConnection()
                                             : nullptr);
        m_clTableManager.CloseDataAccess(pclView);
        // Without this the name would still be described, and xVerifyDescriptionDoesNotExist would
        // refuse a new view under it.
        m_clTableManager.bCancelDescription(sName.pszGet());
        if (!pclServer || !pclServer->pclGetVXClient()) return;
        // The server forgets its declaration of the view too.
        CSerialiseClientServeur clBody;
        // An error from the server is thrown after the local view is gone, so a failed command
        // does not mean that the view still exists.
        pclServer->xdwCheck(
            pclServer->pclGetVXClient()->dwAnnuleDeclaration(pclServer.get(), m_nContextID, sName.pszGet(), &clBody),
            &clBody);
    });
}

// Creates a view known by a number. The number written in decimal is its name, so view 12 is
// reached elsewhere as "12". On failure *pnView is 0.
bool CContext::bVCreeVue_55(int32_t* pnView, Text pszSource, Text pszItems, Text pszSort, Text pszCondition,
                            uint32_t dwOptions, uint32_t nPageSize) {
    *pnView = 0;
    const int32_t nView = m_clTableManager.nGetNewSnapshotId();
    // Large enough for any 32 bit number: the longest, -2147483648, takes 11 characters and the
    // final zero.
    char szName[16];
    std::snprintf(szName, sizeof szName, "%d", nView);
    // viewopt::Numbered is added for the caller, who does not have to pass it.
    if (!bVCreeVue(szName, pszSource, pszItems, pszSort, pszCondition, dwOptions | viewopt::Numbered, nPageSize))
        return false;
    *pnView = nView;
    return true;
}

// ---- Views of two sources

CDataAccess* CContext::__xpclGetSourceAccess(Text pszSource) {
    CDataAccess* pclAccess = nullptr;
    // Whatever keeps the source from being found is reported as one error that names it; the
    // original reason is dropped.
    try {
        pclAccess = __xpclGetNewDataAccess(pszSource, nullptr, 0);
    } catch (const CXError&) {
        xThrowError(family::Context, 61, err::MergeSourceUnknown, pszSource ? pszSource : "");
    }
    // Placed after the search, so it covers only a source that was found but could not be opened.
    const ScopeFail clClose([&] { m_clTableManager.CloseDataAccess(pclAccess); });
    if (pclAccess->vbNeedOpen(eACCESS::ReadWrite, true)) __xAutoOpen(pclAccess, eACCESS::ReadWrite);
    return pclAccess;
}

// Creates the access that combines two sources, but does not fill it: the caller still has to call
// xVCreeVue. *ppszFirstItem is read as the wanted item and rewritten with the name of the item
// really used, by which bVFusionneVue then sorts.
CDataAccess* CContext::__xpclGetSnapShotAccess(Text pszView, Text pszFirst, Text pszSecond, Text* ppszFirstItem,
                                               Text pszSecondItem, int32_t nOperation) {
    // Both references are local, so if the second source fails the first is let go as well.
    const auto pclFirst = CRef<CDataAccess>::Share(__xpclGetSourceAccess(pszFirst));
    const auto pclSecond = CRef<CDataAccess>::Share(__xpclGetSourceAccess(pszSecond));
    const char* pszFirstItem = *ppszFirstItem;
    // Without an item the first one of the first source is taken, and a missing second item takes
    // the name of the first. If that item is called NUM and neither is given, both sources are
    // matched on NUM, which the second must then possess.
    if (!pszFirstItem || !*pszFirstItem) pszFirstItem = pclFirst->xpclGetItemData(0u)->pszGetNAME();
    if (!pszSecondItem || !*pszSecondItem) pszSecondItem = pszFirstItem;
    const CItemData* pclFirstItem = pclFirst->xpclGetItemData(pszFirstItem);
    const CItemData* pclSecondItem = pclSecond->xpclGetItemData(pszSecondItem);

    CDataAccess* pclView = m_clTableManager.xpclGetNewSnapShotAndKeepIt(
        pszView, pclFirst.get(), pclSecond.get(), nOperation, nullptr, eLOCALIZATION::Memory,
        pclFirstItem->pszGetNAME(), pclSecondItem->pszGetNAME());
    // A null result means that the operation is not one the table manager can build. The test
    // comes before the guard and the cast, which both need a real access.
    if (!pclView) xThrowError(family::Options, 44, err::InvalidMergeOperation);
    const ScopeFail clClose([&] { m_clTableManager.CloseDataAccess(pclView); });
    auto* pclPair = static_cast<CSnapShotJoin*>(pclView);
    pclPair->xSetSortItem1(pclFirstItem->pszGetNAME());
    pclPair->xSetSortItem2(pclSecondItem->pszGetNAME());
    *ppszFirstItem = pclFirstItem->pszGetNAME();
    return pclView;
}

bool CContext::bVFusionneVue(Text pszView, Text pszFirst, Text pszSecond, int32_t nOperation, Text pszFirstItem,
                             Text pszSecondItem, uint32_t dwOptions, uint32_t nPageSize) {
    // Corrected before the command starts, so a caller may pass 0, as bVCreeVueDeVue_55 does.
    nPageSize = __nCorrectValuePageSize(nPageSize);
    return __bRunCommand(pszView, shape::Current, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, viewopt::Accepted, ViewOptionsSite);
        // Tested by equality, so the value must be exactly one kind: 0, when no kind has that
        // value, or two kinds combined are refused.
        const bool bOneKind = nOperation == viewkind::Union || nOperation == viewkind::UnionEx ||
                              nOperation == viewkind::Intersection || nOperation == viewkind::Subtraction ||
                              nOperation == viewkind::Join;
        if (!bOneKind) xThrowError(family::Options, 44, err::InvalidMergeOperation);
        m_clTableManager.xVerifyDescriptionDoesNotExist(pszView);
        // Only a join is refused on equal names; the other operations accept the same source
        // twice. A null name counts as an empty one.
        if (nOperation == viewkind::Join && std::strcmp(pszFirst ? pszFirst : "", pszSecond ? pszSecond : "") == 0)
            xThrowError(family::Context, 74, err::ViewJoinedWithItself);

        // A local copy, because the call below replaces it with the name of the item really used.
        Text pszItem = pszFirstItem;
        CDataAccess* pclView =
            __xpclGetSnapShotAccess(pszView, pszFirst, pszSecond, &pszItem, pszSecondItem, nOperation);
        // The guard inside __xpclGetSnapShotAccess ended with its return, so the view needs a new
        // one until it has been filled.
        const ScopeFail clClose([&] { m_clTableManager.CloseDataAccess(pclView); });
        // The view is sorted by the matched item and has an empty condition. viewopt::Locking is
        // added whatever the caller asked for.
        pclView->xVCreeVue(pszItem, CAUStringManip(""), dwOptions | viewopt::Locking, nPageSize);
        clCommand.SetAccess(pclView);
    });
}

// The numbered form of bVFusionneVue, in which the kind of operation arrives mixed into the
// options. *pnView is written only on success, whereas bVCreeVue_55 sets it to 0 first.
bool CContext::bVCreeVueDeVue_55(int32_t* pnView, int32_t nFirst, int32_t nSecond, uint32_t dwOptions, Text pszItem) {
    const int32_t nView = m_clTableManager.nGetNewSnapshotId();
    char szName[16];
    char szFirst[16];
    char szSecond[16];
    std::snprintf(szName, sizeof szName, "%d", nView);
    std::snprintf(szFirst, sizeof szFirst, "%d", nFirst);
    std::snprintf(szSecond, sizeof szSecond, "%d", nSecond);
    int32_t nOperation = 0;
    // The options are taken apart in a command of their own so that a wrong combination is
    // reported like any other error. bVFusionneVue then runs as a second command.
    const bool bChecked = __bRunCommand("", shape::Full, [&] {
        for (const int nKind :
             {viewkind::Union, viewkind::UnionEx, viewkind::Intersection, viewkind::Subtraction, viewkind::Join}) {
            // The kinds are tested as bits here. Options of Union and Locking together leave
            // nOperation at Union and dwOptions at Locking alone, so the kind is not mistaken for
            // an option later.
            if (!(dwOptions & static_cast<uint32_t>(nKind))) continue;
            // A second kind in the same options is an error, as one view can carry out only one
            // operation.
            if (nOperation != 0) xThrowError(family::Context, 2, err::InvalidMergeOperation);
            nOperation = nKind;
            dwOptions &= ~static_cast<uint32_t>(nKind);
        }
        // Without any kind the options are dropped, and 0 goes on to bVFusionneVue, whose own test
        // of the operation decides.
        if (nOperation == 0) dwOptions = 0;
    });
    if (!bChecked) return false;
    // The null second item makes both views use the name of the first, and the 0 selects the
    // configured or default page size.
    if (!bVFusionneVue(szName, szFirst, szSecond, nOperation, pszItem, nullptr, dwOptions | viewopt::Numbered, 0))
        return false;
    *pnView = nView;
    return true;
}
