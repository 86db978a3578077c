/*
 * Tests the data file of a set: records and their places, free places, ciphers, checksums, the
 * header with its description, and the answer to damaged bytes. The largest test makes random
 * changes to a set and to a plain vector, and compares the two after reopening the files. The
 * others open the same file a second time with CFileFic alone, to see what it tells without the
 * set, what another user sees of a change, and which error code a refusal gives.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "storage/Checksum.h"
#include "storage/FileSet.h"
#include "tables/Upgrade.h"

namespace {

using enum _eVRECORDSTATE;

// One place of the file as the model knows it. A default one is a deleted place, so assigning {}
// deletes a record and resizing the vector adds free places.
struct stModelRecord {
    _eVRECORDSTATE eState = Deleted;
    int64_t llId = 0;
    std::string sName{};
    std::string sNotes{};
};
using Model = std::vector<stModelRecord>;

// Compares the whole file with the model: its size, its three counts, the chain of its free
// places, then each record. A failed ASSERT leaves this function alone, so a caller that must stop
// has to check for it.
void ExpectAgreement(CFileSet& clSet, const Model& astModel) {
    CFileFic& clData = clSet.m_clData;
    ASSERT_EQ(clData.xllGetLastRecNum(), std::ssize(astModel));
    // The file ends with the last place.
    const int64_t oPlaceSize = clData._oRecordNumber2RecordOffset(2) - clData._oRecordNumber2RecordOffset(1);
    if (!astModel.empty()) {
        EXPECT_EQ(int64_t(std::filesystem::file_size(clData.pszGetName())),
                  clData._oRecordNumber2RecordOffset(std::ssize(astModel)) + oPlaceSize);
    }
    const auto llCount = [&](_eVRECORDSTATE eState) {
        return std::ranges::count(astModel, eState, &stModelRecord::eState);
    };
    EXPECT_EQ(clData.xllGetNumActiveRecord(nullptr, 1, true), llCount(Active));
    EXPECT_EQ(clData.xllGetNumCrossedRecord(nullptr, 1, true), llCount(Crossed));
    EXPECT_EQ(clData.xllGetNumDeletedRecord(nullptr, 1, true), llCount(Deleted));
    clData.xCheckDeletedRecordLinks(nullptr);
    for (int64_t llRecord = 1; const stModelRecord& stExpected : astModel) {
        const auto pclRecord = clSet.pclRead(llRecord++);
        // The number has already moved on to the next record, hence the - 1 in the messages.
        ASSERT_EQ(pclRecord->eGetState(), stExpected.eState) << llRecord - 1;
        // What a deleted place still contains is not laid down, so it is not compared.
        if (stExpected.eState == Deleted) continue;
        ASSERT_EQ(clSet.llId(*pclRecord), stExpected.llId);
        ASSERT_EQ(clSet.sName(*pclRecord), stExpected.sName);
        // Compared outside the macro, so that a failure does not print notes of up to 150000
        // bytes.
        ASSERT_TRUE(clSet.sNotes(*pclRecord) == stExpected.sNotes) << llRecord - 1;
    }
}

class RandomChanges : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(RandomChanges, AgreeWithAModelAcrossReopenings) {
    const stSetOptions stOptions{eBUFFER_CRYPTMETHOD(std::get<0>(GetParam())),
                                 eBUFFER_PACKMETHOD(std::get<1>(GetParam()))};
    const CTempFolder clFolder;
    // The seed runs from 0 to 7, one for each pair of cipher and packing, so each pair repeats its
    // own sequence of changes at every run.
    std::mt19937 clRandom(std::get<0>(GetParam()) * 2 + std::get<1>(GetParam()));
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways, stOptions);
    Model astModel;
    int64_t llLastId = 0;

    for (int nStep = 1; nStep <= 1200; ++nStep) {
        const std::string sName = "secret name " + std::to_string(nStep);
        // Notes are empty, short, or now and then larger than many pages, to reach the different
        // ways of storing a memo.
        std::string sNotes(clRandom() % 3 == 0 ? 0 : clRandom() % (clRandom() % 150 == 0 ? 150000 : 600), 0);
        // Text of three byte values packs well and text of 256 hardly at all, so the packing meets
        // both.
        const uint32_t nLetters = clRandom() % 2 ? 3 : 256;
        for (char& c : sNotes) c = static_cast<char>(clRandom() % nLetters);
        // Up to three places past the end may be chosen: with 10 records the range is 1 to 13.
        const int64_t llAny = 1 + static_cast<int64_t>(clRandom() % (astModel.size() + 3));
        const bool bInside = llAny <= std::ssize(astModel);
        const auto nKind = clRandom() % 100;

        if (nKind < 35) {
            // A new record takes a deleted place if there is one, and otherwise the file grows.
            // The model gets its new place first, so the check for Deleted holds in both cases.
            const bool bGrows = !std::ranges::count(astModel, Deleted, &stModelRecord::eState);
            const int64_t llRecord = clSet->llAdd(sName, sNotes);
            if (bGrows) astModel.emplace_back();
            ASSERT_EQ(astModel.at(llRecord - 1).eState, Deleted);
            astModel[llRecord - 1] = {Active, ++llLastId, sName, sNotes};
        } else if (nKind < 60) {
            clSet->Modify(llAny, sName, sNotes);
            // Changing a record past the end makes the file grow up to it, and the places between
            // are deleted ones.
            if (!bInside) astModel.resize(llAny);
            stModelRecord& stChanged = astModel[llAny - 1];
            // A record written into a deleted place gets a new identifier, and one that is already
            // there keeps its own.
            stChanged = {Active, stChanged.eState == Deleted ? ++llLastId : stChanged.llId, sName, sNotes};
        } else if (nKind < 98 && !bInside) {
            // Past the end, deleting and crossing throw instead of making the file grow as Modify
            // does.
            EXPECT_THROW(nKind % 2 ? clSet->Delete(llAny) : clSet->Cross(llAny), CXException_EOF);
        } else if (nKind < 85) {
            clSet->Delete(llAny);
            astModel[llAny - 1] = {};
        } else if (nKind < 98) {
            if (astModel[llAny - 1].eState == Deleted) continue;
            clSet->Cross(llAny);
            astModel[llAny - 1].eState = Crossed;
        } else if (nKind == 98) {
            // Crossed records become free places here, and the other records keep their numbers.
            clSet->m_clData.xFreeAllCrossedRecord(&clSet->m_stAccess, &clSet->m_clMemos);
            for (stModelRecord& stRecord : astModel)
                if (stRecord.eState == Crossed) stRecord = {};
        } else {
            // Compaction removes crossed and deleted records alike and closes the gaps, so the
            // records that follow move to lower numbers, as they do in the vector.
            clSet->m_clData.xCompact(&clSet->m_stAccess, clSet->m_clData.xpclCreateDefaultRecord().get(), nullptr, 0,
                                     &clSet->m_clMemos, 1);
            std::erase_if(astModel, [](const stModelRecord& stRecord) { return stRecord.eState != Active; });
        }
        if (nStep % 150 != 0) continue;
        // The old set is destroyed before the new one opens, so everything compared below comes
        // from the files.
        clSet.emplace(clFolder, eCREATE::OpenExisting, stOptions);
        // Every second reopening works under the lock of the process, the others without it.
        if (nStep % 300 == 0) clSet->LockForProcess();
        ASSERT_NO_FATAL_FAILURE(ExpectAgreement(*clSet, astModel));
    }
    ExpectAgreement(*clSet, astModel);
    clSet.reset();
    // The names can be read in the raw file exactly when no cipher is in use.
    EXPECT_EQ(clFolder.sRead("thing.fic").find("secret name") == std::string::npos,
              stOptions.eCrypt != eBUFFER_CRYPTMETHOD::None);
}

INSTANTIATE_TEST_SUITE_P(EachCipherAndPacking, RandomChanges,
                         testing::Combine(testing::Range(0, 4), testing::Range(0, 2)));

// Opens the data file without its set, and without giving a key or the file's real cipher; what
// the tests then learn comes from the file itself.
void OpenAlone(CFileFic& clFile, const std::string& sPath, eACCESS eAccess = eACCESS::Read) {
    clFile.xOpen(sPath.c_str(), "", "", false, eBUFFER_CRYPTMETHOD::None, eBUFFER_PACKMETHOD::None, eFORMAT::Ansi,
                 eAccess);
}

TEST(Checksum, IsTheCastagnoliOneAtEveryLength) {
    // This is the published check value of CRC-32C.
    EXPECT_EQ(dwChecksum("123456789", 9), 0xE3069283);
    std::string sData;
    uint32_t dwByteByByte = 0;
    for (int i = 0; i < 1600; ++i) {
        sData += static_cast<char>(i * i / 7);
        // The former sum goes in as the start of the next, so a sum carried on byte by byte must
        // equal the one made in a single call, at each length from 1 to 1600.
        dwByteByByte = dwChecksum(&sData.back(), 1, dwByteByByte);
        ASSERT_EQ(dwChecksum(sData.data(), sData.size()), dwByteByByte);
    }
}

// A part of some bytes changed: the sum made from the former one and the part alone is that of the bytes summed whole,
// wherever the part lies and however many bytes follow it, past the stripes that the instruction sums side by side.
TEST(Checksum, OfAChangeIsThatOfTheChangedBytes) {
    struct stCase {
        std::size_t nLength, nOffset, nSize;
    };
    for (const stCase stC : {stCase{110, 0, 7}, stCase{110, 0, 1}, stCase{110, 103, 7}, stCase{110, 40, 70},
                             stCase{1600, 0, 16}, stCase{1600, 500, 300}, stCase{3, 1, 1}, stCase{64, 0, 64}}) {
        std::string sBefore;
        for (std::size_t i = 0; i < stC.nLength; ++i) sBefore += static_cast<char>(i * 31 + 7);
        std::string sAfter = sBefore;
        for (std::size_t i = stC.nOffset; i < stC.nOffset + stC.nSize; ++i)
            sAfter[i] = static_cast<char>(~sAfter[i] + i);
        // Made for its count as a file does, over one made for another, and kept as a copy while the first one is
        // made for yet another count: each carries the sum past its own count.
        CChecksumShift clAfter;
        // The count is that of the bytes after the changed part: a change of 300 bytes at 500 in
        // 1600 leaves 800 to carry the sum past.
        clAfter = CChecksumShift(stC.nLength - stC.nOffset - stC.nSize);
        const CChecksumShift clKept = clAfter;
        // Any other count will do, here 5 in place of 0 and 0 in place of the rest; a copy that
        // shared its content with clAfter would now give a wrong sum.
        clAfter = CChecksumShift(stC.nLength - stC.nOffset - stC.nSize == 0 ? 5 : 0);
        EXPECT_EQ(dwChecksumOfChange(dwChecksum(sBefore.data(), sBefore.size()), &sBefore[stC.nOffset],
                                     &sAfter[stC.nOffset], stC.nSize, clKept),
                  dwChecksum(sAfter.data(), sAfter.size()))
            << stC.nLength << " " << stC.nOffset << " " << stC.nSize;
    }
}

TEST(FileFic, OnlyAFileThatIsNotSecuredGivesItsRecordsWithoutTheKey) {
    for (const bool bSecure : {false, true}) {
        const CTempFolder clFolder;
        // The set is a temporary and is closed at the end of the statement, before the bytes are
        // read.
        CFileSet(clFolder, eCREATE::CreateAlways, {.eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds12, .bSecure = bSecure})
            .llAdd("one");
        const std::string sBytes = clFolder.sRead("thing.fic");
        // The key must not appear in the file, while the two identifiers below can be read there
        // without it.
        EXPECT_EQ(sBytes.find(std::string(gabyKey.begin(), gabyKey.end())), std::string::npos);
        EXPECT_EQ(sBytes.substr(132, 9), std::string("analysis\0", 9));
        EXPECT_EQ(sBytes.substr(165, 6), std::string("table\0", 6));

        CFileFic clFile;
        OpenAlone(clFile, clFolder.sPath("thing.fic"));
        EXPECT_STREQ(clFile.pclGetTableDesc()->pszGetLogicalName(), "Thing");
        EXPECT_EQ(clFile.xllGetNumActiveRecord(nullptr, 1, true), 1);
        EXPECT_TRUE(clFile.bPasswordProtected() && clFile.bGoodCryptKey(&gabyKey) && !clFile.bGoodCryptKey(nullptr));
        // The description and the counts are open to anyone; the records of a secured file are
        // refused with 70407 until the key is set.
        EXPECT_EQ(nCodeThrownBy([&] { clFile.xpclGetRecord(nullptr, 1); }), bSecure ? 70407u : 0u);
        clFile.SetCryptKey(&gabyKey);
        EXPECT_EQ(LoadLE<int64_t>(clFile.xpclGetRecord(nullptr, 1)->pbyGetValues()), 1);
    }
}

/// How many mappings of the process name the file.
int nMappingsOf(const std::string& sPath) {
    // The system lists each mapping on a line that ends with the resolved path, hence the
    // canonical form of the one searched for.
    std::ifstream clMaps("/proc/self/maps");
    int nMappings = 0;
    for (std::string sLine; std::getline(clMaps, sLine);)
        if (sLine.ends_with(std::filesystem::canonical(sPath).string())) ++nMappings;
    return nMappings;
}

TEST(FileFic, AFileReadWithoutAMappingGivesWhatItsMappingGives) {
    for (const bool bMapped : {true, false}) {
        const CTempFolder clFolder;
        const std::string sPath = clFolder.sPath("thing.fic");
        std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways,
                                      stSetOptions{.eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds12});
        clSet->llAdd("one");
        clSet->llAdd("two");
        clSet.reset();

        CFileFic clFile;
        // The choice is made before the file is opened, and the count of mappings below shows that
        // it took effect.
        clFile.SetMapped(bMapped);
        OpenAlone(clFile, sPath);
        EXPECT_EQ(nMappingsOf(sPath), bMapped ? 1 : 0) << bMapped;
        EXPECT_STREQ(clFile.pclGetTableDesc()->pszGetLogicalName(), "Thing");
        EXPECT_STREQ(clFile.pszGetTableGUID(), "table");
        EXPECT_TRUE(clFile.bPasswordProtected() && clFile.bGoodCryptKey(&gabyKey));
        EXPECT_EQ(clFile.xllGetNumActiveRecord(nullptr, 1, true), 2) << bMapped;

        // What another writer adds afterwards is seen either way.
        clSet.emplace(clFolder, eCREATE::OpenExisting, stSetOptions{.eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds12});
        clSet->llAdd("three");
        // clFile was opened before this addition, so the count must be read from the file again
        // and not from what the opening found.
        EXPECT_EQ(clFile.xllGetNumActiveRecord(nullptr, 1, true), 3) << bMapped;
        clFile.SetCryptKey(&gabyKey);
        const auto pclRecord = clFile.xpclGetRecord(nullptr, 3);
        EXPECT_EQ(clSet->sName(*pclRecord), "three") << bMapped;
    }
}

TEST(FileFic, LongerPathsAndDescriptionsReachAnotherUserWithoutMovingARecord) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    clSet.llAdd("one");
    const std::string sLong(260, 'p');
    CFileFic clOther;
    OpenAlone(clOther, clSet.m_clData.pszGetName(), eACCESS::ReadWrite);
    // clSet stays open during all these changes through clOther, and must see them without being
    // opened again.
    clOther.xChangeLogOperationPath(nullptr, sLong.c_str(), nullptr, sLong.c_str());
    clOther.xChangeReplicationPath(nullptr, sLong.c_str());

    const CRef<CTableDesc> pclNew = pclDescribeThing();
    pclNew->xSetTableGUID("forced");
    // The extended information alone takes up all the room, so together with the rest of the
    // description it cannot fit and gives 70413. The 2000 characters tried next do fit.
    pclNew->xSetExtendedInfo(std::string(clOther.nGetDescriptionRoom(), 'x').c_str());
    CUpgrade clPlan;
    // With this option the upgrade replaces the table's identifier by "forced"; that of the
    // analysis stays.
    clPlan.SetOption(upgradeopt::ForceTableGUID);
    clOther.SetTableDesc(pclNew.get());
    EXPECT_EQ(nCodeThrownBy([&] { clOther.xUpgradeHeader(nullptr, &clPlan, nullptr); }), 70413u);
    pclNew->xSetExtendedInfo(std::string(2000, 'x').c_str());
    clOther.xUpgradeHeader(nullptr, &clPlan, nullptr);

    EXPECT_EQ(clSet.sName(*clSet.pclRead(1)), "one");
    EXPECT_EQ(clSet.m_pclDesc->pszGetLogBackupPath(), sLong);
    EXPECT_STREQ(clSet.m_pclDesc->pszGetOperationTablePath(), "");
    EXPECT_EQ(std::strlen(clSet.m_clData.xpclReadStoredTableDesc()->pszGetExtendedInfo()), 2000u);
    EXPECT_STREQ(clSet.m_clData.pszGetTableGUID(), "forced");
    EXPECT_STREQ(clSet.m_clData.pszGetAnalysisGUID(), "analysis");
}

TEST(FileFic, APlaceDeletedInATransactionWaitsForItsEnd) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    CFileFic& clData = clSet.m_clData;
    clSet.llAdd("one");
    // The deletion belongs to a transaction that may still be undone, so place 1 is not free yet:
    // the next record goes to place 2, and compaction leaves place 1 where it is.
    clSet.Delete(1, true);
    EXPECT_EQ(clSet.llAdd("two"), 2);
    clData.xCheckDeletedRecordLinks(nullptr);
    EXPECT_TRUE(clSet.pclRead(1)->bIsDeleted());
    clData.xCompact(nullptr, clData.xpclCreateDefaultRecord().get(), nullptr, 0, nullptr, 1);
    EXPECT_EQ(clData.xllGetLastRecNum(), 2);

    // Once the locks of context 1 are gone, nobody holds the record any more, and a plain read of
    // it fails with 72502.
    clData.clGetLocks().xDeleteAllLocksSetByContext(1);
    EXPECT_EQ(nCodeThrownBy([&] { clSet.pclRead(1); }), 72502u);
    // The record has to be read as stored, since a plain read throws here. Freeing it puts place 1
    // back in use for the next addition.
    clData.xFreeTransactionRecord(
        nullptr,
        clData.xpclGetRecord(nullptr, 1, CFileFic::ForReading, nullptr, nullptr, nullptr, opt::AsStored).get());
    EXPECT_EQ(clSet.llAdd("three"), 1);
}

TEST(FileFic, IdentifiersKeepWithinTheirBoundsAndAFileWithinItsLimit) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    clSet.m_clData.xSetIdAutoBounds(nullptr, 100, 104);
    int64_t llFirst = 0;
    int64_t llLast = 0;
    // Four identifiers are taken at once, 100 to 103, which leaves 104 for the one record that can
    // still be added.
    clSet.m_clData.xGetNextIdAutoBounds(nullptr, 4, &llFirst, &llLast);
    EXPECT_EQ(std::pair(llFirst, llLast), (std::pair<int64_t, int64_t>(100, 103)));
    EXPECT_EQ(clSet.llId(*clSet.pclRead(clSet.llAdd("last"))), 104);
    EXPECT_EQ(nCodeThrownBy([&] { clSet.llAdd("beyond"); }), 70405u);

    // The file would have to grow beyond its limit to reach either place. INT64_MAX also tries the
    // computation of the offset, which must not overflow into a place that looks valid.
    for (const int64_t llFar : {int64_t{100'000'000}, INT64_MAX})
        EXPECT_EQ(clThrownBy([&] { clSet.Modify(llFar, "far"); }).dwGetSystemErrorCode(), uint32_t{EFBIG});
    // Neither the refused addition nor the two far changes left a place behind.
    EXPECT_EQ(clSet.m_clData.xllGetLastRecNum(), 1);
}

TEST(FileFic, DamageGivesAnErrorThatNamesTheFileOrTheRightRecord) {
    const CTempFolder clFolder;
    int64_t oFirstRecord = 0;
    {
        CFileSet clSet(clFolder, eCREATE::CreateAlways);
        clSet.llAdd("one");
        oFirstRecord = clSet.m_clData.oGetFirstRecordOffset();
    }
    const std::string sSound = clFolder.sRead("thing.fic");
    int nRefused = 0;
    // Damaged bytes may have two outcomes: an error that names the file, or record 1 with its
    // right identifier. A wrong value without an error fails the test.
    const auto Try = [&](const std::string& sBytes) {
        CFileFic clFile;
        const CXError clError = clThrownBy([&] {
            OpenAlone(clFile, clFolder.sWrite("damaged.fic", sBytes));
            // A shortened file may also open as one without records, and then there is no record
            // to compare.
            if (clFile.xllGetLastRecNum() == 0 && sBytes.size() < sSound.size()) return;
            EXPECT_EQ(LoadLE<int64_t>(clFile.xpclGetRecord(nullptr, 1)->pbyGetValues()), 1);
        });
        if (clError.nGetErrorId(0) == 0) return;
        ++nRefused;
        EXPECT_NE(std::strstr(clError.pszGetUserMessage(), "damaged.fic"), nullptr);
    };
    // Steps of 7 bytes up to offset 400, then of at most 151, shortened at the end so that the
    // first byte of the first record is tried too.
    for (int64_t oAt = 0; oAt <= oFirstRecord;
         oAt += oAt < 400 ? 7 : std::min<int64_t>(151, std::max<int64_t>(oFirstRecord - oAt, 1))) {
        std::string sFlipped = sSound;
        // One bit is changed at each offset, and at every offset divisible by 3 the file is also
        // cut there.
        sFlipped[oAt] ^= 1;
        Try(sFlipped);
        if (oAt % 3 == 0) Try(sSound.substr(0, oAt));
    }
    // If nearly all damage went unnoticed, the checks inside Try would have had nothing to look
    // at.
    EXPECT_GT(nRefused, 30);
}

}  // namespace
