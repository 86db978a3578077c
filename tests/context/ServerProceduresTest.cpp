// Stored procedures run by a server with the program's values, and the debugger attached to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/SimpleBuffer.h"
#include "context/ServerRequests.h"
#include "storage/VXError.h"
#include "support/ServerContext.h"

namespace {

using ServerProcedures = CServerContextTest;

// The same helper fills the parameters and, through abyValue, the bytes expected in the request,
// so both sides hold a value of the same type.
CAny clNumber(uint32_t dwValue) {
    CAny clValue;
    clValue.SetUI4(dwValue);
    return clValue;
}

// The reply is a bit map followed by the values whose bits are set, lowest bit first. Bit 0 stands
// for the result and the next bits for the parameters counted from 1, so 0x81 0x01 announces
// "done", then parameters 7 and 8, which are aclValues[6] and aclValues[7].
TEST_F(ServerProcedures, NewValuesComeBackForTheParametersThatTheMapNames) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    // Nine parameters take a map of two bytes: parameter 7 is bit 7 of the first, parameter 8 bit 0 of the second.
    std::vector<CAny> aclValues;
    for (uint32_t i = 0; i < 9; ++i) aclValues.push_back(clNumber(i));
    clPeer.Answer(F::ExecuteProc, abyStandardReply(2, {Bytes{0x81, 0x01} + abyValue(clText("done")) +
                                                       abyValue(clNumber(70)) + abyValue(clNumber(80))}));
    CAny clResult;
    ASSERT_TRUE(m_pclContext->bVExecuteProcedureAny(&clResult, "Cnx", "Tally", 9, aclValues.data())) << sError();
    EXPECT_STREQ(clResult.clGetDSTR().pszGetString(), "done");
    std::vector<uint32_t> adwAfter;
    for (const CAny& clValue : aclValues) adwAfter.push_back(clValue.Get<uint32_t>());
    // Position 8 is the ninth parameter, whose bit 9 is clear, so it keeps its 8 like the first
    // six.
    EXPECT_EQ(adwAfter, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 70, 80, 8}));
    // The expected request is rebuilt from fresh numbers because aclValues holds 70 and 80 by now.
    // After the count, each parameter is a zero byte and then its value.
    Bytes abyParameters = w(9);
    for (uint32_t i = 0; i < 9; ++i) abyParameters = abyParameters + b(0) + abyValue(clNumber(i));
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(w(m_pclContext->nGetContextID()) + t("Tally") + abyBlock(abyMessage({abyParameters}))));

    // Without a result, the program's value stays.
    clPeer.Answer(F::ExecuteProc, abyStandardReply(2, {Bytes{0x00}}));
    // A map of one zero byte has bit 0 clear, so the call succeeds without touching the 5.
    CAny clKept = clNumber(5);
    ASSERT_TRUE(m_pclContext->bVExecuteProcedureAny(&clKept, "Cnx", "Nothing", 0, nullptr)) << sError();
    EXPECT_EQ(clKept.Get<uint32_t>(), 5u);
    // A call without parameters still sends its count, here 0.
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(w(m_pclContext->nGetContextID()) + t("Nothing") + abyBlock(abyMessage({w(0)}))));
}

// The empty text is a C string (type 18) without the null and machine flags, whatever the program's value held.
TEST_F(ServerProcedures, AProcedureThatCannotRunLeavesAnEmptyText) {
    const auto xExpectEmptyText = [](const CAny& clResult) {
        EXPECT_EQ(clResult.wGetType(), type::Text);
        const char* pszText = nullptr;
        clResult.nGetPCXSTR(&pszText);
        EXPECT_STREQ(pszText ? pszText : "", "");
    };
    // Each call starts from a number with both flags set, so a type or flag left over from before
    // the failure would show.
    const auto clFlagged = [] {
        CAny clValue = clNumber(5);
        clValue.SetFlags(type::NullFlag | type::MachineFlag);
        return clValue;
    };
    CScriptedPeer& clOlder = clServer("Old", stPlain);
    CAny clResult = clFlagged();
    EXPECT_FALSE(m_pclContext->bVExecuteProcedureAny(&clResult, "Old", "Tally", 0, nullptr));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    xExpectEmptyText(clResult);
    EXPECT_FALSE(bAnythingAsked(clOlder));
    // The first call has already turned the value into an empty text, so it is flagged anew before
    // the other variant runs.
    clResult = clFlagged();
    EXPECT_FALSE(m_pclContext->bVExecuteProcedure(&clResult, "Old", "Tally", 0, nullptr));
    xExpectEmptyText(clResult);

    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    // Here the server has the function but answers with an error part. Both variants must pass on
    // its number, 73001, and still empty the result; false picks bVExecuteProcedureAny, true
    // bVExecuteProcedure.
    for (const bool bVariables : {false, true}) {
        clPeer.Answer(F::ExecuteProc, abyStandardReply(11, {abyErrorPart(73001, "Failed.")}));
        clResult = clFlagged();
        EXPECT_FALSE(bVariables ? m_pclContext->bVExecuteProcedure(&clResult, "Cnx", "Tally", 0, nullptr)
                                : m_pclContext->bVExecuteProcedureAny(&clResult, "Cnx", "Tally", 0, nullptr));
        EXPECT_EQ(nError(), 73001u);
        xExpectEmptyText(clResult);
    }
}

// Every request begins with the caller's data as a block. The message after it opens with the mode
// byte, which depends on the overload or method called: 1 for the connection alone, 2 for a
// number, 3 for a filter.
TEST_F(ServerProcedures, ADebuggerAttachesByTheModeThatItsFormNames) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AttacheDebogueur, abyStandardReply(2));
    CSimpleBuffer clData;
    clData.CopyBuffer("\x07", 1);
    const Bytes abyData = abyBlock({7});
    ASSERT_TRUE(m_pclContext->bAttacheDebogueurDirect("Cnx", &clData)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(abyData + abyBlock(abyMessage({b(1)}))));
    // The number travels as eight bytes, lowest first, so 0x0102030405060708 becomes 08 07 06 05
    // 04 03 02 01.
    ASSERT_TRUE(m_pclContext->bAttacheDebogueurDirect("Cnx", 0x0102030405060708ull, &clData)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(abyData + abyBlock(abyMessage({b(2) + abyFromHex("0807060504030201")}))));
    // The four filter texts are told apart by position, so the empty second one is sent too. They
    // go as plain abyText, without the block that t() puts around a text.
    ASSERT_TRUE(m_pclContext->bAttacheDebogueurFiltre("Cnx", "u", "", "app", "m", &clData)) << sError();
    EXPECT_EQ(
        strHex(clPeer.astReceived().back().abyBody),
        strHex(abyData + abyBlock(abyMessage({b(3) + abyText("u") + abyText("") + abyText("app") + abyText("m")}))));
}

}  // namespace
