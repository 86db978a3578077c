/*
 * Tests the component base without a database: which call is current, which language its texts
 * use, how errors and arguments are handled, and the version handshake. ChangeContexteAppel
 * installs a call and returns the one before it, and a variable access nests on the same
 * mechanism. The language is shared by the instances, so tests that change or read it must set it
 * back or start from bInit.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/TString.h"
#include "commands/KLLibrary.h"
#include "component/Exports.h"
#include "component/InformationDLL.h"
#include "support/InertMachine.h"

namespace {

TEST(KLLibrary, NamesTheRunningCommandInTheLanguageOfTheMessages) {
    CKLLibrary clComponent;
    STKLAppel stCall{};
    EXPECT_EQ(clComponent.ChangeContexteAppel(&stCall), nullptr);
    // A zeroed call names the first command, while no call at all gives an empty name.
    EXPECT_STREQ(clComponent._pszGetNomFonction(), "VAjoute");
    CommandeComposante(rescommand::SetLanguage, reinterpret_cast<void*>(1));
    EXPECT_STREQ(clComponent._pszGetNomFonction(), "VAdd");
    // Puts the language back for the tests that follow in this process.
    CommandeComposante(rescommand::SetLanguage, nullptr);
    EXPECT_EQ(clComponent.ChangeContexteAppel(nullptr), &stCall);
    EXPECT_STREQ(clComponent._pszGetNomFonction(), "");
}

TEST(KLLibrary, ALanguageFileLeavesTheLanguageAsItIs) {
    // Starts from the initial language, whatever ran before.
    CKLLibrary::bInit(nullptr);
    CKLLibrary clComponent;
    // Room for seven characters and the zero, so "Moteur VardexSQL" is cut to "Moteur ".
    char szSummary[8];
    clComponent.GetResume(szSummary, sizeof szSummary);
    EXPECT_STREQ(szSummary, "Moteur ");
    clComponent.SetLanguage(5, nullptr);
    clComponent.SetLanguage(CKLLibrary::nFrench, "texts.rzm");
    // The same name in another case does not replace the stored one, as the check of pszFile
    // shows.
    clComponent.SetLanguage(CKLLibrary::nFrench, "TEXTS.rzm");
    clComponent.GetResume(szSummary, sizeof szSummary);
    EXPECT_STREQ(szSummary, "VardexS");
    int32_t nLanguage = 0;
    const char* pszFile = nullptr;
    CKLLibrary::GetLanguage(&nLanguage, &pszFile);
    EXPECT_STREQ(pszFile, "texts.rzm");
    EXPECT_FALSE(clComponent.bFinInitKLL());
}

TEST(KLLibrary, TheSummaryAndTheDescriptionEndTheBufferWithAZero) {
    CKLLibrary::bInit(nullptr);
    CKLLibrary clComponent;
    char szText[32];
    // Filled with a nonzero byte, so that the zero found in the last place must have been written
    // by the call.
    std::memset(szText, 'x', sizeof szText);
    clComponent.GetResume(szText, sizeof szText);
    EXPECT_STREQ(szText, "Moteur VardexSQL");
    EXPECT_EQ(szText[sizeof szText - 1], '\0');

    std::memset(szText, 'x', sizeof szText);
    clComponent.GetDescription(szText, sizeof szText);
    EXPECT_STREQ(szText, "");
    EXPECT_EQ(szText[sizeof szText - 1], '\0');
}

TEST(KLLibrary, AVariableAccessNestsInsideACommand) {
    struct : CKLLibrary {
        void EcritVariable(int32_t nVariable, int32_t) override {
            // During the access the nested call is current, with its 9 parameters.
            EXPECT_EQ(wGetNbParam(), 9);
            if (nVariable == 2) RaiseError(err::LibraryLoadFailed, "x");
        }
    } clComponent;
    // The third field carries the variable's number, so stBad reaches the branch that raises an
    // error.
    STKLAppel stCommand{nullptr, 0, 0, 0, 3}, stGood{nullptr, 0, 1, 0, 9}, stBad{nullptr, 0, 2, 0, 9};
    clComponent.ChangeContexteAppel(&stCommand);
    EXPECT_TRUE(clComponent.bSignaleEcritureVariable(&stGood));
    EXPECT_FALSE(clComponent.bSignaleEcritureVariable(&stBad));
    EXPECT_EQ(clComponent.pclGetError()->nGetUserErrorCode(), 72701u);
    // The outer command is current again, even after the access that failed.
    EXPECT_EQ(clComponent.wGetNbParam(), 3);
    // A null error clears the one held.
    clComponent.RaiseError(nullptr);
    EXPECT_FALSE(clComponent.pclGetError()->bIsError());
}

TEST(KLLibrary, JoinsArgumentsUntilOneGivesNoText) {
    struct : CInertMachine {
        void* pGetParametre(int32_t nArgument, uint32_t, uint32_t, CXError*) override {
            return nArgument <= 3 ? aszTexts[nArgument - 1] : nullptr;
        }
        char aszTexts[3][2] = {"a", "b", "c"};
    } clMachine;
    CKLLibrary clComponent;
    // The low 16 bits of the call word are the argument count, here 3; the 5 above them must not
    // count.
    STKLAppel stCall{&clMachine, 0, 0, 0, 0x50003};
    clComponent.ChangeContexteAppel(&stCall);
    CTString sText;
    EXPECT_TRUE(clComponent._bConcatParam(&sText, 2, ","));
    // Joining starts at argument 2, and the separator precedes each text, the first included.
    EXPECT_STREQ(sText.pszGet(), ",b,c");
    // The component holds the call by address, so the new count applies without installing it
    // again.
    stCall.dwCallWord = 4;
    EXPECT_FALSE(clComponent._bConcatParam(&sText, 4, ","));
    EXPECT_EQ(clComponent.qwGetIDObjetTraitementCourant(), 0u);
}

TEST(Handshake, AnswersKnownCallersAndAcceptsRecentOnes) {
    const struct {
        int32_t nCaller;
        uint32_t dwVersion, dwAnswer;
        // Caller 28 must match 58 exactly, 402 passes with 60, and 401 passes with 1 although the
        // answer is 2. The unknown caller 5 leaves the 77 set below untouched.
        bool bAccepted;
    } astCases[] = {{28, 58, 58, true}, {28, 57, 58, false}, {402, 60, 58, true},
                    {401, 0, 2, false}, {401, 1, 2, true},   {5, 99, 77, false}};
    for (const auto& stCase : astCases) {
        uint32_t dwAnswer = 77;
        EXPECT_EQ(bDLLCompatible(stCase.nCaller, stCase.dwVersion, &dwAnswer), stCase.bAccepted) << stCase.nCaller;
        EXPECT_EQ(dwAnswer, stCase.dwAnswer) << stCase.nCaller;
    }
    EXPECT_EQ(gnIDSQL, 57u);
    EXPECT_EQ(gnIDODH, 60u);
}

}  // namespace
