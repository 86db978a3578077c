// Where a client's names lead inside the data folder. No name of a client reaches a file outside it.
#pragma once

#include <filesystem>
#include <string>

/// The folder of a database: one plain name, without separator, "." or "..". Throws a CXError otherwise.
std::filesystem::path xclDatabaseFolder(const std::filesystem::path& clData, const std::string& sDatabase);

/// A file of a database: the directory and the name are relative, and neither climbs out of it. A backslash is a
/// separator. Throws a CXError otherwise.
std::filesystem::path xclFileInDatabase(const std::filesystem::path& clDatabase, const std::string& sDirectory,
                                        const std::string& sName);
