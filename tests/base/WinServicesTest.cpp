#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <set>
#include <thread>

#include "base/Ansi.h"
#include "base/Scope.h"
#include "base/WinAtom.h"
#include "base/WinMemory.h"
#include "base/WinMessage.h"
#include "base/WinProcess.h"
#include "base/WinRect.h"
#include "base/WinString.h"
#include "base/WinTime.h"
#include "base/WinUuid.h"
#include "support/TempFolder.h"

namespace {

std::string sFormat(decltype(&FormatMessageWin) pfFormat, const char* pszSource, ...) {
    va_list args;
    va_start(args, pszSource);
    char* pszText = nullptr;
    const unsigned nLength = pfFormat(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING, pszSource, 0, 0,
                                      reinterpret_cast<char*>(&pszText), 0, reinterpret_cast<void**>(&args));
    va_end(args);
    const ScopeExit clFree([&] { free(pszText); });
    return {pszText, nLength};
}

TEST(WinMessageTest, ExpandsInserts) {
    EXPECT_EQ(sFormat(FormatMessageWin, "%2!d! bytes in %1%n", "a.txt", -12), "-12 bytes in a.txt\r\n");
    EXPECT_EQ(sFormat(FormatMessageWin, "100%%%.\r\n\n%1!ls!%0 dropped", L"wide"), "100%. \r\nwide");
    EXPECT_EQ(sFormat(FormatMessageWin, "%10!03x", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), "00a");
    EXPECT_EQ(sFormat(FormatMessageWin, "%5 %2!.1f! %3!*.0f! %1!g!", 0.5, 2.25e3, 3, 7.0, "x"), "x 2250.0   7 0.5");
    EXPECT_EQ(sFormat(FormatMessageA, "%2$s=%1$u", 7U, "n"), "n=7");
    char szOut[8];
    EXPECT_EQ(FormatMessageWin(0, "%1%2!d!%", 0, 0, szOut, sizeof szOut, nullptr), 6U);
    EXPECT_STREQ(szOut, "%2!d!%");
    errno = ENOENT;
    EXPECT_EQ(FormatMessageWin(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0, 0, szOut, sizeof szOut, nullptr), 7U);
    EXPECT_STREQ(szOut, "No such");
}

TEST(WinAtomTest, CountsReferencesWhateverTheCase) {
    const uint16_t wAtom = AddAtom("abc");
    EXPECT_EQ(AddAtom("ABC"), wAtom);
    char acName[2];
    EXPECT_EQ(GetAtomName(wAtom, acName, sizeof acName), 2U);
    EXPECT_EQ(DeleteAtom(wAtom), 0);
    EXPECT_EQ(FindAtom("Abc"), wAtom);
    EXPECT_EQ(DeleteAtom(wAtom), 0);
    EXPECT_EQ(DeleteAtom(wAtom), wAtom);
}

TEST(WinProcessTest, QuotesAndBoundsTheCommandLine) {
    const std::string sLong(2000, 'x');
    const char* apszArguments[] = {"prog", "name=a b", "c d=e", sLong.c_str()};
    SetCommandLine(4, apszArguments);
    EXPECT_EQ(strlen(GetCommandLine()), 1024U);
    SetCommandLine(3, apszArguments);
    EXPECT_STREQ(GetCommandLine(), "prog name=\"a b\" \"c d=e\" ");
}

TEST(WinProcessTest, RunsWatchesAndEndsAChild) {
    int nPid = 0, bRunning = 0, nExitCode = 0;
    EXPECT_TRUE(CreateProcess("/bin/sh", "  -c \"exit $#\" name a \"b c\" \"\" d", &nPid, &bRunning, &nExitCode));
    if (bRunning) WaitPid(nPid, 60000, &nExitCode);
    EXPECT_EQ(nExitCode, 3);
    EXPECT_FALSE(CreateProcess(nullptr, "no-such-program", nullptr, nullptr, nullptr));

    ASSERT_TRUE(CreateProcess(nullptr, "/bin/sleep 60", &nPid, &bRunning, &nExitCode));
    EXPECT_TRUE(bRunning);
    EXPECT_TRUE(TerminateProcess(nPid, 0));
    EXPECT_EQ(WaitPid(nPid, 60000, &nExitCode), nPid);
    EXPECT_NE(nExitCode, 0);
}

TEST(WinMemoryTest, LargeMachinesSaturateInsteadOfWrapping) {
    const CTempFolder clFolder;
    const MEMORYSTATUS stStatus =
        stReadMemoryStatus(clFolder
                               .sWrite("meminfo",
                                       "MemTotal: 8388608 kB\nMemFree: 1048576 kB\nBuffers: 524288 kB\n"
                                       "Cached: 524288 kB\nSwapCached: 99999 kB\nSwapTotal: 0 kB\n")
                               .c_str());
    EXPECT_EQ(stStatus.dwTotalPhys, 0xFFFFFFFF);
    EXPECT_EQ(stStatus.dwAvailPhys, 0x80000000);
    EXPECT_EQ(stStatus.dwMemoryLoad, 75U);
    EXPECT_EQ(stReadMemoryStatus(clFolder.sPath("missing").c_str()).dwAvailPageFile, 16777216U);
}

TEST(WinMemoryTest, AGrownHeapBlockKeepsItsContentAndAlignment) {
    void* pBlock = memcpy(HeapAlloc(nullptr, 0, 3), "abc", 3);
    pBlock = HeapReAlloc(nullptr, HEAP_ZERO_MEMORY, pBlock, 500);
    EXPECT_EQ(std::string(static_cast<char*>(pBlock), 500), "abc" + std::string(497, '\0'));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pBlock) % 16, 0U);
    HeapFree(nullptr, 0, pBlock);
}

TEST(WinTimeTest, ConvertsFileTimes) {
    SYSTEMTIME stTime{1970, 1, 0, 1, 0, 0, 0, 999};
    FILETIME stFile{};
    ASSERT_TRUE(SystemTimeToFileTime(&stTime, &stFile));
    EXPECT_EQ(uint64_t{stFile.dwHighDateTime} << 32 | stFile.dwLowDateTime, 116444736000000000U);
    ASSERT_TRUE(FileTimeToSystemTime(&stFile, &stTime));
    EXPECT_EQ(std::tuple(stTime.wYear, stTime.wDayOfWeek, stTime.wMilliseconds), std::tuple(1970, 4, 0));
    stTime.wYear = 1600;
    EXPECT_FALSE(SystemTimeToFileTime(&stTime, &stFile));

    const CTempFolder clFolder;
    const std::string sFile = clFolder.sWrite("file", "");
    FILETIME stAccess = stFileTimeFromSeconds(1000), stWrite = stFileTimeFromSeconds(2000);
    ASSERT_TRUE(SetFileTime(sFile.c_str(), nullptr, &stAccess, nullptr) &&
                SetFileTime(sFile.c_str(), nullptr, nullptr, &stWrite));
    const int fd = open(sFile.c_str(), O_RDONLY);
    EXPECT_TRUE(GetFileTime(fd, nullptr, &stWrite, &stAccess));
    close(fd);
    EXPECT_EQ(tSecondsFromFileTime(stWrite), 1000);
    EXPECT_EQ(tSecondsFromFileTime(stAccess), 2000);
}

TEST(WinTimeTest, LocalTimeRoundTripsInSummer) {
    const std::string sZone = getenv("TZ") ? getenv("TZ") : "";
    const ScopeExit clRestore([&] {
        SetEnvironmentVariable("TZ", sZone.empty() ? nullptr : sZone.c_str());
        tzset();
    });
    SetEnvironmentVariable("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    constexpr time_t July2020 = 1593604800;
    FILETIME stTime = stFileTimeFromSeconds(July2020);
    ASSERT_TRUE(FileTimeToLocalFileTime(&stTime, &stTime));
    EXPECT_EQ(tSecondsFromFileTime(stTime), July2020 + 7200);
    ASSERT_TRUE(LocalFileTimeToFileTime(&stTime, &stTime));
    EXPECT_EQ(tSecondsFromFileTime(stTime), July2020);
}

TEST(WinUuidTest, IsUniqueAcrossThreadsAndCarriesTheTime) {
    using Bytes = std::array<uint8_t, 16>;
    std::vector<GUID> astIds(8000);
    {
        std::vector<std::jthread> aclThreads;
        for (size_t nFirst = 0; nFirst < 4; ++nFirst)
            aclThreads.emplace_back([&, nFirst] {
                for (size_t n = nFirst; n < astIds.size(); n += 4) UuidCreate(&astIds[n]);
            });
    }
    std::set<Bytes> clDistinct;
    for (const GUID& stId : astIds) clDistinct.insert(std::bit_cast<Bytes>(stId));
    EXPECT_EQ(clDistinct.size(), astIds.size());

    const Bytes aby = *clDistinct.begin();
    uint64_t qwTime = 0;
    for (const int n : {6, 7, 4, 5, 0, 1, 2, 3}) qwTime = qwTime << 8 | aby[n];
    EXPECT_EQ(qwTime >> 60, 1U);
    EXPECT_NEAR((qwTime << 4 >> 4) / 1e7 - 12219292800.0, time(nullptr), 100);
    EXPECT_EQ(aby[8] >> 6, 2);
    EXPECT_EQ(aby[10] >> 7, 1);
}

TEST(WinRectTest, CombinesRectangles) {
    const struct {
        decltype(&UnionRect) pfCombine;
        RECT stOther;
        bool bResult;
        RECT stExpected;
    } astCases[] = {
        {IntersectRect, {5, 5, 20, 20}, true, {5, 5, 10, 10}},   {IntersectRect, {20, 0, 30, 10}, false, {}},
        {IntersectRect, {10, 0, 30, 10}, true, {10, 0, 10, 10}}, {bEmule_IntersectRect, {10, 0, 30, 10}, false, {}},
        {UnionRect, {20, -5, 30, 5}, true, {0, -5, 30, 10}},     {UnionRect, {50, 50, 50, 60}, true, {0, 0, 10, 10}},
        {SubtractRect, {5, 0, 20, 10}, true, {0, 0, 5, 10}},     {SubtractRect, {-1, -1, 11, 4}, true, {0, 4, 10, 10}},
        {SubtractRect, {2, 2, 4, 4}, true, {0, 0, 10, 10}},      {SubtractRect, {-1, -1, 11, 11}, false, {}},
    };
    for (const auto& st : astCases) {
        RECT stRect{0, 0, 10, 10};
        EXPECT_EQ(st.pfCombine(&stRect, &stRect, &st.stOther), st.bResult) << &st - astCases;
        EXPECT_TRUE(EqualRect(&stRect, &st.stExpected)) << &st - astCases;
    }
}

TEST(WinRectTest, MulDivRoundsAwayFromZero) {
    const int aanCases[][4] = {
        {7, 3, 2, 11}, {-7, 3, 2, -11}, {7, 3, -2, -11}, {1, 1, 0, -1}, {1 << 30, 100, 200, 1 << 29}};
    for (const auto& an : aanCases) EXPECT_EQ(MulDiv(an[0], an[1], an[2]), an[3]);
}

TEST(WinStringTest, KnowsTheLettersOfItsCodePageAndJoinsPaths) {
    int nAlphanumerics = 0;
    for (int c = 0; c < 256; ++c) nAlphanumerics += LinuxIsCharAlphaNumericA(static_cast<char>(c));
    EXPECT_EQ(nAlphanumerics, 135);
    std::string sText = "àÿßµ÷œz"_ansi;
    EXPECT_STREQ(nEmule_CharUpperA(sText.data()), "ÀŸßµ÷ŒZ"_ansi);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nEmule_CharLowerA(reinterpret_cast<char*>(0x9F))), 0xFFU);

    const char* aapszCases[][4] = {
        {"/a", "b", "txt", "/a/b.txt"}, {"/a/", "b", ".txt", "/a/b.txt"}, {"/a", "", "txt", "/a/"}};
    for (const auto& apsz : aapszCases) {
        char szPath[16];
        makepath(szPath, nullptr, apsz[0], apsz[1], apsz[2]);
        EXPECT_STREQ(szPath, apsz[3]);
    }
}

}  // namespace
