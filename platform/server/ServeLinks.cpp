// The links that a client describes between two tables of a database: the local context keeps them, so that its
// writes check and carry out their rules as they would on the disk.
#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "base/Scope.h"
#include "base/XError.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "items/Link.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr uint32_t nSite = 91;
// The message carries each rule as a byte counted from this value: 0 stands for None, and 2 for
// the value two above it.
constexpr int32_t nFirstRule = static_cast<int32_t>(_eVINTEGRITYRULE::None);

/// A session of this connection that has logged in to the database.
const stPeerSession& xstSessionOf(stRequest& stCall, uint32_t dwSession, const char* pszDatabase) {
    const std::shared_ptr<stPeerSession> pstSession = stCall.clPeer.pstFindSession(dwSession);
    // An unknown session number and a session that has not logged in get the same error, so the
    // caller cannot tell them apart.
    if (!pstSession || !pstSession->bValidated)
        xThrowError(family::ServerLink, nSite, err::ServerLinkFailed, stCall.clPeer.pszGetName());
    // The name is optional: null or empty skips the comparison. A given name must match the
    // session's exactly, case included.
    if (pszDatabase && *pszDatabase && pstSession->sDatabase != pszDatabase)
        xThrowError(family::ServerLink, nSite, err::ServerProtocolError, stCall.clPeer.pszGetName());
    return *pstSession;
}

// Turns the false of a link setter into a thrown error. The error is taken by reference, so it is
// seen here as the setter left it.
void xTake(bool bTaken, const CXError& clError) {
    if (!bTaken) xThrowError(&clError);
}

// Fixed fields are read first, then the body, whose first part holds the link. The link is built
// and both sessions are checked before the context is locked, so a request refused on those
// grounds has changed nothing in the context.
uint32_t dwVDecritLiaison(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszPrimaryDatabase = stCall.clFields.xpszText();
    const char* pszForeignDatabase = stCall.clFields.xpszText();
    const auto dwPrimarySession = stCall.clFields.Read<uint32_t>();
    const auto dwForeignSession = stCall.clFields.Read<uint32_t>();
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    if (clParts.nGetNbPartieTotal() < 1) xThrowInvalidMessage(stCall.clPeer.pszGetName());

    const stPeerSession& stPrimary = xstSessionOf(stCall, dwPrimarySession, pszPrimaryDatabase);
    // Both tables lie in one database of this server: a rule cannot reach into another.
    if (xstSessionOf(stCall, dwForeignSession, pszForeignDatabase).sDatabase != stPrimary.sDatabase)
        xThrowError(family::ServerLink, nSite, err::ServerLacksFunction, stCall.clPeer.pszGetName());

    // The reads below follow the order of the message, each one moving the buffer on. A value that
    // is not used must still be read, or the next setter would receive it.
    CRZBuffer& clPart = *clParts.pclGetRZBufferPartie(0, true);
    const auto clLink = MakeRef<CLink>();
    CXError clError;
    xTake(clLink->bSetName(clPart.xpszGetString(), &clError), clError);
    clPart.pszGetString();  // the physical names follow from the descriptions
    xTake(clLink->bSetTablePrimary(clPart.xpszGetString(), &clError), clError);
    xTake(clLink->bSetItemPrimary(clPart.xpszGetString(), &clError), clError);
    clPart.pszGetString();
    xTake(clLink->bSetTableForeign(clPart.xpszGetString(), &clError), clError);
    xTake(clLink->bSetItemForeign(clPart.xpszGetString(), &clError), clError);
    // One statement for each read keeps the order certain: minimum before maximum, primary before
    // foreign. As arguments of a single call, the reads could run in any order.
    xTake(clLink->bSetPrimaryCardinalityMin(clPart.Read<int32_t>(), &clError), clError);
    xTake(clLink->bSetPrimaryCardinalityMax(clPart.Read<int32_t>(), &clError), clError);
    xTake(clLink->bSetForeignCardinalityMin(clPart.Read<int32_t>(), &clError), clError);
    xTake(clLink->bSetForeignCardinalityMax(clPart.Read<int32_t>(), &clError), clError);
    clLink->bSetCardinality(clPart.Read<uint8_t>() != 0);
    // Two bytes follow, the deletion rule's first and then the modification rule's.
    for (const bool bDeletion : {true, false}) {
        const auto eRule = static_cast<_eVINTEGRITYRULE>(nFirstRule + clPart.Read<uint8_t>());
        xTake(bDeletion ? clLink->bSetDeletionRule(eRule, &clError) : clLink->bSetModificationRule(eRule, &clError),
              clError);
    }

    // The lock is declared after the shared pointer, so it is released first, while the context
    // that owns it still exists.
    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    // Both tables go through xKnowTable before the link is described, under the same lock.
    for (const char* pszTable : {clLink->pzGetTablePrimary(), clLink->pzGetTableForeign()})
        xKnowTable(stCall, stPrimary.sDatabase, *pclContext, pszTable);
    pclContext->clGetContext().pclGetTableManager()->xVDecritLiaison(clLink.get());
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VDecritLiaison, dwVDecritLiaison},
};

}  // namespace

// The rows have static storage, so the span stays valid after the return.
std::span<const stFunctionRow> astLinkFunctions() {
    return gastRows;
}
