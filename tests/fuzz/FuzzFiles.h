// What the targets of the engine's own files share. A file is fuzzed as a list of edits of a sound file that the engine
// wrote once for the process, so that short inputs reach its records, blocks and nodes. The checksums that would refuse
// an edited file at its door are set again on the edited bytes, unless the input asks to keep them as they are.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "base/XError.h"
#include "storage/Checksum.h"
#include "storage/FileLayout.h"
#include "storage/VXError.h"
#include "values/Calculation.h"
#include "values/Conversion.h"

namespace fuzz {

/// Runs a read, which may refuse what it meets with an error, or with CXException_EOF past the end of a file. Anything
/// else that it throws is a fault, and ends the run.
template <class Work>
bool bAttempt(Work fnWork) {
    try {
        fnWork();
        return true;
    } catch (const CXError&) {
    } catch (const CXException_EOF&) {
    }
    return false;
}

/// A folder of the process's own, removed when it ends.
inline const std::string& sFolder() {
    static const struct stFolder {
        std::string sPath;
        int nOwner = getpid();
        stFolder() {
            std::string sTemplate = (std::filesystem::temp_directory_path() / "vx-fuzz-XXXXXX").string();
            if (!mkdtemp(sTemplate.data())) throw std::runtime_error("no temporary folder");
            sPath = sTemplate;
        }
        ~stFolder() {
            if (getpid() == nOwner) std::filesystem::remove_all(sPath);
        }
    } s_stFolder;
    return s_stFolder.sPath;
}

inline std::string sPathOf(const std::string& sName) {
    return sFolder() + "/" + sName;
}

inline void WriteFile(const std::string& sPath, std::span<const uint8_t> abyContent) {
    std::ofstream clStream(sPath, std::ios::binary | std::ios::trunc);
    clStream.write(reinterpret_cast<const char*>(abyContent.data()), static_cast<std::streamsize>(abyContent.size()));
}

inline std::vector<uint8_t> abyReadFile(const std::string& sPath) {
    std::ifstream clStream(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(clStream), std::istreambuf_iterator<char>()};
}

/// While it lasts, the files of the process stay below a size: a write past it fails as on a full disk.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes) {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_stFormer);
        const rlimit stLimit{nBytes, m_stFormer.rlim_max};
        setrlimit(RLIMIT_FSIZE, &stLimit);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    ~CFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_stFormer); }

private:
    rlimit m_stFormer{};
};

/// Binds the conversions and calculations of the machine built beside the target, which descriptions need.
inline void BindMachine() {
    static const bool s_bBound = [] {
        void* hMachine = dlopen(VX_BIN_DIR "/rz140vm.so", RTLD_NOW | RTLD_LOCAL);
        if (!hMachine) throw std::runtime_error(dlerror());
        if (!bInitKLConvFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion) ||
            !bInitKLCalcFromVM(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion))
            throw std::runtime_error("the machine lacks an entry that the engine needs");
        return true;
    }();
    (void)s_bBound;
}

/// What an input does to a sound file. Its first byte holds options: 1 cuts the file at the offset of the next three
/// bytes, 2 keeps the checksums as the edits leave them. Then edits follow, each an offset of three bytes, a length of
/// one and that many bytes, which replace those at the offset or go at the end when it lies past it.
struct stEdited {
    std::vector<uint8_t> abyFile;
    bool bKeepChecksums = false;
};

inline stEdited stEdit(std::span<const uint8_t> abySound, std::span<const uint8_t> abyInput) {
    stEdited stResult{{abySound.begin(), abySound.end()}};
    if (abyInput.empty()) return stResult;
    const uint8_t byOptions = abyInput[0];
    stResult.bKeepChecksums = byOptions & 2;
    size_t n = 1;
    const auto nOffset = [&] {
        const uint32_t o = abyInput[n] | abyInput[n + 1] << 8 | abyInput[n + 2] << 16;
        n += 3;
        return o;
    };
    if (byOptions & 1 && n + 3 <= abyInput.size()) {
        const uint32_t oCut = nOffset();
        if (oCut < stResult.abyFile.size()) stResult.abyFile.resize(oCut);
    }
    while (n + 4 <= abyInput.size()) {
        const size_t oAt = std::min<size_t>(nOffset(), stResult.abyFile.size());
        const uint8_t byLength = abyInput[n++];
        const size_t nLength = std::min<size_t>(byLength, abyInput.size() - n);
        if (oAt + nLength > stResult.abyFile.size()) stResult.abyFile.resize(oAt + nLength);
        std::memcpy(stResult.abyFile.data() + oAt, abyInput.data() + n, nLength);
        n += nLength;
    }
    return stResult;
}

template <class T>
T Load(const std::vector<uint8_t>& abyFile, size_t oAt) {
    return oAt + sizeof(T) <= abyFile.size() ? LoadLE<T>(abyFile.data() + oAt) : T{};
}

template <class T>
void Store(std::vector<uint8_t>& abyFile, size_t oAt, T value) {
    if (oAt + sizeof(T) <= abyFile.size()) StoreLE<T>(abyFile.data() + oAt, value);
}

/// Sets the checksum at `oSum` to that of the `nSize` bytes at `oFrom`, where they lie in the file.
inline void SetChecksum(std::vector<uint8_t>& abyFile, size_t oSum, size_t oFrom, size_t nSize, uint32_t dwSoFar = 0) {
    if (oFrom > abyFile.size() || nSize > abyFile.size() - oFrom) return;
    Store<uint32_t>(abyFile, oSum, dwChecksum(abyFile.data() + oFrom, nSize, dwSoFar));
}

/// Where the kind's header in force lies, and its size, as the engine header says.
struct stKindHeader {
    size_t oAt = 0;
    size_t nSize = 0;
};

inline stKindHeader stKindHeaderOf(const std::vector<uint8_t>& abyFile) {
    using namespace filelayout;
    const uint32_t nRoom = Load<uint32_t>(abyFile, FormatOffset + 16);
    const uint8_t byCopy = abyFile.size() > FormatOffset + 9 ? abyFile[FormatOffset + 9] & 1 : 0;
    return {KindHeaderOffset + size_t{byCopy} * nRoom, Load<uint32_t>(abyFile, FormatOffset + 20)};
}

/// The checksums of the engine header, of the kind's header in force and of both copies of the state, which holds
/// `nStateValues` values.
inline void SetEngineChecksums(std::vector<uint8_t>& abyFile, uint32_t nStateValues) {
    using namespace filelayout;
    if (abyFile.size() < KindHeaderOffset) return;
    const stKindHeader stKind = stKindHeaderOf(abyFile);
    SetChecksum(abyFile, FormatOffset + 24, stKind.oAt, stKind.nSize);
    const uint8_t byProgress = abyFile[ProgressOffset];
    abyFile[ProgressOffset] = 0;
    // The first format's header ended before the identity of the set.
    const uint32_t nFixedEnd = Load<uint16_t>(abyFile, FormatOffset + 4) == 1 ? FirstFixedEnd : FixedEnd;
    SetChecksum(abyFile, FormatOffset, FormatOffset + 4, nFixedEnd - FormatOffset - 4);
    abyFile[ProgressOffset] = byProgress;
    for (const size_t oCopy : {StateOffset, StateOffset + StateRoom})
        SetChecksum(abyFile, oCopy, oCopy + 4, 36 + 8 * size_t{nStateValues});
}

inline constexpr uint32_t DataStateValues = 13;
inline constexpr size_t RedoHeaderSize = 24;

// The kind's header: flags and settings, the memo offsets, four texts, then the description, whose body has a checksum.
inline void SetDataChecksums(std::vector<uint8_t>& abyFile) {
    const stKindHeader stKind = stKindHeaderOf(abyFile);
    const size_t oEnd = std::min(abyFile.size(), stKind.oAt + stKind.nSize);
    const uint32_t nMemos = Load<uint32_t>(abyFile, stKind.oAt + 84);
    size_t oAt = stKind.oAt + 88 + 4 * size_t{std::min<uint32_t>(nMemos, 1 << 20)};
    for (int nText = 0; nText < 4 && oAt < oEnd; ++nText) {
        while (oAt < oEnd && abyFile[oAt] != 0) ++oAt;
        ++oAt;
    }
    const uint32_t nBody = Load<uint32_t>(abyFile, oAt + 3);
    if (oAt + 11 <= oEnd && nBody <= oEnd - oAt - 11) SetChecksum(abyFile, oAt + 7, oAt + 11, nBody);

    const uint32_t nRoom = Load<uint32_t>(abyFile, filelayout::FormatOffset + 16);
    const size_t oRedo = filelayout::KindHeaderOffset + 2 * size_t{nRoom};
    const uint32_t nPlace = Load<uint32_t>(abyFile, stKind.oAt + 72);
    if (nPlace < (1 << 24)) SetChecksum(abyFile, oRedo, oRedo + 4, RedoHeaderSize + nPlace - 4);
    SetEngineChecksums(abyFile, DataStateValues);
}

/// Writes the input's file to `sName` in the private folder, with its checksums set by `fnSetChecksums` unless the
/// input keeps them, and gives its path.
template <class SetChecksums>
std::string sWriteEdited(const std::string& sName, std::span<const uint8_t> abySound, std::span<const uint8_t> abyInput,
                         SetChecksums fnSetChecksums) {
    stEdited stFile = stEdit(abySound, abyInput);
    if (!stFile.bKeepChecksums) fnSetChecksums(stFile.abyFile);
    std::string sPath = sPathOf(sName);
    WriteFile(sPath, stFile.abyFile);
    return sPath;
}

}  // namespace fuzz
