/*
 * Checks the tagged value CAny: how it takes in raw data, gives it back, copies it, shares it and
 * releases it. Most cases set a value from plain bytes and compare what svGetUtilData returns, or
 * what a size call and its fill call write together. The type word joins a type number with flags
 * such as 0x100 for null, and many expectations are about which of the two survives. Reference
 * counts show who owns objects and array elements. Only the decimal case binds the machine, and
 * the last test turns to the memo image by itself.
 */
#include <gtest/gtest.h>

#include "base/ManipAUB.h"
#include "base/Ref.h"
#include "support/BoundMachine.h"
#include "values/Any.h"
#include "values/AnyTypes.h"
#include "values/Decimal.h"
#include "values/KLMemoImage.h"

using namespace std::literals;

namespace {

// Passes the address of the argument without a length. The type decides how many bytes are read,
// so T must be at least as wide as the data of wType.
template <class T>
CAny clOf(uint16_t wType, T value) {
    CAny clValue;
    clValue.Set(wType, &value);
    return clValue;
}

/// What a size operation and its fill operation give, through a buffer of exactly that size and `nSlack` more.
std::string sFilled(const CAny& clValue, int (CAny::*pfnSize)(uint32_t*) const, int (CAny::*pfnFill)(void*) const,
                    size_t nSlack = 0) {
    uint32_t dwSize = 0;
    EXPECT_EQ((clValue.*pfnSize)(&dwSize), 0);
    // The filler makes bytes visible that the fill operation counts in its size but does not
    // write.
    std::vector<char> acBuffer(dwSize + nSlack, '#');
    EXPECT_EQ((clValue.*pfnFill)(acBuffer.data()), 0);
    return {acBuffer.begin(), acBuffer.begin() + dwSize};
}

TEST(Any, EveryTypeGivesBackItsDataAlsoThroughCopies) {
    // Useful data is what the caller gave, cut or completed to the type, and the terminator
    // follows it in the full data. Many sources are longer than their given length, so reading too
    // far would show. A date is cut to 8 digits and a time to 9. The time "2359" keeps four useful
    // bytes, and six zero bytes fill up the nine digits and the terminator.
    const struct {
        uint16_t wType;
        const void* pGiven;
        uint32_t dwGiven;
        std::string_view svUseful, svTerminator;
    } astCases[] = {
        {type::Bool, "\1", 1, "\1\0\0\0"sv, ""},
        {type::UI1, "ab", 1, "a", ""},
        {type::I2, "abc", 2, "ab", ""},
        {type::IX, "abcde", 4, "abcd", ""},
        {type::R8, "abcdefghi", 8, "abcdefgh", ""},
        {type::Currency, "abcdefghijk", 10, "abcdefghij", ""},
        {type::DateTime, "abcdefghi", 8, "abcdefgh", ""},
        {type::Char, "ab", 1, "a", ""},
        {type::Date, "2024013199", 10, "20240131", "\0"sv},
        {type::Date, "2024", 4, "2024\0\0\0\0"sv, "\0"sv},
        {type::Time, "2359599991", 10, "235959999", "\0"sv},
        {type::Time, "2359", 4, "2359", "\0\0\0\0\0\0"sv},
        {type::Text, "abcd", 3, "abc", "\0"sv},
        {type::Text, nullptr, 0, "", "\0"sv},
        {type::WideText, L"ab", 1, "a\0\0\0"sv, "\0\0\0\0"sv},
        {type::AnsiString, "a\0b", 3, "a\0b"sv, "\0"sv},
        {type::AnsiString, "", 0, "", "\0"sv},
        {type::Binary, "a\0b", 3, "a\0b"sv, ""},
        {type::Binary, nullptr, 0, "", ""},
        {type::Buffer, "abcd", 3, "abc", ""},
    };
    // The same three values go from each type to the next.
    CAny aclValues[3];
    for (const auto& [wType, pGiven, dwGiven, svUseful, svTerminator] : astCases) {
        SCOPED_TRACE(wType);
        aclValues[0].Set(wType, pGiven, dwGiven);
        aclValues[0].SetFlags(0x500);
        aclValues[0].Duplique(&aclValues[1]);
        EXPECT_EQ(aclValues[2].nCopy(&aclValues[0]), 0);
        // A duplicate keeps all flags of 0x500, while a copy keeps the null flag 0x100 and drops
        // 0x400.
        EXPECT_EQ(aclValues[1].wGetTypeWord(), wType | 0x500);
        EXPECT_EQ(aclValues[2].wGetTypeWord(), wType | 0x100);
        for (CAny& clValue : aclValues) {
            // Source and target are the same value here, so releasing the target first would
            // destroy the data still to be read.
            clValue.Duplique(&clValue);
            clValue.nCopy(&clValue);
            EXPECT_EQ(clValue.svGetUtilData(), svUseful);
            // Date and time get one byte of room beyond the size they report, for a terminator
            // written behind the digits. The comparison leaves that byte out.
            const bool bTerminates = wType == type::Date || wType == type::Time;
            EXPECT_EQ(sFilled(clValue, &CAny::nGetUtilDataSize, &CAny::nFillUtilDataBuffer, bTerminates), svUseful);
            EXPECT_EQ(sFilled(clValue, &CAny::nGetDataSize, &CAny::nFillDataBuffer),
                      std::string(svUseful).append(svTerminator));
        }
    }
}

TEST(Any, SettingATypeInitialisesUnlessTheWordIsTheSame) {
    CAny clValue;
    uint32_t dwSize = 0;
    // A value that was never set has no data size and answers 102.
    EXPECT_EQ(clValue.nGetUtilDataSize(&dwSize), 102);
    clValue.SetI4(7);
    // The type word is already the same, so the 7 stays. In the next call the second argument
    // keeps the bits although the type changes.
    clValue.__SetType(type::I4);
    clValue.__SetType(type::UI4, true);
    EXPECT_EQ(clValue.Get<uint32_t>(), 7u);
    clValue.SetNull();
    // The type number is the same as before, but the null flag makes the word different, so the
    // value is initialised to 0.
    clValue.__SetType(type::UI4);
    EXPECT_EQ(clValue.Get<uint32_t>(), 0u);
    clValue.__SetType(type::Time);
    EXPECT_EQ(clValue.svGetUtilData(), "000000000");

    clValue.SetText("released");
    // Keeping the data does not reach from one pointer type to another: the narrow text is not
    // taken for wide text, and the pointer comes out null.
    clValue.__SetType(type::WideText, true);
    EXPECT_EQ(clValue.Get<void*>(), nullptr);
    // None of these words names a type that can be set. The value ends up empty with the word 0,
    // flags included.
    for (const uint16_t wType : {20, 0x100, 0x1FF}) {
        clValue.SetText("released");
        clValue.__SetType(wType);
        EXPECT_EQ(clValue.wGetTypeWord(), 0);
    }
}

TEST(Any, AssignmentCarriesTheWholeValue) {
    CAny clNull, clValue;
    clNull.SetNull();
    clValue.SetText("abc");
    CAny clMoved = std::move(clValue);
    // The source points into the value's own block, so the new text has to be copied before the
    // old block goes.
    clMoved.SetText(clMoved.Get<char*>() + 1);
    EXPECT_EQ(clMoved.svGetUtilData(), "bc");
    clMoved = clNull;
    // A null without a type has the word 0x100, and both assignment and the move constructor must
    // carry it although there is no data.
    EXPECT_EQ(clMoved.wGetTypeWord(), 0x100);
    EXPECT_EQ(CAny(std::move(clMoved)).wGetTypeWord(), 0x100);
}

TEST(Any, DuplicatesShareABlockAndCopiesDoNot) {
    CAny clValue, clDuplicate, clCopy;
    clValue.__SetType(type::UnicodeString);
    clValue.SetValueFromUNICODE(L"Жa", 2);
    clValue.Duplique(&clDuplicate);
    clCopy.nCopy(&clValue);
    STManipAUB stManip{};
    ASSERT_EQ(clDuplicate.nGetManipAUB(&stManip), 0);
    // Equal addresses prove that the duplicate refers to the same block. The copy has one of its
    // own, which is not shared.
    EXPECT_EQ(stManip.pbyData, clValue.clGetDSTR().pbyGetData());
    EXPECT_FALSE(clCopy.clGetDSTR().bIsShared());
    EXPECT_STREQ(clCopy.clGetDSTR().pwszGetString(), L"Жa");
    EXPECT_EQ(CKLDSTR::s_nGetTypeAUB(clCopy.Get<void*>()), 16);

    // The string gives up its old text and joins the block of the copy, which from then on counts
    // as shared.
    CKLDSTR clFilled = "released";
    clCopy.nFillBuffer(&clFilled);
    EXPECT_TRUE(clCopy.clGetDSTR().bIsShared());
}

TEST(Any, WideTextLosesOnlyTheCharactersThatTheCodePageLacks) {
    // The default code page has no Cyrillic letter, so Ж becomes a question mark while é stays
    // 0xE9. Without a length the ANSI string counts the terminator among its bytes, and a single
    // character keeps only the first.
    const std::pair<uint16_t, std::string_view> astCases[] = {
        {type::Text, "?\xE9"}, {type::AnsiString, "?\xE9\0"sv}, {type::Char, "?"}, {type::Time, "?\xE9"}};
    for (const auto& [wType, svExpected] : astCases) {
        CAny clValue;
        clValue.__SetType(wType);
        clValue.SetValueFromUNICODE(L"Жé");
        EXPECT_EQ(clValue.svGetUtilData(), svExpected) << wType;
        if (wType == type::Time) continue;
        // Page 1251 does have Ж, as 0xC6. The length 1 cuts off the é.
        clValue.SetValueFromUNICODE_CP(1251, L"Жé", 1);
        EXPECT_EQ(clValue.svGetUtilData(), "\xC6") << wType;
    }
}

TEST(Any, ReservesRoomInAText) {
    CAny clValue;
    clValue.SetText("");
    // An empty text has no block at all, so its pointer is null.
    EXPECT_EQ(clValue.Get<char*>(), nullptr);
    clValue.SetValueOption("abc", 5, 1);
    // Room for five characters and the terminator makes six bytes, and those behind "abc" must be
    // zero.
    EXPECT_EQ(std::string_view(clValue.Get<char*>(), 6), "abc\0\0\0"sv);
}

TEST(Any, StepsWrapAndReportOverflow) {
    // The result 1 reports an overflow, but the wrapped value is stored all the same. Type 5
    // reports crossing INT64_MAX and not its step from UINT64_MAX to 0, and type 9 wraps without a
    // report. Type 10 counts in millionths, so one step adds 1000000: from 2^79 - 1 it crosses the
    // sign bit of its ten bytes and turns negative. Infinity cannot grow and reports 1, and type 1
    // cannot step at all and answers 105.
    const struct {
        CAny clBefore;
        bool bUp;
        CAny clAfter;
        int nResult;
        bool bPositive;
    } astCases[] = {
        {clOf<uint8_t>(2, 255), true, clOf<uint8_t>(2, 0), 1, true},
        {clOf<uint32_t>(4, 0), false, clOf(4, UINT32_MAX), 1, true},
        {clOf(5, INT64_MAX), true, clOf(5, INT64_MIN), 1, true},
        {clOf(5, UINT64_MAX), true, clOf<uint64_t>(5, 0), 0, true},
        {clOf<int16_t>(7, 0), false, clOf<int16_t>(7, -1), 0, false},
        {clOf(9, INT64_MAX), true, clOf(9, INT64_MIN), 0, false},
        {clOf(14, INT32_MAX), true, clOf(14, INT32_MIN), 1, true},
        {clOf(15, INT32_MAX), true, clOf(15, INT32_MIN), 1, false},
        {clOf(11, __builtin_inff()), true, clOf(11, __builtin_inff()), 1, true},
        {clOf(12, 0.5), false, clOf(12, -0.5), 0, false},
        {clOf(10, (__int128{1} << 78) + 1), true, clOf(10, (__int128{1} << 78) + 1000001), 0, true},
        {clOf(10, __int128{0}), false, clOf(10, __int128{-1000000}), 0, false},
        {clOf(10, (__int128{1} << 79) - 1), true, clOf(10, (__int128{1} << 79) + 999999), 1, false},
        {clOf(1, 0), true, clOf(1, 0), 105, true},
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(&stCase - astCases);
        CAny clValue = stCase.clBefore;
        EXPECT_EQ(stCase.bUp ? clValue.nIncremente() : clValue.nDecremente(), stCase.nResult);
        EXPECT_EQ(clValue.svGetUtilData(), stCase.clAfter.svGetUtilData());
        EXPECT_EQ(clValue.bIsPositive(), stCase.bPositive);
    }
}

TEST(Any, ReadsAsIntOnlyTheSmallUnflaggedIntegers) {
    // Each row has the type word, the expected return code and the expected integer. Every value
    // starts as eight bytes of 0xFF, which type 2 reads as 255, type 3 as 65535 and the signed
    // types as -1. Types 4, 9 and 15 are refused, and so is type 8 once it carries the null flag.
    const int aanCases[][3] = {{1, 0, -1},  {2, 0, 255}, {3, 0, 65535}, {6, 0, -1},   {7, 0, -1},
                               {14, 0, -1}, {4, 105, 0}, {9, 105, 0},   {15, 105, 0}, {0x108, 105, 0}};
    for (const auto& [nType, nResult, nExpected] : aanCases) {
        CAny clValue = clOf<int64_t>(nType, -1);
        clValue.SetFlags(nType);
        // No row expects 99, so a refused read has to write the 0 itself.
        int nValue = 99;
        EXPECT_EQ(clValue.nGetINT(&nValue), nResult) << nType;
        EXPECT_EQ(nValue, nExpected) << nType;
    }
}

TEST(Any, ADecimalIsCopiedAndTravelsAsEighteenBytes) {
    // Without the machine's factory a decimal cannot be made, and the value would stay empty.
    BindMachine();
    const std::string sForm = "\x05\x02\x85"s + std::string(15, '\xFF');
    CAny clValue, clCopy;
    clValue.Set(type::Decimal, sForm.data(), 18);
    clCopy.nCopy(&clValue);
    const CAny clDuplicate = clValue;
    // Changes the decimal object of the original in place. The copy and the duplicate keep their
    // sign only if each has an object of its own.
    clValue.Get<IDecimal*>()->nSetAbs();
    EXPECT_TRUE(clValue.bIsPositive());
    EXPECT_EQ(sFilled(clCopy, &CAny::nGetUtilDataSize, &CAny::nFillUtilDataBuffer), sForm);
    EXPECT_FALSE(clDuplicate.bIsPositive());
}

TEST(Any, HoldsOneReferenceOnAnObject) {
    const auto pclFirst = MakeRef<CKLMemoImage>(), pclSecond = MakeRef<CKLMemoImage>();
    CAny clValue, clOther;
    clValue.Set(type::MemoImage, pclFirst.get());
    clOther.Set(type::MemoImage, pclSecond.get());
    clOther.nCopy(&clValue);
    // The reference held here and one in each value make three. The second image is back to one
    // because copying over a value releases what it held.
    EXPECT_EQ(pclFirst->dwGetRefCount(), 3u);
    EXPECT_EQ(pclSecond->dwGetRefCount(), 1u);

    // Only counts and never deletes itself, so it can live on the stack. Its count starts at 0 and
    // shows just the references that the values hold.
    struct stObject final : IKLObjetReference {
        int nCount = 0;
        void AddRef() override { ++nCount; }
        void Release() override { --nCount; }
    } stMachineObject;
    clValue.Set(type::Object, &stMachineObject);
    // Setting null does not let go of the object: the duplicate still receives it without a null
    // flag, and the count rises to 2.
    clValue.SetNull();
    clValue.Duplique(&clOther);
    EXPECT_EQ(clOther.wGetTypeWord(), 108);
    EXPECT_EQ(pclFirst->dwGetRefCount(), 1u);
    EXPECT_EQ(stMachineObject.nCount, 2);
    clValue.Vide();
    clOther.Vide();
    EXPECT_EQ(stMachineObject.nCount, 0);
}

TEST(Any, AnArrayOwnsItsElements) {
    const auto pclObject = MakeRef<CKLMemoImage>();
    // The element is built in a block from malloc, which the array takes over. Nothing in the test
    // frees it.
    auto* pclElement = new (std::malloc(sizeof(CAny))) CAny;
    pclElement->Set(type::MemoImage, pclObject.get());
    CAny clArray;
    clArray.Set(type::Array, pclElement);
    CAny clCopy = clArray;
    // One reference is held here, one by the element and one by the element of the copied array,
    // so copying an array copies its elements too.
    EXPECT_EQ(pclObject->dwGetRefCount(), 3u);
    // The source lies inside the array that this assignment destroys. The object must gain its new
    // reference before the element is released.
    clArray = *pclElement;
    clCopy.Vide();
    EXPECT_EQ(clArray.Get<CKLMemoImage*>(), pclObject.get());
    EXPECT_EQ(pclObject->dwGetRefCount(), 2u);
}

TEST(KLMemoImage, AsksItsSupplierUntilItHoldsBytes) {
    const auto pclMemo = MakeRef<CKLMemoImage>();
    pclMemo->SetNomImage("photo.png");
    // Gives the image its own name, which must not be freed before it has been copied.
    pclMemo->SetNomImage(pclMemo->pszNomImage());
    pclMemo->SetLoadType(eLoadFromFile);
    pclMemo->SetLoadType(static_cast<eLOADTYPE>(3));
    // Supplies bytes only when the record number has reached 1. The first fetch comes back empty,
    // the second gets them, and the third must not ask again, which the number still being 1
    // confirms.
    pclMemo->SetCallbackSauveKLBin([](CKLMemoImage* pclAsking) {
        pclAsking->SetNumEnr(pclAsking->llGetNumEnr() + 1);
        if (pclAsking->llGetNumEnr() == 1) pclAsking->SetBinData(CKLBIN("abc", 3));
    });
    for (const char* pszExpected : {"", "abc", "abc"}) EXPECT_EQ(pclMemo->pclGetBinDataEx()->svGetBytes(), pszExpected);
    EXPECT_EQ(pclMemo->llGetNumEnr(), 1);
    EXPECT_STREQ(pclMemo->pszNomImage(), "photo.png");
    EXPECT_TRUE(pclMemo->bBinaireCharge());
}

}  // namespace
