/*
 * Gathers the log files that a server sends block by block and appends the records between two
 * dates to a destination file. xLoad lends the object to the connection and waits, while
 * xAddLogBlock fills a temporary log or archive file. The last block of a file triggers unpacking
 * if needed, then filtering or a plain copy. m_bFirstFile carries over from block to block whether
 * the start bound is still to be applied. The loan must end before __Term closes and deletes the
 * temporary files.
 */
#include "client/LogDownLoad.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Scope.h"
#include "client/Handles.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "host/LibShop.h"
#include "host/Services.h"
#include "host/ZipArchive.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"

namespace {

constexpr uint32_t nLogCacheSize = 1 << 20;
constexpr const char* pszTempPrefix = "vxtmp";
constexpr const char* pszLogEntry = "##ArchiveLog##";
constexpr int32_t nZipInterface = 1;
/// A record begins with its length, as that many hexadecimal digits, and holds one byte more than it says.
constexpr uint32_t nLengthDigits = 8;
/// Where a record's date must begin for it to count.
constexpr uint32_t nDateSearch = 40;
/// The longest date-time text of the language: its date, a space and its time to the millisecond. A date that
/// begins near the end of the search still ends within the bytes read.
constexpr uint32_t nLongestDate = 8 + 1 + 9;
constexpr uint32_t nDateField = 3;
constexpr size_t nMaxZipText = 1024;
constexpr uint32_t nCopyChunk = 64 * 1024;

namespace site {
constexpr uint32_t NoZip = 1;
constexpr uint32_t ArchiveOpen = 2;
constexpr uint32_t ArchiveExtract = 3;
}  // namespace site

/// The date of a record, from the bytes that follow its length: the text after its third tab. Zero without one.
CXTime clDateOf(const std::string& sRecord) {
    CXTime clDate;
    const size_t nSearch = std::min<size_t>(sRecord.size(), nDateSearch);
    size_t nPos = 0;
    for (uint32_t nTabs = 0; nTabs < nDateField; ++nTabs) {
        const size_t nTab = sRecord.find('\t', nPos);
        // The third tab must lie at offset 39 or before, so the date starts at offset 40 at the
        // latest and its 18 characters end within the 58 bytes that __xParseFile reads.
        if (nTab == std::string::npos || nTab >= nSearch) return clDate;
        nPos = nTab + 1;
    }
    const size_t nEnd = sRecord.find_first_of("\t\r\n", nPos);
    const std::string sDate = sRecord.substr(nPos, nEnd == std::string::npos ? std::string::npos : nEnd - nPos);
    if (!clDate.bSetKLDateTime(sDate.c_str())) clDate.SetTo0();
    return clDate;
}

[[noreturn]] void xThrowZipError(IKLangZip* piZip, uint32_t nSite, int32_t nCode) {
    const char* pszText = piZip->pszGetErrorText(nCode);
    const std::string sText(std::string_view(pszText ? pszText : "").substr(0, nMaxZipText));
    xThrowError(family::AuditLog, nSite, err::LogArchiveUnreadable, sText.c_str());
}

}  // namespace

CLogDownLoad::CLogDownLoad(const char* pszDestination, const CXTime& clStart, const CXTime& clEnd)
    : m_clLog(nLogCacheSize), m_clStart(clStart), m_clEnd(clEnd) {
    char szName[PathBufferSize];
    CDiskFile::SplitPath(pszDestination, m_szDirectory, szName);
    if (!*m_szDirectory) std::strcpy(m_szDirectory, "./");
    CXError clError;
    if (!CDiskFile::bGetTempName(m_szArchiveName, m_szDirectory, pszTempPrefix, &clError) ||
        !CDiskFile::bGetTempName(m_szLogName, m_szDirectory, pszTempPrefix, &clError)) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // called here, and by clRemove if opening the destination fails.
        __Term();
        xThrowError(&clError);
    }
    ScopeFail clRemove([this] { __Term(); });
    m_clDestination.xOpen(pszDestination, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
}

CLogDownLoad::~CLogDownLoad() {
    __Term();
}

void CLogDownLoad::xLoad(CNAVXConnection* pclSession) {
    // Declared before clLent and so run after it: even when the call raises, the loan ends,
    // waiting for a worker still inside xAddLogBlock, before the files are closed.
    const ScopeExit clEnd([this] { __Term(); });
    m_bFirstFile = true;
    CVXClient* const pclClient = pclSession->pclGetVXClient();
    CHandle clLent(handle::LogDownload, pclClient, this);
    CSerialiseClientServeur clReply;
    const uint32_t dwResult =
        pclClient->dwGetAuditLog(pclSession, static_cast<uint32_t>(m_clStart.nGetTime32_t()),
                                 static_cast<uint32_t>(m_clEnd.nGetTime32_t()), clLent.dwGet(), &clReply);
    // No block may arrive once the call is over.
    clLent.Reset();
    clReply.xdwCheck(dwResult, pclClient, pclClient->pzGetServerAddrPort());
}

void CLogDownLoad::xAddLogBlock(bool bArchive, bool bLast, bool bEndFilter, uint32_t dwLength,
                                const uint8_t* pbyBytes) {
    CDiskFile& clTarget = bArchive ? m_clArchive : static_cast<CDiskFile&>(m_clLog);
    // The first block of each file finds its target closed, because the last block of the previous
    // file closed both; CreateAlways then drops any old content.
    if (!clTarget.bIsOpen()) {
        clTarget.xOpen(bArchive ? m_szArchiveName : m_szLogName, eACCESS::ReadWrite, eSHARE::NoLock,
                       eCREATE::CreateAlways);
    }
    clTarget.xSeek(0, eSEEK::End);
    clTarget.xWrite(pbyBytes, dwLength);
    if (!bLast) return;

    if (bArchive) __xUnzip();
    // Only after an archive is the log closed here: __xUnzip closes it and lets the zip service
    // write it. A plain log is still open from its blocks.
    if (!m_clLog.bIsOpen()) m_clLog.xOpen(m_szLogName, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting);
    if (m_bFirstFile || bEndFilter) {
        __xParseFile(m_bFirstFile, bEndFilter);
    } else {
        __xAppend(0, m_clLog.xoGetSize());
    }
    m_clLog.Close();
    m_clArchive.Close();
    CDiskFile::bDelete(m_szLogName);
}

void CLogDownLoad::__Term() {
    // This runs at the end of xLoad and again in the destructor, so the pointer is cleared as it
    // is released. Names still empty after an early failure are skipped below.
    if (m_piZip) std::exchange(m_piZip, nullptr)->dwRelease();
    m_clArchive.Close();
    m_clLog.Close();
    if (*m_szArchiveName) CDiskFile::bDelete(m_szArchiveName);
    if (*m_szLogName) CDiskFile::bDelete(m_szLogName);
}

void CLogDownLoad::__xParseFile(bool bFirst, bool bEndFilter) {
    m_bFirstFile = false;
    int64_t oStart = -1;
    int64_t oEnd = -1;
    const int64_t oSize = m_clLog.xoGetSize();
    // Walks from record to record by their lengths. A record at 0 that begins with "0000001F" says
    // 31, so its body starts at 8 and the next record at 8 + 31 + 1 = 40. A length that is zero or
    // not eight hexadecimal digits ends the walk.
    for (int64_t oRecord = 0; oSize - oRecord >= nLengthDigits;) {
        std::array<char, nLengthDigits> achLength;
        m_clLog.xRead(oRecord, achLength.data(), nLengthDigits);
        uint32_t dwLength = 0;
        const auto [pEnd, eError] = std::from_chars(achLength.data(), achLength.data() + nLengthDigits, dwLength, 16);
        if (eError != std::errc() || pEnd != achLength.data() + nLengthDigits || dwLength == 0) break;
        const int64_t oBody = oRecord + nLengthDigits;
        // The fields are the record's own: none is looked for in the next record.
        const auto nRead = static_cast<uint32_t>(
            std::min<int64_t>({nDateSearch + nLongestDate, int64_t{dwLength} + 1, oSize - oBody}));
        std::string sHead(nRead, '\0');
        if (nRead) m_clLog.xRead(oBody, sHead.data(), nRead);
        const CXTime clDate = clDateOf(sHead);

        if (bFirst && oStart < 0 && clDate >= m_clStart) oStart = oRecord;
        // The start of the first record past the end bound, and so an exclusive limit: that record
        // is not copied.
        if (bEndFilter && clDate > m_clEnd) oEnd = oRecord;
        // Stops as soon as the bounds asked for are found. While the start is still missing, the
        // walk goes on even if oEnd is set.
        if (!(bFirst && oStart < 0) && (!bEndFilter || oEnd >= 0)) break;
        oRecord = oBody + int64_t{dwLength} + 1;
    }
    if (oStart < 0) {
        // In the first file no start means that no record reaches the start bound, so nothing is
        // copied. A later file is taken from its beginning.
        if (bFirst) return;
        oStart = 0;
    }
    // Without an end the copy runs to the end of the file. When both offsets name the same record,
    // the first one past the start is already past the end, and nothing is copied.
    if (oEnd < 0) {
        __xAppend(oStart, oSize);
    } else if (oEnd > oStart) {
        __xAppend(oStart, oEnd);
    }
}

void CLogDownLoad::__xAppend(int64_t oStart, int64_t oEnd) {
    std::string sChunk;
    m_clDestination.xSeek(0, eSEEK::End);
    for (int64_t oAt = oStart; oAt < oEnd;) {
        // With 150000 bytes to copy, the pieces are 65536, 65536 and 18928.
        const auto nCount = static_cast<uint32_t>(std::min<int64_t>(nCopyChunk, oEnd - oAt));
        sChunk.resize(nCount);
        m_clLog.xRead(oAt, sChunk.data(), nCount);
        m_clDestination.xWrite(sChunk.data(), nCount);
        oAt += nCount;
    }
}

void CLogDownLoad::__xUnzip() {
    // Fetched for the first archive and kept for later ones, until __Term releases it.
    if (!m_piZip) {
        ILibShop* const piRegistry = gpclVXManager ? gpclVXManager->piGetLibShop() : nullptr;
        if (!piRegistry) xThrowError(family::AuditLog, site::NoZip, err::ZipServiceMissing);
        CXError clError;
        m_piZip = static_cast<IKLangZip*>(
            piRegistry->pGetInterface(nZipInterface, library::Machine, IKLangZip::pszServiceName, &clError));
        if (!m_piZip) {
            if (clError.bIsError()) xThrowError(&clError);
            xThrowError(family::AuditLog, site::NoZip, err::ZipServiceMissing);
        }
    }
    // Both are closed because the zip service works by file name: it reads the archive and writes
    // the log itself.
    m_clArchive.Close();
    m_clLog.Close();

    if (const int32_t nCode = m_piZip->nOpen(m_szArchiveName, pszLogEntry))
        xThrowZipError(m_piZip, site::ArchiveOpen, nCode);
    ScopeExit clClose([this] { m_piZip->Close(); });
    // The entry is extracted under the temporary log's own name, so that xAddLogBlock can reopen
    // it by m_szLogName.
    int32_t nCode = m_piZip->nSetExtractedName(pszLogEntry, CDiskFile::pszGetPtrToFileName(m_szLogName));
    if (!nCode) nCode = m_piZip->nExtract(pszLogEntry, m_szDirectory);
    // The error copies the text before Close runs, which may end the text's life.
    if (nCode) xThrowZipError(m_piZip, site::ArchiveExtract, nCode);
}
