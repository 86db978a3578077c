// The frame, the error and the assistance, through the operations that need no data file.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "context/Context.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/InertMachine.h"

namespace {

// Numbers by which bGetVariableAdresse finds the context's variables.
constexpr int32_t nVError = 9;
constexpr int32_t nVIntegrity = 16;

// The fixture is itself the machine that the assistance calls, so a test queues answers in it and
// reads back the names of the windows that were opened.
class ContextFrame : public testing::Test, public CInertMachine {
protected:
    void SetUp() override {
        // The global manager is set before the context is requested and cleared only after the
        // context is released.
        gpclVXManager = &m_clManager;
        m_pclContext = m_clManager.xpclGetContext();
    }
    void TearDown() override {
        // Zero means that this was the last reference, so a test that left one behind fails here.
        EXPECT_EQ(m_pclContext->nExternalRelease(), 0);
        gpclVXManager = nullptr;
    }

    bool bThreadPrincipal() override { return true; }
    void SetResultReceiver(CAny* pclResult) override { m_pclReceiver = pclResult; }
    // Plays a window that closes at once: it notes the name, runs a command and moves the next
    // queued answer into the receiver that was set beforehand.
    int32_t nOuvreFenetre(const char* pszName, const STResource*, int32_t, HWND, uint32_t, IVXContext*,
                          CXError*) override {
        m_asWindows.emplace_back(pszName);
        // A command given from inside the window must succeed, although the error being assisted
        // has not been tested yet.
        EXPECT_TRUE(bAnyCommand());
        *m_pclReceiver = m_aclAnswers.front();
        m_aclAnswers.pop_front();
        return 0;
    }

    static CXError clError(uint32_t nCode) {
        CXError clResult;
        clResult.SetErrorLevel(eERRORLEVEL::Fatal);
        clResult.SetUserErrorCode(nCode);
        return clResult;
    }
    // The error is taken by value because the context receives a pointer that it can write
    // through; the caller's error stays as it was.
    bool bFailWith(CXError clError) { return m_pclContext->bSetExternalError(&clError); }
    // A command that needs no file. It fails when an error is still waiting to be tested, which is
    // all the tests want of it.
    bool bAnyCommand() { return m_pclContext->bVRAZGroupe(); }
    uint32_t nCode() const { return m_pclContext->pclGetError()->nGetUserErrorCode(); }
    // The result starts at -1, so that a walk that wrote nothing is not mistaken for the 0 that
    // marks the end of the sub-errors.
    int32_t nWalk(_eVERRORPARSE eMode) {
        int32_t nResult = -1;
        EXPECT_TRUE(m_pclContext->bVErreur(&nResult, eMode));
        return nResult;
    }
    // The reference leads to the context's own storage. Writing through it tells the context
    // nothing, so EcritVariable has to follow. It fits only variables that are held as an int32_t.
    int32_t& nVariable(int32_t nNumber) {
        void* pAddress = nullptr;
        EXPECT_TRUE(m_pclContext->bGetVariableAdresse(&pAddress, nNumber));
        return *static_cast<int32_t*>(pAddress);
    }

    CVXManager m_clManager;
    CContext* m_pclContext = nullptr;
    CAny* m_pclReceiver = nullptr;
    // One answer is used up for each window, so a test must queue as many as it will open: taking
    // the front of an empty queue is undefined.
    std::deque<CAny> m_aclAnswers;
    std::vector<std::string> m_asWindows;
};

TEST_F(ContextFrame, AnUntestedErrorFailsTheNextCommandOnly) {
    // Each pair holds an error and the code that the next command fails with if nobody looked at
    // that error. For 70010 the error variable reads 10, the next command fails with 70800 and the
    // one after it passes.
    const uint32_t aanCases[][2] = {{70010, 70800}, {70015, 70801}, {70100, 70802}, {70022, 70803}};
    for (const auto& [nError, nNotTested] : aanCases) {
        EXPECT_FALSE(bFailWith(clError(nError)));
        EXPECT_EQ(nVariable(nVError), static_cast<int32_t>(nError - 70000));
        EXPECT_FALSE(bAnyCommand());
        EXPECT_EQ(nCode(), nNotTested);
        EXPECT_TRUE(bAnyCommand());

        bFailWith(clError(nError));
        // Reading the current error counts as testing it, so the command below passes where it
        // failed above.
        EXPECT_EQ(nWalk(_eVERRORPARSE::Current), static_cast<int32_t>(nError));
        // The integrity variable reads 2 for 70100 and 1 for 70015, where the comparison itself
        // gives the number; for the two other errors it reads 0.
        EXPECT_EQ(nVariable(nVIntegrity), nError == 70100 ? 2 : nError == 70015);
        EXPECT_TRUE(bAnyCommand());
    }
}

TEST_F(ContextFrame, WithErrorsFrozenACommandFailsWithoutRecordingAnything) {
    ASSERT_TRUE(m_pclContext->bSpecial(nullptr, nullptr, nullptr, special::FreezeErrors, 1, nullptr));
    EXPECT_FALSE(bFailWith(clError(70010)));
    // The caller still gets false, so the failure is known, but the context keeps no trace of it.
    EXPECT_FALSE(m_pclContext->bError());
}

TEST_F(ContextFrame, TheWalkOfSubErrorsSurvivesTheRestoringOfAnotherError) {
    bFailWith(clError(70500));
    void* pSaved = nullptr;
    ASSERT_TRUE(m_pclContext->bGetErrorContext(&pSaved));

    CXError clParent = clError(70501);
    for (const uint32_t nSub : {70502, 70503}) {
        const CXError clSub = clError(nSub);
        clParent.AddSubError(&clSub);
    }
    bFailWith(clParent);
    EXPECT_EQ(nWalk(_eVERRORPARSE::First), 70502);
    EXPECT_EQ(nWalk(_eVERRORPARSE::Next), 70503);
    EXPECT_EQ(nWalk(_eVERRORPARSE::Next), 0);
    // The step past 70503 gave 0 and left the walk beyond the end, so going back meets 70503 again
    // and not 70502.
    EXPECT_EQ(nWalk(_eVERRORPARSE::Previous), 70503);

    m_pclContext->SetErrorContext(&pSaved);
    // The walk above belonged to the error that was replaced. The restored one is read from its
    // own main error.
    EXPECT_EQ(nWalk(_eVERRORPARSE::Current), 70500);
    char* pszText = nullptr;
    // The error carries no record number. The request fails without putting an error of its own in
    // the place of 70500.
    EXPECT_FALSE(m_pclContext->bVErreurInfo(&pszText, _eVERRORINFO::RecordNumber));
    EXPECT_EQ(nCode(), 70500u);
}

TEST_F(ContextFrame, TheAnswerOfTheAssistanceDecidesWhatFollows) {
    m_pclContext->AssistanceInit(this, nullptr);
    // Five answers are made and four are filled; the last keeps its default state to play a window
    // that gave no value.
    m_aclAnswers.resize(5);
    m_aclAnswers[0].SetI4(INT32_MIN);
    m_aclAnswers[1].SetI8(0x80000001);
    m_aclAnswers[2].SetI4(7);
    m_aclAnswers[3].SetText("later");

    EXPECT_FALSE(bFailWith(clError(74011)));
    // A single failure opened two windows: the first answer, 0x80000000, asked for another try,
    // and the second, 0x80000001, gave up. The first comes as a negative 32-bit number and the
    // second as a 64-bit one, and both are understood.
    EXPECT_EQ(m_asWindows, (std::vector<std::string>{"Blocage", "Blocage"}));
    EXPECT_EQ(nCode(), 74011u);
    EXPECT_EQ(nVariable(nVError), 4011);

    // An unknown number, a text and an empty value are three kinds of unusable answer, each with
    // its own error in place of 74011.
    for (const uint32_t nExpected : {70302, 70301, 70303}) {
        EXPECT_FALSE(bFailWith(clError(74011)));
        EXPECT_EQ(nCode(), nExpected);
    }
    m_pclContext->AssistanceTerm();
}

TEST_F(ContextFrame, AWrittenVariableIsBroughtIntoItsRange) {
    // Each row holds a variable, the value written and the value kept. Not every correction goes
    // to the nearest bound: variable 52 keeps 500, but turns 300 into 10000, 0 into 2000 and -1
    // into 30000.
    const int32_t aanCases[][3] = {{49, 0, 100},   {67, 70000, 65535}, {83, 5, 1},       {52, 0, 2000},
                                   {52, 500, 500}, {52, -1, 30000},    {52, 300, 10000}, {78, 99, 0xB00000}};
    for (const auto& [nNumber, nWritten, nKept] : aanCases) {
        nVariable(nNumber) = nWritten;
        m_pclContext->EcritVariable(nNumber);
        EXPECT_EQ(nVariable(nNumber), nKept) << nNumber;
    }
    // The pointer starts out as something other than null, so that the null read below must have
    // been written by the refusal.
    void* pAddress = this;
    EXPECT_FALSE(m_pclContext->bGetVariableAdresse(&pAddress, 94));
    EXPECT_EQ(pAddress, nullptr);
}

TEST_F(ContextFrame, AThreadsCopyTakesTheErrorWhereItIsReadButNotTheFrozenErrors) {
    // Makes the copy that a new thread would receive. The caller has to release it.
    const auto pclCopy = [&] {
        CXError clRefusal;
        auto* pclNew = static_cast<CContext*>(m_clManager.xpclGetCopyOfContext(m_pclContext, &clRefusal));
        EXPECT_NE(pclNew, nullptr);
        return pclNew;
    };
    CXError clParent = clError(70501);
    const CXError clSub = clError(70502);
    clParent.AddSubError(&clSub);
    bFailWith(clParent);
    EXPECT_EQ(nWalk(_eVERRORPARSE::First), 70502);
    CContext* pclFirst = pclCopy();
    int32_t nCopied = 0;
    ASSERT_TRUE(pclFirst->bVErreur(&nCopied, _eVERRORPARSE::Current));
    // The original had walked to its first sub-error, and the copy stands at the same place
    // instead of starting at the main error.
    EXPECT_EQ(nCopied, 70502);
    ASSERT_TRUE(pclFirst->bVErreur(&nCopied, _eVERRORPARSE::Main));
    EXPECT_EQ(nCopied, 70501);
    EXPECT_EQ(pclFirst->nExternalRelease(), 0);
    // The copy moved to its main error above, which must not move the walk of the original.
    EXPECT_EQ(nWalk(_eVERRORPARSE::Current), 70502);

    // Only the context that froze its errors keeps them.
    ASSERT_TRUE(m_pclContext->bSpecial(nullptr, nullptr, nullptr, special::FreezeErrors, 1, nullptr));
    CContext* pclSecond = pclCopy();
    CXError clOwn = clError(70503);
    EXPECT_FALSE(pclSecond->bSetExternalError(&clOwn));
    EXPECT_EQ(pclSecond->pclGetError()->nGetUserErrorCode(), 70503u);
    EXPECT_FALSE(bFailWith(clError(70504)));
    EXPECT_FALSE(m_pclContext->bError());
    EXPECT_EQ(pclSecond->nExternalRelease(), 0);
}

TEST_F(ContextFrame, AThreadsCopyTakesTheVariablesButNotTheLastAutomaticIdentifier) {
    constexpr int32_t nVComment = 5, nSQLBase = 31, nSQLLines = 38, nSQLIdAuto = 64;
    // Gives an untyped address, which the caller must cast to the variable's real type: a string
    // for 5 and 31, a 64-bit number for 38 and 64.
    const auto pAddress = [](CContext* pclContext, int32_t nNumber) {
        void* pResult = nullptr;
        EXPECT_TRUE(pclContext->bGetVariableAdresse(&pResult, nNumber));
        return pResult;
    };
    *static_cast<CKLDSTR*>(pAddress(m_pclContext, nVComment)) = "noted";
    *static_cast<CKLDSTR*>(pAddress(m_pclContext, nSQLBase)) = "stock";
    *static_cast<int64_t*>(pAddress(m_pclContext, nSQLLines)) = 12;
    *static_cast<int64_t*>(pAddress(m_pclContext, nSQLIdAuto)) = 41;

    CXError clRefusal;
    auto* pclCopy = static_cast<CContext*>(m_clManager.xpclGetCopyOfContext(m_pclContext, &clRefusal));
    ASSERT_NE(pclCopy, nullptr);
    EXPECT_STREQ(static_cast<CKLDSTR*>(pAddress(pclCopy, nVComment))->pszGetString(), "noted");
    EXPECT_STREQ(static_cast<CKLDSTR*>(pAddress(pclCopy, nSQLBase))->pszGetString(), "stock");
    EXPECT_EQ(*static_cast<int64_t*>(pAddress(pclCopy, nSQLLines)), 12);
    // The original holds 41, but the copy starts from 0, because the identifier belongs to an
    // insertion that the copy did not make.
    EXPECT_EQ(*static_cast<int64_t*>(pAddress(pclCopy, nSQLIdAuto)), 0);
    EXPECT_EQ(pclCopy->nExternalRelease(), 0);
}

}  // namespace
