/*
 * Reads text lines from a stream that offers only block reads and seeks, and prepares and throws
 * stream errors. The line reader fetches a chunk, looks for the line end, copies the text before
 * it and then seeks back to just after what it used, so the next call starts at the right place.
 */
#include "base/StreamAlgorithms.h"

#include <string_view>

#include "base/XError.h"

namespace {

constexpr uint32_t ChunkLength = 80;

struct stLineEnd {
    std::size_t nPosition;
    std::size_t nLength;  ///< 0 when the chunk holds no line end.
};

template <class Char>
stLineEnd stFindLineEnd(std::basic_string_view<Char> sChunk, bool bOnlyCrLf) {
    constexpr auto npos = std::string_view::npos;
    if (bOnlyCrLf) {
        constexpr Char acCrLf[] = {'\r', '\n', 0};
        if (const std::size_t nAt = sChunk.find(acCrLf); nAt != npos) return {nAt, 2};
    } else {
        // In this mode a zero character ends the search, so a line end behind it is not seen.
        const auto sText = sChunk.substr(0, sChunk.find(Char{0}));
        // A length of 2 also steps over a line feed that falls into the next chunk.
        if (const std::size_t nAt = sText.find(Char{'\r'}); nAt != npos) return {nAt, 2};
        if (const std::size_t nAt = sText.find(Char{'\n'}); nAt != npos) return {nAt, 1};
    }
    return {sChunk.size(), 0};
}

}  // namespace

CXError& clBeginStreamError(CXError* pclError) {
    pclError->RAZ();
    pclError->SetErrorLevel(eERRORLEVEL::Fatal);
    pclError->InitModInfo(true);
    return *pclError;
}

void xThrowStreamError(CXError* pclError) {
    throw CXError(pclError, true);
}

template <class Char>
bool xbReadStreamLine(IXStream& clStream, Char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions,
                      int64_t oSeekLimit) {
    if (pbTruncated) *pbTruncated = false;
    // Not even the terminator would fit.
    if (nSize == 0) return false;
    pszBuffer[0] = 0;
    const bool bOnlyCrLf = dwOptions & lineopt::OnlyCrLf;

    std::size_t nLength = 0;
    for (bool bStarted = false;; bStarted = true) {
        const int64_t oChunk = clStream.oGetOffset();
        // Reads run ahead of the line, so the offset is set again from the chunk's start, counted
        // in bytes and held at the limit.
        const auto xSeekInChunk = [&](std::size_t nPosition) {
            clStream.xSeek(std::min(oChunk + static_cast<int64_t>(nPosition * sizeof(Char)), oSeekLimit));
        };
        // The extra element takes a line feed that was cut off from its carriage return.
        Char acChunk[ChunkLength + 1];
        uint32_t nBytes = 0;
        clStream.xRead(acChunk, ChunkLength * sizeof(Char), &nBytes);
        std::size_t nCount = nBytes / sizeof(Char);
        // At the end of the stream this is false on the first round, but true once a full chunk of
        // the line has been read.
        if (nCount == 0) return bStarted;

        // A carriage return in the last place may be half of a line end, so one more character is
        // read. If it is no line feed, it is given back and the carriage return counts as text.
        if (bOnlyCrLf && nCount == ChunkLength && acChunk[ChunkLength - 1] == '\r') {
            clStream.xRead(acChunk + ChunkLength, sizeof(Char), &nBytes);
            if (nBytes == sizeof(Char) && acChunk[ChunkLength] == '\n')
                ++nCount;
            else
                xSeekInChunk(ChunkLength);
        }

        const std::basic_string_view<Char> sChunk(acChunk, nCount);
        const stLineEnd stEnd = stFindLineEnd(sChunk, bOnlyCrLf);
        const auto sText = sChunk.substr(0, std::min(stEnd.nPosition, sChunk.find(Char{0})));
        // One place stays reserved for the terminator: a buffer of 10 takes 9 characters.
        const std::size_t nTaken = sText.copy(pszBuffer + nLength, nSize - 1 - nLength);
        nLength += nTaken;
        pszBuffer[nLength] = 0;

        if (nTaken < sText.size()) {
            // The next call goes on with the first character that did not fit.
            xSeekInChunk(nTaken);
            if (pbTruncated) *pbTruncated = true;
            return true;
        }
        // For "abc\r\ndef" the line end is at 3 with length 2, so the next read starts at 5, on
        // the "d".
        if (stEnd.nLength > 0) xSeekInChunk(stEnd.nPosition + stEnd.nLength);
        // A chunk that is not full means that the stream has ended, which closes a last line
        // without a line end.
        if (stEnd.nLength > 0 || nCount < ChunkLength) return true;
    }
}

// The template's body is visible only here, so these are the character types that other sources
// can link with.
template bool xbReadStreamLine(IXStream&, char*, uint32_t, bool*, uint32_t, int64_t);
template bool xbReadStreamLine(IXStream&, wchar_t*, uint32_t, bool*, uint32_t, int64_t);
