#pragma once

#include <vector>

#include "base/DiskFile.h"

/// A disk file that serves small reads from one window in memory, for a long pass over a file. Writes go straight to
/// the file. It does not see what other objects write inside the window.
class CDiskFileCache : public CDiskFile {
public:
    explicit CDiskFileCache(uint32_t nWindowSize);

    /// Borrows an open file with its access and its locks. The lender is not used until `Restore`.
    void Init(CDiskFile* pclFile);
    /// Ends the loan; the lender goes on from this object's offset, and keeps the locks taken meanwhile.
    void Restore(CDiskFile* pclFile);
    /// Off, the window ends with the bytes asked for, which suits a pass that reads backwards.
    void SetReadForward(bool bForward) { m_bReadForward = bForward; }

    using CDiskFile::xRead;
    using CDiskFile::xWrite;
    void Close() override;
    void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xSetSize(int64_t oSize, eGROW eGrow = eGROW::Set) override;

private:
    void xFillWindow(int64_t oOffset, uint32_t nSize);

    int64_t m_oWindowStart = 0;
    uint32_t m_nWindowLength = 0;
    std::vector<uint8_t> m_abyWindow;
    bool m_bReadForward = true;
};
