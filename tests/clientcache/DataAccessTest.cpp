// The access to a server table of an analysis, against a scripted peer: what it sends and how it reads the answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "access/DataAccess.h"
#include "access/StatusTable.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/RZBuffer.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/LastItem.h"
#include "items/Record.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Memo.h"
#include "storage/VXManager.h"
#include "support/PeerSession.h"
#include "support/ServerAnalysis.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

using F = eFUNCTION;

// Bodies are compared byte for byte, so the width matters: a word takes four bytes, and
// `w(Reference) + w(opt::LockWrite)` is checked against the first eight bytes of a request.
Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
// A 64-bit value goes as two words, the low half first: `q(7)` is `w(7) + w(0)`. The value is made
// unsigned before the shift, so that a negative one brings no sign bits down into the high word.
Bytes q(int64_t llValue) {
    return w(static_cast<uint32_t>(llValue)) + w(static_cast<uint32_t>(static_cast<uint64_t>(llValue) >> 32));
}
// Keeps the low eight bits of the number, which is enough for the flags and small counts of the
// answers.
Bytes b(int nValue) {
    return {static_cast<uint8_t>(nValue)};
}
// The bytes include the terminating zero, which the lengths written beside a text must count:
// `w(3) + t("Id")`, `w(6) + t("Photo")`. In the answer to an opening the texts follow each other
// without lengths.
Bytes t(const char* pszText) {
    return abyText(pszText);
}

// The number by which the scripted server names the access. Requests are checked to carry it, and
// the reconnection test answers with `Reference + 1`, 42, to tell a new reference from the one of
// the opening.
constexpr uint32_t Reference = 41;

// Fixture of a single table, Customer, with a unique Id, a short text and an image memo. A test
// calls `clOpen` first, scripts each answer before the call that needs it, then looks at the
// access and at the requests that the peer recorded. An answer stays in force for its function
// until another replaces it, so several calls may share one.
struct ServerAccess : CServerAnalysisTest<CScriptedPeer> {
    // The announced capabilities decide which requests the client may use. The derived fixtures
    // pass longer lists to reach the history and thumbnail requests, so the default list has to
    // stay without those.
    explicit ServerAccess(const stCapabilities& stAnnounced = {eFONC_CS::Compression, eFONC_CS::RecordFormCS})
        : CServerAnalysisTest(stAnnounced) {
        using enum eVXTYPES;
        // The analysis has to be written before `xOpenAnalysis` below can read it. Photo is the
        // only memo, hence the memo index 0 used in the tests, and its thumbnail carries the same
        // 64 and 48 that the thumbnail test asks for.
        WriteAnalysis(
            {{.sName = "Customer",
              .astItems = {{"Id", I8, 0, keyword::Unique},
                           {"Name", Text, 8},
                           {.sName = "Photo", .eType = BinaryMemo4, .aawThumbnails = {{0, 1, 64, 48, 0, 0}}}}}});
        pclTables = clEngine.xpclGetContext()->pclGetTableManager();
        pclTables->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
        // Setting parameters and closing are answered here for all tests, so that a test scripts
        // just the functions it is about.
        clServer.Answer(F::SetDataAccessParameter, abyStandardReply(reply::Answer));
        clServer.Answer(F::CloseDataAccess, abyStandardReply(reply::Done));
    }

    /// The record of Customer in client/server form, as the engine writes it.
    /// `oPhoto` is the place of the record's memo, none by default.
    Bytes abyRecord(int64_t llId, const char* pszName, int64_t oPhoto = CMemo::NoOffset) {
        // Needs an open access, as `pclAccess` is null before `clOpen`. The bytes are made by
        // filling the access's own current record, which stays changed afterwards: a call both
        // builds an answer and sets what the next add or modification sends.
        CDataAccess& clAccess = *pclAccess;
        CRecord* pclCurrent = clAccess.pclGetCurrentRecord();
        CAny clValue;
        clValue.SetI8(llId);
        clAccess.xpclGetItemData("Id")->xSetValue(&clValue, -1);
        clValue.SetText(pszName);
        clAccess.xpclGetItemData("Name")->xSetValue(&clValue, -1);
        // The record number is made equal to the Id, so a record built with 7 is also record 7 to
        // the lock and cache checks.
        pclCurrent->SetRecNum(llId);
        clAccess.pclGetItemDataMemo(0)->SetOffsetInRecord(pclCurrent, oPhoto);
        CRZBuffer clBuffer;
        // Serialised last, once the items, the number and the memo offset are all in the record.
        pclCurrent->bSerializeCS(&clBuffer, nullptr, 0);
        return abyContentOf(clBuffer);
    }
    CTableDesc* pclDesc() const { return pclTables->xpclGetTableDesc("Customer"); }

    /// The answer to the opening: the reference, the identification, the file and its folder, the character set, then
    /// an access state without a record.
    static Bytes abyOpened() {
        // The first part describes the file and the second the state of the access. Both are
        // needed: an opening answered by a bare result code is refused with 73253.
        return abyStandardReply(reply::Answer,
                                {w(Reference) + t("srv/shop/Customer") + t("Customer.fic") + t("shop") + w(0),
                                 b(serial::TableAccess) + w(0) + w(0)});
    }

    // The answer has to be scripted before the table manager is asked, since asking sends the
    // opening. The cast is unchecked and relies on Customer being a server table, which the
    // opening test verifies through `eGetAccessType`.
    CDataAccessVXClient& clOpen() {
        clServer.Answer(F::GetNewUserDataAccess, abyOpened());
        pclAccess = static_cast<CDataAccessVXClient*>(pclTables->xpclGetUserDataAccess("Customer"));
        return *pclAccess;
    }

    CTableManager* pclTables = nullptr;
    // Null until `clOpen` has run. The fixture keeps the pointer for `abyRecord` and does not
    // delete the access itself.
    CDataAccessVXClient* pclAccess = nullptr;
};

}  // namespace

TEST_F(ServerAccess, ABrowseFillsTheCurrentRecordFromAPage) {
    CDataAccessVXClient& clAccess = clOpen();
    const Bytes abyFirst = abyRecord(7, "Zoe");
    // A page answer has two parts. The first lists the records, each as a byte 1, its number in
    // eight bytes and its content. The second holds two bytes, a word equal to the number of
    // records listed (1 here, 2 and 0 in the deletion test) and a flag byte.
    clServer.Answer(F::GetPage,
                    abyStandardReply(reply::Answer, {b(1) + q(7) + abyFirst, b(0) + b(0) + w(1) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    EXPECT_FALSE(clAccess.bGetVEnDehors());
    EXPECT_EQ(clAccess.llVNumEnr(), 7);
    CAny clName;
    clAccess.xpclGetItemData("Name")->xGetValue(&clName, -1);
    // The cast changes the value in place, so that `clGetDSTR` then finds an ANSI string in it.
    clName.nCastTo(type::AnsiString);
    EXPECT_STREQ(clName.clGetDSTR().pszGetString(), "Zoe");
    // The window holds no more, and says that the end was reached.
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::Next, 1, opt::ReadRecord);
    EXPECT_TRUE(clAccess.bGetVEnDehors());
    // Reading it again by number needs no request.
    const size_t nSent = clServer.astReceived().size();
    // `NotAsked` is what lets the cached record serve. With `NoLock` or `Write` the same read goes
    // to the server, as a later test shows.
    clAccess.xVLit(7, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    EXPECT_TRUE(clAccess.bGetVTrouve());
    EXPECT_EQ(clServer.astReceived().size(), nSent);
}

// The client cache files pages by the identification of their file, which a notification of a write names.
TEST_F(ServerAccess, AReconnectionThatNamesTheFileOtherwiseFilesItsPagesUnderTheNewName) {
    CDataAccessVXClient& clAccess = clOpen();
    // Reads the first record and returns the cache page that the Id item used for it, having
    // checked that it is valid. It can be called repeatedly: after an invalidation the read fills
    // the page again.
    const auto pclFilled = [&] {
        clServer.Answer(F::GetPage, abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"),
                                                                     b(0) + b(0) + w(1) + b(0x18)}));
        clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
        CCachePage* pclPage = clAccess.xpclGetItemData("Id")->pclGetLastItem()->xpclGetCachePage(false);
        EXPECT_TRUE(pclPage->bIsValid());
        return pclPage;
    };
    CCachePage* pclPage = pclFilled();
    CCacheClient& clCache = *gpclCacheManager->pclGetCacheClient();
    // Tells whether a notification for the given name empties the page. The page is filled first,
    // so that an invalid page afterwards can come only from this notification, and it must be the
    // same page object as before, since `pclPage` is the one examined.
    const auto bEmptiedBy = [&](const char* pszNotified) {
        EXPECT_EQ(pclFilled(), pclPage);
        clCache.InvalidatePageOfTable(pszNotified);
        return !pclPage->bIsValid();
    };
    // The first pass reconnects under the unchanged name, the second under a new one. Both names
    // are notified in each pass: with `Moved` answered, notifying `Customer` must leave the page
    // valid and notifying `Moved` must empty it.
    for (const char* pszAnswered : {"srv/shop/Customer", "srv/shop/Moved"}) {
        CRZBuffer clAnswer;
        const Bytes abyAnswer = w(Reference + 1) + t(pszAnswered) + t("Customer.fic") + t("shop");
        clAnswer.Set(abyAnswer.data(), static_cast<uint32_t>(abyAnswer.size()));
        // Puts the read position back to the start, because the reconnection reads its fields from
        // the buffer in order, beginning with the reference.
        clAnswer.Seek(0);
        clAccess.vxReconnectPatch(nullptr, &clAnswer);
        EXPECT_EQ(clAccess.dwGetDataAccessServer(), Reference + 1);
        EXPECT_STREQ(clAccess.pszGetIdentificationTable(), pszAnswered);
        // The `string_view` makes this a comparison of the characters; two plain `char` pointers
        // would be compared by address.
        const bool bMoved = std::string_view(pszAnswered) != "srv/shop/Customer";
        EXPECT_EQ(bEmptiedBy("srv/shop/Customer"), !bMoved) << pszAnswered;
        EXPECT_EQ(bEmptiedBy("srv/shop/Moved"), bMoved) << pszAnswered;
    }
}

TEST_F(ServerAccess, OpensOnTheServerAndSharesTheRecordCacheOfTheFile) {
    CDataAccessVXClient& clAccess = clOpen();
    EXPECT_EQ(clAccess.eGetAccessType(), eDATAACCESSTYPE::ServerTable);
    EXPECT_TRUE(clAccess.bIsOpen());
    EXPECT_FALSE(clAccess.vbNeedOpen(eACCESS::ReadWrite, false));
    EXPECT_EQ(clAccess.dwGetDataAccessServer(), Reference);
    EXPECT_STREQ(clAccess.pszGetIdentificationTable(), "srv/shop/Customer");
    // Fatal on failure, because the next line dereferences the cache.
    ASSERT_NE(clAccess.pclGetCacheEnreg(), nullptr);
    EXPECT_STREQ(clAccess.pclGetCacheEnreg()->pszGetPhysicalName(), "Customer.fic");
    EXPECT_NE(clAccess.pclGetCurrentRecord(), nullptr) << "made from the description at its first use";
}

TEST_F(ServerAccess, AWriteTakesTheStoredRecordAndALock) {
    CDataAccessVXClient& clAccess = clOpen();
    // This also leaves Id 9 and the name Ann in the current record, which is what the add below
    // works from.
    const Bytes abyStored = abyRecord(9, "Ann");
    clServer.Answer(F::AjouteRecord, abyStandardReply(reply::Answer, {abyStored, w(0)}));
    clAccess.xVAjoute(opt::LockWrite);
    EXPECT_EQ(clAccess.llVNumEnr(), 9);
    EXPECT_EQ(clAccess.pclGetOriginalRecord()->llGetRecNum(), 9);
    // The record of an add is not cached, so its lock is recorded only because the access took it.
    EXPECT_EQ(clAccess.pclGetCacheEnreg()->eGetRecordLockType(9), eLOCKTYPE::Write);
    const Bytes abySent = clServer.astReceived().back().abyBody;
    // The request opens with the reference and then the options, four bytes each; the record that
    // follows is not compared here.
    EXPECT_EQ(Bytes(abySent.begin(), abySent.begin() + 8), w(Reference) + w(opt::LockWrite));

    // A modification with a lock keeps it, and so does one that asks nothing of the locks, as the server does; one
    // without a lock releases it.
    clServer.Answer(F::ModifieRecord, abyStandardReply(reply::Answer, {abyRecord(9, "Anna"), w(0)}));
    // The three modifications run in this order on the lock left by the add, and share the one
    // scripted answer: `LockWrite` gives Write, 0 leaves Write, `LockNo` ends at NotAsked.
    clAccess.xVModifie(recnum::Current, opt::LockWrite);
    EXPECT_EQ(clAccess.pclGetCacheEnreg()->eGetRecordLockType(9), eLOCKTYPE::Write);
    clAccess.xVModifie(recnum::Current, 0);
    EXPECT_EQ(clAccess.pclGetCacheEnreg()->eGetRecordLockType(9), eLOCKTYPE::Write);
    clAccess.xVModifie(recnum::Current, opt::LockNo);
    EXPECT_EQ(clAccess.pclGetCacheEnreg()->eGetRecordLockType(9), eLOCKTYPE::NotAsked);
}

TEST_F(ServerAccess, AModifyOfTheRecordReadSendsItsMemoHeaderWithoutReadingTheMemo) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::AjouteRecord, abyStandardReply(reply::Answer, {abyRecord(9, "Ann", 4096), w(0)}));
    clAccess.xVAjoute(0);
    // Only the memo's information was read: the server keeps the memo of the record that it changes.
    CRecord* pclCurrent = clAccess.pclGetCurrentRecord();
    pclCurrent->xpclGetMemo(&clAccess, 0, true)->xSetMemoHeaderInfo("photo.png", CMemo::eUSERMEMOTYPE::Image, "");
    // Precondition of the test: setting the header must not have loaded the memo's content, or the
    // modification would have had no reason to ask for it.
    ASSERT_FALSE(pclCurrent->bMemoDefined(0));
    // A trap: if the modification did ask for the memo, it would get an error here, and the count
    // at the end would no longer be zero.
    clServer.Answer(F::GetMemo, abyStandardReply(reply::Error, {abyErrorPart(70000, "not asked for")}));
    // The offset 4096 is repeated because `abyRecord` writes it into the current record as well.
    // With the default, the record about to be modified would lose the place of its memo.
    clServer.Answer(F::ModifieRecord, abyStandardReply(reply::Answer, {abyRecord(9, "Anna", 4096), w(0)}));
    clAccess.xVModifie(recnum::Current, 0);
    EXPECT_EQ(std::ranges::count(clServer.anFunctionsReceived(), static_cast<int>(F::GetMemo)), 0);
}

TEST_F(ServerAccess, AConflictKeepsTheThreeRecordsOfTheErrorAssistance) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::GetPage,
                    abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"), b(0) + b(0) + w(1) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    CAny clValue;
    clValue.SetText("Mine");
    clAccess.xpclGetItemData("Name")->xSetValue(&clValue, -1);
    // Building the other user's record overwrites the Name of the current one, so "Mine" has to be
    // set again before the modification.
    const Bytes abyTheirs = abyRecord(7, "Theirs");
    clValue.SetText("Mine");
    clAccess.xpclGetItemData("Name")->xSetValue(&clValue, -1);
    // The refusal carries a second part after the error: the record as it now stands in the file.
    // It is the source of the `File` version read below.
    clServer.Answer(F::ModifieRecord, abyStandardReply(reply::Error, {abyErrorPart(70700, "changed"), abyTheirs}));
    EXPECT_EQ(nCodeThrownBy([&] { clAccess.xVModifie(recnum::Current, 0); }), 70700u);

    // Reads Name from one of the three versions kept after the failed modification: as first read,
    // as the file has it, and as the user changed it.
    const auto sName = [&](_eVRECTYPE_MODIFYCONFLICT eKind) {
        CAny clName;
        clAccess.vxErrModifiy_GetItemDataValue(&clName, "Name", -1, eKind);
        clName.nCastTo(type::AnsiString);
        return std::string(clName.clGetDSTR().pszGetString());
    };
    EXPECT_EQ(sName(_eVRECTYPE_MODIFYCONFLICT::Read), "Zoe");
    EXPECT_EQ(sName(_eVRECTYPE_MODIFYCONFLICT::File), "Theirs");
    EXPECT_EQ(sName(_eVRECTYPE_MODIFYCONFLICT::User), "Mine");
}

TEST_F(ServerAccess, DeletingAnotherRecordLeavesTheCurrentOneAlone) {
    CDataAccessVXClient& clAccess = clOpen();
    // Two records come in one page and the read stops on 7, so 8 is in the window without being
    // current when it is deleted.
    clServer.Answer(F::GetPage, abyStandardReply(reply::Answer,
                                                 {b(1) + q(7) + abyRecord(7, "Zoe") + b(1) + q(8) + abyRecord(8, "Bob"),
                                                  b(0) + b(0) + w(2) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    clServer.Answer(F::SupprimeRecord, abyStandardReply(reply::Done));
    clAccess.xVSupprime(8, 0);
    EXPECT_FALSE(clAccess.pclGetCurrentRecord()->bIsDeleted());
    // The record has left the window: the next read asks the server.
    clServer.Answer(F::GetPage, abyStandardReply(reply::Answer, {Bytes{}, b(0) + b(0) + w(0) + b(0x12)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::Next, 1, opt::ReadRecord);
    EXPECT_TRUE(clAccess.bGetVEnDehors());
    clAccess.xVSupprime(recnum::Current, 0);
    EXPECT_TRUE(clAccess.pclGetCurrentRecord()->bIsDeleted());
}

TEST_F(ServerAccess, AFilterMarksThePagesThatAreReadWithIt) {
    CDataAccessVXClient& clAccess = clOpen();
    const Bytes abyPage =
        abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"), b(0) + b(0) + w(1) + b(0x18)});
    clServer.Answer(F::GetPage, abyPage);
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    // The flag byte of a page request tells whether the filter applies.
    const auto byFiltered = [&] {
        const Bytes abySent = clServer.astReceived().back().abyBody;
        // The index is 24 for "Id": 4 bytes of reference, 4 of length, 3 of text with its zero,
        // then 13 of other fields. It moves with the item's name, and is 26 for "Name". `at`
        // throws if the body is shorter.
        return abySent.at(4 + 4 + 3 + 1 + 8 + 4);
    };
    EXPECT_EQ(byFiltered(), 0);

    clServer.Answer(F::VFiltre, abyStandardReply(reply::Done));
    const int64_t llMin = 1, llMax = 5;
    // The sizes of 8 are those of the `int64_t` bounds. Null comes back because the server's
    // answer names no item to browse.
    EXPECT_EQ(clAccess.xpzVFiltre("Id", &llMin, 8, true, &llMax, 8, true, nullptr, false, 0), nullptr);
    const Bytes abyFilter = clServer.astReceived().back().abyBody;
    // Each bound is preceded by its size: 8 then 1, 8 then 5. The block is searched for anywhere
    // in the body, so the test does not depend on the fields before it.
    const Bytes abyBounds = abyBlock(b(15) + w(8) + q(1) + w(8) + q(5));
    EXPECT_NE(std::search(abyFilter.begin(), abyFilter.end(), abyBounds.begin(), abyBounds.end()), abyFilter.end());
    // The unfiltered page already held this record, yet the read must ask again: a page read
    // without the filter cannot serve once the filter is set.
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    EXPECT_EQ(byFiltered(), 1);

    // Deactivated on a server that does not take the activation, the filter changes only here.
    const size_t nSent = clServer.astReceived().size();
    clAccess.xVDesactiveFiltre("Id");
    EXPECT_EQ(clServer.astReceived().size(), nSent);
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    EXPECT_EQ(byFiltered(), 0);
}

TEST_F(ServerAccess, AConditionFilterBrowsesTheItemThatTheServerChose) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::VFiltreCondition, abyStandardReply(reply::Answer, {b(1) + t("Name")}));
    // The condition form returns the name of the item chosen by the server, in a string that the
    // caller frees with `STR_Delete`.
    char* pszItem = clAccess.xpzVFiltre(CAUStringManip("Name > 'A'"));
    ASSERT_NE(pszItem, nullptr);
    EXPECT_STREQ(pszItem, "Name");
    STR_Delete(pszItem);
    EXPECT_EQ(clAccess.pclGetOriginalFilteredItemData(), clAccess.xpclGetItemData("Name"));
    // The item had no page yet: the one made by its first read is read with the filter.
    clServer.Answer(F::GetPage,
                    abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"), b(0) + b(0) + w(1) + b(0x58)}));
    clAccess.xVLitxxx("Name", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    EXPECT_EQ(clServer.astReceived().back().abyBody.at(4 + 4 + t("Name").size() + 1 + 8 + 4), 1);

    // An item that the access does not have is refused before anything changes.
    clServer.Answer(F::VFiltreCondition, abyStandardReply(reply::Answer, {b(1) + t("Nobody")}));
    // The refusal comes from the client, after a successful answer: it looks up "Nobody" among its
    // items before replacing the filter, so the check below still finds Name.
    EXPECT_EQ(nCodeThrownBy([&] { clAccess.xpzVFiltre(CAUStringManip("x")); }), 73253u);
    EXPECT_EQ(clAccess.pclGetOriginalFilteredItemData(), clAccess.xpclGetItemData("Name"));
}

TEST_F(ServerAccess, AnOpeningAnsweredWithoutItsPartsIsRefused) {
    for (const uint32_t dwResult : {reply::Done, reply::NotDone, reply::Executed}) {
        clServer.Answer(F::GetNewUserDataAccess, abyStandardReply(dwResult));
        // Opened directly and not through `clOpen`, which would script a complete answer over the
        // one under test.
        EXPECT_EQ(nCodeThrownBy([&] { pclTables->xpclGetUserDataAccess("Customer"); }), 73253u) << dwResult;
    }
}

TEST_F(ServerAccess, StatisticsAndAPasswordGoToTheAccessOnTheServer) {
    CDataAccessVXClient& clAccess = clOpen();
    // The count stands ahead of the standard reply and not in one of its parts.
    clServer.Answer(F::VStatNbEnr, q(42) + abyStandardReply(reply::Done));
    EXPECT_EQ(clAccess.xllVStatNbEnr("Id"), 42);
    const Bytes abySent = clServer.astReceived().back().abyBody;
    // In this request the reference is the second word, bytes 4 to 7, whereas a write begins with
    // it.
    EXPECT_EQ(Bytes(abySent.begin() + 4, abySent.begin() + 8), w(Reference));

    clServer.Answer(F::VPasse, abyStandardReply(reply::Done));
    clAccess.xVPasse("secret");
    EXPECT_STREQ(clAccess.pzGetPassword(), "secret");
    EXPECT_EQ(clServer.astReceived().back().nFunction, static_cast<int16_t>(F::VPasse));
}

TEST_F(ServerAccess, PropertiesComeFromTheCacheOrTheServer) {
    CDataAccessVXClient& clAccess = clOpen();
    CAny clValue;
    CXError clError;
    // No answer is scripted for this property: the name is the one received at the opening.
    ASSERT_TRUE(clAccess.vbGetPropFile(0, &clValue, &clError));
    clValue.nCastTo(type::AnsiString);
    EXPECT_STREQ(clValue.clGetDSTR().pszGetString(), "Customer.fic");
    const auto sText = [&](CAny& clRead) {
        clRead.nCastTo(type::AnsiString);
        return std::string(clRead.clGetDSTR().pszGetString());
    };
    ASSERT_TRUE(clAccess.vbGetPropOPLogDirectory(0, &clValue, &clError));
    EXPECT_EQ(sText(clValue), ".");
    // Those of the description come from the analysis, a directory without its final slash.
    ASSERT_TRUE(clAccess.vbGetPropDescribedName(0, &clValue, &clError));
    EXPECT_EQ(sText(clValue), "Customer");
    // Changes the description held by the analysis after the access was opened; the property read
    // next already sees it.
    pclDesc()->xSetDefaultDirectory("data/");
    ASSERT_TRUE(clAccess.vbGetPropDescribedDirectory(0, &clValue, &clError));
    EXPECT_EQ(sText(clValue), "data");

    // The value is in the second byte of the part, and is returned as a Boolean.
    clServer.Answer(F::GetPropPasswordProtected, abyStandardReply(reply::Done, {b(0) + b(1)}));
    ASSERT_TRUE(clAccess.vbGetPropPasswordProtected(0, &clValue, &clError));
    EXPECT_EQ(clValue.wGetType(), type::Bool);
    // A refusal fills the error and gives false, without throwing.
    clServer.Answer(F::GetPropPasswordProtected,
                    abyStandardReply(reply::Error, {abyErrorPart(70022, "first refusal")}));
    EXPECT_FALSE(clAccess.vbGetPropPasswordProtected(0, &clValue, &clError));
    EXPECT_EQ(clError.nGetUserErrorCode(), 70022u);
    // A second refusal into the same error object carries only its own message.
    clServer.Answer(F::GetPropPasswordProtected,
                    abyStandardReply(reply::Error, {abyErrorPart(70023, "second refusal")}));
    EXPECT_FALSE(clAccess.vbGetPropPasswordProtected(0, &clValue, &clError));
    EXPECT_EQ(clError.nGetUserErrorCode(), 70023u);
    const std::string sMessage = clError.pszGetUserMessage();
    EXPECT_NE(sMessage.find("second refusal"), std::string::npos) << sMessage;
    EXPECT_EQ(sMessage.find("first refusal"), std::string::npos) << sMessage;
}

TEST_F(ServerAccess, ThePageSettingsStayHereAndOtherStatusesGoToTheServer) {
    CDataAccessVXClient& clAccess = clOpen();
    const int32_t nFormer = static_cast<int32_t>(clAccess.xpclGetItemData("Name")->dwGetCachePageSizeManagment());
    const size_t nSent = clServer.astReceived().size();
    // The star stands for all items, as the checks on Id and Name show, and the call returns the
    // former setting, read from Name beforehand.
    EXPECT_EQ(clAccess.vxnSetStatus("*", eSTATUS::CachePageSize, 7, true), nFormer);
    EXPECT_EQ(clAccess.xpclGetItemData("Id")->dwGetCachePageSizeManagment(), 7u);
    EXPECT_EQ(clAccess.xpclGetItemData("Name")->dwGetCachePageSizeManagment(), 7u);
    EXPECT_EQ(clAccess.dwGetCachePage("*", eSTATUS::CachePageSize), 7u);
    EXPECT_EQ(clServer.astReceived().size(), nSent);

    clServer.Answer(F::SetStatus, w(0) + abyStandardReply(reply::Done));
    clAccess.vxnSetStatus("Id", eSTATUS::Duplicates, 0, true);
    EXPECT_EQ(clServer.astReceived().back().nFunction, static_cast<int16_t>(F::SetStatus));
}

TEST_F(ServerAccess, AVirtualMoveTakesItsCountFromTheServer) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::TableVirtualMove, abyStandardReply(reply::Answer, {q(5)}));
    int64_t llCount = 8;
    // The count goes in and comes out through the same variable: 8 is asked for and 5 is what the
    // server reports.
    clAccess.vxTableVirtualMove("Id", &llCount, 0, nullptr);
    EXPECT_EQ(llCount, 5);
    clServer.Answer(F::TableVirtualMove, abyStandardReply(reply::Done));
    clAccess.vxTableVirtualMove("Id", &llCount, 0, nullptr);
    EXPECT_EQ(llCount, 0) << "the count is taken, and none came back";
}

TEST_F(ServerAccess, ABoundsFilterSendsItsOptionsAndNotTheUnusedLastArgument) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::VFiltre, abyStandardReply(reply::Done));
    const int64_t llMin = 1, llMax = 5;
    // The flag of the lower bound is true and that of the upper one false, giving `w(1) + w(0)`
    // below; the next `w(0)` is the null condition, and the last true gives the closing `w(1)`.
    clAccess.xpzVFiltre("Id", &llMin, 8, true, &llMax, 8, false, nullptr, true, 16);
    const Bytes abySent = clServer.astReceived().back().abyBody;
    // Reference, item, the two bound options, a null condition, then the options and the page.
    const Bytes abyFields = w(Reference) + w(3) + t("Id") + w(1) + w(0) + w(0) + w(1);
    EXPECT_EQ(Bytes(abySent.begin(), abySent.begin() + static_cast<std::ptrdiff_t>(abyFields.size())), abyFields);
}

TEST_F(ServerAccess, AReadThatNamesALockGoesToTheServerEvenForACachedRecord) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::GetPage,
                    abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"), b(0) + b(0) + w(1) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    // Write comes last on purpose of the final check, which expects that lock on record 7 after
    // both reads.
    for (const eLOCKTYPE eLock : {eLOCKTYPE::NoLock, eLOCKTYPE::Write}) {
        // The leading byte 0 says that the record exists and follows in the next part. With 1 the
        // server reports out of the file and sends no record.
        clServer.Answer(F::VLit, abyStandardReply(reply::Answer, {b(0), abyRecord(7, "Zoe")}));
        clAccess.xVLit(7, opt::ReadRecord, eLock, false);
        EXPECT_EQ(clServer.astReceived().back().nFunction, static_cast<int16_t>(F::VLit)) << static_cast<int>(eLock);
    }
    EXPECT_EQ(clAccess.pclGetCacheEnreg()->eGetRecordLockType(7), eLOCKTYPE::Write);
}

TEST_F(ServerAccess, RecordInformationIsWrittenBackUnlessOnlyGiven) {
    CDataAccessVXClient& clAccess = clOpen();
    uint16_t wCounter = 3;
    int32_t lSize = 40;
    clServer.Answer(F::VRecordInfo, w(9) + w(120) + abyStandardReply(reply::Done));
    clAccess.vxVRecordInfo(7, &wCounter, &lSize, 0);
    EXPECT_EQ(wCounter, 9);
    EXPECT_EQ(lSize, 120);
    // The values passed in are sent too, the counter 3 and the size 40, before being replaced by
    // the 9 and 120 of the answer.
    EXPECT_EQ(clServer.astReceived().back().abyBody, w(Reference) + q(7) + w(0) + w(3) + w(0) + w(40) + w(0));

    clServer.Answer(F::VRecordInfo, w(1) + w(2) + abyStandardReply(reply::Done));
    // Without a counter, 0 is sent in its place. The size sent is the 120 written back by the
    // first call, and the last argument 1 makes it an input: the 2 in the answer does not reach
    // `lSize`.
    clAccess.vxVRecordInfo(7, nullptr, &lSize, 1);
    EXPECT_EQ(lSize, 120);
    EXPECT_EQ(clServer.astReceived().back().abyBody, w(Reference) + q(7) + w(1) + w(0) + w(0) + w(120) + w(1));
    // The current record, when there is none, is refused before anything is sent.
    EXPECT_EQ(nCodeThrownBy([&] { clAccess.vxVRecordInfo(recnum::Current, &wCounter, &lSize, 0); }), 70403u);
}

namespace {

// The same table, on a server that also announces the history bounds, so that separators are
// accepted and `SearchHistoryEx` is used.
struct ServerAccessWithHistory : ServerAccess {
    ServerAccessWithHistory()
        : ServerAccess({eFONC_CS::Compression, eFONC_CS::RecordFormCS, eFONC_CS::HistoryBounds}) {}
};

}  // namespace

TEST_F(ServerAccess, AHistoryWithSeparatorsNeedsTheServerThatTakesThem) {
    CDataAccessVXClient& clAccess = clOpen();
    CTString sFound;
    CAny clRecord;
    clRecord.SetI8(7);
    const size_t nSent = clServer.astReceived().size();
    // The client refuses with 73234 by itself because this server did not announce the history
    // bounds; the request count confirms that nothing was sent.
    EXPECT_EQ(nCodeThrownBy([&] { clAccess.vxSearchHistory(&sFound, nullptr, &clRecord, "Name", 0, ";", nullptr); }),
              73234u);
    EXPECT_EQ(clServer.astReceived().size(), nSent);

    // The length 8 counts the seven characters of "Ann;Bob" and the terminating zero.
    clServer.Answer(F::SearchHistory, w(8) + t("Ann;Bob") + abyStandardReply(reply::Done));
    clAccess.vxSearchHistory(&sFound, nullptr, &clRecord, "Name", 0, nullptr, nullptr);
    EXPECT_STREQ(sFound.pszGet(), "Ann;Bob");
}

TEST_F(ServerAccessWithHistory, AHistoryOfTheCurrentRecordSendsItsNumber) {
    CDataAccessVXClient& clAccess = clOpen();
    clServer.Answer(F::GetPage,
                    abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe"), b(0) + b(0) + w(1) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
    CTString sFound;
    CAny clRecord;
    // Zero stands for the current record, so the request must carry 7, the number of the record
    // just read.
    clRecord.SetI8(0);
    clServer.Answer(F::SearchHistoryEx, w(4) + t("Zoe") + abyStandardReply(reply::Done));
    clAccess.vxSearchHistory(&sFound, nullptr, &clRecord, "Name", 0, "\t", "\n");
    EXPECT_STREQ(sFound.pszGet(), "Zoe");
    CRZBuffer clExpected;
    CAny clSent;
    clSent.SetI8(7);
    // The expected bytes come from the engine's own serialiser, so the test checks which value is
    // sent without fixing how a value is encoded.
    CSerializeRPC::bSerializeCAny(&clExpected, &clSent, 0);
    const Bytes abySent = clServer.astReceived().back().abyBody;
    const Bytes abyValue = abyContentOf(clExpected);
    EXPECT_NE(std::search(abySent.begin(), abySent.end(), abyValue.begin(), abyValue.end()), abySent.end());
}

namespace {

struct ServerAccessWithThumbnails : ServerAccess {
    ServerAccessWithThumbnails()
        : ServerAccess({eFONC_CS::Compression, eFONC_CS::RecordFormCS, eFONC_CS::MemoEx, eFONC_CS::Thumbnails}) {}
};

std::string sBytesOf(const CAny& clValue) {
    // Not an `ASSERT`, because a fatal check returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(clValue.wGetType(), type::Binary);
    return std::string(clValue.clGetBIN().svGetBytes());
}

}  // namespace

TEST_F(ServerAccessWithThumbnails, TheThumbnailOfAnImageMemoComesByItsOwnRequest) {
    CDataAccessVXClient& clAccess = clOpen();
    // The offset 64 gives the record a memo; with the default of `abyRecord` Photo would have
    // none.
    clServer.Answer(F::GetPage, abyStandardReply(reply::Answer, {b(1) + q(7) + abyRecord(7, "Zoe", 64),
                                                                 b(0) + b(0) + w(1) + b(0x18)}));
    clAccess.xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);

    clServer.Answer(F::GetThumb, w(reply::Answer) + abyBlock(Bytes{'P', 'N', 'G'}) + abyBlock(Bytes{}));
    CAny clValue;
    clAccess.vxGetBestThumb("Photo", recnum::Current, 0, 64, 48, &clValue);
    EXPECT_EQ(sBytesOf(clValue), "PNG");
    // The request names the item and the record, the current one resolved to 7, but not the size
    // asked for.
    EXPECT_EQ(clServer.astReceived().back().abyBody, w(Reference) + w(6) + t("Photo") + q(7));
    // It stays with the memo of the record.
    const size_t nSent = clServer.astReceived().size();
    clAccess.vxGetBestThumb("Photo", recnum::Current, 0, 64, 48, &clValue);
    EXPECT_EQ(sBytesOf(clValue), "PNG");
    EXPECT_EQ(clServer.astReceived().size(), nSent);

    // Another record than the current one, which the server reports out of the file, has none.
    clServer.Answer(F::VLit, abyStandardReply(reply::Answer, {b(1)}));
    // Record 12 is not current, so it has to be read first. Out of the file, it yields an empty
    // binary value and no error, and the last request remains that read, with no thumbnail asked
    // for.
    clAccess.vxGetBestThumb("Photo", 12, 0, 64, 48, &clValue);
    EXPECT_EQ(sBytesOf(clValue), "");
    EXPECT_EQ(clServer.astReceived().back().nFunction, static_cast<int16_t>(F::VLit));
    // Nor has an item that is no image memo.
    clAccess.vxGetBestThumb("Name", recnum::Current, 0, 64, 48, &clValue);
    EXPECT_EQ(sBytesOf(clValue), "");
}
