// A lost server, and threads that work on copies of a context, through a context's commands as a program reaches them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "access/FilterProperty.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/VXClient.h"
#include "clientcache/CacheEnreg.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "native/NAVXConnection.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/ServerAnalysis.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

struct ServerLinks : CServerAnalysisTest<CTestServer> {
    ServerLinks() {
        using enum eVXTYPES;
        WriteAnalysis({{.sName = "Customer", .astItems = {{"Id", I8, 0, keyword::Unique}, {"Name", Text, 8}}}});
        pclContext = pclOpenContext();
        EXPECT_TRUE(pclContext->bVCreationSiInexistant("Customer", nullptr)) << sError(pclContext);
        const char* apszNames[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
        // The file is new, so record numbers follow the Ids: Ann is record 1 and Eve record 5. The
        // tests lock and read by these numbers.
        for (int64_t i = 0; i < 5; ++i) Add(pclContext, i + 1, apszNames[i]);
    }

    static std::string sError(CContext* pclOn) { return pclOn->pclGetError()->pszGetUserMessage(); }
    // The access found is the one of the context passed in, so a copy of a context gives its own.
    // The cast relies on Customer being opened through a server.
    static CDataAccessVXClient& clAccessOf(CContext* pclOn) {
        return *static_cast<CDataAccessVXClient*>(pclOn->pclGetTableManager()->xpclGetUserDataAccess("Customer"));
    }
    // Fills the items of the context's current record, then adds it. The ASSERT leaves only this
    // helper when it fails, and the calling test goes on.
    static void Add(CContext* pclOn, int64_t llId, const char* pszName) {
        CDataAccess& clAccess = clAccessOf(pclOn);
        CAny clValue;
        clValue.SetI8(llId);
        clAccess.xpclGetItemData("Id")->xSetValue(&clValue, -1);
        clValue.SetText(pszName);
        clAccess.xpclGetItemData("Name")->xSetValue(&clValue, -1);
        ASSERT_TRUE(pclOn->bVAjoute("Customer", 0)) << sError(pclOn);
    }
    /// The names of the records that a browse on Id reads, from the first.
    static std::vector<std::string> asBrowse(CContext* pclOn) {
        std::vector<std::string> asNames;
        for (bool bOk = pclOn->bVLitPremier("Customer", "Id", 0); bOk && !clAccessOf(pclOn).bGetVEnDehors();
             bOk = pclOn->bVLitSuivant("Customer", "Id", 0))
            asNames.push_back(sNameOf(pclOn));
        // A read that fails ends the loop just as the end of the file does. Only the error tells a
        // short list from a whole one.
        EXPECT_FALSE(pclOn->bError()) << sError(pclOn);
        return asNames;
    }
    static std::string sNameOf(CContext* pclOn) {
        CAny clValue;
        clAccessOf(pclOn).xpclGetItemData("Name")->xGetValue(&clValue, -1);
        clValue.nCastTo(type::AnsiString);
        return clValue.clGetDSTR().pszGetString();
    }

    CContext* pclContext = nullptr;
};

TEST_F(ServerLinks, AfterARestartVReconnecteBringsBackTheFileItsPositionsAndItsLocks) {
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError(pclContext);
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError(pclContext);
    int32_t nPosition = 0;
    // Saved on Bob, before the browse moves on to Cid, so that the saved position and the current
    // one differ and each can be checked after the restart.
    ASSERT_TRUE(pclContext->bVSauvePositionEx(&nPosition, "Customer", "Id", 0)) << sError(pclContext);
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError(pclContext);
    ASSERT_EQ(sNameOf(pclContext), "Cid");
    // Record 4 is locked by its number while the browse stays on Cid, record 3, so the next read
    // after the reconnection must give Dan.
    ASSERT_TRUE(pclContext->bVBloqueNumEnr("Customer", 4, opt::LockWrite)) << sError(pclContext);
    EXPECT_EQ(clAccessOf(pclContext).pclGetCacheEnreg()->eGetRecordLockType(4), eLOCKTYPE::Write);

    clServer.Restart();
    // A lock is always asked of the server, which the lost link cannot reach.
    EXPECT_FALSE(pclContext->bVLit("Customer", 5, opt::LockWrite));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Disconnected) << sError(pclContext);

    // The lock is looked up first in the client's own cache. Whether the server holds it too is
    // asked further down, through a second context.
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError(pclContext);
    EXPECT_EQ(clAccessOf(pclContext).pclGetCacheEnreg()->eGetRecordLockType(4), eLOCKTYPE::Write);
    // The browse goes on from where it was, though the page was emptied.
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError(pclContext);
    EXPECT_EQ(sNameOf(pclContext), "Dan");
    ASSERT_TRUE(pclContext->bVRetourPosition(nPosition, 0)) << sError(pclContext);
    EXPECT_EQ(sNameOf(pclContext), "Bob");
    // The restored position must also serve as a starting point: from Bob, the next record along
    // Id is Cid.
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError(pclContext);
    EXPECT_EQ(sNameOf(pclContext), "Cid");

    // The lock is held again on the new server: another client is refused it, not the record beside it.
    CContext* pclRival = pclOpenContext();
    // Declared before the checks that follow, so that an ASSERT that leaves the test still
    // releases the second context.
    const ScopeExit clRelease([&] { pclRival->nExternalRelease(); });
    clEngine.SetVNbEssais(0);
    EXPECT_FALSE(pclRival->bVBloqueNumEnr("Customer", 4, opt::LockReadWrite));
    EXPECT_EQ(pclRival->pclGetError()->nGetUserErrorCode(), usererr::Lock) << sError(pclRival);
    int32_t bLocked = 0;
    ASSERT_TRUE(pclRival->bVErreurBlocage(&bLocked));
    EXPECT_TRUE(bLocked);
    // Record 3 was read but not locked, so it must be free. This shows that the refusal concerns
    // record 4 alone.
    EXPECT_TRUE(pclRival->bVBloqueNumEnr("Customer", 3, opt::LockReadWrite)) << sError(pclRival);
    // And a write goes through the new link.
    Add(pclContext, 6, "Fay");
    // Fay follows the five first records and so has number 6. Reading her from the other context
    // proves that the write reached the server.
    EXPECT_TRUE(pclRival->bVLit("Customer", 6, 0)) << sError(pclRival);
    EXPECT_EQ(sNameOf(pclRival), "Fay");
}

TEST_F(ServerLinks, AFilteredFileIsStillFilteredAfterARestart) {
    CAny clLow, clHigh;
    // Both bounds belong to the filter: 2 to 4 keeps Bob, Cid and Dan, and leaves out Ann and Eve.
    clLow.SetI8(2);
    clHigh.SetI8(4);
    char* pszFiltered = nullptr;
    ASSERT_TRUE(pclContext->bVFiltre(&pszFiltered, "Customer", "Id", &clLow, &clHigh, nullptr)) << sError(pclContext);
    pclContext->FreeMemory(reinterpret_cast<void**>(&pszFiltered));
    const std::vector<std::string> asFiltered{"Bob", "Cid", "Dan"};
    ASSERT_EQ(asBrowse(pclContext), asFiltered);

    clServer.Restart();
    // This read has to fail, or the restart would not have cut the link and the browse below would
    // prove nothing about the reconnection.
    EXPECT_FALSE(pclContext->bVLitPremier("Customer", "Id", 0));
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError(pclContext);
    EXPECT_EQ(asBrowse(pclContext), asFiltered);
}

// Opening a connection takes the table manager's lock and then the engine manager's, and a reconnection walks every
// table manager: done side by side, neither may wait for the other.
TEST_F(ServerLinks, AContextThatOpensItsConnectionDuringAReconnectionGoesOn) {
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError(pclContext);
    clServer.Restart();
    std::atomic<bool> bOpened = false;
    std::thread clOpener([&] {
        for (int i = 0; i < 10; ++i) {
            CContext* pclNew = pclOpenContext();
            EXPECT_TRUE(pclNew->bVLitPremier("Customer", "Id", 0)) << sError(pclNew);
            pclNew->nExternalRelease();
        }
        bOpened = true;
    });
    int nReconnections = 0;
    // Reconnects for as long as the other thread opens contexts, and at least once even if that
    // thread has finished before the first pass.
    for (; !bOpened || nReconnections == 0; ++nReconnections)
        ASSERT_TRUE(pclContext->bVReconnecte()) << sError(pclContext);
    clOpener.join();
    EXPECT_EQ(asBrowse(pclContext).size(), 5u);
}

TEST_F(ServerLinks, AThreadsCopyOfTheContextIsBroughtBackWithItsParent) {
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError(pclContext);
    CXError clError;
    // The error goes into an object of its own, since there is no copy to ask for it when the call
    // returns null.
    auto* pclCopy = static_cast<CContext*>(clEngine.xpclGetCopyOfContext(pclContext, &clError));
    ASSERT_NE(pclCopy, nullptr) << clError.pszGetUserMessage();
    const ScopeExit clRelease([&] { pclCopy->nExternalRelease(); });
    // The copy starts from its parent's place in the browse: the parent read Ann, so the copy's
    // next record is Bob.
    ASSERT_TRUE(pclCopy->bVLitSuivant("Customer", "Id", 0)) << sError(pclCopy);
    ASSERT_EQ(sNameOf(pclCopy), "Bob");
    ASSERT_TRUE(pclCopy->bVBloqueNumEnr("Customer", 2, opt::LockWrite)) << sError(pclCopy);

    clServer.Restart();
    // Only the parent reconnects. The copy never asks for it, yet its browse has to go on from Bob
    // to Cid.
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError(pclContext);
    ASSERT_TRUE(pclCopy->bVLitSuivant("Customer", "Id", 0)) << sError(pclCopy);
    EXPECT_EQ(sNameOf(pclCopy), "Cid");
    EXPECT_EQ(asBrowse(pclContext).size(), 5u);
    // The copy's lock was brought back for the copy: its parent, another context, is refused it.
    clEngine.SetVNbEssais(0);
    EXPECT_FALSE(pclContext->bVBloqueNumEnr("Customer", 2, opt::LockReadWrite));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), usererr::Lock) << sError(pclContext);
}

TEST(ReconnectFilter, AWideConditionGoesAs8BitTextToAServerThatReadsNoOther) {
    // No capability is set, which makes this the client of a server that takes 8-bit text only.
    CVXClient clForm(stCapabilities{});
    const auto abyWritten = [&](const CFilterProperty* pclFilter) {
        CRZBuffer clPart;
        WriteReconnectFilter(clPart, &clForm, pclFilter);
        // Writing leaves the buffer at its end. Back at the start, the bytes left are exactly
        // those written.
        clPart.Seek(0);
        std::vector<uint8_t> abyBytes(clPart.dwGetBytesLeft());
        for (uint8_t& by : abyBytes) by = clPart.Read<uint8_t>();
        return abyBytes;
    };
    // No filter: an empty text, then the kind 0.
    EXPECT_EQ(abyWritten(nullptr), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    CFilterProperty clFilter;
    clFilter.m_clCondition = CAUStringManip(L"Id>2");
    // Nine bytes: one for each of the four characters, the zero that ends the text, and four for
    // the kind 0. A condition sent wide would be longer.
    EXPECT_EQ(abyWritten(&clFilter), (std::vector<uint8_t>{'I', 'd', '>', '2', 0, 0, 0, 0, 0}));
}

TEST_F(ServerLinks, VReconnecteOnALiveLinkChangesNothing) {
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError(pclContext);
    // The server's number for the access and the client's address are kept because opening either
    // again could change them. They must come through the call unchanged.
    const uint32_t dwAccess = clAccessOf(pclContext).dwGetDataAccessServer();
    const CVXClient* pclClient = clAccessOf(pclContext).pclGetNAVXConnection()->pclGetVXClient();
    ASSERT_TRUE(pclContext->bVReconnecte()) << sError(pclContext);
    EXPECT_EQ(clAccessOf(pclContext).dwGetDataAccessServer(), dwAccess);
    EXPECT_EQ(clAccessOf(pclContext).pclGetNAVXConnection()->pclGetVXClient(), pclClient);
    ASSERT_TRUE(pclContext->bVLitSuivant("Customer", "Id", 0)) << sError(pclContext);
    EXPECT_EQ(sNameOf(pclContext), "Bob");
}

TEST_F(ServerLinks, ThreadsWithCopiedContextsBrowseWriteAndLockOnOneConnection) {
    // The parent opens its access before it is copied, so that the copies have an open access to
    // take over.
    ASSERT_TRUE(pclContext->bVLitPremier("Customer", "Id", 0)) << sError(pclContext);
    constexpr int nThreads = 4;
    std::vector<CContext*> apclCopies;
    for (int i = 0; i < nThreads; ++i) {
        CXError clError;
        auto* pclCopy = static_cast<CContext*>(clEngine.xpclGetCopyOfContext(pclContext, &clError));
        ASSERT_NE(pclCopy, nullptr) << clError.pszGetUserMessage();
        apclCopies.push_back(pclCopy);
    }
    const ScopeExit clRelease([&] {
        for (CContext* pclCopy : apclCopies) pclCopy->nExternalRelease();
    });
    CDataAccessVXClient& clSource = clAccessOf(pclContext);
    for (CContext* pclCopy : apclCopies) {
        CDataAccessVXClient& clCopy = clAccessOf(pclCopy);
        // The server copied the access, on the connection that every copy shares.
        EXPECT_TRUE(clCopy.bIsOpen());
        // Each copy has its own access on the server, which lets the threads browse independently,
        // while the link and the record cache are the same objects for all of them.
        EXPECT_NE(clCopy.dwGetDataAccessServer(), clSource.dwGetDataAccessServer());
        EXPECT_EQ(clCopy.pclGetNAVXConnection()->pclGetVXClient(), clSource.pclGetNAVXConnection()->pclGetVXClient());
        EXPECT_EQ(clCopy.pclGetCacheEnreg(), clSource.pclGetCacheEnreg());
    }

    std::atomic<int> nFailures = 0;
    std::vector<std::thread> aclThreads;
    // The thread's index is captured by value, because the loop changes its variable while the
    // threads run.
    for (int i = 0; i < nThreads; ++i)
        aclThreads.emplace_back([&, i] {
            CContext* pclOn = apclCopies[i];
            const auto Check = [&](bool bOk) {
                if (!bOk) {
                    ++nFailures;
                    ADD_FAILURE() << "thread " << i << ": " << sError(pclOn);
                }
            };
            for (int nRound = 0; nRound < 5; ++nRound) {
                int nRead = 0;
                for (bool bOk = pclOn->bVLitPremier("Customer", "Id", 0); bOk && !clAccessOf(pclOn).bGetVEnDehors();
                     bOk = pclOn->bVLitSuivant("Customer", "Id", 0))
                    ++nRead;
                // Other threads add records during the browse, so the exact count is unknown. Only
                // the five first records are sure to be met.
                Check(nRead >= 5);
                // Id is a unique key, so no two additions may share a value. Thread 0 uses 100 to
                // 104 and thread 3 uses 130 to 134; the ranges stay apart while a thread makes at
                // most ten rounds.
                Add(pclOn, 100 + i * 10 + nRound, "New");
                const int64_t llRecord = clAccessOf(pclOn).llVNumEnr();
                // Each thread locks the record it has just added, so no other thread competes for
                // it and a refusal counts as a failure.
                Check(pclOn->bVBloqueNumEnr("Customer", llRecord, opt::LockWrite));
                Check(pclOn->bVDebloqueNumEnr("Customer", llRecord));
            }
        });
    // All threads end here, before the failures are read and before the copies they work on are
    // released.
    for (std::thread& clThread : aclThreads) clThread.join();
    EXPECT_EQ(nFailures, 0);

    int nRecords = 0;
    for (bool bOk = pclContext->bVLitPremier("Customer", "Id", 0); bOk && !clSource.bGetVEnDehors();
         bOk = pclContext->bVLitSuivant("Customer", "Id", 0))
        ++nRecords;
    // With four threads of five rounds, 5 + 4 * 5 gives 25 records, all of them seen from the
    // parent.
    EXPECT_EQ(nRecords, 5 + nThreads * 5);
}

}  // namespace
