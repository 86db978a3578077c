// The download of a part of a server's audit log into a file of the client.
#pragma once

#include <cstdint>

#include "base/DiskFile.h"
#include "base/DiskFileCache.h"
#include "base/WinTypes.h"
#include "base/XTime.h"

class CNAVXConnection;
class IKLangZip;

/// The records of a server's audit log that lie between two instants, copied into a destination file. While xLoad
/// waits for the server, the server sends one file or more, each as a run of blocks, plain or as a zip archive; a pool
/// worker hands each block to xAddLogBlock. Blocks come one at a time and in order, since the server sends the next
/// only once the client has answered the last one; the object has no lock of its own.
class CLogDownLoad {
public:
    /// Creates or empties the destination, and the two temporary files beside it.
    CLogDownLoad(const char* pszDestination, const CXTime& clStart, const CXTime& clEnd);
    virtual ~CLogDownLoad();

    CLogDownLoad(const CLogDownLoad&) = delete;
    CLogDownLoad& operator=(const CLogDownLoad&) = delete;

    /// Asks the server for the log, lending itself to the session's connection for the time of the call. Raises the
    /// server's error. The temporary files are gone afterwards, whatever happened.
    void xLoad(CNAVXConnection* pclSession);
    /// One block of a file. The last block of a file has it filtered into the destination: the first file on the
    /// start bound, any file whose blocks say so on the end bound; other files are appended whole.
    void xAddLogBlock(bool bArchive, bool bLast, bool bEndFilter, uint32_t dwLength, const uint8_t* pbyBytes);

private:
    void __Term();
    /// Copies the records of the log file that lie within the bounds asked for onto the end of the destination.
    void __xParseFile(bool bFirst, bool bEndFilter);
    /// Replaces the log file by the log that the archive file holds.
    void __xUnzip();
    void __xAppend(int64_t oStart, int64_t oEnd);

    CDiskFile m_clArchive;
    CDiskFileCache m_clLog;
    CDiskFile m_clDestination;
    char m_szArchiveName[MAX_PATH] = {};
    char m_szLogName[MAX_PATH] = {};
    char m_szDirectory[MAX_PATH] = {};
    IKLangZip* m_piZip = nullptr;
    bool m_bFirstFile = true;
    CXTime m_clStart;
    CXTime m_clEnd;
};
