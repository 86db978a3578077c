#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

/// Enciphers the before-images of an enciphered file, so that the log does not hold in the clear what the file
/// holds enciphered. The key comes from the file's password (an empty one when it has none), and the stream from
/// HMAC-SHA1 over the file's salt, the operation and a block counter. The same call deciphers.
void CipherImage(std::vector<uint8_t>& abyImage, const std::string& sPassword, const std::array<uint8_t, 16>& abySalt,
                 int64_t llToken);
