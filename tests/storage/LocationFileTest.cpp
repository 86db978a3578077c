#include <gtest/gtest.h>

#include "storage/LocationFile.h"
#include "support/TempFolder.h"

namespace {

// A write cut short before its end of line leaves a whole entry that readers pass over; the end of line that a
// removal adds must not bring it back when it is the entry removed.
TEST(LocationFile, ARemovalTakesAWholeEntryThatLacksOnlyItsEndOfLine) {
    const CTempFolder clFolder;
    const stLocation stEntry{"G1", "Client", "/data/client.fic"};
    const stLocation stOther{"G2", "Order", "/data/order.fic"};
    const std::string sPath =
        clFolder.sWrite("Shop.rep", stEntry.sToLine() + "\r\n" + stOther.sToLine() + "\r\n" + stEntry.sToLine());
    ASSERT_EQ(CLocationFile::xastRead(sPath).size(), 2u);

    CLocationFile(sPath, eACCESS::ReadWrite).xRemove(stEntry);
    const std::vector<stLocation> astLeft = CLocationFile::xastRead(sPath);
    ASSERT_EQ(astLeft.size(), 1u);
    EXPECT_EQ(astLeft[0].sToLine(), stOther.sToLine());
}

}  // namespace
