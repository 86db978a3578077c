#pragma once

#include <cstdint>

/// A language of an application's texts, numbered 1 to 53. These are not the numbers that programs use: see
/// `CListeLangue::s_eKLToLangue`.
enum class eLANGUE : int32_t { Invalid = -1, None = 0 };
