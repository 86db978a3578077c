#pragma once

#include <filesystem>

class IXRZLElement;

namespace vm {

/// The library element of that name and kind: the file of that name in the library's folder, or null.
IXRZLElement* piOpenElementBeside(const std::filesystem::path& clFolder, const char* pszName, uint32_t dwKind);

}  // namespace vm
