/*
 * Turns the database, directory and file names that a client sends into paths below the data
 * folder, and throws on a name that would lead elsewhere. Names are first checked as text,
 * component by component; bIsInside then checks the resulting path again with its links resolved,
 * since a plain name can still be a link. bSetIsInside repeats that check for the companion files
 * of a data file.
 */
#include "platform/server/Paths.h"

#include <algorithm>
#include <initializer_list>

#include "storage/VXError.h"

namespace {

constexpr uint32_t nSite = 20;

[[noreturn]] void xThrowRefusedName(const std::string& sName) {
    xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sName.c_str());
}

/// Appends each component of a relative path, refusing any that climbs.
void AppendRelative(std::filesystem::path& clPath, std::string sRelative) {
    std::ranges::replace(sRelative, '\\', '/');
    // An absolute right operand makes operator/= drop the whole left side, so a leading separator
    // is refused before anything is appended.
    if (!sRelative.empty() && sRelative.front() == '/') xThrowRefusedName(sRelative);
    for (const std::filesystem::path& clPart : std::filesystem::path(sRelative)) {
        const std::string sPart = clPart.string();
        if (sPart.empty() || sPart == ".") continue;
        // Refused wherever it stands: "a/../b" fails although it would stay inside, while "a/./b"
        // passes and gives a/b.
        if (sPart == ".." || sPart.find(':') != std::string::npos) xThrowRefusedName(sRelative);
        clPath /= clPart;
    }
}

}  // namespace

std::filesystem::path xclDatabaseFolder(const std::filesystem::path& clData, const std::string& sDatabase) {
    // Empty or "." would name the data folder itself. A null character would cut the name short in
    // system calls.
    if (sDatabase.empty() || sDatabase == "." || sDatabase == ".." ||
        sDatabase.find_first_of("/\\:") != std::string::npos || sDatabase.find('\0') != std::string::npos)
        xThrowError(family::TableManager, nSite, err::InvalidDatabaseName, sDatabase.c_str());
    return clData / sDatabase;
}

bool bIsInside(const std::filesystem::path& clFolder, const std::filesystem::path& clPath) {
    const auto bBelow = [](const std::filesystem::path& clOuter, const std::filesystem::path& clInner) {
        // From /data/db, /data/db/x gives "x" and the folder itself ".", both accepted; /data/db2
        // gives "../db2", which a comparison of text prefixes would let through. The result is
        // empty when the two cannot be related.
        const std::filesystem::path clRelative = clInner.lexically_relative(clOuter);
        return !clRelative.empty() && *clRelative.begin() != "..";
    };
    if (!bBelow(clFolder.lexically_normal(), clPath.lexically_normal())) return false;
    // A link on the way may lead elsewhere: where the path really leads must lie in the folder as well. A link that
    // leads nowhere yet ends what can be followed, and a file made through it would lie wherever it points.
    std::error_code clError;
    std::filesystem::path clPrefix;
    for (const std::filesystem::path& clPart : clPath.lexically_normal()) {
        clPrefix /= clPart;
        const std::filesystem::file_status clStatus = std::filesystem::symlink_status(clPrefix, clError);
        if (clError || !std::filesystem::exists(clStatus)) break;
        if (std::filesystem::is_symlink(clStatus) && !std::filesystem::exists(clPrefix, clError)) return false;
    }
    // weakly_canonical resolves the part that exists and appends the rest as it stands, so a file
    // still to be created can be checked. The folder is resolved too, or one reached through a
    // link would not match its own files.
    const std::filesystem::path clRealFolder = std::filesystem::weakly_canonical(clFolder, clError);
    if (clError) return false;
    const std::filesystem::path clRealPath = std::filesystem::weakly_canonical(clPath, clError);
    return !clError && bBelow(clRealFolder, clRealPath);
}

bool bSetIsInside(const std::filesystem::path& clFolder, const std::filesystem::path& clDataFile) {
    if (!bIsInside(clFolder, clDataFile)) return false;
    return std::ranges::all_of(
        std::initializer_list<const char*>{".ndx", ".mmo", ".ftx"}, [&](const char* pszExtension) {
            return bIsInside(clFolder, std::filesystem::path(clDataFile).replace_extension(pszExtension));
        });
}

std::filesystem::path xclFileInDatabase(const std::filesystem::path& clDatabase, const std::string& sDirectory,
                                        const std::string& sName) {
    std::string sSlashed = sDirectory;
    std::ranges::replace(sSlashed, '\\', '/');
    std::filesystem::path clPath = clDatabase;
    if (!sSlashed.empty() && sSlashed.front() == '/' && bIsInside(clDatabase, sSlashed))
        clPath = std::filesystem::path(sSlashed).lexically_normal();
    else
        AppendRelative(clPath, sDirectory);
    const std::filesystem::path clFolder = clPath;
    AppendRelative(clPath, sName);
    // An empty name or "." appends nothing and would give back the directory.
    if (clPath == clFolder || !bIsInside(clDatabase, clPath)) xThrowRefusedName(sName);
    return clPath;
}
