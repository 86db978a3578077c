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

stFunctionRow stRowOfUnserved(int16_t nFunction) {
    const auto eFunction = static_cast<eFUNCTION>(nFunction);
    if (bHasNoReply(nFunction)) return {eFunction, nullptr, eREPLYFORM::None};
    // The client reads these shapes whatever the result, so that an error reply must have them too: one byte alone,
    // or the fields that come before the message, each number as zeros and each text null.
    using enum eFUNCTION;
    switch (eFunction) {
    case FichierExistOnDisk:
    case SetVNbEssais:
    case AutoIndexing: return {eFunction, nullptr, eREPLYFORM::Byte};
    case GetThumb: return {eFunction, nullptr, eREPLYFORM::StatusFirst, 4};
    case DataBaseListNoSession:
    case CheckRZL:
    case VVersion:
    case GetGenerationNumber:
    case VListeLiaison:
    case DataBaseList:
    case TableList:
    case GetStatTime:
    case GetNewDataAccessFromDataAccess:
    case GetReindexationInProgress:
    case VPriority: return {eFunction, nullptr, eREPLYFORM::Standard, 4};
    case VRecordInfo:
    case VVerifieIndex: return {eFunction, nullptr, eREPLYFORM::Standard, 8};
    case VCopieFichierInitServeurSrc: return {eFunction, nullptr, eREPLYFORM::Standard, 20};
    case VCopieFichierInitServeurSrc2: return {eFunction, nullptr, eREPLYFORM::Standard, 24};
    default: return {eFunction, nullptr};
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
