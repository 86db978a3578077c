/*
 * Checks message texts through each stage: arguments matched to a text at compile time, formatting
 * with printf-like conversions, lookup by identifier or error code, and delivery to strings, heap
 * memory or the machine's request structure. The language and the text loader are set through
 * DLLRES_CommandeComposante and stay in force after the call, so the tests that set them put them
 * back, the MessageLoader fixture in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

#include "base/ErrorDefinitions.h"
#include "base/Messages.h"
#include "base/TString.h"
#include "base/XError.h"
#include "base/XMalloc.h"

namespace {

template <class... Args>
std::string sFormat(const char* pszFormat, const Args&... args) {
    return sFormatMessage(pszFormat, MakeMessageArgs(args...));
}

/// Whether a call with that constant and those arguments compiles.
template <uint32_t nNumber, class... Args>
concept Builds = requires {
    typename std::integral_constant<uint32_t, MessageFor<Args...>(nNumber)>;
};

TEST(MessageCheck, ArgumentsThatDoNotFitTheTextFailTheBuild) {
    // Builds makes MessageFor run inside a constant expression, so a failed check turns the
    // concept false instead of stopping the build, which is what lets the mismatches below be
    // asserted.
    static_assert(Builds<err::CopyFailed, const char*, CTString>);
    static_assert(Builds<err::CopyFailed, std::string_view, char[8], int>, "extra arguments are allowed");
    static_assert(Builds<err::LockFailed, std::string, uint8_t, eERRORLEVEL>);
    static_assert(!Builds<err::CopyFailed, const char*>, "too few");
    static_assert(!Builds<err::CopyFailed, const char*, int>, "a number for a text");
    static_assert(!Builds<err::CopyFailed, const char*, void*>, "a pointer for a text");
    static_assert(!Builds<err::PartReadFailed, const char*>, "a text for a number");
    static_assert(!Builds<err::PartReadFailed, double>, "a real for an integer");
    static_assert(!Builds<1>, "no such message");
}

TEST(MessageCheck, EveryTextIsAWellFormedFormat) {
// Each row of the included files expands to its text and a comma, which makes the two files the
// initialiser of one array.
#define MESSAGE(number, name, text) text,
    const char* const apszTexts[] = {
#include "base/BaseMessages.def"
#include "base/EngineMessages.def"
    };
#undef MESSAGE
    for (const char* pszText : apszTexts) {
        EXPECT_STRNE(pszText, "");
        for (const char* p = pszText; (p = std::strchr(p, '%'));) {
            // p goes past the percent sign first, so the next search cannot find it again; a
            // double sign is skipped as a pair, or its second half would pass for a conversion.
            if (*++p == '%')
                ++p;
            else
                EXPECT_TRUE(stConversion().bParse(p)) << pszText;
        }
    }
}

template <class T>
void ExpectAsPrintf(std::initializer_list<const char*> formats, std::initializer_list<T> values) {
    for (const char* pszFormat : formats) {
        for (const T value : values) {
            // The longest result is 1.7e308 with %f: 309 digits, the point and six decimals make
            // 316 characters.
            char szExpected[512];
            std::snprintf(szExpected, sizeof szExpected, pszFormat, value);
            EXPECT_EQ(sFormat(pszFormat, value), szExpected) << pszFormat;
        }
    }
}

TEST(MessageFormat, AgreesWithTheCLibrary) {
    ExpectAsPrintf<int>({"%d", "%5i|", "%-5d|", "%05d", "%+d", "% d", "%8.3d", "%x", "%#010X", "%#o", "100%% %1$d"},
                        {0, 7, -42, INT32_MAX, INT32_MIN});
    ExpectAsPrintf<long long>({"%lld", "%llx"}, {-1, INT64_MAX, INT64_MIN});
    ExpectAsPrintf<unsigned long long>({"%llu"}, {UINT64_MAX});
    ExpectAsPrintf<double>({"%f", "%.2f", "%010.1f", "%e", "%+.0E", "%g", "%.12G"},
                           {0, -1.5, 0.000012345, 1.7e308, std::numeric_limits<double>::infinity()});
    ExpectAsPrintf<const char*>({"<%s>", "%6s|", "%-6s|", "%.2s"}, {"", "abc", "100%d"});
    ExpectAsPrintf<char>({"%c", "%3c"}, {'a'});
    EXPECT_EQ(sFormat("%2$s %1$d %2$s", 1, "b"), "b 1 b");
    // Each star takes an argument first: width -3 means left-aligned in 3 columns, and precision 2
    // cuts abc to ab.
    EXPECT_EQ(sFormat("%*d|%.*s", -3, 1, 2, "abc"), "1  |ab");
}

TEST(MessageFormat, TheArgumentDecidesWhatIsRead) {
    // Both values keep the size and sign of their C++ type, whatever the conversion letter: the
    // 64-bit number stays whole and -1 does not become 4294967295.
    EXPECT_EQ(sFormat("%d %u", int64_t{1} << 40, -1), "1099511627776 -1");
    EXPECT_EQ(sFormat("%s %d %.1f %d", 12, "text", 3, 2.5), "12 text 3.0 2.5");
    // A missing ninth argument gives a question mark, a null text nothing.
    EXPECT_EQ(sFormat("%s %9$s <%s>", CTString("a"), static_cast<const char*>(nullptr)), "a ? <>");
    EXPECT_EQ(sFormat("%s|", std::string_view("abcdef", 3)), "abc|");
    EXPECT_EQ(sFormat("%n %1!u! %", 1), "%n %1!u! %");
    EXPECT_EQ(sFormat("%99999999999999d", 1).size(), 9999u);
}

TEST(MessageFormat, SurvivesRandomFormats) {
    constexpr std::string_view svAlphabet = "%%%%$*.-0129dsfxcplI64n";
    std::mt19937 random(1);
    for (int nRound = 0; nRound < 3000; ++nRound) {
        std::string sText(random() % 10, ' ');
        for (char& c : sText) c = svAlphabet[random() % svAlphabet.size()];
        EXPECT_LT(sFormat(sText.c_str(), INT64_MIN, "a", -1e308, &sText).size(), 50000u) << sText;
    }
}

TEST(Messages, AreFoundByIdentifierOrByErrorCode) {
    CTString clText("kept");
    EXPECT_FALSE(DLLRES_bLoadString(1, &clText));
    EXPECT_STREQ(clText.pszGet(), "kept");

    // The added 0x10000 lies above the low 16 bits and drops out, so the same identifier remains.
    ASSERT_TRUE(DLLRES_bLoadString(err::OpenFailed + 0x10000, &clText));
    EXPECT_STREQ(clText.pszGet(), pszMessageRow(err::OpenFailed));
    for (const uint32_t nNumber : {72326u, 608u}) {
        ASSERT_TRUE(bLoadMessageOfNumber(nNumber, &clText));
        EXPECT_STREQ(clText.pszGet(), pszMessageRow(72326));
    }
    ASSERT_TRUE(bLoadMessageOfNumber(73239, &clText));
    EXPECT_STREQ(clText.pszGet(), pszMessageRow(73239));
}

// What the machine asks for is an identifier, of 16 bits: a user error code stands for none of its own.
TEST(Messages, AnIdentifierAboveSixteenBitsIsTakenForItsLowBits) {
    CTString clText("kept");
    // 70001 is 4465, which has no text; 70108 is 4572, the identifier of 73250.
    EXPECT_FALSE(DLLRES_bLoadString(70001, &clText));
    EXPECT_STREQ(clText.pszGet(), "kept");
    ASSERT_TRUE(DLLRES_bLoadString(70108, &clText));
    EXPECT_STREQ(clText.pszGet(), pszMessageRow(73250));

    char szBuffer[100];
    // nResult starts at -1, so the 0 expected below must have been written by the call.
    stLoadStringRequest stRequest{0, 70001, szBuffer, sizeof szBuffer, -1};
    DLLRES_CommandeComposante(3, &stRequest);
    EXPECT_EQ(stRequest.nResult, 0);
    stRequest.nId = 70108;
    DLLRES_CommandeComposante(3, &stRequest);
    EXPECT_STREQ(szBuffer, pszMessageRow(73250));
}

TEST(Messages, EveryIdentifierOfTheErrorTableHasAText) {
    char szText[16];
    CTString clText;
    for (const stErrorDef& stDef : gstErrorDef) {
        EXPECT_GT(DLLRES_nLoadString(stDef.nMessageId, szText, sizeof szText), 0) << stDef.nCode;
        EXPECT_TRUE(bLoadMessageOfNumber(stDef.nDetailId, &clText)) << stDef.nCode;
    }
}

TEST(Messages, NoRowHidesTheTextOfAnErrorCode) {
    // If a code had a row under both numbers, a lookup by the code could show just one of them.
    for (const stErrorDef& stDef : gstErrorDef)
        EXPECT_FALSE(pszMessageRow(stDef.nCode) && pszMessageRow(stDef.nMessageId)) << stDef.nCode;
}

TEST(Messages, AreFormattedIntoAStringOrTheHeap) {
    CTString clText("b");
    // clText is both an argument and the target, so its b must be read before the result replaces
    // it.
    EXPECT_TRUE(DLLRES_bFormatMessage(err::CopyFailed, &clText, clText, "a"));
    EXPECT_STREQ(clText.pszGet(), "Cannot copy <a> to <b>.");

    char* pszText = nullptr;
    EXPECT_EQ(DLLRES_nFormatMessage(err::CopyFailed, &pszText, "b", "a"), 23);
    // The caller owns the text; taking it here matters because the failing call below overwrites
    // pszText with null.
    const CHeapPtr<char> pszOwned(pszText);
    EXPECT_STREQ(pszText, "Cannot copy <a> to <b>.");
    EXPECT_EQ(DLLRES_nFormatMessage(RuntimeMessage(1), &pszText), 0);
    EXPECT_EQ(pszText, nullptr);
}

TEST(Messages, TheMachineAsksForATextAndSetsTheLanguage) {
    char szBuffer[10];
    stLoadStringRequest stRequest{0, err::OpenFailed, szBuffer, sizeof szBuffer, -1};
    DLLRES_CommandeComposante(3, &stRequest);
    EXPECT_EQ(stRequest.nResult, 9);
    EXPECT_STREQ(szBuffer, "Cannot op");
    stRequest.nId = 1;
    DLLRES_CommandeComposante(3, &stRequest);
    EXPECT_EQ(stRequest.nResult, 0);

    DLLRES_CommandeComposante(0, reinterpret_cast<void*>(1));
    EXPECT_TRUE(DLLRES_bLangue2());
    DLLRES_CommandeComposante(0, nullptr);
    EXPECT_FALSE(DLLRES_bLangue2());
}

// Replaces the source of texts for the length of a test. nLoad is static because its plain address
// is handed over, without an object; the null in TearDown removes it, or later tests would get its
// texts.
class MessageLoader : public testing::Test {
protected:
    static constexpr uint32_t LongText = 2, EmptyText = 3;

    static int nLoad(uint32_t nId, char* pszBuffer, int nSize) {
        if (nId == LongText) {
            // Reports 300 characters even when the buffer took fewer, so the caller has to compare
            // the count with its size and cannot rely on a terminator.
            std::memset(pszBuffer, 'x', std::min(nSize, 300));  // without a terminator
            return 300;
        }
        const char* pszText = nId == err::OpenFailed ? "%2$s ouvrir %1$d" : nId == 608 ? "interne" : "%s";
        // Zero means that the loader has no such text, and the built-in one is used, as for
        // CreateFailed below.
        if (nId != err::OpenFailed && nId != 608 && nId != EmptyText) return 0;
        return std::snprintf(pszBuffer, nSize, "%s", pszText);
    }

    void SetUp() override { DLLRES_CommandeComposante(2, reinterpret_cast<void*>(&nLoad)); }
    void TearDown() override { DLLRES_CommandeComposante(2, nullptr); }
};

TEST_F(MessageLoader, ComesFirstEvenWithATextThatDoesNotFit) {
    CTString clText;
    // The single argument fills %1$d, as text, and the absent second one becomes a question mark.
    EXPECT_TRUE(DLLRES_bFormatMessage(err::OpenFailed, &clText, "a"));
    EXPECT_STREQ(clText.pszGet(), "? ouvrir a");
    EXPECT_TRUE(DLLRES_bFormatMessage(err::CreateFailed, &clText, "a"));
    EXPECT_STREQ(clText.pszGet(), "Cannot create the file <a>.");
    // The code 72326 reaches the loader as identifier 608.
    EXPECT_STREQ(CXError(RuntimeMessage(72326)).pszGetUserMessage(), "interne");
}

TEST_F(MessageLoader, IsAskedAgainForALongText) {
    CTString clText;
    ASSERT_TRUE(DLLRES_bLoadString(LongText, &clText));
    EXPECT_EQ(clText.svGet(), std::string(300, 'x'));
}

TEST_F(MessageLoader, AnEmptyResultBecomesADebugText) {
    CXError clError;
    clError.AddUserMessage(RuntimeMessage(EmptyText), "");
    EXPECT_STREQ(clError.pszGetUserMessage(), "");
    // Just the start is compared, since the last error number may vary.
    EXPECT_TRUE(std::string(clError.pszGetDebugMessage()).starts_with("##(CXError)-Ressource <3> vide. LastError = <"));
}

}  // namespace
