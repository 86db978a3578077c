// A full-text file: a weighted tree of words, read as a tree in every way and searched as a program searches it.
#include "FuzzTrees.h"
#include "index/FTIndex.h"
#include "index/OpFullTextVX.h"

namespace {

// Builds a small full-text file once, applies the fuzzed edit to a copy of it on each run, and
// puts it through tree reads, searches and record changes. The texts are chosen by record number
// alone, so the words given when a record is changed or deleted are those it was added with. The
// tree is first read as a plain CBTree, then opened again at the same offset as a CFTIndex for the
// queries and changes.
constexpr const char* apszTexts[] = {
    "the quick brown fox jumps over the lazy dog",
    "a lazy afternoon, and a quick nap",
    "Ärger über Öl und Straße",
    "dog eat dog world",
    "numbers 1234 and 5678 count as words too",
    "the end",
};

// A mix of single words, several words, a number, an empty query and words that no text holds.
const char* const apszQueries[] = {"quick", "lazy dog", "the", "dog world", "1234", "", "straße", "nothing here"};

// Record 9 gets text 3, "dog eat dog world", followed by " extra2" four times. The result must
// depend on nRecord alone, or deletions would name words that the record never had.
std::string sWords(int nRecord) {
    std::string sText = apszTexts[nRecord % std::size(apszTexts)];
    for (int n = 0; n < nRecord % 5; ++n) sText += " extra" + std::to_string(nRecord % 7);
    return sText;
}

CFTIndexValues clValuesOf(const std::string& sText) {
    CFTIndexValues clValues;
    clValues.Add(sText.data(), static_cast<uint32_t>(sText.size()), false);
    return clValues;
}

const std::vector<uint8_t>& abySoundFullText() {
    static const std::vector<uint8_t> s_abyFile = [] {
        const std::string sPath = fuzz::sPathOf("sound.ftx");
        {
            // The file and the index live in this inner block so that both are destroyed before
            // the file is read back.
            CFileFTX clFile(1);
            clFile.xOpen(sPath.c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None,
                         eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
            const CFTDesc clDesc;
            CFTIndex clIndex(&clDesc);
            // Slot 0 is where the fuzz target looks the tree up again.
            clFile.SetBTreeOffset(0, clIndex.xoCreate(nullptr, &clFile, nullptr));
            for (int nRecord = 1; nRecord <= 120; ++nRecord)
                clIndex.xAddRecord(nullptr, nRecord, clValuesOf(sWords(nRecord)));
            // Removes records 3, 6 and so on to 90, leaving 90 of the 120. Records 1 and 4, used
            // by the target, remain.
            for (int nRecord = 1; nRecord <= 30; ++nRecord)
                clIndex.xDeleteRecord(nullptr, nRecord * 3, clValuesOf(sWords(nRecord * 3)));
        }
        return fuzz::abyReadFile(sPath);
    }();
    return s_abyFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::string sPath =
        fuzz::sWriteEdited("thing.ftx", abySoundFullText(), {pbyData, nSize}, fuzz::SetIndexChecksums);
    CFileFTX clFile(1);
    if (!fuzz::bAttempt([&] {
            clFile.xOpen(sPath.c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None,
                         eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
        }))
        return 0;
    int64_t oTree = CFileNdx::NoTree;
    // An edited directory may make the lookup fail or name no tree; either way there is nothing to
    // read.
    if (!fuzz::bAttempt([&] { oTree = clFile.oGetBTreeOffset(0); }) || oTree == CFileNdx::NoTree) return 0;
    {
        CBTree clTree(nullptr, false, true);
        fuzz::ReadTree(clFile, clTree, oTree, false);
    }
    // The index is given a pointer to the description, which is declared first so that it outlives
    // the index.
    const CFTDesc clDesc;
    CFTIndex clIndex(&clDesc);
    if (!fuzz::bAttempt([&] { clIndex.xOpen(nullptr, &clFile, nullptr, oTree); })) return 0;
    // Each query is its own attempt, so one that fails doesn't stop the others.
    for (const char* pszQuery : apszQueries) fuzz::bAttempt([&] { clIndex.xallSearch(nullptr, pszQuery); });
    // A change reads the words that the record had, and must refuse a tree that it cannot trust.
    fuzz::bAttempt([&] { clIndex.xModifyRecord(nullptr, 4, clValuesOf(sWords(4)), clValuesOf("a new text")); });
    // Number 500 lies beyond the 120 records built, so this adds a new record, with the words of
    // record 5.
    fuzz::bAttempt([&] { clIndex.xAddRecord(nullptr, 500, clValuesOf(sWords(5))); });
    fuzz::bAttempt([&] { clIndex.xDeleteRecord(nullptr, 1, clValuesOf(sWords(1))); });
    return 0;
}
