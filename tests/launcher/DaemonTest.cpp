#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include "launcher/Daemon.h"
#include "launcher/Deployment.h"
#include "launcher/ServerMain.h"

namespace fs = std::filesystem;

namespace {

const std::string Start = "init|app\nlibrary|shop.RZL|0\ndata|.\nset|1001|-1\nset|1028|0\nservice|default.rzp\n";
const std::string End = "set|1012|0\nterm\n";

/// The test adopts the daemons that it starts, and so learns their exit codes.
class DaemonTest : public CDeployment {
protected:
    void SetUp() override {
        ASSERT_EQ(access("/var/run", W_OK), 0) << "PID files need write access to /var/run";
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        Install(sMachine("full"), "app/rz140vm.so");
    }

    void TearDown() override {
        if (m_nDaemon > 0 && waitpid(m_nDaemon, nullptr, WNOHANG) == 0) kill(m_nDaemon, SIGKILL);
        while (wait(nullptr) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        unlink(m_sPIDFile.c_str());
    }

    void Launch() { ASSERT_EQ(nRun("app/shop.bin -service " + m_sName), 0); }

    void AwaitPIDFile() {
        for (int n = 0; n < 20000 && m_nDaemon <= 0; ++n, usleep(1000)) m_nDaemon = atoi(sReadFile(m_sPIDFile).c_str());
        ASSERT_GT(m_nDaemon, 0);
    }

    /// The highest exit code among the next processes to end. A launch leaves two: the go-between and the daemon.
    static int nReap(int nProcesses) {
        int nHighest = 0;
        for (int nStatus = 0; nProcesses-- > 0 && wait(&nStatus) > 0;)
            nHighest = std::max(nHighest, WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 1000);
        return nHighest;
    }

    const std::string m_sName = "vardex-" + fs::path(m_clFolder.sPath()).filename().string();
    const std::string m_sPIDFile = "/var/run/" + m_sName + ".pid";
    pid_t m_nDaemon = 0;
};

TEST_F(DaemonTest, DetachesRefusesASecondInstanceAndEndsOnSigterm) {
    std::ofstream(m_sPIDFile) << "a stale and much longer content\n";
    Launch();
    ASSERT_NO_FATAL_FAILURE(AwaitPIDFile());
    const std::string sDaemon = std::to_string(m_nDaemon);
    EXPECT_EQ(sReadFile(m_sPIDFile), sDaemon + "\n");
    EXPECT_EQ(sTakeCalls(), Start);
    EXPECT_NE(getsid(m_nDaemon), getsid(0));
    EXPECT_NE(getsid(m_nDaemon), m_nDaemon);
    EXPECT_EQ(fs::read_symlink("/proc/" + sDaemon + "/cwd"), "/tmp");
    for (const char* pszStream : {"0", "1", "2"})
        EXPECT_EQ(fs::read_symlink("/proc/" + sDaemon + "/fd/" + pszStream), "/dev/null");

    Launch();
    EXPECT_EQ(nReap(3), 255);
    EXPECT_EQ(sTakeCalls(), Start + "stop\n" + End);
    EXPECT_EQ(sReadFile(m_sPIDFile), sDaemon + "\n");

    kill(m_nDaemon, SIGTERM);
    EXPECT_EQ(nReap(1), 0);
    EXPECT_EQ(sTakeCalls(), "stop\n" + End);
    EXPECT_FALSE(fs::exists(m_sPIDFile));
}

TEST_F(DaemonTest, EndsOnTheStopCallbackWithoutCallingTheMachineAgain) {
    SetMood("stop-on-request");
    Launch();
    ASSERT_NO_FATAL_FAILURE(AwaitPIDFile());
    m_clFolder.sWrite("record.stop", "");
    EXPECT_EQ(nReap(2), 0);
    EXPECT_EQ(sTakeCalls(), Start);
    EXPECT_FALSE(fs::exists(m_sPIDFile));
}

TEST_F(DaemonTest, DoesNotStayWhenTheMachineRefusesTheService) {
    SetMood("fail-run");
    Launch();
    EXPECT_EQ(nReap(2), 255);
    EXPECT_EQ(sTakeCalls(), Start + End);
    EXPECT_FALSE(fs::exists(m_sPIDFile));
}

TEST(ServiceUserTest, ReceivesItsDirectoryWhateverItsName) {
    const passwd* pstNobody = getpwnam("nobody");
    ASSERT_EQ(geteuid(), 0u) << "only the superuser can change user";
    ASSERT_NE(pstNobody, nullptr);
    const uid_t nNobody = pstNobody->pw_uid;
    const CTempFolder clFolder;
    const std::string sFile = clFolder.sWrite("a b;touch injected/inner/file", "");
    const fs::path clInner = fs::path(sFile).parent_path();
    chmod(clInner.c_str(), 0);

    struct CService : CServerMain {
        bool vbGetOwnDirectory(char* pszDirectory) override { return strcpy(pszDirectory, "a b;touch injected"); }
    };
    const pid_t nChild = fork();
    if (nChild == 0) {
        fs::current_path(clFolder.sPath());
        CService clService;
        gpclServiceImp = &clService;
        clService.pclGetLogger()->bSetMode(ILogger::eMODE::File, "log");
        const bool bChanged = !bChangeUser(-1, "no%such") && bChangeUser(-1, "nobody");
        _exit(bChanged && getuid() == nNobody && setuid(0) != 0 ? 0 : 1);
    }
    int nStatus = -1;
    waitpid(nChild, &nStatus, 0);
    EXPECT_EQ(nStatus, 0);
    struct stat stInner {};
    stat(clInner.c_str(), &stInner);
    EXPECT_EQ(stInner.st_uid, nNobody);
    EXPECT_EQ(stInner.st_mode & 0777, 0700U);
    EXPECT_FALSE(clFolder.bHas("injected"));
    EXPECT_NE(clFolder.sRead("log").find("no%such"), std::string::npos);
}

TEST(LoggerTest, AddsTheSystemErrorAndNeverFormatsTwice) {
    const CTempFolder clFolder;
    CLogger clLogger;
    clLogger.bSetMode(ILogger::eMODE::File, clFolder.sPath("log").c_str());
    errno = ENOENT;
    clLogger.AddLogSystemError("open %s", "%s%n");
    clLogger.bSetMode(ILogger::eMODE::None);
    clLogger.AddLog(ePRIORITY::Critical, "dropped");
    EXPECT_EQ(clFolder.sRead("log"), "open %s%n , error 2, No such file or directory\n");
}

}  // namespace
