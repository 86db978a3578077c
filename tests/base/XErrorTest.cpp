#include <gtest/gtest.h>

#include <cerrno>

#include "base/Ansi.h"
#include "base/TString.h"
#include "base/XError.h"

namespace {

/// Its CRZUnknown is not at the start of the object.
struct CAccess : CClasseVideInterface, CRZUnknown {
    CAccess() { dwAddRef(); }
};

struct CForeignError : CXError {
    CForeignError() { __vpszReallocString(&m_pszInternalModule, "other.so"); }
};

std::string sDump(const CXError& clError, eXERROR_INFO dwSections = dump::All) {
    return clError.StringDump(dwSections).pszGet();
}

CXError clWithMessage(const char* pszText) {
    CXError clError;
    clError.AddUserMessage(pszText);
    return clError;
}

CXError clFullError() {
    CXError clError;
    clError.SetUserErrorMessage(70109, "user");
    clError.SetUserErrorCode55(109);
    clError.AddDebugMessage("debug %d", 1);
    clError.SetSystemError(ENOENT);
    clError.SetVMContext("caption", "object", 12, 3);
    clError.SetFunctionName("VAjoute", 2);
    clError.AddInfo(EIT_PATHFIC, "a.fic");
    clError.AddInfoNumber(EIT_RECNUM, -5'000'000'000);
    clError.AddInfoNumber(EIT_NATIVECODE, -7);
    CXError clSubError = clWithMessage("sub");
    clError.AddSubErrorLightNoUserMessage(&clSubError);
    return clError;
}

TEST(XError, ACodeTakesItsIdentifierDetailAndLevelFromItsDefinition) {
    const struct {
        uint32_t nCode, nId, nDetail;
        eERRORLEVEL eLevel;
    } astCases[] = {
        {70001, 3416, 70001, eERRORLEVEL::Fatal},    {70117, 874, 70116, eERRORLEVEL::Fatal},
        {70109, 1893, 70109, eERRORLEVEL::NonFatal}, {73239, 3453, 73239, eERRORLEVEL::NonFatal},
        {73504, 5843, 73504, eERRORLEVEL::Fatal},    {72340, 60001, 72340, eERRORLEVEL::Fatal},
        {73219, 60002, 73219, eERRORLEVEL::Fatal},
    };
    for (const auto& stCase : astCases) {
        const CXError clError("100%s", RuntimeMessage(stCase.nCode));
        EXPECT_EQ(clError.nGetUserErrorCode(), stCase.nCode);
        EXPECT_EQ(clError.nGetErrorId(0), stCase.nId);
        EXPECT_EQ(CXError::nGetRessourceIdFromUserErrorCode(stCase.nCode), stCase.nId);
        EXPECT_EQ(clError.nGetDetailId(), stCase.nDetail);
        EXPECT_EQ(clError.eGetErrorLevel(), stCase.eLevel);
        EXPECT_STREQ(clError.pszGetModName(), "rz140vx.so");
        EXPECT_TRUE(std::string(clError.pszGetDebugMessage()).ends_with("100%s"));
    }
}

TEST(XError, AnUndefinedCodeOrMessageIsNamedInTheDebugText) {
    CXError clError(RuntimeMessage(69999));
    EXPECT_EQ(clError.eGetErrorLevel(), eERRORLEVEL::Fatal);
    EXPECT_EQ(clError.nGetUserErrorCode(), 0u);
    clError.AddUserMessage(RuntimeMessage(1));
    clError.AddDebugMessage(RuntimeMessage(0xFFFFFFFF));
    EXPECT_STREQ(clError.pszGetUserMessage(), "");
    EXPECT_EQ(clError.nNumErrorId(), 1u);
    EXPECT_STREQ(clError.pszGetDebugMessage(),
                 "##(CXError)-Pas de définition d'erreur dans gstErrorDef pour l'identifiant <69999>##\r\n"
                 "##(CXError)-Ressource <1> non chargée##"_ansi);
}

TEST(XError, MessagesAndIdentifiersKeepOneOrder) {
    CXError clError;
    clError.AddUserMessage(err::OpenFailed, "a");
    clError.AddUserMessageNoFormat("");
    clError.AddUserMessage("%s");
    clError.AddUserMessageFirst(err::CreateFailed, CTString("b"));
    EXPECT_FALSE(clError.bIsError());
    clError.ChangeUserErrorMessage(70001, "first");
    EXPECT_STREQ(clError.pszGetUserMessage(),
                 "first\r\nCannot create the file <b>.\r\nCannot open the file <a>.\r\n%s");
    ASSERT_EQ(clError.nNumErrorId(), 2u);
    EXPECT_EQ(clError.nGetErrorId(0), 28140u);
    EXPECT_EQ(clError.nGetErrorId(1), 28139u);
}

TEST(XError, ADebugTextIsOnlyAFormatWhenItHasArguments) {
    CXError clError;
    clError.AddDebugMessage("LIKE '%s%%'");
    clError.AddDebugMessage("<%2$s>%%", 1, "x");
    clError.AddDebugMessageFirst("top");
    clError.AddDebugMessage("%s", "");
    EXPECT_STREQ(clError.pszGetDebugMessage(),
                 "top\r\nLIKE '%s%%'\r\n<x>%\r\n##(CXError)-Message non formaté : <%s>##"_ansi);
}

TEST(XError, ItsOwnTextsMayBeGivenBackToIt) {
    CXError clError = clWithMessage("own");
    clError.AddUserMessage(clError.pszGetUserMessage());
    clError.SetUserErrorMessage(70001, clError.pszGetUserMessage());
    clError.SetUserError(RuntimeMessage(72701), clError.pszGetUserMessage());
    EXPECT_NE(std::string(clError.pszGetUserMessage()).find("own\r\nown"), std::string::npos);
    clError.AddInfo(EIT_SRCFILE, "dir/file");
    clError.AddInfo(EIT_SRCFILE, clError.pszGetInfo(EIT_SRCFILE) + 4);
    EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), "file");
}

TEST(XError, TheSystemTextIsThatOfTheCodeGiven) {
    CXError clError;
    errno = ENOENT;
    clError.SetSystemError(EACCES);
    EXPECT_STREQ(clError.pszGetSystemErrorMessage(), "Permission denied");
    clError.SetSystemError(0);
    EXPECT_STREQ(clError.pszGetSystemErrorMessage(), "");
    clError.SetSystemErrorMessage(5, "step %d", 2);
    EXPECT_EQ(clError.dwGetSystemErrorCode(), 5u);
    EXPECT_STREQ(clError.pszGetSystemErrorMessage(), "step 2");
    clError.SetSystemErrorMessage(err::OpenFailed, std::string_view("%d"));
    EXPECT_EQ(clError.dwGetSystemErrorCode(), 0u);
    EXPECT_STREQ(clError.pszGetSystemErrorMessage(), "Cannot open the file <%d>.");
}

TEST(XError, AnEntryIsReplacedInPlace) {
    CXError clError;
    clError.AddInfo(EIT_ITEMNAME, "old");
    clError.SansTraitementAutomatique();
    clError.AddInfo(EIT_ITEMNAME, "new");
    clError.AddInfo(EIT_ITEMNAME, nullptr);
    clError.AddInfo(static_cast<eERRORINFOTYPE>(34), "ignored");
    clError.SetErreurDroitOnSystemError(EACCES);
    EXPECT_FALSE(clError.bErreurDroit());
    clError.SetSystemError(EACCES);
    clError.SetErreurDroitOnSystemError(EACCES);
    EXPECT_EQ(sDump(clError, dump::Infos), "Further information:\r\nEIT_ITEMNAME : <new>\r\nEIT_XINFO : <3>\r\n");

    clError.SetErreurDroit(false);
    EXPECT_FALSE(clError.bErreurDroit());
    EXPECT_TRUE(clError.bSansTraitementAutomatique());
    clError.DeleteInfo(EIT_ITEMNAME);
    EXPECT_FALSE(clError.bGetInfo(EIT_ITEMNAME, nullptr));
    EXPECT_EQ(clError.nNumInfo(), 1u);
}

TEST(XError, HoldsADataAccessOnlyWithinItsComponent) {
    CAccess clFirst, clSecond;
    CXError clError;
    clError.AddInfo(EIT_DATAACCESS, &clFirst);
    clError.AddInfo(EIT_DATAACCESS, &clSecond);
    clError.AddInfo(EIT_DATAACCESS, &clSecond);
    clError.AddInfo(EIT_CONNECTION, &clFirst);
    EXPECT_EQ(clFirst.dwGetRefCount(), 1u);
    EXPECT_EQ(clSecond.dwGetRefCount(), 2u);
    const void* pConnection = nullptr;
    EXPECT_TRUE(clError.bGetInfo(EIT_CONNECTION, &pConnection));
    EXPECT_EQ(pConnection, &clFirst);
    EXPECT_EQ(CXError(clError).pclGetDataAccess(), &clSecond);

    CForeignError clForeign;
    clForeign.Copy(clError);
    EXPECT_EQ(clForeign.pclGetDataAccess(), nullptr);
    clForeign.LightCopy(&clError);
    EXPECT_EQ(clForeign.nNumInfo(), 1u);
    EXPECT_EQ(clSecond.dwGetRefCount(), 1u);
}

TEST(XError, CopiesMovesAndResetsTakeEveryMember) {
    CXError clSource = clFullError();
    clSource.AddUserMessage(err::OpenFailed, "a");
    clSource.dwAddRef();
    const std::string sFull = sDump(clSource), sEmpty = sDump(CXError());

    CXError clCopy(clSource), clMoved = clFullError();
    EXPECT_EQ(clCopy.dwGetRefCount(), 0u);
    clMoved.LightCopy(&clSource);
    for (CXError* pclError : {&clCopy, &clMoved}) {
        pclError->Copy(pclError);
        pclError->LightCopy(pclError);
        EXPECT_EQ(sDump(*pclError), sFull);
        EXPECT_STREQ(pclError->pszGetTraitmentCaption(), "caption");
        EXPECT_EQ(pclError->nNumErrorId(), 1u);
    }
    clCopy.SetErrorLevel(eERRORLEVEL::None);
    for (const CXError* pclError : {&clCopy, &clSource}) {
        EXPECT_EQ(sDump(*pclError), sEmpty);
        EXPECT_EQ(pclError->nNumErrorId(), 0u);
    }
}

TEST(XError, SubErrorsAccumulateAndOnlyTheFirstSpeaks) {
    CXError clError = clWithMessage("parent"), clOne = clWithMessage("one"), clTwo = clWithMessage("two");
    clError.AddSubError(&clOne);
    clError.AddSubErrorLight(&clTwo);
    EXPECT_STREQ(clError.pszGetUserMessage(), "parent\r\none");
    EXPECT_STREQ(clOne.pszGetUserMessage(), "one");
    EXPECT_STREQ(clTwo.pszGetUserMessage(), "");
    EXPECT_EQ(clError.pclGetSubError(-1), nullptr);
    EXPECT_EQ(clError.pclGetSubError(2), nullptr);

    clError.Copy(clFullError());
    EXPECT_EQ(clError.nGetNbSubError(), 3);
    EXPECT_STREQ(clError.pszGetUserMessage(), "user");
    clError.LightCopy(clError.pclGetSubError(1));
    EXPECT_STREQ(clError.pszGetUserMessage(), "two");
    EXPECT_EQ(clError.nGetNbSubError(), 0);
}

TEST(XErrorDump, ShowsEverySectionInOrder) {
    EXPECT_EQ(sDump(clFullError(), dump::All | dump::SkipEmpty),
              "Module: <rz140vx.so>, version <14.00Icb>\r\n\r\n"
              "Raised in:\r\n<object>, line 12, thread 3\r\nFunction <VAjoute>, syntax 2\r\n\r\n"
              "Level: non-fatal error\r\n\r\nError code: 70109\r\n\r\nCompatibility code: 109\r\n\r\n"
              "System error code: 2\r\n\r\nSystem error message:\r\nNo such file or directory\r\n\r\n"
              "Message:\r\nuser\r\n\r\nDebugging information:\r\ndebug 1\r\n\r\n"
              "Further information:\r\nEIT_PATHFIC : <a.fic>\r\nEIT_RECNUM : <-5000000000>\r\nEIT_NATIVECODE : <-7>"
              "\r\n\r\nDetail identifier: 70109"
              "\r\n\r\n\r\n-------------------------------------- Sub-error 1 --------------------------------------"
              "\r\n\r\n"
              "\r\n\r\nLevel: no error\r\n\r\nError code: 0\r\n\r\nCompatibility code: 0\r\n\r\nMessage:\r\nsub\r\n"
              "\r\n");
}

TEST(XErrorDump, OptionsDropCaptionsAndEmptySections) {
    EXPECT_EQ(sDump(CXError(), dump::Module | dump::UserMessage), "No module\r\n\r\nNo message\r\n");
    EXPECT_EQ(sDump(CXError(), dump::Module | dump::UserMessage | dump::SkipEmpty), "");
    EXPECT_EQ(sDump(clFullError(), dump::UserMessage | dump::NoUserMessageCaption), "user\r\n");
}

}  // namespace
