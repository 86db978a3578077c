// The bytes of a location file (docs/formats/locations.md).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DiskFile.h"

/// Where one data file lies.
struct stLocation {
    std::string sTableGUID;
    std::string sLogicalName;
    std::string sPath;  ///< on a server, the file's name within its database
    bool bOnServer = false;
    std::string sServerName = {};
    std::string sServerIP = {};
    std::string sDataBase = {};

    /// Without the end of the line.
    std::string sToLine() const;
    /// Nothing for a line that is not a whole entry.
    static std::optional<stLocation> FromLine(std::string_view svLine);
};

/// A location file, open and closed to other threads and processes for the life of the object.
class CLocationFile : private CDiskFile {
public:
    CLocationFile(const std::string& sPath, eACCESS eAccess, eCREATE eCreate = eCREATE::OpenExisting);
    ~CLocationFile() override { Close(); }

    /// The entries of a file; none when it is missing.
    static std::vector<stLocation> xastRead(const std::string& sPath);
    /// A text that changes whenever the file does; empty when the file is missing.
    static std::string sGetState(const std::string& sPath);

    std::vector<stLocation> astGetEntries() const;
    void xAppend(const stLocation& stEntry);
    void xRemove(const stLocation& stEntry);
    /// Keeps only these, which are among its entries.
    void xRewrite(const std::vector<stLocation>& astEntries);

private:
    std::vector<std::string_view> __asvGetLines() const;

    std::unique_lock<std::mutex> m_clThreadLock;  ///< the file's own lock is the whole process's
    std::string m_sContent;
};
