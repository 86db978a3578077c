#include "platform/server/Paths.h"

#include <algorithm>

#include "storage/VXError.h"

namespace {

constexpr uint32_t nSite = 20;

[[noreturn]] void xThrowRefusedName(const std::string& sName) {
    xThrowError(family::TableManager, nSite, err::InvalidLogicalName, sName.c_str());
}

/// Appends each component of a relative path, refusing any that climbs.
void AppendRelative(std::filesystem::path& clPath, std::string sRelative) {
    std::ranges::replace(sRelative, '\\', '/');
    if (!sRelative.empty() && sRelative.front() == '/') xThrowRefusedName(sRelative);
    for (const std::filesystem::path& clPart : std::filesystem::path(sRelative)) {
        const std::string sPart = clPart.string();
        if (sPart.empty() || sPart == ".") continue;
        if (sPart == ".." || sPart.find(':') != std::string::npos) xThrowRefusedName(sRelative);
        clPath /= clPart;
    }
}

}  // namespace

std::filesystem::path xclDatabaseFolder(const std::filesystem::path& clData, const std::string& sDatabase) {
    if (sDatabase.empty() || sDatabase == "." || sDatabase == ".." ||
        sDatabase.find_first_of("/\\:") != std::string::npos || sDatabase.find('\0') != std::string::npos)
        xThrowError(family::TableManager, nSite, err::InvalidDatabaseName, sDatabase.c_str());
    return clData / sDatabase;
}

bool bIsInside(const std::filesystem::path& clFolder, const std::filesystem::path& clPath) {
    const std::filesystem::path clRelative = clPath.lexically_normal().lexically_relative(clFolder.lexically_normal());
    return !clRelative.empty() && *clRelative.begin() != "..";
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
    if (clPath == clFolder) xThrowRefusedName(sName);
    return clPath;
}
