#include "Growth.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "VardexSubject.h"
#include "Work.h"
#include "component/VVXContext.h"

namespace {

using CClock = std::chrono::steady_clock;
using CMicro = std::chrono::duration<double, std::micro>;

constexpr uint32_t nSeed = 20270114;
constexpr const char* pszGrowthFile = "Growth";
/// The seeks and opens measured at each size.
constexpr uint32_t nSeekSample = 200'000;
constexpr int nOpenRepeats = 21;
/// The huge file's and the limited file's records: about 64 KiB each, so that their limits are reached in a few
/// tens of thousands of adds.
constexpr int32_t nLargeData = 65'000;
constexpr int64_t llHugeTarget = (int64_t{4} << 30) + (int64_t{256} << 20);
constexpr int64_t llSmallLimit = INT32_MAX;
constexpr int64_t llMemoryLimit = int64_t{256} << 20;
constexpr double dMebibyte = 1 << 20;
/// From the small size to the large one, an add or a seek may slow by this much, and the opening not at all.
constexpr double dMostSlowing = 1.5;
/// Four readers in processes of their own give at least this many times the seeks of one.
constexpr double dLeastReaderGain = 3.8;
constexpr double dGibibyte = 1 << 30;

/// The record as the program holds it: the items in their order, texts with their terminating zero.
class CRecord {
public:
    explicit CRecord(int32_t nData)
        : m_nData(nData), m_acBuffer(sizeof(int64_t) + sizeof(int32_t) + nNameLength + 1 + nData + 1) {}

    void* pBuffer() { return m_acBuffer.data(); }
    int32_t nData() const { return m_nData; }
    unsigned nSize() const { return static_cast<unsigned>(m_acBuffer.size()); }

    void Fill(uint32_t nRecords, int32_t nKey) {
        std::fill(m_acBuffer.begin(), m_acBuffer.end(), 0);
        std::memcpy(&m_acBuffer[KeyAt], &nKey, sizeof nKey);
        const std::string sName = sMakeName(nRecords, nKey);
        std::memcpy(&m_acBuffer[NameAt], sName.data(), sName.size());
        const std::string sData = sMakeData(nKey, m_nData);
        std::memcpy(&m_acBuffer[DataAt], sData.data(), sData.size());
    }
    int32_t nKey() const {
        int32_t nKey;
        std::memcpy(&nKey, &m_acBuffer[KeyAt], sizeof nKey);
        return nKey;
    }
    int64_t llId() const {
        int64_t llId;
        std::memcpy(&llId, &m_acBuffer[0], sizeof llId);
        return llId;
    }
    /// Whether the buffer holds the record of `nKey`, as Fill makes it.
    bool bIs(uint32_t nRecords, int32_t nKey) const {
        return this->nKey() == nKey && llId() > 0 && sMakeName(nRecords, nKey) == &m_acBuffer[NameAt] &&
               sMakeData(nKey, m_nData) == &m_acBuffer[DataAt];
    }

private:
    static constexpr size_t KeyAt = sizeof(int64_t);
    static constexpr size_t NameAt = KeyAt + sizeof(int32_t);
    static constexpr size_t DataAt = NameAt + nNameLength + 1;
    int32_t m_nData;
    std::vector<char> m_acBuffer;
};

/// The processor time that the process has had, in seconds.
double dProcessorSeconds() {
    timespec stNow{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &stNow);
    return static_cast<double>(stNow.tv_sec) + static_cast<double>(stNow.tv_nsec) / 1e9;
}

void CheckCommand(bool bDone, const char* pszCommand, const char* pszFile) {
    if (!bDone) Fail(std::string(pszCommand) + " on " + pszFile + ": " + sEngineError());
}

/// Describes the file unless the process did before, binds the record to it, and creates or opens it.
void MakeFile(const char* pszFile, CRecord& clRecord, bool bHuge, bool bCreate) {
    CVXContext& clBase = clEngine();
    static std::set<std::string> s_asDescribed;
    if (s_asDescribed.insert(pszFile).second)
        CheckCommand(bDescribeFile(pszFile, clRecord.nData(), bHuge), "the description", pszFile);
    CheckCommand(clBase.bAssociate(pszFile, clRecord.pBuffer(), clRecord.nSize()), "the association", pszFile);
    if (bCreate)
        CheckCommand(clBase.VCreation(pszFile, ""), "VCreation", pszFile);
    else
        CheckCommand(clBase.VOuvre(pszFile, "", _eVACCESS::ReadWrite), "VOuvre", pszFile);
}

void CloseFile(const char* pszFile) {
    CheckCommand(clEngine().VFerme(pszFile), "VFerme", pszFile);
    clEngine().bDeleteAssociation(pszFile);
}

void Seek(const char* pszFile, CRecord& clRecord, uint32_t nRecords, int32_t nKey) {
    CVXContext& clBase = clEngine();
    CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default), "VLitRecherchePremier",
                 pszFile);
    if (!clBase.VTrouve(pszFile) || !clRecord.bIs(nRecords, nKey))
        Fail(std::string(pszFile) + " read another record than key " + std::to_string(nKey));
}

/// Samples the process's anonymous memory until it is destroyed, and keeps the highest value.
class CMemorySampler {
public:
    CMemorySampler() : m_llBefore(llAnonymous()), m_llPeak(m_llBefore) {
        m_clThread = std::thread([this] {
            while (!m_bStop.load()) {
                const int64_t ll = llAnonymous();
                if (ll > m_llPeak.load()) m_llPeak.store(ll);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~CMemorySampler() { Stop(); }
    void Stop() {
        if (!m_clThread.joinable()) return;
        m_bStop.store(true);
        m_clThread.join();
        const int64_t ll = llAnonymous();
        if (ll > m_llPeak.load()) m_llPeak.store(ll);
    }
    int64_t llBefore() const { return m_llBefore; }
    int64_t llPeak() const { return m_llPeak.load(); }

    /// RssAnon of /proc/self/status, in bytes.
    static int64_t llAnonymous() {
        std::ifstream clStatus("/proc/self/status");
        std::string sLine;
        while (std::getline(clStatus, sLine))
            if (sLine.rfind("RssAnon:", 0) == 0) return std::stoll(sLine.substr(8)) * 1024;
        return -1;
    }

private:
    int64_t m_llBefore;
    std::atomic<int64_t> m_llPeak;
    std::atomic<bool> m_bStop{false};
    std::thread m_clThread;
};

/// A child process of the benchmark's own program, whose output is read through a pipe.
struct stChild {
    pid_t nPid = -1;
    int hOutput = -1;
};

stChild stSpawn(const std::vector<std::string>& asArgs) {
    std::vector<std::string> asAll = {"vxbench", "--child"};
    asAll.insert(asAll.end(), asArgs.begin(), asArgs.end());
    std::vector<char*> apszArgs;
    apszArgs.reserve(asAll.size() + 1);
    for (std::string& s : asAll) apszArgs.push_back(s.data());
    apszArgs.push_back(nullptr);
    int ahPipe[2];
    if (pipe2(ahPipe, O_CLOEXEC) != 0) Fail("pipe2 failed");
    posix_spawn_file_actions_t stActions;
    posix_spawn_file_actions_init(&stActions);
    posix_spawn_file_actions_adddup2(&stActions, ahPipe[1], STDOUT_FILENO);
    stChild stC;
    const int nError = posix_spawn(&stC.nPid, "/proc/self/exe", &stActions, nullptr, apszArgs.data(), environ);
    posix_spawn_file_actions_destroy(&stActions);
    close(ahPipe[1]);
    if (nError != 0) {
        close(ahPipe[0]);
        Fail(std::string("posix_spawn: ") + std::strerror(nError));
    }
    stC.hOutput = ahPipe[0];
    return stC;
}

/// Waits for the child and gives back what it printed; a child that failed stops the run.
std::string sCollect(stChild& stC) {
    std::string sOutput;
    char acBuffer[256];
    ssize_t nRead;
    while ((nRead = read(stC.hOutput, acBuffer, sizeof acBuffer)) > 0)
        sOutput.append(acBuffer, static_cast<size_t>(nRead));
    close(stC.hOutput);
    int nStatus = 0;
    waitpid(stC.nPid, &nStatus, 0);
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) Fail("a child of the run failed: " + sOutput);
    return sOutput;
}

double dMedian(std::vector<double> adValues) {
    std::sort(adValues.begin(), adValues.end());
    return adValues[adValues.size() / 2];
}

/// What is measured of the file at one size.
struct stAtSize {
    double dAdd = 0, dSeek = 0, dOpen = 0;
};

/// The median time of opening the closed file and reading one record, in microseconds.
double dOpen(CRecord& clRecord, uint32_t nRecords, const std::vector<int32_t>& anPresent, std::mt19937& clRandom) {
    std::vector<double> adTimes;
    for (int n = 0; n < nOpenRepeats; ++n) {
        const int32_t nKey = anPresent[clRandom() % anPresent.size()];
        CloseFile(pszGrowthFile);
        const auto clStart = CClock::now();
        MakeFile(pszGrowthFile, clRecord, false, false);
        Seek(pszGrowthFile, clRecord, nRecords, nKey);
        adTimes.push_back(CMicro(CClock::now() - clStart).count());
    }
    return dMedian(adTimes);
}

/// The mean time of a seek of nSeekSample records among the present ones, in microseconds.
double dSeek(CRecord& clRecord, uint32_t nRecords, const std::vector<int32_t>& anPresent, std::mt19937& clRandom) {
    std::vector<int32_t> anKeys(nSeekSample);
    for (int32_t& nKey : anKeys) nKey = anPresent[clRandom() % anPresent.size()];
    const auto clStart = CClock::now();
    for (const int32_t nKey : anKeys) Seek(pszGrowthFile, clRecord, nRecords, nKey);
    return CMicro(CClock::now() - clStart).count() / nSeekSample;
}

void PrintRow(const char* pszRow, double dSmall, double dLarge, double dAtMost, const char* pszUnit) {
    const double dRatio = dLarge / dSmall;
    std::printf("| %s | %.2f | %.2f | %.2f | %.1f | %s | %s |\n", pszRow, dSmall, dLarge, dRatio, dAtMost, pszUnit,
                dRatio <= dAtMost ? "yes" : "no");
}

/// Adds nLarge records, measuring at nSmall and at the end, then leaves the file closed.
void Grow(const stGrowthOptions& stO) {
    std::mt19937 clRandom(nSeed);
    const std::vector<int32_t> anOrder = anShuffled(stO.nLarge, clRandom);
    CRecord clRecord(nDataLength);
    MakeFile(pszGrowthFile, clRecord, false, true);
    stAtSize astSizes[2];
    const uint32_t anAt[2] = {stO.nSmall, stO.nLarge};
    uint32_t nAdded = 0;
    for (int nSize = 0; nSize < 2; ++nSize) {
        // The add is timed over the last nSmall records added before the size is reached.
        const uint32_t nTimedFrom = anAt[nSize] - stO.nSmall;
        CClock::time_point clStart = CClock::now();
        for (; nAdded < anAt[nSize]; ++nAdded) {
            if (nAdded == nTimedFrom) clStart = CClock::now();
            clRecord.Fill(stO.nLarge, anOrder[nAdded]);
            CheckCommand(clEngine().VAjoute(pszGrowthFile, opt::Default), "VAjoute", pszGrowthFile);
            if (nAdded % 1'000'000 == 999'999) std::fprintf(stderr, "growth: %u records added\n", nAdded + 1);
        }
        astSizes[nSize].dAdd = CMicro(CClock::now() - clStart).count() / stO.nSmall;
        Check(clEngine().VNbEnr(pszGrowthFile, 0) == anAt[nSize], "the count after the adds");
        const std::vector<int32_t> anPresent(anOrder.begin(), anOrder.begin() + anAt[nSize]);
        astSizes[nSize].dSeek = dSeek(clRecord, stO.nLarge, anPresent, clRandom);
        astSizes[nSize].dOpen = dOpen(clRecord, stO.nLarge, anPresent, clRandom);
        std::fprintf(stderr, "growth at %u: add %.2f, seek %.2f, open %.2f\n", anAt[nSize], astSizes[nSize].dAdd,
                     astSizes[nSize].dSeek, astSizes[nSize].dOpen);
    }
    CloseFile(pszGrowthFile);

    std::printf("| | at %u | at %u | ratio | at most | unit | met |\n|---|---|---|---|---|---|---|\n", stO.nSmall,
                stO.nLarge);
    PrintRow("add", astSizes[0].dAdd, astSizes[1].dAdd, dMostSlowing, "microseconds per record");
    PrintRow("seek", astSizes[0].dSeek, astSizes[1].dSeek, dMostSlowing, "microseconds per record");
    PrintRow("open and read one record", astSizes[0].dOpen, astSizes[1].dOpen, 1.0, "microseconds, median");
}

/// Reindexes the grown file, then imports its records into another file from a text, each in a process of its own
/// whose anonymous memory is sampled; then removes the text and the imported file.
void Maintain(const stGrowthOptions& stO) {
    const std::string sText = stO.sFolder + "/growth.txt";
    {
        std::mt19937 clRandom(nSeed + 1);
        WriteImportText(sText, anShuffled(stO.nLarge, clRandom), stO.nLarge);
    }
    std::printf(
        "\n| %u records | microseconds per record | anonymous memory before, MiB | at its highest, MiB | at most, "
        "MiB | met |\n|---|---|---|---|---|---|\n",
        stO.nLarge);
    for (const char* pszRole : {"reindex", "import"}) {
        stChild stC = stSpawn({pszRole, stO.sFolder, std::to_string(stO.nLarge), sText});
        const std::string sOutput = sCollect(stC);
        double dTime = 0;
        long long llBefore = 0, llPeak = 0;
        if (std::sscanf(sOutput.c_str(), "%lf %lld %lld", &dTime, &llBefore, &llPeak) != 3)
            Fail(std::string("the ") + pszRole + " gave " + sOutput);
        std::printf("| %s | %.2f | %.1f | %.1f | %lld | %s |\n", pszRole, dTime / stO.nLarge,
                    static_cast<double>(llBefore) / dMebibyte, static_cast<double>(llPeak) / dMebibyte,
                    static_cast<long long>(llMemoryLimit >> 20), llPeak < llMemoryLimit ? "yes" : "no");
    }
    std::filesystem::remove(sText);
}

/// One reader, then four at once, each in a process of its own, seek in the grown file in multi-user mode for the
/// same span of time.
/// Each reader also tells the processor time that it had while it sought: on a busy machine four processes may get
/// less of it each than one, which the seeks per second of processor time tell apart from a slower seek.
void Read(const stGrowthOptions& stO) {
    std::printf(
        "\n| readers | seeks per second, all together | per reader | processor time per reader, share of the span | "
        "seeks per second of processor time, per reader |\n|---|---|---|---|---|\n");
    double adTotal[2] = {};
    const int anReaders[2] = {1, 4};
    for (int nStep = 0; nStep < 2; ++nStep) {
        // They all start at the same moment, once each has opened the file.
        const auto llStart = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch() + std::chrono::seconds(2))
                                 .count();
        std::vector<stChild> astChildren;
        astChildren.reserve(static_cast<size_t>(anReaders[nStep]));
        for (int n = 0; n < anReaders[nStep]; ++n)
            astChildren.push_back(stSpawn({"reader", stO.sFolder, std::to_string(stO.nLarge), std::to_string(llStart),
                                           std::to_string(stO.dReaderSeconds), std::to_string(nSeed + 2 + n)}));
        double dSeeksAll = 0, dProcessorAll = 0;
        for (stChild& stC : astChildren) {
            const std::string sOutput = sCollect(stC);
            double dSeeks = 0, dProcessor = 0;
            if (std::sscanf(sOutput.c_str(), "%lf %lf", &dSeeks, &dProcessor) != 2) Fail("a reader gave " + sOutput);
            adTotal[nStep] += dSeeks / stO.dReaderSeconds;
            dSeeksAll += dSeeks;
            dProcessorAll += dProcessor;
        }
        std::printf("| %d | %.0f | %.0f | %.3f | %.0f |\n", anReaders[nStep], adTotal[nStep],
                    adTotal[nStep] / anReaders[nStep], dProcessorAll / anReaders[nStep] / stO.dReaderSeconds,
                    dProcessorAll > 0 ? dSeeksAll / dProcessorAll : 0.0);
    }
    const double dRatio = adTotal[1] / adTotal[0];
    std::printf("\nfour readers give %.2f times the seeks of one (at least %.1f: %s)\n", dRatio, dLeastReaderGain,
                dRatio >= dLeastReaderGain ? "met" : "not met");
}

/// The files of the folder that belong to the file `pszFile`: their names are its own in small letters, then an
/// extension.
std::vector<std::filesystem::path> aclFilesOf(const std::string& sFolder, const char* pszFile) {
    std::string sStem = pszFile;
    for (char& c : sStem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::filesystem::path> aclFiles;
    for (const auto& clEntry : std::filesystem::directory_iterator(sFolder))
        if (clEntry.path().stem().string() == sStem) aclFiles.push_back(clEntry.path());
    return aclFiles;
}

int64_t llLargestOf(const std::string& sFolder, const char* pszFile) {
    int64_t llLargest = 0;
    for (const auto& clFile : aclFilesOf(sFolder, pszFile))
        llLargest = std::max(llLargest, static_cast<int64_t>(std::filesystem::file_size(clFile)));
    return llLargest;
}

void RemoveFiles(const std::string& sFolder, const char* pszFile) {
    for (const auto& clFile : aclFilesOf(sFolder, pszFile)) std::filesystem::remove(clFile);
}

/// A huge file takes records past 4 GiB and reads them back; a file that is not huge refuses the add that would
/// take it past its limit, and keeps every record added before it.
void Limits(const stGrowthOptions& stO) {
    CRecord clRecord(nLargeData);
    const uint32_t nHuge = static_cast<uint32_t>(llHugeTarget / clRecord.nSize()) + 1;
    const char* const pszHuge = "Huge";
    MakeFile(pszHuge, clRecord, true, true);
    for (uint32_t n = 0; n < nHuge; ++n) {
        clRecord.Fill(nHuge, static_cast<int32_t>(n));
        CheckCommand(clEngine().VAjoute(pszHuge, opt::Default), "VAjoute", pszHuge);
    }
    for (const uint32_t n : {0U, nHuge / 2, nHuge - 1}) Seek(pszHuge, clRecord, nHuge, static_cast<int32_t>(n));
    CloseFile(pszHuge);
    const int64_t llHugeSize = llLargestOf(stO.sFolder, pszHuge);
    MakeFile(pszHuge, clRecord, true, false);
    Seek(pszHuge, clRecord, nHuge, static_cast<int32_t>(nHuge - 1));
    Check(clEngine().VNbEnr(pszHuge, 0) == nHuge, "the count of the reopened huge file");
    CloseFile(pszHuge);
    RemoveFiles(stO.sFolder, pszHuge);
    std::printf("\nhuge file: %u records of %u bytes, its largest file %.2f GiB, read back after it was reopened: %s\n",
                nHuge, clRecord.nSize(), static_cast<double>(llHugeSize) / dGibibyte,
                llHugeSize > (int64_t{4} << 30) ? "met" : "not met");

    const char* const pszSmall = "Limited";
    MakeFile(pszSmall, clRecord, false, true);
    const uint32_t nMost = static_cast<uint32_t>(llSmallLimit / clRecord.nSize()) + 2;
    uint32_t nAdded = 0;
    for (; nAdded < nMost; ++nAdded) {
        clRecord.Fill(nMost, static_cast<int32_t>(nAdded));
        if (!clEngine().VAjoute(pszSmall, opt::Default)) break;
    }
    if (nAdded == nMost) Fail("a file that is not huge took " + std::to_string(nAdded) + " records past 2 GiB");
    std::string sRefusal = sEngineError();
    std::replace(sRefusal.begin(), sRefusal.end(), '\n', ' ');
    Check(clEngine().VNbEnr(pszSmall, 0) == nAdded, "the count after the refused add");
    CloseFile(pszSmall);
    const int64_t llSmallSize = llLargestOf(stO.sFolder, pszSmall);
    MakeFile(pszSmall, clRecord, false, false);
    for (const uint32_t n : {0U, nAdded - 1}) Seek(pszSmall, clRecord, nMost, static_cast<int32_t>(n));
    Check(clEngine().VNbEnr(pszSmall, 0) == nAdded, "the count of the reopened file");
    CloseFile(pszSmall);
    RemoveFiles(stO.sFolder, pszSmall);
    std::printf(
        "file that is not huge: the add of record %u refused, its largest file %.3f GiB, every record before "
        "it read back after it was reopened; the refusal: %s\n",
        nAdded + 1, static_cast<double>(llSmallSize) / dGibibyte, sRefusal.c_str());
}

}  // namespace

int nRunGrowth(const stGrowthOptions& stO) {
    try {
        std::filesystem::current_path(stO.sFolder);
        std::printf("growth from %u to %u records; the work's records, one add per command\n\n", stO.nSmall,
                    stO.nLarge);
        const auto bRuns = [&](const char* pszPart) {
            return stO.sOnly.empty() || std::string_view(pszPart).find(stO.sOnly) != std::string_view::npos;
        };
        Grow(stO);
        if (bRuns("memory")) Maintain(stO);
        if (bRuns("readers")) Read(stO);
        RemoveFiles(stO.sFolder, pszGrowthFile);
        if (bRuns("limits")) Limits(stO);
    } catch (const std::exception& clError) {
        std::fprintf(stderr, "%s\n", clError.what());
        return 1;
    }
    return 0;
}

int nRunGrowthChild(int nArgs, char** ppszArgs) {
    try {
        if (nArgs < 4) Fail("a child needs its role, its folder and the count of records");
        const std::string sRole = ppszArgs[2];
        std::filesystem::current_path(ppszArgs[3]);
        const auto nRecords = static_cast<uint32_t>(std::strtoul(ppszArgs[4], nullptr, 10));
        CRecord clRecord(nDataLength);
        if (sRole == "reindex" || sRole == "import") {
            const char* const pszFile = sRole == "reindex" ? pszGrowthFile : "GrowthImport";
            MakeFile(pszFile, clRecord, false, sRole == "import");
            CMemorySampler clSampler;
            const auto clStart = CClock::now();
            if (sRole == "reindex")
                CheckCommand(clEngine().VReindexe(pszFile, 0, nullptr), "VReindexe", pszFile);
            else
                CheckCommand(clEngine().VImporteTexte(pszFile, ppszArgs[5], "Key,Name,Data", "", 0, nullptr),
                             "VImporteTexte", pszFile);
            const double dTime = CMicro(CClock::now() - clStart).count();
            clSampler.Stop();
            Check(clEngine().VNbEnr(pszFile, 0) == nRecords, "the count after the maintenance");
            Seek(pszFile, clRecord, nRecords, static_cast<int32_t>(nRecords / 3));
            CloseFile(pszFile);
            if (sRole == "import") RemoveFiles(ppszArgs[3], pszFile);
            std::printf("%.0f %lld %lld\n", dTime, static_cast<long long>(clSampler.llBefore()),
                        static_cast<long long>(clSampler.llPeak()));
            return 0;
        }
        if (sRole == "reader" && nArgs >= 8) {
            clEngine().VMode("*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct);
            MakeFile(pszGrowthFile, clRecord, false, false);
            std::mt19937 clRandom(static_cast<uint32_t>(std::strtoul(ppszArgs[7], nullptr, 10)));
            const std::chrono::system_clock::time_point clStart{std::chrono::milliseconds(std::stoll(ppszArgs[5]))};
            std::this_thread::sleep_until(clStart);
            const auto clEnd = CClock::now() + std::chrono::duration<double>(std::stod(ppszArgs[6]));
            const double dProcessorBefore = dProcessorSeconds();
            uint64_t nSeeks = 0;
            while (CClock::now() < clEnd) {
                for (int n = 0; n < 64; ++n)
                    Seek(pszGrowthFile, clRecord, nRecords, static_cast<int32_t>(clRandom() % nRecords));
                nSeeks += 64;
            }
            const double dProcessor = dProcessorSeconds() - dProcessorBefore;
            CloseFile(pszGrowthFile);
            std::printf("%llu %.6f\n", static_cast<unsigned long long>(nSeeks), dProcessor);
            return 0;
        }
        Fail("no such child: " + sRole);
    } catch (const std::exception& clError) {
        std::fprintf(stdout, "%s\n", clError.what());
        return 1;
    }
}
