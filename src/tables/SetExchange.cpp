// The record of an exchange is the only thing that tells a later process what was under way, so it is written whole
// and flushed before the first name changes, and only identities decide what a name holds: after a kill, the names
// alone cannot tell a file that was already exchanged from one that was not.
#include "tables/SetExchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/DiskFile.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "storage/Checksum.h"
#include "storage/VXError.h"
#include "tables/FileSwap.h"

namespace {

constexpr char szRecordSuffix[] = ".swap";
constexpr char szAsideSuffix[] = ".former";
constexpr uint8_t abyMagic[8] = {'V', 'X', 'S', 'E', 'T', 'X', '0', '1'};
/// The magic, the length of the record and the checksum of what follows them.
constexpr size_t HeaderSize = sizeof abyMagic + 4 + 4;
constexpr uint32_t MaxRecordSize = 1 << 20;
constexpr uint32_t MaxEntries = 64;
constexpr uint32_t MaxText = PathBufferSize;

constexpr uint8_t FlagFormer = 0x1;
constexpr uint8_t FlagNew = 0x2;
constexpr uint8_t FlagStaged = 0x4;

// Where an exchange failed, in its debug message.
constexpr uint32_t SiteRecord = 30034;
constexpr uint32_t SiteRecover = 30035;

using stENTRY = CSetExchange::stENTRY;
using stIDENTITY = CSetExchange::stIDENTITY;

enum class eFOUND { None, File, Other };

/// What a name holds, without following a link.
eFOUND eFind(const std::string& sPath, stIDENTITY* pstIdentity, uint64_t* pllSize = nullptr) {
    struct stat st {};
    if (lstat(sPath.c_str(), &st) != 0) return errno == ENOENT ? eFOUND::None : eFOUND::Other;
    if (!S_ISREG(st.st_mode)) return eFOUND::Other;
    *pstIdentity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    if (pllSize) *pllSize = static_cast<uint64_t>(st.st_size);
    return eFOUND::File;
}

bool bHolds(const std::string& sPath, const stIDENTITY& stWanted) {
    stIDENTITY st;
    return eFind(sPath, &st) == eFOUND::File && st == stWanted;
}

std::string sIn(const std::string& sDirectory, const std::string& sName) {
    return sDirectory + "/" + sName;
}
std::string sAside(const std::string& sDirectory, const stENTRY& st) {
    return sIn(sDirectory, st.sPlace + szAsideSuffix);
}
void FlushDirectory(const std::string& sDirectory) {
    bFlushDirectoryOf(sIn(sDirectory, szAsideSuffix).c_str());
}

/// How far the exchange went for one place.
enum class eSTEP {
    Former,  ///< the place holds its former file, or none when it had none
    Aside,   ///< the former file is aside, the new one not yet in place
    New,     ///< the place holds its new file, or none when it is to hold none
    Unknown
};

eSTEP eStepOf(const std::string& sDirectory, const stENTRY& st) {
    const std::string sPlace = sIn(sDirectory, st.sPlace);
    stIDENTITY stAt;
    const eFOUND eAt = eFind(sPlace, &stAt);
    if (eAt == eFOUND::Other) return eSTEP::Unknown;
    if (st.bNew && eAt == eFOUND::File && stAt == st.stNew) return eSTEP::New;
    if (!st.bFormer) return eAt == eFOUND::None ? eSTEP::Former : eSTEP::Unknown;
    if (eAt == eFOUND::File) return stAt == st.stFormer ? eSTEP::Former : eSTEP::Unknown;
    if (!st.bNew) return eSTEP::New;
    return bHolds(sAside(sDirectory, st), st.stFormer) ? eSTEP::Aside : eSTEP::Unknown;
}

bool bRenameUnlessTaken(const std::string& sTo, const std::string& sFrom, CXError* pclError) {
    return CDiskFile::bRename(sTo.c_str(), sFrom.c_str(), pclError);
}

/// Fills the error of a file that could not be used, keeping `errno`, and answers false.
bool bFailOn(CXError* pclError, uint32_t nSite, const std::string& sFile) {
    const int nSystemError = errno;
    if (pclError) {
        *pclError = clMakeError(family::LocalTable, nSite, err::FileAccessFailed, sFile.c_str());
        pclError->SetSystemError(static_cast<uint32_t>(nSystemError));
    }
    errno = nSystemError;
    return false;
}

/// The steps that remain for a place, from the step that it reached.
bool bForward(const std::string& sDirectory, const stENTRY& st, eSTEP eStep, CXError* pclError) {
    const std::string sPlace = sIn(sDirectory, st.sPlace);
    if (eStep == eSTEP::New) return true;
    if (eStep == eSTEP::Former && st.bFormer && !bRenameUnlessTaken(sAside(sDirectory, st), sPlace, pclError))
        return false;
    return !st.bNew || bRenameUnlessTaken(sPlace, st.sIncoming, pclError);
}

/// Puts a place back as it was: the new file goes back where it came from.
bool bBackward(const std::string& sDirectory, const stENTRY& st, eSTEP eStep) {
    const std::string sPlace = sIn(sDirectory, st.sPlace);
    if (eStep == eSTEP::Former) return true;
    if (eStep == eSTEP::New && st.bNew && !bRenameUnlessTaken(st.sIncoming, sPlace, nullptr)) return false;
    return !st.bFormer || bRenameUnlessTaken(sPlace, sAside(sDirectory, st), nullptr);
}

/// Whether every place can go on to its new file: a new file that has not reached its place is still whole where it
/// waits.
bool bCanGoForward(const std::vector<stENTRY>& astEntries, const std::vector<eSTEP>& aeSteps) {
    for (size_t i = 0; i < astEntries.size(); ++i) {
        const stENTRY& st = astEntries[i];
        if (aeSteps[i] == eSTEP::Unknown) return false;
        if (aeSteps[i] == eSTEP::New || !st.bNew) continue;
        stIDENTITY stAt;
        uint64_t llSize = 0;
        if (eFind(st.sIncoming, &stAt, &llSize) != eFOUND::File || stAt != st.stNew || llSize != st.llNewSize)
            return false;
    }
    return true;
}

bool bCanGoBack(const std::string& sDirectory, const std::vector<stENTRY>& astEntries,
                const std::vector<eSTEP>& aeSteps) {
    for (size_t i = 0; i < astEntries.size(); ++i) {
        const stENTRY& st = astEntries[i];
        if (aeSteps[i] == eSTEP::Unknown) return false;
        if (aeSteps[i] == eSTEP::New && st.bFormer && !bHolds(sAside(sDirectory, st), st.stFormer)) return false;
    }
    return true;
}

/// Whether a former file has already gone where it was sent: its place no longer holds it, and nothing is aside under
/// its name. Former files are sent only once every place holds its new file, so the exchange stood then; what the
/// places hold now is later work on the new set, which no step of the exchange may touch.
bool bFormerFilesSent(const std::string& sDirectory, const std::vector<stENTRY>& astEntries) {
    for (const stENTRY& st : astEntries) {
        if (!st.bFormer || !st.bNew || bHolds(sIn(sDirectory, st.sPlace), st.stFormer)) continue;
        stIDENTITY stAside;
        if (eFind(sAside(sDirectory, st), &stAside) == eFOUND::None) return true;
    }
    return false;
}

std::vector<eSTEP> aeStepsOf(const std::string& sDirectory, const std::vector<stENTRY>& astEntries) {
    std::vector<eSTEP> aeSteps;
    aeSteps.reserve(astEntries.size());
    for (const stENTRY& st : astEntries) aeSteps.push_back(eStepOf(sDirectory, st));
    return aeSteps;
}

/// Every place back as it was, the last first, and the copies made for the exchange removed.
bool bUndo(const std::string& sDirectory, const std::vector<stENTRY>& astEntries) {
    const std::vector<eSTEP> aeSteps = aeStepsOf(sDirectory, astEntries);
    if (!bCanGoBack(sDirectory, astEntries, aeSteps)) return false;
    for (size_t i = astEntries.size(); i-- > 0;)
        if (!bBackward(sDirectory, astEntries[i], aeSteps[i])) return false;
    for (const stENTRY& st : astEntries)
        if (st.bStaged && bHolds(st.sIncoming, st.stNew)) CDiskFile::bDelete(st.sIncoming.c_str());
    FlushDirectory(sDirectory);
    return true;
}

/// Sends the former files where they go, once every place holds its new file. Made again from the start, it does
/// what is left. A former file that cannot be deleted costs the exchange nothing, which stands already: it stays
/// aside, `*pbLeft` tells so, and the record is to stay for a later opening to delete it.
bool bSendFormerFiles(const std::string& sDirectory, const std::vector<stENTRY>& astEntries,
                      const std::vector<std::string>& asRemoveAfter, bool* pbLeft, CXError* pclError) {
    *pbLeft = false;
    for (const stENTRY& st : astEntries) {
        const std::string sAsideName = sAside(sDirectory, st);
        if (!st.bFormer || !bHolds(sAsideName, st.stFormer)) continue;
        if (st.sOutgoing.empty()) {
            if (!CDiskFile::bDelete(sAsideName.c_str()) && errno != ENOENT) *pbLeft = true;
        } else if (!bMoveFile(st.sOutgoing.c_str(), sAsideName.c_str(), pclError)) {
            return false;
        }
    }
    for (const std::string& sFile : asRemoveAfter) CDiskFile::bDelete(sFile.c_str());
    FlushDirectory(sDirectory);
    for (const stENTRY& st : astEntries) {
        if (!st.sOutgoing.empty()) bFlushDirectoryOf(st.sOutgoing.c_str());
        if (st.bNew) bFlushDirectoryOf(st.sIncoming.c_str());
    }
    return true;
}

// ---- The record's bytes

void Append(std::vector<uint8_t>& aby, const void* p, size_t n) {
    const auto* pby = static_cast<const uint8_t*>(p);
    aby.insert(aby.end(), pby, pby + n);
}
template <StoredScalar T>
void AppendLE(std::vector<uint8_t>& aby, std::type_identity_t<T> value) {
    uint8_t abyValue[sizeof(T)];
    StoreLE<T>(abyValue, value);
    Append(aby, abyValue, sizeof abyValue);
}
void AppendText(std::vector<uint8_t>& aby, const std::string& s) {
    AppendLE<uint32_t>(aby, static_cast<uint32_t>(s.size()));
    Append(aby, s.data(), s.size());
}

std::vector<uint8_t> abyEncode(const std::vector<stENTRY>& astEntries, const std::vector<std::string>& asRemoveAfter) {
    std::vector<uint8_t> aby(HeaderSize);
    std::memcpy(aby.data(), abyMagic, sizeof abyMagic);
    AppendLE<uint32_t>(aby, static_cast<uint32_t>(astEntries.size()));
    for (const stENTRY& st : astEntries) {
        AppendLE<uint8_t>(aby, static_cast<uint8_t>((st.bFormer ? FlagFormer : 0) | (st.bNew ? FlagNew : 0) |
                                                    (st.bStaged ? FlagStaged : 0)));
        for (uint64_t ll :
             {st.stFormer.llDevice, st.stFormer.llInode, st.stNew.llDevice, st.stNew.llInode, st.llNewSize})
            AppendLE<uint64_t>(aby, ll);
        AppendText(aby, st.sPlace);
        AppendText(aby, st.sIncoming);
        AppendText(aby, st.sOutgoing);
    }
    AppendLE<uint32_t>(aby, static_cast<uint32_t>(asRemoveAfter.size()));
    for (const std::string& s : asRemoveAfter) AppendText(aby, s);
    StoreLE<uint32_t>(&aby[sizeof abyMagic], static_cast<uint32_t>(aby.size()));
    StoreLE<uint32_t>(&aby[sizeof abyMagic + 4], dwChecksum(&aby[HeaderSize], aby.size() - HeaderSize));
    return aby;
}

bool bReadText(CByteReader& clReader, std::string* ps) {
    const uint32_t nSize = clReader.Read<uint32_t>();
    if (clReader.bFailed() || nSize >= MaxText) return false;
    const auto aby = clReader.abyTake(nSize);
    if (clReader.bFailed()) return false;
    ps->assign(reinterpret_cast<const char*>(aby.data()), aby.size());
    return ps->find('\0') == std::string::npos;
}

/// A place is a plain name of the record's directory, and every other path is a full one.
bool bDecode(const std::vector<uint8_t>& aby, std::vector<stENTRY>* pastEntries, std::vector<std::string>* pasRemove) {
    if (aby.size() < HeaderSize + 8 || LoadLE<uint32_t>(&aby[sizeof abyMagic]) != aby.size() ||
        LoadLE<uint32_t>(&aby[sizeof abyMagic + 4]) != dwChecksum(&aby[HeaderSize], aby.size() - HeaderSize))
        return false;
    CByteReader clReader(std::span<const uint8_t>(aby).subspan(HeaderSize));
    const uint32_t nEntries = clReader.Read<uint32_t>();
    if (nEntries == 0 || nEntries > MaxEntries) return false;
    const auto bPlain = [](const std::string& s) {
        return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos;
    };
    const auto bFull = [](const std::string& s) { return s.empty() || s[0] == '/'; };
    for (uint32_t i = 0; i < nEntries; ++i) {
        stENTRY st;
        const uint8_t byFlags = clReader.Read<uint8_t>();
        st.bFormer = byFlags & FlagFormer;
        st.bNew = byFlags & FlagNew;
        st.bStaged = byFlags & FlagStaged;
        uint64_t* apll[] = {&st.stFormer.llDevice, &st.stFormer.llInode, &st.stNew.llDevice, &st.stNew.llInode,
                            &st.llNewSize};
        for (uint64_t* pll : apll) *pll = clReader.Read<uint64_t>();
        if (!bReadText(clReader, &st.sPlace) || !bReadText(clReader, &st.sIncoming) ||
            !bReadText(clReader, &st.sOutgoing))
            return false;
        if (!bPlain(st.sPlace) || !bFull(st.sIncoming) || !bFull(st.sOutgoing) || (st.bNew == st.sIncoming.empty()) ||
            (byFlags & ~(FlagFormer | FlagNew | FlagStaged)) || (!st.bFormer && !st.bNew))
            return false;
        pastEntries->push_back(std::move(st));
    }
    const uint32_t nRemove = clReader.Read<uint32_t>();
    if (clReader.bFailed() || nRemove > MaxEntries) return false;
    for (uint32_t i = 0; i < nRemove; ++i) {
        std::string s;
        if (!bReadText(clReader, &s) || s.empty() || !bFull(s)) return false;
        pasRemove->push_back(std::move(s));
    }
    return !clReader.bFailed() && clReader.nRemaining() == 0;
}

bool bWriteAll(int hFile, const std::vector<uint8_t>& aby) {
    size_t nDone = 0;
    while (nDone < aby.size()) {
        const ssize_t n = pwrite(hFile, aby.data() + nDone, aby.size() - nDone, static_cast<off_t>(nDone));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

bool bLock(int hFile, bool bWait) {
    struct flock stLock {};
    stLock.l_type = F_WRLCK;
    stLock.l_whence = SEEK_SET;
    for (;;) {
        if (fcntl(hFile, bWait ? F_OFD_SETLKW : F_OFD_SETLK, &stLock) == 0) return true;
        if (errno != EINTR) return false;
    }
}

std::string sFull(const std::string& sPath) {
    if (sPath.empty()) return sPath;
    std::error_code clError;
    const std::filesystem::path clFull = std::filesystem::absolute(sPath, clError);
    return (clError ? std::filesystem::path(sPath) : clFull).lexically_normal().string();
}

std::string sDirectoryOf(const std::string& sPath) {
    return std::filesystem::path(sFull(sPath)).parent_path().string();
}

[[noreturn]] void xThrowUntrusted(const std::string& sRecord, uint32_t nSite) {
    errno = EPERM;
    CXError clError = clMakeError(family::LocalTable, nSite, err::FileAccessFailed, sRecord.c_str());
    clError.AddDebugMessageNoFormat(CInternalErrorText(family::LocalTable, nSite).pszGet());
    xThrowError(&clError);
}

}  // namespace

CSetExchange::CSetExchange(std::vector<stSETPLACE> astPlaces, const std::vector<std::string>& asRemoveAfter)
    : m_astPlaces(std::move(astPlaces)) {
    for (const std::string& s : asRemoveAfter) m_asRemoveAfter.push_back(sFull(s));
    m_sDirectory = sDirectoryOf(m_astPlaces.front().sPlace);
    m_sRecord = s_sRecordName(sIn(m_sDirectory, std::filesystem::path(m_astPlaces.front().sPlace).filename()));
}

CSetExchange::~CSetExchange() {
    if (m_hRecord != -1) close(m_hRecord);
}

std::string CSetExchange::s_sRecordName(const std::string& sDataFile) {
    return sDataFile + szRecordSuffix;
}

bool CSetExchange::__bFail(CXError* pclError, size_t nPlace) {
    m_nFailedPlace = std::min(nPlace, m_astPlaces.size() - 1);
    if (pclError && pclError->nGetUserErrorCode() == 0)
        bFailOn(pclError, SiteRecord, m_astPlaces[m_nFailedPlace].sPlace);
    return false;
}

bool CSetExchange::bPrepare(CXError* pclError) {
    struct stat stDirectory {};
    if (stat(m_sDirectory.c_str(), &stDirectory) != 0) return __bFail(pclError, 0);
    for (size_t i = 0; i < m_astPlaces.size(); ++i) {
        const stSETPLACE& stPlace = m_astPlaces[i];
        stENTRY st;
        st.sPlace = std::filesystem::path(stPlace.sPlace).filename().string();
        st.sOutgoing = sFull(stPlace.sOutgoing);
        if (sDirectoryOf(stPlace.sPlace) != m_sDirectory) return __bFail(pclError, i);
        struct stat stFormer {};
        st.bFormer = lstat(stPlace.sPlace.c_str(), &stFormer) == 0;
        if (st.bFormer && !S_ISREG(stFormer.st_mode)) return __bFail(pclError, i);
        if (st.bFormer) st.stFormer = {static_cast<uint64_t>(stFormer.st_dev), static_cast<uint64_t>(stFormer.st_ino)};
        // A name that holds no file and is to hold none has nothing to exchange.
        st.bNew = !stPlace.sIncoming.empty();
        if (!st.bFormer && !st.bNew) continue;
        // The name that the former file takes aside is the exchange's own: a file there belongs to someone else.
        if (st.bFormer && CDiskFile::bExist(sAside(m_sDirectory, st).c_str())) {
            errno = EEXIST;
            bFailOn(pclError, SiteRecord, sAside(m_sDirectory, st));
            return __bFail(pclError, i);
        }
        if (st.bNew) {
            st.sIncoming = sFull(stPlace.sIncoming);
            struct stat stNew {};
            if (stat(st.sIncoming.c_str(), &stNew) != 0 || !S_ISREG(stNew.st_mode)) {
                bFailOn(pclError, SiteRecord, st.sIncoming);
                return __bFail(pclError, i);
            }
            // The new file takes the permissions of the one whose place it takes.
            const mode_t nMode = (st.bFormer ? stFormer.st_mode : stNew.st_mode) & 07777;
            if (stNew.st_dev != stDirectory.st_dev) {
                const CTString sCopy = sCopyBeside(stPlace.sPlace.c_str(), st.sIncoming.c_str(), nMode, pclError);
                if (sCopy.bEstVide()) return __bFail(pclError, i);
                // The file that was copied goes, unless a former file is to take its name.
                if (!st.bFormer || st.sOutgoing != st.sIncoming) m_asRemoveAfter.push_back(st.sIncoming);
                st.sIncoming = sCopy.pszGet();
                st.bStaged = true;
                m_astEntries.push_back(st);
                m_anPlaceOfEntry.push_back(i);
                if (stat(st.sIncoming.c_str(), &stNew) != 0) return __bFail(pclError, i);
            } else {
                m_astEntries.push_back(st);
                m_anPlaceOfEntry.push_back(i);
                chmod(st.sIncoming.c_str(), nMode);
                if (!bFlushFile(st.sIncoming.c_str())) {
                    bFailOn(pclError, SiteRecord, st.sIncoming);
                    return __bFail(pclError, i);
                }
            }
            m_astEntries.back().stNew = {static_cast<uint64_t>(stNew.st_dev), static_cast<uint64_t>(stNew.st_ino)};
            m_astEntries.back().llNewSize = static_cast<uint64_t>(stNew.st_size);
        } else {
            m_astEntries.push_back(st);
            m_anPlaceOfEntry.push_back(i);
        }
    }
    return true;
}

bool CSetExchange::bWriteRecord(CXError* pclError) {
    const std::vector<uint8_t> aby = abyEncode(m_astEntries, m_asRemoveAfter);
    // The record appears under its name whole and locked: made unnamed, or else under a name of its own, then linked.
    std::string sNamed;
    int hFile = open(m_sDirectory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (hFile == -1) {
        sNamed = m_sRecord + ".XXXXXX";
        hFile = mkostemp(sNamed.data(), O_CLOEXEC);
        if (hFile == -1) return bFailOn(pclError, SiteRecord, m_sRecord);
    }
    const ScopeExit clForgetName([&] {
        if (!sNamed.empty()) unlink(sNamed.c_str());
    });
    bool bLinked = false;
    if (fchmod(hFile, 0600) == 0 && bLock(hFile, false) && bWriteAll(hFile, aby) && fsync(hFile) == 0) {
        if (sNamed.empty()) {
            const std::string sOpen = "/proc/self/fd/" + std::to_string(hFile);
            bLinked = linkat(AT_FDCWD, sOpen.c_str(), AT_FDCWD, m_sRecord.c_str(), AT_SYMLINK_FOLLOW) == 0;
        } else {
            bLinked = link(sNamed.c_str(), m_sRecord.c_str()) == 0;
        }
    }
    if (!bLinked) {
        bFailOn(pclError, SiteRecord, m_sRecord);
        close(hFile);
        return __bFail(pclError, 0);
    }
    m_hRecord = hFile;
    bFlushDirectoryOf(m_sRecord.c_str());
    return true;
}

bool CSetExchange::bCommit(CXError* pclError) {
    for (size_t i = 0; i < m_astEntries.size(); ++i) {
        const stENTRY& st = m_astEntries[i];
        if (bForward(m_sDirectory, st, eStepOf(m_sDirectory, st), pclError)) continue;
        // Once every name is back, the record has nothing left to tell; else it stays for the next opening.
        if (bUndo(m_sDirectory, m_astEntries)) {
            unlink(m_sRecord.c_str());
            bFlushDirectoryOf(m_sRecord.c_str());
        }
        return __bFail(pclError, m_anPlaceOfEntry[i]);
    }
    bFlushDirectoryOf(m_sRecord.c_str());
    for (const stENTRY& st : m_astEntries)
        if (st.bNew && !st.bStaged) bFlushDirectoryOf(st.sIncoming.c_str());
    return true;
}

bool CSetExchange::bFinish(CXError* pclError) {
    bool bLeft = false;
    if (!bSendFormerFiles(m_sDirectory, m_astEntries, m_asRemoveAfter, &bLeft, pclError))
        return __bFail(pclError, m_astPlaces.size() - 1);
    if (!bLeft) {
        unlink(m_sRecord.c_str());
        bFlushDirectoryOf(m_sRecord.c_str());
    }
    close(m_hRecord);
    m_hRecord = -1;
    return true;
}

bool CSetExchange::bRun(CXError* pclError) {
    const auto RemoveCopies = [&] {
        for (const stENTRY& st : m_astEntries)
            if (st.bStaged) CDiskFile::bDelete(st.sIncoming.c_str());
    };
    if (!bPrepare(pclError) || !bWriteRecord(pclError)) {
        RemoveCopies();
        return false;
    }
    return bCommit(pclError) && bFinish(pclError);
}

void CSetExchange::xRecover(const char* pszDataFile) {
    const std::string sRecord = s_sRecordName(pszDataFile);
    for (;;) {
        const int hFile = open(sRecord.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (hFile == -1) {
            // Nothing under way, or at that name a link or a directory, which no exchange makes.
            if (errno == ENOENT || errno == ELOOP || errno == EISDIR) return;
            xThrowUntrusted(sRecord, SiteRecover);
        }
        const ScopeExit clClose([&] { close(hFile); });
        // The exchange's own process holds the lock until it has removed the record.
        if (!bLock(hFile, true)) xThrowUntrusted(sRecord, SiteRecover);
        struct stat st {};
        if (fstat(hFile, &st) != 0) xThrowUntrusted(sRecord, SiteRecover);
        if (st.st_nlink == 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_size > MaxRecordSize) return;
        std::vector<uint8_t> aby(static_cast<size_t>(st.st_size));
        if (pread(hFile, aby.data(), aby.size(), 0) != static_cast<ssize_t>(aby.size()))
            xThrowUntrusted(sRecord, SiteRecover);
        if (aby.size() < sizeof abyMagic || std::memcmp(aby.data(), abyMagic, sizeof abyMagic) != 0) return;
        // Only a record of this user is followed, and only for the set that it names.
        std::vector<stENTRY> astEntries;
        std::vector<std::string> asRemove;
        if (st.st_uid != geteuid() || (st.st_mode & 077) || !bDecode(aby, &astEntries, &asRemove) ||
            astEntries.front().sPlace != std::filesystem::path(pszDataFile).filename().string())
            xThrowUntrusted(sRecord, SiteRecover);

        const std::string sDirectory = sDirectoryOf(sRecord);
        const std::vector<eSTEP> aeSteps = aeStepsOf(sDirectory, astEntries);
        CXError clError;
        bool bLeft = false;
        if (bFormerFilesSent(sDirectory, astEntries)) {
            // Only what was left of the sending remains to be done.
            if (!bSendFormerFiles(sDirectory, astEntries, asRemove, &bLeft, &clError)) xThrowError(&clError);
        } else if (bCanGoForward(astEntries, aeSteps)) {
            for (size_t i = 0; i < astEntries.size(); ++i)
                if (!bForward(sDirectory, astEntries[i], aeSteps[i], &clError)) xThrowError(&clError);
            if (!bSendFormerFiles(sDirectory, astEntries, asRemove, &bLeft, &clError)) xThrowError(&clError);
        } else {
            if (!bUndo(sDirectory, astEntries)) xThrowUntrusted(sRecord, SiteRecover);
            // A set that lacks one of its new files is of no use to anyone: what is left of it goes.
            for (const stENTRY& stEntry : astEntries)
                if (stEntry.bNew && bHolds(stEntry.sIncoming, stEntry.stNew))
                    CDiskFile::bDelete(stEntry.sIncoming.c_str());
            for (const std::string& sFile : asRemove) CDiskFile::bDelete(sFile.c_str());
        }
        if (bLeft) return;
        unlink(sRecord.c_str());
        bFlushDirectoryOf(sRecord.c_str());
        return;
    }
}
