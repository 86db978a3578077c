/*
 * Checks a byte buffer that holds its content plain or coded, that is compressed and enciphered
 * from a chosen first byte on, and turns one form into the other when an access needs it. Put
 * supplies plain bytes and Load coded ones; abyPlain and abyCoded read back either form,
 * converting the buffer itself. Reads and writes share one position. Fixed reference bytes pin the
 * formats, and further tests cover short content, wrong passwords, damaged blocks and short file
 * reads.
 */
#include <gtest/gtest.h>

#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/TString.h"
#include "base/WinTypes.h"
#include "base/XError.h"
#include "base/XFile.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"

namespace {

using eCrypt = eBUFFER_CRYPTMETHOD;
using ePack = eBUFFER_PACKMETHOD;

// Writes at the current position and leaves it behind the data. In the growth test a 1 written
// before stays in front of the 0xFF bytes.
void Put(CRZBuffer& clBuffer, const Bytes& abyData) {
    clBuffer.Set(abyData.data(), static_cast<uint32_t>(abyData.size()));
}

void Load(CRZBuffer& clBuffer, const Bytes& abyCoded) {
    clBuffer.Clear();
    clBuffer.SetCodedData(abyCoded.data(), static_cast<uint32_t>(abyCoded.size()));
    clBuffer.Seek(0);
}

Bytes abyPlain(CRZBuffer& clBuffer) {
    const uint8_t* pbyData = clBuffer.pbyGetUncodedBuffer();
    // The size is read after the pointer was fetched, since the conversion changes it: SampleCoded
    // has 23 bytes, its plain form 24.
    return {pbyData, pbyData + clBuffer.dwGetSizeDirect()};
}

Bytes abyCoded(CRZBuffer& clBuffer) {
    const uint8_t* pbyData = clBuffer.pbyGetCodedBuffer();
    return {pbyData, pbyData + clBuffer.dwGetSizeDirect()};
}

/// Set up as the buffers of the analysis are: four plain bytes, then a compressed and enciphered tail.
struct CCodedBuffer : CRZBuffer {
    explicit CCodedBuffer(const char* pszPassword = "secret", eCrypt eMethod = eCrypt::HomeMade)
        : CRZBuffer(eMethod, ePack::ZLW, 0, 100, pszPassword) {
        DefineFirstCodedByte(4);
    }
};

const Bytes SamplePlain = abyOf("HEADaaaaaaaaaaaaaaaaaaaa");
const Bytes SampleCoded = abyFromHex("48454144 a11239518ca3b792e6835608fb8eaa740ae28d");

TEST(RZBuffer, WritesAndReadsTheReferenceForms) {
    CRZBuffer clInner;
    clInner << uint8_t{0xEE};
    const uint16_t wLength = 3;
    const uint8_t byLength = 4;

    CRZBuffer clBuffer;
    const uint32_t dwCountField = clBuffer.dwReserveNombreElement();
    const uint32_t dwSizeField = clBuffer.nReserveTaillePartie();
    clBuffer << 'x' << uint16_t{0x1234} << int32_t{-2} << int64_t{0x0102030405060708};
    // Fills the reserved field with the number of bytes written since: 1 + 2 + 4 + 8 = 15, the
    // 0f000000 of the expected form.
    clBuffer.SetTaillePartie(dwSizeField);
    clBuffer << 1.0F << -2.0 << RECT{1, 2, 3, -1} << CTString("abc");
    clBuffer.SetString(nullptr);
    // The length cuts the text to abc, behind a two-byte count and with a terminator; in the next
    // call the length 4 exceeds ab, which is padded with zeros.
    clBuffer.SetVXString("abcdef", &wLength, 2, true);
    clBuffer.SetVXString("ab", &byLength, 1, false);
    clInner.SerialiseBuffer(&clBuffer);
    clBuffer.SetNombreElement(dwCountField, 7);
    EXPECT_EQ(
        strHex(abyPlain(clBuffer)),
        strHex(abyFromHex("07000000 0f000000 78 3412 feffffff 0807060504030201 0000803f 00000000000000c0 "
                          "01000000 02000000 03000000 ffffffff 61626300 00 0300 61626300 04 61620000 01000000 ee")));

    clBuffer.Seek(8);
    EXPECT_EQ(clBuffer.czGetXCHAR(), 'x');
    EXPECT_EQ(clBuffer.Read<uint16_t>(), 0x1234);
    EXPECT_EQ(clBuffer.Read<int32_t>(), -2);
    EXPECT_EQ(clBuffer.Read<int64_t>(), 0x0102030405060708);
    float fValue = 0;
    double dValue = 0;
    RECT stRect{};
    CTString clText;
    clBuffer >> fValue >> dValue >> stRect >> clText;
    EXPECT_EQ(std::tuple(fValue, dValue, stRect.top, stRect.bottom), std::tuple(1.0F, -2.0, 2, -1));
    EXPECT_STREQ(clText.pszGet(), "abc");
    EXPECT_STREQ(clBuffer.pszGetString(), "");
    char szText[4];
    uint16_t wRead = 0;
    clBuffer.GetVXString(szText, sizeof szText, &wRead, 2, true);
    EXPECT_STREQ(szText, "abc");
    clBuffer.GetVXString(szText, sizeof szText, &wRead, 1, false);
    EXPECT_STREQ(szText, "ab");
    EXPECT_EQ(wRead, 4);
    Put(clInner, abyOf("former content"));
    clBuffer.DeserialiseBuffer(&clInner);
    EXPECT_EQ(clInner.dwGetPos(), 0U);
    EXPECT_EQ(abyPlain(clInner), Bytes{0xEE});
    EXPECT_TRUE(clBuffer.bEndOfBuffer());
}

TEST(RZBuffer, AnExtractionPastTheEndThrowsAndMovesNothing) {
    char szText[300];
    uint32_t dwLength = 0;
    RECT stRect;
    CTString clText;
    CRZBuffer clOther;
    CRZBuffer clBuffer;
    // The counts ffffffff and fdffffff would wrap round 32 bits once the terminator or the field's
    // own four bytes were added, and so pass an end check made on the sum. In the second
    // GetVXString case the content is complete, but three bytes cannot take three letters and a
    // terminator.
    const std::pair<const char*, std::function<void()>> aCases[] = {
        {"010203", [&] { clBuffer >> dwLength; }},
        {"010000000200000003000000", [&] { clBuffer >> stRect; }},
        {"616263", [&] { clBuffer >> clText; }},
        {"6162", [&] { clBuffer.xGet(szText, 3); }},
        {"03 616263", [&] { clBuffer.GetVXString(szText, sizeof szText, &dwLength, 1, true); }},
        {"03 61626300", [&] { clBuffer.GetVXString(szText, 3, &dwLength, 1, true); }},
        {"ffffffff 61", [&] { clBuffer.GetVXString(szText, sizeof szText, &dwLength, 4, true); }},
        {"fdffffff 61", [&] { clBuffer.DeserialiseBuffer(&clOther); }},
        {"6162", [&] { clBuffer.MoveData(0, 1, 2); }},
        {"6162", [&] { clBuffer.SetNombreElement(0, 1); }},
        {"6162", [&] { clBuffer.Seek(-3, eBUFFER_SEEK::End); }},
    };
    for (const auto& [pszContent, fnExtract] : aCases) {
        Load(clBuffer, abyFromHex(pszContent));
        try {
            fnExtract();
            ADD_FAILURE() << pszContent;
        } catch (const CXError& clError) {
            EXPECT_EQ(clError.nGetUserErrorCode(), 72326U);
        }
        EXPECT_EQ(clBuffer.dwGetPos(), 0U) << pszContent;
    }
    EXPECT_EQ(dwLength, 0U);
}

TEST(RZBuffer, TheLenientReadsStopAtTheEnd) {
    CRZBuffer clBuffer;
    Put(clBuffer, abyFromHex("6162636465 00"));
    // Cuts off the final zero, so the text has no terminator left and pszGetString gives null
    // without moving.
    clBuffer.SetSize(5);
    ASSERT_EQ(clBuffer.dwGetPos(), 0U);
    EXPECT_EQ(clBuffer.pszGetString(), nullptr);
    char szText[9] = "";
    clBuffer.Get(szText, 8);
    EXPECT_STREQ(szText, "");
    EXPECT_TRUE(clBuffer.bEndOfBuffer(6));
    EXPECT_FALSE(clBuffer.bEndOfBuffer(5));

    CRZBuffer clTarget;
    // Five bytes are left, so asking for six writes six zeros and leaves the source in place;
    // asking for two then copies 61 and 62.
    clTarget.Set(&clBuffer, 6);
    clTarget.Set(&clBuffer, 2);
    EXPECT_EQ(abyPlain(clTarget), abyFromHex("000000000000 6162"));
    EXPECT_EQ(clBuffer.dwGet(szText, 8), 3U);
    EXPECT_STREQ(szText, "cde");
}

TEST(RZBuffer, GrowthAddsZerosAndNeverFormerContent) {
    CRZBuffer clBuffer(3);
    clBuffer << uint8_t{1};
    EXPECT_EQ(abyPlain(clBuffer), abyFromHex("010000"));
    Put(clBuffer, Bytes(50, 0xFF));
    clBuffer.SetUsedSize(2);
    // This seek stops at the used size, 2, whereas the next one goes two past the end, to 4.
    // MoveData to offset 6 ends at 8, and the bytes between must be zeros although 0xFF stood
    // there.
    clBuffer.SeekNoResize(10, eBUFFER_SEEK::Current);
    EXPECT_EQ(clBuffer.dwGetPos(), 2U);
    clBuffer.Seek(2, eBUFFER_SEEK::End);
    clBuffer.SetSize(5);
    clBuffer.MoveData(6, 0, 2);
    EXPECT_EQ(abyPlain(clBuffer), abyFromHex("01ff 00000000 01ff"));
    EXPECT_EQ(clBuffer.dwGetPos(), 0U);

    Put(clBuffer, abyNoise(100000));
    clBuffer.SetSize(10);
    // Shrinking keeps the first ten bytes and gives memory back.
    EXPECT_EQ(abyPlain(clBuffer), abyNoise(10));
    EXPECT_LT(clBuffer.dwSizeof(), 1000U);
}

TEST(RZBuffer, CodesItsTailIntoTheReferenceBytes) {
    CCodedBuffer clBuffer;
    Put(clBuffer, SamplePlain);
    EXPECT_EQ(abyCoded(clBuffer), SampleCoded);
    // The buffer turns plain again for the write, and its position is still the end of the plain
    // content.
    clBuffer << 'z';
    EXPECT_EQ(abyPlain(clBuffer), abyOf("HEADaaaaaaaaaaaaaaaaaaaaz"));

    CCodedBuffer clShort("secret", eCrypt::RC5Rounds16);
    Put(clShort, abyOf("HEADabc"));
    // From here the coded bytes count as the content: the plain getter returns them as they are,
    // and the coded getter does not code them a second time.
    clShort.ForceCode();
    EXPECT_EQ(abyPlain(clShort), abyFromHex("48454144 cbeab3f562fbc188"));
    EXPECT_EQ(abyCoded(clShort), abyFromHex("48454144 cbeab3f562fbc188"));
}

TEST(RZBuffer, DecodesOnlyForAnAccessThatReachesTheTail) {
    CCodedBuffer clBuffer;
    Load(clBuffer, SampleCoded);
    // Two letters and a terminator fill the first three of the four plain bytes, so the coded tail
    // is not touched; reading D at offset 3 does not reach it either.
    clBuffer << CTString("ab");
    clBuffer.Seek(0);
    EXPECT_STREQ(clBuffer.pszGetString(), "ab");
    EXPECT_FALSE(clBuffer.bEndOfBuffer());
    EXPECT_EQ(clBuffer.czGetXCHAR(), 'D');
    clBuffer.SetCryptMethod(eCrypt::HomeMade);
    clBuffer.SetCryptKey(clBuffer.pGetCryptKey());
    EXPECT_TRUE(clBuffer.bIsCoded());
    EXPECT_EQ(clBuffer.czGetXCHAR(), 'a');

    // The coded form is one byte shorter than the plain one, by which sizes and positions go.
    Load(clBuffer, SampleCoded);
    EXPECT_FALSE(clBuffer.bEndOfBuffer(24));
    Load(clBuffer, SampleCoded);
    clBuffer.Seek(0, eBUFFER_SEEK::End);
    EXPECT_EQ(clBuffer.dwGetPos(), 24U);
    Load(clBuffer, SampleCoded);
    clBuffer.Seek(24);
    EXPECT_EQ(abyPlain(clBuffer), SamplePlain);
}

TEST(RZBuffer, SettersKeepTheContentAndChangersRedeclareIt) {
    const CryptKey abyKey = {9};
    CCodedBuffer clBuffer;
    // The changes add up, since the content is loaded just once. SetCryptMethod(None) stands last
    // because without a cipher a new password or key would leave the coded form as it was.
    // ChangeFirstCodedByte keeps the content too, in spite of its prefix.
    const std::function<void()> afnSetters[] = {
        [&] { clBuffer.SetPassword("other"); },       [&] { clBuffer.SetCryptKey(&abyKey); },
        [&] { clBuffer.ChangeFirstCodedByte(1); },    [&] { clBuffer.SetCryptMethod(eCrypt::RC5Rounds12); },
        [&] { clBuffer.SetPackMethod(ePack::None); }, [&] { clBuffer.SetCryptMethod(eCrypt::None); },
    };
    Load(clBuffer, SampleCoded);
    for (const auto& fnSet : afnSetters) {
        const Bytes abyBefore = abyCoded(clBuffer);
        fnSet();
        EXPECT_NE(abyCoded(clBuffer), abyBefore);
        EXPECT_EQ(abyPlain(clBuffer), SamplePlain);
    }
    EXPECT_THROW(clBuffer.SetCryptMethod(eCrypt{4}), CXError);

    CRZBuffer clRaw;
    Put(clRaw, SampleCoded);
    clRaw.DefineFirstCodedByte(4);
    // With true the present bytes are declared to be coded already, so they are not converted;
    // plain access then decodes them.
    clRaw.ChangeCryptMethod(eCrypt::HomeMade, true);
    clRaw.ChangePackMethod(ePack::ZLW, true);
    clRaw.ChangePassword("secret");
    EXPECT_EQ(abyPlain(clRaw), SamplePlain);
}

TEST(RZBuffer, ACopyIsPlainAndHasTheSameMethodsAndKey) {
    CCodedBuffer clSource;
    Load(clSource, SampleCoded);
    CRZBuffer clCopy(clSource);
    CCodedBuffer clAssigned("other", eCrypt::RC5Rounds12);
    Put(clAssigned, abyNoise(500));
    clAssigned = clSource;
    for (CRZBuffer* pclCopy : std::initializer_list<CRZBuffer*>{&clCopy, &clAssigned}) {
        EXPECT_EQ(abyPlain(*pclCopy), SamplePlain);
        pclCopy->DefineFirstCodedByte(4);
        EXPECT_EQ(abyCoded(*pclCopy), SampleCoded);
    }
}

TEST(RZBuffer, TheDefaultKeyComesFromThePassPhraseSetting) {
    CRZBuffer clBuffer;
    clBuffer.SetCryptMethod(eCrypt::HomeMade);
    EXPECT_EQ(strHex(*clBuffer.pGetCryptKey()), "0cf2b01425ccf6d5bdcaf5c58f2e0868");
    clBuffer.SetCryptMethod(eCrypt::RC5Rounds16);
    // The same pass phrase gives another key for another cipher.
    EXPECT_EQ(strHex(*clBuffer.pGetCryptKey()), "772da823d93cd63d2c37530549f852bf");

    CRZBuffer::SetDefaultPassPhrase("secret");
    // The default is static and reaches later buffers, so it must be reset even when an exception
    // leaves the test early.
    const ScopeExit clRestore([] { CRZBuffer::SetDefaultPassPhrase(nullptr); });
    // A null password selects the default pass phrase.
    CCodedBuffer clDefault(nullptr);
    Load(clDefault, SampleCoded);
    EXPECT_EQ(abyPlain(clDefault), SamplePlain);
}

TEST(RZBuffer, AnUndecodableTailIsRefusedUntilItIsReplacedOrRedeclared) {
    CCodedBuffer clBuffer("wrong");
    Load(clBuffer, SampleCoded);
    EXPECT_FALSE(clBuffer.bDecode());
    // The four plain bytes stay readable; the refusal begins with the first coded one, for writes
    // as well.
    EXPECT_EQ(clBuffer.Read<uint32_t>(), 0x44414548U);
    EXPECT_THROW(clBuffer.czGetXCHAR(), CXError);
    EXPECT_THROW(clBuffer << 'x', CXError);
    EXPECT_TRUE(clBuffer.bEndOfBuffer());
    clBuffer.ChangePassword("secret");
    EXPECT_EQ(abyPlain(clBuffer), SamplePlain);

    Load(clBuffer, abyNoise(30));
    // The setter itself does not throw here; the refusal shows at the next plain access.
    clBuffer.SetPackMethod(ePack::None);
    EXPECT_THROW(clBuffer.pbyGetUncodedBuffer(), CXError);
    clBuffer.SetPackMethod(ePack::ZLW);
    Load(clBuffer, SampleCoded);
    EXPECT_EQ(abyPlain(clBuffer), SamplePlain);
}

TEST(RZBuffer, TruncatedAndRandomBlocksFailWithoutGrowing) {
    CRZBuffer clBuffer(ePack::ZLW, 0, 100);
    Put(clBuffer, abyNoise(300, 3));
    Bytes abyBlock = abyCoded(clBuffer);
    std::vector<Bytes> aabyBad = {abyFromHex("02 03000000 01000000 0000 620202"), abyFromHex("00 f0ffffff 00"),
                                  abyFromHex("02 00000000 00000000 0000"),
                                  abyFromHex("04 02000000 f0ffffff 0000 6202")};
    for (uint32_t dwSize = 1; dwSize < abyBlock.size(); ++dwSize) {
        aabyBad.emplace_back(abyBlock.begin(), abyBlock.begin() + dwSize);
        aabyBad.push_back(abyNoise(dwSize, 256, dwSize));
        // Alternates the first byte between 4 for odd sizes and 0 for even ones; both also start
        // blocks of the list above.
        aabyBad.back()[0] = dwSize % 2 * 4;
    }
    for (const Bytes& abyBad : aabyBad) {
        Load(clBuffer, abyBad);
        ASSERT_FALSE(clBuffer.bDecode()) << strHex(abyBad);
        // A failed decoding must leave the coded bytes untouched.
        ASSERT_EQ(abyCoded(clBuffer), abyBad);
    }

    // Nine zeros after a complete block are ignored.
    abyBlock.resize(abyBlock.size() + 9);
    Load(clBuffer, abyBlock);
    EXPECT_EQ(abyPlain(clBuffer), abyNoise(300, 3));
}

TEST(RZBuffer, FilesHoldTheCodedForm) {
    const CTempFolder clFolder;
    CXFile clFile;
    clFile.xOpen(clFolder.sPath("coded").c_str(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    CCodedBuffer clBuffer;
    Put(clBuffer, SamplePlain);
    clBuffer.xToFile(&clFile);
    clBuffer.xToFile(&clFile, 100, nullptr);
    Bytes abyStored(23);
    clFile.xRead(100, abyStored.data(), 23, nullptr);
    EXPECT_EQ(abyStored, SampleCoded);

    uint32_t dwRead = 0;
    CCodedBuffer clWhole;
    // Here 500 is the most to read and 100 the offset. With dwRead given, the short count of 23 is
    // accepted; with null the call throws and leaves the buffer empty.
    clWhole.xSetAllFromFile(&clFile, 500, 100, &dwRead);
    EXPECT_EQ(dwRead, 23U);
    EXPECT_EQ(abyPlain(clWhole), SamplePlain);
    EXPECT_THROW(clWhole.xSetAllFromFile(&clFile, 500, 100, nullptr), CXError);
    EXPECT_EQ(clWhole.dwGetSizeDirect(), 0U);

    CCodedBuffer clPieces;
    clPieces.xSetFromFile(&clFile, 10, 100, nullptr);
    // Goes on where the file stands, at 110, and reads the other 13 bytes; decoding waits until
    // the plain form is asked for.
    clPieces.xSetFromFile(&clFile, 500, &dwRead);
    EXPECT_EQ(clPieces.dwGetPos(), 23U);
    EXPECT_EQ(abyPlain(clPieces), SamplePlain);
}

}  // namespace
