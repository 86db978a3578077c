#pragma once

#include "base/XStream.h"

/// Holds one stream and forwards to it, so that a file class works alike on a disk file, a library element or memory.
/// Given no stream, it makes a disk file at the first open. Only the opens, `Close`, `pszGetName`, `bIsOpen` and
/// `veGetAccess` may be called while there is no stream.
class CXFile {
public:
    CXFile() = default;
    /// Takes a reference of its own.
    explicit CXFile(IXStream* piStream) : m_piStream(CRef<IXStream>::Share(piStream)) {}
    CXFile(const CXFile&) = delete;
    CXFile& operator=(const CXFile&) = delete;
    virtual ~CXFile();

    virtual void xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
                       eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None, bool* pbCreated = nullptr);
    /// A stream that was given is released; the holder's own disk file stays for the next open.
    virtual void Close();
    virtual void xReopen(eACCESS eAccess, eSHARE eShare = eSHARE::NoLock, eCREATE eCreate = eCREATE::OpenExisting,
                         eFLAG eFlag = eFLAG::None);
    virtual void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr);
    virtual void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr);
    virtual void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr);
    virtual void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr);
    virtual void xSeek(int64_t oOffset, eSEEK eFrom = eSEEK::Start);
    virtual int64_t xoGetSize();
    virtual int64_t xoGetSizeFast();
    virtual void xFlush();
    virtual void xSetSize(int64_t oSize, eGROW eGrow = eGROW::Set);
    virtual void xIncreaseSize(int64_t oCount);
    virtual void xWriteString(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    virtual void xWriteStringList(const char* pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    virtual bool xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr);
    virtual void xExtract(CXFile* pclTarget, int64_t oCount);
    virtual void xLockFile(uint64_t llStart, uint64_t llLength) const;
    virtual void xUnlockFile(uint64_t llStart, uint64_t llLength) const;
    virtual bool bLock(uint64_t llStart, uint64_t llLength) const;
    virtual bool bUnlock(uint64_t llStart, uint64_t llLength) const;
    virtual const char* pszGetName() const;
    virtual int64_t oGetOffset();
    virtual bool bIsOpen() const;
    virtual void NeFaitRien() {}
    virtual void __FreeStream();
    /// The stream that the holder makes for itself.
    virtual CRef<IXStream> __xpclAllocDiskFile();
    virtual CXError* _pclGetXError() const;
    virtual bool xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr);
    virtual eACCESS veGetAccess() const;

    virtual void m227EmptyMethodXStream() const {}
    virtual void m228EmptyMethodXStream() const {}
    virtual void m229EmptyMethodXStream() const {}
    virtual void m230EmptyMethodXStream() const {}
    virtual void m231EmptyMethodXStream() const {}
    virtual void m232EmptyMethodXStream() const {}
    virtual void m233EmptyMethodXStream() const {}
    virtual void m234EmptyMethodXStream() const {}
    virtual void m235EmptyMethodXStream() const {}
    virtual void m236EmptyMethodXStream() const {}
    virtual void m237EmptyMethodXStream() const {}
    virtual void m238EmptyMethodXStream() const {}

    /// Takes a reference of its own.
    void SetStream(IXStream* piStream);
    void xCreateStream();
    /// The stream if it was given, null if the holder made it.
    IXStream* piGetStream() const { return m_bOwnStream ? nullptr : m_piStream.get(); }
    IXStream* _piGetStreamInternal() const { return m_piStream.get(); }
    /// Forgets the stream without releasing it.
    void NoStream() { piChangeStream(nullptr); }
    /// Swaps the stream and changes no reference count: put the old one back before the holder closes or ends.
    IXStream* piChangeStream(IXStream* piStream);

    void xSetNameForError(const char* pszName);
    /// Writes the text and CR LF.
    void xWriteLine(const char* pszText);

private:
    CRef<IXStream> m_piStream;
    bool m_bOwnStream = false;
};
