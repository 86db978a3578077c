// The checks of a data file's places: a place whose bytes changed behind the engine's back is refused, never read.
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "storage/Checksum.h"
#include "storage/FileLayout.h"
#include "storage/FileSet.h"
#include "support/ThrownError.h"

namespace {

constexpr int Records = 1100;  // more than two groups of places

void Overwrite(const std::string& sPath, int64_t oOffset, const std::string& sBytes) {
    std::fstream clFile(sPath, std::ios::in | std::ios::out | std::ios::binary);
    clFile.seekp(oOffset).write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
}

std::string sRead(const std::string& sPath, int64_t oOffset, std::size_t nSize) {
    std::string sBytes(nSize, 0);
    std::ifstream(sPath, std::ios::binary).seekg(oOffset).read(sBytes.data(), static_cast<std::streamsize>(nSize));
    return sBytes;
}

struct stDamage {
    const char* pszWhat;
    int64_t llRecord;                                                    ///< the first record that it reaches
    std::function<void(const std::string&, int64_t, int64_t)> fnDamage;  ///< path, offset and size of the place
    int64_t llReached;                                                   ///< how many records it reaches
};

class PlaceChecks : public testing::TestWithParam<stDamage> {};

TEST_P(PlaceChecks, ADamagedPlaceFailsItsReadUntilARebuildGivesItUpAndSaysSo) {
    const stDamage& stCase = GetParam();
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways,
                                  stSetOptions{.eCrypt = eBUFFER_CRYPTMETHOD::RC5Rounds12});
    for (int i = 1; i <= Records; ++i) clSet->llAdd("name " + std::to_string(i));
    clSet->Delete(stCase.llRecord + stCase.llReached);
    const std::string sData = clSet->m_clData.pszGetName();
    const int64_t oPlace = clSet->m_clData._oRecordNumber2RecordOffset(stCase.llRecord);
    const int64_t oSize =
        clSet->m_clData._oRecordNumber2RecordOffset(2) - clSet->m_clData._oRecordNumber2RecordOffset(1);
    clSet.reset();
    stCase.fnDamage(sData, oPlace, oSize);

    clSet.emplace(clFolder, eCREATE::OpenExisting);
    for (int64_t llRecord = stCase.llRecord; llRecord < stCase.llRecord + stCase.llReached; ++llRecord) {
        const CXError clError = clThrownBy([&] { clSet->pclRead(llRecord); });
        EXPECT_EQ(clError.nGetUserErrorCode(), err::InvalidRecordHeader) << llRecord;
        EXPECT_STREQ(clError.pszGetInfo(EIT_PATHFIC), sData.c_str());
        int64_t llNamed = 0;
        EXPECT_TRUE(clError.bGetInfoNumber(EIT_RECNUM, &llNamed) && llNamed == llRecord);
    }
    EXPECT_EQ(clSet->sName(*clSet->pclRead(stCase.llRecord - 1)), "name " + std::to_string(stCase.llRecord - 1));
    EXPECT_TRUE(clSet->pclRead(stCase.llRecord + stCase.llReached)->bIsDeleted());

    clSet->Reindex();
    CFileFic::stGivenUp stDropped;
    ASSERT_TRUE(clSet->m_clData.bTakeRecordsDropped(&stDropped));
    EXPECT_EQ(stDropped.llDamaged, stCase.llReached);
    EXPECT_EQ(stDropped.llDamagedFirst, stCase.llRecord);
    EXPECT_EQ(stDropped.llLostFirst, 0);
    EXPECT_EQ(clSet->m_clData.xllGetNumActiveRecord(nullptr, 1, true), Records - 1 - stCase.llReached);
    EXPECT_TRUE(clSet->pclRead(stCase.llRecord)->bIsDeleted());
    EXPECT_EQ(clSet->sName(*clSet->pclRead(Records)), "name " + std::to_string(Records));
    clSet->m_clData.xCheckDeletedRecordLinks(nullptr);
    EXPECT_EQ(clSet->nBrowse(), 0u);

    clSet.emplace(clFolder, eCREATE::OpenExisting);
    CFileFic::stGivenUp stLost;
    ASSERT_TRUE(clSet->m_clData.xbRecordsLost(&stLost));
    EXPECT_EQ(stLost.llDamaged, stCase.llReached);
    const int64_t llAgain = clSet->llAdd("again");
    EXPECT_EQ(clSet->sName(*clSet->pclRead(llAgain)), "again");
}

std::string sFlipped(std::string sBytes, std::size_t nAt) {
    sBytes[nAt] = static_cast<char>(sBytes[nAt] ^ 0x10);
    return sBytes;
}

// 300 lies in the first group, 700 in the second, and 512 is the last of the first.
INSTANTIATE_TEST_SUITE_P(
    EachDamage, PlaceChecks,
    testing::Values(stDamage{"flipped state", 300,
                             [](const std::string& sPath, int64_t oPlace, int64_t) {
                                 Overwrite(sPath, oPlace, sFlipped(sRead(sPath, oPlace, 1), 0));
                             },
                             1},
                    stDamage{"flipped value", 700,
                             [](const std::string& sPath, int64_t oPlace, int64_t oSize) {
                                 Overwrite(sPath, oPlace + oSize - 3, sFlipped(sRead(sPath, oPlace + oSize - 3, 1), 0));
                             },
                             1},
                    stDamage{"zeroed place", 512,
                             [](const std::string& sPath, int64_t oPlace, int64_t oSize) {
                                 Overwrite(sPath, oPlace, std::string(static_cast<std::size_t>(oSize), '\0'));
                             },
                             1},
                    stDamage{"zeroed places", 100,
                             [](const std::string& sPath, int64_t oPlace, int64_t oSize) {
                                 Overwrite(sPath, oPlace, std::string(static_cast<std::size_t>(3 * oSize), '\0'));
                             },
                             3}),
    [](const testing::TestParamInfo<stDamage>& stInfo) {
        std::string sName = stInfo.param.pszWhat;
        for (char& c : sName)
            if (c == ' ') c = '_';
        return sName;
    });

// An append writes one place on its own inside a group that has begun, and a new group's checks with its first place;
// a write far past the end fills the places between, over more than one group and in more than one write.
TEST(PlaceChecksOfAWrite, AppendedPlacesPassTheirChecksAndADamagedOneFails) {
    constexpr int64_t Far = 3000;
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways);
    clSet->Modify(Far, "far");
    for (int64_t llRecord = Far + 1; llRecord <= Far + 600; ++llRecord) clSet->Modify(llRecord, "next");
    const std::string sData = clSet->m_clData.pszGetName();
    const int64_t oLast = clSet->m_clData._oRecordNumber2RecordOffset(Far + 600);
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    for (int64_t llRecord = 1; llRecord < Far; ++llRecord) ASSERT_TRUE(clSet->pclRead(llRecord)->bIsDeleted());
    EXPECT_EQ(clSet->sName(*clSet->pclRead(Far)), "far");
    for (int64_t llRecord = Far + 1; llRecord <= Far + 600; ++llRecord)
        ASSERT_EQ(clSet->sName(*clSet->pclRead(llRecord)), "next") << llRecord;
    clSet.reset();
    Overwrite(sData, oLast + 8, sFlipped(sRead(sData, oLast + 8, 1), 0));
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    EXPECT_EQ(nCodeThrownBy([&] { clSet->pclRead(Far + 600); }), err::InvalidRecordHeader);
}

// The place is whole whichever moment its writer died at, and the engine never reads a place as it writes it.
TEST(PlaceChecksOfAWrite, ThePlaceAsBeforeAndAsAfterBothPass) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 3; ++i) clSet.llAdd("name " + std::to_string(i));
    const std::string sData = clSet.m_clData.pszGetName();
    const int64_t oPlace = clSet.m_clData._oRecordNumber2RecordOffset(2);
    const auto nSize = static_cast<std::size_t>(clSet.m_clData._oRecordNumber2RecordOffset(3) - oPlace);
    const std::string sBefore = sRead(sData, oPlace, nSize);
    clSet.Modify(2, "other");
    const std::string sAfter = sRead(sData, oPlace, nSize);
    ASSERT_NE(sBefore, sAfter);
    EXPECT_EQ(clSet.sName(*clSet.pclRead(2)), "other");
    Overwrite(sData, oPlace, sBefore);
    EXPECT_EQ(clSet.sName(*clSet.pclRead(2)), "name 2");
    Overwrite(sData, oPlace, sFlipped(sBefore, nSize - 1));
    EXPECT_EQ(nCodeThrownBy([&] { clSet.pclRead(2); }), err::InvalidRecordHeader);
}

// A check vouches only for what was sound: a write over a damaged place makes none of the damage readable, whether it
// writes a part of the place or the whole of it and its writer dies before the place.
TEST(PlaceChecksOfAWrite, AWriteOverADamagedPlaceMakesNoneOfTheDamageReadable) {
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 3; ++i) clSet->llAdd("name " + std::to_string(i));
    const std::string sData = clSet->m_clData.pszGetName();
    const auto nSize = static_cast<std::size_t>(clSet->m_clData._oRecordNumber2RecordOffset(3) -
                                                clSet->m_clData._oRecordNumber2RecordOffset(2));
    std::map<int64_t, std::string> mapSound;
    std::map<int64_t, std::string> mapDamaged;
    for (const int64_t llRecord : {2, 3}) {
        mapSound[llRecord] = sRead(sData, clSet->m_clData._oRecordNumber2RecordOffset(llRecord), nSize);
        // "name 2" becomes "namu 2".
        mapDamaged[llRecord] = sFlipped(mapSound[llRecord], mapSound[llRecord].find("name") + 3);
    }
    const auto Damage = [&](int64_t llRecord) {
        Overwrite(sData, clSet->m_clData._oRecordNumber2RecordOffset(llRecord), mapDamaged[llRecord]);
    };
    Damage(2);
    Damage(3);
    clSet.emplace(clFolder, eCREATE::OpenExisting);

    // A change of the record reads it first.
    EXPECT_EQ(nCodeThrownBy([&] { clSet->Modify(3, "other"); }), err::InvalidRecordHeader);
    // A write of its state alone, as a reindexation marks each record.
    const auto byIndexed = static_cast<uint8_t>(mapDamaged[3][0] | recordstate::Indexed);
    clSet->m_clData.xWrite(clSet->m_clData._oRecordNumber2RecordOffset(3), &byIndexed, 1);
    EXPECT_EQ(nCodeThrownBy([&] { clSet->pclRead(3); }), err::InvalidRecordHeader);
    // A write of the whole place, as a rebuild gives it up, whose writer died before the place's bytes.
    const std::string sOther = sFlipped(mapSound[2], mapSound[2].find("name") + 1);
    clSet->m_clData.xWrite(clSet->m_clData._oRecordNumber2RecordOffset(2), sOther.data(), static_cast<uint32_t>(nSize));
    EXPECT_EQ(clSet->sName(*clSet->pclRead(2)), "nqme 2");
    Damage(2);
    EXPECT_EQ(nCodeThrownBy([&] { clSet->pclRead(2); }), err::InvalidRecordHeader);
}

// A reindexation marks each record that it has just read, in the same hold of the header lock: the check that it
// writes then vouches for the place as that read found it, with the state written, whichever of the two a death
// leaves; after a second mark, for the place as the first left it; and never for a change made behind its back.
TEST(PlaceChecksOfAWrite, AStateWrittenRightAfterAReadVouchesForThePlaceAsThatReadFoundIt) {
    const CTempFolder clFolder;
    CFileSet clSet(clFolder, eCREATE::CreateAlways);
    for (int i = 1; i <= 3; ++i) clSet.llAdd("name " + std::to_string(i));
    const std::string sData = clSet.m_clData.pszGetName();
    const auto oPlace = [&](int64_t llRecord) { return clSet.m_clData._oRecordNumber2RecordOffset(llRecord); };
    const auto nSize = static_cast<std::size_t>(oPlace(3) - oPlace(2));
    const auto WriteState = [&](int64_t llRecord, uint8_t byState) {
        clSet.m_clData.xWrite(oPlace(llRecord), &byState, 1);
    };

    const std::string sBefore = sRead(sData, oPlace(2), nSize);
    const auto byIndexed = static_cast<uint8_t>(sBefore[0] | recordstate::Indexed);
    std::string sMarked;
    {
        const CVXFile::CReadScope clHeld(clSet.m_clData);
        EXPECT_EQ(clSet.sName(*clSet.pclRead(2)), "name 2");
        WriteState(2, byIndexed);
        sMarked = sRead(sData, oPlace(2), nSize);
        WriteState(2, static_cast<uint8_t>(sBefore[0]));
    }
    EXPECT_EQ(clSet.sName(*clSet.pclRead(2)), "name 2");
    for (const std::string& sLeft : {sMarked, sBefore}) {
        Overwrite(sData, oPlace(2), sLeft);
        const auto pclRecord = clSet.pclRead(2);
        EXPECT_EQ(pclRecord->byGetState(), static_cast<uint8_t>(sLeft[0]));
        EXPECT_EQ(clSet.sName(*pclRecord), "name 2");
    }

    // Between the read and the mark, "name 3" becomes "namu 3" in one copy; in the other the state changes, which the
    // mark then writes over.
    const std::string sSound = sRead(sData, oPlace(3), nSize);
    const auto byMarked = static_cast<uint8_t>(sSound[0] | recordstate::Indexed);
    for (const std::size_t nFlipped : {sSound.find("name") + 3, std::size_t{0}}) {
        Overwrite(sData, oPlace(3), sSound);
        const CVXFile::CReadScope clHeld(clSet.m_clData);
        EXPECT_EQ(clSet.sName(*clSet.pclRead(3)), "name 3");
        Overwrite(sData, oPlace(3), sFlipped(sSound, nFlipped));
        WriteState(3, byMarked);
        if (nFlipped != 0)
            EXPECT_EQ(nCodeThrownBy([&] { clSet.pclRead(3); }), err::InvalidRecordHeader);
        else
            EXPECT_EQ(clSet.pclRead(3)->byGetState(), byMarked);
    }
}

// An engine before this one wrote no checks: its files keep their places as they were, without checks.
TEST(PlaceChecksOfAnOlderFile, AFileWithoutChecksIsReadAndWrittenAsItWas) {
    using namespace filelayout;
    constexpr uint32_t PlacesChecked = 8;
    const CTempFolder clFolder;
    std::optional<CFileSet> clSet(std::in_place, clFolder, eCREATE::CreateAlways);
    const std::string sData = clSet->m_clData.pszGetName();
    const int64_t oWithChecks = clSet->m_clData.oGetFirstRecordOffset();
    clSet.reset();
    {
        // The kind's header without the flag, under checksums made anew.
        std::string sFixed = sRead(sData, 0, FixedEnd);
        const auto byCopy = static_cast<uint8_t>(sFixed[105]);
        const auto nRoom = LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(&sFixed[112]));
        const auto nSize = LoadLE<uint32_t>(reinterpret_cast<const uint8_t*>(&sFixed[116]));
        std::string sKind = sRead(sData, KindHeaderOffset + int64_t{byCopy} * nRoom, nSize);
        auto* pbyKind = reinterpret_cast<uint8_t*>(sKind.data());
        StoreLE<uint32_t>(pbyKind, LoadLE<uint32_t>(pbyKind) & ~PlacesChecked);
        Overwrite(sData, KindHeaderOffset + int64_t{byCopy} * nRoom, sKind);
        auto* pbyFixed = reinterpret_cast<uint8_t*>(sFixed.data());
        StoreLE<uint32_t>(pbyFixed + 120, dwChecksum(pbyKind, nSize));
        std::string sSummed = sFixed;
        sSummed[ProgressOffset] = 0;
        StoreLE<uint32_t>(pbyFixed + FormatOffset,
                          dwChecksum(sSummed.data() + FormatOffset + 4, FixedEnd - FormatOffset - 4));
        Overwrite(sData, 0, sFixed);
    }
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    CFileFic& clData = clSet->m_clData;
    EXPECT_EQ(clData.oGetFirstRecordOffset(), oWithChecks - 4096);
    for (int i = 1; i <= 600; ++i) clSet->llAdd("name " + std::to_string(i));
    EXPECT_EQ(clData.xoGetSize(), clData.oGetFirstRecordOffset() + 600 * (clData._oRecordNumber2RecordOffset(2) -
                                                                          clData._oRecordNumber2RecordOffset(1)));
    clSet.emplace(clFolder, eCREATE::OpenExisting);
    EXPECT_EQ(clSet->sName(*clSet->pclRead(600)), "name 600");
    clSet->Reindex();
    EXPECT_EQ(clSet->m_clData.xllGetNumActiveRecord(nullptr, 1, true), 600);
}

}  // namespace
