// The exchange of a set's files, and what the next opening makes of one that stopped on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/XError.h"
#include "support/ForkedProcess.h"
#include "support/TempFolder.h"
#include "tables/SetExchange.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

std::string sContent(const std::string& sPath) {
    std::ifstream clFile(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(clFile), std::istreambuf_iterator<char>()};
}

void Write(const std::string& sPath, const std::string& sText) {
    std::ofstream(sPath, std::ios::binary) << sText;
}

/// Every file of a folder with its content.
Files mapFiles(const std::string& sFolder) {
    Files mapContent;
    for (const auto& stEntry : fs::directory_iterator(sFolder))
        mapContent[stEntry.path().filename().string()] = sContent(stEntry.path());
    return mapContent;
}

const Files gmapFormer = {{"t.fic", "former data"}, {"t.ndx", "former index"}, {"t.ftx", "former words"}};
const Files gmapNew = {{"t.fic", std::string(5000, 'd')}, {"t.ndx", "new index"}, {"t.mmo", "new memos"}};

/// A set of four names whose new files wait in a folder of their own, on this file system or on the shared-memory
/// one: the data file and the index are replaced, the memo file is new, and the full-text file goes.
class CSets {
public:
    explicit CSets(bool bOtherFileSystem = false)
        : m_bOther(bOtherFileSystem),
          sWork(bOtherFileSystem ? "/dev/shm/vx-exchange-" + std::to_string(getpid()) : m_clFolder.sPath("work")) {
        fs::create_directories(sSet);
        fs::create_directories(sWork);
        for (const auto& [sName, sText] : gmapFormer) Write(sSet + "/" + sName, sText);
        Write(sWork + "/n.fic", gmapNew.at("t.fic"));
        Write(sWork + "/n.ndx", gmapNew.at("t.ndx"));
        Write(sWork + "/n.mmo", gmapNew.at("t.mmo"));
        Write(sWork + "/n.left", "what the new set left");
    }
    ~CSets() {
        if (m_bOther) fs::remove_all(sWork);
    }
    std::unique_ptr<CSetExchange> pclExchange(bool bKeepFormer) const {
        const auto sKept = [&](const char* pszName) { return bKeepFormer ? sWork + "/" + pszName : std::string(); };
        return std::make_unique<CSetExchange>(
            std::vector<stSETPLACE>{{sSet + "/t.fic", sWork + "/n.fic", sKept("n.fic")},
                                    {sSet + "/t.ndx", sWork + "/n.ndx", sKept("n.ndx")},
                                    {sSet + "/t.mmo", sWork + "/n.mmo", sKept("n.mmo")},
                                    {sSet + "/t.ftx", "", sKept("n.ftx")}},
            std::vector<std::string>{sWork + "/n.left"});
    }
    /// What the former files become once kept under the new set's names.
    static Files mapKept() { return {{"n.fic", "former data"}, {"n.ndx", "former index"}, {"n.ftx", "former words"}}; }
    std::string sData() const { return sSet + "/t.fic"; }

private:
    bool m_bOther;
    CTempFolder m_clFolder;

public:
    const std::string sSet = m_clFolder.sPath("set");
    const std::string sWork;
};

TEST(SetExchange, EveryNameTakesItsNewFileAndTheFormerOnesGoWhereTheyAreSent) {
    for (const bool bOtherFileSystem : {false, true}) {
        for (const bool bKeepFormer : {false, true}) {
            SCOPED_TRACE(std::string(bOtherFileSystem ? "another file system" : "one file system") +
                         (bKeepFormer ? ", former files kept" : ", former files deleted"));
            const CSets clSets(bOtherFileSystem);
            CXError clError;
            ASSERT_TRUE(clSets.pclExchange(bKeepFormer)->bRun(&clError)) << clError.pszGetUserMessage();
            // No record, no file aside and no copy is left beside the set.
            EXPECT_EQ(mapFiles(clSets.sSet), gmapNew);
            EXPECT_EQ(mapFiles(clSets.sWork), bKeepFormer ? CSets::mapKept() : Files{});
        }
    }
}

/// A process that stops after a step of the exchange leaves what a kill there would: its record is no longer locked.
enum class eSTOP { AfterRecord, AfterCommit };

void StopAfter(CSetExchange& clExchange, eSTOP eStop) {
    CXError clError;
    ASSERT_TRUE(clExchange.bPrepare(&clError) && clExchange.bWriteRecord(&clError)) << clError.pszGetUserMessage();
    if (eStop == eSTOP::AfterCommit) {
        ASSERT_TRUE(clExchange.bCommit(&clError)) << clError.pszGetUserMessage();
    }
}

TEST(SetExchange, TheNextOpeningFinishesAnExchangeThatStoppedOnTheWay) {
    // The renames that a kill can come between: none made, the data file aside, the data file in place. A new file
    // that lies on another file system waits beside the set as a copy, which the renames then take.
    struct stSTOP {
        const char* pszStop;
        bool bOtherFileSystem;
        std::function<void(const CSets&)> fnRenames;
    };
    const auto Aside = [](const CSets& cl) { fs::rename(cl.sData(), cl.sData() + ".former"); };
    const std::vector<stSTOP> astStops = {
        {"nothing renamed", false, [](const CSets&) {}},
        {"nothing renamed", true, [](const CSets&) {}},
        {"the data file aside", false, Aside},
        {"the data file in place", false,
         [&](const CSets& cl) {
             Aside(cl);
             fs::rename(cl.sWork + "/n.fic", cl.sData());
         }},
    };
    for (const stSTOP& st : astStops) {
        SCOPED_TRACE(std::string(st.pszStop) + (st.bOtherFileSystem ? ", another file system" : ""));
        const CSets clSets(st.bOtherFileSystem);
        StopAfter(*clSets.pclExchange(true), eSTOP::AfterRecord);
        st.fnRenames(clSets);
        CSetExchange::xRecover(clSets.sData().c_str());
        EXPECT_EQ(mapFiles(clSets.sSet), gmapNew);
        EXPECT_EQ(mapFiles(clSets.sWork), CSets::mapKept());
    }
    for (const bool bOtherFileSystem : {false, true}) {
        SCOPED_TRACE(bOtherFileSystem ? "every name renamed, another file system" : "every name renamed");
        const CSets clSets(bOtherFileSystem);
        StopAfter(*clSets.pclExchange(false), eSTOP::AfterCommit);
        EXPECT_EQ(mapFiles(clSets.sSet).size(), 7u) << "the new files, the record and the former files aside";
        CSetExchange::xRecover(clSets.sData().c_str());
        EXPECT_EQ(mapFiles(clSets.sSet), gmapNew);
        EXPECT_EQ(mapFiles(clSets.sWork), Files{});
    }
}

TEST(SetExchange, ANewFileLostBeforeTheNextOpeningPutsEveryFormerFileBack) {
    const CSets clSets;
    StopAfter(*clSets.pclExchange(false), eSTOP::AfterRecord);
    fs::rename(clSets.sData(), clSets.sData() + ".former");
    fs::rename(clSets.sWork + "/n.fic", clSets.sData());
    fs::remove(clSets.sWork + "/n.mmo");
    CSetExchange::xRecover(clSets.sData().c_str());
    EXPECT_EQ(mapFiles(clSets.sSet), gmapFormer);
    // What is left of the new set goes with it.
    EXPECT_EQ(mapFiles(clSets.sWork), Files{});
}

TEST(SetExchange, ARenameThatFailsGivesEveryNameItsFormerFileBack) {
    const CSets clSets;
    const std::unique_ptr<CSetExchange> pclExchange = clSets.pclExchange(true);
    CXError clError;
    ASSERT_TRUE(pclExchange->bPrepare(&clError) && pclExchange->bWriteRecord(&clError));
    // The index's new file is gone by the time its place is to take it; the data file had already taken its own.
    fs::remove(clSets.sWork + "/n.ndx");
    EXPECT_FALSE(pclExchange->bCommit(&clError));
    EXPECT_EQ(pclExchange->nGetFailedPlace(), 1u);
    EXPECT_NE(clError.nGetUserErrorCode(), 0u);
    EXPECT_EQ(mapFiles(clSets.sSet), gmapFormer);
    EXPECT_EQ(sContent(clSets.sWork + "/n.fic"), gmapNew.at("t.fic"));
}

TEST(SetExchange, ARecordLeftByAFinishedExchangeLeavesTheLaterWorkOnTheNewSet) {
    // The record's removal was lost once the former files had gone; the set was then written to: the data file grew,
    // the index was rebuilt in a file of its own and the memos were dropped.
    for (const bool bKeepFormer : {false, true}) {
        SCOPED_TRACE(bKeepFormer ? "former files kept" : "former files deleted");
        const CSets clSets;
        const std::unique_ptr<CSetExchange> pclExchange = clSets.pclExchange(bKeepFormer);
        StopAfter(*pclExchange, eSTOP::AfterCommit);
        const std::string sRecord = CSetExchange::s_sRecordName(clSets.sData());
        const std::string sLost = clSets.sWork + "/record";
        fs::copy_file(sRecord, sLost);
        CXError clError;
        ASSERT_TRUE(pclExchange->bFinish(&clError)) << clError.pszGetUserMessage();
        fs::rename(sLost, sRecord);
        chmod(sRecord.c_str(), 0600);
        const Files mapKept = mapFiles(clSets.sWork);

        Files mapLater = gmapNew;
        mapLater["t.fic"] += "a later record";
        mapLater["t.ndx"] = "a rebuilt index";
        mapLater.erase("t.mmo");
        Write(clSets.sData(), mapLater["t.fic"]);
        Write(clSets.sSet + "/rebuilt", mapLater["t.ndx"]);
        fs::rename(clSets.sSet + "/rebuilt", clSets.sSet + "/t.ndx");
        fs::remove(clSets.sSet + "/t.mmo");

        EXPECT_NO_THROW(CSetExchange::xRecover(clSets.sData().c_str()));
        EXPECT_EQ(mapFiles(clSets.sSet), mapLater) << "the record is gone, and nothing was undone";
        EXPECT_EQ(mapFiles(clSets.sWork), mapKept);
    }
}

TEST(SetExchange, ARecordThatCannotBeTrustedIsNeitherFollowedNorRemoved) {
    struct stCASE {
        const char* pszCase;
        std::function<void(const std::string&)> fnSpoil;
        uint32_t nCode;  ///< 0: the opening goes on, and the file at the record's name stays
    };
    const std::vector<stCASE> astCases = {
        {"another program's file", [](const std::string& s) { Write(s, "not a record of an exchange"); }, 0},
        {"a link",
         [](const std::string& s) {
             fs::rename(s, s + ".real");
             fs::create_symlink(s + ".real", s);
         },
         0},
        {"a changed byte",
         [](const std::string& s) {
             std::fstream clFile(s, std::ios::in | std::ios::out | std::ios::binary);
             clFile.seekp(-3, std::ios::end);
             clFile.put('?');
         },
         70401},
        {"readable by others", [](const std::string& s) { chmod(s.c_str(), 0644); }, 70401},
    };
    for (const stCASE& st : astCases) {
        SCOPED_TRACE(st.pszCase);
        const CSets clSets;
        StopAfter(*clSets.pclExchange(false), eSTOP::AfterRecord);
        const std::string sRecord = CSetExchange::s_sRecordName(clSets.sData());
        st.fnSpoil(sRecord);
        const Files mapBefore = mapFiles(clSets.sSet);
        uint32_t nCode = 0;
        try {
            CSetExchange::xRecover(clSets.sData().c_str());
        } catch (const CXError& clError) {
            nCode = clError.nGetUserErrorCode();
        }
        EXPECT_EQ(nCode, st.nCode);
        EXPECT_EQ(mapFiles(clSets.sSet), mapBefore);
    }
}

TEST(SetExchange, AnOpeningWaitsForTheProcessThatRunsTheExchange) {
    const CSets clSets;
    CForkedProcess clExchanger([&] {
        // Held for the life of the process, as by one that runs the exchange.
        auto* pclExchange = clSets.pclExchange(true).release();
        CXError clError;
        return pclExchange->bPrepare(&clError) && pclExchange->bWriteRecord(&clError) ? 0 : 1;
    });
    ASSERT_EQ(clExchanger.nResult(), 0);
    auto clOpening = std::async(std::launch::async, [&] { CSetExchange::xRecover(clSets.sData().c_str()); });
    EXPECT_EQ(clOpening.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(mapFiles(clSets.sSet).size(), 4u) << "nothing was changed while the exchange ran";
    // Killed, it leaves its record to the opening, which finishes the exchange.
    clExchanger.Kill();
    clOpening.get();
    EXPECT_EQ(mapFiles(clSets.sSet), gmapNew);
    EXPECT_EQ(mapFiles(clSets.sWork), CSets::mapKept());
}

}  // namespace
