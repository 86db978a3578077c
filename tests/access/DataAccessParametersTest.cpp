/*
 * These tests check the settings that describe how a table is opened, through their getters and
 * through the bytes they serialize to. The helpers write a set into a buffer and read one back, so
 * a test can compare whole forms byte by byte. The other tests follow what a set shares or keeps
 * apart when it is copied, how a table setting and an item setting interact, and when a change
 * counts as one to send. The sets are built with a null first argument, and no server takes part.
 */
#include <gtest/gtest.h>

#include <string>

#include "access/DataAccessParameters.h"
#include "base/RZBuffer.h"
#include "base/XError.h"
#include "host/VM.h"
#include "native/NAVXConnectionDescription.h"
#include "values/Any.h"

namespace {

// Writes each word low byte first, whatever the machine's own order: 1002, which is 0x3EA, becomes
// EA 03 00 00.
std::string sWords(std::initializer_list<uint32_t> adwWords) {
    std::string sBytes;
    for (const uint32_t dwWord : adwWords)
        for (int nShift = 0; nShift < 32; nShift += 8) sBytes += static_cast<char>(dwWord >> nShift);
    return sBytes;
}

// The length is passed along because the form contains zero bytes, at which a plain C string would
// end.
std::string sFormOf(CDataAccessParameters& clSet) {
    CRZBuffer clBuffer;
    clSet.bSerializeCS(&clBuffer, nullptr, 0);
    const uint32_t nSize = clBuffer.dwGetUncodedSize();
    return {reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), nSize};
}

// Reading starts at offset 1, so the first byte that sFormOf returns is not part of what
// bDeserializeCS sees. The form therefore needs at least one byte.
bool bReadForm(CDataAccessParameters& clSet, std::string_view svForm) {
    CRZBuffer clBuffer;
    clBuffer.Set(svForm.data(), static_cast<uint32_t>(svForm.size()));
    clBuffer.Seek(1);
    return clSet.bDeserializeCS(&clBuffer, nullptr, 0);
}

// Counts references without deleting itself at 0, so it can live on the stack and be examined
// after its holders are gone.
struct CCountedMethod final : IAppelMethode {
    void AddRef() override { ++nReferences; }
    void Release() override { --nReferences; }
    int nReferences = 0;
};

}  // namespace

TEST(DataAccessParameters, ANewSetTravelsWithItsDefaults) {
    using namespace std::string_literals;
    CDataAccessParameters clSet(nullptr, "Customer", "CUX");
    // The s suffix keeps the embedded zeros in the literals. The abbreviation was given as "CUX"
    // and is expected as "CU", two letters.
    const std::string sExpected =
        "\x18\1CU\0\0\0"s + "\1\1\1\1\1\1\0\1\1"s + sWords({0, 1002, 20, 20, 10, 10, 0, 0x80000, 0, 1030, 1020}) +
        "\0\0\0"s + sWords({1}) + "\0\0\0"s + sWords({5001, 0}) + "\0\0\0"s + sWords({1}) + "\x0F" + sWords({0});
    EXPECT_EQ(sFormOf(clSet), sExpected);
}

TEST(DataAccessParameters, TheFormIsReadBackAndRefusedWhenCutShort) {
    CDataAccessParameters clSet(nullptr, "Customer");
    clSet.xSetPassword("secret", true, false);
    clSet.xSetDirectory("/data/shop  ", false);
    clSet.xSetPathJNL("journal", "", "backup");
    clSet.xnSetStatus("*", eSTATUS::Space, 2, false);
    // The setters return the value that was in force before the call, here the default 1.
    EXPECT_EQ(clSet.nSetStatus(eSTATUS::Integrity, 0, false), 1);
    CAny clPlace;
    clPlace.SetI4(12);
    clSet.xSetLocation(2, 1, &clPlace);
    const std::string sForm = sFormOf(clSet);

    CDataAccessParameters clRead(nullptr, "Customer", "CU");
    ASSERT_TRUE(bReadForm(clRead, sForm));
    EXPECT_EQ(sFormOf(clRead), sForm);
    // The directory was set with slashes and two trailing blanks. After the round trip it has
    // backslashes and no blanks.
    EXPECT_STREQ(clRead.pszGetDirectory(), "\\data\\shop");
    EXPECT_EQ(clRead.nGetStatus(eSTATUS::DeleteRule), 0);
    EXPECT_EQ(clRead.pszGetPathOP(), nullptr);
    EXPECT_EQ(clRead.pszGetLogBackupPath(), nullptr);

    // Tries every shorter prefix of the form, so a cut inside any field has to raise an error
    // instead of leaving a default in place. The loop starts at 1 because bReadForm skips one
    // byte.
    for (std::size_t nSize = 1; nSize < sForm.size(); ++nSize)
        EXPECT_THROW(bReadForm(clRead, sForm.substr(0, nSize)), CXError) << nSize;
}

TEST(DataAccessParameters, EachKindOfErrorHoldsItsHandler) {
    // Declared outside the inner block so that it outlives both sets, whose destructors release
    // their references to it.
    CCountedMethod clMethod;
    {
        CDataAccessParameters clSet(nullptr, "*");
        clSet.xVSurErreur(errorkind::Lock | errorkind::Disconnection | errorkind::Other, eONERRORTYPE::Procedure,
                          "Retry", &clMethod);
        const CDataAccessParameters clCopy(nullptr, "Customer", nullptr, &clSet);
        clSet.xVSurErreur(errorkind::Lock, eONERRORTYPE::Window, nullptr, nullptr);
        // The count of 3 matches the three kinds named in the first call. The copy still answers
        // with "Retry" for a lock below, so clearing the original's handler must not take the
        // copy's reference away.
        EXPECT_EQ(clMethod.nReferences, 3);

        const _stONERRORDEF* pstHandler = nullptr;
        clCopy.GetOnErrorCall(errorkind::Lock, &pstHandler);
        ASSERT_TRUE(pstHandler);
        EXPECT_STREQ(pstHandler->clName.pszGet(), "Retry");
        // The clearing call named Lock alone, yet no handler is expected for Other either, nor for
        // two kinds asked together.
        for (const uint32_t dwKind : {errorkind::Lock, errorkind::Other, errorkind::Lock | errorkind::Disconnection}) {
            clSet.GetOnErrorCall(dwKind, &pstHandler);
            EXPECT_FALSE(pstHandler) << dwKind;
        }
    }
    EXPECT_EQ(clMethod.nReferences, 0);
}

TEST(DataAccessParameters, ALocalConnectionGivesTheDirectoryUntilAnotherIsSet) {
    const auto pclConnection =
        CRef<CNAVXConnectionDescription>::Share(CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
            nullptr, nullptr, "/data/shop", nullptr, CNAVXConnectionDescription::LocalProviderName, eACCESS::ReadWrite,
            nullptr, 0));
    CDataAccessParameters clSet(nullptr, "Customer");
    clSet.xSetConnection(pclConnection.get());
    EXPECT_STREQ(clSet.pszGetDirectory(), "/data/shop");
    clSet.xSetDirectory("archive", false);
    EXPECT_STREQ(clSet.pszGetDirectory(), "archive");
    EXPECT_STREQ(CDataAccessParameters(nullptr, "Copy", nullptr, &clSet).pszGetDirectory(), "archive");
}
TEST(DataAccessParameters, ItemSettingsStartFromTheTableAndAreCopiedApart) {
    CDataAccessParameters clSet(nullptr, "Customer");
    clSet.xnSetStatus("*", eSTATUS::Space, 1, false);
    // The call returns 1, the table's value that held for the item until now. The item's settings
    // start as those of the table, which is why Space set through "*" reads 1 for it, and the name
    // is matched without regard to case.
    EXPECT_EQ(clSet.xnSetStatus("Name", eSTATUS::Duplicates, 0, false), 1);
    EXPECT_EQ(clSet.nGetStatus("NAME", eSTATUS::Space), 1);
    EXPECT_EQ(clSet.nGetStatus("Other", eSTATUS::Duplicates), 1);

    const CDataAccessParameters clCopy(nullptr, "Alias", nullptr, &clSet);
    // A setting made for "*" also replaces the item's own value of 0. The copy was taken before
    // and keeps its 0.
    clSet.xnSetStatus("*", eSTATUS::Duplicates, 1, false);
    EXPECT_EQ(clSet.nGetStatus("Name", eSTATUS::Duplicates), 1);
    EXPECT_EQ(clCopy.nGetStatus("Name", eSTATUS::Duplicates), 0);
}

TEST(DataAccessParameters, TheIntegritySettingStandsForItsThreeParts) {
    CDataAccessParameters clSet(nullptr, "Customer");
    EXPECT_EQ(clSet.nSetStatus(eSTATUS::DeleteRule, 0, false), 1);
    // DeleteRule is already 0 here, but the other two parts are not, and Integrity still reports 1
    // as its former value.
    EXPECT_EQ(clSet.nSetStatus(eSTATUS::Integrity, 0, false), 1);
    for (const eSTATUS eStatus : {eSTATUS::Cardinality, eSTATUS::DeleteRule, eSTATUS::UpdateRule, eSTATUS::Integrity})
        EXPECT_EQ(clSet.nGetStatus(eStatus), 0) << static_cast<int>(eStatus);
    EXPECT_EQ(clSet.nSetStatus(eSTATUS::Integrity, 1, false), 0);
    EXPECT_EQ(clSet.xnSetStatus("*", eSTATUS::Integrity, 0, false), 1);
    EXPECT_EQ(clSet.nGetStatus(eSTATUS::UpdateRule), 0);
    // The value 5 is not kept for this number: the setter answers 0 and the getter reads 0
    // afterwards.
    EXPECT_EQ(clSet.nSetStatus(static_cast<eSTATUS>(22), 5, false), 0);
    EXPECT_EQ(clSet.nGetStatus(static_cast<eSTATUS>(22)), 0);
}

TEST(DataAccessParameters, AnItemReadsOnlyItsOwnSettings) {
    CDataAccessParameters clSet(nullptr, "Customer");
    // The attempt returns the table's 1000 and changes nothing: the item then reads 0 and the
    // table still 1000. Memo, by contrast, reads through the item as the table's default 1002.
    EXPECT_EQ(clSet.xnSetStatus("Name", eSTATUS::CachePageSize, 200, false), 1000);
    EXPECT_EQ(clSet.nGetStatus("Name", eSTATUS::CachePageSize), 0);
    EXPECT_EQ(clSet.nGetStatus("Name", eSTATUS::Memo), 1002);
    EXPECT_EQ(clSet.nGetStatus("Name", eSTATUS::Transaction), 0);
    EXPECT_EQ(clSet.nGetStatus(eSTATUS::CachePageSize), 1000);
    EXPECT_EQ(clSet.xnSetStatus("Name", eSTATUS::Journal, 0, false), 0);
    EXPECT_EQ(clSet.nGetStatus(eSTATUS::Journal), 1);
}

TEST(DataAccessParameters, OnlyARealChangeIsSentToTheServer) {
    // Without a server, an update that was meant to go leaves the set out of step.
    CDataAccessParameters clSet(nullptr, "Customer");
    clSet.xSetPassword("Secret", true, false);
    // The last argument asks for the change to be sent. A password that differs in case alone is
    // the same password, and null and the empty text are the same absence of one, so neither call
    // may put the set out of step.
    clSet.xSetPassword("SECRET", true, true);
    clSet.xSetPassword(nullptr, false, false);
    clSet.xSetPassword("", false, true);
    EXPECT_EQ(clSet.pszGetPassword(), nullptr);
    EXPECT_TRUE(clSet.bIsSynchroCS());
    clSet.nSetStatus(eSTATUS::Transaction, 1, true);
    clSet.SetLockMethode(clSet.eGetLockMethod());
    EXPECT_TRUE(clSet.bIsSynchroCS());

    clSet.xSetPassword("Secret", true, false);
    clSet.xSetPassword("SECRET", true, true);
    // The new spelling is stored although it was not considered a change worth sending.
    EXPECT_STREQ(clSet.pszGetPassword(), "SECRET");
    EXPECT_TRUE(clSet.bIsSynchroCS());
    clSet.xSetPassword("Other", true, true);
    EXPECT_FALSE(clSet.bIsSynchroCS());
}
