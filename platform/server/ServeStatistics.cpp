// The statistics of a table's keys, which the local access computes and keeps, and the bounds of its automatic
// identifiers.
#include <vector>

#include "access/DataAccess.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"

namespace {

/// Every request names the context, which the access reference already implies, then the access and the item.
struct stStatRequest {
    explicit stStatRequest(stRequest& stCall)
        : nContext(stCall.clFields.Read<uint32_t>()),
          clUse(stCall, stCall.clFields.Read<uint32_t>()),
          pszItem(stCall.clFields.xpszText()) {}

    uint32_t nContext;
    CAccessInUse clUse;
    const char* pszItem;
};

uint32_t dwVStatCalcule(stRequest& stCall) {
    stStatRequest stStat(stCall);
    const auto nOptions = stCall.clFields.Read<int32_t>();
    stStat.clUse.clGet().xVStatCalcule(stStat.pszItem, nOptions);
    return reply::Done;
}

uint32_t dwGetStatTime(stRequest& stCall) {
    stStatRequest stStat(stCall);
    stCall.Out(static_cast<uint32_t>(stStat.clUse.clGet().vxlGetStatTime(stStat.pszItem)));
    return reply::Done;
}

uint32_t dwVStatNbDoublon(stRequest& stCall) {
    stStatRequest stStat(stCall);
    stCall.Out(stStat.clUse.clGet().xllVStatNbDoublon(stStat.pszItem));
    return reply::Done;
}

uint32_t dwVStatNbEnr(stRequest& stCall) {
    stStatRequest stStat(stCall);
    stCall.Out(stStat.clUse.clGet().xllVStatNbEnr(stStat.pszItem));
    return reply::Done;
}

/// The part holds the two bounds, each a size and its bytes, after the value marker.
uint32_t dwVStatNbEnrIntervalle(stRequest& stCall) {
    stStatRequest stStat(stCall);
    CSerialiseClientServeur clParts;
    stCall.clFields.xReadBody(&clParts);
    clParts.bDeserialisation();
    if (clParts.nGetNbPartieTotal() < 1) xThrowInvalidMessage(stCall.clPeer.pszGetName());
    CRZBuffer& clBounds = *clParts.pclGetRZBufferPartie(0, false);
    const uint32_t nMin = CSerializeRPC::xdwGetCount(&clBounds, 1);
    const uint8_t* pbyMin = clBounds.xpbyTake(nMin);
    const uint32_t nMax = CSerializeRPC::xdwGetCount(&clBounds, 1);
    const uint8_t* pbyMax = clBounds.xpbyTake(nMax);
    stCall.Out(stStat.clUse.clGet().xllVStatNbEnrIntervalle(stStat.pszItem, pbyMin, static_cast<int>(nMin), pbyMax,
                                                            static_cast<int>(nMax)));
    return reply::Done;
}

/// The lowest and the highest automatic identifier that the file has given, as its header keeps them.
uint32_t dwGetIdAutoBounds(stRequest& stCall) {
    const CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    int64_t llMin = 0;
    int64_t llMax = 0;
    clUse.clGet().vxGetIdAutoBounds(&llMin, &llMax);
    stCall.Out(llMin);
    stCall.Out(llMax);
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VStatCalcule, dwVStatCalcule},
    {eFUNCTION::GetStatTime, dwGetStatTime, eREPLYFORM::Standard, 4},
    {eFUNCTION::VStatNbDoublon, dwVStatNbDoublon, eREPLYFORM::Standard, 8},
    {eFUNCTION::VStatNbEnr, dwVStatNbEnr, eREPLYFORM::Standard, 8},
    {eFUNCTION::VStatNbEnrIntervalle, dwVStatNbEnrIntervalle, eREPLYFORM::Standard, 8},
    {eFUNCTION::GetIdAutoBounds, dwGetIdAutoBounds, eREPLYFORM::Standard, 2 * sizeof(int64_t)},
};

}  // namespace

std::span<const stFunctionRow> astStatisticFunctions() {
    return gastRows;
}
