// What the implementations of IXStream and their holder share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/XStream.h"

/// Empties a stream's error object and starts it as a fatal error of this module.
CXError& clBeginStreamError(CXError* pclError);

/// Throws the content of a stream's error object, which is left empty.
[[noreturn]] void xThrowStreamError(CXError* pclError);

/// `IXStream::xbReadLine` over the stream's reads and seeks. The offset is never moved beyond `oSeekLimit`.
template <class Char>
bool xbReadStreamLine(IXStream& clStream, Char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions,
                      int64_t oSeekLimit = INT64_MAX);

/// Copies `oCount` bytes (negative: all the rest) from the source's offset, or fewer when the source ends first.
template <class Source, class Target>
void xCopyStream(Source& clSource, Target& clTarget, int64_t oCount, uint32_t nBlockSize) {
    if (oCount < 0) oCount = clSource.xoGetSize() - clSource.oGetOffset();
    if (oCount <= 0) return;
    const auto abyBlock = std::make_unique_for_overwrite<uint8_t[]>(std::min<int64_t>(oCount, nBlockSize));
    while (oCount > 0) {
        const auto nWanted = static_cast<uint32_t>(std::min<int64_t>(oCount, nBlockSize));
        uint32_t nRead = 0;
        clSource.xRead(abyBlock.get(), nWanted, &nRead);
        clTarget.xWrite(abyBlock.get(), nRead);
        if (nRead < nWanted) return;
        oCount -= nRead;
    }
}
