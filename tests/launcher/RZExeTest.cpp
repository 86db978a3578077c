#include "base/SimpleBuffer.h"
#include "launcher/Deployment.h"
#include "launcher/RZExe.h"
#include "launcher/RechercheVM.h"

using namespace std::literals;

namespace {

class RZExeTest : public CDeployment {
protected:
    /// Finds the record as a build tool does, by its unfilled content.
    void Patch(std::initializer_list<std::pair<size_t, std::string>> fields) {
        std::string sProgram = sReadFile(BuiltFile("RZExe"));
        const size_t nRecord = sProgram.find("rz140vm.so" + std::string(512, '\0') + "default.rzl") - 8;
        for (const auto& [nOffset, sBytes] : fields) sProgram.replace(nRecord + nOffset, sBytes.size(), sBytes);
        m_clFolder.sWrite("app/shop.bin", sProgram);
    }

    /// The folder of the machine that a run used.
    std::string sMachineUsed() {
        EXPECT_EQ(nRun("LD_LIBRARY_PATH=$PWD/loader app/shop.bin"), 42) << sOutput();
        const std::string sCalls = sTakeCalls();
        return sCalls.substr(0, sCalls.find('\n'));
    }
};

TEST_F(RZExeTest, RunsTheApplicationAndReturnsItsExitCode) {
    Install(sMachine("full"), "app/rz140vm.so");
    EXPECT_EQ(nRun("app/shop.bin one 'name=a b'"), 42);
    EXPECT_EQ(sOutput(), "");
    EXPECT_EQ(sTakeCalls(),
              "init|app\nlibrary|shop.RZL|0\ndata|.\nset|1001|-1\nset|1028|0\n"
              "run|5|default.rzp|one name=\"a b\" \nset|1012|0\nterm\n");

    Install(sMachine("bare"), "app/rz140vm.so");
    EXPECT_EQ(nRun("app/shop.bin"), 42);
    EXPECT_EQ(sTakeCalls(), "init|app\nlibrary|shop.RZL|0\nrun|5|default.rzp|\n");
}

TEST_F(RZExeTest, EachRoadToTheMachineComesBeforeTheNext) {
    Patch({{8, "other.so\0"s}});
    Install(sMachine("full"), "loader/other.so");
    Install(sMachine("full"), "common/other.so");
    m_clFolder.sWrite("app/other.conf", "[FRAMEWORK]\nCHEMIN=" + m_clFolder.sPath("common"));
    EXPECT_EQ(sMachineUsed(), "init|loader");

    Patch({{8, "other.so\0"s}, {1120, "\1"}, {811, "\1"}});
    EXPECT_EQ(sMachineUsed(), "init|loader");
    Patch({{8, "other.so\0"s}, {1120, "\1"}});
    EXPECT_EQ(sMachineUsed(), "init|common");

    Install(sMachine("full"), "app/other.so");
    m_clFolder.sWrite("app/shop.QX", "[FRAMEWORK]\nVMPATH=" + m_clFolder.sPath("named/vm.so"));
    EXPECT_EQ(sMachineUsed(), "init|app");
    m_clFolder.sWrite("named/vm.so", "not a library");
    EXPECT_EQ(sMachineUsed(), "init|app");
    Install(sMachine("full"), "named/vm.so");
    EXPECT_EQ(sMachineUsed(), "init|named");

    char szCommon[64];
    ASSERT_TRUE(bConstruitCheminFrameworkCommun(szCommon, sizeof szCommon, "rz140vm.so"));
    EXPECT_STREQ(szCommon, "/usr/local/Norvik/lib/14.0/");
}

TEST_F(RZExeTest, APatchedRecordIsHonoured) {
    Install(sMachine("full"), "app/rz140vm.so");
    const std::string sUnterminatedProject(281, 'p');
    Patch({{530, "some/where/sales.rzl"},
           {791, "\5\0\0\0\1"s},
           {835, sUnterminatedProject},
           {1116, "\3\0\0\0"s},
           {2226, "\xFE\xFF\xFF\xFF"}});
    EXPECT_EQ(nRun("app/shop.bin"), 42);
    EXPECT_EQ(sTakeCalls(), "init|app\nlibrary|sales.rzl|4294967301\ndata|.\nset|1001|3\nset|1028|-2\nrun|5|" +
                                sUnterminatedProject + "|\nset|1012|0\nterm\n");
}

TEST_F(RZExeTest, EveryFailureEndsWithAFailingCodeAndReleasesTheMachine) {
    const struct {
        const char *pszVariant, *pszMood, *pszMessage, *pszLastCalls;
    } astCases[] = {
        {nullptr, "", "Unable to find rz140vm.so librairie.", ""},
        {"full", "refuse-init", "Unable to find rz140vm.so librairie.", "init|app\n"},
        {"noproxy", "", "", "init|app\nset|1012|0\n"},
        {"full", "no-interface", "", "init|app\nset|1012|0\n"},
        {"full", "no-application", "100%s missing application", "library|shop.RZL|0\nset|1012|0\nterm\n"},
        {"full", "fail-run", "<default.rzp> execution failed, return code = 42\n\n", "rzp|\nset|1012|0\nterm\n"},
    };
    for (const auto& stCase : astCases) {
        if (stCase.pszVariant) Install(sMachine(stCase.pszVariant), "app/rz140vm.so");
        SetMood(stCase.pszMood);
        EXPECT_EQ(nRun("app/shop.bin"), 255) << stCase.pszMood;
        EXPECT_NE(sOutput().find(stCase.pszMessage), std::string::npos) << sOutput();
        const std::string sCalls = sTakeCalls();
        EXPECT_TRUE(sCalls.ends_with(stCase.pszLastCalls)) << sCalls;
    }
    for (const char* pszOption : {"x -service", "-SERVICE ../../etc/name"}) {
        EXPECT_EQ(nRun("app/shop.bin "s + pszOption), 255);
        EXPECT_EQ(sTakeCalls(), "");
    }
}

TEST(StoredLibraryTest, IsReadFromTheProgramFileAndChecked) {
    // A stored block: method 0, the number of bytes, then the bytes.
    static constexpr char acBlock[] = "\0\x14\0\0\0the stored library..";
    std::ostringstream clProgram;
    clProgram << std::ifstream("/proc/self/exe").rdbuf();
    const auto llBlock = static_cast<int64_t>(clProgram.view().find({acBlock, sizeof acBlock - 1}));

    const CRZExe clLauncher(nullptr, nullptr, "");
    _stINFODLL stLibrary{};
    stLibrary.abyBytes[522] = 25;
    CSimpleBuffer clOut;
    unsigned nSize = 0;
    ASSERT_TRUE(clLauncher.__bDecompresseDLL(llBlock - 526, stLibrary, &clOut, &nSize));
    EXPECT_EQ(std::string(clOut.pGetBuffer(), clOut.pGetBuffer() + nSize), "the stored library..");

    EXPECT_FALSE(clLauncher.__bDecompresseDLL(llBlock - 520, stLibrary, &clOut, &nSize));
    EXPECT_FALSE(clLauncher.__bDecompresseDLL(std::ssize(clProgram.view()) - 530, stLibrary, &clOut, &nSize));
    EXPECT_FALSE(clLauncher.__bDecompresseDLL(INT64_MAX, stLibrary, &clOut, &nSize));
}

}  // namespace
