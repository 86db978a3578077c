#pragma once

#include <cstddef>

/// Whether bytes of unknown encoding are to be read as UTF-8: they are well formed, and not plain ASCII.
bool bIsTextUTF8(const char* pText, std::size_t nLength);
