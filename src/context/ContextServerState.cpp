// The running state of a database server: its settings, the throughput of the link, its statistics, priorities and
// logs.
#include <cstdlib>
#include <cstring>
#include <span>

#include "base/Compresseur.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/XTime.h"
#include "client/Capabilities.h"
#include "client/LogDownLoad.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/KLBIN.h"

namespace {

/// The sizes of the probes of the throughput, in bytes.
constexpr uint32_t aProbeSizes[] = {1024, 10240, 102400, 1048576, 10485760};
/// Milliseconds: a first probe that takes this long is the only size tried, and a later one ends the growth.
constexpr uint32_t FirstProbeLimit = 1000;
constexpr uint32_t ProbeLimit = 100;
/// The final probe is that many times the chosen size.
constexpr uint32_t FinalProbeFactor = 3;
/// The throughput is the size times this, over the difference of the two times.
constexpr uint64_t ThroughputScale = 32000;

// Both bounds are accepted, and the whole range fits the int8_t in which the requests carry a
// priority.
constexpr int32_t PriorityMinimum = -10;
constexpr int32_t PriorityMaximum = 10;

/// The only option of the log information.
constexpr uint32_t LogInformationText = 1;

/// Bytes of the C library's generator, each drawn byte four times while four remain.
CSimpleBuffer clProbe(uint32_t dwSize) {
    CSimpleBuffer clBlock;
    clBlock.SetSize(dwSize);
    uint8_t* pbyBytes = clBlock.pGetBuffer();
    uint32_t i = 0;
    // With a size of 10, this loop fills bytes 0 to 3 and 4 to 7, and the next one draws bytes 8
    // and 9 singly. Testing i + 4 keeps memset from writing past the block.
    for (; i + 4 <= dwSize; i += 4) std::memset(pbyBytes + i, static_cast<uint8_t>(std::rand()), 4);
    for (; i < dwSize; ++i) pbyBytes[i] = static_cast<uint8_t>(std::rand());
    return clBlock;
}

/// Milliseconds that the probe took on the link.
uint32_t dwProbe(CNAVXConnection& clConnection, uint32_t dwSize) {
    // The block is made before the request starts, so drawing its bytes is no part of the exchange
    // that dwPingPong reports on.
    const CSimpleBuffer clBlock = clProbe(dwSize);
    CSerialiseClientServeur clBody;
    uint32_t dwTime = 0;
    clConnection.xdwCheck(clConnection.pclGetVXClient()->dwPingPong(&clConnection, &clBlock, dwSize, &dwTime, &clBody),
                          &clBody);
    return dwTime;
}

// Throws for -11 or 11, for example, and puts the refused value in the error.
void xCheckPriority(int32_t nPriority, uint32_t nSite) {
    if (nPriority < PriorityMinimum || nPriority > PriorityMaximum)
        xThrowError(family::Context, nSite, err::PriorityOutOfRange, nPriority);
}

/// Earliest or latest instant that a text of the language means.
CXTime clBound(const char* pszText, bool bStart, uint32_t nSite) {
    CXTime clTime;
    // A text that is no date throws here, so the callers always get a usable instant. A null text
    // appears as "" in the message.
    if (!(bStart ? clTime.bSetKLDateTimeMin(pszText) : clTime.bSetKLDateTimeMax(pszText)))
        xThrowError(family::Context, nSite, err::InvalidDate, pszText ? pszText : "");
    return clTime;
}

}  // namespace

// Finds the connection and requires the function on it. Failure is an exception, so the callers
// use the pointer without testing it. The site number passes through and tells which operation was
// refused.
CNAVXConnection* CContext::__xpclGetServer(Text pszConnection, eFONC_CS eFunction, uint32_t nSite) {
    CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszConnection);
    CTableManager::xRequireFunction(*pclConnection, eFunction, family::Context, nSite);
    return pclConnection;
}

bool CContext::bVGereServeur(char** ppszResult, Text pszConnection, uint32_t dwSetting, const CAny* pclValue) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::Configuration, 120);
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        // The part exists only if a value is given, and the count sent with the request, 1 or 0,
        // follows the same test. The two must stay in step.
        if (pclValue) clBody.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::bSerializeCAny(&clPart, pclValue, 0); });
        clBody.bTermineSerialisation();
        pclConnection->xdwCheck(
            pclConnection->pclGetVXClient()->dwConfigureServer(pclConnection, dwSetting, pclValue ? 1 : 0, 1, &clBody),
            &clBody);
        // The body that carried the request now holds the answer, and has to be deserialised
        // before its first part is read.
        clBody.bDeserialisation();
        CAny clAnswer;
        CSerializeRPC::bDeserializeCAny(clBody.pclGetRZBufferPartie(0, true), &clAnswer, 0);
        // An answer that cannot be turned into an ANSI text gives an empty text and not an error.
        if (clAnswer.nCastTo(type::AnsiString) != result::Ok) {
            *ppszResult = STR_xpszCreate("");
            return;
        }
        // When the text has no data at all, *ppszResult is not assigned here.
        if (clAnswer.clGetDSTR().pbyGetData()) *ppszResult = STR_xpszCreate(clAnswer.clGetDSTR().pszGetString());
    });
}

// Times growing probes, then one of three times the chosen size, and works from the difference of
// the two times so that what both have in common cancels out. Say 102400 bytes take 150 ms and
// 307200 take 450: the result is 102400 * 32000 / 300 = 10922666.
bool CContext::bVDebitConnexion(Text pszConnection, uint32_t, uint64_t* pullThroughput) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::NetworkTest, 120);
        uint32_t dwSize = aProbeSizes[0];
        uint32_t dwTime = dwProbe(*pclConnection, dwSize);
        // At 1000 ms or more for the first 1024 bytes, larger probes would take too long, so that
        // size is kept.
        if (dwTime < FirstProbeLimit)
            for (const uint32_t dwNext : std::span(aProbeSizes).subspan(1)) {
                dwSize = dwNext;
                dwTime = dwProbe(*pclConnection, dwSize);
                // The size that reaches 100 ms is the one kept. If none does, the loop ends with
                // the largest size and its time.
                if (dwTime >= ProbeLimit) break;
            }
        // Only a longer time gives a result: an equal one would divide by zero and a shorter one
        // would wrap around. In both cases *pullThroughput keeps the caller's value. The product
        // is computed in 64 bits because 1048576 * 32000 already exceeds 32.
        const uint32_t dwFinal = dwProbe(*pclConnection, FinalProbeFactor * dwSize);
        // A final probe that came back faster measures nothing, as an equal one does.
        if (dwFinal > dwTime) *pullThroughput = uint64_t{dwSize} * ThroughputScale / (dwFinal - dwTime);
    });
}

bool CContext::bVInfoPerfBinaire(Text pszConnection, Text pszStart, Text pszEnd, CKLBIN* pclResult) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::PerformanceInformation, 93);
        const auto dwStart = static_cast<uint32_t>(clBound(pszStart, true, 121).nGetTime32_t());
        // An empty end is sent as 0, while the start always has to be a valid date.
        const uint32_t dwEnd =
            (!pszEnd || !*pszEnd) ? 0 : static_cast<uint32_t>(clBound(pszEnd, false, 122).nGetTime32_t());
        // The 0 of an open end is left out of the comparison. Equal instants pass, and only an end
        // before the start is refused.
        if (dwEnd != 0 && dwEnd < dwStart) xThrowError(family::Context, 123, err::InvalidDate, pszEnd);
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(
            pclConnection->pclGetVXClient()->dwGetInfoPerf(pclConnection, dwStart, dwEnd, pclResult, &clBody), &clBody);
    });
}

bool CContext::bVPriorite(Text pszConnection, bool bSet, int32_t nPriority, int32_t* pnResult) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::Priority, 127);
        // The range matters only when a priority is being set; a call that just reads may pass any
        // number.
        if (bSet) xCheckPriority(nPriority, 128);
        CSerialiseClientServeur clBody;
        // The answer arrives unsigned and is cast back to signed, so 4294967291 becomes -5.
        uint32_t dwPriority = 0;
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwVPriority(
                                    pclConnection, bSet ? 1 : 0, static_cast<int8_t>(nPriority), &dwPriority, &clBody),
                                &clBody);
        *pnResult = static_cast<int32_t>(dwPriority);
    });
}

bool CContext::bVPrioriteClient(Text pszConnection, int32_t nPriority) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::Priority, 129);
        // Here the priority is always being set, so the range is always checked, before any body
        // is built.
        xCheckPriority(nPriority, 130);
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        // The client information is the only part: it tells the server whose priority to change.
        clBody.AddPart([&](CRZBuffer& clPart) { m_clClientInfo.Serialize(&clPart); });
        clBody.bTermineSerialisation();
        pclConnection->xdwCheck(
            pclConnection->pclGetVXClient()->dwVPriorityCLient(pclConnection, static_cast<int8_t>(nPriority), &clBody),
            &clBody);
    });
}

bool CContext::bVInfoLog(char** ppszResult, Text pszConnection, uint32_t dwOptions) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        // The option is checked before the connection is looked up, so a wrong one never reaches
        // the server.
        if (dwOptions != LogInformationText) xThrowError(family::Options, 85, err::InvalidOption);
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::AuditLog, 94);
        CSimpleBuffer clPacked;
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(
            pclConnection->pclGetVXClient()->dwGetAuditInfo(pclConnection, dwOptions, &clPacked, &clBody), &clBody);

        // The size comes from the server: it is checked against the block, and the text ends where the bytes do.
        CCompresseur clCoder(1);
        clCoder.ChangeSource(static_cast<const uint8_t*>(clPacked.pGetConstBuffer()), clPacked.dwLng());
        // An empty block has no header to read a size from, so its plain size is 0 and the
        // decompression below is skipped.
        const uint32_t dwPlain = clPacked.dwLng() ? clCoder.dwTailleDecompression() : 0;
        if (dwPlain == CCompresseurBase::InvalidSize) xThrowInvalidMessage(pclConnection->pszGetSourceName());
        // Computed in 64 bits because adding 1 to the largest 32-bit size would wrap to 0.
        const uint64_t qwRoom = uint64_t{dwPlain} + 1;
        // The holder frees the text if decompression throws; release() hands it to the caller once
        // it is complete.
        CHeapPtr<char> pszText(STR_xpszCreate(static_cast<size_t>(qwRoom - 1)));
        uint32_t dwProduced = 0;
        if (dwPlain != 0) {
            clCoder.ChangeDestination(reinterpret_cast<uint8_t*>(pszText.get()), dwPlain);
            // Capped at the size reserved, so the index of the terminator never passes dwPlain. If
            // 100 bytes were announced and 80 produced, the text ends at index 80.
            dwProduced = std::min(clCoder.dwDecompression(), dwPlain);
        }
        // Also makes the empty text when nothing was decompressed.
        pszText.get()[dwProduced] = '\0';
        *ppszResult = pszText.release();
    });
}

bool CContext::bVRecupereLog(Text pszConnection, Text pszStart, Text pszEnd, Text pszDestination) {
    return __bRunCommand([&] {
        // Both dates are read and compared before the connection is looked up, so a wrong period
        // costs no exchange with the server.
        CXTime clStart = clBound(pszStart, true, 91);
        CXTime clEnd = clBound(pszEnd, false, 92);
        // Pairs compare seconds first and milliseconds only on a tie: 10 s 200 ms comes before 10
        // s 500 ms, and after 9 s 900 ms.
        const auto stInstant = [](CXTime& clTime) {
            return std::pair(clTime.nGetTime32_t(), clTime.nGetMilliSecond());
        };
        // The start has to be strictly earlier, so two equal instants are refused, unlike in
        // bVInfoPerfBinaire.
        if (!(stInstant(clStart) < stInstant(clEnd))) xThrowError(family::Context, 126, err::InvalidDate, pszEnd);
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::AuditLog, 124);
        // The download object keeps the destination and the period; the connection is given only
        // when loading starts.
        CLogDownLoad clDownload(pszDestination, clStart, clEnd);
        clDownload.xLoad(pclConnection);
    });
}
