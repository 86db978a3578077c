/*
 * Checks how table identifiers are built, how threads that change linked tables lock them, and how
 * trigger commands are looked up by name. In the locking tests a thread enters its own table,
 * opens a CLinkedWork on it and only then enters a second table. A circle of such waits must end
 * in a lock error for one thread, while a plain wait must last until the table is free.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "base/XMalloc.h"
#include "storage/VXError.h"
#include "tables/Table.h"
#include "tables/TableVX.h"
#include "tables/Trigger.h"

namespace {

std::unique_ptr<CTable> pclNewTable() {
    return std::make_unique<CTableVX>("customer", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct);
}

TEST(Table, NamesATableOnAServerWithBackslashesAndOneLeadingDot) {
    // A path without a leading dot gains one, and "./client" keeps the one it has.
    const CHeapPtr<char> pszByAddress(CTable::xpszGetTableIdCSIP("srv", 4900, "db", "data/client"));
    EXPECT_STREQ(pszByAddress.get(), "srv:4900\001db\001.\\data\\client");
    const CHeapPtr<char> pszByGUID(CTable::xpszGetTableIdCSGUID("0A1B", "db", "./client"));
    EXPECT_STREQ(pszByGUID.get(), "0A1B\001db\001.\\client");
}

// Each thread holds one table and needs the next one's.
TEST(Table, OneThreadOfACircleOfLinkedChangesGivesWay) {
    for (const int nThreads : {2, 3}) {
        std::vector<std::unique_ptr<CTable>> apclTables;
        for (int i = 0; i < nThreads; ++i) apclTables.push_back(pclNewTable());
        // Without the barrier a thread could enter and leave both tables before the next one
        // starts, and no circle would form.
        std::barrier clAllHoldTheirs(nThreads);
        std::atomic<int> nLockErrors = 0;
        std::atomic<int> nDone = 0;
        std::vector<std::jthread> aclThreads;
        for (int i = 0; i < nThreads; ++i) {
            aclThreads.emplace_back([&, i] {
                const CCriticalScope clOwn(*apclTables[i]);
                const CLinkedWork clWork(apclTables[i].get());
                clAllHoldTheirs.arrive_and_wait();
                try {
                    const CCriticalScope clLinked(*apclTables[(i + 1) % nThreads]);
                    ++nDone;
                } catch (const CXError& clError) {
                    nLockErrors += bLockErrorCode(clError.nGetUserErrorCode());
                }
            });
        }
        // Destroying the threads joins them, so both counters are final when read.
        aclThreads.clear();
        EXPECT_EQ(nLockErrors, 1);
        // The thread that gives way leaves its own table as it unwinds, which lets the others
        // through in turn: 2 of 3 finish.
        EXPECT_EQ(nDone, nThreads - 1);
    }
}

TEST(Table, ALinkedChangeWaitsForATableThatIsMerelyBusy) {
    const auto pclOwn = pclNewTable();
    const auto pclLinked = pclNewTable();
    std::atomic<bool> bEntered = false;
    // Entered before the thread starts, so that the thread is sure to find it busy.
    pclLinked->EnterCritical();
    std::jthread clThread([&] {
        const CCriticalScope clOwn(*pclOwn);
        const CLinkedWork clWork(pclOwn.get());
        EXPECT_NO_THROW({ const CCriticalScope clLinked(*pclLinked); });
        bEntered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(bEntered);
    // Must come before the join, since the thread cannot end while it waits for this table.
    pclLinked->LeaveCritical();
    clThread.join();
    EXPECT_TRUE(bEntered);
}

TEST(Trigger, KnowsACommandByEitherNameInAnyCase) {
    const std::pair<const char*, uint32_t> aCases[] = {{"VAjoute", 0},   {"vadd", 0},         {"VECRIT", 3},
                                                       {"VModify", 16},  {"vmodifie_55", 16}, {"VCross", 18},
                                                       {"VSupprime", 21}};
    for (const auto& [pszName, nFunction] : aCases)
        EXPECT_EQ(CTrigger::sxnGetTriggerFunctionID(pszName), nFunction) << pszName;
    EXPECT_THROW(CTrigger::sxnGetTriggerFunctionID("VLit"), CXError);
}

}  // namespace
