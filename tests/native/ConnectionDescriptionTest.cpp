/*
 * Checks how a connection description interprets its provider name and its extended information,
 * refuses bad settings and survives serialization. The extended information is one text of
 * keywords: setting it fills the cipher, compression and database settings, and changing the
 * cipher rewrites the same text. The tables pair an input with the state or error code expected
 * from it.
 */
#include <gtest/gtest.h>

#include "host/PropertyNumbers.h"
#include "native/NAVXConnectionDescription.h"
#include "support/Bytes.h"
#include "support/ThrownError.h"
#include "values/Any.h"

namespace {

using Connection = CNAVXConnectionDescription;
using enum eBUFFER_CRYPTMETHOD;

// Case is ignored and extra text after the name is allowed, but a leading space prevents a match.
// The longer name must win: "tavrinoraclelite 2" also begins with "TavrinOracle", yet gives 14 and
// not 3. Unknown and null names both give 2.
TEST(ConnectionDescription, KnowsProvidersByTheStartOfTheirName) {
    const std::pair<const char*, int> astCases[] = {{"tavrinoraclelite 2", 14},
                                                    {"TavrinOracle", 3},
                                                    {"TavrinSQLServerMobile", 15},
                                                    {"TavrinVX7", 1},
                                                    {"TavrinClientServeurVX", 12},
                                                    {" TavrinVX7", 2},
                                                    {"SQLOLEDB", 2},
                                                    {nullptr, 2}};
    for (const auto& [pszName, nProvider] : astCases)
        EXPECT_EQ(static_cast<int>(Connection::eGetMatchingProvider(pszName)), nProvider);
}

// Spaces and tabs around the equals sign are dropped, and a keyword without a value sets nothing,
// as "COMPRESSION TRUE" shows. When both cipher keywords are present, CRYPTAGE decides here. An
// unknown cipher leaves None.
TEST(ConnectionDescription, ReadsTheKeywordsOfTheExtendedInformation) {
    const std::tuple<const char*, eBUFFER_CRYPTMETHOD, bool, bool, const char*> astCases[] = {
        {"initial Catalog = Sales ; COMPRESSION=VRAI", None, true, false, "Sales"},
        {"compression\t= true;db_exist;Initial Catalog", None, true, false, nullptr},
        {"COMPRESSION TRUE;DB_EXIST;ENCRYPTION = fast", HomeMade, false, true, nullptr},
        {"ENCRYPTION=FAST CRYPTAGE=RC5_16", RC5Rounds16, false, false, nullptr},
        {"CRYPTAGE=RC5", None, false, false, nullptr}};
    for (const auto& [pszInfo, eMethod, bCompression, bMustExist, pszDatabase] : astCases) {
        Connection cl;
        cl.xSetConnectionExtendedInfo(pszInfo);
        EXPECT_EQ(std::tuple(cl.eGetCryptMethode(), cl.bGetCompression(), cl.bDatabaseMustExist()),
                  std::tuple(eMethod, bCompression, bMustExist))
            << pszInfo;
        EXPECT_STREQ(cl.pszGetConnectionDefaultDataBase(), pszDatabase);
    }
}

// The keyword already in the text is kept and only its value changes; a bare keyword is removed
// and a new pair added at the end. Finding the keyword puts the text in upper case, while a text
// without it keeps its case. Removing the sole keyword gives null, not an empty text.
TEST(ConnectionDescription, ChangingTheCipherKeepsTheOtherKeywords) {
    const std::tuple<const char*, eBUFFER_CRYPTMETHOD, const char*> astCases[] = {
        {"Compression=VRAI", RC5Rounds16, "Compression=VRAI ENCRYPTION=RC5_16"},
        {"cryptage=rapide x=1", None, " X=1"},
        {"CRYPTAGE = RC5_16;COMPRESSION=VRAI", HomeMade, "CRYPTAGE = FAST;COMPRESSION=VRAI"},
        {"a=1;ENCRYPTION;b=2", HomeMade, "A=1;;B=2 ENCRYPTION=FAST"},
        {"ENCRYPTION=FAST", None, nullptr}};
    for (const auto& [pszBefore, eMethod, pszAfter] : astCases) {
        Connection cl;
        cl.xSetConnectionExtendedInfo(pszBefore);
        cl.SetCryptMethode(eMethod);
        EXPECT_STREQ(cl.pszGetConnectionExtendedInfo(), pszAfter);
    }
}

TEST(ConnectionDescription, RefusesInvalidSettings) {
    Connection cl;
    // Each row holds a property, a value and the expected error code, where 0 means that the value
    // is accepted.
    const int32_t aanCases[][3] = {
        {prop::Access, 2, 0},           {prop::CtAccess, 4, 72302},          {prop::CryptMethod, 33, 0},
        {prop::CryptMethod, 32, 72302}, {prop::CursorOptions, 0x125, 72302}, {prop::CursorOptions, 0x121, 0},
        {prop::Name, 0, 72903}};
    for (const auto& [nProperty, nValue, nCode] : aanCases) {
        CAny clValue;
        CXError clError;
        clValue.SetI4(nValue);
        EXPECT_EQ(cl.bSetProperty(-1, nProperty, &clValue, &clError), nCode == 0);
        EXPECT_EQ(clError.nGetUserErrorCode(), static_cast<uint32_t>(nCode));
    }
    CAny clPassword;
    // The password can be set but not read back, and the refusal must work without an error
    // object.
    EXPECT_FALSE(cl.bGetProperty(-1, prop::Password, &clPassword, nullptr));

    // The provider is set before the database name is tried. The refused name must leave the
    // default database unset.
    cl.xSetConnectionProvider("TavrinClientServeurVX");
    EXPECT_EQ(clThrownBy([&] { cl.xSetConnectionDefaultDatabase("a/b"); }).nGetUserErrorCode(), 73235u);
    EXPECT_EQ(cl.pszGetConnectionDefaultDataBase(), nullptr);
}

TEST(ConnectionDescription, TravelsInItsWireForm) {
    const auto pclSent = CRef<Connection>::Share(
        Connection::xgpclNewNAConnectionDesc("u", nullptr, "s", "", nullptr, eACCESS::None, "DB_EXIST", 4));
    const char* const apszParameters[] = {"p", nullptr};
    pclSent->xSetTabVConnecteParam(apszParameters, 2);
    pclSent->xSetConnectionName(3, "C");
    CRZBuffer clWire;
    pclSent->bSerialize(&clWire);
    EXPECT_EQ(
        strHex({clWire.pbyGetUncodedBuffer(), clWire.dwGetSizeDirect()}),
        strHex(abyFromHex("19 02000000 017500 00 017300 00 00 0144425f455849535400 0100 02000000 ffffffff ffffffff"
                          "04000000 feffffffffffffff 02000000 017000 00 03000000 014300 00000000")));

    // Reading starts at offset 1, past the first byte that bSerialize wrote.
    clWire.Seek(1);
    const auto pclReceived = CRef<Connection>::Share(Connection::pDeserialize(&clWire));
    EXPECT_TRUE(pclReceived->bEquals(pclSent.get()) && pclReceived->bDatabaseMustExist());
    EXPECT_STREQ(pclReceived->pclGetConnectionID()->pszGetIdentificationName(), "3C");

    // The count is stored low byte first, so 2 becomes 0x7F000002, which must be refused.
    clWire.pbyGetUncodedBuffer()[53] = 0x7F;  // the high byte of the number of parameters
    clWire.Seek(1);
    EXPECT_EQ(clThrownBy([&] { Connection::pDeserialize(&clWire); }).nGetUserErrorCode(), 73253u);
}

}  // namespace
