/*
 * Serves reads smaller than the window from memory, and refills the window when the bytes asked
 * for are not all inside it. A window length of zero means that nothing is held. Writes go to the
 * file first and then into the window where the two overlap, so that later reads see them.
 */
#include "base/DiskFileCache.h"

#include <algorithm>
#include <cstring>

#include "base/Scope.h"

CDiskFileCache::CDiskFileCache(uint32_t nWindowSize) : m_abyWindow(nWindowSize) {}

void CDiskFileCache::Init(CDiskFile* pclFile) {
    Close();
    Borrow(*pclFile);
}

void CDiskFileCache::Restore(CDiskFile* pclFile) {
    if (bIsOpen() && pclFile->bIsOpen()) pclFile->xSeek(oGetOffset());
    Close();
}

void CDiskFileCache::Close() {
    CDiskFile::Close();
    m_oWindowStart = 0;
    m_nWindowLength = 0;
}

void CDiskFileCache::xFillWindow(int64_t oOffset, uint32_t nSize) {
    const auto nWindowSize = static_cast<uint32_t>(m_abyWindow.size());
    m_nWindowLength = 0;
    // Backwards with a window of 4096, a read of 100 bytes at 10000 starts the window at 6004.
    // `xRead` comes here only with `nSize` below the window size, so the unsigned difference
    // cannot wrap.
    m_oWindowStart = m_bReadForward ? oOffset : std::max<int64_t>(0, oOffset - (nWindowSize - nSize));
    ScopeFail clGoBack([&] { xSeek(oOffset); });
    if (m_oWindowStart != oOffset) xSeek(m_oWindowStart);
    CDiskFile::xRead(m_abyWindow.data(), nWindowSize, &m_nWindowLength);
}

void CDiskFileCache::xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    const int64_t oOffset = oGetOffset();
    if (oOffset < m_oWindowStart || oOffset - m_oWindowStart > int64_t{m_nWindowLength} - nSize) {
        if (nSize >= m_abyWindow.size()) return CDiskFile::xRead(pBuffer, nSize, pnRead);
        xFillWindow(oOffset, nSize);
    }

    const int64_t oInWindow = oOffset - m_oWindowStart;
    // Negative before the clamp when the offset lies beyond the end of the file.
    const auto nRead = static_cast<uint32_t>(std::clamp<int64_t>(m_nWindowLength - oInWindow, 0, nSize));
    if (nRead > 0) std::memcpy(pBuffer, m_abyWindow.data() + oInWindow, nRead);
    xSeek(oOffset + nRead);
    if (pnRead)
        *pnRead = nRead;
    else if (nRead < nSize)
        xThrowReadFailure(0, true, nSize, nRead);
}

void CDiskFileCache::xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten) {
    const int64_t oOffset = oGetOffset();
    // A write that fails may have changed part of the range already, so the window is emptied.
    ScopeFail clDropWindow([&] { m_nWindowLength = 0; });
    CDiskFile::xWrite(pData, nSize, pnWritten);

    const int64_t oFirst = std::max(oOffset, m_oWindowStart);
    const int64_t oEnd = std::min(oOffset + nSize, m_oWindowStart + m_nWindowLength);
    if (oFirst >= oEnd) return;
    // With a window over 100 to 200, a write over 150 to 250 copies 50 bytes to window position
    // 50.
    std::memcpy(m_abyWindow.data() + (oFirst - m_oWindowStart), static_cast<const uint8_t*>(pData) + (oFirst - oOffset),
                static_cast<std::size_t>(oEnd - oFirst));
}

void CDiskFileCache::xSetSize(int64_t oSize, eGROW eGrow) {
    m_nWindowLength = 0;
    CDiskFile::xSetSize(oSize, eGrow);
}
