// A transaction log, found after its transaction's process died, read as the library reads it before an undo. Each
// entry's checksum is set on the edited bytes. Every before-image is decoded; then an entry is appended, which must
// go where the sound part of the log ends, so that the log reads as before with that entry.
#include "FuzzFiles.h"
#include "transactions/UndoLog.h"

namespace {

// Entries start right after these bytes, each as a four-byte size, a four-byte checksum, then the
// content.
constexpr size_t HeaderSize = 12;

// Walks the entries by their own sizes, which the edit may have changed. In a log of 40 bytes, an
// entry at 12 with size 10 gets its checksum at 16, over bytes 20 to 29, and the next entry starts
// at 30.
void SetEntryChecksums(std::vector<uint8_t>& abyLog) {
    for (size_t oAt = HeaderSize; oAt + 8 <= abyLog.size();) {
        const uint32_t nSize = fuzz::Load<uint32_t>(abyLog, oAt);
        // The loop condition keeps this subtraction from wrapping. A size that reaches past the
        // end gives no place for a next entry, so the rest stays as edited.
        if (nSize > abyLog.size() - oAt - 8) break;
        fuzz::SetChecksum(abyLog, oAt + 4, oAt + 8, nSize);
        oAt += 8 + nSize;
    }
}

const std::vector<uint8_t>& abySoundLog() {
    static const std::vector<uint8_t> s_abyLog = [] {
        const std::string sPath = fuzz::sPathOf("sound.trs");
        {
            CUndoLog clLog = CUndoLog::xCreate(sPath, 42, "station", "customer,order");
            const std::array<uint8_t, 16> abySalt{1, 2, 3};
            clLog.xAppend(CPayload(eLOGENTRY::File)
                              .PutText("customer")
                              .PutText("/data/customer")
                              .Put<uint8_t>(0)
                              .PutRaw(abySalt.data(), abySalt.size())
                              .abyGet(),
                          false);
            // One memo lacks the optional last part and the other has it, so that both forms are
            // coded.
            const stRECORDIMAGE stImage{
                1,
                {'a', 'b', 'c', 0, 0},
                {0xFF},
                {{2, {'m', 'e', 'm', 'o'}, std::nullopt}, {3, {1, 2}, std::vector<uint8_t>{9, 9}}}};
            // Operation 1 has no image, while 2 and 3 carry the same one. The entries after the
            // loop name 2 as cancelled and 3 as undone, which leaves 1 as neither.
            for (int64_t llToken = 1; llToken <= 3; ++llToken) {
                stOPERATION stOperation;
                stOperation.llToken = llToken;
                stOperation.nFunction = llToken == 1 ? 0 : 16;
                stOperation.sFile = "customer";
                stOperation.llRecord = 10 + llToken;
                stOperation.bHasImage = llToken != 1;
                if (stOperation.bHasImage) {
                    stOperation.abyImage = abyCodeImage(stImage);
                    stOperation.dwImageChecksum = dwChecksum(stOperation.abyImage.data(), stOperation.abyImage.size());
                }
                clLog.xAppend(clOperationEntry(stOperation).abyGet(), false);
            }
            clLog.xAppend(CPayload(eLOGENTRY::Cancelled).Put<int64_t>(2).abyGet(), false);
            clLog.xAppend(CPayload(eLOGENTRY::Station).PutText("another station").abyGet(), false);
            clLog.xAppend(CPayload(eLOGENTRY::Undone).Put<int64_t>(3).abyGet(), false);
        }
        // Read only after the scope above has destroyed the log object.
        return fuzz::abyReadFile(sPath);
    }();
    return s_abyLog;
}

// A CXError becomes an empty optional, so a refused file ends the run as an ordinary outcome.
std::optional<CUndoLog> oOpen(const std::string& sPath) {
    try {
        return CUndoLog::xoOpenUnused(sPath);
    } catch (const CXError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::string sPath = fuzz::sWriteEdited("thing.trs", abySoundLog(), {pbyData, nSize}, SetEntryChecksums);
    std::optional<CUndoLog> oLog = oOpen(sPath);
    if (!oLog) return 0;
    stLOGCONTENT stContent;
    if (!fuzz::bAttempt([&] { stContent = oLog->xclRead(); })) return 0;
    // Each image has its own attempt, so that one that fails to decode does not keep the next from
    // being tried.
    for (const stOPERATION& stOperation : stContent.astOperations)
        if (stOperation.bHasImage && !stOperation.bCiphered)
            fuzz::bAttempt([&] { xstDecodeImage(stOperation.abyImage); });
    // Only the lookup is exercised, with names that the edit may have changed; its result is
    // dropped.
    for (const stOPERATION& stOperation : stContent.astOperations) stContent.pstFindFile(stOperation.sFile);
    if (!stContent.bSigned || !stContent.bBegun) return 0;

    constexpr int64_t llToken = 0x5EED;
    // A refused append is accepted. Once it succeeds, the log must read again, so a failure of the
    // second read traps.
    if (!fuzz::bAttempt([&] { oLog->xAppend(CPayload(eLOGENTRY::Undone).Put<int64_t>(llToken).abyGet(), false); }))
        return 0;
    stLOGCONTENT stAfter;
    if (!fuzz::bAttempt([&] { stAfter = oLog->xclRead(); })) __builtin_trap();
    stContent.setUndone.insert(llToken);
    // The new entry may change the undone set alone. Operations and files are compared by count,
    // the two sets by value. A token that the edited log already held changes neither side.
    if (stAfter.astOperations.size() != stContent.astOperations.size() || stAfter.setUndone != stContent.setUndone ||
        stAfter.setCancelled != stContent.setCancelled || stAfter.astFiles.size() != stContent.astFiles.size() ||
        stAfter.sStation != stContent.sStation || stAfter.bCommitted != stContent.bCommitted)
        __builtin_trap();
    return 0;
}
