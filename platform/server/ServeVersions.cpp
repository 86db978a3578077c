// The version counter of a file, which every change moves.
#include "access/DataAccess.h"
#include "client/VXSocket.h"
#include "platform/server/Families.h"
#include "platform/server/ServedAccess.h"

namespace {

uint32_t dwVVersion(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    stCall.clFields.Read<uint32_t>();  // the client's own value, which the answer replaces
    stCall.Out(clUse.clGet().xnVVersion());
    return reply::Done;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VVersion, dwVVersion, eREPLYFORM::Standard, sizeof(uint32_t)},
};

}  // namespace

std::span<const stFunctionRow> astVersionFunctions() {
    return gastRows;
}
