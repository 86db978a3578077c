#include <gtest/gtest.h>

#include "base/Ansi.h"
#include "launcher/ParametreExecution.h"
#include "support/TempFolder.h"

TEST(ParametreExecutionTest, IsNamedAfterTheProgram) {
    CParametreExecution clParameters;
    EXPECT_EQ(clParameters.nLitEntierSection("S", "K", 7), 0);
    EXPECT_FALSE(clParameters.bEcritEntier("K", 7));
    for (const char* pszProgram : {"/opt/v1.2/Mon café"_ansi, "/opt/v1.2/Mon café.bin"_ansi}) {
        clParameters.Initialise(pszProgram);
        EXPECT_STREQ(clParameters.pszGetNomPhysiqueComplet(), "/opt/v1.2/Mon café.QX"_ansi);
        EXPECT_STREQ(clParameters.pszGetNomStandardApplication(), "Mon café"_ansi);
        EXPECT_STREQ(clParameters.pszGetNomApplication(), "MONCAFE");
    }
}

TEST(ParametreExecutionTest, ReadsWhatItWroteAndFallsBackToTheSecondKey) {
    const CTempFolder clFolder;
    CParametreExecution clParameters;
    clParameters.Initialise(clFolder.sPath("shop").c_str());
    EXPECT_FALSE(clParameters.bDisponible());
    ASSERT_TRUE(clParameters.bEcritEntierSection("S", "zero", 0) && clParameters.bEcritChaine("empty", "") &&
                clParameters.bEcritEntier("port", -49));
    EXPECT_TRUE(clParameters.bDisponible());

    EXPECT_EQ(clParameters.nLitEntierSectionML("S", "zero", "", "port", 1), 0);
    EXPECT_EQ(clParameters.nLitEntierML("missing", "port", 1), -49);
    EXPECT_EQ(clParameters.nLitEntierML("missing", "too", 1), 1);
    char szValue[16];
    EXPECT_EQ(clParameters.nLitChaineML("empty", "port", "default", szValue, sizeof szValue), 3);
    EXPECT_STREQ(szValue, "-49");
}
