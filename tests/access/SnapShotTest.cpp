// Result sets of a local file: where they keep their records, and the requests that this engine does not serve,
// which are refused, never passed over.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FailingAllocation.h"
#include "access/SnapShot.h"
#include "access/TableAccess.h"
#include "base/DiskFile.h"
#include "base/XError.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/RecordGeneric.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/CopyContext.h"
#include "storage/CopyContextInfo.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/AnalysisTest.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"

// Under the linker's --wrap option for this symbol, calls to the allocator go to the __wrap_
// function below, while the __real_ name reaches the allocator itself. extern "C" keeps both names
// exactly as written, with the mangled C++ name inside them.
extern "C" void* __real__Z14XXMALLOC_pNew_m(size_t nSize);

// The request size, in bytes, that is to fail; zero disarms the hook.
size_t gnFailingSize = 0;
// How many requests of that size are still served before the failing one: with 2, the third fails.
int gnFailAfter = 0;
// Reset by a test before it arms the hook and compared with 1 afterwards, which proves that the
// failure really took place.
int gnFailures = 0;
/// The failing allocation raises an engine's error, which a fill thread hands to the program, instead of the lack of
/// memory.
bool gbFailAsError = false;

// The size is compared before the countdown, so requests of other sizes don't use it up. With
// gnFailAfter at 2, matching requests see 2, 1 and 0, and the last one fails.
extern "C" void* __wrap__Z14XXMALLOC_pNew_m(size_t nSize) {
    if (gnFailingSize != 0 && nSize == gnFailingSize && gnFailAfter-- == 0) {
        // Disarmed before the throw, so that allocations of the same size made while the error is
        // handled, or when the fill is tried again, are served.
        gnFailingSize = 0;
        ++gnFailures;
        if (gbFailAsError) xThrowError(family::ResultSet, 3, err::ViewCopyFailed);
        throw CXExceptionMemory();
    }
    return __real__Z14XXMALLOC_pNew_m(nSize);
}

namespace {

constexpr const char* Doc = "Doc";

// Gives each test a fresh analysis with one file, and the helpers to fill it, to build views on it
// and to read both back as plain lists of Ids.
class SnapShot : public CAnalysisTest {
protected:
    SnapShot() {
        using enum eVXTYPES;
        // Id is the unique key, so a test can't add the same Id twice without emptying the file
        // first. Note has no key, which the test of sorts refused on the disk relies on.
        OpenAnalysis(
            {.sName = "Notes",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {{.sName = Doc,
                           .sDirectory = m_clFolder.sPath(),
                           .astItems = {{"Id", I4, 0, keyword::Unique}, {"Note", Text, 40}, {"Pad", Text, 2000}}}}},
            {Doc});
    }

    CDataAccess* pclSource() { return clManager().xpclGetUserDataAccess(Doc); }

    /// Records whose Ids come in that order, each with the note "nId".
    void Add(const std::vector<int>& anIds) {
        CDataAccess* pclAccess = pclSource();
        // Record numbers follow the order of the list, not that of the key: after {4, 2, 5, 1, 3},
        // record 1 holds Id 4 and record 4 holds Id 1. The tests on origins depend on this.
        for (const int nId : anIds) {
            pclAccess->xVRAZ("*", 0, nullptr);
            CAny clValue;
            clValue.SetI4(nId);
            pclAccess->xpclGetItemData("Id")->xSetValue(&clValue, 0);
            pclAccess->xpclGetItemData("Note")->xSetValueFromString(("n" + std::to_string(nId)).c_str(), 0);
            pclAccess->xVAjoute(0);
        }
    }

    // Reads the current record of a view or of the file alike, so the caller must have positioned
    // the access with opt::ReadRecord first.
    static int nId(CDataAccess* pclAccess) {
        CAny clValue;
        pclAccess->xpclGetItemData("Id")->xGetValue(&clValue, 0);
        int nResult = 0;
        clValue.nGetINT(&nResult);
        return nResult;
    }

    /// The Ids of the active records, in the order of the item, or of the record numbers without one.
    static std::vector<int> anBrowse(CDataAccess* pclView, const char* pszItem, bool bBackwards = false) {
        std::vector<int> anIds;
        // The browse moves the current record of the access. A test that needs a given record
        // afterwards has to read it again.
        pclView->xVLitxxx(pszItem, bBackwards ? ePARSEDIRECTION::Last : ePARSEDIRECTION::First, 1, opt::ReadRecord);
        // Tested before the first Id is taken, so an empty view or file gives an empty list.
        while (pclView->bGetVTrouve() && !pclView->bGetVEnDehors()) {
            anIds.push_back(nId(pclView));
            pclView->xVLitxxx(pszItem, bBackwards ? ePARSEDIRECTION::Previous : ePARSEDIRECTION::Next, 1,
                              opt::ReadRecord);
        }
        return anIds;
    }

    /// The Ids of the source's records, in the order of its key.
    std::vector<int> anSource() { return anBrowse(pclSource(), "Id"); }

    // Creates the view and fills it at once. Without viewopt::Synchronous the fill may go on in a
    // thread after the return. The manager keeps the view, so callers don't delete the pointer;
    // they close it through the manager when it has to go early.
    CSnapShot* pclView(const char* pszName, eLOCALIZATION eWhere, const char* pszSort, uint32_t dwOptions) {
        auto* pclView = static_cast<CSnapShot*>(clManager().xpclGetNewSnapShotAndKeepIt(
            pszName, pclSource(), nullptr, viewkind::Single, "*", eWhere, nullptr, nullptr));
        pclView->xVCreeVue(pszSort, CAUStringManip(""), dwOptions, 64);
        return pclView;
    }

    static std::string sDataFile(CSnapShot* pclView) {
        // The cast gives null for a view whose table is not a CTableVX, as for one in memory. The
        // empty name that results is how the tests tell that a view has no file.
        auto* pclTable = dynamic_cast<CTableVX*>(pclView->pclGetTable());
        return pclTable ? pclTable->__BuildFICName().pszGet() : "";
    }
};

TEST_F(SnapShot, AViewOnTheDiskKeepsItsRecordsInFilesOfItsOwnUntilItGoes) {
    Add({4, 2, 5, 1, 3});
    CSnapShot* pclDisk = pclView("D", eLOCALIZATION::Disk, nullptr, 0);
    // The file was filled as 4, 2, 5, 1, 3, yet the view's record numbers follow the Ids: without
    // a sort, the fill reads the source along its key.
    EXPECT_EQ(anBrowse(pclDisk, nullptr), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(anBrowse(pclDisk, "Id", true), (std::vector<int>{5, 4, 3, 2, 1}));
    // The data file lies in the temporary directory, and only its owner may read it.
    const std::string sFile = sDataFile(pclDisk);
    ASSERT_FALSE(sFile.empty());
    struct stat stFile {};
    ASSERT_EQ(stat(sFile.c_str(), &stFile), 0) << sFile;
    // The mask drops the file type bits that stat puts in the same field and leaves the
    // permissions.
    EXPECT_EQ(stFile.st_mode & 0777, 0600u);
    // Note is not a key of the file, and the next request names two items; a view on the disk
    // refuses the two with different codes.
    EXPECT_EQ(nCodeThrownBy([&] { pclDisk->xVTrieVue("Note"); }), err::DiskViewNotSortable);
    EXPECT_EQ(nCodeThrownBy([&] { pclDisk->xVTrieVue("Note,-Id"); }), err::DiskViewCompositeKey);

    CSnapShot* pclOther = pclView("E", eLOCALIZATION::Disk, nullptr, 0);
    EXPECT_NE(sDataFile(pclOther), sFile);
    // The path was copied into sFile earlier because the view can't be asked for it once closed.
    // The data file and the .ndx file beside it must both go, while those of the other view stay.
    clManager().CloseDataAccess(pclDisk);
    EXPECT_FALSE(std::filesystem::exists(sFile));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(sFile).replace_extension(".ndx")));
    EXPECT_TRUE(std::filesystem::exists(sDataFile(pclOther)));
}

TEST_F(SnapShot, AFilledViewMovedToTheDiskKeepsNumbersStatesOrderAndOrigins) {
    Add({4, 2, 5, 1, 3, 6});
    // The descending sort numbers the view's records from the highest Id: record 1 holds 6, record
    // 2 holds 5, and so on to record 6, which holds 1.
    CSnapShot* pclMoved = pclView("V", eLOCALIZATION::Memory, "-Id", viewopt::Locking | viewopt::Synchronous);
    const auto nIdOf = [&](int64_t llRecord) {
        pclMoved->xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
        return nId(pclMoved);
    };
    // The Ids are noted before any deletion, as a deleted record is no longer read for its Id.
    // Here they are 5, 4, 2 and 1 for records 2, 3, 5 and 6.
    const int nDeletedBefore = nIdOf(2);
    const int nCrossed = nIdOf(3);
    const int nDeletedAfter = nIdOf(5);
    const int nChanged = nIdOf(6);
    pclMoved->xVSupprime(2, 0);
    pclMoved->xVRaye(3, 0, nullptr);
    const auto astStates = [&] {
        std::vector<std::pair<int, _eVRECORDSTATE>> astFound;
        // Counts deleted and crossed-out records too, so the list has one entry for each record
        // number and a renumbering by the move would show. A deleted record is entered with Id 0.
        for (int64_t llRecord = 1; llRecord <= pclMoved->xllVNbEnr(countstate::All, 0); ++llRecord) {
            const _eVRECORDSTATE eState = pclMoved->xeVEtat(llRecord);
            astFound.emplace_back(eState == _eVRECORDSTATE::Deleted ? 0 : nIdOf(llRecord), eState);
        }
        return astFound;
    };
    const auto astBefore = astStates();
    const std::vector<int> anBefore = anBrowse(pclMoved, nullptr);
    const std::vector<int> anSorted = anBrowse(pclMoved, "Id");
    // Six records less the deleted one and the crossed-out one, neither of which a browse returns:
    // 6, 3, 2 and 1 remain.
    ASSERT_EQ(anSorted.size(), 4u);
    // Sorted when read from the end means descending: the view's own Id key kept the direction of
    // "-Id".
    EXPECT_TRUE(std::is_sorted(anSorted.rbegin(), anSorted.rend()));

    pclMoved->SetLocalization(eLOCALIZATION::Disk);
    EXPECT_EQ(pclMoved->eGetLocalization(), eLOCALIZATION::Disk);
    EXPECT_FALSE(sDataFile(pclMoved).empty());
    EXPECT_EQ(astStates(), astBefore);
    EXPECT_EQ(anBrowse(pclMoved, nullptr), anBefore);
    EXPECT_EQ(anBrowse(pclMoved, "Id"), anSorted);
    // Back to memory it never goes.
    pclMoved->SetLocalization(eLOCALIZATION::Memory);
    EXPECT_EQ(pclMoved->eGetLocalization(), eLOCALIZATION::Disk);

    // The write-back deletes the sources of the records deleted before and after the move, and changes the others.
    pclMoved->xVLit(5, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
    // Record number 0 stands for the current record, hence the read of record 5 just before. The
    // change of record 6 below works the same way.
    pclMoved->xVSupprime(0, 0);
    pclMoved->xVLit(6, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
    pclMoved->xpclGetItemData("Note")->xSetValueFromString("changed", 0);
    pclMoved->xVModifie(0, 0);
    pclMoved->xVVueVersFichier();
    std::vector<int> anLeft;
    // The crossed-out record's source is gone from the file's browse as well. With 5, 4 and 2 left
    // out, 1, 3 and 6 are expected.
    for (const int n : {1, 2, 3, 4, 5, 6})
        if (n != nDeletedBefore && n != nDeletedAfter && n != nCrossed) anLeft.push_back(n);
    EXPECT_EQ(anSource(), anLeft);
    CDataAccess* pclFile = pclSource();
    // The key value is passed as raw bytes with its length, so the variable must have the type of
    // the item: a four-byte integer for Id.
    pclFile->xVRecherche("Id", &nChanged, sizeof nChanged, opt::ReadRecord);
    ASSERT_TRUE(pclFile->bGetVTrouve());
    CAny clNote;
    pclFile->xpclGetItemData("Note")->xGetValue(&clNote, 0);
    CTString sNote;
    nGetString(&sNote, clNote);
    EXPECT_STREQ(sNote.pszGet(), "changed");
}

TEST_F(SnapShot, AWriteBackDeletesTheSourceOfARecordDeletedByItsNumberWhileTheProgramStoodOnAnother) {
    // Written back by the view itself, or by its copy for another thread.
    for (const auto& [eWhere, bCopy] : {std::pair{eLOCALIZATION::Memory, false}, std::pair{eLOCALIZATION::Disk, false},
                                        std::pair{eLOCALIZATION::Memory, true}, std::pair{eLOCALIZATION::Disk, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(eWhere)) + (bCopy ? " copied" : ""));
        // The file is shared by the four rounds. Emptying it lets the same unique Ids be added
        // again, with record numbers that start from 1 once more.
        pclSource()->xVSupprimeTout();
        Add({1, 2, 3, 4});
        CSnapShot* pclLocked = pclView(eWhere == eLOCALIZATION::Disk ? "D" : "M", eWhere, nullptr,
                                       viewopt::Locking | viewopt::Synchronous);
        pclLocked->xVLit(1, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
        // Deletes record 3 while record 1 stays current. The write-back must then find the source
        // of record 3, not that of the current record, or Id 1 would vanish from the file instead.
        pclLocked->xVSupprime(3, 0);
        EXPECT_EQ(nId(pclLocked), 1);
        EXPECT_EQ(pclLocked->vllGetOriginalRecNum(), 1);
        EXPECT_EQ(anBrowse(pclLocked, nullptr), (std::vector<int>{1, 2, 4}));
        if (bCopy) {
            CHashTableBounce clMap;
            CCopyContextInfo clInfo;
            // The unique_ptr owns the copy and destroys it at the end of this block, before the
            // original is closed. The map and the info are declared first, so they outlive it.
            const std::unique_ptr<CDataAccess> pclCopy(
                static_cast<CDataAccess*>(pclLocked->vxpclCopyContext(m_pclContext, &clMap, &clInfo, 0)));
            pclCopy->xVVueVersFichier();
        } else {
            pclLocked->xVVueVersFichier();
        }
        EXPECT_EQ(anSource(), (std::vector<int>{1, 2, 4}));
        clManager().CloseDataAccess(pclLocked);
    }
}

TEST_F(SnapShot, AViewThatMayMoveGoesOnOnTheDiskWhenMemoryRunsOutAndAnyOtherEndsItsFill) {
    Add({4, 2, 5, 1, 3});
    for (const eLOCALIZATION eWhere : {eLOCALIZATION::MemoryThenDisk, eLOCALIZATION::Memory}) {
        SCOPED_TRACE(static_cast<int>(eWhere));
        // Created here without being filled, unlike in pclView(): the size to fail is worked out
        // from the view's current record, and the hook must be armed before the fill starts.
        auto* pclLater = static_cast<CSnapShot*>(
            clManager().xpclGetNewSnapShotAndKeepIt(eWhere == eLOCALIZATION::Memory ? "M" : "T", pclSource(), nullptr,
                                                    viewkind::Single, "*", eWhere, nullptr, nullptr));
        // The third record that the view adds cannot be had.
        gnFailures = 0;
        gnFailAfter = 2;
        // The size asked for when a record is allocated: the CRecordGeneric object with the
        // record's data behind it.
        gnFailingSize = sizeof(CRecordGeneric) + pclLater->pclGetCurrentRecord()->nGetSizeOnDisk();
        bool bOutOfMemory = false;
        try {
            // The synchronous fill runs in this call, so a lack of memory leaves it as
            // CXExceptionMemory rather than being kept for a later wait.
            pclLater->xVCreeVue("Id", CAUStringManip(""), viewopt::Synchronous, 64);
        } catch (const CXExceptionMemory&) {
            bOutOfMemory = true;
        }
        // Disarmed even if the fill never asked for that size, so that the checks below don't run
        // into the failure.
        gnFailingSize = 0;
        EXPECT_EQ(gnFailures, 1);
        if (eWhere == eLOCALIZATION::Memory) {
            EXPECT_TRUE(bOutOfMemory);
            continue;
        }
        EXPECT_FALSE(bOutOfMemory);
        EXPECT_EQ(pclLater->eGetLocalization(), eLOCALIZATION::Disk);
        EXPECT_EQ(anBrowse(pclLater, nullptr), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(anBrowse(pclLater, "Id", true), (std::vector<int>{5, 4, 3, 2, 1}));
        for (int64_t llRecord = 1; llRecord <= 5; ++llRecord) {
            pclLater->xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
            EXPECT_EQ(nId(pclLater), llRecord);
            // Source record numbers by Id: Id 1 came from record 4, Id 2 from record 2, Id 3 from
            // record 5. The list equals the one given to Add only because that order is its own
            // inverse; with other Ids it must be worked out again.
            EXPECT_EQ(pclLater->vllGetOriginalRecNum(), std::vector<int64_t>({4, 2, 5, 1, 3})[llRecord - 1]);
        }
    }
}

TEST_F(SnapShot, TheRecordsOfAFillThatRanOutOfMemoryAreEmptiedByTheNextExecution) {
    Add({4, 2, 5, 1, 3});
    CSnapShot* pclFailed = static_cast<CSnapShot*>(clManager().xpclGetNewSnapShotAndKeepIt(
        "F", pclSource(), nullptr, viewkind::Single, "*", eLOCALIZATION::Memory, nullptr, nullptr));
    gnFailures = 0;
    gnFailAfter = 2;
    gnFailingSize = sizeof(CRecordGeneric) + pclFailed->pclGetCurrentRecord()->nGetSizeOnDisk();
    EXPECT_THROW(pclFailed->xVCreeVue("Id", CAUStringManip(""), viewopt::Synchronous, 64), CXExceptionMemory);
    gnFailingSize = 0;
    ASSERT_EQ(gnFailures, 1);
    // The two records copied before the failure stay readable. If the next execution did not empty
    // the view first, they would come twice.
    EXPECT_EQ(anBrowse(pclFailed, nullptr), (std::vector<int>{1, 2}));
    // Run again once memory is back, the view holds each record once.
    pclFailed->xVExecuteVue(CAUStringManip(""));
    EXPECT_EQ(anBrowse(pclFailed, nullptr), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SnapShot, TheErrorThatEndedAFillThreadIsNotRaisedAgainForTheNextFill) {
    Add({4, 2, 5, 1, 3});
    // The program's error assistance tells the view that the error was handled only when the error names the view.
    for (const bool bHandled : {false, true}) {
        SCOPED_TRACE(bHandled);
        CSnapShot* pclFailed = static_cast<CSnapShot*>(
            clManager().xpclGetNewSnapShotAndKeepIt(bHandled ? "H" : "N", pclSource(), nullptr, viewkind::Single, "*",
                                                    eLOCALIZATION::Memory, nullptr, nullptr));
        gnFailures = 0;
        gnFailAfter = 2;
        gnFailingSize = sizeof(CRecordGeneric) + pclFailed->pclGetCurrentRecord()->nGetSizeOnDisk();
        // With no option set, the failure does not leave this call. The lack of memory comes out
        // of the next wait as an InternalError, not as CXExceptionMemory.
        pclFailed->xVCreeVue("Id", CAUStringManip(""), 0, 64);
        // The program meets the thread's failure on its next wait, as a command does.
        EXPECT_EQ(nCodeThrownBy([&] { pclFailed->vxWaitUntilFillTerminated(); }), err::InternalError);
        gnFailingSize = 0;
        ASSERT_EQ(gnFailures, 1);
        // In the other round the view is not told that the error was handled, and the new
        // execution alone has to clear it.
        if (bHandled) pclFailed->vSetFillingErrorHandled(false);
        pclFailed->xVExecuteVue(CAUStringManip(""));
        // A result of 0 from nCodeThrownBy means that nothing was raised.
        EXPECT_EQ(nCodeThrownBy([&] { pclFailed->vxWaitUntilFillTerminated(); }), 0u);
        EXPECT_EQ(anBrowse(pclFailed, nullptr), (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST_F(SnapShot, AViewFilledFirstInTheCommandAndThenByItsThreadHoldsEachSourceRecordOnceInItsOrder) {
    // The records before the thread's are copied in the command: around that count, and far above it, in both
    // directions of the source's key, and without a sort.
    constexpr int First = static_cast<int>(CSnapShot::RecordsBeforeThread);
    int nAdded = 0;
    // The file grows from round to round, and only the Ids above nAdded are added, highest first.
    // The second round thus adds the single Id First, and the last one adds 2 * First + 4 records.
    for (const int nCount : {First - 1, First, First + 1, 3 * First + 5}) {
        std::vector<int> anNew;
        // Added in another order than that of the key.
        for (int nId = nCount; nId > nAdded; --nId) anNew.push_back(nId);
        Add(anNew);
        nAdded = nCount;
        std::vector<int> anAscending(nCount);
        for (int n = 0; n < nCount; ++n) anAscending[n] = n + 1;
        const std::vector<int> anDescending(anAscending.rbegin(), anAscending.rend());
        for (const char* pszSort : {"Id", "-Id", ""}) {
            SCOPED_TRACE(std::to_string(nCount) + " records, sort \"" + pszSort + "\"");
            CSnapShot* pclFilled =
                pclView(("V" + std::to_string(nCount) + pszSort).c_str(), eLOCALIZATION::Memory, pszSort, 0);
            // A view of no more records than the command copies is whole at once.
            if (nCount <= First) {
                // Checked up to First records only: beyond that, the thread may or may not have
                // finished by now, and either is right.
                EXPECT_TRUE(pclFilled->vbFillTerminated());
            }
            pclFilled->vxWaitUntilFillTerminated();
            // In the order of the fill and in that of the key, both that of the sort.
            const std::vector<int>& anSorted = std::string(pszSort) == "-Id" ? anDescending : anAscending;
            // Browsing by record number shows the order in which records were stored, so a record
            // copied by both the command and the thread, skipped between them, or put in the wrong
            // place would show up here.
            EXPECT_EQ(anBrowse(pclFilled, nullptr), anSorted);
            EXPECT_EQ(anBrowse(pclFilled, "Id"), anSorted);
        }
    }
}

TEST_F(SnapShot, AFailureOfAFillIsHandedToTheProgramAndTriedAgainOrNotWhereverItComes) {
    constexpr int First = static_cast<int>(CSnapShot::RecordsBeforeThread);
    // Twice First, so that the failure at First + 10 falls among the records left to the thread.
    constexpr int Count = 2 * First;
    std::vector<int> anIds(Count);
    for (int n = 0; n < Count; ++n) anIds[n] = n + 1;
    Add(anIds);
    // A copy that fails among the records of the command, and among those of the thread.
    for (const int nFailing : {3, First + 10}) {
        for (const bool bRetry : {false, true}) {
            SCOPED_TRACE(std::to_string(nFailing) + (bRetry ? ", tried again" : ", given up"));
            CSnapShot* pclFailed = static_cast<CSnapShot*>(clManager().xpclGetNewSnapShotAndKeepIt(
                ("F" + std::to_string(nFailing) + (bRetry ? "R" : "G")).c_str(), pclSource(), nullptr, viewkind::Single,
                "*", eLOCALIZATION::Memory, nullptr, nullptr));
            gnFailures = 0;
            // Lets the copies before the failing one through: for nFailing 3, two are served and
            // the third fails.
            gnFailAfter = nFailing - 1;
            // Raised as an engine error, the failure keeps its own code, ViewCopyFailed, up to the
            // program's wait.
            gbFailAsError = true;
            gnFailingSize = sizeof(CRecordGeneric) + pclFailed->pclGetCurrentRecord()->nGetSizeOnDisk();
            // The creation succeeds: the failure waits for the program's next wait, as a command's.
            pclFailed->xVCreeVue("Id", CAUStringManip(""), 0, 64);
            EXPECT_EQ(nCodeThrownBy([&] { pclFailed->vxWaitUntilFillTerminated(); }), err::ViewCopyFailed);
            gnFailingSize = 0;
            gbFailAsError = false;
            ASSERT_EQ(gnFailures, 1);
            // The answer decides how the fill ends: true has it take up the failed record again,
            // false has it stop with what it holds.
            pclFailed->vSetFillingErrorHandled(bRetry);
            // Polls instead of waiting, so a fill that never ends makes the test fail after 5000
            // turns of at least a millisecond rather than hang.
            for (int n = 0; n < 5000 && !pclFailed->vbFillTerminated(); ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(pclFailed->vbFillTerminated());
            EXPECT_EQ(nCodeThrownBy([&] { pclFailed->vxWaitUntilFillTerminated(); }), 0u);
            // Tried again, the record that failed comes once, and the others after it; given up, the view keeps the
            // records before it.
            const std::vector<int> anExpected(anIds.begin(), bRetry ? anIds.end() : anIds.begin() + nFailing - 1);
            // For a failure at record 3, giving up leaves {1, 2}, while trying again gives the
            // whole file, with Id 3 present once.
            EXPECT_EQ(anBrowse(pclFailed, nullptr), anExpected);
        }
    }
}

TEST_F(SnapShot, AMoveToTheDiskThatFailsLeavesTheViewWholeInMemoryAndNoFileBehind) {
    Add({4, 2, 5, 1, 3});
    CSnapShot* pclMoved = pclView("V", eLOCALIZATION::Memory, "Id", viewopt::Synchronous);
    const std::vector<int> anBefore = anBrowse(pclMoved, nullptr);
    // The temporary files of this process's result sets, which are named after it.
    const auto asTemporary = [] {
        char szProcess[32];
        // The process number in hexadecimal, as it begins the file names.
        std::snprintf(szProcess, sizeof szProcess, "%X", static_cast<unsigned>(getpid()));
        const std::string sProcess = szProcess;
        char szDirectory[PathBufferSize];
        CDiskFile::bGetTempDirectory(szDirectory);
        std::vector<std::string> asFiles;
        for (const auto& stEntry : std::filesystem::directory_iterator(szDirectory)) {
            const std::string sStem = stEntry.path().stem().string();
            // The stem has to be the process number and exactly eight more characters. For process
            // 1A2B that is 12 characters, so the files of process 1A2B3, whose stems have 13,
            // don't match. The extension is not part of the stem, so data and .ndx files both
            // count.
            if (sStem.size() == sProcess.size() + 8 && sStem.starts_with(sProcess))
                asFiles.push_back(stEntry.path().string());
        }
        // A directory is listed in no set order, so the names are sorted to make the two lists
        // comparable.
        std::sort(asFiles.begin(), asFiles.end());
        return asFiles;
    };
    // Taken before the move, so that files already there don't count as left behind by it.
    const std::vector<std::string> asFilesBefore = asTemporary();
    // The copy of the records to the disk runs out of memory half way.
    gnFailures = 0;
    gnFailAfter = 2;
    gnFailingSize = sizeof(CRecordGeneric) + pclMoved->pclGetCurrentRecord()->nGetSizeOnDisk();
    EXPECT_ANY_THROW(pclMoved->SetLocalization(eLOCALIZATION::Disk));
    gnFailingSize = 0;
    EXPECT_EQ(gnFailures, 1);
    EXPECT_EQ(pclMoved->eGetLocalization(), eLOCALIZATION::Memory);
    // An empty name shows that the view's table is still the one in memory, not a disk table half
    // filled.
    EXPECT_EQ(sDataFile(pclMoved), "");
    EXPECT_EQ(anBrowse(pclMoved, nullptr), anBefore);
    EXPECT_EQ(anBrowse(pclMoved, "Id"), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(asTemporary(), asFilesBefore);
    // Once memory is back, the move succeeds.
    pclMoved->SetLocalization(eLOCALIZATION::Disk);
    EXPECT_EQ(pclMoved->eGetLocalization(), eLOCALIZATION::Disk);
    EXPECT_EQ(anBrowse(pclMoved, "Id", true), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST_F(SnapShot, ABrowseOnNoItemIsAnErrorAndNoCrash) {
    CDataAccess* pclView = clManager().xpclGetNewSnapShotAndKeepIt("V", pclSource(), nullptr, viewkind::Single, "*",
                                                                   eLOCALIZATION::Memory, nullptr, nullptr);
    // Tried on the file and on a view that has been created but not filled.
    for (CDataAccess* pclAccess : {pclSource(), pclView}) {
        auto* pclTableAccess = static_cast<CTableAccess*>(pclAccess);
        // The cast gives the null pointer the type of an item, so the call is one by item and not
        // by name.
        EXPECT_EQ(nCodeThrownBy([&] {
                      pclTableAccess->xParseTable(static_cast<CItemData*>(nullptr), ePARSEDIRECTION::First, 1, 0);
                  }),
                  err::InternalError)
            << pclAccess->pszGetName();
    }
}

}  // namespace

TEST_F(SnapShot, AViewAnswersForTheSourceRecordOfItsCurrentRecordAndSavesBothSides) {
    Add({4, 2, 5});
    // The file's records 1, 2 and 3 hold Ids 4, 2 and 5, while the view's hold 5, 4 and 2. The two
    // numberings differ for each record, so one can't be mistaken for the other.
    CSnapShot* pclSorted = pclView("V", eLOCALIZATION::Memory, "-Id", viewopt::Synchronous);
    CDataAccess* pclFile = pclSorted->vpclGetSourceDataAccess();
    ASSERT_NE(pclFile, nullptr);

    // A row's identity is that of the file's record it came from, never the view's own record number.
    CTSimpleArray<const CDataAccess*> clAccesses;
    pclSorted->vbInitCommonDataAccess(&clAccesses);
    ASSERT_EQ(clAccesses.nGetNumItems(), 1u);
    EXPECT_EQ(clAccesses[0], pclFile);
    pclSorted->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord);
    ASSERT_EQ(nId(pclSorted), 5);
    CTSimpleArray<int64_t> clIds;
    // Makes the slot that the call below fills in: the Ids go by position, one for each access in
    // clAccesses.
    clIds.xAdd(0);
    pclSorted->vGetTabCurrentRecId(&clAccesses, &clIds, 0);
    // Id 5 is record 3 of the file, though it is record 1 of the view.
    EXPECT_EQ(clIds[0], 3);

    // Saving the view's record saves the file's too, and both come back.
    pclFile->xVLit(1, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    // At this point the view stands on Id 5 and the file on Id 4. Both are then moved, to 4 and 2,
    // so that the restore has something to undo on each side.
    pclSorted->vxSaveCurrentRecordAndPosition();
    pclSorted->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord);
    pclFile->xVLit(2, opt::ReadRecord, eLOCKTYPE::NotAsked, false);
    ASSERT_EQ(nId(pclSorted), 4);
    ASSERT_EQ(nId(pclFile), 2);
    pclSorted->vxRestoreRecordAndPosition();
    EXPECT_EQ(nId(pclSorted), 5);
    EXPECT_EQ(nId(pclFile), 4);
    // The position comes back with the record: the next one after Id 5 is Id 4 again. Had only the
    // values been restored, the browse would have gone on to Id 2.
    pclSorted->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord);
    EXPECT_EQ(nId(pclSorted), 4);
}

namespace {

/// Reaches the fill state of any view, as a copy of context leaves it.
struct CFillState : CSnapShot {
    // Naming the members through this derived struct makes them accessible, and the resulting
    // pointers to members apply to any CSnapShot. No CFillState object is created and the view is
    // not cast.
    static void SetCopyFailed(CSnapShot& clView, const CXError* pclKept) {
        clView.*(&CFillState::m_eFillError) = eFILLERROR::CopyFailed;
        // The view receives its own copy of the error, so the caller's stays with the caller. With
        // null, the stored error is left as it was.
        if (pclKept) (clView.*(&CFillState::m_pclFillError)) = std::make_unique<CXError>(*pclKept);
    }
};

}  // namespace

TEST_F(SnapShot, TheCopyOfAViewWhoseFillFailedSaysSoAndGivesTheFillsErrorOnItsFirstWait) {
    Add({1, 2});
    const CXError clFillError = clMakeError(family::ResultSet, 1, err::ViewReadFailed);
    for (const bool bKept : {false, true}) {
        SCOPED_TRACE(bKept);
        // The synchronous fill has ended before the state is set, so the failure met by the wait
        // is the one set here, not one of this fill.
        CSnapShot* pclCopy = pclView(bKept ? "K" : "N", eLOCALIZATION::Memory, "Id", viewopt::Synchronous);
        CFillState::SetCopyFailed(*pclCopy, bKept ? &clFillError : nullptr);
        try {
            pclCopy->vxWaitUntilFillTerminated();
            // Reached only if the wait returns normally; without it, a wait that raised nothing
            // would pass the test.
            ADD_FAILURE() << "the wait raised nothing";
        } catch (const CXError& clError) {
            EXPECT_EQ(clError.nGetUserErrorCode(), err::ViewFillFailed);
            EXPECT_NE(std::string(clError.pszGetUserMessage()).find(bKept ? "K" : "N"), std::string::npos);
            const bool bNamesTheFillError =
                std::string(clError.pszGetUserMessage()).find("stopped the filling") != std::string::npos;
            EXPECT_EQ(bNamesTheFillError, bKept);
            // An ASSERT, because the sub-error at index 0 is read next and must exist. The fill's
            // own error is carried there, under the general ViewFillFailed.
            ASSERT_EQ(clError.nGetNbSubError(), bKept ? 1 : 0);
            if (bKept) {
                EXPECT_EQ(clError.pclGetSubError(0)->nGetUserErrorCode(), err::ViewReadFailed);
            }
        }
    }
}
