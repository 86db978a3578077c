/*
 * Puts the directory macros VX_BIN_DIR and VX_SOURCE_DIR before a given name.
 */
#include "support/Paths.h"

std::string BuiltFile(std::string_view sName) {
    return std::string(VX_BIN_DIR "/").append(sName);
}

std::string SourceFile(std::string_view sPath) {
    return std::string(VX_SOURCE_DIR "/").append(sPath);
}
