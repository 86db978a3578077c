// A data file brought from one generation of its analysis to the next, by copy and in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "values/Any.h"

namespace {

// Both generations carry this identifier, and `pclUpgrade` passes it to the engine to name the
// file to upgrade.
constexpr char szFileGUID[] = "0123456789ABCDEF0123456789ABCDEF";
// With this option, the directory passed as the backup is where the new set is built, and it is
// empty again afterwards. Without it, the same argument receives the former set.
constexpr uint32_t UpgradeInBackupDirectory = 0x10;

using Row = std::vector<std::string>;

/// A gauge that fails when it has been moved a given number of times: the step of the upgrade that moves it then
/// fails as a full disk would.
class CFailingGauge : public CGaugeControl {
public:
    CFailingGauge() : CGaugeControl(nullptr, 0, 100, 1) {}
    // The given number of moves succeed and the next one throws: 2 lets two pass and fails the
    // third, 0 fails the very next.
    void FailAfter(int nMoves) { m_nLeft = nMoves; }
    void Move(unsigned nValue) override {
        // Counting comes before the base call, so a move that fails leaves the gauge's value as it
        // was.
        xCount();
        CGaugeControl::Move(nValue);
    }
    void Increase(double dAmount) override {
        xCount();
        CGaugeControl::Increase(dAmount);
    }

private:
    void xCount() {
        // After `FailAfter(2)` the calls see 2, 1 and 0, and the third throws. The counter is then
        // -1, which the first test rejects without decrementing, so the gauge fails once and must
        // be armed again for another failure.
        if (m_nLeft >= 0 && m_nLeft-- == 0) {
            m_nLeft = -1;
            // The tests recognise this failure by the user message of an internal error.
            const CXError clError = clMakeInternalError(family::Context, 1);
            xThrowError(&clError);
        }
    }
    // Negative means not armed: moves then go straight to the base class.
    int m_nLeft = -1;
};

/// The items of the first generation, in record order: Id, Name, Qty, Stamp, Note, Gone.
const std::vector<Row> gaRows = {{"1", "pear", "5", "103000000", "a long note", "x"},
                                 {"2", "apple", "7", "000000500", "", "y"},
                                 {"3", "gone", "9", "235959999", "deleted", "z"},
                                 {"4", "fig", "5", "120000000", "one\r\ntwo", "w"},
                                 {"5", "plum", "1", "000100000", "plum note", ""}};

// The order of the items fixes their ranks, from 1 for Id to 6 for Gone, by which the tests write
// and read them. The directory is a parameter so that the same description can also open a set
// kept elsewhere, such as a backup.
stAnalysisFile stFirst(const std::string& sDirectory) {
    using enum eVXTYPES;
    return {.sName = "T",
            .sPhysicalName = "T",
            .sDirectory = sDirectory,
            .sGUID = szFileGUID,
            .nGeneration = 1,
            .astItems = {{"Id", I4, 0, keyword::Unique},
                         {"Name", Text, 8},
                         {"Qty", I2},
                         {"Stamp", Time, 9},
                         {"Note", TextMemo},
                         {"Gone", Text, 4}}};
}

// Each test starts from a closed first-generation set of five records, the third deleted. A test
// then upgrades it through `pclUpgrade` and compares what `aRead` and `asByKey` find with the
// expected rows. Contexts opened on the way stay in `m_apclContexts` until the end, so that an
// upgrade can close their analyses and the destructor can release them.
class ContextUpgrade : public testing::Test {
protected:
    ContextUpgrade() {
        xWrite(m_sFirst, stFirst(m_clFolder.sPath()));
        CContext* pclContext = pclOpen(m_sFirst);
        EXPECT_TRUE(pclContext->bVCreation("T", nullptr)) << sError(pclContext);
        for (const Row& aRow : gaRows) {
            // Ranks start at 1 while the row's cells start at 0, hence the `nRank - 1` below.
            for (uint32_t nRank = 1; nRank <= aRow.size(); ++nRank) {
                CAny clValue;
                clValue.SetText(aRow[nRank - 1].c_str());
                EXPECT_TRUE(pclContext->bVVersRubrique("T", nRank, -1, nullptr, &clValue)) << sError(pclContext);
            }
            // Records are added in the order of `gaRows`, so a record's number equals its Id.
            EXPECT_TRUE(pclContext->bVAjoute("T", 0)) << sError(pclContext);
        }
        // The deletion leaves a hole at number 3 in the middle of the file. A copy that closed it
        // would shift records 4 and 5, which `aRead` would notice.
        EXPECT_TRUE(pclContext->bVSupprime("T", 3)) << sError(pclContext);
        // The set must be closed before a test looks at it from outside or upgrades it.
        EXPECT_TRUE(pclContext->bVFermeAnalyse());
    }
    // The contexts are released in the destructor's body, while the engine that gave them, a
    // member, still exists.
    ~ContextUpgrade() override {
        for (CContext* pclContext : m_apclContexts) pclContext->nExternalRelease();
    }

    // The analysis keeps one name and one identifier whatever it describes, so a later generation
    // is seen as the same analysis with a changed file.
    void xWrite(const std::string& sPath, const stAnalysisFile& stFile) {
        xWriteAnalysis(sPath.c_str(),
                       {.sName = "Shop", .sGUID = "00112233445566778899AABBCCDDEEFF", .astFiles = {stFile}});
    }
    CContext* pclOpen(const std::string& sAnalysis) {
        CContext* pclContext = m_clEngine.xpclGetContext();
        // Recorded before the analysis is opened, so that a context whose opening fails is
        // released as well.
        m_apclContexts.push_back(pclContext);
        EXPECT_TRUE(pclContext->bVOuvreAnalyse(sAnalysis.c_str(), nullptr)) << sError(pclContext);
        return pclContext;
    }
    /// Upgrades the file under a second generation of the analysis, on a context of that generation.
    CContext* pclUpgrade(const stAnalysisFile& stSecond, bool* pbDone, uint32_t dwOptions = 0,
                         const char* pszBackup = nullptr, const char* pszNewPassword = nullptr) {
        // An upgrade needs the file to itself.
        for (CContext* pclEarlier : m_apclContexts) pclEarlier->bVFermeAnalyse();
        // Each later generation is written over the previous one at the same path. That is why the
        // contexts are closed first and the new one is opened only after the write.
        xWrite(m_sSecond, stSecond);
        CContext* pclContext = pclOpen(m_sSecond);
        *pbDone = pclContext->bUpgradeFIC(szFileGUID, pszNewPassword, m_sData.c_str(), nullptr, dwOptions, pszBackup,
                                          &m_clGauge);
        // The context is returned even when the upgrade failed, because it holds the error that
        // the tests read; success is told by `pbDone` alone.
        return pclContext;
    }
    static std::string sError(CContext* pclContext) { return pclContext->pclGetError()->pszGetUserMessage(); }
    static std::string sValue(CContext* pclContext, uint32_t nRank) {
        // The engine allocates the text and the caller frees it with `free`. A pointer left null
        // is read as an empty text.
        char* pszValue = nullptr;
        EXPECT_TRUE(pclContext->bVRecupereRubrique(&pszValue, "T", nRank, -1, nullptr)) << sError(pclContext);
        std::string sValue = pszValue ? pszValue : "";
        std::free(pszValue);
        // Trailing spaces are cut so that a text compares equal whatever the item's width: "pear"
        // is expected from 8 characters and from 16. For a text of spaces alone, `npos + 1` wraps
        // to 0 and the whole text is erased.
        return sValue.erase(sValue.find_last_not_of(' ') + 1);
    }
    /// Each record by its number, as the ranks give it; a deleted one as "deleted".
    static std::vector<Row> aRead(CContext* pclContext, const std::vector<uint32_t>& anRanks) {
        std::vector<Row> aFound;
        // The five record numbers are fixed, not asked of the file, so a lost or renumbered record
        // shows as a difference.
        for (int64_t llRecord = 1; llRecord <= 5; ++llRecord) {
            // The state is asked before the read, and a deleted record is not read at all: its row
            // has one cell instead of one for each rank.
            _eVRECORDSTATE eState{};
            EXPECT_TRUE(pclContext->bVEtat(&eState, "T", llRecord)) << sError(pclContext);
            if (eState == _eVRECORDSTATE::Deleted) {
                aFound.push_back({"deleted"});
                continue;
            }
            EXPECT_TRUE(pclContext->bVLit("T", llRecord, 0)) << sError(pclContext);
            Row aRow;
            for (uint32_t nRank : anRanks) aRow.push_back(sValue(pclContext, nRank));
            aFound.push_back(aRow);
        }
        return aFound;
    }
    /// The Id of the records in the order of a key.
    static std::vector<std::string> asByKey(CContext* pclContext, const char* pszKey) {
        std::vector<std::string> asIds;
        // The walk ends in one of two ways: a read returns false, or the read succeeds but
        // `bVEnDehors` reports that the position is outside the file. In the second case the Id is
        // not taken. A deleted record is expected not to appear.
        for (bool bRead = pclContext->bVLitPremier("T", pszKey, 0); bRead;
             bRead = pclContext->bVLitSuivant("T", pszKey, 0)) {
            int32_t bOut = 0;
            pclContext->bVEnDehors(&bOut, "T");
            if (bOut) break;
            asIds.push_back(sValue(pclContext, 1));
        }
        return asIds;
    }
    /// What the first generation reads, again, from the set at that path.
    /// What a generation reads, again, from the set in that directory.
    std::vector<Row> aReadWith(stAnalysisFile stFile, const std::string& sDirectory) {
        // The description is a copy, so the caller's keeps its own directory. It is written over
        // `first.rzd`, which from then on points at this directory: a later `pclOpen(m_sFirst)`
        // would open that set and not the live one.
        stFile.sDirectory = sDirectory;
        xWrite(m_sFirst, stFile);
        return aRead(pclOpen(m_sFirst), {1, 2, 3, 4, 5, 6});
    }
    std::vector<Row> aReadFirstGeneration(const std::string& sDirectory) {
        return aReadWith(stFirst(sDirectory), sDirectory);
    }
    static std::vector<Row> aExpectedFirst() {
        std::vector<Row> aRows = gaRows;
        // Index 2 is record 3, the one that the constructor deletes.
        aRows[2] = {"deleted"};
        return aRows;
    }

    // The order of these members matters: the paths are built from the folder, so it must come
    // first. It is also destroyed last, after the engine that may still use files in it.
    CTempFolder m_clFolder;
    const std::string m_sFirst = m_clFolder.sPath("first.rzd");
    const std::string m_sSecond = m_clFolder.sPath("second.rzd");
    const std::string m_sData = m_clFolder.sPath("t.fic");
    CFailingGauge m_clGauge;
    CTestEngine m_clEngine;
    std::vector<CContext*> m_apclContexts;
};

/// Items widened, retyped, added and removed, a new key and a full-text index: every record is copied.
stAnalysisFile stRewritten(const std::string& sDirectory) {
    using enum eVXTYPES;
    // Starting from the first generation keeps the name, the identifier and the directory, without
    // which the engine could not match the existing file.
    stAnalysisFile stFile = stFirst(sDirectory);
    stFile.nGeneration = 2;
    // Name doubles in width and gains a key, Qty and Stamp change type, and Added takes rank 6
    // from Gone. Since the two names differ, Gone's values must not turn up in Added.
    stFile.astItems = {{"Id", I4, 0, keyword::Unique},
                       {"Name", Text, 16, keyword::Duplicates},
                       {"Qty", I8},
                       {"Stamp", Duration},
                       {"Note", TextMemo},
                       {"Added", Text, 6}};
    // The index gives the set a fourth file, `t.ftx`, which the first generation does not have.
    stFile.astFullTextIndexes = {{.sName = "Words", .sItems = "Name+Note"}};
    return stFile;
}

// A time becomes the duration since midnight, whose text is its days and then HHMMSSmmm.
const std::vector<Row> gaRewritten = {{"1", "pear", "5", "0103000000", "a long note", ""},
                                      {"2", "apple", "7", "0000000500", "", ""},
                                      {"deleted"},
                                      {"4", "fig", "5", "0120000000", "one\r\ntwo", ""},
                                      {"5", "plum", "1", "0000100000", "plum note", ""}};

}  // namespace

TEST_F(ContextUpgrade, ACopyKeepsEveryValueAndRecordNumberUnderTheNewStructure) {
    bool bDone = false;
    CContext* pclContext = pclUpgrade(stRewritten(m_clFolder.sPath()), &bDone);
    ASSERT_TRUE(bDone) << sError(pclContext);
    // The gauge runs to 100; a margin of half a unit is allowed at its end.
    EXPECT_GE(m_clGauge.dGetCurrentValue(), 99.5);
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    // Names sort as apple, fig, pear, plum, which are records 2, 4, 1 and 5. The deleted record 3
    // is absent.
    EXPECT_EQ(asByKey(pclContext, "Name"), (std::vector<std::string>{"2", "4", "1", "5"}));
    // No file of the former set is left beside the new one.
    std::vector<std::string> asFiles;
    // Selecting on the stem "t" leaves out the two analyses, which lie in the same folder.
    for (const auto& stEntry : std::filesystem::directory_iterator(m_clFolder.sPath()))
        if (stEntry.path().stem() == "t") asFiles.push_back(stEntry.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison.
    std::sort(asFiles.begin(), asFiles.end());
    EXPECT_EQ(asFiles, (std::vector<std::string>{"t.fic", "t.ftx", "t.mmo", "t.ndx"}));
}

TEST_F(ContextUpgrade, ANewKeyAloneIsBuiltInPlace) {
    stAnalysisFile stSecond = stFirst(m_clFolder.sPath());
    stSecond.nGeneration = 2;
    // Only a key is added: the items keep their types and sizes, so the records themselves need no
    // rewriting.
    stSecond.astItems[1].wKeyWord = keyword::Duplicates;
    struct stat stBefore {};
    // The inode is noted before the upgrade. A new file renamed over this one would have another
    // inode, while a file changed in place keeps its own.
    ASSERT_EQ(stat(m_sData.c_str(), &stBefore), 0);
    bool bDone = false;
    CContext* pclContext = pclUpgrade(stSecond, &bDone);
    ASSERT_TRUE(bDone) << sError(pclContext);
    struct stat stAfter {};
    ASSERT_EQ(stat(m_sData.c_str(), &stAfter), 0);
    EXPECT_EQ(stAfter.st_ino, stBefore.st_ino) << "the data file was replaced, not upgraded in place";
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), aExpectedFirst());
    EXPECT_EQ(asByKey(pclContext, "Name"), (std::vector<std::string>{"2", "4", "1", "5"}));
}

TEST_F(ContextUpgrade, ABackupOnAnotherFileSystemHoldsTheFormerSet) {
    std::filesystem::path clShm = "/dev/shm";
    struct stat stShm {
    }, stHere{};
    // The shared-memory file system is always mounted apart from the temporary folder.
    ASSERT_EQ(stat(clShm.c_str(), &stShm), 0);
    ASSERT_EQ(stat(m_clFolder.sPath().c_str(), &stHere), 0);
    // A rename cannot cross file systems, so only with two distinct devices does the test reach
    // the path where the former set has to be copied to its backup.
    ASSERT_NE(stShm.st_dev, stHere.st_dev) << "the backup must go to a second file system";
    // The process number keeps simultaneous runs of the test apart, since this directory is shared
    // by the whole machine.
    const std::string sBackup = (clShm / ("vx-upgrade-" + std::to_string(getpid()))).string();
    // A failed `ASSERT` returns from the test at once; the destructor removes the directory on
    // that way out too. The fixture's own folder does not cover it.
    const struct Cleanup {
        std::string sPath;
        ~Cleanup() { std::filesystem::remove_all(sPath); }
    } clCleanup{sBackup};

    bool bDone = false;
    CContext* pclContext = pclUpgrade(stRewritten(m_clFolder.sPath()), &bDone, 0, sBackup.c_str());
    ASSERT_TRUE(bDone) << sError(pclContext);
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    // The former set is read with the former description, which matches the backup but no longer
    // the live file.
    EXPECT_EQ(aReadFirstGeneration(sBackup), aExpectedFirst());

    // In a temporary name of that directory, the upgrade keeps no backup.
    stAnalysisFile stThird = stRewritten(m_clFolder.sPath());
    stThird.nGeneration = 3;
    // Added grows from 6 to 12, which changes the size of a record and so calls for a copy and not
    // an upgrade in place.
    stThird.astItems[5].nSize = 12;
    bDone = false;
    pclContext = pclUpgrade(stThird, &bDone, UpgradeInBackupDirectory, (sBackup + "/work").c_str());
    ASSERT_TRUE(bDone) << sError(pclContext);
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    EXPECT_TRUE(std::filesystem::is_empty(sBackup + "/work"));

    // In place, the backup is a copy on the other file system.
    stAnalysisFile stFourth = stThird;
    stFourth.nGeneration = 4;
    // Only a key is added to Added, so this step works in place. The item is empty in each
    // remaining record, hence a key that accepts duplicates.
    stFourth.astItems[5].wKeyWord = keyword::Duplicates;
    struct stat stBefore {
    }, stAfter{};
    ASSERT_EQ(stat(m_sData.c_str(), &stBefore), 0);
    pclContext = pclUpgrade(stFourth, &bDone, 0, (sBackup + "/inplace").c_str());
    ASSERT_TRUE(bDone) << sError(pclContext);
    ASSERT_EQ(stat(m_sData.c_str(), &stAfter), 0);
    // The same inode shows that the live file was kept and that the backup is a copy of it, not
    // the file itself moved away.
    EXPECT_EQ(stAfter.st_ino, stBefore.st_ino);
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    // This backup was taken just before the fourth generation, so the third one's description is
    // the one that reads it.
    EXPECT_EQ(aReadWith(stThird, sBackup + "/inplace"), gaRewritten);
}

TEST_F(ContextUpgrade, AFailedStepLeavesTheFormerSetWhole) {
    // The copy fails after its second record; it worked in a directory of its own, which it leaves empty.
    const std::string sWork = m_clFolder.sPath("work");
    m_clGauge.FailAfter(2);
    // Starting from true shows that the false below comes from the upgrade and not from the
    // variable's first value.
    bool bDone = true;
    CContext* pclContext = pclUpgrade(stRewritten(m_clFolder.sPath()), &bDone, UpgradeInBackupDirectory, sWork.c_str());
    EXPECT_FALSE(bDone);
    EXPECT_STREQ(pclContext->pclGetError()->pszGetUserMessage(), "An internal error occurred in the database engine.");
    EXPECT_EQ(aReadFirstGeneration(m_clFolder.sPath()), aExpectedFirst());
    // Only the new structure has a full-text index, so this file beside the former set would be a
    // remnant of the failed copy.
    EXPECT_FALSE(std::filesystem::exists(m_clFolder.sPath("t.ftx")));
    EXPECT_TRUE(std::filesystem::is_empty(sWork));

    // In place, the rebuild of the new key fails once the live set has its new header: the backup stays whole.
    const std::string sBackup = m_clFolder.sPath("backup");
    stAnalysisFile stSecond = stFirst(m_clFolder.sPath());
    stSecond.nGeneration = 2;
    stSecond.astItems[1].wKeyWord = keyword::Duplicates;
    // The gauge disarmed itself when it threw above, so it is armed again; 0 makes the first move
    // of this upgrade fail.
    m_clGauge.FailAfter(0);
    pclContext = pclUpgrade(stSecond, &bDone, 0, sBackup.c_str());
    EXPECT_FALSE(bDone);
    EXPECT_STREQ(pclContext->pclGetError()->pszGetUserMessage(), "An internal error occurred in the database engine.");
    // The rows are read from the backup directory; the test makes no statement about the live set
    // after this failure.
    EXPECT_EQ(aReadFirstGeneration(sBackup), aExpectedFirst());
}

TEST_F(ContextUpgrade, ADecimalThatTheNewDigitsCannotHoldLeavesTheFormerSetWhole) {
    // Two decimals and no integer digit take one byte: 5.00 would be stored as 500 cut to a byte.
    stAnalysisFile stSecond = stFirst(m_clFolder.sPath());
    stSecond.nGeneration = 2;
    // The other items stay as they were, so the failure can only come from Qty.
    stSecond.astItems[2] = {.sName = "Qty", .eType = eVXTYPES::Decimal, .nIntegerPart = 0, .nDecimalPart = 2};
    bool bDone = true;
    CContext* pclContext = pclUpgrade(stSecond, &bDone);
    EXPECT_FALSE(bDone);
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), 71002u);
    EXPECT_EQ(aReadFirstGeneration(m_clFolder.sPath()), aExpectedFirst());
}

TEST_F(ContextUpgrade, AJournalTableIsFoundMovedAndDeletedBesideItsFile) {
    CContext* pclContext = pclOpen(m_sFirst);
    char szJournal[PathBufferSize] = {};
    // The path is derived from the data file's name, "t.fic" giving "tjnl.fic" in the same folder,
    // and is given even though no such file exists yet.
    ASSERT_TRUE(pclContext->bGetPathJnlSave(szJournal, m_sData.c_str())) << sError(pclContext);
    EXPECT_EQ(std::string(szJournal), m_clFolder.sPath("tjnl.fic"));
    EXPECT_TRUE(pclContext->bDeleteJnlSave(m_sData.c_str())) << "a journal that was never made is no failure";

    // Any data file stands for the journal table here.
    ASSERT_TRUE(pclContext->bVFermeAnalyse());
    // The analysis is closed before its files are copied. The index is copied under the journal's
    // name as well, to show that the backup moves both files.
    std::filesystem::copy_file(m_sData, szJournal);
    std::filesystem::copy_file(m_clFolder.sPath("t.ndx"), m_clFolder.sPath("tjnl.ndx"));
    // The destination is the folder where the journal already lies, which is refused with 71112.
    // The journal stays, as the successful backup below shows.
    EXPECT_FALSE(pclContext->bBackupJnlSave(m_sData.c_str(), m_clFolder.sPath().c_str()));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), 71112u);
    const std::string sBackup = m_clFolder.sPath("saved");
    std::filesystem::create_directory(sBackup);
    ASSERT_TRUE(pclContext->bBackupJnlSave(m_sData.c_str(), sBackup.c_str())) << sError(pclContext);
    std::vector<std::string> asMoved;
    for (const auto& stEntry : std::filesystem::directory_iterator(sBackup))
        asMoved.push_back(stEntry.path().filename().string());
    std::sort(asMoved.begin(), asMoved.end());
    EXPECT_EQ(asMoved, (std::vector<std::string>{"tjnl.fic", "tjnl.ndx"}));
    EXPECT_FALSE(std::filesystem::exists(szJournal));
    // The first backup moved the journal away, so a second one finds nothing to move and fails
    // with 70406. Deleting an absent journal, by contrast, succeeds.
    EXPECT_FALSE(pclContext->bBackupJnlSave(m_sData.c_str(), sBackup.c_str()));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), 70406u);

    // An analysis now stands under the journal's name, so the file exists but is not a data file.
    // The backup fails with 70410 and leaves it there, yet the deletion that follows still removes
    // it. `copy_file` throws if its target exists, so this must come after the journal was moved.
    std::filesystem::copy_file(m_clFolder.sPath("first.rzd"), szJournal);
    EXPECT_FALSE(pclContext->bBackupJnlSave(m_sData.c_str(), sBackup.c_str()));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), 70410u);
    EXPECT_TRUE(pclContext->bDeleteJnlSave(m_sData.c_str())) << sError(pclContext);
    EXPECT_FALSE(std::filesystem::exists(szJournal));
}

TEST_F(ContextUpgrade, AJournalTableIsBackedUpOnAnotherFileSystem) {
    CContext* pclContext = pclOpen(m_sFirst);
    char szJournal[PathBufferSize] = {};
    ASSERT_TRUE(pclContext->bGetPathJnlSave(szJournal, m_sData.c_str())) << sError(pclContext);
    // The path is asked while the analysis is open, and the copy is made once it is closed.
    ASSERT_TRUE(pclContext->bVFermeAnalyse());
    std::filesystem::copy_file(m_sData, szJournal);
    // On a second file system the journal cannot simply be renamed into the backup; it has to be
    // copied there and then removed here.
    const std::string sBackup = "/dev/shm/vx-journal-" + std::to_string(getpid());
    std::filesystem::create_directory(sBackup);
    const struct Cleanup {
        std::string sPath;
        ~Cleanup() { std::filesystem::remove_all(sPath); }
    } clCleanup{sBackup};
    ASSERT_TRUE(pclContext->bBackupJnlSave(m_sData.c_str(), sBackup.c_str())) << sError(pclContext);
    EXPECT_FALSE(std::filesystem::exists(szJournal));
    // The journal itself is gone by now, so the size is compared with the data file from which it
    // was copied. No index was made for it this time, and the backup succeeds without one.
    EXPECT_EQ(std::filesystem::file_size(sBackup + "/tjnl.fic"), std::filesystem::file_size(m_sData));
}

TEST_F(ContextUpgrade, AForcedPasswordEnciphersTheWholeSetAnew) {
    constexpr uint32_t ForcePassword = 0x1;
    stAnalysisFile stSecond = stRewritten(m_clFolder.sPath());
    // The memo becomes Unicode in the first upgrade, so the second one has keys, a memo and a
    // full-text index to encipher.
    stSecond.astItems[4].eType = eVXTYPES::UnicodeMemo;
    bool bDone = false;
    CContext* pclContext = pclUpgrade(stSecond, &bDone);
    ASSERT_TRUE(bDone) << sError(pclContext);
    stSecond.nGeneration = 3;
    // Nothing but the generation and this flag changes, so the rewriting is due to the password.
    // The flag is added to those already set.
    stSecond.dwFlags |= tableflag::Secure;
    pclContext = pclUpgrade(stSecond, &bDone, ForcePassword, nullptr, "secret");
    ASSERT_TRUE(bDone) << sError(pclContext);

    // The context that made the upgrade was given the password. Closing them all and opening
    // another makes the next read start without it, and 70022 is then expected.
    for (CContext* pclEarlier : m_apclContexts) pclEarlier->bVFermeAnalyse();
    pclContext = pclOpen(m_sSecond);
    EXPECT_FALSE(pclContext->bVLit("T", 1, 0));
    EXPECT_EQ(pclContext->pclGetError()->nGetUserErrorCode(), 70022u) << sError(pclContext);
    pclContext->bVFermeAnalyse();
    pclContext = pclOpen(m_sSecond);
    ASSERT_TRUE(pclContext->bVPasse("T", "secret")) << sError(pclContext);
    // Reading the rows goes through the records and the memo, and the walk by name through the
    // index, so each of these must decipher with the new password.
    EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    EXPECT_EQ(asByKey(pclContext, "Name"), (std::vector<std::string>{"2", "4", "1", "5"}));
}

TEST_F(ContextUpgrade, AWalkGivesTheFilesWhoseStructureDiffers) {
    // No upgrade is made here: the file stays in its first generation while the analysis on the
    // context describes the second.
    for (CContext* pclEarlier : m_apclContexts) pclEarlier->bVFermeAnalyse();
    xWrite(m_sSecond, stRewritten(m_clFolder.sPath()));
    CContext* pclContext = pclOpen(m_sSecond);
    // The file still belongs to the analysis although its structure is older.
    EXPECT_TRUE(pclContext->bFICBelongToRZD(m_sData.c_str(), nullptr));

    void* pWalk = nullptr;
    // The name starts as "x" so that the check for "T" can only pass if the call fills the buffer.
    char szName[64] = "x", szGUID[64] = {}, szPath[PathBufferSize] = {};
    uint32_t dwFlags = 0;
    CXError clError;
    ASSERT_TRUE(pclContext->bGetFICFirst(&pWalk, m_clFolder.sPath().c_str(), "*.fic", false, szName, sizeof szName,
                                         szGUID, sizeof szGUID, szPath, sizeof szPath, &dwFlags, &clError))
        << sError(pclContext);
    EXPECT_NE(pWalk, nullptr);
    EXPECT_EQ(std::string(szName), "T");
    EXPECT_EQ(std::string(szPath), m_sData);
    EXPECT_TRUE(dwFlags & 0x1) << "the structure differs";
    // The folder holds one data file, so the second step returns false. The walk's handle is then
    // already null, and closing it again succeeds.
    EXPECT_FALSE(pclContext->bGetFICNext(&pWalk, szName, sizeof szName, szGUID, sizeof szGUID, szPath, sizeof szPath,
                                         &dwFlags, &clError));
    EXPECT_EQ(pWalk, nullptr);
    EXPECT_TRUE(pclContext->bGetFICClose(&pWalk));

    const std::string sEmpty = m_clFolder.sPath("empty");
    std::filesystem::create_directory(sEmpty);
    // When nothing matches, the first step itself fails: it leaves no walk to close and empties
    // the name.
    EXPECT_FALSE(pclContext->bGetFICFirst(&pWalk, sEmpty.c_str(), "*.fic", true, szName, sizeof szName, szGUID,
                                          sizeof szGUID, szPath, sizeof szPath, &dwFlags, &clError));
    EXPECT_EQ(pWalk, nullptr);
    EXPECT_STREQ(szName, "");
}

TEST_F(ContextUpgrade, TheStructuresOfAnAnalysisAreWrittenForAnotherLanguage) {
    CContext* pclContext = pclOpen(m_sFirst);
    const std::string sOutput = m_clFolder.sPath("shop.h");
    ASSERT_TRUE(pclContext->bVCreeStructureExterne(sOutput.c_str(), m_sFirst.c_str(), nullptr, 0, 0))
        << sError(pclContext);
    std::ifstream clFile(sOutput);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function instead of a string.
    const std::string sText((std::istreambuf_iterator<char>(clFile)), std::istreambuf_iterator<char>());
    // The output is expected to close a structure named after the file, T.
    EXPECT_NE(sText.find("} T;"), std::string::npos) << sText;
}

TEST_F(ContextUpgrade, TheSetPutInPlaceKeepsThePermissionsOfTheFormerOne) {
    namespace fs = std::filesystem;
    // These bits are 0640. A file newly created under the usual mask of 022 would have 0644, so
    // permissions that were not carried over would show.
    constexpr auto eShared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const auto eModeOf = [](const std::string& sPath) { return fs::status(sPath).permissions() & fs::perms::mask; };
    // With and without a backup: the set is swapped with the backup, or renamed over the former one.
    for (const char* pszBackup : {static_cast<const char*>(nullptr), "backup"}) {
        SCOPED_TRACE(pszBackup ? pszBackup : "no backup");
        // The former set of the first pass has no `.ftx`, so only the three files present in both
        // passes are set and checked.
        for (const char* pszExtension : {".fic", ".ndx", ".mmo"})
            fs::permissions(m_clFolder.sPath("t") + pszExtension, eShared);
        stAnalysisFile stSecond = stRewritten(m_clFolder.sPath());
        // The second pass upgrades the result of the first, so both the generation and the size of
        // Added must move on: 8 at generation 2, then 10 at generation 3. With an unchanged size
        // there would be no new set to put in place.
        stSecond.nGeneration = pszBackup ? 3 : 2;
        stSecond.astItems[5].nSize = pszBackup ? 10 : 8;
        bool bDone = false;
        CContext* pclContext =
            pclUpgrade(stSecond, &bDone, 0, pszBackup ? m_clFolder.sPath(pszBackup).c_str() : nullptr);
        ASSERT_TRUE(bDone) << sError(pclContext);
        for (const char* pszExtension : {".fic", ".ndx", ".mmo"})
            EXPECT_EQ(eModeOf(m_clFolder.sPath("t") + pszExtension), eShared) << pszExtension;
        EXPECT_EQ(aRead(pclContext, {1, 2, 3, 4, 5, 6}), gaRewritten);
    }
}
