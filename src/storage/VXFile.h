#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/RZBuffer.h"
#include "base/RZFile.h"
#include "storage/FileLayout.h"
#include "storage/Locks.h"
#include "storage/MappedFile.h"

class CDataAccessParameters;

/// Thrown where a read without the header lock meets what only a locked read can judge: the caller makes it again
/// under the lock.
struct CXUnlockedReadFailed {};
class CFileFic;
class CTableDesc;
class CUpgrade;
class IVM;

/// What the data, index, full-text and memo files share: their headers, their locks, and the brackets that make a
/// change safe against other processes and against the death of this one (docs/formats/engine-file.md).
///
/// The data file leads its set: hand it to each of the other files with SetDataFile. Its header lock then covers them
/// all, and its header says when a change of any of them was cut short. Every operation takes the bracket that it
/// needs, and brackets nest, so a caller opens one only to make several operations a whole or to save system calls.
/// Nothing is kept back in the process: once the outermost bracket has ended, the change is in the files.
///
/// One thread at a time: the table's critical section sees to it.
class CVXFile : public CRZFile {
public:
    static constexpr uint32_t IdentificationSize = 33;

    ~CVXFile() override;

    /// The identifiers, the huge flag, the methods and the format matter only when headers are written. Sharing 1 is
    /// refused with err::FileLockedForReading while another process has the file open. A failure leaves the object
    /// closed, with the library stream that it was given.
    void xOpen(const char* pszName, const char* pszAnalysisGUID, const char* pszTableGUID, bool bHuge,
               eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, eFORMAT eFormat, eACCESS eAccess,
               eSHARE eShare = eSHARE::NoLock, eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None);
    /// Keeps every lock. `nFlush` 1 also pushes the file to the disk. A failure leaves the file as it was.
    void xReopen(uint32_t nContext, int nFlush, eACCESS eAccess, eSHARE eShare, eCREATE eCreate = eCREATE::OpenExisting,
                 eFLAG eFlag = eFLAG::None);
    /// As xReopen, but never takes write access away from the other users of the object.
    void xReopenSharedFile(uint32_t nContext, eACCESS eAccess, eSHARE eShare, eCREATE eCreate);
    /// Drops the locks, and a library stream.
    void Close() override;
    bool bIsOpen() const override { return m_bOpen; }
    bool bIsOpenForWriting() const { return m_bOpen && m_bWritable; }
    /// The last name opened, never null.
    const char* pszGetName() const override { return m_sName.c_str(); }

    /// Moved by every change of the set that the file leads, made here or by another process, and by each opening or
    /// creation of the file: two equal stamps say that nothing of the set changed in between. It is the state that the
    /// last bracket saw, so it is current inside a bracket, and after one while nothing of this process can change the
    /// file.
    struct stChangeStamp {
        uint64_t llOpening = 0;  ///< 0 while the file is closed
        uint64_t llVersion = 0;
        bool operator==(const stChangeStamp&) const = default;
    };
    stChangeStamp stGetChangeStamp() const { return {m_llOpening, m_stState.llVersion}; }

    /// The stream of a file that lies in an application library, or null. `pdwLocation` may be null.
    static CRef<IXStream> xpiGetRZLElement(CDataAccessParameters* pclParameters, const char* pszName, uint32_t dwKind,
                                           IVM* piVM, uint32_t* pdwLocation, bool bIdentification);

    /// For an index, full-text or memo file. The data file need not be open, and outlives this file's use.
    void SetDataFile(CFileFic* pclDataFile) { m_pclDataFile = pclDataFile; }
    CLocks& clGetLocks() { return m_clLocks; }
    /// Stored only: what is safe to skip follows from the locks held.
    void SetMode(_eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// Whether the openings that follow read a local file through a mapping (the default) or through the system's
    /// reads alone. For a file opened to read a few bytes and closed again: mapping it, taking the faults of the first
    /// reads and unmapping it cost more than those reads, and the unmapping more as the file grows.
    void SetMapped(bool bMapped) { m_bMapped = bMapped; }
    _eVMODE eGetMode() const { return m_eMode; }

    /// Null is the key of zeros. It may be set before or after the opening.
    void SetCryptKey(const CryptKey* pKey);
    const CryptKey* pGetCryptKey() const { return &m_abyKey; }
    /// Has the file's methods and key; the same object for the life of this one.
    CRZBuffer* pclGetBuffer() { return &m_clBuffer; }
    bool bIsEnciphered() const { return m_eCrypt != eBUFFER_CRYPTMETHOD::None; }
    /// With the file's cipher and key, in place; nothing when it has none.
    void Encipher(uint8_t* pbyData, uint32_t nSize);
    void Decipher(uint8_t* pbyData, uint32_t nSize);

    /// Empty until the file has been opened.
    const char* pszGetAnalysisGUID() const { return m_szAnalysisGUID; }
    const char* pszGetTableGUID() const { return m_szTableGUID; }
    bool bSameFileSet(const CVXFile& clOther) const;

    /// What ties the files of a set together beyond the identifiers, which files described by the program leave
    /// empty: a data file has an identity of its own, new at each creation, and each other file of its set the
    /// identity of its data file. Zeros in a file that was written before sets were bound.
    using SetIdentity = std::array<uint8_t, 16>;
    const SetIdentity& abyGetSetIdentity() const { return m_abySetIdentity; }
    bool bIsBound() const { return m_abySetIdentity != SetIdentity{}; }
    /// For an index, full-text or memo file once it is open: false when it belongs to another set than its data
    /// file's, or is an older copy of the set's own. Such a file stays so until it is created again or bound.
    bool xbBelongsToSet();
    bool bIsForeign() const { return m_bForeign; }
    /// Makes the file one of its data file's set, with these identifiers (null leaves one as it is).
    void xBindToSet(const char* pszAnalysisGUID, const char* pszTableGUID);
    /// Null leaves an identifier as it is.
    void xChangeGUID(const char* pszAnalysisGUID, const char* pszTableGUID);
    /// Takes from the description the identifiers that the plan forces.
    void xUpgradeVXFileHeader(const CUpgrade* pclPlan, const CTableDesc* pclDesc);
    /// A file that is not huge stays below 2 GiB: a change that needs more fails with EFBIG.
    bool bIsHugeFile() const { return m_bHuge; }
    /// Written with the next headers.
    void SetGenerationVersion(uint32_t dwVersion) { m_dwGeneration = dwVersion; }
    uint32_t dwGetGenerationVersion() const { return m_dwGeneration; }
    void xSetTypeOfReplicat(_eVREPLICAT eType);

    /// 0 to 100, where 0 is no reindexation. Always read from the file.
    virtual void vxSetReindexationInProgress(int nProgress, bool bWrite = true);
    virtual int vxnGetReindexationInProgress();

    /// Empties the file, and keeps its headers and locks. Empty a whole set inside one xInChange of its data file, so
    /// that a process that dies between two files is noticed.
    void xVDeleteAll();
    void xFlush() override;
    /// Flushes if anything was written since the last flush: the end of a change at security levels 1 and 2.
    void xFlushChanges();

    /// The caller's own bracket around several reads, or around several changes.
    void xEnterRead(const CFileUser& clUser = nullptr);
    void LeaveRead();
    void xEnterChange(const CFileUser& clUser = nullptr);
    void xLeaveChange();
    template <class Work>
    void xInChange(const CFileUser& clUser, Work fnWork) {
        xEnterChange(clUser);
        try {
            fnWork();
        } catch (...) {
            LeaveFailedChange();
            throw;
        }
        xLeaveChange();
    }
    /// Inside a change that could be neither finished nor undone: leaves the set as a killed process would.
    void SetCutShort();
    /// The change under way was cut short: what it wrote stays for the next writer to finish or to undo.
    bool bIsCutShort() const { return m_bCutShort; }

    /// For a data file outside every bracket: the brackets that follow, until bEndUnlockedRead, read the set without
    /// the system's header lock, when its state, read from the mapping, says that no change is under way. False, and
    /// nothing begun, otherwise. The reads may then meet a change: each check that fails throws, and so does a state
    /// that says a change is under way or was cut short, which they neither recover nor mark; their result is the
    /// set's only when bEndUnlockedRead finds the state as it was at the beginning (docs/formats/locks.md).
    bool bBeginUnlockedRead();
    bool bEndUnlockedRead();

    class [[nodiscard]] CReadScope {
    public:
        explicit CReadScope(CVXFile& clFile, const CFileUser& clUser = nullptr) : m_clFile(clFile) {
            clFile.xEnterRead(clUser);
        }
        ~CReadScope() { m_clFile.LeaveRead(); }
        CReadScope(const CReadScope&) = delete;
        CReadScope& operator=(const CReadScope&) = delete;

    private:
        CVXFile& m_clFile;
    };

protected:
    static constexpr std::size_t MaxStateValues = 26;

    /// The part of the header that every change rewrites.
    struct stState {
        uint64_t llSequence = 0;
        uint32_t dwFlags = 0;
        uint32_t dwLayout = 0;  ///< moves when the rest of the headers does
        int64_t oSize = 0;      ///< the file has at least this many bytes
        uint64_t llVersion = 0;
        std::array<int64_t, MaxStateValues> allValues{};  ///< each kind of file has its own
    };
    enum : uint32_t { Changing = 1, IndexDamaged = 2, FullTextDamaged = 4 };

    /// A file that an older engine wrote may hold only the first `nFormerStateValues` values in its state, the rest
    /// being 0.
    CVXFile(uint32_t dwType, uint32_t nStateValues, uint32_t nFormerStateValues = 0);

    /// The header of this kind of file, and the room to keep for it in a new file.
    virtual std::vector<uint8_t> _vxabyMakeKindHeader() { return {}; }
    virtual void _vxReadKindHeader(std::span<const uint8_t> /*abyHeader*/) {}
    virtual uint32_t _vnKindHeaderRoom(uint32_t nSize) const { return nSize; }
    /// Before the headers of a new file are made.
    virtual void _vxBeginCreation() {}
    /// Sets the state of a file without content.
    virtual void _vResetState() = 0;
    /// After the state was read because another wrote it; false when it makes no sense.
    virtual bool _vbAcceptState() = 0;
    /// The state says that a change was cut short. Without `bRepair` nothing may be written.
    virtual void _vxRecover(bool bRepair) = 0;
    /// Whether a file that holds fewer bytes than its state says, although no change was under way, has lost them,
    /// instead of being taken for one whose change was cut short.
    virtual bool _vbEndIsLost() const { return false; }
    /// At the beginning of each outermost bracket, once the state is known: refuses a file that cannot be used.
    virtual void _vxCheckUsable() {}
    virtual void _vKeyChanged() {}
    /// The end of xVDeleteAll.
    virtual void _vxEmptied() {}
    [[noreturn]] virtual void _vxThrowDamaged() const;

    /// Reads the state again if another wrote it. Takes no lock.
    void _xRefresh();
    /// Inside a bracket: catches up after the header lock was given up for a wait.
    void _xKeepUp();
    /// Before each write of a change: the first marks the file, and the data file, as changing.
    void _xBeginWrite();
    /// A failure leaves the file marked.
    void _xWriteInPlace(int64_t oOffset, const void* pData, uint32_t nSize);
    void _xCommitState();
    /// Inside a change.
    void _xRewriteHeaders();
    void _xCheckOpen(bool bForWriting) const;
    void _xCheckSizeLimit(int64_t oSize) const;
    void _AddFileInfo(CXError& clError, const CFileUser& clUser) const;
    /// Where the headers end.
    int64_t _oGetContentOffset() const { return filelayout::KindHeaderOffset + 2 * int64_t{m_nKindHeaderRoom}; }
    /// Null for a library element.
    CDiskFile* _pclGetDiskFile() const { return m_pclDisk.get(); }
    bool _bInChange() const { return m_nChangeDepth > 0; }
    bool _bInBracket() const { return m_pclLeader != nullptr; }
    /// Moves at each bracket entered from outside every bracket, and at each change: while it stays, the header lock
    /// has been held all along, and nobody else has written.
    uint64_t _llGetHold() const { return m_llHolds; }
    /// The state as read cannot be trusted before a bracket has been entered.
    bool _bNeedsRecovery() const;
    void LeaveFailedChange();

    CMappedFile m_clBytes;
    stState m_stState;
    bool m_bStateChanged = false;  ///< the end of the change has to write it
    bool m_bUnflushed = false;
    CFileFic* m_pclDataFile = nullptr;
    CLocks m_clLocks;
    uint32_t m_nKindHeaderRoom = 0;
    eBUFFER_CRYPTMETHOD m_eCrypt = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_PACKMETHOD m_ePack = eBUFFER_PACKMETHOD::None;
    eFORMAT m_eFormat = eFORMAT::Ansi;
    bool m_bHuge = false;
    _eVREPLICAT m_eReplica = _eVREPLICAT::NotReplicated;
    char m_szAnalysisGUID[IdentificationSize] = {};
    char m_szTableGUID[IdentificationSize] = {};
    SetIdentity m_abySetIdentity{};
    bool m_bForeign = false;  ///< the file belongs to another set, or is an older copy

private:
    using CRZFile::xOpen;
    using CRZFile::xReopen;

    void __xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag);
    void __xUseStream(IXStream* piStream, CDiskFile* pclDisk, eSHARE eShare);
    void __xCreate();
    /// Gives the file an opening number that no other opening or creation in the process has had.
    void __NewOpening();
    void __WatchHeader();
    CVXFile& __clLeader();
    void __xLoadHeaders();
    bool __xbLoadHeaders();
    void __xWriteFixedHeader(std::span<const uint8_t> abyKindHeader, uint8_t byProgress);
    bool __xbLoadState(stState& stLoaded);
    /// The sequence number of the newest copy, from the mapping without its checksum; false when it has flag 1 or the
    /// state is not mapped.
    bool __bReadMappedState(uint64_t* pllSequence) const;
    bool __bStateIsCurrent() const;
    void __xEnter(const CFileUser& clUser, bool bChange);
    void __Leave(bool bChange);
    void __xCatchUp(bool bChange);
    void __xEndChange();
    void __InstallCoding();

    const uint32_t m_nStateValues;
    const uint32_t m_nFormerStateValues;
    std::string m_sName;
    CRef<CDiskFile> m_pclDisk;  ///< null for a library element
    bool m_bOpen = false;
    uint64_t m_llOpening = 0;
    bool m_bWritable = false;
    bool m_bMapped = true;
    _eVMODE m_eMode = _eVMODE::MultiUser;
    uint32_t m_dwGeneration = 0;
    uint8_t m_byKindHeaderCopy = 0;
    CryptKey m_abyKey{};
    CRZBuffer m_clBuffer;
    CRef<CCrypt> m_pclCipher;

    CVXFile* m_pclLeader = nullptr;  ///< whose header lock the open brackets hold
    int m_nReadDepth = 0;
    int m_nChangeDepth = 0;
    uint64_t m_llHolds = 0;
    uint64_t m_llTurn = 0;
    uint64_t m_llAloneSince = 0;
    bool m_bStateKnown = false;
    uint64_t m_llUnlockedSequence = 0;  ///< what bBeginUnlockedRead found
    bool m_bBothCopiesWhole = false;
    bool m_bRecovered = false;  ///< in memory only
    bool m_bMarked = false;     ///< by the change under way
    bool m_bCutShort = false;
};
