// A location file, read as the engine reads it: edits of one that the engine wrote, with local and server entries and
// one removed. Each entry must write back as a line that reads as the same entry, and
// the file, once an entry is removed and the rest rewritten, must read as what was kept.
#include "FuzzFiles.h"
#include "storage/LocationFile.h"

namespace {

bool bSame(const stLocation& stFirst, const stLocation& stSecond) {
    return stFirst.sToLine() == stSecond.sToLine() && stFirst.sTableGUID == stSecond.sTableGUID &&
           stFirst.sLogicalName == stSecond.sLogicalName && stFirst.sPath == stSecond.sPath &&
           stFirst.bOnServer == stSecond.bOnServer && stFirst.sServerName == stSecond.sServerName &&
           stFirst.sServerIP == stSecond.sServerIP && stFirst.sDataBase == stSecond.sDataBase;
}

const std::vector<uint8_t>& abySoundLocations() {
    static const std::vector<uint8_t> s_abyFile = [] {
        const std::string sPath = fuzz::sPathOf("sound.rep");
        {
            CLocationFile clFile(sPath, eACCESS::ReadWrite, eCREATE::OpenAlways);
            const stLocation stGone{"0A1B2C3D", "Gone", "/data/gone.fic"};
            clFile.xAppend({"00112233445566778899AABBCCDDEEFF", "Customer", "/data/100%\tab\there.fic"});
            clFile.xAppend(stGone);
            clFile.xAppend({"FFEEDDCCBBAA99887766554433221100", "Order", "order.fic", true, "server one",
                            "192.168.1.5:4900", "sales"});
            clFile.xRemove(stGone);
        }
        return fuzz::abyReadFile(sPath);
    }();
    return s_abyFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::string sPath = fuzz::sPathOf("analysis.rep");
    const std::vector<uint8_t> abyFile = fuzz::stEdit(abySoundLocations(), {pbyData, nSize}).abyFile;
    fuzz::WriteFile(sPath, abyFile);
    std::vector<stLocation> astEntries;
    if (!fuzz::bAttempt([&] { astEntries = CLocationFile::xastRead(sPath); })) return 0;
    for (const stLocation& stEntry : astEntries) {
        const std::optional<stLocation> stBack = stLocation::FromLine(stEntry.sToLine());
        if (!stBack || !bSame(*stBack, stEntry)) __builtin_trap();
    }
    if (astEntries.empty()) return 0;

    // A change ends the last line. When that line lacks only its end, it is a whole entry, which then counts.
    std::vector<stLocation> astExpected;
    const std::string_view svFile(reinterpret_cast<const char*>(abyFile.data()), abyFile.size());
    std::vector<stLocation> astEnded = astEntries;
    if (!svFile.ends_with("\r\n")) {
        const size_t nEnd = svFile.rfind("\r\n");
        if (auto stLast = stLocation::FromLine(svFile.substr(nEnd == svFile.npos ? 0 : nEnd + 2)))
            astEnded.push_back(*stLast);
    }
    // What is removed goes wherever it stood; the rest stays, in its order.
    for (const stLocation& stEntry : astEnded)
        if (!bSame(stEntry, astEntries.front())) astExpected.push_back(stEntry);
    const auto ExpectAsExpected = [&](const std::vector<stLocation>& astFound) {
        if (astFound.size() != astExpected.size()) __builtin_trap();
        for (size_t n = 0; n < astFound.size(); ++n)
            if (!bSame(astFound[n], astExpected[n])) __builtin_trap();
    };

    const bool bRewritten = fuzz::bAttempt([&] {
        CLocationFile clFile(sPath, eACCESS::ReadWrite);
        clFile.xRemove(astEntries.front());
        const std::vector<stLocation> astKept = clFile.astGetEntries();
        ExpectAsExpected(astKept);
        clFile.xRewrite(astKept);
    });
    std::vector<stLocation> astAfter;
    if (!bRewritten || !fuzz::bAttempt([&] { astAfter = CLocationFile::xastRead(sPath); })) return 0;
    ExpectAsExpected(astAfter);
    return 0;
}
