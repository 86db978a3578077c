// The state of a file, and the brackets around reads and changes.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "base/Scope.h"
#include "storage/Checksum.h"
#include "storage/FileFic.h"
#include "storage/FileLayout.h"

using namespace filelayout;

namespace {

constexpr uint32_t SequenceOffset = 8;
constexpr uint32_t ValuesOffset = 40;

/// Keeps the reads, or the writes, of a mapping that another process shares on their side of it. An x86 processor keeps
/// loads in order and stores in order, so only the compiler must be kept from moving them there.
void MappingFence() {
#if defined(__x86_64__) || defined(__i386__)
    std::atomic_signal_fence(std::memory_order_seq_cst);
#else
    std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
}

/// The two copies of the state are written in turn, so that one is always whole.
uint32_t nCopyOffset(uint64_t llSequence) {
    return llSequence % 2 * StateRoom;
}

}  // namespace

bool CVXFile::__xbLoadState(stState& stLoaded) {
    std::array<uint8_t, 2 * StateRoom> abyCopies{};
    m_clBytes.xnRead(StateOffset, abyCopies.data(), abyCopies.size());
    const uint32_t nSize = ValuesOffset + m_nStateValues * 8;
    const auto bWhole = [&](const uint8_t* pbyCopy) {
        const uint32_t dwStored = LoadLE<uint32_t>(pbyCopy);
        if (dwStored == dwChecksum(pbyCopy + 4, nSize - 4)) return true;
        // An older engine wrote fewer values; those that it did not write are zeros, which the room held from the
        // creation.
        for (uint32_t nValues = m_nStateValues; nValues-- > m_nFormerStateValues && m_nFormerStateValues != 0;) {
            if (!std::all_of(pbyCopy + ValuesOffset + nValues * 8, pbyCopy + ValuesOffset + nValues * 8 + 8,
                             [](uint8_t byValue) { return byValue == 0; }))
                return false;
            if (dwStored == dwChecksum(pbyCopy + 4, ValuesOffset + nValues * 8 - 4)) return true;
        }
        return false;
    };
    const uint8_t* pbyNewest = nullptr;
    int nWhole = 0;
    for (const uint8_t* pbyCopy : {&abyCopies[0], &abyCopies[StateRoom]}) {
        if (!bWhole(pbyCopy)) continue;
        ++nWhole;
        if (!pbyNewest || LoadLE<uint64_t>(pbyCopy + SequenceOffset) > LoadLE<uint64_t>(pbyNewest + SequenceOffset))
            pbyNewest = pbyCopy;
    }
    if (!pbyNewest) return false;

    CByteReader clReader({pbyNewest + 4, nSize - 4});
    stLoaded.dwFlags = clReader.Read<uint32_t>();
    stLoaded.llSequence = clReader.Read<uint64_t>();
    stLoaded.oSize = clReader.Read<int64_t>();
    stLoaded.llVersion = clReader.Read<uint64_t>();
    stLoaded.dwLayout = clReader.Read<uint32_t>();
    clReader.Skip(4);
    for (uint32_t i = 0; i < m_nStateValues; ++i) stLoaded.allValues[i] = clReader.Read<int64_t>();
    m_bBothCopiesWhole = nWhole == 2;
    return true;
}

void CVXFile::_xCommitState() {
    const ScopeFail clForget([&] { m_bCutShort = true; });
    std::array<uint8_t, StateRoom> abyCopy;
    const uint64_t llSequence = m_stState.llSequence + 1;
    CByteWriter clWriter{std::span(abyCopy).subspan(4)};
    clWriter.Write<uint32_t>(m_stState.dwFlags);
    clWriter.Write<uint64_t>(llSequence);
    clWriter.Write<int64_t>(m_stState.oSize);
    clWriter.Write<uint64_t>(m_stState.llVersion);
    clWriter.Write<uint32_t>(m_stState.dwLayout);
    clWriter.Write<uint32_t>(0);
    clWriter.WriteBytes(m_stState.allValues.data(), m_nStateValues * 8);
    const auto nSize = static_cast<uint32_t>(clWriter.nPosition());
    StoreLE<uint32_t>(abyCopy.data(), dwChecksum(&abyCopy[4], nSize));
    m_bUnflushed = true;
    m_clBytes.xWrite(StateOffset + nCopyOffset(llSequence), abyCopy.data(), 4 + nSize);
    m_stState.llSequence = llSequence;
    m_bBothCopiesWhole = true;
    m_bStateChanged = false;
    // The data file's state, written after this one, tells how far this file had come.
    if (m_pclDataFile && !m_bForeign) m_pclDataFile->SeeSequence(dwIdFichier(), llSequence);
}

bool CVXFile::__bStateIsCurrent() const {
    if (!m_bStateKnown) return false;
    if (!m_clBytes.pbyMapped(StateOffset, 2 * StateRoom))
        return m_clLocks.bAlone() && m_llAloneSince == m_clLocks.llGetAloneCount();
    // A file that another program has cut short is not current: the reading from the disk finds out what is left.
    const uint64_t llSequence = m_stState.llSequence;
    const auto oSequenceOf = [](uint64_t llOf) { return StateOffset + nCopyOffset(llOf) + SequenceOffset; };
    uint64_t llLast = 0;
    uint64_t llBefore = 0;
    return m_clBytes.bReadMappedWords(oSequenceOf(llSequence), oSequenceOf(llSequence - 1), &llLast, &llBefore) &&
           llLast == llSequence && llBefore == llSequence - 1;
}

void CVXFile::_xRefresh() {
    if (_bInChange() || m_bMarked || __bStateIsCurrent()) return;
    _xCheckOpen(false);
    const uint64_t llAloneCount = m_clLocks.llGetAloneCount();
    const bool bUnlocked = __clLeader().m_clLocks.bUnlockedRead();
    // Without the header lock the reading may meet two writes, or a file that is being shortened.
    constexpr int Attempts = 100;
    for (int i = 0; i < Attempts; ++i) {
        if (i > 0) std::this_thread::yield();
        stState stLoaded;
        if (!__xbLoadState(stLoaded)) continue;
        if (!m_bStateKnown || stLoaded.llSequence != m_stState.llSequence) {
            m_bStateKnown = m_bRecovered = false;
            if (stLoaded.dwLayout != m_stState.dwLayout &&
                (!__xbLoadHeaders() || stLoaded.dwLayout != m_stState.dwLayout))
                continue;
            // A read without the header lock cannot tell a change under way from one cut short: it gives way.
            if (bUnlocked && (stLoaded.dwFlags & Changing)) throw CXUnlockedReadFailed();
            if (stLoaded.oSize > m_clBytes.oGetExtent()) m_clBytes.xoMeasure();
            if (bUnlocked && stLoaded.oSize > m_clBytes.oGetExtent()) throw CXUnlockedReadFailed();
            if (stLoaded.oSize > m_clBytes.oGetExtent() && !(stLoaded.dwFlags & Changing)) {
                // A change writes its state before it shortens the file: a state that was not current when the file
                // was measured says nothing of it.
                stState stAgain;
                if (!__xbLoadState(stAgain) || stAgain.llSequence != stLoaded.llSequence) continue;
                // Otherwise the file has lost its end, as by a power loss, which only some kinds of file can tell.
                if (!_vbEndIsLost()) stLoaded.dwFlags |= Changing;
            }
            m_stState = stLoaded;
            if (!_vbAcceptState()) continue;
            m_clBytes.SetExtent(std::min(m_clBytes.oGetExtent(), m_stState.oSize));
            m_bStateKnown = true;
        }
        m_llAloneSince = llAloneCount;
        return;
    }
    _vxThrowDamaged();
}

bool CVXFile::_bNeedsRecovery() const {
    return !m_bRecovered && !m_bMarked && ((m_stState.dwFlags & Changing) || !m_bBothCopiesWhole);
}

// Under the header lock, a file that is marked as changing was left so by a writer that is gone.
void CVXFile::__xCatchUp(bool bChange) {
    const uint64_t llTurn = m_pclLeader->m_clLocks.llGetHeaderTurn();
    if (m_llTurn != llTurn || !m_bStateKnown) _xRefresh();
    m_llTurn = llTurn;
    if (bChange && m_bRecovered) {
        m_bStateKnown = false;
        _xRefresh();
    }
    // The state may have been read before this lock was taken, while another process wrote the older copy and then the
    // newer: only the newer was whole then, and its sequence numbers still say that the state is current. Whether a
    // change was cut short is judged by a reading made under the lock.
    if (_bNeedsRecovery()) {
        m_bStateKnown = false;
        _xRefresh();
    }
    _vxCheckUsable();
    if (!_bNeedsRecovery()) return;
    if (m_pclLeader->m_clLocks.bUnlockedRead()) throw CXUnlockedReadFailed();
    ScopeExit clForget([&] { m_bStateKnown = m_bMarked = m_bCutShort = false; });
    m_clBytes.xoMeasure();
    _vxRecover(bChange);
    m_stState.dwFlags &= ~Changing;
    m_bRecovered = !bChange;
    m_bMarked = false;
    if (bChange) _xCommitState();
    clForget.Dismiss();
}

void CVXFile::_xKeepUp() {
    if (m_pclLeader && !_bInChange() && m_llTurn != m_pclLeader->m_clLocks.llGetHeaderTurn()) __xCatchUp(false);
}

CVXFile& CVXFile::__clLeader() {
    if (m_pclLeader) return *m_pclLeader;
    return m_pclDataFile && m_pclDataFile->bIsOpen() ? *m_pclDataFile : *this;
}

bool CVXFile::__bReadMappedState(uint64_t* pllSequence) const {
    const auto bReadCopy = [&](uint64_t llParity, uint64_t* pllHead, uint64_t* pllOfCopy) {
        const int64_t oCopy = StateOffset + nCopyOffset(llParity);
        return m_clBytes.bReadMappedWords(oCopy, oCopy + SequenceOffset, pllHead, pllOfCopy);
    };
    uint64_t allHeads[2] = {};
    uint64_t allSequences[2] = {};
    if (!bReadCopy(0, &allHeads[0], &allSequences[0]) || !bReadCopy(1, &allHeads[1], &allSequences[1])) return false;
    // The checksum and the flags make the first word; a copy being written may be torn, which the state that the
    // reads load under its checksum then tells.
    const int nNewest = allSequences[1] > allSequences[0] ? 1 : 0;
    *pllSequence = allSequences[nNewest];
    return !((allHeads[nNewest] >> 32) & Changing);
}

bool CVXFile::bBeginUnlockedRead() {
    if (!m_bOpen || m_pclLeader || m_clLocks.bHeaderLocked() || m_clLocks.bUnlockedRead() ||
        !m_clLocks.bMayReadUnlocked() || !__bReadMappedState(&m_llUnlockedSequence))
        return false;
    // The reads that follow come after the state's.
    MappingFence();
    m_clLocks.SetUnlockedRead(true);
    return true;
}

bool CVXFile::bEndUnlockedRead() {
    if (!m_clLocks.bUnlockedRead()) return false;
    m_clLocks.SetUnlockedRead(false);
    // The state is read again after everything that the reads found.
    MappingFence();
    uint64_t llSequence = 0;
    const bool bSound = __bReadMappedState(&llSequence) && llSequence == m_llUnlockedSequence && m_bStateKnown &&
                        m_stState.llSequence == llSequence && !(m_stState.dwFlags & Changing);
    if (!bSound) m_bStateKnown = false;
    return bSound;
}

void CVXFile::__xEnter(const CFileUser& clUser, bool bChange) {
    if (!m_bOpen || (bChange && !m_bWritable)) _xCheckOpen(bChange);
    if (bChange || m_nReadDepth + m_nChangeDepth == 0) ++m_llHolds;
    CVXFile& clLeader = __clLeader();
    if (&clLeader != this)
        clLeader.__xEnter(clUser, bChange);
    else
        m_clLocks.xLockHeader(clUser, bChange);
    m_pclLeader = &clLeader;
    try {
        if (!_bInChange()) __xCatchUp(bChange);
    } catch (...) {
        __Leave(bChange);
        throw;
    }
    ++(bChange ? m_nChangeDepth : m_nReadDepth);
}

// The depth has been lowered already.
void CVXFile::__Leave(bool bChange) {
    CVXFile* pclLeader = m_pclLeader;
    if (m_nReadDepth + m_nChangeDepth == 0) m_pclLeader = nullptr;
    if (pclLeader == this)
        m_clLocks.UnlockHeader(bChange);
    else if (bChange)
        pclLeader->LeaveFailedChange();
    else
        pclLeader->LeaveRead();
}

void CVXFile::xEnterRead(const CFileUser& clUser) {
    __xEnter(clUser, false);
}

void CVXFile::LeaveRead() {
    if (m_nReadDepth == 0) return;
    --m_nReadDepth;
    __Leave(false);
}

void CVXFile::xEnterChange(const CFileUser& clUser) {
    __xEnter(clUser, true);
}

void CVXFile::__xEndChange() {
    const ScopeExit clReset([&] {
        if (m_bCutShort) m_bStateKnown = false;
        m_bMarked = m_bCutShort = m_bStateChanged = false;
    });
    if (m_bCutShort || !(m_bMarked || m_bStateChanged)) return;
    m_stState.dwFlags &= ~Changing;
    _xCommitState();
}

void CVXFile::xLeaveChange() {
    if (m_nChangeDepth == 0) return;
    if (--m_nChangeDepth == 0) {
        const ScopeFail clLeave([&] { __Leave(true); });
        __xEndChange();
    }
    if (m_pclLeader == this) return __Leave(true);
    CVXFile* pclLeader = m_nReadDepth + m_nChangeDepth == 0 ? std::exchange(m_pclLeader, nullptr) : m_pclLeader;
    pclLeader->xLeaveChange();
}

void CVXFile::LeaveFailedChange() {
    try {
        xLeaveChange();
    } catch (...) {
        // The file stays marked, and the caller hears of the first failure.
    }
}

void CVXFile::_xBeginWrite() {
    if (m_bMarked) return;
    if (m_pclLeader != this) m_pclLeader->_xBeginWrite();
    m_stState.dwFlags |= Changing;
    ++m_stState.llVersion;
    _xCommitState();
    // Before anything that the change writes, for the readers that take no lock.
    MappingFence();
    m_bMarked = true;
}

void CVXFile::_xWriteInPlace(int64_t oOffset, const void* pData, uint32_t nSize) {
    const ScopeFail clLeaveMarked([&] { m_bCutShort = true; });
    m_bUnflushed = true;
    m_clBytes.xWrite(oOffset, pData, nSize);
}

void CVXFile::SetCutShort() {
    if (!_bInChange()) return;
    m_bCutShort = true;
    if (m_pclLeader != this) m_pclLeader->SetCutShort();
}

void CVXFile::xVDeleteAll() {
    xInChange(nullptr, [&] {
        _xBeginWrite();
        const ScopeFail clLeaveMarked([&] { SetCutShort(); });
        _vResetState();
        _xCommitState();
        m_clBytes.xTruncate(m_stState.oSize);
        _vxEmptied();
    });
}
