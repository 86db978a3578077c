// What an error may say to a client: the server's own folders stay out of it.
#pragma once

#include <filesystem>
#include <string>

class CXError;

/// A copy of the error, its sub-errors included, in which every text names the files of `clDatabase` relative to it,
/// and any other place below `clData` by what follows that folder. `clDatabase` may be empty, before a login. The
/// error has its user code, but for a missing file, which the client tells by the system code.
CXError clErrorForClient(const CXError& clError, const std::filesystem::path& clData,
                         const std::filesystem::path& clDatabase);

/// The text with those folders taken out.
std::string sWithoutServerFolders(std::string sText, const std::filesystem::path& clData,
                                  const std::filesystem::path& clDatabase);
