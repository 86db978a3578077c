/*
 * Pins down the bytes of a record, in memory and in a file, then its cloning and its cached key
 * values. An image is a state byte, a two-byte version, a four-byte time, one further byte, a
 * bitmap of defined values and the values themselves. The file tests share a fixture that places
 * record 7 at offset 5, and they look at the raw bytes as well as reading through the record. The
 * last test counts key computations through a derived class to show when a kept value is used
 * again.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "DescribedItems.h"
#include "base/XFile.h"
#include "items/RecordGeneric.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "support/TempFolder.h"
#include "values/Any.h"

namespace {

std::string strImage(const CRecord& clRecord) {
    return strHex({clRecord.pGetBuffer(), clRecord.nGetSizeOnDisk()});
}

TEST(Record, TheImageIsHeaderBitmapAndValues) {
    // Three bytes of values are asked for but eight are held, so the image is 9 + 8 = 17 bytes
    // long.
    EXPECT_EQ(strImage(CRecordVX(3, 8, 0)), strTight("00 0000 00000000 00 ff 0000000000000000"));

    CRecordVX clRecord(9, 9, 0);
    std::memset(clRecord[0], 0x11, 9);
    clRecord.SetAsIndexed();
    clRecord.SetAsInTransaction();
    clRecord.SetVersion(0x0102);
    clRecord.SetTime(-2);
    // Bits run from the top of each byte: rank 1 clears 0x40 and leaves BF, while rank 8 opens the
    // second byte and clears 0x80, leaving 7F. Making a value undefined also zeroes its bytes.
    for (const uint32_t nRank : {1, 8})
        clRecord.vItemValueDefined(pclComplete("A", eVXTYPES::I1, 0, nRank, nRank).get(), false, -1);
    EXPECT_EQ(strImage(clRecord), strTight("30 0201 feffffff 00 bf7f 110011111111111100"));

    // Writing a value marks it as defined again, so 7F returns to FF.
    pclComplete("A", eVXTYPES::I1, 0, 8, 8)->xSetValueFromString(&clRecord, "5", 0);
    EXPECT_EQ(strImage(clRecord), strTight("30 0201 feffffff 00 bfff 110011111111111105"));
}

class RecordFile : public testing::Test {
protected:
    // Not zero, so that an access that ignored the record's offset would miss the image.
    static constexpr int64_t oPlace = 5;

    void SetUp() override {
        m_clFile.xOpen(m_clFolder.sPath("t.fic").c_str(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
        // The record keeps pointers to the file and the buffer, both of which are members declared
        // before it and so outlive it.
        m_clRecord.SetFile(&m_clFile, &m_clBuffer);
        m_clRecord.SetOffset(oPlace);
        m_clRecord.SetRecNum(7);
    }

    // Reads straight from the file, past m_clBuffer, so enciphered bytes show as they are stored.
    Bytes abyInFile() {
        Bytes abyImage(m_clRecord.nGetSizeOnDisk());
        m_clFile.xRead(oPlace, abyImage.data(), static_cast<uint32_t>(abyImage.size()));
        return abyImage;
    }

    // Declared first and so destroyed last, after the file that lies in it.
    CTempFolder m_clFolder;
    CXFile m_clFile;
    CRZBuffer m_clBuffer;
    CRecordVX m_clRecord{8, 1, 0};
};

TEST_F(RecordFile, WritesAreStampedAndHeaderWritesLeaveTheValues) {
    // The highest version, so that stamping has to wrap round. Four writes that each added one
    // would end at 3; reading back 1 shows that not all of them do.
    m_clRecord.SetVersion(65535);
    *m_clRecord[0] = 1;
    m_clRecord.xWrite();
    *m_clRecord[0] = 2;
    m_clRecord.xWriteHeaderAsIndexed();
    m_clRecord.xWriteHeaderAsIndexed();
    m_clRecord.xWriteHeaderNoVersion();

    // Replaces the 2 in memory by what the file holds, which is the 1 of the only full write.
    m_clRecord.xRead(oPlace, nullptr);
    EXPECT_EQ(m_clRecord.nGetVersion(), 1);
    EXPECT_NEAR(m_clRecord.lGetTime(), std::time(nullptr), 60);
    EXPECT_EQ(m_clRecord.byGetState(), 0x10);
    EXPECT_EQ(*m_clRecord[0], 1);
    // The file ends at 5 + 17 = 22. A read from 6 lacks one byte and a read from 22 lacks them
    // all; both must throw.
    EXPECT_THROW(m_clRecord.xRead(oPlace + 1, nullptr), CXException_EOF);
    EXPECT_THROW(m_clRecord.xRead(oPlace + 17, nullptr), CXException_EOF);
}

TEST_F(RecordFile, OnlyTheValuesAreEnciphered) {
    m_clBuffer.SetCryptMethod(eBUFFER_CRYPTMETHOD::RC5Rounds12);
    // Ciphering starts after the header, so the state byte stays legible in the file while the
    // values from byte 9 on do not.
    m_clBuffer.DefineFirstCodedByte(m_clRecord.nGetHeaderSize());
    std::memcpy(m_clRecord[0], "secretly", 8);
    m_clRecord.xWrite();
    m_clRecord.xWriteCrossed(true);
    EXPECT_EQ(abyInFile()[0], 0x40);
    EXPECT_NE(std::memcmp(&abyInFile()[9], "secretly", 8), 0);

    // Clears the memory so that what is found afterwards can only come from the file.
    std::memset(m_clRecord.pGetBuffer(), 0, 17);
    m_clRecord.xReadHeader(oPlace, nullptr);
    EXPECT_TRUE(m_clRecord.bIsCrossed());
    m_clRecord.xRead(oPlace, nullptr);
    EXPECT_EQ(std::memcmp(m_clRecord[0], "secretly", 8), 0);
}

TEST_F(RecordFile, TheRepairingReadMendsHeadersAndChainsDeletedRecords) {
    // Three outcomes can be told apart by the version, which starts at 4. It stays 4 when nothing
    // is mended, becomes 5 when the header is mended or the record is chained as it stands, and
    // becomes 1, with an empty bitmap, when a record is turned into a deleted one.
    const struct {
        uint8_t byState;
        bool bAsDeleted, bKeep;
        uint8_t byRepaired, byVersion, byBitmap;
        bool bChained;
    } astCases[] = {
        {0x10, true, true, 0x10, 4, 0xFF, false},  {0xC0, false, false, 0xC0, 4, 0xFF, false},
        {0xE0, false, true, 0x40, 5, 0xFF, false}, {0xC0, true, false, 0x80, 1, 0x00, true},
        {0x01, true, false, 0x80, 1, 0x00, true},  {0x11, true, true, 0x10, 5, 0xFF, false},
        {0x90, false, true, 0x80, 5, 0xFF, true},  {0x80, false, false, 0x80, 5, 0xFF, true},
        {0xA0, true, true, 0xA0, 4, 0xFF, false},
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(int{stCase.byState});
        Bytes abyImage = abyFromHex("00 0400 00000000 00 ff 6300000000000000");
        abyImage[0] = stCase.byState;
        m_clFile.xWrite(oPlace, abyImage.data(), 17);

        int64_t llFirstDeleted = 3;
        // Chaining puts the record at the head of the list of deleted ones: the old head 3 goes
        // into its first value bytes, and llFirstDeleted becomes its own number, 7.
        m_clRecord.xReadAndCorrectRecord(oPlace, &llFirstDeleted, stCase.bAsDeleted, stCase.bKeep, nullptr);
        abyImage = abyInFile();
        EXPECT_EQ(abyImage[0], stCase.byRepaired);
        EXPECT_EQ(abyImage[1], stCase.byVersion);
        EXPECT_EQ(abyImage[8], stCase.byBitmap);
        EXPECT_EQ(abyImage[9], stCase.bChained ? 3 : 0x63);
        EXPECT_EQ(llFirstDeleted, stCase.bChained ? 7 : 3);
    }
}

TEST(Record, ACloneTakesWhatItsOptionsName) {
    CRecordGeneric clSource(8, 1);
    clSource.SetAsCrossed();
    clSource.SetRecNum(4);
    clSource.SetOriginalRecNum(9);
    *clSource[0] = 1;
    clSource.SetMemo(1, new CMemoVXText);
    clSource.pclGetMemo(1)->SetData("memo", 4);
    clSource.SetUserDataDefined(1);

    // Without options the clone has the sizes, the state 40 and the original record number, but
    // neither values, record number nor memos.
    const auto pclBare = CRef<CRecordGeneric>::Share(clSource.vxpclGetClone(0));
    EXPECT_EQ(strImage(*pclBare), strTight("40 0000 00000000 00 ff 0000000000000000"));
    EXPECT_EQ(pclBare->llGetRecNum(), -1);
    EXPECT_EQ(pclBare->llGetOriginalRecNum(), 9);
    EXPECT_EQ(pclBare->nGetTabMemoSize(), 0u);

    // A memo the source does not have, there to show that a full clone removes what it finds in
    // the target.
    pclBare->SetMemo(2, new CMemoVXText);
    pclBare->vxClone(&clSource, recordclone::All);
    // Gives the clone another version and time, which must not count as a difference of content.
    pclBare->Stamp();
    EXPECT_TRUE(pclBare->bSameContent(&clSource, true));
    EXPECT_EQ(pclBare->llGetRecNum(), 4);
    EXPECT_NE(pclBare->pclGetMemo(1), clSource.pclGetMemo(1));
    EXPECT_EQ(pclBare->pclGetMemo(1)->xdwGetSize(), 4u);
    EXPECT_TRUE(pclBare->bUserDataDefined(1));
    EXPECT_EQ(pclBare->pclGetMemo(2), nullptr);

    // Kept before the call, because CopyMemo moves the object itself and empties the slot of the
    // source, unlike the clone, which made a second one.
    const CMemo* pclMoved = clSource.pclGetMemo(1);
    pclBare->CopyMemo(&clSource, 1, 0);
    // Slot 3 of the source is empty, and copying it empties slot 1 of the target.
    pclBare->CopyMemo(&clSource, 3, 1);
    EXPECT_EQ(pclBare->pclGetMemo(0), pclMoved);
    EXPECT_FALSE(clSource.bMemoDefined(1) || pclBare->bMemoDefined(1));
}

TEST(Record, ACloneKeepsWholeImagesOfAnySizeAfterTheOneItWasMadeWith) {
    CRecordGeneric clSmall(8, 1);
    *clSmall[0] = 7;
    CRecordGeneric clLarge(40, 3);
    *clLarge[39] = 9;
    const auto pclClone = CRef<CRecordGeneric>::Share(clSmall.vxpclGetClone(recordclone::All));
    EXPECT_EQ(strImage(*pclClone), strImage(clSmall));
    // Grows, shrinks and grows again, since a size kept from an earlier image would show in the
    // bytes compared.
    for (const CRecordGeneric* pclSource : {&clLarge, &clSmall, &clLarge}) {
        CRZBuffer clForm;
        pclSource->bSerialize(&clForm, 0);
        // Two hex digits are one byte: the leading byte of the form is dropped, as bDeserialize
        // expects what follows it.
        Bytes abyBody = abyFromHex(strHexOf(clForm).substr(2));
        CBufferOf clBody(abyBody);
        ASSERT_TRUE(pclClone->bDeserialize(&clBody, 0));
        EXPECT_EQ(strImage(*pclClone), strImage(*pclSource));
    }
}

/// Its key values are the first byte of the item.
class CCountingRecord : public CRecordVX {
public:
    using CRecordVX::CRecordVX;
    mutable int m_nComputed = 0;

private:
    // Allocates only when there is no buffer yet, so a key computed again keeps its address. The
    // counter is mutable because this method is const.
    void _vxCalculateKeyValue(const CDataAccess*, const CItem* pclItem, void** ppKey) const override {
        if (!*ppKey) *ppKey = XXMALLOC_pNew_(1);
        *static_cast<uint8_t*>(*ppKey) = *(*this)[pclItem->nGetOffset()];
        ++m_nComputed;
    }
};

TEST(Record, EachKeyKeepsItsOwnValueUntilAWrite) {
    CCountingRecord clRecord(8, 2, 0);
    const auto pclFirst = pclComplete("A", eVXTYPES::I1, 0, 0, 0);
    const auto pclSecond = pclComplete("B", eVXTYPES::I1, 0, 1, 1);
    // The item is not a key yet, so there is no value to give.
    EXPECT_EQ(clRecord.vxpGetKeyValue(nullptr, pclFirst.get()), nullptr);
    pclFirst->SetUnique(true);
    pclSecond->SetUnique(true);
    pclFirst->xSetValueFromString(&clRecord, "1", 0);
    pclSecond->xSetValueFromString(&clRecord, "2", 0);

    const uint8_t* pbyFirst = clRecord.vxpGetKeyValue(nullptr, pclFirst.get());
    EXPECT_EQ(*clRecord.vxpGetKeyValue(nullptr, pclSecond.get()), 2);
    // Asking for the second key in between must not disturb the first: same address, same value
    // and no third computation.
    EXPECT_EQ(clRecord.vxpGetKeyValue(nullptr, pclFirst.get()), pbyFirst);
    EXPECT_EQ(*pbyFirst, 1);
    EXPECT_EQ(clRecord.m_nComputed, 2);

    // Also a write through another description of the same item.
    pclComplete("A", eVXTYPES::I1)->xSetValueFromString(&clRecord, "3", 0);
    EXPECT_EQ(*clRecord.vxpGetKeyValue(nullptr, pclFirst.get()), 3);

    const auto pclComposite = pclCompose({pclFirst.get(), pclSecond.get()}, 2);
    // A composite key is computed at each call, not kept: two computations so far, one after the
    // write and two here make 5.
    clRecord.vxpGetKeyValue(nullptr, pclComposite.get());
    clRecord.vxpGetKeyValue(nullptr, pclComposite.get());
    EXPECT_EQ(clRecord.m_nComputed, 5);
}

}  // namespace
