/*
 * Initialises and ends the page library twice for each of several gates, and checks the answers,
 * the recorded message and the moment when the gate is closed. The shop hands out its gate a
 * single time, so the second initialisation has to answer from what the first one found. The
 * library keeps its state between calls, which is why each case balances its two initialisations
 * with two ends before the next case begins.
 */
#include <gtest/gtest.h>

#include "base/XError.h"
#include "component/PageLibrary.h"
#include "host/LibShop.h"

namespace {

struct CGate final : IPageGate {
    void Term() override { ++nEnded; }
    bool bAccepts(const char*, const char*) override { return bWilling; }
    const char* pszGetVersion() override { return pszVersion; }
    const char* pszGetRequiredVersion(const char*) override { return "15.00Aa"; }
    void SetLibShop(ILibShop*) override {}
    IObjetPage* piGetObjetPage(uint32_t) override { return nullptr; }
    void ReleaseObjetPage(IObjetPage*) override {}
    bool bGetPropMultiObj(IObjetPage*, int32_t, CAny*, CXError*) override { return false; }

    bool bWilling = true;
    const char* pszVersion = "14.00Aa";
    int nEnded = 0;
};

struct CShop final : ILibShop {
    int32_t nGetVersion() override { return 10; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }
    // The exchange leaves null behind, so a second request would be told that there is no gate.
    void* pGetInterface(int32_t, int32_t, const char*, CXError*) override { return std::exchange(piGate, nullptr); }
    void* pGetVersionedInterface(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, CXError*) override {
        return nullptr;
    }
    bool bCheckVersion(IStdVersion*, int32_t, int32_t, int32_t, const char*, CXError*) override { return true; }
    void* hGetLibrary(int32_t) override { return nullptr; }
    const char* pszGetLibraryPath(int32_t) override { return "/opt/page"; }

    IPageGate* piGate = nullptr;  ///< Given once.
};

TEST(PageLibrary, ASecondInitialisationAnswersAsTheFirstAndTheLastEndClosesTheGate) {
    // A missing gate makes the library unusable without any message, while an unwilling gate or
    // one that is too old leaves a message. Version 9.00Aa is accepted and 8.00Zz is refused.
    const struct {
        bool bPresent, bWilling;
        const char* pszVersion;
        bool bUsable;
        uint32_t nMessage;
    } astCases[] = {{true, true, "9.00Aa", true, 0},
                    {false, true, "14.00Aa", false, 0},
                    {true, false, "14.00Aa", false, 28117},
                    {true, true, "8.00Zz", false, 28567}};
    for (const auto& stCase : astCases) {
        CGate clGate;
        clGate.bWilling = stCase.bWilling;
        clGate.pszVersion = stCase.pszVersion;
        CShop clShop;
        if (stCase.bPresent) clShop.piGate = &clGate;
        CXError clError;
        EXPECT_EQ(PAGE_bInit(&clShop, &clError), stCase.bUsable);
        EXPECT_EQ(PAGE_bInit(&clShop, &clError), stCase.bUsable);
        EXPECT_EQ(clError.nGetErrorId(0), stCase.nMessage);
        EXPECT_EQ(clError.bIsError(), stCase.nMessage != 0);
        EXPECT_FALSE(PAGE_bPCodeAvailable(1, 1));
        PAGE_Term();
        // Two initialisations were made, so the first end must leave the gate open, even for a
        // gate that was refused.
        EXPECT_EQ(clGate.nEnded, 0);
        PAGE_Term();
        // The flag compares as 1 or 0: a gate that was handed over is closed once, whether it was
        // usable or not.
        EXPECT_EQ(clGate.nEnded, stCase.bPresent);
    }
}

}  // namespace
