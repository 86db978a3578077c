// The record cache of server files, its locks and the pages of records that a server sends, against a scripted peer.
// The pages serve local accesses of an analysis, which give them their items and records.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "access/DataAccess.h"
#include "base/CriticalSection.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/XError.h"
#include "client/SerialiseClientServeur.h"
#include "clientcache/CacheClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/CacheManager.h"
#include "clientcache/CachePage.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/BoundMachine.h"
#include "support/PeerSession.h"
#include "support/TempFolder.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"
#include "values/Any.h"

namespace {

using F = eFUNCTION;

Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
// The low word goes first. The value is made unsigned before the shift, so the high word of a
// negative number is its plain bit pattern: -1 gives eight bytes of FF.
Bytes q(int64_t llValue) {
    return w(static_cast<uint32_t>(llValue)) + w(static_cast<uint32_t>(static_cast<uint64_t>(llValue) >> 32));
}
Bytes b(int nValue) {
    return {static_cast<uint8_t>(nValue)};
}

// Says that the serialised record follows the record number. A line without it is 9 bytes long:
// the flags and the number.
constexpr uint8_t RecordFollows = 0x01;
constexpr uint8_t Marked = 0x04;

// Joins a local analysis with two files to a connection with the scripted peer. The local accesses
// supply items, keys and record layouts, while the records themselves come from the page replies
// that a test prepares. The tests share one record cache, pclRecords, between their pages.
struct Cache : CPeerSessionTest {
    Cache() {
        BindMachine();
        m_pclManager->bInit();
        // Without retries a lock conflict fails at once. The tests that want a read or an
        // operation to wait at a lock set their own counts.
        m_pclManager->SetVNbEssais(0);
        m_pclManager->SetVNbEssaisLecture(0);
        using enum eVXTYPES;
        // Small has a single one-byte item, so its record is shorter than one of Customer. A later
        // test uses this to send a record that does not fit.
        xWriteAnalysis(
            sAnalysis.c_str(),
            {.sName = "Shop",
             .sGUID = "0123456789ABCDEF0123456789ABCDEF",
             .astFiles = {{.sName = "Customer", .astItems = {{"Id", I8, 0, keyword::Unique}, {"Name", Text, 8}}},
                          {.sName = "Small", .astItems = {{"B", I1, 0, keyword::Unique}}}}});
        CTableManager* pclTables = m_pclManager->xpclGetContext()->pclGetTableManager();
        pclTables->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
        pclTables->xVChangeRep("*", clFolder.sPath().c_str());
        pclAccess = pclTables->xpclGetUserDataAccess("Customer");
        pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
        pclSmall = pclTables->xpclGetUserDataAccess("Small");
        pclSmall->xVCreation(eACCESS::ReadWrite, nullptr, 0);
        pclSession = pclOpen(clPeer);
        pclCacheClient = gpclCacheManager->pclGetCacheClient();
        // The call already adds a reference, so Adopt takes that one over and adds none. The name
        // srv/Customer is the one by which the lock notifications of the tests find this cache.
        pclRecords = CRef<CCacheEnreg>::Adopt(
            pclCacheClient->xpclGetCacheEnregOrCreateAndAddRef("srv/Customer", "customer.fic", "shop"));
    }
    ~Cache() override {
        // Released by hand because members are destroyed only after this body, and so after Term.
        // The record cache goes first, then the session, then the manager.
        pclRecords = nullptr;
        pclSession = nullptr;
        m_pclManager->Term();
    }

    // Without pclOn the item is taken from Customer. The page uses pclRecords in either case, also
    // when its item belongs to Small.
    CRef<CCachePage> pclNewPage(const char* pszItem, CDataAccess* pclOn = nullptr) {
        CItemData* pclItem = (pclOn ? pclOn : pclAccess)->xpclGetItemData(pszItem);
        auto pclPage =
            CRef<CCachePage>::Share(new CCachePage(pclCacheClient, pclSession.get(), pclItem, pclRecords.get()));
        // Registers the page under its number. The server's requests and notifications name a page
        // by that number alone, and would not find it otherwise.
        pclCacheClient->AddPage(pclPage.get());
        return pclPage;
    }

    /// The client/server form of a record of Customer.
    Bytes abyRecord(int64_t llId, const char* pszName) {
        // Builds the record in the access's own current record, which changes what llCurrent
        // returns. A reply therefore has to be prepared before the read it serves: after
        // abyPageOf({1, 2, 3}) the current record is 3, until a read puts 1 there.
        CRecord* pclRecord = pclAccess->pclGetCurrentRecord();
        CAny clValue;
        clValue.SetI8(llId);
        pclAccess->xpclGetItemData("Id")->xSetValue(&clValue, -1);
        clValue.SetText(pszName);
        pclAccess->xpclGetItemData("Name")->xSetValue(&clValue, -1);
        pclRecord->SetRecNum(llId);
        CRZBuffer clBuffer;
        pclRecord->bSerializeCS(&clBuffer, nullptr, 0);
        return abyContentOf(clBuffer);
    }

    // The record number also serves as the Id, and the Name is "n" throughout, so a line for
    // record 5 holds the key 5.
    Bytes abyLine(int64_t llRecord, uint8_t byFlags = RecordFollows) {
        return b(byFlags) + q(llRecord) + (byFlags & RecordFollows ? abyRecord(llRecord, "n") : Bytes{});
    }

    /// A page reply: the lines, then position mode, count and page flags.
    static Bytes abyPage(const std::vector<Bytes>& aabyLines, uint8_t byPageFlags) {
        Bytes abyLines;
        for (const Bytes& abyLine : aabyLines) abyLines = abyLines + abyLine;
        return abyStandardReply(
            reply::Answer,
            {abyLines, Bytes{serial::Value, 0} + w(static_cast<uint32_t>(aabyLines.size())) + b(byPageFlags)});
    }
    Bytes abyPageOf(std::initializer_list<int64_t> allRecords, uint8_t byPageFlags) {
        std::vector<Bytes> aabyLines;
        for (const int64_t llRecord : allRecords) aabyLines.push_back(abyLine(llRecord));
        return abyPage(aabyLines, byPageFlags);
    }

    int64_t llCurrent() const { return pclAccess->pclGetCurrentRecord()->llGetRecNum(); }
    // Counts from the start of the connection. A test that uses several pages has to take the
    // count beforehand and compare with that.
    size_t nRequests(F eFunction) {
        const std::vector<int> anFunctions = clPeer.anFunctionsReceived();
        return std::ranges::count(anFunctions, static_cast<int>(eFunction));
    }

    // Comes first because sAnalysis takes its path from it. It is also destroyed last, after the
    // session and the record cache.
    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    CScriptedPeer clPeer;
    CRef<CNAVXConnection> pclSession;
    CDataAccess* pclAccess = nullptr;
    CDataAccess* pclSmall = nullptr;
    CCacheClient* pclCacheClient = nullptr;
    CRef<CCacheEnreg> pclRecords;
};

// The option for reads that need the record's content. A line that holds a number only can be read
// without it.
constexpr uint32_t Read = opt::ReadRecord;
// Page flags
constexpr uint8_t StartReached = 0x08;
constexpr uint8_t EndReached = 0x10;
// The low bits give the kind of page, beside the two flags above: 2 goes behind the window and 3
// before it. The tests also use 0 for a first page, 1 for a last one, 4 for a search or a read
// with a lock, and 5 as a kind that is unknown.
constexpr uint8_t Next = 2;
constexpr uint8_t Previous = 3;

}  // namespace

// Follows one browse through its window. Reads inside the window must cost no request, a read past
// its edge asks for one more page, and once the peer has flagged the end, a read past it is
// answered locally.
TEST_F(Cache, ABrowseAsksOnePagePerWindowAndAppendsTheNextOne) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2, 3}, StartReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    EXPECT_EQ(llCurrent(), 1);
    EXPECT_TRUE(pclAccess->bGetVTrouve());
    EXPECT_FALSE(pclAccess->bGetVEnDehors());
    // The request names the access, the item, the direction and the page with its settings.
    const Bytes abyAsked = clPeer.astReceived().back().abyBody;
    const Bytes abyItem = w(3) + abyText("Id");
    EXPECT_EQ(Bytes(abyAsked.begin(), abyAsked.begin() + 4 + abyItem.size() + 1), w(0) + abyItem + b(0));

    // Two steps lead from 1 to 3, the last record of the window, and the step back to 2 stays
    // inside it as well. The single page asked for so far covers all these reads.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    EXPECT_EQ(llCurrent(), 3);
    EXPECT_EQ(nRequests(F::GetPage), 1u);
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    EXPECT_EQ(llCurrent(), 2);
    EXPECT_EQ(nRequests(F::GetPage), 1u);

    // Returns to 3, the window's last record. The end was not flagged, so the step after it has to
    // ask the server.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    clPeer.Answer(F::GetPage, abyPageOf({4, 5}, Next | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    EXPECT_EQ(llCurrent(), 4);
    EXPECT_EQ(nRequests(F::GetPage), 2u);
    EXPECT_EQ(pclPage->allGetRecordNumbers(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
    // Lands on 5, the last record before the end.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    // The end was reached: the next read goes out without asking.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    EXPECT_TRUE(pclAccess->bGetVEnDehors());
    EXPECT_FALSE(pclAccess->bGetVTrouve());
    EXPECT_EQ(nRequests(F::GetPage), 2u);
}

TEST_F(Cache, AFullRingOverwritesItsOldestEntries) {
    // Set before the page is made, so that the page starts with a ring of three entries.
    pclAccess->xpclGetItemData("Id")->dwSetCachePageSizeManagment(3);
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2, 3}, StartReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // The second argument is the number of records to move: from 1, two steps forward give 3.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 2, Read);
    clPeer.Answer(F::GetPage, abyPageOf({4, 5}, Next));
    // The ring is full with 1, 2 and 3. The records 4 and 5 take the places of 1 and 2, which
    // leaves 3, 4 and 5 in order.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    EXPECT_EQ(llCurrent(), 4);
    EXPECT_EQ(pclPage->allGetRecordNumbers(), (std::vector<int64_t>{3, 4, 5}));
    // Records that no entry holds any more leave the record cache.
    EXPECT_FALSE(pclRecords->bRecordInCache(1));
    EXPECT_TRUE(pclRecords->bRecordInCache(3));

    // A previous page comes nearest record first, and goes before the window.
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    clPeer.Answer(F::GetPage, abyPageOf({2, 1}, Previous | StartReached));
    // The browse stands on 3, the first of the window, so this read has to ask. The records 2 and
    // 1 are put before 3 and push out 5 and 4 at the other end.
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    EXPECT_EQ(llCurrent(), 2);
    EXPECT_EQ(pclPage->allGetRecordNumbers(), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(Cache, ARecordDeletedFromTheWindowLeavesTheBrowseOnItsRecord) {
    // The browse stands on 3 in a window of 1 to 5. Deleting 1 moves the entries but not the
    // browse, so Next still gives 4. Deleting 4 makes 5 the next one, and deleting 5 behind the
    // browse changes nothing for Next.
    const struct {
        int64_t llDeleted;
        ePARSEDIRECTION eDirection;
        int64_t llExpected;
    } astCases[] = {
        {1, ePARSEDIRECTION::Next, 4}, {1, ePARSEDIRECTION::Previous, 2}, {2, ePARSEDIRECTION::Previous, 1},
        {4, ePARSEDIRECTION::Next, 5}, {5, ePARSEDIRECTION::Next, 4},
    };
    for (const auto& stCase : astCases) {
        // A new page for each case, as the deletion has changed the window of the former one.
        const CRef<CCachePage> pclPage = pclNewPage("Id");
        clPeer.Answer(F::GetPage, abyPageOf({1, 2, 3, 4, 5}, StartReached | EndReached));
        pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
        pclPage->VLitxxx(ePARSEDIRECTION::Next, 2, Read);
        ASSERT_EQ(llCurrent(), 3);
        // Earlier cases have asked for pages too, so the check below compares with this count and
        // not with a fixed number.
        const size_t nAsked = nRequests(F::GetPage);
        pclPage->DeleteRecord(stCase.llDeleted);
        pclPage->VLitxxx(stCase.eDirection, 1, Read);
        EXPECT_EQ(llCurrent(), stCase.llExpected) << "record " << stCase.llDeleted << " deleted";
        EXPECT_EQ(nRequests(F::GetPage), nAsked) << "answered from the window";
    }
}

TEST_F(Cache, ARecordDeletedFromAWindowReadBackwardsAcrossTheRingsEndLeavesTheBrowseOnItsRecord) {
    // The last page fills the ring's end, and the next one goes on at its start.
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({3, 2, 1}, 1));
    // The peer sends 3, 2, 1, nearest to the end first, and the window holds them as 1, 2, 3. The
    // next page with 4 and 5 then lies at the ring's start, so the window runs across its end.
    pclPage->VLitxxx(ePARSEDIRECTION::Last, 1, Read);
    clPeer.Answer(F::GetPage, abyPageOf({4, 5}, Next | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    ASSERT_EQ(llCurrent(), 4);
    // The deleted entry lies in the part at the ring's end, while the browse stands on 4 in the
    // part at its start. Closing the gap must neither mix the parts nor move the browse.
    pclPage->DeleteRecord(2);
    EXPECT_EQ(pclPage->allGetRecordNumbers(), (std::vector<int64_t>{1, 3, 4, 5}));
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    EXPECT_EQ(llCurrent(), 3);
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    EXPECT_EQ(llCurrent(), 1);
    EXPECT_EQ(nRequests(F::GetPage), 2u) << "answered from the window";
}

TEST_F(Cache, ALastPageFillsTheRingFromItsEnd) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    // The lines of a last page come in descending order: 9 is where the browse lands, and 8 and 7
    // are what Previous needs next.
    clPeer.Answer(F::GetPage, abyPageOf({9, 8, 7}, 1 | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::Last, 1, Read);
    EXPECT_EQ(llCurrent(), 9);
    EXPECT_EQ(pclPage->allGetRecordNumbers(), (std::vector<int64_t>{7, 8, 9}));
    pclPage->VLitxxx(ePARSEDIRECTION::Previous, 1, Read);
    EXPECT_EQ(llCurrent(), 8);
    EXPECT_EQ(nRequests(F::GetPage), 1u);
}

TEST_F(Cache, AReadWithALockAndAMarkedSearch) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, StartReached | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // A read that asks for a lock is never answered from the window, and its lock is recorded.
    clPeer.Answer(F::GetPage, abyPageOf({2}, 4));
    // Record 2 is already in the window and could be read from there. The second request shows
    // that the server is asked all the same, as it has to grant the lock.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read | opt::LockWrite);
    EXPECT_EQ(nRequests(F::GetPage), 2u);
    EXPECT_EQ(llCurrent(), 2);
    EXPECT_EQ(pclRecords->eGetRecordLockType(2), eLOCKTYPE::Write);

    // The marked line is the one with the key asked for, 5. The line of 6 comes along as a
    // neighbour in the page.
    clPeer.Answer(F::GetPageRecherche, abyPage({abyLine(5, RecordFollows | Marked), abyLine(6)}, 4));
    const int64_t llKey = 5;
    pclPage->VRecherche(&llKey, sizeof llKey, &llKey, sizeof llKey, Read);
    EXPECT_EQ(llCurrent(), 5);
    EXPECT_TRUE(pclAccess->bGetVTrouve());
    const Bytes abyAsked = clPeer.astReceived().back().abyBody;
    // The key closes the request, as its size followed by its bytes: the word 8, then 5 in eight
    // bytes.
    const Bytes abyKeyPart = abyBlock(abyMessage({w(8) + q(5)}));
    // Stops the test if the request is too short, since the iterator below would otherwise point
    // before its beginning.
    ASSERT_GE(abyAsked.size(), abyKeyPart.size());
    EXPECT_EQ(Bytes(abyAsked.end() - abyKeyPart.size(), abyAsked.end()), abyKeyPart);
}

TEST_F(Cache, ASearchInAWholeWindowLandsOnTheNearestKeyInItsDirection) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 3, 5}, StartReached | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // Called for its side effect: it leaves a record with the Id 4 as the current one, from which
    // the key is taken next. It has to come after the read, which would replace the record by 1.
    abyRecord(4, "n");
    const CItem* pclId = pclAccess->xpclGetItemData("Id")->pclGetItem();
    const uint8_t* pbyKey = pclAccess->pclGetCurrentRecord()->vxpGetKeyValue(pclAccess, pclId);
    // Copied because each search puts another record in the place from which the key came.
    const Bytes abyFour(pbyKey, pbyKey + pclId->nGetKeySize());

    // Gives the record landed on together with whether the key itself was found.
    const auto Search = [&](uint32_t dwDirection) {
        pclPage->VRecherche(abyFour.data(), static_cast<uint32_t>(abyFour.size()), abyFour.data(),
                            static_cast<uint32_t>(abyFour.size()), Read | dwDirection);
        return std::pair(llCurrent(), pclAccess->bGetVTrouve());
    };
    // The key 4 is missing between 3 and 5. Forward goes up to 5 and the other direction down to
    // 3, neither counting as found. Both edges of the file lie in the window, so the server need
    // not be asked.
    EXPECT_EQ(Search(opt::Forward), std::pair(int64_t{5}, false));
    EXPECT_EQ(Search(0), std::pair(int64_t{3}, false));
    EXPECT_EQ(nRequests(F::GetPageRecherche), 0u);
}

TEST_F(Cache, AnEmptyPageSetsTheAccessOutWithoutAnError) {
    const CRef<CCachePage> pclPage = pclNewPage("Name");
    clPeer.Answer(F::GetPage, abyPageOf({}, StartReached | EndReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // An empty page is an ordinary result: the read returns without an error, and the caller
    // learns from the access that there is no record.
    EXPECT_TRUE(pclAccess->bGetVEnDehors());
    EXPECT_FALSE(pclAccess->bGetVTrouve());
    EXPECT_FALSE(pclPage->bIsValid());
}

TEST_F(Cache, APageThatDoesNotFitIsRefusedAndLeavesThePageEmpty) {
    pclAccess->xpclGetItemData("Id")->dwSetCachePageSizeManagment(2);
    pclSmall->xpclGetItemData("B")->dwSetCachePageSizeManagment(0);
    CRef<CCachePage> pclPage = pclNewPage("Id");
    // Prepares the reply and gives the code that the read fails with. The page is a parameter by
    // reference, so several bad replies can hit the same page one after the other.
    const auto nCodeOf = [&](const Bytes& abyReply, CCachePage& clPage) {
        clPeer.Answer(F::GetPage, abyReply);
        return nCodeThrownBy([&] { clPage.VLitxxx(ePARSEDIRECTION::First, 1, Read); });
    };
    EXPECT_EQ(nCodeOf(abyPageOf({1, 2, 3}, 0), *pclPage), 73253u) << "more lines than the ring holds";
    EXPECT_EQ(nCodeOf(abyPageOf({1}, 5), *pclPage), 73253u) << "an unknown kind of page";
    // The second part breaks off after its first bytes, before a whole count and the page flags.
    EXPECT_EQ(nCodeOf(abyStandardReply(reply::Answer, {Bytes{serial::Value}, Bytes{serial::Value, 0, 1}}), *pclPage),
              73253u)
        << "a reply cut short";
    // A refused reply must leave nothing half stored, neither entries nor a window that looks
    // usable.
    EXPECT_FALSE(pclPage->bIsValid());
    EXPECT_EQ(pclPage->nGetCount(), 0u);
    // A following page of an unknown kind does not leave the window that it was to extend.
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, StartReached));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // Moves to 2, the last record of the window. The next read must therefore ask, and receives
    // the page of the unknown kind.
    pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read);
    clPeer.Answer(F::GetPage, abyPageOf({3}, 5));
    EXPECT_EQ(nCodeThrownBy([&] { pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read); }), 73253u);
    EXPECT_FALSE(pclPage->bIsValid());
    EXPECT_EQ(pclPage->nGetCount(), 0u);

    // A record of another file is too small for the items of this one.
    CRZBuffer clSmall;
    pclSmall->pclGetCurrentRecord()->bSerializeCS(&clSmall, nullptr, 0);
    // The line is well formed and names record 1, but its content has the size of a Small record.
    // The number must not remain in the record cache after the refusal.
    EXPECT_EQ(nCodeOf(abyPage({b(RecordFollows) + q(1) + abyContentOf(clSmall)}, 0), *pclPage), 73253u);
    EXPECT_FALSE(pclRecords->bRecordInCache(1));

    // A page size of 0 still holds the record read.
    const CRef<CCachePage> pclNoSize = pclNewPage("Id");
    pclAccess->xpclGetItemData("Id")->dwSetCachePageSizeManagment(0);
    // The size was changed after the page was made, so the page has to be told to take up the new
    // setting.
    pclNoSize->UpdateInfoCache();
    clPeer.Answer(F::GetPage, abyPageOf({4}, 0));
    pclNoSize->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    EXPECT_EQ(llCurrent(), 4);
}

TEST_F(Cache, TheServerAsksForTheEdgesOfAPage) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    // Plays the server: names a page, a direction and a distance, and gives back the answer's body
    // without its last word, and the low 16 bits of that word. In these cases the number is 2 for
    // an entry found, 1 for a page that holds nothing and 0 for no usable entry.
    const auto stAsk = [&](uint32_t dwPage, uint8_t byDirection, uint32_t nCount) {
        clPeer.Call(eCLIENTFUNCTION::GetCachePageLimit, 5, pclSession->dwGetSessionId(),
                    w(dwPage) + b(byDirection) + w(nCount));
        const stPeerFrame stAnswer = clPeer.stNext();
        return std::pair{Bytes(stAnswer.abyBody.begin(), stAnswer.abyBody.end() - 4),
                         stAnswer.abyBody.end()[-4] | stAnswer.abyBody.end()[-3] << 8};
    };
    EXPECT_EQ(stAsk(pclPage->dwGetId(), 2, 0).second, 1) << "a page that holds nothing";
    EXPECT_EQ(stAsk(pclPage->dwGetId() + 100, 2, 0).second, 0) << "an unknown page";

    // The third line carries no record, so its entry has a number but no key to answer with.
    clPeer.Answer(F::GetPage, abyPage({abyLine(1), abyLine(2), abyLine(3, 0)}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // Direction 2 counts from the end of the window: distance 0 is record 3, and distance 1 is
    // record 2.
    const auto [abyLast, nLast] = stAsk(pclPage->dwGetId(), 2, 1);
    EXPECT_EQ(nLast, 2);
    const auto abyParts = aabyPartsOf(Bytes(abyLast.begin() + 4, abyLast.end()));
    ASSERT_EQ(abyParts.size(), 1u);
    // The answer is the record number in eight bytes with the record's key right behind it, which
    // the size check below confirms.
    EXPECT_EQ(Bytes(abyParts[0].begin(), abyParts[0].begin() + 8), q(2));
    EXPECT_EQ(abyParts[0].size(), 8u + pclAccess->xpclGetItemData("Id")->pclGetItem()->nGetKeySize());
    EXPECT_EQ(stAsk(pclPage->dwGetId(), 2, 0).second, 0) << "an entry that holds only a number";
    // Direction 0 counts from the start, so the distances 0 to 2 are valid in a window of three
    // entries and 3 is one too many.
    EXPECT_EQ(stAsk(pclPage->dwGetId(), 0, 3).second, 0) << "past the window";
}

TEST_F(Cache, NotificationsEmptyPagesAndRecordTheLocksOfOthers) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // A notification is a sequence number, a count of pages, a count of lock events, and then the
    // page numbers and the events themselves.
    const auto Notify = [&](uint32_t dwSequence, const Bytes& abyContent) {
        clPeer.Call(eCLIENTFUNCTION::NotificationFromServer, 6, pclSession->dwGetSessionId(),
                    abyBlock(abyMessage({w(dwSequence) + abyContent})));
    };
    // Notifications are handled while the test goes on, so their effect is polled, once per
    // millisecond and at most 2000 times. The final call gives the result, so a timeout shows up
    // as a failed check.
    const auto WaitFor = [](auto fnDone) {
        for (int i = 0; i < 2000 && !fnDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return fnDone();
    };
    // A lock is recorded only on a cached record, which the emptied page no longer holds.
    CRecord* pclHeld = pclRecords->pclGetRecordWithCacheRef(2);
    // The reference taken above keeps record 2 in the cache while its page is emptied. It has to
    // be given back, even if an assertion leaves the test early.
    const ScopeExit clRelease([&] { pclRecords->RecordReleaseRef(pclHeld); });
    // The event names the file, the server's access 77 and record 2. The type byte 2 is recorded
    // as Write; the byte behind it is 0 for a lock on a record and 1 for one on the file.
    const Bytes abyLock = abyText("srv/Customer") + w(77) + q(2) + b(2) + b(0) + abyText("held elsewhere");
    // The second comes first and waits for the first.
    Notify(2, w(0) + w(1) + abyLock);
    Notify(1, w(1) + w(0) + w(pclPage->dwGetId()));
    EXPECT_TRUE(WaitFor([&] { return !pclPage->bIsValid(); }));
    EXPECT_TRUE(WaitFor([&] { return pclRecords->eGetRecordLockType(2) == eLOCKTYPE::Write; }));
    // A file that the cache does not know changes nothing.
    Notify(3, w(0) + w(1) + abyText("srv/Other") + w(77) + q(1) + b(3) + b(1) + abyText("x"));
    // The type byte 1 takes the lock off again, which is why record 2 returns to NotAsked.
    Notify(4, w(0) + w(1) + abyText("srv/Customer") + w(77) + q(2) + b(1) + b(0) + abyText(""));
    EXPECT_TRUE(WaitFor([&] { return pclRecords->eGetRecordLockType(2) == eLOCKTYPE::NotAsked; }));
    EXPECT_EQ(pclRecords->pclGetFileLockDesc(), nullptr);

    // A server that announces them adds flags to each event, and an extra value after the flags that ask for it.
    CScriptedPeer clExtended({eFONC_CS::Compression, eFONC_CS::LockFlags});
    const CRef<CNAVXConnection> pclExtended = pclOpen(clExtended);
    // The sequence starts at 1 again, as it belongs to the connection. The record's event has to
    // come before the file's, because record locks are not recorded while the file is locked. The
    // flags 0x2 of the first event announce the extra word; the flags 0x1 of the second have none.
    clExtended.Call(eCLIENTFUNCTION::NotificationFromServer, 6, pclExtended->dwGetSessionId(),
                    abyBlock(abyMessage({w(1) + w(0) + w(2) + abyText("srv/Customer") + w(77) + q(2) + b(2) + b(0) +
                                         abyText("a") + b(0x2) + w(0xC0FFEE) + abyText("srv/Customer") + w(78) + q(0) +
                                         b(3) + b(1) + abyText("b") + b(0x1)})));
    EXPECT_TRUE(WaitFor([&] {
        // The lock description is written by another thread, so it is looked at inside the same
        // critical section. The file lock is the second event, so once it is there, the first has
        // been handled too.
        const CCriticalScope clSection(pclRecords->pstGetLockCritical());
        return pclRecords->pclGetFileLockDesc() != nullptr;
    }));
    const CLockDescVXClient* pclLock = pclRecords->pclGetLockDesc(2, false);
    ASSERT_NE(pclLock, nullptr);
    EXPECT_EQ(pclLock->m_eType, eLOCKTYPE::Write);
    EXPECT_EQ(pclLock->m_byOptions, 0x2 | 0x4);
    EXPECT_EQ(pclLock->m_nContext, 0xC0FFEEu);
    EXPECT_TRUE(pclRecords->pclGetFileLockDesc()->bSameServerDataAccess(78));
}

TEST_F(Cache, ARollbackEmptiesThePagesOfTheFilesItNames) {
    const CRef<CCachePage> pclCustomer = pclNewPage("Id");
    const CRef<CCachePage> pclSmallPage = pclNewPage("B", pclSmall);
    // Fills both pages again before each case, since the case before may have emptied them.
    const auto Fill = [&] {
        clPeer.Answer(F::GetPage, abyPageOf({1}, 0));
        pclCustomer->VLitxxx(ePARSEDIRECTION::First, 1, Read);
        // The line holds a number without a record, because this page shares the record cache of
        // Customer. The read below therefore leaves out the Read option.
        clPeer.Answer(F::GetPage, abyPage({b(0) + q(1)}, 0));
        pclSmallPage->VLitxxx(ePARSEDIRECTION::First, 1, 0);
    };
    // Names are compared without regard to case, and blanks around the commas do not count. A
    // leading minus turns the list round, so "-customer" empties Small alone. An empty or null
    // list stands for all files, and an unknown name empties nothing.
    const struct {
        const char* pszList;
        bool bCustomerEmptied;
        bool bSmallEmptied;
    } astCases[] = {
        {"CUSTOMER", true, false}, {" small , customer", true, true}, {"-customer", false, true}, {"", true, true},
        {nullptr, true, true},     {"other", false, false},
    };
    for (const auto& stCase : astCases) {
        Fill();
        pclCacheClient->InvalidatePageTRS(stCase.pszList);
        EXPECT_EQ(!pclCustomer->bIsValid(), stCase.bCustomerEmptied) << (stCase.pszList ? stCase.pszList : "null");
        EXPECT_EQ(!pclSmallPage->bIsValid(), stCase.bSmallEmptied) << (stCase.pszList ? stCase.pszList : "null");
    }
}

TEST_F(Cache, RecordsAreSharedAndCounted) {
    const CRef<CCachePage> pclFirst = pclNewPage("Id");
    const CRef<CCachePage> pclSecond = pclNewPage("Name");
    // The sizes below are compared with this one, since the cache's total need not start at zero.
    const int64_t llEmpty = pclCacheClient->llGetCacheSize();
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, 0));
    pclFirst->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    clPeer.Answer(F::GetPage, abyPageOf({2}, 0));
    pclSecond->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    EXPECT_EQ(pclRecords->nGetRecordCount(), 2u);
    // Takes a reference of its own, which is released below. If it were kept, record 2 would
    // survive both pages, and the final count could not be 0.
    CRecord* pclShared = pclRecords->pclGetRecordWithCacheRef(2);
    ASSERT_NE(pclShared, nullptr);
    const int64_t llFull = pclCacheClient->llGetCacheSize();
    // The pages hold three entries for two records. Record 2 is in both, and its size is counted
    // once.
    EXPECT_EQ(llFull - llEmpty, 2 * int64_t{pclShared->nSizeOf()});
    pclRecords->RecordReleaseRef(pclShared);

    // Record 1 belongs to this page alone and leaves the cache, while the second page still holds
    // record 2.
    pclFirst->Empty(true, true);
    EXPECT_FALSE(pclRecords->bRecordInCache(1));
    EXPECT_TRUE(pclRecords->bRecordInCache(2));
    pclSecond->Empty(true, true);
    EXPECT_EQ(pclRecords->nGetRecordCount(), 0u);
    EXPECT_EQ(pclCacheClient->llGetCacheSize(), llEmpty);

    // A ceiling at the total keeps everything; the records themselves are never dropped for size.
    clPeer.Answer(F::GetPage, abyPageOf({1}, 0));
    pclFirst->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    const uint32_t nFormer = std::exchange(CCacheClient::mg_nMacCacheSize, 0);
    pclCacheClient->LimitCacheSize();
    // The limit is static and would carry over into other tests, so its former value is put back.
    CCacheClient::mg_nMacCacheSize = nFormer;
    EXPECT_TRUE(pclRecords->bRecordInCache(1));
}

TEST_F(Cache, APageLeavesTheRegisterWithItsLastHolder) {
    CRef<CCachePage> pclPage = pclNewPage("Id");
    const uint32_t dwId = pclPage->dwGetId();
    EXPECT_TRUE(pclCacheClient->pclGetPage(dwId));
    pclPage = nullptr;
    EXPECT_FALSE(pclCacheClient->pclGetPage(dwId));
    // The number is no longer registered by now; the call must simply do nothing.
    pclCacheClient->InvalidatePage(dwId);

    // A record cache is found while somebody holds it, and only then.
    EXPECT_EQ(CRef<CCacheEnreg>::Adopt(pclCacheClient->xpclGetCacheEnregAndAddRef("srv/Customer")).get(),
              pclRecords.get());
    // Gives up the fixture's reference, the last one, so the lookup below finds no cache. It
    // returns null and leaves no reference to release.
    pclRecords = nullptr;
    EXPECT_EQ(pclCacheClient->xpclGetCacheEnregAndAddRef("srv/Customer"), nullptr);
}

// ---- Locks

TEST_F(Cache, LocksOfOthersRefuseWhatTheyForbid) {
    // The access to Small plays another local access that holds locks on Customer's records.
    CDataAccess* pclOther = pclSmall;
    CRZBuffer clBuffer;
    // Records 1 and 2 are cached.
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);

    // Record 3 is not in the page and so not in the cache. Without option bit 1 a lock on it is
    // dropped, whether the server or this process reports it.
    pclRecords->xSetRecordLockedServer(7, 3, eLOCKTYPE::Write, "t", 0, 0);
    EXPECT_EQ(pclRecords->eGetRecordLockType(3), eLOCKTYPE::NotAsked) << "a record that is not cached";
    pclRecords->xSetRecordLockedLocal(pclOther, 3, 0, eLOCKTYPE::Write, 0, 1);
    EXPECT_EQ(pclRecords->eGetRecordLockType(3), eLOCKTYPE::NotAsked);
    pclRecords->xSetRecordLockedLocal(pclOther, 3, 0, eLOCKTYPE::Write, 0x2, 1);
    EXPECT_EQ(pclRecords->eGetRecordLockType(3), eLOCKTYPE::Write) << "option bit 1 records it anyway";

    pclRecords->xSetRecordLockedServer(7, 1, eLOCKTYPE::Write, "t", 0, 0);
    // Gives 0 if the operation may go on, otherwise the code of the refusal. The checks are made
    // for pclAccess, which holds none of the record locks set here.
    const auto nCheck = [&](eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eType) {
        return nCodeThrownBy(
            [&] { pclRecords->xCheckLockForOperation(pclAccess, eOperation, llRecord, eType, false); });
    };
    // A Write lock of another lets a plain browse pass, but refuses a browse that wants a lock
    // itself, and refuses a change. Adding a record does not touch the locked one and passes.
    EXPECT_EQ(nCheck(eOPERATION::Browse, 1, eLOCKTYPE::NotAsked), 0u);
    EXPECT_EQ(nCheck(eOPERATION::Browse, 1, eLOCKTYPE::Write), 71311u);
    EXPECT_EQ(nCheck(eOPERATION::Modify, 1, eLOCKTYPE::NotAsked), 71311u);
    EXPECT_EQ(nCheck(eOPERATION::Add, 1, eLOCKTYPE::NotAsked), 0u);
    EXPECT_EQ(nCheck(eOPERATION::Modify, 3, eLOCKTYPE::NotAsked), 71311u);
    // The description is divided by tabs. Twelve is the length of "srv/Customer", so the record
    // number follows right behind it.
    EXPECT_EQ(pclRecords->pclGetLockDesc(3, false)->m_sInfo.svGet().find("\t3\t"), 12u);
    pclRecords->xSetRecordLockedLocal(pclOther, 3, 0, eLOCKTYPE::Write, 0x2 | CLockDescVXClient::InTransaction, 1);
    EXPECT_TRUE(std::string(pclRecords->pclGetLockDesc(3, false)->m_sInfo.pszGet()).find("\tW-T\t") !=
                std::string::npos);
    // The same context's own locks, marked so, are no conflict.
    pclRecords->xSetRecordLockedLocal(pclOther, 3, 0, eLOCKTYPE::Write, CLockDescVXClient::OfContext,
                                      pclAccess->pclGetContext()->nGetContextID());
    // The lock still belongs to the other access. It gives way because it is marked OfContext and
    // carries the context number of pclAccess.
    EXPECT_EQ(nCheck(eOPERATION::Modify, 3, eLOCKTYPE::NotAsked), 0u);

    // A Write lock on the whole file also refuses Add, which a record lock let through. With
    // ReadWrite, set further down, even a plain browse is refused, with a code of its own.
    pclRecords->xSetFileLockedServer(8, eLOCKTYPE::Write, "f");
    EXPECT_EQ(nCheck(eOPERATION::Browse, 2, eLOCKTYPE::NotAsked), 0u);
    EXPECT_EQ(nCheck(eOPERATION::Browse, 2, eLOCKTYPE::ReadWrite), 71305u);
    EXPECT_EQ(nCheck(eOPERATION::Add, 2, eLOCKTYPE::NotAsked), 71305u);
    // While the file is locked, record locks are not recorded.
    pclRecords->xSetRecordLockedServer(7, 2, eLOCKTYPE::Write, "t", 0, 0);
    EXPECT_EQ(pclRecords->eGetRecordLockType(2), eLOCKTYPE::NotAsked);
    pclRecords->xSetFileLockedServer(8, eLOCKTYPE::ReadWrite, "f");
    EXPECT_EQ(nCheck(eOPERATION::Browse, 2, eLOCKTYPE::NotAsked), 71304u);
    pclRecords->xSetFileLockedLocal(pclAccess, eLOCKTYPE::ReadWrite);
    EXPECT_EQ(nCheck(eOPERATION::Browse, 2, eLOCKTYPE::NotAsked), 0u) << "its own file lock";

    // A reconnection forgets what the server announced, and keeps the locks of this process.
    pclRecords->SetFileUnlocked();
    // The file lock set last is a local one, which this call would keep. It is removed beforehand,
    // so that the checks below see the record locks alone.
    pclRecords->RemoveServerLocks();
    EXPECT_EQ(nCheck(eOPERATION::Modify, 1, eLOCKTYPE::NotAsked), 0u);
    EXPECT_EQ(pclRecords->eGetRecordLockType(3), eLOCKTYPE::Write);
    // Removes the locks of one access whatever record they are on, here the one on record 3.
    pclRecords->xDeleteAllLocks(pclOther);
    EXPECT_EQ(pclRecords->eGetRecordLockType(3), eLOCKTYPE::NotAsked);
}

TEST_F(Cache, ALockReleasedWhileALockedReadTriesAgainLetsTheReadThrough) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    // Another client held record 2, and has let it go: the server grants the read, and its notice of the release,
    // behind one that empties the page, comes while the read finds the former lock.
    pclRecords->xSetRecordLockedServer(77, 2, eLOCKTYPE::Write, "held elsewhere", 0, 0);
    // The fixture allows no retries, so the read would fail at the first look at the lock. With
    // 200 it goes on waiting until the release comes.
    m_pclManager->SetVNbEssaisLecture(200);
    std::thread clNotices([&] {
        // Gives the read time to arrive at the lock before the release is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const Bytes abyRelease = abyText("srv/Customer") + w(77) + q(2) + b(1) + b(0) + abyText("");
        // One notification with one page and one lock event: the page is emptied first, then the
        // lock on record 2 is released.
        clPeer.Call(eCLIENTFUNCTION::NotificationFromServer, 6, pclSession->dwGetSessionId(),
                    abyBlock(abyMessage({w(1) + w(1) + w(1) + w(pclPage->dwGetId()) + abyRelease})));
    });
    clPeer.Answer(F::GetPage, abyPageOf({2}, 4));
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(nCodeThrownBy([&] { pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read | opt::LockWrite); }), 0u);
    // Joined before the checks, as the thread refers to locals of this test, and a thread still
    // joinable at its destruction ends the program.
    clNotices.join();
    // The time tells a read that noticed the release, after about 30 ms, from one that went
    // through its retries.
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(1)) << "the read waited for its retries";
    EXPECT_EQ(llCurrent(), 2);
    const CLockDescVXClient* pclLock = pclRecords->pclGetLockDesc(2, false);
    ASSERT_NE(pclLock, nullptr);
    // The lock of the other client has been replaced by the one that this read was granted.
    EXPECT_TRUE(pclLock->bSameLocalDataAccess(pclAccess));
}

TEST_F(Cache, ARecordDroppedFromThePageWhileALockedReadTriesAgainStaysReadable) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1, 2}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    pclRecords->xSetRecordLockedServer(77, 2, eLOCKTYPE::Write, "held elsewhere", 0, 0);
    m_pclManager->SetVNbEssaisLecture(200);
    // While the read waits at the lock, another thread of the program deletes the record, which empties the page and
    // lets go of the record that the read is about to copy; then the lock is released.
    std::thread clOther([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Runs in the middle of the read on the same page. The page drops its hold on record 2, so
        // the read needs one of its own until the record is copied.
        pclPage->DeleteRecord(2);
        const Bytes abyRelease = abyText("srv/Customer") + w(77) + q(2) + b(1) + b(0) + abyText("");
        clPeer.Call(eCLIENTFUNCTION::NotificationFromServer, 6, pclSession->dwGetSessionId(),
                    abyBlock(abyMessage({w(1) + w(1) + w(1) + w(pclPage->dwGetId()) + abyRelease})));
    });
    clPeer.Answer(F::GetPage, abyPageOf({2}, 4));
    EXPECT_EQ(nCodeThrownBy([&] { pclPage->VLitxxx(ePARSEDIRECTION::Next, 1, Read | opt::LockWrite); }), 0u);
    clOther.join();
    // The access has its own copy, so record 2 is current although neither the page nor the cache
    // holds it any more.
    EXPECT_EQ(llCurrent(), 2);
    EXPECT_FALSE(pclRecords->bRecordInCache(2)) << "the read let the record go";
}

TEST_F(Cache, ALockConflictIsTriedAgainAsConfigured) {
    const CRef<CCachePage> pclPage = pclNewPage("Id");
    clPeer.Answer(F::GetPage, abyPageOf({1}, 0));
    pclPage->VLitxxx(ePARSEDIRECTION::First, 1, Read);
    pclRecords->xSetRecordLockedServer(7, 1, eLOCKTYPE::ReadWrite, "t", 0, 0);
    // This count governs operations such as the Delete below; reads have their own,
    // SetVNbEssaisLecture. With the fixture's 0 the first conflict would already be final.
    m_pclManager->SetVNbEssais(3);
    // Releases the lock after 10 ms, while the check is still within its three retries.
    std::thread clRelease([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pclRecords->xSetRecordUnlocked(1);
    });
    EXPECT_NO_THROW(pclRecords->xCheckLockForOperation(pclAccess, eOPERATION::Delete, 1, eLOCKTYPE::NotAsked, false));
    clRelease.join();
}
