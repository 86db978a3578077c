#include "Deployment.h"
#include "launcher/RZExtern.h"
#include "values/TypeCodes.h"

using ScriptMachineTest = CDeployment;

TEST_F(ScriptMachineTest, ACProgramRunsCodeAndReadsAValue) {
    for (const char* pszLibrary : {"rz140vm.so", "rz140vx.so"})
        std::filesystem::create_symlink(BuiltFile(pszLibrary), m_clFolder.sPath(pszLibrary));
    EXPECT_EQ(nRun(BuiltFile("../tests/c_caller")), 0);
    EXPECT_EQ(sOutput(), "0 0 (null)\n0 0 (null) 12.5\n");
}

TEST_F(ScriptMachineTest, GlobalsProceduresAndCommandsAreReached) {
    ASSERT_EQ(nRZInitFromName(BuiltFile("rz140vm.so").c_str(), nullptr), RZ_OK);
    int32_t nValue = 6;
    EXPECT_EQ(nRZEcritVariableKL("x", reinterpret_cast<intptr_t>(&nValue), type::I4), RZ_OK);
    EXPECT_EQ(nRZExecute("x = x * %d function Greet(name) return 'hello ' .. name end", 7), RZ_OK);
    EXPECT_EQ(nRZLitVariableKL("x", reinterpret_cast<intptr_t>(&nValue), type::I4), RZ_OK);
    EXPECT_EQ(nValue, 42);

    EXPECT_EQ(nRZEmpile("Zoé", type::Text), RZ_OK);
    EXPECT_EQ(nRZAppelle("Greet", 0, 0, 0), RZ_OK);
    EXPECT_STREQ(pszRZGetValeurRetour(), "hello Zoé");

    EXPECT_EQ(nRZEvalue("select(3, VReadFirst('Nothing'))"), RZ_OK);
    EXPECT_EQ(nRZGetValeurRetour(), 70114);
    EXPECT_NE(nRZEvalue("error('no luck', 0)"), RZ_OK);
    EXPECT_STREQ(pszRZGetLastError(), "no luck");
    RZTerm();
}
