// The undo log: what survives a crash in the middle of an entry, and who may open it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "base/XError.h"
#include "platform/transactions/UndoLog.h"
#include "storage/Checksum.h"
#include "support/TempFolder.h"

namespace {

// Only the token differs between the operations made here. The image of three bytes is what the
// damage test reads back to know the first operation again.
stOPERATION stModify(int64_t llToken) {
    return {.llToken = llToken,
            .nFunction = 16,
            .sFile = "Account",
            .llRecord = 7,
            .bHasImage = true,
            .dwImageChecksum = 1,
            .abyImage = {1, 2, 3}};
}

// Puts a payload behind a header of eight bytes, first its length and then its checksum, both
// little-endian. A delta other than zero leaves the length right and spoils only the checksum.
std::string sFramed(const std::vector<uint8_t>& abyPayload, uint32_t dwChecksumDelta = 0) {
    std::string s(8, '\0');
    StoreLE<uint32_t>(reinterpret_cast<uint8_t*>(s.data()), static_cast<uint32_t>(abyPayload.size()));
    StoreLE<uint32_t>(reinterpret_cast<uint8_t*>(s.data()) + 4,
                      dwChecksum(abyPayload.data(), abyPayload.size()) + dwChecksumDelta);
    return s + std::string(abyPayload.begin(), abyPayload.end());
}

// Writes past the log object, which still has the file open. The temporary stream is destroyed at
// the end of the statement, so the bytes have left its buffer before the log reads again.
void AppendRaw(const std::string& sPath, const std::string& sBytes) {
    std::ofstream(sPath, std::ios::binary | std::ios::app) << sBytes;
}

TEST(UndoLog, ADamagedEntryEndsTheLogAndTheNextEntryTakesItsPlace) {
    const std::vector<uint8_t> abyCommitted = CPayload(eLOGENTRY::Committed).abyGet();
    std::vector<uint8_t> abyHalfOperation = clOperationEntry(stModify(2)).abyGet();
    // The halving comes before the framing, so length and checksum agree with the shortened
    // payload. Only decoding the operation itself can find this damage.
    abyHalfOperation.resize(abyHalfOperation.size() / 2);
    const struct {
        const char* pszDamage;
        std::string sBytes;
    } astCases[] = {
        // As long as the entry that replaces it, so that a whole entry stands right behind that one.
        {"a torn frame", sFramed(clOperationEntry(stModify(2)).abyGet()).substr(0, 17)},
        {"a wrong checksum", sFramed(clOperationEntry(stModify(2)).abyGet(), 1)},
        {"a well framed entry cut short", sFramed(abyHalfOperation)},
        {"a second beginning",
         sFramed(CPayload(eLOGENTRY::Begin).Put<int32_t>(9).PutText("").Put<uint8_t>(0).abyGet())},
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(stCase.pszDamage);
        const CTempFolder clFolder;
        const std::string sPath = clFolder.sPath("t.trs");
        CUndoLog clLog = CUndoLog::xCreate(sPath, 5, "station", "Account");
        clLog.xAppend(clOperationEntry(stModify(1)).abyGet(), true);
        // Whatever stands behind the damage is no part of the log either.
        AppendRaw(sPath, stCase.sBytes + sFramed(abyCommitted));

        // Token 1 stands before the damage and must survive, while the well framed Committed entry
        // behind the damage must not count.
        stLOGCONTENT stContent = clLog.xclRead();
        EXPECT_EQ(stContent.nIdentifier, 5);
        EXPECT_EQ(stContent.sStation, "station");
        ASSERT_EQ(stContent.astOperations.size(), 1u);
        EXPECT_EQ(stContent.astOperations[0].abyImage, (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_FALSE(stContent.bCommitted);

        // This entry takes the place of the damage. In the torn case it covers exactly the 17
        // damaged bytes, eight of header and nine of payload, so a Committed entry left in the
        // file would follow it directly and turn bCommitted true.
        clLog.xAppend(CPayload(eLOGENTRY::Undone).Put<int64_t>(1).abyGet(), false);
        stContent = clLog.xclRead();
        EXPECT_EQ(stContent.astOperations.size(), 1u);
        EXPECT_TRUE(stContent.setUndone.contains(1));
        EXPECT_FALSE(stContent.bCommitted);
    }
}

// While the first object lives, opening gives an empty optional and creating throws. The end of
// the inner block destroys it, and only then does opening the same path succeed.
TEST(UndoLog, OnlyItsOwnerMayReadTheLogOrOpenItWhileItLives) {
    const CTempFolder clFolder;
    const std::string sPath = clFolder.sPath("t.trs");
    {
        CUndoLog clLog = CUndoLog::xCreate(sPath, 5, "", nullptr);
        struct stat stFile {};
        ASSERT_EQ(stat(sPath.c_str(), &stFile), 0);
        // The mask drops the file type bits and keeps the permissions: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(stFile.st_mode & 0777, 0600u);
        EXPECT_FALSE(CUndoLog::xoOpenUnused(sPath));
        EXPECT_THROW(CUndoLog::xCreate(sPath, 6, "", nullptr), CXError);
    }
    std::optional<CUndoLog> oLog = CUndoLog::xoOpenUnused(sPath);
    ASSERT_TRUE(oLog);
    const stLOGCONTENT stContent = oLog->xclRead();
    EXPECT_TRUE(stContent.bBegun);
    EXPECT_FALSE(stContent.osFiles);
}

}  // namespace
