/*
 * Makes a uniquely named folder under the system's temporary one and gives access to files by
 * names relative to it. The parent path is resolved first, so it holds no symbolic link. Failing
 * to create, write or open throws, while removal ignores errors.
 */
#include "support/TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

CTempFolder::CTempFolder()
    : m_sPath(fs::canonical(fs::temp_directory_path()) / "vxtest-XXXXXX"), m_nOwnerProcess(getpid()) {
    if (!mkdtemp(m_sPath.data())) throw std::runtime_error("cannot create " + m_sPath);
}

CTempFolder::~CTempFolder() {
    std::error_code ignored;
    // A forked child holds a copy of this object too; the process number keeps it from deleting
    // its parent's folder.
    if (getpid() == m_nOwnerProcess) fs::remove_all(m_sPath, ignored);
}

std::string CTempFolder::sPath(std::string_view sName) const {
    return m_sPath + '/' + std::string(sName);
}

std::string CTempFolder::sWrite(std::string_view sName, std::string_view sContent) const {
    const fs::path path = sPath(sName);
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    if (!(file << sContent << std::flush)) throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string CTempFolder::sRead(std::string_view sName) const {
    std::ifstream file(sPath(sName), std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + sPath(sName));
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool CTempFolder::bHas(std::string_view sName) const {
    // Looks at a link itself, so one whose target is missing counts as present.
    return fs::exists(fs::symlink_status(sPath(sName)));
}
