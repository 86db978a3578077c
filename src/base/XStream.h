#pragma once

#include <cstdarg>
#include <cstdint>

#include "base/RZUnknown.h"
#include "base/Ref.h"

class CXError;

/// The values are the system's open flags.
enum class eACCESS : int32_t { None = -1, Read = 0, Write = 1, ReadWrite = 2 };

/// The lock that an open places on the whole file. The values are the system's lock types.
enum class eSHARE : int32_t { ReadLock = 0, WriteLock = 1, NoLock = 2 };

/// The values are the system's open flags; a disk file passes any other combination on.
enum class eCREATE : int32_t { OpenExisting = 0, OpenAlways = 0x40, CreateAlways = 0x240 };

enum class eFLAG : int32_t { None = 0, Directory = 0x10000 };
enum class eSEEK : int32_t { Start = 0, Current = 1, End = 2 };

/// Whether a size is the new size or is added to the present one.
enum class eGROW : int32_t { Set = 0, Add = 1 };

enum class eFORMAT : int32_t { Ansi = 0, Unicode = 1 };

/// A disk file answers `veGetAccess` with its whole word of open flags: this gives the access alone.
constexpr eACCESS eAccessOf(eACCESS eWord) {
    return eWord == eACCESS::None ? eWord : static_cast<eACCESS>(static_cast<int32_t>(eWord) & 3);
}

constexpr bool bIsWritable(eACCESS eWord) {
    return eAccessOf(eWord) == eACCESS::Write || eAccessOf(eWord) == eACCESS::ReadWrite;
}

namespace lineopt {
/// Only CR LF ends a line. Without it a CR starts a two-character line end, and failing that an LF ends the line.
inline constexpr uint32_t OnlyCrLf = 1;
}  // namespace lineopt

namespace syserr {
/// In `errno` (compare as uint32_t) and as an error's system code: another process holds a lock in the way.
inline constexpr uint32_t LockedByOther = 0x80000000;
}  // namespace syserr

/// A stream of bytes with 64-bit offsets. One thread uses a stream at a time.
///
/// A read without a count pointer is exact and fails when it comes up short; with one, the end of the data is no
/// failure. Every transfer, positioned or not, leaves the offset just past the bytes transferred. A failure throws a
/// CXError of level 3 and leaves the stream usable.
class IXStream : public CRZUnknown {
public:
    IXStream();
    IXStream(const IXStream&) = delete;
    IXStream& operator=(const IXStream&) = delete;
    ~IXStream() override;

    /// With eCREATE::OpenAlways, `errno` is EEXIST on return exactly when the file was there already.
    virtual void xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
                       eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None, bool* pbCreated = nullptr);
    virtual void Close() = 0;
    virtual void xReopen(eACCESS eAccess, eSHARE eShare = eSHARE::NoLock, eCREATE eCreate = eCREATE::OpenExisting,
                         eFLAG eFlag = eFLAG::None);

    virtual void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr);
    virtual void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr);
    virtual void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr);
    virtual void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr);
    virtual void xSeek(int64_t oOffset, eSEEK eFrom = eSEEK::Start);

    virtual int64_t xoGetSize();
    /// May leave the offset at the end.
    virtual int64_t xoGetSizeFast();
    virtual void xFlush();
    virtual void xSetSize(int64_t oSize, eGROW eGrow = eGROW::Set);
    virtual void xIncreaseSize(int64_t oCount);

    virtual void xWriteString(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    virtual void xWriteStringList(const char* pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    /// Reads a line without its end; false at the end of the data. What does not fit is left for the next call, and
    /// `*pbTruncated` says so. The options are those of `lineopt::`.
    virtual bool xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr, uint32_t dwOptions = 0);
    /// Copies `oCount` bytes from the offset, or all the rest when it is negative.
    virtual void xExtract(IXStream* piTarget, int64_t oCount);

    /// Ranges count from the start of the file and stay below 2^63. A length of 0 has no end. No lock waits.
    virtual void xLockFile(uint64_t llStart, uint64_t llLength) const;
    virtual void xUnlockFile(uint64_t llStart, uint64_t llLength) const;
    virtual bool bLock(uint64_t llStart, uint64_t llLength) const;
    virtual bool bUnlock(uint64_t llStart, uint64_t llLength) const;

    virtual const char* pszGetName() const;
    virtual int64_t oGetOffset();
    virtual bool bIsOpen() const;
    virtual void m376EmptyMethodXStream() const {}
    virtual CXError* _pclGetXError() const;
    virtual void vxSetNameForError(const char* pszName);
    /// As `xbReadLine`, on 4-byte characters; `nSize` counts characters.
    virtual bool xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr,
                                   uint32_t dwOptions = 0);
    /// eACCESS::None when closed. Read it through `eAccessOf` or `bIsWritable`.
    virtual eACCESS veGetAccess() const = 0;
    virtual bool bGetVFSFileName(char* pszName);
    /// Takes or leaves the file-wide mutex on bytes 0 and 1. Taking it waits.
    virtual void xLockFileEx(bool bLock, bool bWrite) const;

    virtual void m429EmptyMethodXStream() const {}
    virtual void m430EmptyMethodXStream() const {}
    virtual void m431EmptyMethodXStream() const {}
    virtual void m432EmptyMethodXStream() const {}
    virtual void m433EmptyMethodXStream() const {}
    virtual void m434EmptyMethodXStream() const {}
    virtual void m435EmptyMethodXStream() const {}
    virtual void m436EmptyMethodXStream() const {}
    virtual void m437EmptyMethodXStream() const {}

private:
    CRef<CXError> m_pclError;
};
