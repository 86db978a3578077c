// The rights and properties of a server's objects: the texts that are refused before anything is sent, and the
// requests of those that pass.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "context/ServerRequests.h"
#include "storage/VXError.h"
#include "support/ServerContext.h"

namespace {

using ServerRights = CServerRequestsTest;
using L = _eVOBJECTLEVEL;

// Each row is a whole exchange that clRun plays: it scripts the reply, runs the command, then
// compares the outcome and the bytes sent. The level travels as a number, 1 for Server, 2 for
// Database and 4 for File.
TEST_F(ServerRights, RightsAndPropertiesSendTheirCleanedTexts) {
    const stRow astCases[] = {
        {"a value for each right, without the tabs",
         stEvery,
         [](CContext& c) {
             // Three rights take three values by position, F with O, G with N and H with H. The
             // tabs only separate them for the caller, so the request carries "ONH".
             return stOutcome{c.bVModifieDroit("Cnx", "bob", L::Server, "F#G#H#", "O\tN\tH", "", nullptr), ""};
         },
         F::VModifieDroit,
         t("bob") + w(1) + t("F#G#H#") + t("ONH") + t("") + w(0),
         t("done"),
         2,
         {true, ""}},
        {"one value for every right",
         stEvery,
         [](CContext& c) {
             // A single value is sent once and not repeated for each right: "O" stays "O" beside
             // "F#G#H#".
             return stOutcome{c.bVModifieDroit("Cnx", "bob", L::File, "F#G#H#", "O", "", "Client"), ""};
         },
         F::VModifieDroit,
         t("bob") + w(4) + t("F#G#H#") + t("O") + t("") + t("Client"),
         w(0),
         2,
         {true, ""}},
        {"every right may be read",
         stEvery,
         fnListOf([](CContext& c, char** p) {
             // "ALL#" is accepted for reading only; the test below expects it to be refused in a
             // change. The 2 is sent as a word between the rights and the database name.
             return c.bVInfoDroit(p, "Cnx", "staff", L::Database, "ALL#", 2, "stock", nullptr);
         }),
         F::VInfoDroit,
         t("staff") + w(2) + t("ALL#") + w(2) + t("stock") + w(0),
         t("OOH"),
         2,
         {true, "[OOH]"}},
        {"a property of a data file",
         stEvery,
         fnListOf([](CContext& c, char** p) { return c.bVInfoPropriete(p, "Cnx", L::File, "A#", "", "Client"); }),
         F::VInfoPropriete,
         w(4) + t("A#") + t("") + t("Client"),
         t("ann"),
         2,
         {true, "[ann]"}},
        {"the notes of the server",
         stEvery,
         [](CContext& c) {
             // The value of a property is sent as given, and the last argument, the data file,
             // goes as a zero length at the Server level.
             return stOutcome{c.bVModifiePropriete("Cnx", L::Server, "F#", "kept", "", ""), ""};
         },
         F::VModifiePropriete,
         w(1) + t("F#") + t("kept") + t("") + w(0),
         w(0),
         2,
         {true, ""}},
    };
    // Rows do not depend on each other, since clRun sets up a server under "Cnx" for each one. The
    // trace names the row in a failure message.
    for (const stRow& stCase : astCases) {
        SCOPED_TRACE(stCase.pszName);
        clRun(stCase);
    }
}

TEST_F(ServerRights, ABadTextFailsEvenBeforeTheConnectionIsLookedUp) {
    // No test here sets up a connection called "Nowhere". Getting the text's own error code
    // therefore proves that the texts are checked first. In the first case two values match
    // neither accepted count, which is one for all the rights or one for each of the three.
    const std::tuple<const char*, std::function<bool(CContext&)>, uint32_t> astCases[] = {
        {"two values for three rights",
         [](CContext& c) { return c.bVModifieDroit("Nowhere", "bob", L::Server, "F#G#H#", "O\tN", "", ""); },
         err::RightValueCount},
        {"every right changed at once",
         [](CContext& c) { return c.bVModifieDroit("Nowhere", "bob", L::Server, "F#ALL#", "O", "", ""); },
         err::InvalidOption},
        {"a letter that is no value",
         [](CContext& c) { return c.bVModifieDroit("Nowhere", "bob", L::Server, "F#", "Y", "", ""); },
         err::InvalidOption},
        {"a list that begins with its mark",
         [](CContext& c) {
             char* pszText = nullptr;
             return c.bVInfoDroit(&pszText, "Nowhere", "bob", L::Server, "#F#", 0, "", "");
         },
         err::InvalidOption},
        {"a creator is not changed",
         [](CContext& c) { return c.bVModifiePropriete("Nowhere", L::Server, "B#", "ann", "", ""); },
         err::InvalidOption},
        {"an unknown property",
         [](CContext& c) {
             char* pszText = nullptr;
             return c.bVInfoPropriete(&pszText, "Nowhere", L::Server, "G#", "", "");
         },
         err::InvalidOption},
    };
    // The checks are EXPECT, so one failing case does not hide those after it.
    for (const auto& [pszCase, fnCommand, nCode] : astCases) {
        SCOPED_TRACE(pszCase);
        EXPECT_FALSE(fnCommand(*m_pclContext));
        EXPECT_EQ(nError(), nCode) << sError();
    }

    // Neither the connection, opened with an empty third argument, nor the command names a
    // database, so a command at the Database level has nothing to act on and must stop before
    // sending.
    CScriptedPeer& clNoBase = clServer("NoBase", stEvery, "");
    EXPECT_FALSE(m_pclContext->bVModifiePropriete("NoBase", L::Database, "A#", "ann", "", ""));
    EXPECT_EQ(nError(), err::DatabaseNameMissing);
    EXPECT_FALSE(bAnythingAsked(clNoBase));
    // "F#" with "O" is well formed, so the refusal here comes from the server's empty
    // capabilities. bAnythingAsked leaves out the three functions that open a session.
    CScriptedPeer& clOlder = clServer("Old", stPlain);
    EXPECT_FALSE(m_pclContext->bVModifieDroit("Old", "bob", L::Server, "F#", "O", "", ""));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

}  // namespace
