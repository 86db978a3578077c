#include "Script.h"

#include <fstream>
#include <iterator>

namespace vm {

CScript::CScript(const std::filesystem::path& clPath, int64_t llOffset) {
    std::ifstream clFile(clPath, std::ios::binary);
    if (!clFile.seekg(llOffset) || !std::filesystem::is_regular_file(clPath))
        throw CScriptError("Cannot read the application <" + clPath.string() + ">.");
    m_clPath = std::filesystem::canonical(clPath);
    m_sText.assign(std::istreambuf_iterator<char>(clFile), {});
    if (m_sText.starts_with("#!")) m_sText.replace(0, 2, "--");
}

bool CScript::bLoad(lua_State* L) const {
    const std::string sName = "@" + m_clPath.filename().string();
    return luaL_loadbufferx(L, m_sText.data(), m_sText.size(), sName.c_str(), "t") == LUA_OK;
}

}  // namespace vm
