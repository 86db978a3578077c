/*
 * Loads small libraries through CProxyDll and checks which directory is used, what is reported for
 * the places that failed and how long paths are cut. The fixture makes a private directory the
 * current one, so that a library can be found beside the program, in the current directory or in
 * both. The last test stands apart and checks that a failed initialisation of the execution layer
 * can be asked for again.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/XError.h"
#include "component/Exports.h"
#include "component/ProxyDll.h"
#include "host/Execution.h"

namespace {

namespace fs = std::filesystem;

/// Runs in a private directory that holds two copies of the library that lies beside the test program.
class ProxyDll : public testing::Test {
protected:
    ProxyDll() {
        // mkdtemp writes the final name over the six X in place, so it needs a string that can be
        // changed.
        std::string sTemplate = fs::temp_directory_path() / "vx-proxy-XXXXXX";
        // Links are resolved here so that the directory compares equal to a path built from the
        // current directory.
        m_clHere = fs::canonical(mkdtemp(sTemplate.data()));
        fs::copy(m_clBeside, m_clHere / "test_sibling.so");
        fs::copy(m_clBeside, m_clHere / "only_here.so");
        fs::current_path(m_clHere);
    }
    ~ProxyDll() override {
        // The library goes before its file does, and the current directory is set back before the
        // private one is removed.
        m_clProxy.Unload();
        fs::current_path(m_clStart);
        fs::remove_all(m_clHere);
    }

    // Members are initialised before the constructor's body runs, so this still holds the
    // directory from before the change.
    const fs::path m_clStart = fs::current_path();
    const fs::path m_clBeside = fs::read_symlink("/proc/self/exe").parent_path() / "test_sibling.so";
    fs::path m_clHere;
    CProxyDll m_clProxy;
    CXError m_clError;
    char m_szPath[MAX_PATH] = {};
};

TEST_F(ProxyDll, PrefersTheProgramsDirectoryAndRunsTheLibrarysLife) {
    ASSERT_TRUE(m_clProxy.bLoad("test_sibling.so", &m_clError, nullptr, m_szPath));
    EXPECT_EQ(m_szPath, m_clBeside);
    EXPECT_FALSE(m_clError.bIsError());
    EXPECT_EQ(m_clProxy.m_pfDeclareProxy, nullptr);

    // A second handle keeps the library mapped after Unload. Without it, the procedure fetched
    // below and the log it returns would be gone when they are read.
    void* hKept = dlopen(m_szPath, RTLD_NOW);
    CProxyDll::FnQueryProxy* pfGetLog = m_clProxy.m_pfQueryProxy;
    EXPECT_TRUE(m_clProxy.bInitDLLExecution());
    m_clProxy.TermDLLExecution();
    EXPECT_TRUE(m_clProxy.Unload());
    EXPECT_FALSE(m_clProxy.Unload());
    // The log shows the order of the calls: the library's initialisation at loading, two execution
    // codes, and its end at unloading.
    EXPECT_STREQ(static_cast<char*>(pfGetLog(0)), "init;3985;4875;term;");
    dlclose(hKept);
}

TEST_F(ProxyDll, FallsBackOnTheCurrentDirectoryAndReportsEachPlaceThatFailed) {
    EXPECT_FALSE(m_clProxy.bLoad("nowhere.so", &m_clError));
    EXPECT_EQ(m_clError.nGetUserErrorCode(), 72701u);
    // Two places failed: the first gives the error itself and the second a sub-error.
    EXPECT_EQ(m_clError.nGetNbSubError(), 1);

    m_clError.RAZ();
    EXPECT_TRUE(m_clProxy.bLoad("only_here.so", &m_clError, nullptr, m_szPath));
    EXPECT_EQ(m_szPath, m_clHere / "only_here.so");
    // The load succeeded in the second place, yet the failure of the first one stays reported,
    // this time without a sub-error.
    EXPECT_EQ(m_clError.nGetUserErrorCode(), 72701u);
    EXPECT_EQ(m_clError.nGetNbSubError(), 0);
}

TEST_F(ProxyDll, AGivenDirectoryIsTheOnlyPlaceTried) {
    EXPECT_FALSE(m_clProxy.bLoad("test_sibling.so", &m_clError, (m_clHere / "none").c_str()));
    EXPECT_FALSE(m_clProxy.bLoad("test_sibling.so", nullptr, (m_clHere.string() + std::string(MAX_PATH, '/')).c_str()));
    EXPECT_TRUE(m_clProxy.bLoad("test_sibling.so", nullptr, (m_clHere / "").c_str(), m_szPath));
    // Compared as text, since two paths that differ by a doubled separator compare equal. The
    // directory was given with its final separator and must not get another.
    EXPECT_EQ(std::string(m_szPath), m_clHere.string() + "/test_sibling.so");
}

TEST_F(ProxyDll, RefusesAnotherUsersFileInADirectoryOpenToEveryone) {
    fs::permissions(m_clHere, fs::perms::all);
    // An open directory alone is no reason to refuse: the user's own file is still loaded from it.
    EXPECT_TRUE(m_clProxy.bLoad("only_here.so", nullptr));
    m_clProxy.Unload();
    // Giving the file to another user takes the superuser, as the tests are run.
    ASSERT_EQ(chown("only_here.so", geteuid() + 1, -1), 0) << "only the superuser can give a file away";
    EXPECT_FALSE(m_clProxy.bLoad("only_here.so", nullptr));
    fs::permissions(m_clHere, fs::perms::owner_all);
    // The same file, still owned by another user, loads again once the directory can be written by
    // its owner only. Both conditions are needed for a refusal.
    EXPECT_TRUE(m_clProxy.bLoad("only_here.so", nullptr));
}

TEST_F(ProxyDll, PathsStayWithinTheirBuffers) {
    CProxyDll::SetCheminLib("  /opt/lib\n");
    EXPECT_STREQ(CProxyDll::ms_szCheminLib, "/opt/lib/");
    const std::string sLong(400, 'x');
    CProxyDll::SetCheminLib(sLong.c_str());
    // The text is cut to leave room for the separator: 258 characters, the slash and the
    // terminating zero make 260.
    EXPECT_EQ(CProxyDll::ms_szCheminLib, sLong.substr(0, 258) + "/");

    // The file is found in the first directory, so the second, too long for the buffer, does no
    // harm.
    EXPECT_TRUE(CProxyDll::s_bConstruitCheminDLL(m_szPath, "only_here.so", ".", sLong.c_str()));
    EXPECT_STREQ(m_szPath, "./only_here.so");
    EXPECT_FALSE(CProxyDll::s_bConstruitCheminDLL(m_szPath, "only_here.so", nullptr, "none"));
    // When no directory holds the file, the answer is false but the buffer still receives the bare
    // name.
    EXPECT_STREQ(m_szPath, "only_here.so");
}

TEST(Execution, AFailedInitialisationIsNotRememberedAsDone) {
    // This is a real library, but not one that the initialisation can use, so both calls must fail
    // alike. Had the first been remembered as done, the second would answer otherwise.
    STInfoInitialise stInfo{.hMachine = dlopen("libm.so.6", RTLD_NOW)};
    EXPECT_EQ(Execution(execution::Initialise, &stInfo), 0);
    EXPECT_EQ(Execution(execution::Initialise, &stInfo), 0);
    EXPECT_EQ(Execution(execution::InitialiseTypes, nullptr), 1);
    EXPECT_EQ(Execution(1, nullptr), 0);
    dlclose(stInfo.hMachine);
}

}  // namespace
