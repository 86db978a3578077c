// What the readers of the analysis and of descriptions share. Their callers turn any error into their own.
#pragma once

#include <vector>

#include "base/RZBuffer.h"
#include "base/TString.h"
#include "storage/VXError.h"

inline void xRequireWellFormed(bool bCondition) {
    if (!bCondition) throw clMakeInternalError(family::TableDesc, 1);
}

/// Reads a count, then that many elements with `fnRead(element)`. The list grows as elements are read, so a false count
/// meets the end of the buffer before it costs memory.
template <class T, class Reader>
void xReadList(CRZBuffer& clBuffer, std::vector<T>& aList, Reader fnRead) {
    aList.clear();
    for (auto nLeft = clBuffer.Read<uint32_t>(); nLeft > 0; --nLeft) fnRead(aList.emplace_back());
}

inline void xReadTexts(CRZBuffer& clBuffer, std::vector<CTString>& asTexts) {
    xReadList(clBuffer, asTexts, [&](CTString& sText) { sText = clBuffer.xpszGetString(); });
}

/// Reads a caption in several languages, and gives its text in the current one.
CTString xsReadCaption(CRZBuffer& clBuffer);
