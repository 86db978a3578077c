/*
 * Builds 16-byte identifiers from the clock, a clock sequence and a random node, all held in one
 * generator shared by the whole process. UuidCreate locks it, seeds it when the process is new to
 * it, takes the next timestamp and lays the bytes out.
 */
#include "base/WinUuid.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

#include "base/CriticalSection.h"

namespace {

constexpr uint64_t TicksFrom1582To1970 = 0x01B21DD213814000;
constexpr int TicksPerMicrosecond = 10;
constexpr unsigned ClockSequenceCount = 0x2000;
constexpr uint8_t VersionTimeBased = 0x10;
constexpr uint8_t VariantRfc4122 = 0x80;
constexpr uint8_t RandomNodeMark = 0x80;

struct STGenerator {
    CCriticalSection clSection;
    pid_t nProcess = 0;  ///< Who drew the node: a forked child draws its own.
    uint8_t abyNode[6] = {};
    unsigned nClockSequence = 0;
    int64_t llLastMicroseconds = 0;
    int nAdjustment = 0;

    void Seed() {
        std::random_device clRandom("/dev/urandom");
        for (uint8_t& by : abyNode) by = static_cast<uint8_t>(clRandom());
        abyNode[0] |= RandomNodeMark;
        // Starts at a random value, so that a restarted process is unlikely to repeat an earlier
        // sequence.
        nClockSequence = clRandom() % ClockSequenceCount;
        nProcess = getpid();
    }

    /// The ticks that the clock cannot resolve number the identifiers of one microsecond.
    uint64_t qwNextTimestamp() {
        using namespace std::chrono;
        int64_t llNow = 0;
        // One microsecond has room for ten identifiers, with adjustments 0 to 9. After the tenth
        // this spins until the clock shows another microsecond.
        do {
            llNow = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        } while (llNow == llLastMicroseconds && nAdjustment == TicksPerMicrosecond - 1);

        // When the clock has been set back, timestamps may repeat; a new sequence number keeps the
        // identifiers apart. This must compare with the old llLastMicroseconds, before it is
        // overwritten.
        if (llNow < llLastMicroseconds) nClockSequence = (nClockSequence + 1) % ClockSequenceCount;
        nAdjustment = llNow == llLastMicroseconds ? nAdjustment + 1 : 0;
        llLastMicroseconds = llNow;
        return llNow * TicksPerMicrosecond + nAdjustment + TicksFrom1582To1970;
    }
};

// Constant initialization makes the generator usable from constructors of globals in other files,
// whatever their order.
constinit STGenerator gstGenerator;

}  // namespace

int UuidCreate(GUID* pstId) {
    const CCriticalScope clScope(gstGenerator.clSection);
    // Must be read before Seed stores the process number. A child forked after the first call
    // inherits a nonzero number, so it seeds again but still returns 0.
    const bool bFirst = gstGenerator.nProcess == 0;
    if (gstGenerator.nProcess != getpid()) gstGenerator.Seed();

    const uint64_t qwTime = gstGenerator.qwNextTimestamp();
    const auto byAt = [&](int nBit) { return static_cast<uint8_t>(qwTime >> nBit); };
    uint8_t abyId[sizeof(GUID)] = {byAt(24), byAt(16), byAt(8), byAt(0), byAt(40), byAt(32)};
    abyId[6] = (byAt(56) & 0x0F) | VersionTimeBased;
    abyId[7] = byAt(48);
    // The sequence stays below 0x2000, so its high byte is at most 0x1F and cannot disturb the
    // variant bit.
    abyId[8] = static_cast<uint8_t>(gstGenerator.nClockSequence >> 8) | VariantRfc4122;
    abyId[9] = static_cast<uint8_t>(gstGenerator.nClockSequence);
    memcpy(abyId + 10, gstGenerator.abyNode, sizeof gstGenerator.abyNode);
    memcpy(pstId, abyId, sizeof abyId);
    return bFirst ? RPC_S_UUID_LOCAL_ONLY : 0;
}

// The fields of GUID fill its 16 bytes without padding, so comparing raw memory compares exactly
// the values.
bool IsEqualGUID(const GUID& stA, const GUID& stB) {
    return memcmp(&stA, &stB, sizeof(GUID)) == 0;
}
