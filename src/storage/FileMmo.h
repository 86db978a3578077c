#pragma once

#include <optional>

#include "storage/VXFile.h"

class CMemo;

/// A memo file (docs/formats/memo-file.md): chains of blocks, each packed and enciphered on its own. A chain is never
/// changed in place, so a change writes its new memos, then the record, and only then frees the old memos; a process
/// that dies on the way wastes some room and harms nothing.
class CFileMmo : public CVXFile {
public:
    static constexpr int64_t NoMemo = -1;

    /// What the first block of a chain says.
    struct stChain {
        int64_t llRecord = recnum::None;
        uint16_t wMemoIndex = 0;
        uint32_t dwSize = 0;
        int64_t oInfo = NoMemo;  ///< the chain of a binary memo's information
        uint32_t dwSerial = 0;   ///< tells this chain from any other that lay or will lie there
    };

    CFileMmo();

    /// Writes a memo that is flagged to be written, to new blocks, sets its offset and clears the flag. A failure
    /// leaves the memo as it was and wastes nothing.
    void xSet(const CFileUser& clUser, CMemo* pclMemo, bool bUnused = false);
    /// Frees one chain; nothing when none begins there.
    void xDelete(const CFileUser& clUser, int64_t oOffset);
    /// Frees a memo and its information.
    void xDeleteWithInfo(const CFileUser& clUser, int64_t oOffset);
    /// Cuts a chain after its last sound block. Gives the offset, or NoMemo when nothing is left. Takes any offset.
    int64_t xoUpdateMemo(int64_t oOffset);

    /// Empty when no chain begins there. `pabyContent` may be null. Throws err::MemoDamaged for a broken chain.
    std::optional<stChain> xstReadChain(int64_t oOffset, std::vector<uint8_t>* pabyContent);
    /// Sets the size and the serial number in `stHead`.
    int64_t xoWriteChain(stChain& stHead, std::span<const uint8_t> abyContent);
    void xSetOwner(int64_t oOffset, int64_t llRecord, uint16_t wMemoIndex);
    /// err::MemoDamaged for a memo of that record, with the file's name.
    [[noreturn]] void xThrowMemoDamaged(const CFileUser& clUser, int64_t llRecord) const;

protected:
    void _vResetState() override;
    bool _vbAcceptState() override;
    void _vxRecover(bool bRepair) override;

private:
    struct stBlock;

    bool __xbReadBlock(int64_t oOffset, stBlock& stRead);
    bool __xbReadFirstBlock(int64_t oOffset, stBlock& stRead);
    bool __xbReadNextBlock(stBlock& stCurrent);
    bool __xbAppendContent(const stBlock& stRead, uint32_t dwTotal, std::vector<uint8_t>& abyContent);
    std::optional<stBlock> __xstReadContent(stBlock stCurrent, std::vector<uint8_t>& abyContent);
    int64_t __xoTakeFreeBlock(uint8_t nClass);
    void __xWriteChain(std::vector<stBlock>& astBlocks, std::vector<std::vector<uint8_t>>& aabyImages);
    void __xRewriteBlockHeader(const stBlock& stWritten);
};
