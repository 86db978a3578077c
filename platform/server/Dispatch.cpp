// The table of the functions that the server serves. Each family lists its rows in its own file.
#include <span>
#include <unordered_map>

#include "client/VXSocket.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/Request.h"
#include "storage/VXError.h"

namespace {

const std::unordered_map<int16_t, const stFunctionRow*>& mapFunctions() {
    static const auto s_mapFunctions = [] {
        std::unordered_map<int16_t, const stFunctionRow*> mapRows;
        for (const std::span<const stFunctionRow> astFamily : aastFamilies())
            for (const stFunctionRow& stRow : astFamily) mapRows[static_cast<int16_t>(stRow.eFunction)] = &stRow;
        return mapRows;
    }();
    return s_mapFunctions;
}

enum class eWAIT { Plain, Pumping, Closing, NoReply };

}  // namespace

const stFunctionRow* pstFindFunction(int16_t nFunction) {
    const auto itRow = mapFunctions().find(nFunction);
    return itRow == mapFunctions().end() ? nullptr : itRow->second;
}

bool bHasNoReply(int16_t nFunction) {
    switch (nFunction) {
#define FUNCTION(number, name, operation, wait) \
    case number:                                \
        return eWAIT::wait == eWAIT::NoReply;
#include "client/Functions.def"
#undef FUNCTION
    default: return false;
    }
}

eREPLYFORM eFormOfUnserved(int16_t nFunction) {
    if (bHasNoReply(nFunction)) return eREPLYFORM::None;
    switch (static_cast<eFUNCTION>(nFunction)) {
    // The client reads one byte of these, and takes any other reply for the answer.
    case eFUNCTION::FichierExistOnDisk:
    case eFUNCTION::SetVNbEssais:
    case eFUNCTION::AutoIndexing: return eREPLYFORM::Byte;
    default: return eREPLYFORM::Standard;
    }
}

stRequest::stRequest(CPeer& clFrom, const stFrameHeader& stFrame, std::shared_ptr<stPeerSession> pstFrom,
                     std::vector<uint8_t>&& abyFrom)
    : clPeer(clFrom),
      stHeader(stFrame),
      pstSession(std::move(pstFrom)),
      abyBody(std::move(abyFrom)),
      clFields(abyBody, clFrom.pszGetName()) {
    clReply.InitSerialisation();
}

stPeerSession& stRequest::xstSession() const {
    if (!pstSession || !pstSession->bValidated)
        xThrowError(family::ServerLink, 1, err::ServerLinkFailed, clPeer.pszGetName());
    return *pstSession;
}

void stRequest::OutText(const char* pszText) {
    CFieldWriter clMeasure;
    clMeasure.Put(pszText);
    const size_t nAt = abyOut.size();
    abyOut.resize(nAt + clMeasure.llGetSize());
    CFieldWriter(abyOut.data() + nAt).Put(pszText);
}
