// The integrity checks of a context's links, which its local table manager switches: for every link, or for one link
// as a file sees it.
#include <memory>
#include <mutex>
#include <string>

#include "access/StatusTable.h"
#include "client/VXSocket.h"
#include "context/Context.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedContext.h"
#include "tablemanager/TableManager.h"

namespace {

/// Runs a change of the checks in the local context of a number, under its lock.
template <class TChange>
uint32_t SwitchChecks(stRequest& stCall, uint32_t nContext, TChange&& fnChange) {
    const std::shared_ptr<CServedContext> pclContext = stCall.clPeer.xpclGetContext(nContext);
    const std::lock_guard clLock(pclContext->clGetLock());
    fnChange(*pclContext->clGetContext().pclGetTableManager());
    return reply::Done;
}

uint32_t dwSetIntegrityCheckToAll(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const auto eStatus = static_cast<eSTATUS>(stCall.clFields.Read<uint32_t>());
    const bool bCheck = stCall.clFields.Read<uint8_t>() != 0;
    return SwitchChecks(stCall, nContext,
                        [&](CTableManager& clManager) { clManager.xbSetIntegrityCheck("*", "*", eStatus, bCheck); });
}

/// The link's two files and their databases name the same link of this database; the last text is the file from
/// which the program sees it, or none for both.
uint32_t dwSetIntegrityCheck(stRequest& stCall) {
    const auto nContext = stCall.clFields.Read<uint32_t>();
    const char* pszLink = stCall.clFields.xpszText();
    const std::string sLink = pszLink ? pszLink : "";
    for (int nText = 0; nText < 6; ++nText) stCall.clFields.xpszText();
    const char* pszSeenFrom = stCall.clFields.xpszText();
    const std::string sSeenFrom = pszSeenFrom ? pszSeenFrom : "";
    const auto eStatus = static_cast<eSTATUS>(stCall.clFields.Read<uint32_t>());
    const bool bCheck = stCall.clFields.Read<uint8_t>() != 0;
    return SwitchChecks(stCall, nContext, [&](CTableManager& clManager) {
        clManager.xbSetIntegrityCheck(sLink.c_str(), pszSeenFrom ? sSeenFrom.c_str() : nullptr, eStatus, bCheck);
    });
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::SetIntegrityCheckToAll, dwSetIntegrityCheckToAll},
    {eFUNCTION::SetIntegrityCheck, dwSetIntegrityCheck},
};

}  // namespace

std::span<const stFunctionRow> astIntegrityFunctions() {
    return gastRows;
}
