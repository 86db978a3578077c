/*
 * Checks how raised error codes become the codes that a user sees. The first test runs a whole
 * range of codes through the mapping. The second builds errors that carry a message number and a
 * system error, so that the code has to come from the cause. The last two follow codes through
 * throwing, filling and catching, where a throw keeps the raised code and
 * bSetErrorForKL_And_RetFALSE maps it at once.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>

#include "base/DiskFile.h"
#include "base/XMalloc.h"
#include "storage/VXError.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

namespace {

CXError clErrorWithCode(uint32_t nCode) {
    CXError clError = clMakeError(family::Manager, 1, err::InternalError);
    clError.SetUserErrorCode(nCode);
    return clError;
}

TEST(VXError, EveryRaisedCodeComesOutAsItsUserCode) {
    const std::pair<uint32_t, std::vector<uint32_t>> aRows[] = {
        {70010, {70907, 72802}},
        {70015, {70901, 70903, 70904, 70908, 70910, 72804}},
        {70022, {70407, 72805}},
        {70100, {71301, 71302, 71303, 71304, 71305, 71306, 71307, 71308, 71309, 71310, 71311, 71312, 71313, 72803}},
        {70700, {70408}},
        {70720, {71506}},
        {70012, {71501, 71502, 71604}},
        {70046, {71503, 71505}},
        {70052, {71504, 71509}},
        {70314, {71507}},
        {70800, {72307}},
        {70801, {72308}},
        {70802, {72309}},
        {70803, {72310}},
        {70151, {72319}},
        {74000, {73202, 73203, 73250, 73252, 73253}},
    };
    std::map<uint32_t, uint32_t> mapExpected;
    // Turns the rows round, from raised code to user code: 70907 and 72802 both lead to 70010. A
    // code without a row is expected to map to itself.
    for (const auto& [nUserCode, anRaised] : aRows)
        for (const uint32_t nRaised : anRaised) mapExpected[nRaised] = nUserCode;

    // These five count as locks on a record. The other codes of the 70100 row, and 70100 itself,
    // must be lock errors but not record locks.
    const std::set<uint32_t> setRecordLocks = {71308, 71309, 71311, 71313, 72803};
    const std::pair<bool (*)(uint32_t), uint32_t> aKinds[] = {
        {__bDuplicatesError, 70010},    {__bIntegrityError, 70015},      {__bLockError, 70100},
        {__bPasswordError, 70022},      {__bModificationError, 70700},   {__bReindexError, 70720},
        {__bValueRequiredError, 70710}, {__bDatabaseAccessError, 74011}, {__bDeconnectError, 74000},
    };
    for (uint32_t nCode = 70001; nCode < 76000; ++nCode) {
        const uint32_t nExpected = mapExpected.contains(nCode) ? mapExpected[nCode] : nCode;
        CXError clError = clErrorWithCode(nCode);
        // Asking for the mapped code must leave the error as it was;
        // __nTransformUserErrorCodeForUser below is what writes the new code into it.
        ASSERT_EQ(__nGetUserErrorCodeFromInternalUserErrorCode(&clError), nExpected);
        ASSERT_EQ(clError.nGetUserErrorCode(), nCode);
        // The second pass shows that mapping a mapped error changes nothing: 70907 gives 70010,
        // and 70010 stays 70010, with 10 as its short form.
        for (int nPass = 0; nPass < 2; ++nPass) {
            ASSERT_EQ(__nTransformUserErrorCodeForUser(&clError), nExpected) << nCode;
            ASSERT_EQ(clError.nGetUserErrorCode(), nExpected);
            ASSERT_EQ(clError.nGetUserErrorCode55(), nExpected - 70000);
        }
        ASSERT_EQ(bLockErrorCode(nCode), nExpected == 70100) << nCode;
        ASSERT_EQ(bLockRecordErrorCode(nCode), setRecordLocks.contains(nCode)) << nCode;
        // These functions take user codes, not raised ones: __bDuplicatesError accepts 70010 but
        // refuses 70907, so a code has to be mapped before they are asked.
        for (const auto& [fnKind, nKindCode] : aKinds) ASSERT_EQ(fnKind(nCode), nCode == nKindCode) << nCode;
        if (nExpected != nCode) {
            ASSERT_TRUE(__bErrorManagedByVX(nCode) && __bErrorManagedByVX(nExpected)) << nCode;
        }
    }
    EXPECT_FALSE(__bErrorManagedByVX(70116));
}

TEST(VXError, ErrorsOfTheBaseLibraryGetACodeByTheirCause) {
    // The checks inside use EXPECT because a failed ASSERT returns without a value, which this
    // lambda can't do.
    const auto nMapped = [](uint32_t nMessage, uint32_t dwSystemError, const char* pszPath = "the/path") {
        CXError clError;
        clError.AddUserMessageList(nMessage, {});
        clError.SetErrorLevel(eERRORLEVEL::Fatal);
        clError.SetSystemError(dwSystemError);
        clError.AddInfo(EIT_SRCFILE, pszPath);
        const CXError clCause = clErrorWithCode(70116);
        clError.AddSubError(&clCause);
        const uint32_t nCode = __nTransformUserErrorCodeForUser(&clError);
        // Only the two codes change.
        EXPECT_EQ(clError.nGetErrorId(0), nMessage);
        EXPECT_EQ(clError.dwGetSystemErrorCode(), dwSystemError);
        EXPECT_EQ(clError.eGetErrorLevel(), eERRORLEVEL::Fatal);
        EXPECT_STREQ(clError.pszGetInfo(EIT_SRCFILE), pszPath);
        EXPECT_EQ(clError.nGetNbSubError(), 1);
        EXPECT_EQ(clError.nGetUserErrorCode55(), nCode - 70000);
        return nCode;
    };
    // Open, read, write, seek, truncate, flush, lock, unlock, library elements and a short header write.
    const uint32_t anStreamMessages[] = {28139, 28002, 28140, 28003, 28008, 28005, 28004,
                                         28001, 28145, 28146, 28996, 28881, 28009};
    for (const uint32_t nMessage : anStreamMessages) {
        EXPECT_EQ(nMapped(nMessage, ENOENT), 70406u) << nMessage;
        EXPECT_EQ(nMapped(nMessage, ENOTDIR), 70406u) << nMessage;
        EXPECT_EQ(nMapped(nMessage, EACCES), 70401u) << nMessage;
        EXPECT_EQ(nMapped(nMessage, ENOSPC), 70401u) << nMessage;
    }
    // Without a system error these three messages give 70410, but ENOENT takes precedence and
    // gives 70406 as for the stream messages.
    for (const uint32_t nMessage : {28555, 28259, 28011}) {
        EXPECT_EQ(nMapped(nMessage, 0), 70410u) << nMessage;
        EXPECT_EQ(nMapped(nMessage, ENOENT), 70406u) << nMessage;
    }
    // Any other failure that names no file.
    EXPECT_EQ(nMapped(28117, 0, nullptr), 72326u);

    const CTempFolder clFolder;
    CXError clMissing = clThrownBy([&] { CDiskFile().xOpen(clFolder.sPath("none").c_str(), eACCESS::Read); });
    EXPECT_EQ(__nTransformUserErrorCodeForUser(&clMissing), 70406u);

    CXError clNone;
    // An empty error stays at 0 in both forms; subtracting 70000 from an unsigned 0 would wrap
    // round.
    EXPECT_EQ(__nTransformUserErrorCodeForUser(&clNone), 0u);
    EXPECT_EQ(clNone.nGetUserErrorCode55(), 0u);
}

TEST(VXError, AThrowNamesItsPlaceAndLeavesTheMappingToOthers) {
    const CXError clThrown =
        clThrownBy([] { xThrowError(family::LocalTable, 11, err::DuplicateKey, "Code", "Client"); });
    EXPECT_EQ(clThrown.nGetUserErrorCode(), 70907u);
    EXPECT_STREQ(clThrown.pszGetDebugMessage(), "IERZVX=30011\r\nModule=<RZVX>\r\nVersion=<14.00Icb>");

    // Starts from an error that already has content, because the call must replace it: afterwards
    // the sub-error is gone and the level is NonFatal.
    CXError clFilled = clMakeInternalError(family::Manager, 1);
    clFilled.AddSubError(&clThrown);
    EXPECT_FALSE(bSetErrorForKL_And_RetFALSE(&clFilled, family::LocalTable, 11, err::DuplicateKey, "Code", "Client"));
    EXPECT_EQ(clFilled.nGetUserErrorCode(), 70010u);
    EXPECT_EQ(clFilled.eGetErrorLevel(), eERRORLEVEL::NonFatal);
    EXPECT_STREQ(clFilled.pszGetUserMessage(), clThrown.pszGetUserMessage());
    EXPECT_EQ(clFilled.nGetNbSubError(), 0);
    EXPECT_FALSE(bSetErrorForKL_And_RetFALSE(nullptr, family::LocalTable, 11, err::InternalError));
}

TEST(VXError, AnyExceptionBecomesAnError) {
    // The parameter's type is deduced, so each exception is thrown with its own type. The
    // conversion is called inside the handler because it works on the exception being handled at
    // that moment.
    const auto nCodeOf = [](const auto& exception) {
        try {
            throw exception;
        } catch (...) {
            return clErrorOfCurrentException(family::Manager, 1).nGetUserErrorCode();
        }
    };
    EXPECT_EQ(nCodeOf(clErrorWithCode(70907)), 70907u);
    EXPECT_EQ(nCodeOf(CXExceptionMemory()), 72319u);
    EXPECT_EQ(nCodeOf(std::bad_alloc()), 72319u);
    EXPECT_EQ(nCodeOf(CXException_EOF()), 72326u);
}

}  // namespace
