// The files of a set know each other: another set's file, an older copy of the set's own, a file of the first format.
#include <filesystem>
#include <fstream>

#include "storage/Checksum.h"
#include "storage/FileLayout.h"
#include "storage/FileSet.h"
#include "support/ForkedProcess.h"

namespace {

namespace fs = std::filesystem;

/// The code that a pass over a damaged index meets.
constexpr uint32_t OutOfStep = 71502;

/// A change of the index as a table makes it, inside a change of its data file.
void WriteIndex(CFileSet& clSet) {
    CFileNdx& clIndex = clSet.m_clIndex;
    clIndex.xStartParsing(nullptr, eOPERATION::Add);
    clIndex.xWriteBlock(clIndex.xoAllocateBlock(64), "key", 3);
    clIndex.xEndParsing(eOPERATION::Add);
}

void Copy(const std::string& sFrom, const std::string& sTo) {
    fs::copy_file(sFrom, sTo, fs::copy_options::overwrite_existing);
}

TEST(SetBinding, AnOlderCopyOrAFileOfAnotherSetIsKnownAtItsOpening) {
    const CTempFolder clFolder;
    const CTempFolder clOtherFolder;
    {
        // The index is made before its data file, and takes the identity that the data file will have.
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        EXPECT_TRUE(clSet.m_clIndex.bIsBound());
        EXPECT_EQ(clSet.m_clIndex.abyGetSetIdentity(), clSet.m_clData.abyGetSetIdentity());
        clSet.llAdd("first", "notes");
        WriteIndex(clSet);
        CFileSet clOther(clOtherFolder, eCREATE::CreateAlways);
        clOther.llAdd("other", "other notes");
        WriteIndex(clOther);
    }
    for (const char* pszExtension : {".ndx", ".mmo"})
        Copy(clFolder.sPath(std::string("thing") + pszExtension), clFolder.sPath(std::string("old") + pszExtension));
    {
        CFileSet clSet(clFolder, eCREATE::OpenExisting);
        clSet.llAdd("second", "more notes");
        WriteIndex(clSet);
    }

    const struct {
        const char* pszWhat;
        std::string sFrom;
        bool bBelongs;
    } astCases[] = {
        {"the set's own", "thing", true},
        {"an older copy", clFolder.sPath("old"), false},
        {"another set's", clOtherFolder.sPath("thing"), false},
    };
    for (const auto& stCase : astCases) {
        for (const char* pszExtension : {".ndx", ".mmo"}) {
            const std::string sTarget = clFolder.sPath(std::string("thing") + pszExtension);
            const std::string sKept = clFolder.sPath(std::string("kept") + pszExtension);
            Copy(sTarget, sKept);
            if (stCase.sFrom != "thing") Copy(stCase.sFrom + pszExtension, sTarget);
            {
                CFileSet clSet(clFolder, eCREATE::OpenExisting);
                const bool bIndex = std::string_view(pszExtension) == ".ndx";
                CVXFile& clFile = bIndex ? static_cast<CVXFile&>(clSet.m_clIndex) : clSet.m_clMemos;
                EXPECT_EQ(clFile.xbBelongsToSet(), stCase.bBelongs) << stCase.pszWhat << pszExtension;
                if (bIndex) {
                    EXPECT_EQ(clSet.nBrowse(), stCase.bBelongs ? 0u : OutOfStep) << stCase.pszWhat;
                }
            }
            Copy(sKept, sTarget);
        }
    }

    // A rebuild makes the index one of the set again.
    Copy(clFolder.sPath("old.ndx"), clFolder.sPath("thing.ndx"));
    CFileSet clSet(clFolder, eCREATE::OpenExisting);
    EXPECT_FALSE(clSet.m_clIndex.xbBelongsToSet());
    clSet.Reindex();
    EXPECT_EQ(clSet.nBrowse(), 0u);
    EXPECT_TRUE(CFileSet(clFolder, eCREATE::OpenExisting).m_clIndex.xbBelongsToSet());
}

// The other files write their state before the data file does: one killed in between leaves them ahead of it.
TEST(SetBinding, AFileLeftAheadOfItsDataFileByAKillBelongsToTheSet) {
    const CTempFolder clFolder;
    {
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        clSet.Reindex();
        clSet.llAdd("first", "notes");
    }
    CForkedProcess([&] {
        auto* pclOwn = new CFileSet(clFolder, eCREATE::OpenExisting);
        pclOwn->LockForProcess();
        pclOwn->m_clData.xEnterChange();
        WriteIndex(*pclOwn);
        pclOwn->llAdd("cut short", "new notes");
        return 0;
    }).nResult();

    CFileSet clSet(clFolder, eCREATE::OpenExisting);
    EXPECT_TRUE(clSet.m_clMemos.xbBelongsToSet());
    EXPECT_TRUE(clSet.m_clIndex.xbBelongsToSet());
    EXPECT_EQ(clSet.sNotes(*clSet.pclRead(1)), "notes");
}

/// Rewrites a file as the first format wrote it: no identity of its set, and a state of `nStateValues` values.
void MakeFirstFormat(const std::string& sPath, uint32_t nStateValues) {
    using namespace filelayout;
    std::string sBytes;
    {
        std::ifstream clIn(sPath, std::ios::binary);
        sBytes.assign(std::istreambuf_iterator<char>(clIn), {});
    }
    auto* pbyFile = reinterpret_cast<uint8_t*>(sBytes.data());
    StoreLE<uint16_t>(pbyFile + FormatOffset + 4, 1);
    std::fill(pbyFile + FirstFixedEnd, pbyFile + FixedEnd, uint8_t{0});
    const uint8_t byProgress = std::exchange(pbyFile[ProgressOffset], uint8_t{0});
    StoreLE<uint32_t>(pbyFile + FormatOffset, dwChecksum(pbyFile + FormatOffset + 4, FirstFixedEnd - FormatOffset - 4));
    pbyFile[ProgressOffset] = byProgress;
    for (const uint32_t oCopy : {StateOffset, StateOffset + StateRoom}) {
        const uint32_t nSize = 40 + 8 * nStateValues;
        std::fill(pbyFile + oCopy + nSize, pbyFile + oCopy + StateRoom, uint8_t{0});
        StoreLE<uint32_t>(pbyFile + oCopy, dwChecksum(pbyFile + oCopy + 4, nSize - 4));
    }
    std::ofstream(sPath, std::ios::binary | std::ios::trunc).write(sBytes.data(), std::streamsize(sBytes.size()));
}

TEST(SetBinding, AFileOfTheFirstFormatOpensUnboundAndARebuildBindsIt) {
    const CTempFolder clFolder;
    {
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        clSet.Reindex();
        clSet.llAdd("first", "notes");
    }
    MakeFirstFormat(clFolder.sPath("thing.fic"), 8);
    MakeFirstFormat(clFolder.sPath("thing.ndx"), 21);
    MakeFirstFormat(clFolder.sPath("thing.mmo"), 20);

    CFileSet clSet(clFolder, eCREATE::OpenExisting);
    for (CVXFile* pclFile : std::initializer_list<CVXFile*>{&clSet.m_clData, &clSet.m_clIndex, &clSet.m_clMemos})
        EXPECT_FALSE(pclFile->bIsBound()) << pclFile->pszGetName();
    EXPECT_TRUE(clSet.m_clIndex.xbBelongsToSet());
    EXPECT_TRUE(clSet.m_clMemos.xbBelongsToSet());
    EXPECT_EQ(clSet.nBrowse(), 0u);
    EXPECT_EQ(clSet.sNotes(*clSet.pclRead(1)), "notes");

    clSet.m_clData.xEnsureSetIdentity();
    clSet.Reindex();
    EXPECT_TRUE(clSet.m_clIndex.bIsBound());
    EXPECT_EQ(clSet.m_clIndex.abyGetSetIdentity(), clSet.m_clData.abyGetSetIdentity());
    clSet.llAdd("second", "more notes");
    EXPECT_EQ(clSet.sNotes(*clSet.pclRead(2)), "more notes");
}

}  // namespace
