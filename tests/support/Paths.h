#pragma once

#include <string>
#include <string_view>

/// The path of a built library or program, such as "rz140vx.so".
std::string BuiltFile(std::string_view sName);

/// The path of a file of the source tree, given from its root.
std::string SourceFile(std::string_view sPath);
