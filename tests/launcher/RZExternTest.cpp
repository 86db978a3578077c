#include <dlfcn.h>

#include "host/ExternEntries.h"
#include "launcher/Deployment.h"
#include "launcher/RZExtern.h"

namespace {

void* const p = reinterpret_cast<void*>(1);

class RZExternTest : public CDeployment {
protected:
    ~RZExternTest() override { RZTerm(); }

    static int nInit(const char* pszVariant) { return nRZInitFromName(sMachine(pszVariant).c_str(), p); }
    static bool bLoaded(const char* pszVariant) {
        void* hLibrary = dlopen(sMachine(pszVariant).c_str(), RTLD_NOW | RTLD_NOLOAD);
        return hLibrary && dlclose(hLibrary) == 0;
    }
};

TEST_F(RZExternTest, ACProgramRunsCodeAndReadsAValue) {
    EXPECT_EQ(nRun(BuiltFile("../tests/c_caller")), RZ_NO_LIBRARY);
    Install(sMachine("full"), "rz140vm.so");
    EXPECT_EQ(nRun(BuiltFile("../tests/c_caller")), 0);
    EXPECT_EQ(sOutput(), "50 50 failed\n0 0 12.5 12.5\n");
    EXPECT_EQ(sTakeCalls(), "init|.\nnKLEInitEx|14|1|0|0\nnKLEExecute|x = 42\nKLETerm\nterm\n");
}

TEST_F(RZExternTest, AFailedBindingLeavesNothingBehind) {
    EXPECT_EQ(nInit("noproxy"), RZ_MISSING_ENTRY);
    EXPECT_EQ(sTakeCalls(), "init|tests\nnKLEInitEx|14|1|1|0\nKLETerm\nterm\n");
    SetMood("refuse-init");
    EXPECT_EQ(nInit("full"), RZ_MISSING_ENTRY);
    SetMood("fail-run");
    EXPECT_EQ(nInit("full"), 33);
    EXPECT_FALSE(bLoaded("noproxy") || bLoaded("full"));

    EXPECT_EQ(nRZExecute("code"), RZ_NOT_BOUND);
    EXPECT_EQ(nRZGetVM(p), RZ_NOT_BOUND);
    EXPECT_EQ(nRZEvalue("1"), RZ_NOT_BOUND);
    EXPECT_EQ(pRZMTInitThread(), nullptr);
    EXPECT_EQ(nRZGetValeurRetour(), 0);
    EXPECT_EQ(pszRZGetLastError(), nullptr);
}

TEST_F(RZExternTest, OptionalEntriesMayBeMissingAndACallersLibraryStaysLoaded) {
    void* hLibrary = dlopen(sMachine("bare").c_str(), RTLD_NOW);
    ASSERT_EQ(nRZInitFromInstanceEx(hLibrary, p, 6), RZ_OK);
    EXPECT_EQ(nInit("full"), RZ_OK);
    EXPECT_EQ(sTakeCalls(), "init|tests\nnKLEInitEx|14|1|1|6\n");
    EXPECT_EQ(nRZGetVM(p), RZ_MISSING_ENTRY);
    EXPECT_EQ(nRZMessTraduit(p), RZ_MISSING_ENTRY);
    EXPECT_EQ(nRZLitPropSousElem(p, 2, 3, 4), RZ_NOT_BOUND);
    EXPECT_EQ(pRZMTInitThread(), nullptr);
    RZTerm();
    EXPECT_TRUE(bLoaded("bare"));
    dlclose(hLibrary);
}

TEST_F(RZExternTest, ArgumentsReachTheirEntryAndCodeIsNeverCut) {
    ASSERT_EQ(nInit("full"), RZ_OK);
    sTakeCalls();
    EXPECT_EQ(nRZLitPropElemAnyInd2(p, 2, 3, 4, intptr_t{1} << 40), 77);
    nRZSetCallbackNext(p, 2, 3);
    nRZMessTraduit(p);
    nRZEmpileMessTraduitElement(p, 2);
    EXPECT_EQ(nRZExecute("%s", ""), RZ_BAD_TEXT);
    EXPECT_EQ(nRZExecute("%10240d", 1), RZ_BAD_TEXT);
    EXPECT_EQ(sTakeCalls(),
              "nKLELitPropElemAnyInd2|1|2|3|4|1099511627776\nnKLESetCallback|1|2|3\n"
              "nKLEOperation|1|1|0\nnKLEOperation|4|1|2\n");
    EXPECT_EQ(nRZExecute("%10239d", 1), 50);
    RZTerm();
    EXPECT_FALSE(bLoaded("full"));
    EXPECT_EQ(pszRZGetLastError(), nullptr) << "the text lay in the unloaded library";
}

TEST_F(RZExternTest, AThreadContextHasItsOwnRecords) {
    RZSetModule(p);
    ASSERT_EQ(nInit("full"), RZ_OK);
    sTakeCalls();
    void* pMain = pRZGetContexte();
    auto* pstThread = static_cast<STExternContext*>(pRZMTInitThread());
    ASSERT_NE(pstThread, nullptr);
    EXPECT_EQ(pstThread->wVersion, 14);
    EXPECT_EQ(pstThread->wEndMarker, 0xF1F1);

    nRZEvalue("1");
    EXPECT_EQ(pRZSetContexte(pstThread), pMain);
    nRZEvalue("5000000000");
    EXPECT_EQ(pRZSetContexte(nullptr), pstThread);
    EXPECT_EQ(i64RZMTGetValeurRetour(nullptr), 1);
    EXPECT_EQ(i64RZMTGetValeurRetour(pstThread), 5000000000);

    pRZSetContexte(pstThread);
    RZMTTermThread(pstThread);
    EXPECT_EQ(pRZGetContexte(), pMain);
    EXPECT_EQ(sTakeCalls(), "nKLEOPMT|1|1|0\nnKLEOPMT|2147483648|1|57054\n");
}

}  // namespace
