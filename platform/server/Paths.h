// Where a client's names lead inside the data folder. No name of a client reaches a file outside it.
#pragma once

#include <filesystem>
#include <string>

/// The folder of a database: one plain name, without separator, "." or "..". Throws a CXError otherwise.
std::filesystem::path xclDatabaseFolder(const std::filesystem::path& clData, const std::string& sDatabase);

/// True when a path, made normal, lies in the folder or below it, and still does once every link on the way is
/// followed. A link on the way that leads to nothing is refused, for a file made through it would lie where it points.
bool bIsInside(const std::filesystem::path& clFolder, const std::filesystem::path& clPath);

/// True when a data file and every file that its set holds or may hold beside it (index, memo, full-text index) are
/// inside the folder as bIsInside takes it: the engine opens and writes those by the data file's name alone.
bool bSetIsInside(const std::filesystem::path& clFolder, const std::filesystem::path& clDataFile);

/// A file of a database: the directory and the name are relative, and neither climbs out of it. A backslash is a
/// separator. A directory that is already a folder of the database is taken as it is. Throws a CXError otherwise.
std::filesystem::path xclFileInDatabase(const std::filesystem::path& clDatabase, const std::string& sDirectory,
                                        const std::string& sName);
