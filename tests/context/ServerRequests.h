// What the tests of the administration commands share: the bytes of requests and what a command gives back.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "base/LittleEndian.h"
#include "base/RZBuffer.h"
#include "client/Capabilities.h"
#include "client/Functions.h"
#include "client/SerializeRPC.h"
#include "context/Context.h"
#include "support/PeerSession.h"
#include "support/ScriptedPeer.h"
#include "support/ServerContext.h"

using F = eFUNCTION;

inline Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
inline Bytes b(int nValue) {
    return {static_cast<uint8_t>(nValue)};
}
/// A text as a request carries it; null is a zero length.
inline Bytes t(const char* pszText) {
    return pszText ? abyBlock(abyText(pszText)) : w(0);
}

const stCapabilities stPlain{};
/// Every function, with errors in their plain form.
const stCapabilities stEvery = [] {
    stCapabilities stResult = stCapabilities::s_stFirst();
    for (const eFONC_CS eField : {eFONC_CS::ErrorOrigin, eFONC_CS::ErrorContext, eFONC_CS::StringFlags})
        stResult.Set(eField, false);
    return stResult;
}();

/// What one command answers: its truth value, then its out values as text.
struct stOutcome {
    bool bResult;
    std::string strOut;
    bool operator==(const stOutcome&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const stOutcome& st) {
    return os << st.bResult << " " << st.strOut;
}

/// A command, the request that it sends, the reply that it gets and what it gives back.
struct stRow {
    const char* pszName;
    const stCapabilities& stServer;
    std::function<stOutcome(CContext&)> fnCommand;
    F eFunction;
    Bytes abyRequest;
    Bytes abyReply;  ///< the fields before the standard end
    uint32_t dwResult;
    stOutcome stExpected;
};

/// Runs commands against servers that answer as rows say.
class CServerRequestsTest : public CServerContextTest {
protected:
    /// Runs the row on a server of its own under the connection "Cnx", and gives that server: the command must give
    /// back what the row expects, after sending the request that it names.
    CScriptedPeer& clRun(const stRow& stCase) {
        CScriptedPeer& clPeer = clServer("Cnx", stCase.stServer);
        clPeer.Answer(stCase.eFunction, stCase.abyReply + abyStandardReply(stCase.dwResult));
        EXPECT_EQ(stCase.fnCommand(*m_pclContext), stCase.stExpected) << sError();
        const stPeerFrame stRequest = clPeer.astReceived().back();
        EXPECT_EQ(stRequest.nFunction, static_cast<int16_t>(stCase.eFunction));
        EXPECT_EQ(strHex(stRequest.abyBody), strHex(stCase.abyRequest));
        return clPeer;
    }
};

/// The text out of a command, freed.
inline stOutcome stText(CContext& clContext, bool bResult, char* pszText) {
    std::string strOut = pszText ? "[" + std::string(pszText) + "]" : "[null]";
    clContext.FreeMemory(reinterpret_cast<void**>(&pszText));
    return {bResult, strOut};
}

template <class TCommand>
std::function<stOutcome(CContext&)> fnListOf(TCommand fnCommand) {
    return [fnCommand](CContext& clContext) {
        char* pszText = nullptr;
        const bool bResult = fnCommand(clContext, &pszText);
        return stText(clContext, bResult, pszText);
    };
}

/// Whether the peer received anything beyond what opens a session.
inline bool bAnythingAsked(CScriptedPeer& clPeer) {
    for (const int nFunction : clPeer.anFunctionsReceived())
        if (nFunction != static_cast<int>(F::CheckVersion) && nFunction != static_cast<int>(F::InitConnection) &&
            nFunction != static_cast<int>(F::ValidateConnection))
            return true;
    return false;
}

/// A value as the client's messages carry it.
inline Bytes abyValue(const CAny& clValue) {
    CRZBuffer clBuffer;
    CSerializeRPC::bSerializeCAny(&clBuffer, &clValue, 0);
    return abyContentOf(clBuffer);
}
inline CAny clText(const char* pszText) {
    CAny clValue;
    clValue.__SetType(type::AnsiString);
    clValue.clGetDSTR() = CKLDSTR(pszText);
    return clValue;
}
