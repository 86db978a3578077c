// fault_writer setup|run|check MODE KIND REPORT [ACTION FIRED [CALL FILE [growing] [bytes=OFFSET+SIZE]]]: the writer of
// the fault harnesses for the two operations that no program of the language reaches. It works from the current folder,
// whose writes are counted, and keeps its analyses and its report beside REPORT, outside it. TMPDIR names a folder
// inside it, where the temporary files go.
//
//   upgrade  the data file, written under the first generation of its analysis, is upgraded to the second, which
//            copies every record into a new set that then takes the place of the former one. The report says "done"
//            once the upgrade returned success, "failed CODE MESSAGE" otherwise. The checker opens the set under
//            each generation: it must read as the whole former set or the whole new one, every record and memo as
//            written, and as the new one when the upgrade was reported done.
//   move     a result set filled in memory from the file is moved to the disk, then read back. The report says
//            "moved" or "failed CODE MESSAGE", then what the result set read afterwards: "whole" when every record
//            is as the file gave it, "wrong WHAT" otherwise; then "left FILES" for temporary files that stayed once
//            the result set was closed, and "closed". After a kill, the checker moves another result set in the
//            same temporary folder: it must never take the files that the killed one left.
//
// Gives 0 when the step ran (a fault found is in the checker's answer), 1 for a fault, 2 for a misuse.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "access/SnapShot.h"
#include "analysis/TableDesc.h"
#include "base/XError.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace fs = std::filesystem;

namespace {

constexpr char szFileGUID[] = "0123456789ABCDEF0123456789ABCDEF";
constexpr char szAnalysisGUID[] = "00112233445566778899AABBCCDDEEFF";
constexpr int nRecords = 24;
/// A record of the upgraded set deleted before the upgrade: its number must stay a deleted one.
constexpr int nDeleted = 7;

struct stRecord {
    std::string sName, sNote;
    bool operator==(const stRecord&) const = default;
};

/// A memo from one small block to several large ones, naming its record.
std::string sNote(int n) {
    std::string s;
    const std::string sWord = "n" + std::to_string(n) + " ";
    for (int i = 0; i < 1 + (n * 397) % 700; ++i) s += sWord;
    return s + "end";
}

std::map<int, stRecord> mapExpected() {
    std::map<int, stRecord> mapRecords;
    for (int n = 1; n <= nRecords; ++n)
        if (n != nDeleted) mapRecords[n] = {"name" + std::to_string(n), sNote(n)};
    return mapRecords;
}

stAnalysisFile stGeneration(int nGeneration, const std::string& sDirectory) {
    using enum eVXTYPES;
    stAnalysisFile stFile{.sName = "T", .sPhysicalName = "T", .sDirectory = sDirectory, .sGUID = szFileGUID};
    stFile.nGeneration = static_cast<uint32_t>(nGeneration);
    if (nGeneration == 1)
        stFile.astItems = {{"Id", I4, 0, keyword::Unique}, {"Name", Text, 8}, {"Note", TextMemo}, {"Qty", I2}};
    else
        // Widened, retyped and added items, a new key and a memo of another kind: every record and memo is copied
        // into a new set, whose files then take the places of the former ones.
        stFile.astItems = {{"Id", I4, 0, keyword::Unique},
                           {"Name", Text, 16, keyword::Duplicates},
                           {"Note", UnicodeMemo},
                           {"Qty", I8},
                           {"Added", Text, 6}};
    return stFile;
}

struct stRun {
    std::string sKind{}, sMode{}, sReport{}, sAction{};
    long nFired = 0;
    /// The failed call made up for by the engine: an index that finds no room to grow ahead of its blocks grows by
    /// the block alone.
    bool bMadeUp = false;
    std::string sBeside{};  ///< the folder of the report
    std::string sData{};    ///< the counted folder
    std::string sAnalysis(int nGeneration) const {
        return sBeside + "/" + sKind + std::to_string(nGeneration) + ".rzd";
    }
};

class CWriter {
public:
    /// The analyses name the folder of the files, which the harness copies for each point: each step writes them.
    explicit CWriter(stRun stArgs) : m_st(std::move(stArgs)), m_clReport(m_st.sReport, std::ios::app) {
        for (int nGeneration : {1, 2})
            xWriteAnalysis(
                m_st.sAnalysis(nGeneration).c_str(),
                {.sName = "Faults", .sGUID = szAnalysisGUID, .astFiles = {stGeneration(nGeneration, m_st.sData)}});
    }
    ~CWriter() {
        for (CContext* pclContext : m_apclContexts) pclContext->nExternalRelease();
    }
    int nSetup();
    int nRun();
    int nCheck();

private:
    void Say(const std::string& sLine) { m_clReport << sLine << std::endl; }
    static std::string sError(CContext* pclContext) {
        const CXError* pclError = pclContext->pclGetError();
        std::string s = std::to_string(pclError->nGetUserErrorCode()) + " " + pclError->pszGetUserMessage();
        for (char& c : s)
            if (c == '\n' || c == '\r') c = ' ';
        return s;
    }
    static std::string sError(const CXError& clError) {
        std::string s = std::to_string(clError.nGetUserErrorCode()) + " " + clError.pszGetUserMessage();
        for (char& c : s)
            if (c == '\n' || c == '\r') c = ' ';
        return s;
    }
    /// A context on the analysis of that generation, in the run's sharing mode; null, said, when it cannot open.
    CContext* pclOpen(int nGeneration);
    bool bPut(CContext* pclContext, const std::vector<std::string>& asValues);
    static std::string sValue(CContext* pclContext, uint32_t nRank);
    /// Every record of the set read under a generation against the records written; "" when they all are as written.
    std::string sCompare(CContext* pclContext, int nGeneration);
    std::vector<std::string> asTemporaryFiles() const;

    int nMoveRun();
    int nMoveCheck();
    /// A result set of the file moved to the disk and read back, in this process; "" when every record read right.
    std::string sMoveAndRead(CContext* pclContext, bool* pbMoved, std::string* psFailure);

    stRun m_st;
    std::ofstream m_clReport;
    CTestEngine m_clEngine;
    std::vector<CContext*> m_apclContexts;
};

CContext* CWriter::pclOpen(int nGeneration) {
    CContext* pclContext = m_clEngine.xpclGetContext();
    m_apclContexts.push_back(pclContext);
    if (!pclContext->bVOuvreAnalyse(m_st.sAnalysis(nGeneration).c_str(), nullptr)) return nullptr;
    _eVMODE eFormer{};
    pclContext->bVMode(&eFormer, "*", m_st.sMode == "multi" ? _eVMODE::MultiUser : _eVMODE::SingleUser,
                       _eVLOCKMETHOD::Direct);
    return pclContext;
}

bool CWriter::bPut(CContext* pclContext, const std::vector<std::string>& asValues) {
    for (uint32_t nRank = 1; nRank <= asValues.size(); ++nRank) {
        CAny clValue;
        clValue.SetText(asValues[nRank - 1].c_str());
        if (!pclContext->bVVersRubrique("T", nRank, -1, nullptr, &clValue)) return false;
    }
    return pclContext->bVAjoute("T", 0);
}

std::string CWriter::sValue(CContext* pclContext, uint32_t nRank) {
    char* pszValue = nullptr;
    if (!pclContext->bVRecupereRubrique(&pszValue, "T", nRank, -1, nullptr)) return "\x01" + sError(pclContext);
    std::string s = pszValue ? pszValue : "";
    std::free(pszValue);
    return s.erase(s.find_last_not_of(' ') + 1);
}

std::string CWriter::sCompare(CContext* pclContext, int nGeneration) {
    const std::map<int, stRecord> mapRecords = mapExpected();
    for (int n = 1; n <= nRecords; ++n) {
        _eVRECORDSTATE eState{};
        if (!pclContext->bVEtat(&eState, "T", n))
            return "the state of " + std::to_string(n) + ": " + sError(pclContext);
        const auto it = mapRecords.find(n);
        if (it == mapRecords.end()) {
            if (eState != _eVRECORDSTATE::Deleted) return "record " + std::to_string(n) + " is no longer deleted";
            continue;
        }
        if (eState != _eVRECORDSTATE::Active) return "record " + std::to_string(n) + " is not active";
        if (!pclContext->bVLit("T", n, 0)) return "record " + std::to_string(n) + ": " + sError(pclContext);
        const stRecord stRead{sValue(pclContext, 2), sValue(pclContext, 3)};
        if (sValue(pclContext, 1) != std::to_string(n) || !(stRead == it->second))
            return "record " + std::to_string(n) + " reads " + stRead.sName + " with a memo of " +
                   std::to_string(stRead.sNote.size()) + " bytes";
        const std::string sQty = sValue(pclContext, 4);
        if (sQty != std::to_string(n % 30)) return "record " + std::to_string(n) + " has the quantity " + sQty;
        if (nGeneration == 2 && !sValue(pclContext, 5).empty()) return "record " + std::to_string(n) + " has an Added";
    }
    // Each key gives the same records, in its order: Id, and the key that only the new generation has.
    std::vector<int> anWanted;
    for (const auto& [n, stRecord] : mapRecords) anWanted.push_back(n);
    for (const char* pszKey : {"Id", nGeneration == 2 ? "Name" : nullptr}) {
        if (!pszKey) continue;
        std::vector<int> anByKey;
        bool bRead = pclContext->bVLitPremier("T", pszKey, 0);
        for (; bRead; bRead = pclContext->bVLitSuivant("T", pszKey, 0)) {
            int32_t bOut = 0;
            pclContext->bVEnDehors(&bOut, "T");
            if (bOut) break;
            anByKey.push_back(std::atoi(sValue(pclContext, 1).c_str()));
        }
        const uint32_t nCode = pclContext->pclGetError()->nGetUserErrorCode();
        if (!bRead && nCode != 0) return std::string("the key ") + pszKey + ": " + sError(pclContext);
        std::sort(anByKey.begin(), anByKey.end());
        if (anByKey != anWanted)
            return std::string("the key ") + pszKey + " gives " + std::to_string(anByKey.size()) + " records";
    }
    return "";
}

std::vector<std::string> CWriter::asTemporaryFiles() const {
    std::vector<std::string> asFiles;
    std::error_code clError;
    for (const auto& stEntry : fs::directory_iterator(m_st.sData + "/tmp", clError))
        asFiles.push_back(stEntry.path().filename().string());
    return asFiles;
}

int CWriter::nSetup() {
    fs::create_directories(m_st.sData + "/tmp");
    CContext* pclContext = pclOpen(1);
    if (!pclContext || !pclContext->bVCreation("T", nullptr)) return std::fprintf(stderr, "no file\n"), 1;
    for (int n = 1; n <= nRecords; ++n) {
        const bool bPresent = mapExpected().contains(n);
        const std::string sName = bPresent ? "name" + std::to_string(n) : "gone";
        if (!bPut(pclContext, {std::to_string(n), sName, bPresent ? sNote(n) : "gone", std::to_string(n % 30)}))
            return std::fprintf(stderr, "add %d: %s\n", n, sError(pclContext).c_str()), 1;
    }
    if (!pclContext->bVSupprime("T", nDeleted)) return std::fprintf(stderr, "%s\n", sError(pclContext).c_str()), 1;
    pclContext->bVFermeAnalyse();
    Say("setup");
    return 0;
}

int CWriter::nRun() {
    if (m_st.sKind == "move") return nMoveRun();
    CContext* pclContext = pclOpen(2);
    if (!pclContext) return Say("failed open " + sError(m_apclContexts.back())), 0;
    Say("begin");
    if (pclContext->bUpgradeFIC(szFileGUID, nullptr, (m_st.sData + "/t.fic").c_str(), nullptr, 0, nullptr, nullptr))
        Say("done");
    else
        Say("failed " + sError(pclContext));
    pclContext->bVFermeAnalyse();
    const std::vector<std::string> asLeft = asTemporaryFiles();
    if (!asLeft.empty()) Say("left " + asLeft.front());
    Say("closed");
    return 0;
}

int CWriter::nCheck() {
    if (m_st.sKind == "move") return nMoveCheck();
    std::vector<std::string> asLines;
    {
        std::ifstream clReport(m_st.sReport);
        for (std::string sLine; std::getline(clReport, sLine);) asLines.push_back(sLine);
    }
    bool bDone = false, bFailed = false, bClosed = false;
    std::string sLeft;
    for (const std::string& sLine : asLines) {
        bDone |= sLine == "done";
        bFailed |= sLine.starts_with("failed");
        bClosed |= sLine == "closed";
        if (sLine.starts_with("left ")) sLeft = sLine;
    }
    std::vector<std::string> asFaults;
    // The set as the generation that reads it whole: the new one first, which the former cannot read.
    std::string sNew, sFormer;
    {
        CContext* pclContext = pclOpen(2);
        sNew = pclContext ? sCompare(pclContext, 2) : "no analysis";
        if (pclContext) pclContext->bVFermeAnalyse();
    }
    if (!sNew.empty()) {
        CContext* pclContext = pclOpen(1);
        sFormer = pclContext ? sCompare(pclContext, 1) : "no analysis";
        if (pclContext) pclContext->bVFermeAnalyse();
    }
    const bool bIsNew = sNew.empty(), bIsFormer = !bIsNew && sFormer.empty();
    if (!bIsNew && !bIsFormer)
        asFaults.push_back("neither set is whole: under the new generation " + sNew + "; under the former " + sFormer);
    if (bDone && !bIsNew) asFaults.push_back("the upgrade was reported done and the new generation reads " + sNew);
    const bool bFailingCall = m_st.nFired > 0 && (m_st.sAction == "nospace" || m_st.sAction == "io") && !m_st.bMadeUp;
    if (bFailingCall && !bFailed && bIsFormer) asFaults.push_back("a call failed and the upgrade was not reported");
    // Without a backup, nothing that can fail comes once the new set stands.
    if (bFailed && bIsNew) asFaults.push_back("the new set stands and the upgrade was reported failed");
    if (m_st.sAction != "kill" && m_st.nFired == 0 && !bDone) asFaults.push_back("it failed without a fault");
    if (bClosed && !sLeft.empty()) asFaults.push_back("the upgrade " + sLeft + " in the temporary folder");
    std::string sAll;
    for (const std::string& s : asFaults) sAll += (sAll.empty() ? "" : "; ") + s;
    std::printf("%s upgrade %s %s at %ld: %s\n", asFaults.empty() ? "ok" : "FAULT", m_st.sMode.c_str(),
                m_st.sAction.c_str(), m_st.nFired,
                asFaults.empty() ? (bIsNew ? (bDone ? "the new set, reported done" : "the new set, reported failed")
                                           : "the former set")
                                 : sAll.c_str());
    return asFaults.empty() ? 0 : 1;
}

// ---- The move of a result set

std::string CWriter::sMoveAndRead(CContext* pclContext, bool* pbMoved, std::string* psFailure) {
    CTableManager& clManager = *pclContext->pclGetTableManager();
    const std::map<int, stRecord> mapRecords = mapExpected();
    if (!pclContext->bVLitPremier("T", "Id", 0)) return "the file cannot be read: " + sError(pclContext);
    auto* pclView = static_cast<CSnapShot*>(
        clManager.xpclGetNewSnapShotAndKeepIt("V", clManager.xpclGetUserDataAccess("T"), nullptr, viewkind::Single, "*",
                                              eLOCALIZATION::Memory, nullptr, nullptr));
    pclView->xVCreeVue("Id", CAUStringManip(""), viewopt::Synchronous, 64);
    *pbMoved = false;
    try {
        pclView->SetLocalization(eLOCALIZATION::Disk);
        *pbMoved = pclView->eGetLocalization() == eLOCALIZATION::Disk;
        if (!*pbMoved) *psFailure = "0 still in memory";
    } catch (const CXError& clError) {
        *psFailure = sError(clError);
    }
    // Whether it moved or not, the result set holds every record of the file, by number and by key.
    std::string sWrong;
    const auto sItem = [&](const char* pszItem) {
        CAny clValue;
        pclView->xpclGetItemData(pszItem)->xGetValue(&clValue, 0);
        CTString s;
        nGetString(&s, clValue);
        std::string sText = s.pszGet();
        return sText.erase(sText.find_last_not_of(' ') + 1);
    };
    try {
        std::vector<int> anByKey;
        pclView->xVLitxxx("Id", ePARSEDIRECTION::First, 1, opt::ReadRecord);
        while (pclView->bGetVTrouve() && !pclView->bGetVEnDehors()) {
            const int n = std::atoi(sItem("Id").c_str());
            anByKey.push_back(n);
            const auto it = mapRecords.find(n);
            const stRecord stRead{sItem("Name"), sItem("Note")};
            if (it == mapRecords.end() || !(stRead == it->second))
                return "record " + std::to_string(n) + " reads " + stRead.sName + " with a memo of " +
                       std::to_string(stRead.sNote.size()) + " bytes";
            pclView->xVLitxxx("Id", ePARSEDIRECTION::Next, 1, opt::ReadRecord);
        }
        std::vector<int> anWanted;
        for (const auto& [n, stRecord] : mapRecords) anWanted.push_back(n);
        if (anByKey != anWanted) sWrong = "the key gives " + std::to_string(anByKey.size()) + " records";
        for (int64_t llRecord = 1; sWrong.empty() && llRecord <= static_cast<int64_t>(mapRecords.size()); ++llRecord) {
            pclView->xVLit(llRecord, opt::ReadRecord, eLOCKTYPE::NotAsked, true);
            if (std::atoi(sItem("Id").c_str()) != anWanted[llRecord - 1])
                sWrong = "record " + std::to_string(llRecord) + " holds " + sItem("Id");
        }
    } catch (const CXError& clError) {
        sWrong = "a read failed: " + sError(clError);
    }
    clManager.CloseDataAccess(pclView);
    return sWrong;
}

int CWriter::nMoveRun() {
    CContext* pclContext = pclOpen(1);
    if (!pclContext) return Say("failed open " + sError(m_apclContexts.back())), 0;
    Say("begin");
    bool bMoved = false;
    std::string sFailure;
    std::string sWrong;
    try {
        sWrong = sMoveAndRead(pclContext, &bMoved, &sFailure);
    } catch (const CXError& clError) {
        // The result set could not be made or filled: nothing was moved.
        sFailure = sError(clError);
        Say("failed " + sFailure);
        pclContext->bVFermeAnalyse();
        Say("closed");
        return 0;
    }
    Say(bMoved ? "moved" : "failed " + sFailure);
    Say(sWrong.empty() ? "whole" : "wrong " + sWrong);
    pclContext->bVFermeAnalyse();
    const std::vector<std::string> asLeft = asTemporaryFiles();
    if (!asLeft.empty()) Say("left " + asLeft.front());
    Say("closed");
    return 0;
}

int CWriter::nMoveCheck() {
    std::vector<std::string> asLines;
    {
        std::ifstream clReport(m_st.sReport);
        for (std::string sLine; std::getline(clReport, sLine);) asLines.push_back(sLine);
    }
    bool bMoved = false, bFailed = false, bClosed = false;
    std::vector<std::string> asFaults;
    for (const std::string& sLine : asLines) {
        bMoved |= sLine == "moved";
        bFailed |= sLine.starts_with("failed");
        bClosed |= sLine == "closed";
        if (sLine.starts_with("wrong "))
            asFaults.push_back("the result set read wrong after the move: " + sLine.substr(6));
        if (sLine.starts_with("left "))
            asFaults.push_back("a file was left in the temporary folder: " + sLine.substr(5));
    }
    const bool bFailingCall = m_st.nFired > 0 && (m_st.sAction == "nospace" || m_st.sAction == "io") && !m_st.bMadeUp;
    if (bFailingCall && !bFailed) asFaults.push_back("a call failed and the move was reported done");
    if (m_st.sAction != "kill" && m_st.nFired == 0 && !bMoved) asFaults.push_back("it failed without a fault");
    if (m_st.sAction != "kill" && !bClosed) asFaults.push_back("the writer stopped");

    // What a killed writer left is never taken by the next result set, which moves and reads whole.
    const std::vector<std::string> asBefore = asTemporaryFiles();
    CContext* pclContext = pclOpen(1);
    if (!pclContext) {
        asFaults.push_back("the file cannot be opened: " + sError(m_apclContexts.back()));
    } else {
        bool bNextMoved = false;
        std::string sFailure;
        std::string sWrong;
        try {
            sWrong = sMoveAndRead(pclContext, &bNextMoved, &sFailure);
        } catch (const CXError& clError) {
            sWrong = "it failed: " + sError(clError);
        }
        if (!bNextMoved) asFaults.push_back("the next result set did not move: " + sFailure);
        if (!sWrong.empty()) asFaults.push_back("the next result set reads wrong: " + sWrong);
        // The file itself is as it was: a result set never writes its source.
        const std::string sFile = sCompare(pclContext, 1);
        if (!sFile.empty()) asFaults.push_back("the file changed: " + sFile);
        pclContext->bVFermeAnalyse();
        if (asTemporaryFiles() != asBefore) asFaults.push_back("the next result set changed the files left before it");
    }
    std::string sAll;
    for (const std::string& s : asFaults) sAll += (sAll.empty() ? "" : "; ") + s;
    std::printf("%s move %s %s at %ld%s%s\n", asFaults.empty() ? "ok" : "FAULT", m_st.sMode.c_str(),
                m_st.sAction.c_str(), m_st.nFired, asFaults.empty() ? (bMoved ? ": moved" : ": not moved") : ": ",
                sAll.c_str());
    return asFaults.empty() ? 0 : 1;
}

}  // namespace

int main(int nArgs, char** ppszArgs) {
    if (nArgs < 5) {
        std::fprintf(stderr, "usage: %s setup|run|check MODE KIND REPORT [ACTION FIRED]\n", ppszArgs[0]);
        return 2;
    }
    const char* pszKind = ppszArgs[3];
    const char* pszPhase = ppszArgs[1];
    if (std::strcmp(pszKind, "upgrade") != 0 && std::strcmp(pszKind, "move") != 0)
        return std::fprintf(stderr, "unknown kind %s\n", pszKind), 2;
    // Whatever escapes a phase is reported as a fault of it.
    try {
        stRun st{.sKind = pszKind, .sMode = ppszArgs[2], .sReport = ppszArgs[4]};
        st.sAction = nArgs > 5 ? ppszArgs[5] : "";
        st.nFired = nArgs > 6 ? std::atol(ppszArgs[6]) : 0;
        const std::string sFiredFile = nArgs > 8 ? ppszArgs[8] : "";
        bool bGrowing = false, bAnnouncement = false;
        for (int i = 9; i < nArgs; ++i) {
            bGrowing |= std::strcmp(ppszArgs[i], "growing") == 0;
            bAnnouncement |= std::strcmp(ppszArgs[i], "bytes=216+24") == 0;
        }
        // An index with no room to grow ahead of its blocks grows by the block alone. The 24 bytes at 216 of a
        // header are a process's announcement of its locks: a failed withdrawal leaves the count high, which only
        // keeps the readers on the system's test, and a failed announcement fails the lock that needed it, which the
        // command reports, or the opening for writing, which an automatic opening then makes for reading.
        st.bMadeUp = (st.sAction == "nospace" && bGrowing && sFiredFile.ends_with(".ndx")) || bAnnouncement;
        st.sBeside = fs::absolute(st.sReport).parent_path().string();
        st.sData = fs::current_path().string();
        const std::string sPhase = pszPhase;
        CWriter clWriter(st);
        if (sPhase == "setup") return clWriter.nSetup();
        if (sPhase == "run") return clWriter.nRun();
        if (sPhase == "check") return clWriter.nCheck();
    } catch (const CXError& clError) {
        std::printf("FAULT %s %s: an error escaped: %u %s\n", pszKind, pszPhase, clError.nGetUserErrorCode(),
                    clError.pszGetUserMessage());
        return 1;
    } catch (const std::exception& clError) {
        std::printf("FAULT %s %s: an exception escaped: %s\n", pszKind, pszPhase, clError.what());
        return 1;
    }
    return 2;
}
