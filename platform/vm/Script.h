#pragma once

#include <filesystem>
#include <string>

#include "Lua.h"

namespace vm {

/// An application library: Lua text that begins at an offset in a file.
class CScript {
public:
    /// Throws when the file cannot be read.
    CScript(const std::filesystem::path& clPath, int64_t llOffset);

    /// Where the text really lies, behind any link: the application's elements and modules are beside it.
    std::filesystem::path clGetFolder() const { return m_clPath.parent_path(); }
    /// Pushes the script as a function, or else the message of its syntax error.
    bool bLoad(lua_State* L) const;

private:
    std::filesystem::path m_clPath;
    std::string m_sText;
};

}  // namespace vm
