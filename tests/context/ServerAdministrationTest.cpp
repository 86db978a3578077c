// The administration commands of a server as a program calls them: the request that each sends, in each form that
// the server's functions select, and what the program gets back.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "base/LittleEndian.h"
#include "base/RZBuffer.h"
#include "base/SHA160.h"
#include "base/StringFunctions.h"
#include "client/Capabilities.h"
#include "client/SerializeRPC.h"
#include "context/ServerRequests.h"
#include "context/StateVariables.h"
#include "storage/VXError.h"
#include "support/PeerSession.h"
#include "support/ServerContext.h"
#include "values/KLBIN.h"

namespace {

using Administration = CServerRequestsTest;

/// The engine's digest of the password "secret".
Bytes abyDigestOf(std::string_view svPassword) {
    // Hashes the characters alone: the length comes from size(), so "secret" adds six bytes and no
    // terminating null. A digest taken over seven bytes would differ, and the requests expected
    // below would no longer match.
    CSHA160 clDigest;
    clDigest.AddData(reinterpret_cast<const uint8_t*>(svPassword.data()), static_cast<uint32_t>(svPassword.size()));
    // The buffer gets its full size first, because FinalDigest writes the digest through a bare
    // pointer.
    Bytes abyDigest(CSHA160::DigestSize);
    clDigest.FinalDigest(abyDigest.data());
    return abyDigest;
}
// The rows below expect this digest where a request carries the password of the filled user.
const Bytes abySecretDigest = abyDigestOf("secret");

// Fills the context's user record, from which the add and change commands take what they send, so
// it must run before the command. Telephone and Description are not set here, which is why
// abyUserFields holds two empty texts. bPasswordSet decides whether a change sends the digest or a
// zero word; adding a user sends the digest even when it is false.
void FillUser(CContext& clContext, bool bPasswordSet) {
    stUTILISATEUR& stUser = *clContext.pstGetUtilisateur();
    stUser.Login = CKLDSTR("ann");
    stUser.MotDePasse = CKLDSTR("secret");
    stUser.bPasswordSet = bPasswordSet;
    stUser.NomComplet = CKLDSTR("Ann Lee");
    stUser.Email = CKLDSTR("ann@x");
    stUser.Groupes = CKLDSTR("staff");
    // The length is given explicitly, so the photo is exactly the two bytes that the requests
    // carry as abyBlock({1, 2}).
    stUser.Photo = CKLBIN(CKLBINBase("\x01\x02", 2));
    // The extended requests pack this flag and the next into one word: CompteActif counts 1 and
    // SuperUtilisateur 2. Both set give w(3); CompteActif alone gives w(1).
    stUser.CompteActif = 1;
    stUser.SuperUtilisateur = 1;
    stUser.DureeDeValidite = 30;
    // A zero first character makes the date an empty string.
    stUser.DateExpiration[0] = 0;
    stUser.InfoCreation = CKLDSTR("");
}

// Joins the user record into one text, so that a row can compare the whole state after a read.
// "bob|Bob||12|g1|d|05|10|0|||0" reads: login bob, name Bob, no e-mail, telephone 12, group g1,
// description d, photo 05, active but not superuser, validity 0, no expiry, no creation text,
// password flag 0. The two account flags stand side by side without a bar.
std::string strUser(CContext& clContext) {
    const stUTILISATEUR& stUser = *clContext.pstGetUtilisateur();
    return std::string(stUser.Login.pszGetString()) + "|" + stUser.NomComplet.pszGetString() + "|" +
           stUser.Email.pszGetString() + "|" + stUser.Telephone.pszGetString() + "|" + stUser.Groupes.pszGetString() +
           "|" + stUser.Description.pszGetString() + "|" + strHex(abyOf(stUser.Photo.svGetBytes())) + "|" +
           std::to_string(stUser.CompteActif) + std::to_string(stUser.SuperUtilisateur) + "|" +
           std::to_string(stUser.DureeDeValidite) + "|" + stUser.DateExpiration + "|" +
           stUser.InfoCreation.pszGetString() + "|" + std::to_string(stUser.bPasswordSet);
}

// The six texts in the order of the request: login, full name, e-mail, telephone, groups,
// description. The values must stay in step with FillUser.
const Bytes abyUserFields = t("ann") + t("Ann Lee") + t("ann@x") + t("") + t("staff") + t("");

// Each row gives a name, the server's capabilities, the command, the function expected, the
// request body, the reply and the outcome for the program. Where two rows make the same call, once
// with stPlain and once with stEvery, the capabilities alone select the plain or the extended
// function.
std::vector<stRow> astRows() {
    return {
        {"database list",
         stPlain,
         fnListOf([](CContext& c, char** p) { return c.bVListeBaseDeDonnees(p, "Cnx"); }),
         F::DataBaseList,
         {},
         t("db1\r\ndb2"),
         2,
         {true, "[db1\r\ndb2]"}},
        {"extended database list",
         stEvery,
         fnListOf([](CContext& c, char** p) { return c.bVListeBaseDeDonneesEx(p, "Cnx", 0x200); }),
         F::DataBaseListEx,
         w(0x200),
         t("db1"),
         2,
         {true, "[db1]"}},
        {"add a user",
         stPlain,
         [](CContext& c) {
             // The password flag is false, yet the digest is expected in the request: a new user's
             // password is sent whatever the flag says.
             FillUser(c, false);
             return stOutcome{c.bVAjouteUtilisateur("Cnx"), ""};
         },
         F::AjouteUtilisateur,
         abyUserFields + abyBlock(abySecretDigest) + abyBlock({1, 2}),
         {},
         2,
         {true, ""}},
        {"add a user with its account",
         stEvery,
         [](CContext& c) {
             // The call is the one of the row before, but this server takes the extended request,
             // which adds two words after the photo: the account flags, 1 + 2 = 3, and the
             // validity of 30.
             FillUser(c, false);
             return stOutcome{c.bVAjouteUtilisateur("Cnx"), ""};
         },
         F::AjouteUtilisateurEx,
         abyUserFields + abyBlock(abySecretDigest) + abyBlock({1, 2}) + w(3) + w(30),
         {},
         2,
         {true, ""}},
        {"change a user whose password stays",
         stPlain,
         [](CContext& c) {
             // With the flag false, a zero word stands where the digest would be. The request
             // starts with "old", the login given as argument, and the record's own login "ann"
             // follows it, so a change can also rename the user.
             FillUser(c, false);
             return stOutcome{c.bVModifieUtilisateur("Cnx", "old"), ""};
         },
         F::ModifieUtilisateur,
         t("old") + abyUserFields + w(0) + abyBlock({1, 2}),
         {},
         2,
         {true, ""}},
        {"change a user and its password",
         stEvery,
         [](CContext& c) {
             FillUser(c, true);
             // Must follow FillUser, which sets the flag to 1. With it cleared, the account word
             // drops from 3 to 1, which shows which bit belongs to which flag.
             c.pstGetUtilisateur()->SuperUtilisateur = 0;
             return stOutcome{c.bVModifieUtilisateur("Cnx", "old"), ""};
         },
         F::ModifieUtilisateurEx,
         t("old") + abyUserFields + abyBlock(abySecretDigest) + abyBlock({1, 2}) + w(1) + w(30),
         {},
         2,
         {true, ""}},
        {"read a user",
         stPlain,
         [](CContext& c) {
             // The record is filled beforehand to show that a read replaces it. The plain reply
             // has no account fields, and the outcome shows them reset instead of kept: flags 11
             // become 10, the validity goes from 30 to 0, and the password flag from 1 to 0. The
             // zero word after "Bob" is the empty e-mail.
             FillUser(c, true);
             return stOutcome{c.bVInfoUtilisateur("Cnx", "bob"), strUser(c)};
         },
         F::InfoUtilisateur,
         t("bob"),
         t("Bob") + w(0) + t("12") + abyBlock({5}) + t("g1") + t("d"),
         1,
         {true, "bob|Bob||12|g1|d|05|10|0|||0"}},
        {"read a user with its account",
         stEvery,
         [](CContext& c) {
             // The extended reply ends with the account: the word 2 gives the flags "01",
             // superuser but not active, then come the validity of 90, the expiry and the creation
             // text. The expiry arrives with ten characters and its first eight are kept, so
             // "20270101xx" becomes "20270101".
             FillUser(c, true);
             return stOutcome{c.bVInfoUtilisateur("Cnx", "bob"), strUser(c)};
         },
         F::InfoUtilisateurEx,
         t("bob"),
         t("Bob") + t("b@x") + w(0) + w(0) + w(0) + w(0) + w(2) + w(90) + t("20270101xx") + t("by root"),
         1,
         {true, "bob|Bob|b@x|||||01|90|20270101|by root|0"}},
        {"a user that the server does not know",
         stEvery,
         [](CContext& c) {
             // A reply without a user makes the command fail and must leave the record alone. The
             // outcome is therefore still what FillUser wrote, down to the photo 0102, the flags
             // 11, the validity of 30 and the password flag 1.
             FillUser(c, true);
             return stOutcome{c.bVInfoUtilisateur("Cnx", "bob"), strUser(c)};
         },
         F::InfoUtilisateurEx,
         t("bob"),
         w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0),
         0,
         {false, "ann|Ann Lee|ann@x||staff||0102|11|30|||1"}},
        {"delete a user",
         stPlain,
         [](CContext& c) {
             return stOutcome{c.bSupprimeUtilisateur("Cnx", "bob"), ""};
         },
         F::SupprimeUtilisateur,
         t("bob"),
         {},
         2,
         {true, ""}},
        {"list the users",
         stPlain,
         fnListOf([](CContext& c, char** p) { return c.bVListeUtilisateur(p, "Cnx"); }),
         F::ListeUtilisateur,
         {},
         t("ann\r\nbob"),
         2,
         {true, "[ann\r\nbob]"}},
        {"list the groups",
         stPlain,
         fnListOf([](CContext& c, char** p) { return c.bVListeGroupe(p, "Cnx"); }),
         F::ListeGroupe,
         {},
         t("staff"),
         2,
         {true, "[staff]"}},
        {"add a group",
         stPlain,
         [](CContext& c) {
             *c.pstGetGroupe() = {CKLDSTR("staff"), CKLDSTR("All of us"), CKLDSTR("ann\tbob")};
             // The command takes the group from the context's record, so the record is assigned
             // first. Its members are in the order name, description, users, which is also the
             // order of the request; the users are parted by tabs.
             return stOutcome{c.bVAjouteGroupe("Cnx"), ""};
         },
         F::AjouteGroupe,
         t("staff") + t("All of us") + t("ann\tbob"),
         {},
         2,
         {true, ""}},
        {"delete a group",
         stPlain,
         [](CContext& c) {
             // This request has the word 1 ahead of the group's name, whereas deleting a user
             // sends the login alone.
             return stOutcome{c.bVSupprimeGroupe("Cnx", "staff"), ""};
         },
         F::SupprimeGroupe,
         w(1) + t("staff"),
         {},
         2,
         {true, ""}},
        {"change a group",
         stPlain,
         [](CContext& c) {
             *c.pstGetGroupe() = {CKLDSTR("crew"), CKLDSTR(""), CKLDSTR("ann")};
             // The argument "staff" names the group to change and goes first; the record holds the
             // new values, here the new name "crew" and an empty description that is sent as an
             // empty text.
             return stOutcome{c.bVModifieGroupe("Cnx", "staff"), ""};
         },
         F::ModifieGroupe,
         t("staff") + t("crew") + t("") + t("ann"),
         {},
         2,
         {true, ""}},
        {"read a group",
         stPlain,
         [](CContext& c) {
             // The read has its own statement so that it is over before the record is looked at.
             // The reply carries the description and the users but no name: the "staff" in the
             // outcome comes from the argument.
             const bool bFound = c.bVInfoGroupe("Cnx", "staff");
             const stGROUPE& stGroup = *c.pstGetGroupe();
             return stOutcome{bFound, std::string(stGroup.Nom.pszGetString()) + "|" +
                                          stGroup.Description.pszGetString() + "|" +
                                          stGroup.Utilisateurs.pszGetString()};
         },
         F::InfoGroupe,
         t("staff"),
         t("d") + t("ann\tbob"),
         1,
         {true, "staff|d|ann\tbob"}},
        {"connected users",
         stPlain,
         fnListOf([](CContext& c, char** p) { return c.bVListeUtilisateurConnecte("Cnx", "db", "T", p); }),
         F::ListeUtilisateurConnecte,
         t("db") + t("T"),
         t("ann"),
         2,
         {true, "[ann]"}},
        {"connected users with options",
         stEvery,
         fnListOf([](CContext& c, char** p) { return c.bVListeUtilisateurConnecteEx("Cnx", "db", "T", 1, p); }),
         F::ListeUtilisateurConnecte2,
         t("db") + t("T") + w(1),
         t("ann"),
         2,
         {true, "[ann]"}},
        {"forbid the default database",
         stPlain,
         [](CContext& c) {
             // A null database name stands for the connection's own, which goes out as "shop". The
             // word after the name is 1 to forbid.
             return stOutcome{c.bVInterditAccesBaseDeDonnees("Cnx", nullptr), ""};
         },
         F::DenyDataBaseAccess,
         t("shop") + w(1),
         {},
         2,
         {true, ""}},
        {"allow a database",
         stPlain,
         [](CContext& c) {
             // Uses the same function as forbidding, with 0 in place of 1 after the name.
             return stOutcome{c.bFinVInterditAccesBaseDeDonnees("Cnx", "stock"), ""};
         },
         F::DenyDataBaseAccess,
         t("stock") + w(0),
         {},
         2,
         {true, ""}},
        {"server information",
         stPlain,
         fnListOf([](CContext& c, char** p) { return c.bVInfoServeur("Cnx", 3, p); }),
         F::VInfoServeur,
         w(3),
         t("v1"),
         2,
         {true, "[v1]"}},
    };
}

TEST_F(Administration, EachCommandSendsItsRequestAndGivesTheProgramTheAnswer) {
    for (const stRow& stCase : astRows()) {
        SCOPED_TRACE(stCase.pszName);
        CScriptedPeer& clPeer = clRun(stCase);
        // Looks through all frames the peer received, not just the command's own, for the password
        // in clear. Both sides are turned into hexadecimal first, so that binary bodies can be
        // searched as text.
        for (const stPeerFrame& stFrame : clPeer.astReceived())
            EXPECT_EQ(strHex(stFrame.abyBody).find(strHex(abyOf("secret"))), std::string::npos);
        // Closing is checked after each command too. A failure ends the test here, so that later
        // rows do not run on a connection left in an unknown state.
        ASSERT_TRUE(m_pclContext->bVFermeConnexion("Cnx")) << sError();
    }
}

}  // namespace

namespace {

TEST_F(Administration, WhatCannotBeAskedFailsBeforeAnythingIsSent) {
    const std::string s50(50, 'u');
    // One character more than the longest login accepted; s50 at the end of the test is the other
    // side of that limit. The cases capture both strings by reference, so they are declared before
    // the table.
    const std::string s51(51, 'u');
    const std::tuple<const char*, const stCapabilities&, std::function<bool(CContext&)>, uint32_t> astCases[] = {
        {"a database list option", stEvery,
         [](CContext& c) {
             char* pszList = nullptr;
             // The server has every function here, so the refusal comes from the option itself:
             // 0x200 is accepted in the table of requests, 0x300 is not.
             const bool bResult = c.bVListeBaseDeDonneesEx(&pszList, "Cnx", 0x300);
             EXPECT_EQ(pszList, nullptr);
             return bResult;
         },
         err::InvalidOption},
        {"the extended database list of an older server", stPlain,
         [](CContext& c) {
             // The option is a valid one; what fails is the server, which lacks the extended list.
             char* pszList = nullptr;
             return c.bVListeBaseDeDonneesEx(&pszList, "Cnx", 0x200);
         },
         err::ServerLacksFunction},
        {"options of the connected users on an older server", stPlain,
         [](CContext& c) {
             char* pszList = nullptr;
             return c.bVListeUtilisateurConnecteEx("Cnx", "db", "T", 2, &pszList);
         },
         err::ServerLacksFunction},
        {"a server information that is not ours", stEvery,
         [](CContext& c) {
             // The value 3 is sent in the table of requests, while 0x100 is refused on the
             // program's side.
             char* pszText = nullptr;
             return c.bVInfoServeur("Cnx", 0x100, &pszText);
         },
         err::InvalidOption},
        {"a login of 51 characters", stEvery,
         [&](CContext& c) {
             c.pstGetUtilisateur()->Login = CKLDSTR(s51.c_str());
             return c.bVAjouteUtilisateur("Cnx");
         },
         err::InvalidUserOrGroupName},
        {"an empty login", stPlain,
         [&](CContext& c) {
             // The argument "ann" is a valid login, so the error can come only from the empty
             // login in the record: a change checks the new name as well.
             c.pstGetUtilisateur()->Login = CKLDSTR("");
             return c.bVModifieUtilisateur("Cnx", "ann");
         },
         err::InvalidUserOrGroupName},
        {"an empty group", stPlain,
         [&](CContext& c) {
             c.pstGetGroupe()->Nom = CKLDSTR("");
             return c.bVAjouteGroupe("Cnx");
         },
         err::InvalidUserOrGroupName},
        {"a connection that is not a server's", stPlain,
         [&](CContext& c) {
             // The description must succeed, otherwise the list would fail because "Local" is
             // unknown and not because of its kind. The peer behind "Cnx" stays in place and must
             // see no request.
             EXPECT_TRUE(c.bVDecritConnexion("Local", "", "", "/tmp", "", "TavrinVX7", _eVACCESS::ReadWrite, "", 0));
             char* pszList = nullptr;
             return c.bVListeUtilisateur(&pszList, "Local");
         },
         err::NotAServerConnection},
    };
    // Each case gets its own peer, so that a request seen by bAnythingAsked belongs to that case.
    // The error is read straight after the command that set it.
    for (const auto& [pszCase, stServer, fnCommand, nCode] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer);
        EXPECT_FALSE(fnCommand(*m_pclContext));
        EXPECT_EQ(nError(), nCode) << sError();
        EXPECT_FALSE(bAnythingAsked(clPeer));
    }

    // A login of 50 characters passes.
    CScriptedPeer& clPeer = clServer("Cnx", stPlain);
    // The answer is prepared before the command runs, because the command waits for it.
    clPeer.Answer(F::AjouteUtilisateur, abyStandardReply(2));
    m_pclContext->pstGetUtilisateur()->Login = CKLDSTR(s50.c_str());
    EXPECT_TRUE(m_pclContext->bVAjouteUtilisateur("Cnx")) << sError();
}

TEST_F(Administration, TheServersErrorReachesTheProgramWithoutThePassword) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    // A refusal is a standard reply with 11 and an error part that holds the server's code and
    // text.
    clPeer.Answer(F::AjouteUtilisateurEx, abyStandardReply(11, {abyErrorPart(73001, "Refused.")}));
    FillUser(*m_pclContext, true);
    EXPECT_FALSE(m_pclContext->bVAjouteUtilisateur("Cnx"));
    // The server's code reaches the program unchanged, not replaced by one of the client's own.
    EXPECT_EQ(nError(), 73001u);
    EXPECT_NE(sError().find("Refused."), std::string::npos) << sError();
    char* pszFull = nullptr;
    // The dump is the most detailed text asked for here, hence a likely place for request data to
    // show up. The context allocates it and the program has to release it.
    ASSERT_TRUE(m_pclContext->bVErreurInfo(&pszFull, _eVERRORINFO::Dump)) << sError();
    // Copied before the release on the next line. A null pointer becomes an empty text, since a
    // std::string must not be built from null.
    const std::string strFull = pszFull ? pszFull : "";
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszFull));
    // Two passwords are looked for: that of the user being added and the one the connection was
    // opened with.
    for (const char* pszPassword : {"secret", CScriptedPeer::pszPassword}) {
        EXPECT_EQ(sError().find(pszPassword), std::string::npos);
        EXPECT_EQ(strFull.find(pszPassword), std::string::npos) << strFull;
    }

    // The reply to a list has the list first, here a zero word for an empty one, and the error
    // after it. The list pointer must stay null all the same.
    clPeer.Answer(F::ListeUtilisateur, w(0) + abyStandardReply(11, {abyErrorPart(73002, "No list.")}));
    char* pszList = nullptr;
    EXPECT_FALSE(m_pclContext->bVListeUtilisateur(&pszList, "Cnx"));
    EXPECT_EQ(pszList, nullptr);
    EXPECT_EQ(nError(), 73002u);
}

TEST_F(Administration, TheTransactionsOfAServerAreListedAndCancelledByTheirIdentifier) {
    // Both transaction requests begin with this identifier. It is read from the context because
    // its value is not fixed.
    const uint32_t nContext = m_pclContext->nGetContextID();
    // Just the one capability, which shows that it is enough for listing and cancelling.
    const stCapabilities stTransactions{eFONC_CS::TransactionAdministration};
    CScriptedPeer& clPeer = clServer("Cnx", stTransactions);
    clPeer.Answer(F::ListeTransaction, t("12\tposte") + abyStandardReply(2));
    EXPECT_EQ(fnListOf([](CContext& c, char** p) { return c.bVTransactionListe(p, "Cnx"); })(*m_pclContext),
              (stOutcome{true, "[12\tposte]"}))
        << sError();
    // Listing sends the context identifier and nothing else; cancelling, below, adds the
    // transaction's number, 12.
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(nContext)));
    clPeer.Answer(F::RollBackTransactionID, abyStandardReply(1));
    EXPECT_TRUE(m_pclContext->bVTransactionAnnuleID("Cnx", 12)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(nContext) + w(12)));
    clPeer.Answer(F::RollBackTransactionID, abyStandardReply(11, {abyErrorPart(73001, "Unknown.")}));
    EXPECT_FALSE(m_pclContext->bVTransactionAnnuleID("Cnx", 13));
    EXPECT_EQ(nError(), 73001u);

    // A server that does not administer its transactions is asked nothing.
    ASSERT_TRUE(m_pclContext->bVFermeConnexion("Cnx")) << sError();
    CScriptedPeer& clOlder = clServer("Cnx", stPlain);
    char* pszList = nullptr;
    EXPECT_FALSE(m_pclContext->bVTransactionListe(&pszList, "Cnx"));
    EXPECT_EQ(pszList, nullptr);
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(m_pclContext->bVTransactionAnnuleID("Cnx", 12));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

}  // namespace

namespace {

/// The local time of that day at that hour, as 32 bits.
uint32_t dwLocal(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    // Builds the bound that the statistics requests are expected to carry. The rows compute it
    // with the machine's time zone instead of holding a constant, so the test passes in any zone.
    std::tm stTime{};
    // tm counts years from 1900 and months from 0: January 2027 is stored as 127 and 0.
    stTime.tm_year = nYear - 1900;
    stTime.tm_mon = nMonth - 1;
    stTime.tm_mday = nDay;
    stTime.tm_hour = nHour;
    stTime.tm_min = nMinute;
    stTime.tm_sec = nSecond;
    // A negative value lets mktime work out whether daylight saving applies. A fixed 0 or 1 could
    // move the result by an hour on some dates.
    stTime.tm_isdst = -1;
    return static_cast<uint32_t>(std::mktime(&stTime));
}

// Unlike the rows of astRows, these give the reply in full, because several commands expect a word
// or a block ahead of the standard reply.
struct stStateRow {
    const char* pszName;
    std::function<stOutcome(CContext&)> fnCommand;
    F eFunction;
    Bytes abyRequest;
    Bytes abyReply;  ///< the whole reply
    stOutcome stExpected;
};

// What a setting's request carries when there is no new value: a message without parts, still
// wrapped in its block.
const Bytes abyNoParts = abyBlock(abyMessage({}));

TEST_F(Administration, TheServersStateIsAskedAndSetAsTheProgramSays) {
    const stStateRow astCases[] = {
        {"read a setting",
         fnListOf([](CContext& c, char** p) { return c.bVGereServeur(p, "Cnx", 8, nullptr); }),
         F::ConfigureServer,
         w(8) + b(0) + b(1) + abyNoParts,
         abyStandardReply(2, {abyValue(clText("/var/log"))}),
         {true, "[/var/log]"}},
        {"change a setting",
         fnListOf([](CContext& c, char** p) {
             // A new value turns the byte after the setting's number from 0 to 1 and puts the
             // value in the message. It is passed by address, so it must live until the call
             // returns.
             const CAny clNew = clText("5");
             return c.bVGereServeur(p, "Cnx", 2, &clNew);
         }),
         F::ConfigureServer,
         w(2) + b(1) + b(1) + abyBlock(abyMessage({abyValue(clText("5"))})),
         abyStandardReply(2, {abyValue(clText("5"))}),
         {true, "[5]"}},
        {"a setting that no text can show, without a machine to convert it",
         fnListOf([](CContext& c, char** p) { return c.bVGereServeur(p, "Cnx", 16, nullptr); }),
         F::ConfigureServer,
         w(16) + b(0) + b(1) + abyNoParts,
         abyStandardReply(2, {abyValue([] {
                              // The answer is a number and not a text. Without a machine to
                              // convert it the command still succeeds, and the program gets an
                              // empty text.
                              CAny clNumber;
                              clNumber.SetUI4(64);
                              return clNumber;
                          }())}),
         {true, "[]"}},
        {"set the server's priority",
         [](CContext& c) {
             // The starting 0 shows that the command writes the result: the 4 comes from the word
             // at the head of the reply. The priority travels as one signed byte, so -3 goes out
             // as 256 - 3 = 253, or 0xFD.
             int32_t nPriority = 0;
             const bool bResult = c.bVPriorite("Cnx", true, -3, &nPriority);
             return stOutcome{bResult, std::to_string(nPriority)};
         },
         F::VPriority,
         b(1) + b(0xFD),
         w(4) + abyStandardReply(2),
         {true, "4"}},
        {"read the server's priority, whatever the value",
         [](CContext& c) {
             // When reading, the first byte is 0 and the value is not checked: 99 is sent as it
             // is, although a mere 11 is refused when the priority is to be set.
             int32_t nPriority = 0;
             const bool bResult = c.bVPriorite("Cnx", false, 99, &nPriority);
             return stOutcome{bResult, std::to_string(nPriority)};
         },
         F::VPriority,
         b(0) + b(99),
         w(7) + abyStandardReply(2),
         {true, "7"}},
        {"a client's priority",
         [](CContext& c) {
             // The request names the client by five texts. Login is the first and Fichier the
             // last; the three between are left unset and go out empty.
             c.pclGetClientInfo()->Login = CKLDSTR("ann");
             c.pclGetClientInfo()->Fichier = CKLDSTR("Client");
             return stOutcome{c.bVPrioriteClient("Cnx", 10), ""};
         },
         F::VPriorityCLient,
         b(10) + abyBlock(abyMessage({abyText("ann") + abyText("") + abyText("") + abyText("") + abyText("Client")})),
         abyStandardReply(2),
         {true, ""}},
        {"statistics of a day",
         [](CContext& c) {
             // Both bounds name the same day, and the end is sent as the start of the following
             // one, 2 January at midnight, so the whole of 1 January is covered.
             CKLBIN clFigures;
             const bool bResult = c.bVInfoPerfBinaire("Cnx", "20270101", "20270101", &clFigures);
             return stOutcome{bResult, strHex(abyOf(clFigures.svGetBytes()))};
         },
         F::GetInfoPerf,
         w(dwLocal(2027, 1, 1, 0, 0, 0)) + w(dwLocal(2027, 1, 2, 0, 0, 0)),
         abyBlock({7, 8}) + abyStandardReply(2),
         {true, "0708"}},
        {"statistics since a day",
         [](CContext& c) {
             // An empty end date is no error: it is sent as 0 and leaves the period open.
             CKLBIN clFigures;
             return stOutcome{c.bVInfoPerfBinaire("Cnx", "20270101", "", &clFigures), ""};
         },
         F::GetInfoPerf,
         w(dwLocal(2027, 1, 1, 0, 0, 0)) + w(0),
         abyBlock({}) + abyStandardReply(2),
         {true, ""}},
        {"the log information",
         fnListOf([](CContext& c, char** p) { return c.bVInfoLog(p, "Cnx", 1); }),
         F::GetAuditInfo,
         w(1),
         abyBlock(Bytes{0} + w(5) + abyOf("hello")) + abyStandardReply(2),
         {true, "[hello]"}},
    };
    // The names are bound by position, so they must follow the order of the members of stStateRow.
    for (const auto& [pszCase, fnCommand, eFunction, abyRequest, abyReply, stExpected] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stEvery);
        clPeer.Answer(eFunction, abyReply);
        EXPECT_EQ(fnCommand(*m_pclContext), stExpected) << sError();
        // The last frame is the command's; the frames of the opening come before it.
        const stPeerFrame stRequest = clPeer.astReceived().back();
        EXPECT_EQ(stRequest.nFunction, static_cast<int16_t>(eFunction));
        EXPECT_EQ(strHex(stRequest.abyBody), strHex(abyRequest));
    }
}

TEST_F(Administration, ABadBoundOrValueFailsAndAnOlderServerIsAskedNothing) {
    const std::tuple<const char*, const stCapabilities&, std::function<bool(CContext&)>, uint32_t> astCases[] = {
        {"log information options", stEvery,
         [](CContext& c) {
             // No connection is called "Nowhere", so the expected code shows that the options are
             // checked before the connection is looked up.
             char* pszText = nullptr;
             return c.bVInfoLog(&pszText, "Nowhere", 2);
         },
         err::InvalidOption},
        // The end of a day is the start of the next.
        {"equal bounds of a log", stEvery,
         [](CContext& c) { return c.bVRecupereLog("Nowhere", "20270102", "20270101", "/tmp/x"); }, err::InvalidDate},
        {"a start that is no date", stEvery,
         [](CContext& c) {
             CKLBIN clFigures;
             return c.bVInfoPerfBinaire("Cnx", "yesterday", "", &clFigures);
         },
         err::InvalidDate},
        {"an end before the start", stEvery,
         [](CContext& c) {
             // The end is moved to the start of the next day, 1 January 2027, which is still
             // before the start of 2 January.
             CKLBIN clFigures;
             return c.bVInfoPerfBinaire("Cnx", "20270102", "20261231", &clFigures);
         },
         err::InvalidDate},
        {"a priority out of range", stEvery,
         [](CContext& c) {
             // One above the 10 that a client's priority is allowed; the next case tests the same
             // limit below zero with -11.
             int32_t nPriority = 0;
             return c.bVPriorite("Cnx", true, 11, &nPriority);
         },
         err::PriorityOutOfRange},
        {"a client priority out of range", stEvery, [](CContext& c) { return c.bVPrioriteClient("Cnx", -11); },
         err::PriorityOutOfRange},
        {"settings of an older server", stPlain,
         [](CContext& c) {
             // The calls to stPlain from here on have valid arguments, so the missing function is
             // the one reason left for them to fail.
             char* pszText = nullptr;
             return c.bVGereServeur(&pszText, "Cnx", 1, nullptr);
         },
         err::ServerLacksFunction},
        {"throughput of an older server", stPlain,
         [](CContext& c) {
             uint64_t ullThroughput = 0;
             return c.bVDebitConnexion("Cnx", 0, &ullThroughput);
         },
         err::ServerLacksFunction},
        {"priority of an older server", stPlain,
         [](CContext& c) {
             int32_t nPriority = 0;
             return c.bVPriorite("Cnx", false, 0, &nPriority);
         },
         err::ServerLacksFunction},
        {"log of an older server", stPlain,
         [](CContext& c) { return c.bVRecupereLog("Cnx", "20270101", "20270102", "/tmp/x"); },
         err::ServerLacksFunction},
    };
    for (const auto& [pszCase, stServer, fnCommand, nCode] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer);
        EXPECT_FALSE(fnCommand(*m_pclContext));
        EXPECT_EQ(nError(), nCode) << sError();
        EXPECT_FALSE(bAnythingAsked(clPeer));
    }
}

TEST_F(Administration, ALogInformationIsNeverWrittenBeyondWhatItHolds) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    // A dictionary block that announces four gigabytes in two bytes of codes.
    clPeer.Answer(F::GetAuditInfo,
                  abyBlock(Bytes{4} + w(2) + w(0xFFFFFFFF) + Bytes{0, 0} + Bytes{0, 0}) + abyStandardReply(2));
    char* pszText = nullptr;
    EXPECT_FALSE(m_pclContext->bVInfoLog(&pszText, "Cnx", 1));
    EXPECT_NE(sError().find("not valid"), std::string::npos) << sError();
    // The size announced must not lead to a text handed to the program.
    EXPECT_EQ(pszText, nullptr);
    // Does real work only when the check above has failed, since EXPECT lets the test go on with a
    // pointer that may then be set.
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszText));
}

TEST_F(Administration, TheBlockGrowsWhileTheLinkIsFastAndTheThroughputComesFromTheLastTwoProbes) {
    struct stCase {
        const char* pszCase;
        // A size that is not listed gets a delay of 0, which makes the link look fast and lets the
        // block grow.
        std::map<uint32_t, uint32_t> mapDelays;  ///< milliseconds of each probe size; the others take none
        std::vector<uint32_t> adwSizes;
        uint64_t ullExpected;
    };
    // Probes grow tenfold until one is slow, then a final one of three times that size is sent.
    // The throughput uses the difference of the two, which cancels the fixed cost: 1024 and 3072
    // bytes in 1000 and 3000 ms give 1024 * 32000 / 2000 = 16384. That is 2048 bytes more in 2000
    // ms more, in bits per second, counted twice.
    const stCase astCases[] = {
        // The server's own time is taken off the time measured: a negative one stands for a slow link.
        {"a slow link is measured with the smallest block",
         {{1024, 1000}, {3072, 3000}},
         {1024, 3072},
         1024 * 32000 / 2000},
        {"a final probe that comes back faster measures nothing", {{1024, 3000}, {3072, 1000}}, {1024, 3072}, 77},
        // The link's own time for the largest blocks, long under a sanitizer, stays small beside twenty seconds.
        {"the block grows until a probe takes a tenth of a second",
         {{102400, 20000}, {307200, 40000}},
         {1024, 10240, 102400, 307200},
         uint64_t{102400} * 32000 / 20000},
    };
    for (const stCase& stRow : astCases) {
        SCOPED_TRACE(stRow.pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stEvery);
        clPeer.On(F::PingPong, [&](const stPeerFrame& stRequest) {
            // The request begins with the size of the probe, in four little-endian bytes.
            const auto itDelay = stRow.mapDelays.find(LoadLE<uint32_t>(stRequest.abyBody.data()));
            const uint32_t dwDelay = itDelay == stRow.mapDelays.end() ? 0 : itDelay->second;
            // The delay is simulated without waiting: 0u - 1000 is the 32-bit pattern of -1000,
            // and taking that off the time measured adds a second to it.
            clPeer.Reply(stRequest, abyBlock({}) + w(0u - dwDelay) + abyStandardReply(2));
        });
        // A value no measurement here would give. The second case expects it back, which proves
        // that the command succeeds without writing a result when the final probe is the faster
        // one.
        uint64_t ullThroughput = 77;
        EXPECT_TRUE(m_pclContext->bVDebitConnexion("Cnx", 0, &ullThroughput)) << sError();
        std::vector<uint32_t> adwSizes;
        // Keeps the probes alone, in the order sent, because the peer has also received the frames
        // of the opening.
        for (const stPeerFrame& stFrame : clPeer.astReceived())
            if (stFrame.nFunction == static_cast<int16_t>(F::PingPong))
                adwSizes.push_back(LoadLE<uint32_t>(stFrame.abyBody.data()));
        EXPECT_EQ(adwSizes, stRow.adwSizes);
        // A few milliseconds of the link itself may come in.
        EXPECT_NEAR(static_cast<double>(ullThroughput), static_cast<double>(stRow.ullExpected),
                    stRow.ullExpected / 50.0 + 1);
    }
}

}  // namespace
