#pragma once

#include <string>
#include <string_view>

/// A private temporary folder, removed with all that it holds when the object ends in the process that made it.
class CTempFolder {
public:
    CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder();

    /// Without a final slash.
    const std::string& sPath() const { return m_sPath; }
    /// The path of `sName` inside the folder.
    std::string sPath(std::string_view sName) const;

    /// Creates or replaces a file, with any missing folder above it, and gives its path. Like `sRead`, it opens and
    /// closes a bare descriptor, which drops every lock that this process holds on that file.
    std::string sWrite(std::string_view sName, std::string_view sContent) const;
    /// Throws when the file cannot be opened.
    std::string sRead(std::string_view sName) const;
    bool bHas(std::string_view sName) const;

private:
    std::string m_sPath;
    int m_nOwnerProcess;
};
