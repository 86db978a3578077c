// The log of one transaction: what each change overwrote, in the order of the changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

/// The kinds of the log's entries. docs/formats/transaction-log.md gives their layout.
enum class eLOGENTRY : uint8_t {
    Begin = 1,
    File = 2,
    Operation = 3,
    Cancelled = 4,
    Undone = 5,
    Committed = 6,
    Station = 7
};

struct stMEMOIMAGE {
    uint32_t nMemo = 0;
    std::vector<uint8_t> abyContent;
    std::optional<std::vector<uint8_t>> oabyInfo;  ///< the coded header of a binary memo
};

/// A record as it was before a change.
struct stRECORDIMAGE {
    int32_t nState = 0;  ///< an _eVRECORDSTATE
    std::vector<uint8_t> abyData;
    std::vector<uint8_t> abyNullFlags;
    std::vector<stMEMOIMAGE> astMemos;
};

/// What the log keeps of a file at its first change.
struct stFILENOTE {
    std::string sName;
    std::string sPath;
    bool bCiphered = false;
    std::array<uint8_t, 16> abySalt{};
};

struct stOPERATION {
    int64_t llToken = 0;
    uint32_t nFunction = 0;
    uint32_t dwOptions = 0;
    std::string sFile;
    int64_t llRecord = 0;
    bool bHasImage = false;
    bool bCiphered = false;
    uint32_t dwImageChecksum = 0;   ///< of the image in the clear
    std::vector<uint8_t> abyImage;  ///< coded by xabyCodeImage, enciphered when bCiphered
};

/// Everything that a log holds up to its last whole entry.
struct stLOGCONTENT {
    bool bSigned = false;  ///< the file begins as a log does
    bool bBegun = false;
    int32_t nIdentifier = -1;
    std::string sStation;
    std::optional<std::string> osFiles;  ///< none: every file
    std::vector<stFILENOTE> astFiles;
    std::vector<stOPERATION> astOperations;
    std::set<int64_t> setCancelled;
    std::set<int64_t> setUndone;
    bool bCommitted = false;
    uint64_t oEnd = 0;  ///< where the next entry goes

    const stFILENOTE* pstFindFile(const std::string& sName) const;
};

/// One log file, opened by one object. Its owner holds an exclusive lock on it for as long as it is open, which tells
/// other contexts and processes that the transaction is alive. Everything throws a CXError.
class CUndoLog {
public:
    /// Makes the log under a temporary name, locks it, writes its first entry and only then gives it its name, so that
    /// no one ever finds it unlocked and empty. Fails when a log of that name exists.
    static CUndoLog xCreate(const std::string& sPath, int32_t nIdentifier, const std::string& sStation,
                            const char* pszFiles);
    /// Null when another object holds it, or when it has gone.
    static std::optional<CUndoLog> xoOpenUnused(const std::string& sPath);

    CUndoLog(CUndoLog&& clOther) noexcept;
    CUndoLog& operator=(CUndoLog&&) = delete;
    ~CUndoLog();

    const std::string& sGetPath() const { return m_sPath; }
    /// Reads the whole log; a torn or damaged entry ends it, and the next append goes in its place.
    stLOGCONTENT xclRead();
    /// With `bSync`, the entry is on the disk when this returns.
    void xAppend(const std::vector<uint8_t>& abyPayload, bool bSync);
    /// Removes the log; the lock goes with the descriptor.
    void xRemove();

private:
    CUndoLog(std::string sPath, int nFile) : m_sPath(std::move(sPath)), m_nFile(nFile) {}

    std::string m_sPath;
    int m_nFile = -1;
    uint64_t m_oEnd = 0;
    bool m_bDirectorySynced = false;
};

/// Writes the fields of a payload little-endian.
class CPayload {
public:
    explicit CPayload(eLOGENTRY eKind) { Put<uint8_t>(static_cast<uint8_t>(eKind)); }
    CPayload() = default;

    template <class T>
    CPayload& Put(T value);
    /// With its length first.
    CPayload& PutBytes(const void* pData, std::size_t nSize);
    /// Bytes whose length the layout fixes.
    CPayload& PutRaw(const void* pData, std::size_t nSize);
    CPayload& PutText(const std::string& sText) { return PutBytes(sText.data(), sText.size()); }
    const std::vector<uint8_t>& abyGet() const { return m_aby; }

private:
    std::vector<uint8_t> m_aby;
};

std::vector<uint8_t> abyCodeImage(const stRECORDIMAGE& stImage);
/// Throws when the bytes are no image.
stRECORDIMAGE xstDecodeImage(const std::vector<uint8_t>& abyImage);
CPayload clOperationEntry(const stOPERATION& stOperation);
