// The probe sequence, the limit of eleven probes and the moments at which the codes widen decide the bytes of a block.
// They are the format, and cannot be traded for those of a textbook coder.
#include "base/ZLWCompresseur.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <span>

#include "base/XMalloc.h"

namespace {

constexpr uint32_t ResetCode = 0;
constexpr uint32_t FirstByteCode = 1;
constexpr uint32_t EndCode = 257;
constexpr uint32_t FirstEntryCode = 258;
constexpr uint32_t CodeCount = 65536;
constexpr uint32_t NarrowestCode = 9;
constexpr uint32_t WidestCode = 16;

constexpr uint32_t SlotCount = 131072;
constexpr uint32_t ProbeCount = 11;
constexpr uint32_t ProbeOffset = 1019;

constexpr uint32_t ShortestPackedInput = 20;
/// An input is stored as soon as its block is this much longer than itself.
constexpr uint32_t TolerableGrowth = 3;
/// Stands for the byte after the end of the input in the last entry.
constexpr uint8_t PastEndByte = 15;
constexpr double SavingTolerance = 0.2;

template <class T>
T& clMadeOnce(std::unique_ptr<T>& pclObject) {
    if (!pclObject) pclObject.reset(new (std::nothrow) T);
    if (!pclObject) throw CXExceptionMemory();
    return *pclObject;
}

}  // namespace

class CZLWCompresseur::CEncoder {
public:
    /// Writes the codes after the room of the header. Gives the size of the block, or nothing when it does not pay.
    std::optional<uint32_t> dwEncode(std::span<const uint8_t> abyInput, uint8_t* pbyBlock) {
        ResetDictionary();
        m_pbyBlock = pbyBlock;
        m_nOutput = PackedHeaderSize;
        m_dwBits = m_dwPendingBits = 0;

        for (std::size_t nInput = 0; nInput < abyInput.size();) {
            uint32_t dwCode = FirstByteCode + abyInput[nInput];
            while (++nInput < abyInput.size()) {
                const uint32_t dwLonger = dwFind(dwCode, abyInput[nInput]);
                if (dwLonger == 0) break;
                dwCode = dwLonger;
            }
            Emit(dwCode);
            if (m_dwNextCode == CodeCount)
                ResetWhenSavingDrops(nInput);
            else
                Add(dwCode, nInput < abyInput.size() ? abyInput[nInput] : PastEndByte);
            // One turn writes at most four bytes, which the slack of the destination covers.
            if (m_nOutput >= abyInput.size() + TolerableGrowth) return std::nullopt;
        }
        Emit(EndCode);
        if (m_dwPendingBits > 0) m_pbyBlock[m_nOutput++] = static_cast<uint8_t>(m_dwBits);
        return static_cast<uint32_t>(m_nOutput);
    }

private:
    struct stEntry {
        uint32_t dwSlot;
        uint16_t wPrefix;
        uint8_t byLast;
    };

    /// The slot of the entry, else the first empty one of its sequence, else `SlotCount`.
    uint32_t dwProbe(uint32_t dwPrefix, uint8_t byLast, bool bStopAtEntry) const {
        uint32_t dwSlot = (byLast * 512U + dwPrefix * 2 + 1) % SlotCount;
        for (uint32_t i = 0; i < ProbeCount; ++i) {
            const uint16_t wCode = m_awSlots[dwSlot];
            if (wCode == 0) return dwSlot;
            if (bStopAtEntry && m_astEntries[wCode].wPrefix == dwPrefix && m_astEntries[wCode].byLast == byLast)
                return dwSlot;
            dwSlot = 2 * ((dwSlot + i + ProbeOffset) % (SlotCount / 2));
        }
        return SlotCount;
    }

    /// 0 when the dictionary lacks the string.
    uint32_t dwFind(uint32_t dwPrefix, uint8_t byLast) const {
        const uint32_t dwSlot = dwProbe(dwPrefix, byLast, true);
        return dwSlot < SlotCount ? m_awSlots[dwSlot] : 0;
    }

    void Add(uint32_t dwPrefix, uint8_t byLast) {
        // The decoder, one entry behind, widens here whether or not this entry finds a slot.
        if (m_dwNextCode == 1U << m_dwWidth) ++m_dwWidth;
        const uint32_t dwSlot = dwProbe(dwPrefix, byLast, false);
        if (dwSlot == SlotCount) {
            EmitReset();
            return;
        }
        m_awSlots[dwSlot] = static_cast<uint16_t>(m_dwNextCode);
        m_astEntries[m_dwNextCode++] = {dwSlot, static_cast<uint16_t>(dwPrefix), byLast};
    }

    void ResetWhenSavingDrops(std::size_t nConsumed) {
        const double dSaving =
            100 * (1 - static_cast<double>(m_nOutput - PackedHeaderSize) / static_cast<double>(nConsumed));
        m_dBestSaving = std::max(m_dBestSaving, dSaving);
        const double dTolerance = (100 - m_dBestSaving) / 100 < SavingTolerance ? SavingTolerance : 0;
        if (m_dBestSaving > dSaving + dTolerance) EmitReset();
    }

    void EmitReset() {
        Emit(ResetCode);
        ResetDictionary();
    }

    void ResetDictionary() {
        while (m_dwNextCode > FirstEntryCode) m_awSlots[m_astEntries[--m_dwNextCode].dwSlot] = 0;
        m_dwWidth = NarrowestCode;
        m_dBestSaving = 0;
    }

    void Emit(uint32_t dwCode) {
        m_dwBits |= dwCode << m_dwPendingBits;
        for (m_dwPendingBits += m_dwWidth; m_dwPendingBits >= 8; m_dwPendingBits -= 8, m_dwBits >>= 8)
            m_pbyBlock[m_nOutput++] = static_cast<uint8_t>(m_dwBits);
    }

    uint32_t m_dwWidth = NarrowestCode;
    uint32_t m_dwNextCode = FirstEntryCode;
    double m_dBestSaving = 0;
    uint32_t m_dwBits = 0;
    uint32_t m_dwPendingBits = 0;
    uint8_t* m_pbyBlock = nullptr;
    std::size_t m_nOutput = 0;
    /// The only slots that are not 0 are those of the entries below `m_dwNextCode`.
    std::array<uint16_t, SlotCount> m_awSlots{};
    std::array<stEntry, CodeCount> m_astEntries;
};

class CZLWCompresseur::CDecoder {
public:
    /// False unless the codes fill the output exactly.
    bool bDecode(std::span<const uint8_t> abyCodes, std::span<uint8_t> abyOutput) {
        m_abyCodes = abyCodes;
        m_dwBits = m_dwPendingBits = 0;
        ResetDictionary();

        for (uint32_t dwDone = 0; dwDone < abyOutput.size(); dwDone += m_stPrevious.dwLength) {
            const uint32_t dwCode = dwRead();
            const bool bFirst = m_stPrevious.dwLength == 0;
            if (dwCode == ResetCode && !bFirst) {
                ResetDictionary();
                continue;
            }
            // The new entry is the previous string and the byte about to be written, and this very code may name it.
            if (!bFirst) Add({m_stPrevious.dwStart, m_stPrevious.dwLength + 1});
            if (dwCode == ResetCode || dwCode == EndCode || dwCode >= m_dwNextCode) return false;

            if (dwCode < EndCode) {
                abyOutput[dwDone] = static_cast<uint8_t>(dwCode - FirstByteCode);
                m_stPrevious = {dwDone, 1};
                continue;
            }
            const stString stEntry = m_astEntries[dwCode];
            if (stEntry.dwLength > abyOutput.size() - dwDone) return false;
            // Byte by byte, since the last byte of the newest entry is the first one written here.
            for (uint32_t i = 0; i < stEntry.dwLength; ++i) abyOutput[dwDone + i] = abyOutput[stEntry.dwStart + i];
            m_stPrevious = {dwDone, stEntry.dwLength};
        }
        return true;
    }

private:
    /// Every entry has been written before, so it is kept as a range of the output.
    struct stString {
        uint32_t dwStart;
        uint32_t dwLength;
    };

    void ResetDictionary() {
        m_dwWidth = NarrowestCode;
        m_dwNextCode = FirstEntryCode;
        m_stPrevious = {};
    }

    void Add(stString stEntry) {
        if (m_dwNextCode == CodeCount) return;
        m_astEntries[m_dwNextCode++] = stEntry;
        if (m_dwWidth < WidestCode && m_dwNextCode == 1U << m_dwWidth) ++m_dwWidth;
    }

    /// `EndCode` when the input runs out.
    uint32_t dwRead() {
        for (; m_dwPendingBits < m_dwWidth; m_dwPendingBits += 8) {
            if (m_abyCodes.empty()) return EndCode;
            m_dwBits |= uint32_t{m_abyCodes.front()} << m_dwPendingBits;
            m_abyCodes = m_abyCodes.subspan(1);
        }
        const uint32_t dwCode = m_dwBits & ((1U << m_dwWidth) - 1);
        m_dwBits >>= m_dwWidth;
        m_dwPendingBits -= m_dwWidth;
        return dwCode;
    }

    uint32_t m_dwWidth = NarrowestCode;
    uint32_t m_dwNextCode = FirstEntryCode;
    uint32_t m_dwBits = 0;
    uint32_t m_dwPendingBits = 0;
    std::span<const uint8_t> m_abyCodes;
    stString m_stPrevious{};
    std::array<stString, CodeCount> m_astEntries;
};

CZLWCompresseur::CZLWCompresseur() = default;
CZLWCompresseur::~CZLWCompresseur() = default;

uint32_t CZLWCompresseur::_dwCompression() {
    if (m_dwSourceSize < ShortestPackedInput) return _dwCompresseCopie();
    const auto dwBlockSize = clMadeOnce(m_pclEncoder).dwEncode({m_pbySource, m_dwSourceSize}, m_pbyDestination);
    if (!dwBlockSize) return _dwCompresseCopie();
    _EcritEntete(eCOMPRESSEURTYPE::ZLW, *dwBlockSize - PackedHeaderSize);
    return *dwBlockSize;
}

uint32_t CZLWCompresseur::_dwDecompression() {
    switch (eCOMPRESSEURTYPE{m_pbySource[0]}) {
    case eCOMPRESSEURTYPE::Stored: return _dwDecompresseCopie();
    case eCOMPRESSEURTYPE::ZLW: return _dwDecompressionZLW();
    default: return 0;
    }
}

uint32_t CZLWCompresseur::_dwDecompressionZLW() {
    const uint32_t dwUnpacked = dwTailleDecompression(m_pbySource, m_dwSourceSize);
    const auto abyCodes = std::span(m_pbySource, m_dwSourceSize).subspan(PackedHeaderSize);
    return clMadeOnce(m_pclDecoder).bDecode(abyCodes, {m_pbyDestination, dwUnpacked}) ? dwUnpacked : 0;
}
