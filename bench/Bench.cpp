// Runs the same work on the engine, SQLite and LMDB, alternating them round after round, and prints the median time
// of each phase in microseconds per record, then each target's ratio.
//
//     vxbench [--records N] [--rounds R] [--folder DIR] [--only TEXT] [--growth M]
//
// --only keeps the subjects whose name holds TEXT, for a profile of one of them. --growth runs, in place of the
// comparison, the longer run of the engine alone: a file grown from N records to M, its maintenance, readers in
// several processes, and the limits of a file's size; there --only keeps the parts after the growth whose name holds
// TEXT ("memory", "readers", "limits").
// Every read is checked against the record that was written: a wrong value stops the run with status 1.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Growth.h"
#include "LmdbSubject.h"
#include "SqliteSubject.h"
#include "VardexSubject.h"

namespace {

constexpr uint32_t nDefaultRecords = 200'000;
constexpr uint32_t nDefaultRounds = 3;
constexpr uint32_t nSeed = 20261228;

struct stOptions {
    uint32_t nRecords = nDefaultRecords;
    uint32_t nRounds = nDefaultRounds;
    std::string sFolder;
    std::string sOnly;
    /// 0 for the comparison; else the size that the longer run grows its file to.
    uint32_t nGrowth = 0;
};

constexpr const char* apszPhases[] = {"add",
                                      "seek",
                                      "browse by the text key",
                                      "reindex",
                                      "modify a key, and delete",
                                      "text import",
                                      "full-text search for one word",
                                      "join on a key",
                                      "GROUP BY",
                                      "sorted view",
                                      "10-record view"};

enum eSUBJECT { EngineSingle, EngineMulti, SqliteExclusive, SqliteWal, SqliteRollback, Lmdb, EngineServer };

/// A set of subjects, one bit each.
constexpr unsigned fSubject(eSUBJECT eSubject) {
    return 1U << eSubject;
}
constexpr unsigned fSinglePeers = fSubject(SqliteExclusive) | fSubject(Lmdb);
constexpr const char* pszSinglePeers = "the best of SQLite exclusive and LMDB";
constexpr unsigned fSharedSqlite = fSubject(SqliteWal) | fSubject(SqliteRollback);
constexpr const char* pszSharedSqlite = "the best of SQLite shared";

/// A row of the targets: the engine's phase in one mode against the quickest of the subjects `fReferences` that do
/// the same work, in their phase eReferencePhase, which the engine may take at most dFactor times as long as. A
/// reference that the run did not time is left out of the choice.
struct stTarget {
    const char* pszRow;
    eSUBJECT eEngine;
    ePHASE eEnginePhase;
    unsigned fReferences;
    ePHASE eReferencePhase;
    double dFactor;
    const char* pszReference;
};

const stTarget astTargets[] = {
    {"add, single-user", EngineSingle, ePHASE::Add, fSinglePeers, ePHASE::Add, 0.8, pszSinglePeers},
    {"seek, single-user", EngineSingle, ePHASE::Seek, fSinglePeers, ePHASE::Seek, 1.0, pszSinglePeers},
    {"browse, single-user", EngineSingle, ePHASE::Browse, fSinglePeers, ePHASE::Browse, 1.0, pszSinglePeers},
    {"modify a key, and delete, single-user", EngineSingle, ePHASE::ModifyDelete, fSinglePeers, ePHASE::ModifyDelete,
     1.0, pszSinglePeers},
    {"add, multi-user", EngineMulti, ePHASE::Add, fSharedSqlite, ePHASE::Add, 0.7, pszSharedSqlite},
    // A shared read, while no other process writes, pays for what other processes might do: at most half again the
    // single-user read, and ahead of SQLite's shared file at the same read.
    {"seek, multi-user", EngineMulti, ePHASE::Seek, fSubject(EngineSingle), ePHASE::Seek, 1.5, "the single-user seek"},
    {"seek, multi-user, against SQLite", EngineMulti, ePHASE::Seek, fSharedSqlite, ePHASE::Seek, 1.0, pszSharedSqlite},
    {"browse, multi-user", EngineMulti, ePHASE::Browse, fSubject(EngineSingle), ePHASE::Browse, 1.5,
     "the single-user browse"},
    {"browse, multi-user, against SQLite", EngineMulti, ePHASE::Browse, fSharedSqlite, ePHASE::Browse, 1.0,
     pszSharedSqlite},
    {"reindex", EngineSingle, ePHASE::Reindex, fSubject(SqliteExclusive), ePHASE::Reindex, 1.0, "SQLite REINDEX"},
    {"text import", EngineSingle, ePHASE::Import, fSubject(SqliteExclusive), ePHASE::Import, 1.0,
     "SQLite reading the same text"},
    // The time of a search is per search, which reads the records that hold the word.
    {"full-text search for one word", EngineSingle, ePHASE::FullText, fSubject(SqliteExclusive), ePHASE::FullText, 1.0,
     "SQLite FTS5"},
    {"join on a key", EngineSingle, ePHASE::Join, fSubject(SqliteExclusive), ePHASE::Join, 1.0, "SQLite"},
    {"GROUP BY", EngineSingle, ePHASE::Group, fSubject(SqliteExclusive), ePHASE::Group, 1.0, "SQLite"},
    {"sorted view", EngineSingle, ePHASE::Sort, fSubject(SqliteExclusive), ePHASE::Sort, 1.0, "SQLite"},
    // The time of a view is per view of 10 records, and that of an add per record.
    {"a 10-record view, created and read", EngineSingle, ePHASE::View, fSubject(EngineSingle), ePHASE::Add, 2.0,
     "one single-user add"},
    {"browse on the stand-in server", EngineServer, ePHASE::Browse, fSubject(EngineMulti), ePHASE::Browse, 2.0,
     "the local multi-user browse"},
};

bool bParse(int nArgs, char** ppszArgs, stOptions& stO) {
    for (int n = 1; n < nArgs; ++n) {
        const std::string sArg = ppszArgs[n];
        if (n + 1 >= nArgs) return false;
        const char* const pszValue = ppszArgs[++n];
        if (sArg == "--records")
            stO.nRecords = static_cast<uint32_t>(std::strtoul(pszValue, nullptr, 10));
        else if (sArg == "--rounds")
            stO.nRounds = static_cast<uint32_t>(std::strtoul(pszValue, nullptr, 10));
        else if (sArg == "--folder")
            stO.sFolder = pszValue;
        else if (sArg == "--only")
            stO.sOnly = pszValue;
        else if (sArg == "--growth")
            stO.nGrowth = static_cast<uint32_t>(std::strtoul(pszValue, nullptr, 10));
        else
            return false;
    }
    // The changed keys lie above the others, and must stay within 31 bits.
    return stO.nRecords >= 2 && stO.nRecords < (1U << 30) && stO.nRounds >= 1 &&
           (stO.nGrowth == 0 || (stO.nGrowth >= stO.nRecords && stO.nGrowth < (1U << 31)));
}

double dMedian(std::vector<double> adValues) {
    std::sort(adValues.begin(), adValues.end());
    const size_t n = adValues.size();
    return n % 2 ? adValues[n / 2] : (adValues[n / 2 - 1] + adValues[n / 2]) / 2;
}

/// What a phase's time is divided by: its records, or for the views the views made.
uint32_t nRecordsOf(const stWork& stW, ePHASE ePhase) {
    switch (ePhase) {
    case ePHASE::ModifyDelete:
    case ePHASE::Join: return static_cast<uint32_t>(stW.anChangeOrder.size());
    case ePHASE::View: return nViewRepeats;
    case ePHASE::FullText: return static_cast<uint32_t>(stW.astWords.size());
    default: return stW.nRecords;
    }
}

void RunPhase(ISubject& iS, const stWork& stW, ePHASE ePhase) {
    switch (ePhase) {
    case ePHASE::Add: iS.Add(stW); break;
    case ePHASE::Seek: iS.Seek(stW); break;
    case ePHASE::Browse: iS.Browse(stW); break;
    case ePHASE::Reindex: iS.Reindex(stW); break;
    case ePHASE::ModifyDelete: iS.ModifyDelete(stW); break;
    case ePHASE::Import: iS.Import(stW); break;
    case ePHASE::FullText: iS.FullText(stW); break;
    case ePHASE::Join: iS.Join(stW); break;
    case ePHASE::Group: iS.Group(stW); break;
    case ePHASE::Sort: iS.Sort(stW); break;
    case ePHASE::View: iS.View(stW); break;
    case ePHASE::Count: break;
    }
}

/// Microseconds per record, by subject then phase, one value per round.
using CSamples = std::map<std::pair<int, int>, std::vector<double>>;

void RunRound(std::vector<std::unique_ptr<ISubject>>& apiSubjects, const stWork& stW, const stOptions& stO,
              const std::string& sFolder, uint32_t nRound, CSamples& clSamples) {
    const size_t nSubjects = apiSubjects.size();
    for (size_t nStep = 0; nStep < nSubjects; ++nStep) {
        // Each round starts with another subject, so that none always runs on the machine that the last one left.
        const size_t nSubject = (nStep + nRound) % nSubjects;
        ISubject& iS = *apiSubjects[nSubject];
        if (!std::strstr(iS.pszName(), stO.sOnly.c_str())) continue;
        const std::string sOwn = sFolder + "/" + std::to_string(nSubject) + "-" + std::to_string(nRound);
        std::filesystem::create_directories(sOwn);
        iS.Create(sOwn, nRound);
        iS.Prepare(stW);
        for (int nPhase = 0; nPhase < static_cast<int>(ePHASE::Count); ++nPhase) {
            const auto ePhase = static_cast<ePHASE>(nPhase);
            if (!iS.bHas(ePhase)) continue;
            const auto clStart = std::chrono::steady_clock::now();
            RunPhase(iS, stW, ePhase);
            const std::chrono::duration<double, std::micro> clTime = std::chrono::steady_clock::now() - clStart;
            const double dPerRecord = clTime.count() / nRecordsOf(stW, ePhase);
            clSamples[{static_cast<int>(nSubject), nPhase}].push_back(dPerRecord);
            std::fprintf(stderr, "round %u, %s, %s: %.2f\n", nRound + 1, iS.pszName(), apszPhases[nPhase], dPerRecord);
        }
        iS.Close();
        std::filesystem::remove_all(sOwn);
    }
}

std::optional<double> odMedian(const CSamples& clSamples, int nSubject, ePHASE ePhase) {
    const auto it = clSamples.find({nSubject, static_cast<int>(ePhase)});
    if (it == clSamples.end()) return {};
    return dMedian(it->second);
}

void Print(const std::vector<std::unique_ptr<ISubject>>& apiSubjects, const CSamples& clSamples, const stOptions& stO) {
    std::printf("%u records, %u rounds; microseconds per record, median of the rounds\n\n", stO.nRecords, stO.nRounds);
    std::printf("| |");
    for (const char* pszPhase : apszPhases) std::printf(" %s |", pszPhase);
    std::printf("\n|---|");
    for (size_t n = 0; n < std::size(apszPhases); ++n) std::printf("---|");
    std::printf("\n");
    for (size_t nSubject = 0; nSubject < apiSubjects.size(); ++nSubject) {
        std::printf("| %s |", apiSubjects[nSubject]->pszName());
        for (int nPhase = 0; nPhase < static_cast<int>(ePHASE::Count); ++nPhase) {
            const auto odValue = odMedian(clSamples, static_cast<int>(nSubject), static_cast<ePHASE>(nPhase));
            if (odValue)
                std::printf(" %.2f |", *odValue);
            else
                std::printf(" |");
        }
        std::printf("\n");
    }

    std::printf("\n| row | engine | reference | its time | ratio | at most | met |\n|---|---|---|---|---|---|---|\n");
    for (const stTarget& stT : astTargets) {
        const auto odEngine = odMedian(clSamples, stT.eEngine, stT.eEnginePhase);
        std::optional<double> odReference;
        const char* pszBest = "";
        for (size_t nSubject = 0; nSubject < apiSubjects.size(); ++nSubject) {
            if (!(stT.fReferences & fSubject(static_cast<eSUBJECT>(nSubject)))) continue;
            const auto odValue = odMedian(clSamples, static_cast<int>(nSubject), stT.eReferencePhase);
            if (odValue && (!odReference || *odValue < *odReference)) {
                odReference = odValue;
                pszBest = apiSubjects[nSubject]->pszName();
            }
        }
        if (!odEngine || !odReference) {
            std::printf("| %s | not run | | | | %.1f x %s | |\n", stT.pszRow, stT.dFactor, stT.pszReference);
            continue;
        }
        const double dRatio = *odEngine / *odReference;
        std::printf("| %s | %.2f | %s | %.2f | %.2f | %.1f x %s | %s |\n", stT.pszRow, *odEngine, pszBest, *odReference,
                    dRatio, stT.dFactor, stT.pszReference, dRatio <= stT.dFactor ? "yes" : "no");
    }
}

}  // namespace

int main(int nArgs, char** ppszArgs) {
    if (nArgs > 1 && std::strcmp(ppszArgs[1], "--child") == 0) {
        if (!CVardexSubject::bStart()) return 1;
        const int nStatus = nRunGrowthChild(nArgs, ppszArgs);
        CVardexSubject::Stop();
        return nStatus;
    }
    stOptions stO;
    if (!bParse(nArgs, ppszArgs, stO)) {
        std::fprintf(stderr, "usage: %s [--records N] [--rounds R] [--folder DIR] [--only TEXT] [--growth M]\n",
                     ppszArgs[0]);
        return 2;
    }
    const std::filesystem::path clStartFolder = std::filesystem::current_path();
    std::string sFolder = stO.sFolder;
    if (sFolder.empty()) {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "vxbench-XXXXXX").string();
        if (!mkdtemp(sTemplate.data())) {
            std::perror("mkdtemp");
            return 1;
        }
        sFolder = sTemplate;
    }
    sFolder = std::filesystem::absolute(sFolder).string();
    if (!CVardexSubject::bStart()) {
        std::fprintf(stderr, "The engine did not start.\n");
        return 1;
    }

    if (stO.nGrowth) {
        const int nStatus =
            nRunGrowth({.nSmall = stO.nRecords, .nLarge = stO.nGrowth, .sFolder = sFolder, .sOnly = stO.sOnly});
        CVardexSubject::Stop();
        std::filesystem::current_path(clStartFolder);
        if (stO.sFolder.empty()) std::filesystem::remove_all(sFolder);
        return nStatus;
    }

    std::vector<std::unique_ptr<ISubject>> apiSubjects;
    apiSubjects.push_back(std::make_unique<CVardexSubject>(_eVMODE::SingleUser));
    apiSubjects.push_back(std::make_unique<CVardexSubject>(_eVMODE::MultiUser));
    apiSubjects.push_back(std::make_unique<CSqliteSubject>(CSqliteSubject::eJOURNAL::ExclusiveNone));
    apiSubjects.push_back(std::make_unique<CSqliteSubject>(CSqliteSubject::eJOURNAL::SharedWal));
    apiSubjects.push_back(std::make_unique<CSqliteSubject>(CSqliteSubject::eJOURNAL::SharedRollback));
    apiSubjects.push_back(std::make_unique<CLmdbSubject>());
    apiSubjects.push_back(std::make_unique<CVardexSubject>(_eVMODE::MultiUser, true));

    const stWork stW = stWork::Make(stO.nRecords, nSeed);
    CSamples clSamples;
    int nStatus = 0;
    try {
        for (uint32_t nRound = 0; nRound < stO.nRounds; ++nRound)
            RunRound(apiSubjects, stW, stO, sFolder, nRound, clSamples);
    } catch (const std::exception& clError) {
        std::fprintf(stderr, "%s\n", clError.what());
        nStatus = 1;
    }
    if (nStatus == 0) Print(apiSubjects, clSamples, stO);
    apiSubjects.clear();
    CVardexSubject::Stop();
    std::filesystem::current_path(clStartFolder);
    if (stO.sFolder.empty()) std::filesystem::remove_all(sFolder);
    return nStatus;
}
