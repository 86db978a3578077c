// Writes, and the pages of records that a browse receives, through the client's calls.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "analysis/Described.h"
#include "base/AUString.h"
#include "items/RecordedPosition.h"
#include "server/ServerFixture.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tables/Table.h"

namespace {

// The low three bits of a page's flags byte hold one of these kinds, and the two end bits are
// added on top. A next page that reaches the end reads 0x12, and a first page that reaches both
// ends 0x18.
constexpr uint8_t byFirstPage = 0;
constexpr uint8_t byLastPage = 1;
constexpr uint8_t byNextPage = 2;
constexpr uint8_t byPreviousPage = 3;
constexpr uint8_t byStartReached = 0x08;
constexpr uint8_t byEndReached = 0x10;

// The kind answered for a page asked with Current from a position. It shares the low three bits
// with the kinds above, so it is compared under the mask 7.
constexpr uint8_t byFromPosition = 4;
// A bit of the byte that opens each line, not of the page's flags, although byFromPosition has the
// same value.
constexpr uint8_t byMarked = 0x4;

// An answered page, taken apart by stReadPage. Names, record numbers and marks get one entry per
// line, in the order of the answer, so one index serves for all three. A result other than Answer
// leaves everything but dwResult at its default.
struct stPage {
    uint32_t dwResult = 0;
    uint8_t byPositionMode = 0;
    uint8_t byFlags = 0;
    std::vector<std::string> asNames;
    std::vector<int64_t> allRecords;
    // Filled for the lines that carry a position. Its indexes match those of the other vectors
    // only while no line lacks one, which is why tests check its size before they index it.
    std::vector<CRef<CRecordedPosition>> apclPositions;
    std::vector<bool> abMarked;
};

// Gives each test a file of five customers and the calls to browse it. The helpers work through
// m_pclSession and m_dwAccess, so a test that puts another session or access there redirects them
// all, as those that restart the server or copy a context do.
class ServerBrowse : public CServerFixture {
protected:
    // The member initializers have already described the table and opened the session when this
    // body runs. The names are written in another order than the one they have along Name: apple,
    // fig, peach, pear, plum.
    ServerBrowse() {
        m_dwAccess = stCreate(*m_pclSession, *m_pclDesc).dwAccess;
        for (const char* pszName : {"pear", "apple", "plum", "fig", "peach"}) Add(pszName);
    }

    // Looked up from the current session at each call, so that after a reconnection the helpers
    // use the new session's client.
    CVXClient& clClient() const { return *m_pclSession->pclGetVXClient(); }

    // Null and 0 stand for the fixture's own session and access. The number returned is read from
    // the record that the server sends back, since the record sent had none from the file yet.
    int64_t Add(const char* pszName, CNAVXConnection* pclSession = nullptr, uint32_t dwAccess = 0) {
        if (!pclSession) pclSession = m_pclSession;
        CVXClient& clOn = *pclSession->pclGetVXClient();
        const auto pclRecord = pclNewRecord(*m_pclDesc, {{"Name", pszName}});
        CSerialiseClientServeur clBody;
        // One body carries the request out and the reply back. It has to be deserialised after the
        // call, before its parts are read.
        WriteRecordBody(clBody, clOn, *pclRecord);
        const uint32_t dwResult = clOn.dwAjouteRecord(pclSession, dwAccess ? dwAccess : m_dwAccess, 0, &clBody);
        EXPECT_EQ(dwResult, reply::Answer) << sErrorOf(dwResult, clBody, clOn);
        clBody.bDeserialisation();
        return pclReadRecord(*clBody.pclGetRZBufferPartie(0, true), clOn)->llGetRecNum();
    }

    /// The record of that number as the server reads it, with the lock state that comes first.
    CRef<CRecord> pclRead(int64_t llRecord, uint8_t* pbyLocked = nullptr) {
        // The reply has two parts: the lock state in part 0 and the record in part 1. The caller
        // may pass null when the lock state does not matter.
        CSerialiseClientServeur clBody;
        EXPECT_EQ(clClient().dwVLit(m_pclSession, m_dwAccess, llRecord, 1, eLOCKTYPE::NoLock, false, &clBody),
                  reply::Answer);
        clBody.bDeserialisation();
        if (pbyLocked) *pbyLocked = clBody.pclGetRZBufferPartie(0, true)->Read<uint8_t>();
        return pclReadRecord(*clBody.pclGetRZBufferPartie(1, true), clClient());
    }
    /// The modify of a record read, its name changed.
    void WriteRenamed(CSerialiseClientServeur& clModify, CRecord& clRead, const char* pszName) {
        // The change is made on a clone, so clRead keeps the values as they were read and can
        // serve for a second, stale modify.
        const auto pclChanged = CRef<CRecord>::Share(clRead.vxpclGetClone(recordclone::All));
        CAny clName;
        clName.SetText(pszName);
        pclChanged->vxSetItemValue(m_pclDesc->pclGetItem("Name"), &clName, 0, -1);
        // The record as it was read travels with the changed one. The server needs it to tell
        // whether its own record has changed in between.
        WriteRecordBody(clModify, clClient(), *pclChanged, &clRead);
    }

    // Asks for a page from a record number, where -1 means no starting record. Both line counts of
    // the request get dwSize. The page number 7 is the one that the answers to writes name later.
    stPage stGetPage(ePARSEDIRECTION eDirection, int64_t llFrom = -1, uint32_t dwSize = 3, uint32_t dwPage = 7) {
        CSerialiseClientServeur clBody;
        stPage stResult;
        stResult.dwResult = clClient().dwGetPage(m_pclSession, m_dwAccess, "Name", eDirection, 1, 1, false, dwPage, 1,
                                                 dwSize, dwSize, llFrom, 0, &clBody);
        return stReadPage(clBody, stResult);
    }

    // Reads an answered page into stResult and returns it too. On another result the body is left
    // as it is, so that the caller can still take the error's text from it.
    stPage stReadPage(CSerialiseClientServeur& clBody, stPage& stResult) {
        if (stResult.dwResult != reply::Answer) return stResult;
        clBody.bDeserialisation();
        // The head is in part 1 but is read before the lines in part 0, because it holds their
        // count. Its fields follow each other as mode byte, four-byte count and flags byte.
        CRZBuffer& clHead = *clBody.pclGetRZBufferPartie(1, false);
        stResult.byPositionMode = clHead.Read<uint8_t>();
        const auto nLines = clHead.Read<uint32_t>();
        stResult.byFlags = clHead.Read<uint8_t>();
        CRZBuffer& clLines = *clBody.pclGetRZBufferPartie(0, true);
        for (uint32_t i = 0; i < nLines; ++i) {
            // The line's first byte is a set of bits: 1 is expected on each line, 2 says that a
            // position follows the record, and 4 marks the line. A byte of 7 therefore means a
            // marked line with its position.
            const auto byLine = clLines.Read<uint8_t>();
            EXPECT_EQ(byLine & 1, 1);
            stResult.abMarked.push_back(byLine & byMarked);
            stResult.allRecords.push_back(clLines.Read<int64_t>());
            stResult.asNames.push_back(sValue(*pclReadRecord(clLines, clClient()), *m_pclDesc, "Name"));
            // The position ends the line. Leaving it unread when its bit is set would make the
            // next line start in the middle of it, as the lines follow each other in one buffer.
            if (byLine & 2)
                stResult.apclPositions.push_back(CRef<CRecordedPosition>::Share(
                    CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(&clLines, &clClient(), 0)));
        }
        return stResult;
    }

    /// A body of one part that holds a position as the client sends it back, after the value marker for a page.
    void PositionBody(CSerialiseClientServeur& clBody, CRecordedPosition& clPosition, bool bMarker) {
        // The marker byte goes before the position for a page request; the other calls that take a
        // position want it bare. The call that follows puts its reply in this same body.
        clBody.InitSerialisation();
        clBody.AddPart([&](CRZBuffer& clPart) {
            if (bMarker) clPart << uint8_t{serial::Value};
            // The form has to fit what the client supports: the filter flags are kept only when it
            // has function 2.
            const uint32_t dwForm = positionopt::ServerOwned |
                                    (clClient().bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
            // A failed ASSERT returns from the lambda alone, so the body is still ended below and
            // the test goes on with the failure noted.
            ASSERT_TRUE(clPosition.bSerializeCS(&clPart, &clClient(), dwForm));
        });
        clBody.bTermineSerialisation();
    }

    // The counterpart of stGetPage that starts from a position in the body instead of a record
    // number. The page number can differ from the one the position came from.
    stPage stGetPageFrom(ePARSEDIRECTION eDirection, CRecordedPosition& clFrom, uint32_t dwSize = 3,
                         uint32_t dwPage = 7) {
        CSerialiseClientServeur clBody;
        PositionBody(clBody, clFrom, true);
        stPage stResult;
        stResult.dwResult = clClient().dwGetPageKey(m_pclSession, m_dwAccess, "Name", eDirection, 1, 1, false, dwPage,
                                                    1, dwSize, dwSize, 0, &clBody);
        return stReadPage(clBody, stResult);
    }

    /// The first part of an answer as a position.
    CRef<CRecordedPosition> pclReadPosition(uint32_t dwResult, CSerialiseClientServeur& clBody) {
        // An ASSERT cannot be used in a function that returns a value. A failure gives an empty
        // reference instead, which the caller has to test before it uses it.
        EXPECT_EQ(dwResult, reply::Answer) << sErrorOf(dwResult, clBody, clClient());
        if (dwResult != reply::Answer) return {};
        clBody.bDeserialisation();
        return CRef<CRecordedPosition>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(
            clBody.pclGetRZBufferPartie(0, true), &clClient(), 0));
    }

    CRef<CTableDesc> m_pclDesc = pclDescribeCustomer();
    // A plain pointer to what clOpen gave. A test that clears m_apclSessions has to set it again
    // before its next request.
    CNAVXConnection* m_pclSession = &clOpen();
    // The access that the helpers use when none is given. Its number belongs to one run of the
    // server: after a restart a new one must be put here.
    uint32_t m_dwAccess = 0;
};

using Names = std::vector<std::string>;

TEST_F(ServerBrowse, SendsAPageAtATimeAlongAnItem) {
    using enum ePARSEDIRECTION;
    // Three of the five records fit, so the page has the start of the item but not its end, and
    // only the start bit is set.
    const stPage stFirst = stGetPage(First);
    ASSERT_EQ(stFirst.dwResult, reply::Answer);
    EXPECT_EQ(stFirst.asNames, (Names{"apple", "fig", "peach"}));
    EXPECT_EQ(stFirst.byFlags, byFirstPage | byStartReached);

    // The page starts after the record given, without repeating it. From peach two records remain,
    // fewer than the three asked for, and the end bit says so.
    const stPage stNext = stGetPage(Next, stFirst.allRecords.back());
    EXPECT_EQ(stNext.asNames, (Names{"pear", "plum"}));
    EXPECT_EQ(stNext.byFlags, byNextPage | byEndReached);

    // The nearest record comes first.
    const stPage stLast = stGetPage(Last, -1, 2);
    EXPECT_EQ(stLast.asNames, (Names{"plum", "pear"}));
    EXPECT_EQ(stLast.byFlags, byLastPage | byEndReached);
    // Going back from pear, three records remain for a page of four. They come in descending
    // order, peach first, as it is the nearest.
    const stPage stPrevious = stGetPage(Previous, stLast.allRecords.back(), 4);
    EXPECT_EQ(stPrevious.asNames, (Names{"peach", "fig", "apple"}));
    EXPECT_EQ(stPrevious.byFlags, byPreviousPage | byStartReached);
}

TEST_F(ServerBrowse, GoesOnFromThePositionsThatItsLinesCarry) {
    using enum ePARSEDIRECTION;
    // A page of two stops at fig, so positions are taken in the middle of the item, where a page
    // can go on both ways.
    const stPage stFirst = stGetPage(First, -1, 2);
    EXPECT_EQ(stFirst.byPositionMode, 1);
    ASSERT_EQ(stFirst.apclPositions.size(), 2u);
    EXPECT_EQ(stFirst.apclPositions[1]->llGetRecNum(), stFirst.allRecords[1]);

    // The client sends a line's position back, and the page goes on from its record.
    const stPage stNext = stGetPageFrom(Next, *stFirst.apclPositions[1], 4);
    EXPECT_EQ(stNext.asNames, (Names{"peach", "pear", "plum"}));
    EXPECT_EQ(stNext.byFlags, byNextPage | byEndReached);
    // The position now used came with the second page, on peach: going back from it crosses the
    // border between the two pages.
    const stPage stBack = stGetPageFrom(Previous, *stNext.apclPositions[0]);
    EXPECT_EQ(stBack.asNames, (Names{"fig", "apple"}));
    // Current answers the position's own record, pear, where Next would begin after it. The mask
    // leaves the end bits out of the comparison.
    const stPage stHere = stGetPageFrom(Current, *stNext.apclPositions[1], 1);
    EXPECT_EQ(stHere.asNames, Names{"pear"});
    EXPECT_EQ(stHere.byFlags & 7, byFromPosition);

    // When its record is gone, the page goes on from where that record's key stood.
    CSerialiseClientServeur clDelete;
    ASSERT_EQ(clClient().dwSupprimeRecord(m_pclSession, m_dwAccess, stFirst.allRecords[1], 0, &clDelete), reply::Done);
    // Fig is deleted, but its position still leads to the gap between apple and peach: forward
    // gives peach, backward gives apple, and nothing is skipped.
    EXPECT_EQ(stGetPageFrom(Next, *stFirst.apclPositions[1], 4).asNames, (Names{"peach", "pear", "plum"}));
    EXPECT_EQ(stGetPageFrom(Previous, *stFirst.apclPositions[1]).asNames, Names{"apple"});
}

TEST_F(ServerBrowse, GoesOnFromTheNumberOfAGoneRecordAmongItsDuplicates) {
    using enum ePARSEDIRECTION;
    // Three figs, in the order of their record numbers along the key: the middle one goes.
    const auto AddFig = [&](const char* pszRank) {
        // The figs share the key of Name and differ by Rank and record number, so the key alone
        // cannot tell where the deleted one stood.
        const auto pclRecord = pclNewRecord(*m_pclDesc, {{"Name", "fig"}, {"Rank", pszRank}});
        CSerialiseClientServeur clBody;
        WriteRecordBody(clBody, clClient(), *pclRecord);
        EXPECT_EQ(clClient().dwAjouteRecord(m_pclSession, m_dwAccess, 0, &clBody), reply::Answer);
        clBody.bDeserialisation();
        return pclReadRecord(*clBody.pclGetRZBufferPartie(0, true), clClient())->llGetRecNum();
    };
    const int64_t llSecond = AddFig("1");
    const int64_t llThird = AddFig("2");
    const stPage stFirst = stGetPage(First, -1, 3);
    // The item now runs apple, fig, fig, fig, peach, pear, plum. Index 2 is therefore the middle
    // fig, the first of the two added here.
    ASSERT_EQ(stFirst.allRecords.at(2), llSecond);
    CSerialiseClientServeur clDelete;
    ASSERT_EQ(clClient().dwSupprimeRecord(m_pclSession, m_dwAccess, llSecond, 0, &clDelete), reply::Done);
    // Starting from the key alone would either repeat the first fig or skip the last. With the
    // gone record's number, the page begins at the third fig and then reaches peach.
    const stPage stNext = stGetPageFrom(Next, *stFirst.apclPositions[2], 2);
    EXPECT_EQ(stNext.allRecords.at(0), llThird);
    EXPECT_EQ(stNext.asNames, (Names{"fig", "peach"}));
    EXPECT_EQ(stGetPageFrom(Previous, *stFirst.apclPositions[2], 2).asNames, (Names{"fig", "apple"}));
    // Both remaining figs have the same name, so the record number is compared: the one before the
    // gap is the first fig.
    EXPECT_EQ(stGetPageFrom(Previous, *stFirst.apclPositions[2], 1).allRecords,
              std::vector<int64_t>{stFirst.allRecords[1]});
}

TEST_F(ServerBrowse, SavesAndRestoresPositions) {
    using enum ePARSEDIRECTION;
    // Before the browse starts, the saved position leads to the ends of the item.
    CSerialiseClientServeur clBody;
    const CRef<CRecordedPosition> pclNotStarted = pclReadPosition(
        clClient().dwGetPositionWhenParsingNotStarted(m_pclSession, m_dwAccess, "Name", 7, &clBody), clBody);
    ASSERT_TRUE(pclNotStarted);
    // A negative record number: the position stands on no record yet. It serves both ways below,
    // as the start of the item for Next and as its end for Previous.
    EXPECT_LT(pclNotStarted->llGetRecNum(), 0);
    EXPECT_EQ(stGetPageFrom(Next, *pclNotStarted, 2).asNames, (Names{"apple", "fig"}));
    EXPECT_EQ(stGetPageFrom(Previous, *pclNotStarted, 2).asNames, (Names{"plum", "pear"}));

    const stPage stFirst = stGetPage(First, -1, 3);
    CSerialiseClientServeur clUpdate;
    PositionBody(clUpdate, *stFirst.apclPositions[1], false);
    // clUpdate is the request and then the reply. pclReadPosition deserialises it after the call,
    // once the position sent has been used.
    const CRef<CRecordedPosition> pclUpdated =
        pclReadPosition(clClient().dwGetUpdatePosition(m_pclSession, m_dwAccess, "Name", 7, &clUpdate), clUpdate);
    ASSERT_TRUE(pclUpdated);
    EXPECT_EQ(pclUpdated->llGetRecNum(), stFirst.allRecords[1]);

    // A return brings the record and its position back.
    CSerialiseClientServeur clReturn;
    PositionBody(clReturn, *pclUpdated, false);
    stPage stReturned;
    stReturned.dwResult = clClient().dwVRetourPosition(m_pclSession, m_dwAccess, "Name", 7, 2, &clReturn);
    // A return is answered in the form of a page of one line, so the page reader serves here too.
    // It fills stReturned by reference, and its return value is not needed.
    stReadPage(clReturn, stReturned);
    ASSERT_EQ(stReturned.dwResult, reply::Answer) << sErrorOf(stReturned.dwResult, clReturn, clClient());
    EXPECT_EQ(stReturned.asNames, Names{"fig"});
    ASSERT_EQ(stReturned.apclPositions.size(), 1u);

    // The place of the position in the item, and a move that starts from it.
    CSerialiseClientServeur clPlace;
    PositionBody(clPlace, *stFirst.apclPositions[2], false);
    const uint32_t dwPlace =
        clClient().dwVPositionCourante(m_pclSession, m_dwAccess, "Name", _eVPRECISION{}, 0, &clPlace);
    ASSERT_EQ(dwPlace, reply::Answer) << sErrorOf(dwPlace, clPlace, clClient());
    clPlace.bDeserialisation();
    const auto nPlace = clPlace.pclGetRZBufferPartie(0, true)->Read<int32_t>();
    // Peach is the third of five, so its place must lie strictly between the ends 0 and 1000. The
    // exact value is left open.
    EXPECT_GT(nPlace, 0);
    EXPECT_LT(nPlace, 1000);

    CSerialiseClientServeur clMove;
    PositionBody(clMove, *stFirst.apclPositions[0], false);
    const uint32_t dwMoved = clClient().dwTableVirtualMove(m_pclSession, m_dwAccess, "Name", 10, 1, &clMove);
    ASSERT_EQ(dwMoved, reply::Answer) << sErrorOf(dwMoved, clMove, clClient());
    clMove.bDeserialisation();
    // The answer is how far the move went, not how far it was asked to go: from apple, ten steps
    // are asked for and four records follow.
    EXPECT_EQ(clMove.pclGetRZBufferPartie(0, true)->Read<int64_t>(), 4);
}

TEST_F(ServerBrowse, APositionKeepsTheSearchOfItsPage) {
    using enum ePARSEDIRECTION;
    CSerialiseClientServeur clKey;
    clKey.InitSerialisation();
    clKey.AddPart([](CRZBuffer& clPart) {
        // A search key is sent as its length and then its bytes, with no closing zero.
        clPart << uint32_t{2};
        clPart.Set("PE", 2);
    });
    clKey.bTermineSerialisation();
    stPage stFound;
    stFound.dwResult =
        clClient().dwGetPageRecherche(m_pclSession, m_dwAccess, "Name", opt::Forward, false, 7, 1, 1, 1, &clKey);
    stReadPage(clKey, stFound);
    ASSERT_EQ(stFound.dwResult, reply::Answer) << sErrorOf(stFound.dwResult, clKey, clClient());
    // Peach is the first key that begins with PE. Its line is marked because it matches the key
    // sought.
    ASSERT_EQ(stFound.asNames, Names{"peach"});
    EXPECT_TRUE(stFound.abMarked[0]);

    // Another page number: the search travels in the position, not in what the server keeps of the page.
    const stPage stNext = stGetPageFrom(Next, *stFound.apclPositions[0], 2, 8);
    EXPECT_EQ(stNext.asNames, (Names{"pear", "plum"}));
    // Pear begins with PE as well and is marked, while plum is not. The page goes on past the last
    // match and does not stop there.
    EXPECT_EQ(stNext.abMarked, (std::vector<bool>{true, false}));
}

TEST_F(ServerBrowse, FindsAKeyOnEitherSideOfItsPlaceInTheIndex) {
    // Keys of the index, which upper-cases the names; the key sought is compared over its own length.
    const struct {
        const char* pszKey;
        bool bForward;
        Names asFound;
    } astCases[] = {
        {"PE", true, {"peach"}},  {"PE", false, {"pear"}},   {"G", true, {"peach"}}, {"G", false, {"fig"}},
        {"PLUM", true, {"plum"}}, {"PLUM", false, {"plum"}}, {"Z", true, {}},        {"Z", false, {"plum"}},
        {"AA", false, {}},        {"A", false, {"apple"}},   {"A", true, {"apple"}},
    };
    for (const auto& stCase : astCases) {
        CSerialiseClientServeur clKey;
        clKey.InitSerialisation();
        clKey.AddPart([&](CRZBuffer& clPart) {
            const auto nSize = static_cast<uint32_t>(std::strlen(stCase.pszKey));
            clPart << nSize;
            clPart.Set(stCase.pszKey, nSize);
        });
        clKey.bTermineSerialisation();
        stPage stFound;
        // A search asks for one line, in a page that could hold more.
        stFound.dwResult = clClient().dwGetPageRecherche(m_pclSession, m_dwAccess, "Name",
                                                         stCase.bForward ? opt::Forward : 0, false, 7, 1, 1, 4, &clKey);
        stReadPage(clKey, stFound);
        // A search that finds no record is still answered, with a page of no lines. It is not an
        // error.
        ASSERT_EQ(stFound.dwResult, reply::Answer) << sErrorOf(stFound.dwResult, clKey, clClient());
        EXPECT_EQ(stFound.asNames, stCase.asFound) << stCase.pszKey << (stCase.bForward ? " forward" : " backward");
    }
}

TEST_F(ServerBrowse, AnswersNoMoreLinesThanTheMaximumOfTheRequest) {
    CSerialiseClientServeur clBody;
    stPage stResult;
    // The counts 2 and 5 differ here, while stGetPage gives both the same value. Five records
    // could fill the larger one, and two lines come back.
    stResult.dwResult = clClient().dwGetPage(m_pclSession, m_dwAccess, "Name", ePARSEDIRECTION::First, 1, 1, false, 7,
                                             1, 2, 5, -1, 0, &clBody);
    EXPECT_EQ(stReadPage(clBody, stResult).asNames, (Names{"apple", "fig"}));
}

TEST_F(ServerBrowse, APageFromARecordThatAnotherContextHoldsWaitsForItsRelease) {
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First);
    ASSERT_EQ(stFirst.apclPositions.size(), 3u);
    const int64_t llFig = stFirst.allRecords[1];
    // An access of another context of the client holds it.
    const stOpened stOther = stCreate(*m_pclSession, *m_pclDesc, true, nullptr, nullptr, nContext + 1);
    ASSERT_EQ(stOther.dwResult, reply::Answer) << stOther.sError;
    CSerialiseClientServeur clLock;
    // The lock is taken through an access of another context, so it stands against m_dwAccess
    // although both use the same session.
    ASSERT_EQ(clClient().nVBloqueNumEnr(m_pclSession, stOther.dwAccess, llFig, eLOCKTYPE::ReadWrite, &clLock),
              reply::Answer);

    // The page after fig reads fig again: it waits for it as a read alone does, and goes on once the other lets it
    // go.
    std::thread clRelease([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        CSerialiseClientServeur clUnlock;
        // The release is sent over the same session while the page request waits on it. The wait
        // must therefore not keep the session's other requests from being served.
        clClient().nVDebloqueNumEnr(m_pclSession, stOther.dwAccess, llFig, &clUnlock);
    });
    const stPage stNext = stGetPageFrom(ePARSEDIRECTION::Next, *stFirst.apclPositions[1]);
    // The thread is joined before the checks: it refers to locals of this test, and a thread
    // destroyed while still joinable ends the program.
    clRelease.join();
    EXPECT_EQ(stNext.dwResult, reply::Answer);
    EXPECT_EQ(stNext.asNames, (Names{"peach", "pear", "plum"}));
}

TEST_F(ServerBrowse, MovesFromAPositionOnARecordThatAnotherContextHoldsWithoutReadingIt) {
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First);
    ASSERT_EQ(stFirst.apclPositions.size(), 3u);
    const stOpened stOther = stCreate(*m_pclSession, *m_pclDesc, true, nullptr, nullptr, nContext + 1);
    ASSERT_EQ(stOther.dwResult, reply::Answer) << stOther.sError;
    CSerialiseClientServeur clLock;
    ASSERT_EQ(
        clClient().nVBloqueNumEnr(m_pclSession, stOther.dwAccess, stFirst.allRecords[1], eLOCKTYPE::ReadWrite, &clLock),
        reply::Answer);
    m_pclManager->SetVNbEssais(0);

    // A move of the table control from fig, as a local one, does not read the record that it starts from, which would
    // be refused at once with no tries; nor does it under a filter of a condition, which it tests on the records that
    // it passes.
    for (const char* pszCondition : {static_cast<const char*>(nullptr), "Name <> 'zzz'"}) {
        // The round without a condition has to come first, as the filter set in the second one
        // stays on the access.
        if (pszCondition) {
            CSerialiseClientServeur clFilter;
            const uint32_t dwFiltered = clClient().dwpzVFiltre(m_pclSession, m_dwAccess, 0, pszCondition, &clFilter);
            ASSERT_EQ(dwFiltered, reply::Answer) << sErrorOf(dwFiltered, clFilter, clClient());
        }
        CSerialiseClientServeur clMove;
        PositionBody(clMove, *stFirst.apclPositions[1], false);
        const uint32_t dwMoved = clClient().dwTableVirtualMove(m_pclSession, m_dwAccess, "Name", 10, 1, &clMove);
        ASSERT_EQ(dwMoved, reply::Answer)
            << sErrorOf(dwMoved, clMove, clClient()) << (pszCondition ? pszCondition : "");
        clMove.bDeserialisation();
        // Peach, pear and plum follow fig, so a move of ten goes three. The condition lets all the
        // names through, which keeps the count the same with the filter.
        EXPECT_EQ(clMove.pclGetRZBufferPartie(0, true)->Read<int64_t>(), 3) << (pszCondition ? pszCondition : "");
    }
}

TEST_F(ServerBrowse, ChangesTheItemOfABrowse) {
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First, -1, 2);
    CSerialiseClientServeur clBody;
    // The call takes a body with no parts. It still has to be started and ended before it is sent.
    clBody.InitSerialisation();
    clBody.bTermineSerialisation();
    const CRef<CRecordedPosition> pclOn = pclReadPosition(
        clClient().dwVChangeCle(m_pclSession, m_dwAccess, 9, stFirst.allRecords[1], "Id", 0, 0, &clBody), clBody);
    ASSERT_TRUE(pclOn);
    // The browse changes from Name to Id and stays on fig: the record is kept and a position along
    // the new item is made for it.
    EXPECT_EQ(pclOn->llGetRecNum(), stFirst.allRecords[1]);
    CSerialiseClientServeur clUnknown;
    clUnknown.InitSerialisation();
    clUnknown.bTermineSerialisation();
    EXPECT_EQ(
        clClient().dwVChangeCle(m_pclSession, m_dwAccess, 9, stFirst.allRecords[1], "NoSuchItem", 0, 0, &clUnknown),
        reply::Error);
}

TEST_F(ServerBrowse, AnswersAnEmptyFileWithAnEmptyPage) {
    const stOpened stOther = stCreate(*m_pclSession, *m_pclDesc, false, "Empty", "Empty");
    ASSERT_EQ(stOther.dwResult, reply::Answer) << stOther.sError;
    CSerialiseClientServeur clBody;
    stPage stResult;
    stResult.dwResult = clClient().dwGetPage(m_pclSession, stOther.dwAccess, "Name", ePARSEDIRECTION::First, 1, 1,
                                             false, 9, 1, 3, 3, -1, 0, &clBody);
    stReadPage(clBody, stResult);
    EXPECT_TRUE(stResult.asNames.empty());
    // Both ends are reached at once when there are no records. A refused request would leave
    // byFlags at 0, so this check also shows that the page was answered.
    EXPECT_EQ(stResult.byFlags, byFirstPage | byStartReached | byEndReached);
}

TEST_F(ServerBrowse, ReadsCountsAndModifiesRecords) {
    // This page also makes page 7 known to the server as one of this client's on the file, which
    // the answer to the modify relies on below.
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First, -1, 1);
    const int64_t llApple = stFirst.allRecords.at(0);

    // Set to 1 beforehand, so that the 0 expected below can only come from the reply.
    uint8_t byLocked = 1;
    const CRef<CRecord> pclApple = pclRead(llApple, &byLocked);
    EXPECT_EQ(byLocked, 0);
    EXPECT_EQ(sValue(*pclApple, *m_pclDesc, "Name"), "apple");

    CSerialiseClientServeur clCount;
    ASSERT_EQ(clClient().dwllVNbEnr(m_pclSession, m_dwAccess, 1, 0, &clCount), reply::Answer);
    clCount.bDeserialisation();
    EXPECT_EQ(clCount.pclGetRZBufferPartie(0, true)->Read<int64_t>(), 5);

    // A modify that starts from the record as it was read is stored.
    CSerialiseClientServeur clModify;
    WriteRenamed(clModify, *pclApple, "quince");
    ASSERT_EQ(clClient().dwModifieRecord(m_pclSession, m_dwAccess, llApple, 0, &clModify), reply::Answer);
    clModify.bDeserialisation();
    EXPECT_EQ(sValue(*pclReadRecord(*clModify.pclGetRZBufferPartie(0, true), clClient()), *m_pclDesc, "Name"),
              "quince");
    // This client's page on the file is named, to be dropped.
    CRZBuffer& clPages = *clModify.pclGetRZBufferPartie(1, true);
    // Part 1 lists the client's pages that the write concerns: a count, then the numbers. Page 7
    // is the one that stGetPage asked for.
    EXPECT_EQ(clPages.Read<uint32_t>(), 1u);
    EXPECT_EQ(clPages.Read<uint32_t>(), 7u);
    EXPECT_EQ(stGetPage(ePARSEDIRECTION::Last, -1, 1).asNames, Names{"quince"});

    // A second modify from the same reading, of the name changed since, finds the record changed: the file's record
    // comes with the error.
    CSerialiseClientServeur clStale;
    // pclApple still says apple while the file says quince, so the values read no longer agree
    // with the record and the modify is refused.
    WriteRenamed(clStale, *pclApple, "pear");
    ASSERT_EQ(clClient().dwModifieRecord(m_pclSession, m_dwAccess, llApple, 0, &clStale), reply::Error);
    EXPECT_EQ(nErrorOf(reply::Error, clStale, clClient()), usererr::ModificationConflict);
    // In the conflict's reply the error comes first and the file's record is in part 1, where the
    // client can see the values that stand against its own.
    EXPECT_EQ(sValue(*pclReadRecord(*clStale.pclGetRZBufferPartie(1, true), clClient()), *m_pclDesc, "Name"), "quince");

    CSerialiseClientServeur clDelete;
    EXPECT_EQ(clClient().dwSupprimeRecord(m_pclSession, m_dwAccess, llApple, 0, &clDelete), reply::Done);
    // Quince was the last along the item. With it deleted, plum is the last again.
    EXPECT_EQ(stGetPage(ePARSEDIRECTION::Last, -1, 1).asNames, Names{"plum"});
}

TEST_F(ServerBrowse, ModifiesAnotherRecordThanTheOneReadWithoutACheck) {
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First, -1, 2);
    const int64_t llApple = stFirst.allRecords.at(0);
    const int64_t llFig = stFirst.allRecords.at(1);
    // The values read from one record replace another one, whose content the client never had.
    CSerialiseClientServeur clModify;
    // The former values sent are those of apple, while the modify is aimed at fig. Compared with
    // fig they would be a conflict, so the server must see that they belong to another record
    // number.
    WriteRenamed(clModify, *pclRead(llApple), "quince");
    ASSERT_EQ(clClient().dwModifieRecord(m_pclSession, m_dwAccess, llFig, 0, &clModify), reply::Answer)
        << sErrorOf(reply::Error, clModify, clClient());
    // Fig's record has taken the new name and moved to the end, and apple, whose values were used,
    // is untouched.
    EXPECT_EQ(stGetPage(ePARSEDIRECTION::First, -1, 5).asNames, (Names{"apple", "peach", "pear", "plum", "quince"}));
}

TEST_F(ServerBrowse, GivesEachPageItsPositionOnTheWrittenRecordWhenAWriteMovesTheBrowses) {
    const stPage stFirst = stGetPage(ePARSEDIRECTION::First, -1, 1);
    const int64_t llApple = stFirst.allRecords.at(0);
    // Another access of the same client browses too: its place is its own, which the write does not move.
    const uint32_t dwOther = stCreate(*m_pclSession, *m_pclDesc, true).dwAccess;
    CSerialiseClientServeur clOtherPage;
    ASSERT_EQ(clClient().dwGetPage(m_pclSession, dwOther, "Name", ePARSEDIRECTION::First, 1, 1, false, 9, 1, 2, 2, -1,
                                   0, &clOtherPage),
              reply::Answer);
    CSerialiseClientServeur clModify;
    WriteRenamed(clModify, *pclRead(llApple), "pineapple");
    // AffectBrowse asks that the browses of the written access follow the record. The answer then
    // gives a position after the page's number.
    ASSERT_EQ(clClient().dwModifieRecord(m_pclSession, m_dwAccess, llApple, opt::AffectBrowse, &clModify),
              reply::Answer);
    clModify.bDeserialisation();
    CRZBuffer& clPages = *clModify.pclGetRZBufferPartie(1, true);
    // One page is listed although the client has two on the file: page 9 belongs to the other
    // access.
    ASSERT_EQ(clPages.Read<uint32_t>(), 1u);
    EXPECT_EQ(clPages.Read<uint32_t>(), 7u);
    const uint32_t dwForm =
        positionopt::ServerOwned | (clClient().bIsFoncSupported(eFONC_CS{2}) ? positionopt::KeepFilterFlags : 0);
    const auto pclPosition = CRef<CRecordedPosition>::Share(
        CSerialiseClientServeur::xpclDeserializeObjectCS<CRecordedPosition>(&clPages, &clClient(), dwForm));
    ASSERT_TRUE(pclPosition);
    EXPECT_EQ(pclPosition->llGetRecNum(), llApple);
    // The page goes on from the written record, at its new place along the item.
    EXPECT_EQ(stGetPageFrom(ePARSEDIRECTION::Next, *pclPosition).asNames, (Names{"plum"}));
}

TEST_F(ServerBrowse, AnswersAVersionThatAChangeMoves) {
    const auto dwVersion = [&] {
        uint32_t dwValue = 0;
        CSerialiseClientServeur clBody;
        EXPECT_EQ(clClient().dwVVersion(m_pclSession, m_dwAccess, dwValue, &clBody), reply::Done);
        return dwValue;
    };
    const uint32_t dwBefore = dwVersion();
    // Two readings with no write between them agree. Without this, the difference after the write
    // would prove nothing.
    EXPECT_EQ(dwVersion(), dwBefore);
    Add("quince");
    EXPECT_NE(dwVersion(), dwBefore);
}

TEST_F(ServerBrowse, AnswersThatNoReindexationRunsOnAnIdleFile) {
    ASSERT_TRUE(clClient().bIsFoncSupported(eFONC_CS::AutoIndexing));
    for (const uint64_t qwGauge : {uint64_t{0}, uint64_t{5}}) {
        SCOPED_TRACE(qwGauge);
        // A value that cannot be mistaken for the answer: the 0 expected below must have been
        // written by the call.
        uint32_t dwProgress = 1234;
        CSerialiseClientServeur clBody;
        ASSERT_EQ(clClient().dwGetReindexationInProgress(m_pclSession, m_dwAccess, qwGauge, &dwProgress, &clBody),
                  reply::Done)
            << sErrorOf(reply::Error, clBody, clClient());
        EXPECT_EQ(dwProgress, 0u);
    }
}

}  // namespace

namespace {

class ServerTransaction : public ServerBrowse {
protected:
    // Counts through the access of the fixture, so it sees the changes of its own context before
    // they are committed: six records inside the transaction, five after a rollback.
    int64_t llCount() {
        CSerialiseClientServeur clCount;
        EXPECT_EQ(clClient().dwllVNbEnr(m_pclSession, m_dwAccess, 1, 0, &clCount), reply::Answer);
        clCount.bDeserialisation();
        return clCount.pclGetRZBufferPartie(0, true)->Read<int64_t>();
    }
    uint32_t dwStart() {
        CSerialiseClientServeur clBody;
        return clClient().dwStartTransaction(m_pclSession, nContext, "station", nullptr, 0, &clBody);
    }
};

TEST_F(ServerTransaction, CommitsOrRollsBackTheChangesOfTheContext) {
    CSerialiseClientServeur clBody;
    // Neither needs a transaction to have started.
    EXPECT_EQ(clClient().dwCommitTransaction(m_pclSession, nContext, &clBody), reply::Done);
    EXPECT_EQ(clClient().dwRollBackTransaction(m_pclSession, nContext, &clBody), reply::Answer);

    ASSERT_EQ(dwStart(), reply::Done);
    Add("quince");
    EXPECT_EQ(llCount(), 6);
    CSerialiseClientServeur clRollBack;
    ASSERT_EQ(clClient().dwRollBackTransaction(m_pclSession, nContext, &clRollBack), reply::Answer);
    clRollBack.bDeserialisation();
    EXPECT_EQ(clRollBack.pclGetRZBufferPartie(1, true)->Read<uint32_t>(), 0u);
    EXPECT_EQ(llCount(), 5);

    ASSERT_EQ(dwStart(), reply::Done);
    Add("quince");
    EXPECT_EQ(clClient().dwCommitTransaction(m_pclSession, nContext, &clBody), reply::Done);
    // The count is six, not seven: the quince rolled back earlier has not returned with this
    // commit.
    EXPECT_EQ(llCount(), 6);
    // The log stays inside the database.
    for (const auto& clEntry : std::filesystem::recursive_directory_iterator(m_clServer.clGetFolder().sPath()))
        EXPECT_TRUE(clEntry.path().string().starts_with(m_clServer.clGetFolder().sPath())) << clEntry.path();

    unsigned int dwInterrupted = 0;
    char* apszTexts[3] = {};
    EXPECT_EQ(clClient().dwInterruptedTransaction(m_pclSession, nContext, &dwInterrupted, &apszTexts[0], &apszTexts[1],
                                                  &apszTexts[2], &clBody),
              reply::Done);
    // With no interrupted transaction the number has all its bits set and the three texts stay
    // null. The number starts at 0, so the call must have written it.
    EXPECT_EQ(dwInterrupted, 0xFFFFFFFFu);
    for (char* pszText : apszTexts) EXPECT_EQ(pszText, nullptr);
}

TEST_F(ServerTransaction, RollsBackWhenTheLinkIsLost) {
    ASSERT_EQ(dwStart(), reply::Done);
    Add("quince");
    m_clServer.DropConnections();
    // A session opened before the client has seen the end of its link would take that link and fail: the first one's
    // requests fail once it has.
    ASSERT_TRUE(bWaitFor([&] {
        try {
            CSerialiseClientServeur clCount;
            // The answer itself is not looked at: as long as the call returns, the client has not
            // noticed the loss, and the exception ends the wait.
            clClient().dwllVNbEnr(m_pclSession, m_dwAccess, 1, 0, &clCount);
            return false;
        } catch (const CXError&) {
            return true;
        }
    }));
    m_apclSessions.clear();
    m_pclSession = &clOpen();
    // The access of the lost link is replaced by a new one on the existing file, which keeps its
    // five committed records.
    m_dwAccess = stCreate(*m_pclSession, *m_pclDesc, true).dwAccess;
    // The new link may come before the server has seen the end of the first and rolled its transaction back.
    EXPECT_TRUE(bWaitFor([&] { return llCount() == 5; }));
}

}  // namespace

namespace {

using ServerCopy = ServerBrowse;

TEST_F(ServerCopy, CopiesTheAccessesOfAContextForAnother) {
    constexpr uint32_t nNewContext = 2;
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([](CRZBuffer& clPart) { clPart << uint32_t{0}; });
    // The second and third parts each start with a count of 1: one access to copy, then one
    // session.
    clBody.AddPart([&](CRZBuffer& clPart) { clPart << uint32_t{1} << m_dwAccess << uint32_t{1}; });
    clBody.AddPart([&](CRZBuffer& clPart) { clPart << uint32_t{1} << m_pclSession->dwGetSessionId(); });
    clBody.bTermineSerialisation();
    ASSERT_EQ(clClient().dwCopyOfContext(nNewContext, &clBody), reply::Answer);
    clBody.bDeserialisation();
    CRZBuffer& clPairs = *clBody.pclGetRZBufferPartie(0, true);
    // The reply pairs each access copied with its copy, after a count, so that the client can
    // replace its numbers one by one.
    ASSERT_EQ(clPairs.Read<uint32_t>(), 1u);
    EXPECT_EQ(clPairs.Read<uint32_t>(), m_dwAccess);
    const auto dwCopy = clPairs.Read<uint32_t>();
    EXPECT_NE(dwCopy, m_dwAccess);

    // The copy reads the same file, and locks as another context.
    const uint32_t dwSource = std::exchange(m_dwAccess, dwCopy);
    EXPECT_EQ(stGetPage(ePARSEDIRECTION::First, -1, 5).asNames, (Names{"apple", "fig", "peach", "pear", "plum"}));
    CSerialiseClientServeur clLock;
    ASSERT_EQ(clClient().nVBloqueNumEnr(m_pclSession, dwSource, 1, eLOCKTYPE::ReadWrite, &clLock), reply::Answer);
    // The source holds record 1, and the copy is refused it. If the copy had stayed in the
    // source's context, the two would share the lock.
    EXPECT_EQ(
        nErrorOf(clClient().nVBloqueNumEnr(m_pclSession, dwCopy, 1, eLOCKTYPE::ReadWrite, &clLock), clLock, clClient()),
        usererr::Lock);
}

TEST_F(ServerCopy, ReconnectsAccessesAndTheirLocksAfterARestart) {
    CSerialiseClientServeur clLock;
    ASSERT_EQ(clClient().nVBloqueNumEnr(m_pclSession, m_dwAccess, 2, eLOCKTYPE::ReadWrite, &clLock), reply::Answer);
    // The number from before the restart means nothing to the new server as such. The request
    // sends it so that the lock in its second part can be tied to its access.
    const uint32_t dwFormer = m_dwAccess;
    m_clServer.Restart();
    m_apclSessions.clear();
    m_pclSession = &clOpen();

    // A number of the client's own. The server sends it back next to the new access number, so
    // that the client knows which of its accesses was answered.
    constexpr uint64_t qwAccess = 0x1234;
    CSerialiseClientServeur clRequest;
    clRequest.InitSerialisation();
    clRequest.AddPart([&](CRZBuffer& clPart) {
        clPart << uint32_t{1} << qwAccess << nContext << dwFormer << serveraccess::ReadWrite << uint32_t{0}
               << uint32_t{1};
        clPart.SetString("Customer");
        m_pclDesc->bSerializeCS(&clPart, &clClient(), 0);
        CSerialiseClientServeur::SerialiseAUStringManip(&clPart, CAUStringManip(""));
        clPart << uint32_t{0};
    });
    clRequest.AddPart([&](CRZBuffer& clPart) {
        // The lock names its access by the former number and its record as 2, the one locked
        // before the restart.
        clPart << uint32_t{4} << uint64_t{0x5678} << dwFormer << int64_t{2} << uint8_t{3} << uint16_t{0};
    });
    clRequest.bTermineSerialisation();
    CSerialiseClientServeur clReply;
    const uint32_t dwResult = clClient().dwReconnect(m_pclSession, &clRequest, &clReply);
    ASSERT_EQ(dwResult, reply::Answer) << sErrorOf(dwResult, clReply, clClient());
    clReply.bDeserialisation();
    // A single part means that the reply has the accesses and nothing more to report.
    ASSERT_EQ(clReply.nGetNbPartieTotal(), 1);
    CRZBuffer& clAnswer = *clReply.pclGetRZBufferPartie(0, true);
    EXPECT_EQ(clAnswer.Read<uint64_t>(), qwAccess);
    m_dwAccess = clAnswer.Read<uint32_t>();
    EXPECT_STRNE(clAnswer.xpszGetString(), "");

    // The lock is held again, against any other context.
    const uint32_t dwOther = stCreate(*m_pclSession, *m_pclDesc, true, nullptr, nullptr, nContext + 1).dwAccess;
    CSerialiseClientServeur clOther;
    // The restart had dropped the lock of the first server, so the refusal of record 2 shows that
    // the reconnection took it again.
    EXPECT_EQ(nErrorOf(clClient().nVBloqueNumEnr(m_pclSession, dwOther, 2, eLOCKTYPE::ReadWrite, &clOther), clOther,
                       clClient()),
              usererr::Lock);
    // The context that holds the lock still reads record 2 among the others: the lock stands
    // against other contexts.
    EXPECT_EQ(stGetPage(ePARSEDIRECTION::First, -1, 5).asNames, (Names{"apple", "fig", "peach", "pear", "plum"}));
}

}  // namespace
