#pragma once

#include <string>
#include <vector>

/// A list of logical file names, as a program writes it: separated by commas or line ends, each name perhaps between
/// quotes. Null stands for every file. Names compare without case and accents.
class CFileList {
public:
    explicit CFileList(const char* pszList);

    bool bAll() const { return m_bAll; }
    bool bContains(const std::string& sName) const;
    const std::vector<std::string>& asGetNames() const { return m_asNames; }

private:
    bool m_bAll;
    std::vector<std::string> m_asNames;
};
