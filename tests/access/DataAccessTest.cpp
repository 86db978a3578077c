// What only the engine or the SQL library asks of a data access: its critical section, the browse over the groups of
// an SQL filter, the client/server form of its state, the restore of a record from a transaction and the caller's
// record buffer. On an access to a file of an analysis.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "access/TableAccess.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/XError.h"
#include "context/Context.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// Gives the transfer through a caller's buffer, which the accesses to other tables than local files use.
class CBufferAccess final : public CTableAccess {
public:
    using CDataAccess::_xUpdateRecordFromRZVXGeneric;
    using CDataAccess::_xUpdateRecordToRZVXGeneric;
    using CTableAccess::CTableAccess;
};

// Takes the size from the buffer, since a form holds zero bytes that would cut a C string short.
std::string sBytesOf(CRZBuffer& clBuffer) {
    return {reinterpret_cast<const char*>(clBuffer.pbyGetUncodedBuffer()), clBuffer.dwGetUncodedSize()};
}

// Writes each word low byte first, so 3 becomes 03 00 00 00. The expected forms are built from
// this.
std::string sWords(std::initializer_list<uint32_t> adwWords) {
    std::string sBytes;
    for (const uint32_t dwWord : adwWords)
        for (int nShift = 0; nShift < 32; nShift += 8) sBytes += static_cast<char>(dwWord >> nShift);
    return sBytes;
}

/// One range of values, in key form.
class CRange final : public ISQLBound {
public:
    CRange(CAny clMin, CAny clMax) : m_clMin(std::move(clMin)), m_clMax(std::move(clMax)) {}
    // The bounds are handed out as pointers into this object, so they are valid as long as the
    // filter that holds the range.
    CAny* pclGetMin() override { return &m_clMin; }
    CAny* pclGetMax() override { return &m_clMax; }
    bool bIncludeMin() const override { return true; }
    bool bIncludeMax() const override { return true; }

private:
    CAny m_clMin;
    CAny m_clMax;
};

/// What the SQL library would make of "Id BETWEEN a AND b OR ...": one group of one range for each alternative. The
/// groups that are said to be empty can satisfy no record.
class CGroupsFilter final : public ISQLFilter {
public:
    CGroupsFilter(std::vector<CRange> aclRanges, std::set<int> anEmpty)
        : m_aclRanges(std::move(aclRanges)), m_anEmpty(std::move(anEmpty)) {}

    const char* pszGetParseItem() const override { return "Id"; }
    _eVORDER eGetParseOrder() const override { return _eVORDER::Ascending; }
    // The span covers a single pointer, the member m_piCurrent, which is set again at each call. A
    // span from an earlier call therefore shows the range of the latest one. There must be at
    // least one range, which the filters of the join test do not have, so they are not browsed.
    std::span<ISQLBound* const> clGetBounds() override {
        m_piCurrent = &m_aclRanges[m_nGroup];
        return {&m_piCurrent, 1};
    }
    bool bNeedRecCount() const override { return true; }
    int nGetNumGroups() const override { return static_cast<int>(m_aclRanges.size()); }
    int nGetCurrentGroup() const override { return m_nGroup; }
    bool bHasConditions() const override { return false; }
    void xFirstGroup() override { m_nGroup = 0; }
    void xLastGroup() override { m_nGroup = nGetNumGroups() - 1; }
    // The increment can serve as the result because the new index is at least 1 and so counts as
    // true.
    bool xbNextGroup() override { return m_nGroup + 1 < nGetNumGroups() && ++m_nGroup; }
    // Here the new index can be 0, which would read as false, so the comma expression gives true
    // explicitly. From group 1 the call moves to group 0 and still reports success.
    bool xbPreviousGroup() override { return m_nGroup > 0 && (--m_nGroup, true); }
    void xReset() override { m_nGroup = 0; }
    // The answer concerns the current group alone. In the browse test group 1 is the empty one,
    // and its range must be passed over though the file has records in it.
    bool bNoRecordMatch() const override { return m_anEmpty.contains(m_nGroup); }
    // The ranges hold exactly the records that match.
    bool xbEvaluate() override { return true; }

    void xAddCondition(const CAUStringManip&) override {}
    void xAddBounds(const char*, const CAny*, bool, const CAny*, bool, const CAUStringManip&) override {}
    void xActivateItem(const char*, bool) override {}
    int32_t xnSavePosition() override { return 0; }
    void xRestorePosition(int32_t, bool) override {}
    void AddRefPosition(int32_t) override {}
    void xSetLeftParseKey(const char*) override {}
    bool xbCarryBound(ISQLFilter*, const CAny*, int32_t*) override { return false; }
    void FreePosition(int32_t) override {}
    ISQLFilter* vxpiCopyContext(CHashTableBounce*, ICopyContextInfo*, uint32_t) override { return nullptr; }
    void xCopyPosition(CHashTableBounce*, ICopyContextInfo*, ISQLFilter*, int32_t) override {}
    void xGetCondition(CKLDSTR*) const override {}
    // Decides whether the filter can stand in as the left filter of a join. It is false for a real
    // access until SetReads has named one.
    bool bUsesDataAccess(const IDataAccess* piAccess) const override { return piAccess == m_piReads; }
    void SetReads(const IDataAccess* piAccess) { m_piReads = piAccess; }

private:
    std::vector<CRange> m_aclRanges;
    std::set<int> m_anEmpty;
    int m_nGroup = 0;
    ISQLBound* m_piCurrent = nullptr;
    const IDataAccess* m_piReads = nullptr;
};

struct DataAccess : testing::Test {
    // Writes an analysis with one table, opens it, and directs its data files to the temporary
    // folder before asking for the access. The tests depend on the layout: a unique 8-byte Id, a
    // text Name of 8, then two memos, Photo at index 0 and Note at index 1.
    DataAccess() {
        using enum eVXTYPES;
        xWriteAnalysis(
            sAnalysis.c_str(),
            {.sName = "Shop",
             .sGUID = "0123456789ABCDEF0123456789ABCDEF",
             .astFiles = {
                 {.sName = "Customer",
                  .astItems = {
                      {"Id", I8, 0, keyword::Unique}, {"Name", Text, 8}, {"Photo", BinaryMemo}, {"Note", TextMemo}}}}});
        CTableManager* pclManager = clEngine.xpclGetContext()->pclGetTableManager();
        pclManager->xOpenAnalysis(sAnalysis.c_str(), nullptr, nullptr, nullptr);
        pclManager->xVChangeRep("*", clFolder.sPath().c_str());
        pclAccess = pclManager->xpclGetUserDataAccess("Customer");
    }

    std::string sFormOf(uint32_t dwFields) {
        CRZBuffer clBuffer;
        // The bases own part of the form, which every kind of access writes within its own.
        EXPECT_TRUE(pclAccess->CDataAccess::bSerialize(&clBuffer, dwFields));
        return sBytesOf(clBuffer);
    }

    // Reading starts at offset 0, with the word that tells which fields follow. The qualified call
    // reads the part of the form that CDataAccess itself owns, as sFormOf writes it.
    bool bRead(const std::string& sForm) {
        CRZBuffer clBuffer;
        clBuffer.Set(sForm.data(), static_cast<uint32_t>(sForm.size()));
        clBuffer.Seek(0);
        return pclAccess->CDataAccess::bDeserialize(&clBuffer, 0);
    }

    // The order of these members matters. The analysis path is made from the folder, and the
    // engine, declared after both, is destroyed before the folder whose files it uses.
    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    CTestEngine clEngine;
    CDataAccess* pclAccess = nullptr;
};

}  // namespace

TEST_F(DataAccess, TheFieldsAskedForAreWrittenAndReadBack) {
    using namespace std::string_literals;
    // With no field asked for, the form is still one word, the empty set of fields.
    EXPECT_EQ(sFormOf(0), sWords({0}));
    // A new access is out of file and has found nothing.
    EXPECT_EQ(sFormOf(accessform::State), sWords({accessform::State, 1, 0, 0}));
    // Without a last used item, one zero byte follows the word of fields.
    EXPECT_EQ(sFormOf(accessform::LastUsedItem), sWords({accessform::LastUsedItem}) + "\0"s);

    // The words 0, 3 and 1 are read as inside the file, found, and with an active search. The
    // access was in the opposite state on the first of these two, so the getters show that the
    // form was applied.
    ASSERT_TRUE(bRead(sWords({accessform::State, 0, 3, 1})));
    EXPECT_FALSE(pclAccess->bGetVEnDehors());
    EXPECT_TRUE(pclAccess->bGetVTrouve());
    EXPECT_TRUE(pclAccess->bGetActiveKLSearch());
    EXPECT_TRUE(bRead(sWords({accessform::LastUsedItem}) + "\0"s));

    pclAccess->xpclGetAndSetLastItemData("Id");
    const std::string sWithItem = sFormOf(accessform::LastUsedItem);
    // Four bytes of fields and one marker byte make 5, so a longer form proves that something
    // about the item itself was written. The marker is the byte at index 4.
    ASSERT_GT(sWithItem.size(), 5u);
    EXPECT_EQ(sWithItem[4], '\x10');
    EXPECT_TRUE(bRead(sWithItem));
    // Six bytes keep the marker and a single byte of what follows it. The cut is reported as an
    // exception, not as false.
    EXPECT_THROW(bRead(sWithItem.substr(0, 6)), CXError);
}

TEST_F(DataAccess, AnItemFormIsRefusedWithoutALastUsedItem) {
    // The marker announces an item, but this access has not used one yet. The read answers false
    // and does not throw, unlike the cut form in the test above.
    EXPECT_FALSE(bRead(sWords({accessform::LastUsedItem}) + "\x10"));
}

TEST_F(DataAccess, ARecordComesBackFromATransactionOnlyWhenItFits) {
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    CRecord& clRecord = *pclAccess->pclGetCurrentRecord();
    CAny clName;
    clName.SetText("Zoe");
    pclAccess->xpclGetItemData("Name")->xSetValue(&clName, -1);
    // The image is copied into a string before the record is reset below, because pbyGetValues
    // points at the record's own bytes. After the reset, the name "Zoe" can come back from the
    // image alone.
    const std::string sImage(reinterpret_cast<const char*>(clRecord.pbyGetValues()), clRecord.nGetValSize());
    pclAccess->xVRAZ("*", 0, nullptr);

    // One byte more than the record's size is enough for a refusal. The exact size is accepted
    // right after, so the failed attempt leaves the access usable.
    const std::string sTooLong = sImage + "x";
    EXPECT_EQ(clThrownBy([&] {
                  pclAccess->vxSetRecordFromTransactionBuffer(sTooLong.data(), sTooLong.size(), nullptr, 0);
              }).nGetUserErrorCode(),
              71801u);
    pclAccess->vxSetRecordFromTransactionBuffer(sImage.data(), sImage.size(), nullptr, 0);
    CAny clRead;
    pclAccess->xpclGetItemData("Name")->xGetValue(&clRead, -1);
    // The value has to be cast to the string type first, since clGetDSTR reads the value in that
    // form.
    clRead.nCastTo(type::AnsiString);
    EXPECT_STREQ(clRead.clGetDSTR().pszGetString(), "Zoe");

    // The table has two memos, so the valid indexes are 0 and 1. The test goes one past the end
    // here and one below the start next, and expects the same error from the content call and the
    // information call.
    EXPECT_EQ(clThrownBy([&] { pclAccess->vxSetMemoFromTransactionBuffer(2, "ab", 2); }).nGetUserErrorCode(), 71037u);
    EXPECT_EQ(clThrownBy([&] { pclAccess->vxSetInfoMemoFromTransactionBuffer(-1, "", 0); }).nGetUserErrorCode(),
              71037u);
}

TEST_F(DataAccess, TheMemoOfATransactionTakesTheKindOfItsFile) {
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    const std::string sFile = clFolder.sPath("photo.wav");
    // Creates an empty file, so that the path named in the memo's information exists.
    std::fclose(std::fopen(sFile.c_str(), "wb"));
    const auto sKindOf = [&](uint32_t dwType) {
        CRZBuffer clBuffer;
        // The order of the writes is the layout that the information call reads: the file name,
        // the type, three words, then a text. Another order would shift each later field.
        clBuffer << CTString(sFile.c_str()) << dwType << uint32_t{0} << uint32_t{3} << uint32_t{0} << CTString("");
        // As a transaction gives them back: the content of the memo, then what it knows of the file.
        pclAccess->vxSetMemoFromTransactionBuffer(0, "abc", 3);
        pclAccess->vxSetInfoMemoFromTransactionBuffer(0, clBuffer.pbyGetUncodedBuffer(), clBuffer.dwGetUncodedSize());
        const CHeapPtr<char> pszInfo(pclAccess->xpszVInfoMemo("Photo"));
        const std::string sInfo = pszInfo ? pszInfo.get() : "";
        // The kind is the part before the first tab. If there is no tab, find gives npos and the
        // whole text is kept, which then shows up in the failure message.
        return sInfo.substr(0, sInfo.find('\t'));
    };
    // The engine's own numbers, and the language's constants with or without the high bit.
    for (const auto& [dwType, sKind] : {std::pair{1u, "WAV"},
                                        {21u, "WAV"},
                                        {21u | 0x80000000, "WAV"},
                                        {3u, "BIN"},
                                        {23u, "BIN"},
                                        {0u | 0x80000000, "BIN"},
                                        {20u, "IMG"},
                                        {22u, "OLE"}})
        EXPECT_EQ(sKindOf(dwType), sKind) << dwType;
    // 30 is the one type tried here that stands for no kind, and it must raise an error instead of
    // falling back on one.
    EXPECT_EQ(clThrownBy([&] { sKindOf(30); }).nGetUserErrorCode(), 72302u);
}

TEST_F(DataAccess, TheInformationOfAMemoFromATransactionStandsWithoutItsContent) {
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    // Gives the information without a call for the content before it, which is the difference from
    // the test above.
    const auto sInfoAfter = [&](const char* pszFile, uint32_t dwType) {
        CRZBuffer clBuffer;
        clBuffer << CTString(pszFile) << dwType << uint32_t{1} << uint32_t{2} << uint32_t{3} << CTString("mine");
        pclAccess->vxSetInfoMemoFromTransactionBuffer(0, clBuffer.pbyGetUncodedBuffer(), clBuffer.dwGetUncodedSize());
        const CHeapPtr<char> pszInfo(pclAccess->xpszVInfoMemo("Photo"));
        const std::string sInfo = pszInfo ? pszInfo.get() : "";
        // Keeps two fields, the kind and the file name. The inner search finds the first tab and
        // the outer one starts just after it, so the text is cut at the second: "BIN\tpic.bin"
        // remains. Without a tab, npos + 1 wraps to 0, the search fails again and the whole text
        // is kept.
        return sInfo.substr(0, sInfo.find('\t', sInfo.find('\t') + 1));
    };
    // The next read of the information does not take the memo file's in its place: on a new record, and on one read
    // from the file, whose memo there holds another file's information.
    EXPECT_EQ(sInfoAfter("pic.bin", 23), "BIN\tpic.bin");
    pclAccess->xVRAZ("*", 0, nullptr);
    const std::string sFile = clFolder.sPath("photo.wav");
    std::fclose(std::fopen(sFile.c_str(), "wb"));
    // Attaches another file as a sound and writes the record, then reads it back as record 1. The
    // memo file now has information of its own, "theirs", that could compete with what the
    // transaction gives.
    pclAccess->vxVAttacheMemo("Photo", sFile.c_str(), CMemoE::eUSERMEMOTYPE::Sound, 0, "theirs", 0);
    pclAccess->xVAjoute(0);
    pclAccess->xVLit(1, 0, eLOCKTYPE::NoLock, false);
    // Type 20 must give IMG and the name pic.bin. A WAV or photo.wav here would mean that the
    // stored information had replaced the one just given.
    EXPECT_EQ(sInfoAfter("pic.bin", 20), "IMG\tpic.bin");
}

TEST_F(DataAccess, TheCriticalSectionIsLeftOnlyByTheThreadAndTheLevelsThatEnteredIt) {
    using namespace std::chrono_literals;
    // The other thread enters the section and leaves it at once. A future from std::async also
    // waits in its destructor, so each thread started here must be let through before the test
    // ends, or the test would hang.
    const auto xOtherThread = [&] {
        return std::async(std::launch::async, [&] { const CCriticalScope clSection(*pclAccess); });
    };
    // Entered before a fill put the section in use: that level is not left.
    pclAccess->EnterCritical();
    // The entry above was made while the section was not in use and took no lock. The exit that
    // follows has no level to leave, and the other thread getting through shows that the section
    // is free.
    pclAccess->SetCriticalInUse(true);
    pclAccess->LeaveCritical();
    xOtherThread().get();

    pclAccess->EnterCritical();
    pclAccess->EnterCritical();
    auto clWaiting = xOtherThread();
    // A timeout after 100 ms is the evidence that the other thread is blocked, as it would
    // otherwise finish almost at once.
    EXPECT_EQ(clWaiting.wait_for(100ms), std::future_status::timeout);
    // Leaves both levels in one call and returns their number. That number can be given to
    // EnterCritical later to take the same depth again, as the next step does with 2.
    EXPECT_EQ(pclAccess->nLeaveCritical(), 2);
    clWaiting.get();

    pclAccess->EnterCritical(2);
    // One level of the two is left, so this thread still holds the section and the other one must
    // keep waiting.
    pclAccess->LeaveCritical();
    clWaiting = xOtherThread();
    EXPECT_EQ(clWaiting.wait_for(100ms), std::future_status::timeout);
    // The fill ends between the entry and the exit: the exit is still made.
    pclAccess->SetCriticalInUse(false);
    // A level taken while the section was in use is still held after the use has ended. If this
    // exit were skipped, the waiting thread would not get in and the call to get would block.
    pclAccess->LeaveCritical();
    clWaiting.get();

    // With no level held the count is 0, and entering 0 levels must take nothing. Both calls can
    // thus be paired without a test for the case where the section was not held.
    EXPECT_EQ(pclAccess->nLeaveCritical(), 0);
    pclAccess->EnterCritical(0);
    pclAccess->SetCriticalInUse(true);
    xOtherThread().get();
}

TEST_F(DataAccess, TheCallersBufferTakesEachItemWholeOrNotAtAll) {
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    // The access is created on the heap and counted through the table manager's references. One is
    // taken at once and given back by the scope guard, which also runs if an exception leaves the
    // test early.
    auto* pclBuffered = new CBufferAccess("Other", pclAccess->pclGetTable(), pclAccess->pclGetDataAccessParameters(),
                                          pclAccess->pclGetContext());
    pclBuffered->AddTMRef();
    const ScopeExit clRelease([&] { pclBuffered->dwTMRelease(); });
    // The table's description is set before the items are added from that same description, and
    // the items have to exist before xpclGetItemData can find Name.
    pclBuffered->xSetTableDesc(pclAccess->pclGetTableDesc());
    pclBuffered->xAddItemDatasToDataAccess(pclAccess->pclGetTableDesc());
    CItemData& clName = *pclBuffered->xpclGetItemData("Name");
    const uint32_t nNameSize = clName.nGetTotalSize_();
    // The identifier, the name, then 8 bytes for each memo of a local file.
    const uint32_t nSize = 8 + nNameSize + 8 + 8;

    // The buffer starts as zeros, so writing 42 in the first byte gives the 8-byte Id the value
    // 42, low byte first. The name starts at offset 8, with a trailing blank for the trim to
    // remove.
    std::string sIn(nSize, '\0');
    sIn[0] = 42;
    sIn.replace(8, 4, "Zoe ");
    clName.eSetSpace(eVSPACEMANAGMENT::Trim);
    pclBuffered->_xUpdateRecordToRZVXGeneric(sIn.data(), nSize);
    // The expected text is built with an explicit length of 4, since the blank must have become a
    // zero byte in the buffer that was passed in.
    EXPECT_EQ(sIn.substr(8, 4), std::string("Zoe\0", 4)) << "trimmed in the caller's buffer too";
    CAny clValue;
    pclBuffered->xpclGetItemData("Id")->xGetValue(&clValue, -1);
    clValue.nCastTo(type::I8);
    EXPECT_EQ(clValue.Get<int64_t>(), 42);

    clName.eSetSpace(eVSPACEMANAGMENT::Pad);
    // Every byte starts as 0xAA, and four bytes more than the size given to the call are
    // allocated. A byte left unwritten or written past the end can then be recognized.
    std::string sOut(nSize + 4, '\xAA');
    pclBuffered->_xUpdateRecordFromRZVXGeneric(sOut.data(), nSize);
    // The padded name fills its whole size: three letters, nNameSize - 4 blanks and a final zero
    // byte. The two memos after it come out as 16 zero bytes, and the four guard bytes stay as
    // they were.
    EXPECT_EQ(sOut.substr(8, nNameSize), "Zoe" + std::string(nNameSize - 4, ' ') + '\0');
    EXPECT_EQ(sOut.substr(8 + nNameSize), std::string(16, '\0') + "\xAA\xAA\xAA\xAA");

    // One byte short of the last memo: refused under the strict check, else the transfer stops before that item.
    for (const uint32_t nShort : {nSize - 1, 8 + nNameSize + 3}) {
        // Both directions are tried with both short sizes. nSize - 1 cuts the last memo, and 8 +
        // nNameSize + 3 cuts the first one after three of its bytes.
        EXPECT_EQ(
            clThrownBy([&] { pclBuffered->_xUpdateRecordFromRZVXGeneric(sOut.data(), nShort); }).nGetUserErrorCode(),
            71801u)
            << nShort;
        EXPECT_EQ(clThrownBy([&] { pclBuffered->_xUpdateRecordToRZVXGeneric(sIn.data(), nShort); }).nGetUserErrorCode(),
                  71801u)
            << nShort;
    }
    pclBuffered->nSetStatus(eSTATUS::SpecialOptions, status::AcceptShortBuffers);
    sOut.assign(nSize + 4, '\xAA');
    pclBuffered->_xUpdateRecordFromRZVXGeneric(sOut.data(), nSize - 1);
    // The first memo fits and is written as 8 zero bytes. The last one has 7 bytes of room and is
    // not begun: its 8 bytes and the 4 guard bytes make the 12 that are still 0xAA.
    EXPECT_EQ(sOut.substr(8 + nNameSize), std::string(8, '\0') + std::string(12, '\xAA'));
    sIn[0] = 7;
    // The size ends one byte before the end of the name. The Id lies wholly inside it and takes
    // the new value 7.
    pclBuffered->_xUpdateRecordToRZVXGeneric(sIn.data(), 8 + nNameSize - 1);
    pclBuffered->xpclGetItemData("Id")->xGetValue(&clValue, -1);
    clValue.nCastTo(type::I8);
    EXPECT_EQ(clValue.Get<int64_t>(), 7);
}

TEST_F(DataAccess, TheGroupsOfAnSQLFilterAreBrowsedInTurnAndARecordComesOnce) {
    pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, 0);
    CItemData& clId = *pclAccess->xpclGetItemData("Id");
    CAny clValue;
    const auto xSetId = [&](int64_t llId) {
        clValue.SetI8(llId);
        clId.xSetValue(&clValue, -1);
    };
    // Makes a key in the form of the index by setting the Id of the current record and converting
    // it. The record is changed on the way, so the keys are made before the browse starts.
    const auto clKeyOf = [&](int64_t llId) {
        xSetId(llId);
        CAny clKey;
        clId.xFillCAnyIndexedFormat(&clKey, -1);
        return clKey;
    };
    for (int64_t llId = 1; llId <= 9; ++llId) {
        // The record is reset before each addition, so that each one starts from an empty record
        // and differs by its Id.
        pclAccess->xVRAZ("*", 0, nullptr);
        xSetId(llId);
        pclAccess->xVAjoute(0);
    }
    // Id 2 to 4, or 8 to 9 where no record can match, or 3 to 7.
    const auto piFilter = MakeRef<CGroupsFilter>(
        std::vector{CRange(clKeyOf(2), clKeyOf(4)), CRange(clKeyOf(8), clKeyOf(9)), CRange(clKeyOf(3), clKeyOf(7))},
        std::set{1});
    pclAccess->vxSetFilter(piFilter.get(), false, true);
    const auto anBrowse = [&](bool bForwards) {
        std::vector<int64_t> allSeen;
        bForwards ? pclAccess->xParseFirst("Id", 0) : pclAccess->xParseLast("Id", 0);
        // The limit of 20 is above the 9 records of the file. It ends the loop if the browse
        // should go round the groups without end, and the comparison then fails instead of the
        // test hanging.
        while (pclAccess->bGetVTrouve() && allSeen.size() < 20) {
            clId.xGetValue(&clValue, -1);
            clValue.nCastTo(type::I8);
            allSeen.push_back(clValue.Get<int64_t>());
            bForwards ? pclAccess->xParseNext("Id", 1, 0) : pclAccess->xParsePrevious("Id", 1, 0);
        }
        return allSeen;
    };
    // Group 0 gives 2, 3 and 4. Group 1 is empty, so 8 and 9 do not appear. Group 2 covers 3 to 7,
    // but 3 and 4 have come already and 5, 6 and 7 remain.
    EXPECT_EQ(anBrowse(true), (std::vector<int64_t>{2, 3, 4, 5, 6, 7}));
    // Backwards, group 2 gives 7 down to 3 first. Group 0 then has only 2 left to add, since 4 and
    // 3 were seen.
    EXPECT_EQ(anBrowse(false), (std::vector<int64_t>{7, 6, 5, 4, 3, 2}));
    EXPECT_TRUE(pclAccess->bGetVEnDehors());

    // The same filter again changes nothing; none at all leaves every record.
    pclAccess->vxSetFilter(piFilter.get(), false, true);
    EXPECT_TRUE(pclAccess->bActiveISQLFilter());
    pclAccess->vxSetFilter(nullptr, false, true);
    EXPECT_FALSE(pclAccess->bActiveISQLFilter());
    EXPECT_EQ(anBrowse(true).size(), 9u);
}

TEST_F(DataAccess, AJoinSwapsItsFiltersInAndPutsTheAccessesOwnBack) {
    // These filters have no ranges, because the test compares which filter is in place and how
    // many references it has, without reading a record.
    const auto piNewFilter = [] { return MakeRef<CGroupsFilter>(std::vector<CRange>{}, std::set<int>{}); };
    const auto piOwn = piNewFilter(), piJoinOnly = piNewFilter(), piSelection = piNewFilter(), piLeft = piNewFilter();
    pclAccess->vxSetFilter(piOwn.get(), false, false);
    pclAccess->xSetFilterJointureUniquement(piJoinOnly.get());
    pclAccess->xSetFilterJointureSelectionSeule(piSelection.get());
    pclAccess->xSetFilterLeft(piLeft.get());
    // One reference is the test's own and one is the access's. The same count is used at the end
    // to see that the access has let go.
    EXPECT_EQ(piOwn->dwGetRefCount(), 2u);

    pclAccess->ChangeJoinFilter(eJOINFILTER::JoinOnly, nullptr);
    EXPECT_EQ(pclAccess->piGetFilter(), piJoinOnly.get());
    pclAccess->ChangeJoinFilter(eJOINFILTER::SelectionOnly, nullptr);
    EXPECT_EQ(pclAccess->piGetFilter(), piSelection.get());
    pclAccess->RestaureJoinFilter(false);
    EXPECT_EQ(pclAccess->piGetFilter(), piOwn.get());
    // Restoring a second time with nothing swapped in must leave the access's own filter in place.
    pclAccess->RestaureJoinFilter(false);
    EXPECT_EQ(pclAccess->piGetFilter(), piOwn.get());

    // The left filter stands in only for the join with the access that it reads; otherwise there is none.
    pclAccess->ChangeJoinFilter(eJOINFILTER::Left, pclAccess);
    // piLeft does not name an access yet, so its bUsesDataAccess answers false. The access's own
    // filter is not kept as a substitute: during this join there is no filter.
    EXPECT_EQ(pclAccess->piGetFilter(), nullptr);
    EXPECT_FALSE(pclAccess->bActiveISQLFilter());
    pclAccess->RestaureJoinFilter(false);
    piLeft->SetReads(pclAccess);
    pclAccess->ChangeJoinFilter(eJOINFILTER::Left, pclAccess);
    EXPECT_EQ(pclAccess->piGetFilter(), piLeft.get());

    // Called while the left filter is still swapped in. The access's own filter has to come back
    // before the three join filters are let go, and each of these is then held by the test alone.
    pclAccess->ReleaseFilterForJoin();
    EXPECT_EQ(pclAccess->piGetFilter(), piOwn.get());
    EXPECT_TRUE(pclAccess->bActiveISQLFilter());
    for (const auto* piFilter : {piJoinOnly.get(), piSelection.get(), piLeft.get()})
        EXPECT_EQ(piFilter->dwGetRefCount(), 1u);
    pclAccess->ReleaseFilter(true);
    EXPECT_EQ(piOwn->dwGetRefCount(), 1u);
}
