// The numbers of the functions that a client and a server call on each other, and the results that they give.
#pragma once

#include <cstdint>

/// What a client calls on a server. Those from 1000 on belong to a session, the others to the connection.
enum class eFUNCTION : int16_t {
#define FUNCTION(number, name, operation, wait) name = number,
#include "client/Functions.def"
#undef FUNCTION
};

/// What a server calls on a client, with the same two levels.
enum class eCLIENTFUNCTION : int16_t {
    NotificationFromServer = 0,
    AddPageToSnapShot = 1,
    GetPageIdAndCurrentPosition = 2,
    GetVXSessionId = 3,
    GetTableDesc = 4,
    TableNameExists = 5,
    ErrorDuringThreadFilling = 6,
    GetContextInitialState = 7,
    GetDBNamePhysicalName = 8,
    GaugeRefreshValue = 9,
    GaugeRefreshMin = 10,
    GaugeRefreshMax = 11,
    GaugeRefreshAll = 12,
    ActionClient = 13,
    StopServerNotifAsync = 14,

    GetBlock = 1000,
    WriteBlock = 1001,
    GetBlockFromOtherServer = 1002,
    AddBlockToMemo = 1003,
    GetMemoBlock = 1004,
    CreateMemoForSnapShot = 1005,
    AddBlockToMemoSnapShot = 1006,
    StopServerNotif = 1007,
    MakeTableDescriptionArray = 1008,
    GetPasswordList = 1009,
    GetCachePageLimit = 1010,
    AddLogBlock = 1011,
    GetRZLBlock = 1012,
    SendRZLBlock = 1013,
    TransfertVMCommand = 1014,
    TransfertVMCommandWithRet = 1015,
    AddPageToSnapShotSession = 1016,
};

template <class TFunction>
constexpr bool bIsSessionLevel(TFunction eFunction) {
    return static_cast<int16_t>(eFunction) >= 1000;
}

/// The result of a call, in either direction.
namespace reply {
inline constexpr uint32_t NotDone = 0;
inline constexpr uint32_t Done = 1;       ///< for a question: yes, or found
inline constexpr uint32_t Answer = 2;     ///< the parts hold the answer
inline constexpr uint32_t Executed = 3;   ///< a query that makes no result set has run
inline constexpr uint32_t Error = 11;     ///< part 0 holds an error
inline constexpr uint32_t Warning = 12;   ///< the answer is followed by an error part
inline constexpr uint32_t LinkLost = 13;  ///< a closing call was not sent
}  // namespace reply
