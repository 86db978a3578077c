/*
 * Collects what a context copy needs from each server, then writes it out server by server. The
 * Add methods fill tables keyed by server and reference; ListServer tells which servers are
 * concerned, and the Write methods put one server's share into a buffer.
 */
#include "storage/CopyContextInfo.h"

#include <algorithm>

#include "base/RZBuffer.h"

namespace {

/// Writes the count, then the reference and the value of each entry that concerns the server.
template <class Table, class WriteValue>
void WriteEntries(const Table& clTable, const CVXClient* pclServer, CRZBuffer& clPart, WriteValue writeValue) {
    // An entry of a null server goes into every server's part. With entries for servers A, B and
    // null, the part of A counts 2.
    const auto bConcerned = [&](CCpyCtxInfoOriginal clKey) {
        return !clKey.m_pclServer || clKey.m_pclServer == pclServer;
    };
    // The count precedes the entries, so the table is walked twice with the same test; a reader
    // relies on the two agreeing.
    uint32_t nCount = 0;
    clTable.ForEach([&](CCpyCtxInfoOriginal clKey, const auto&) { nCount += bConcerned(clKey); });
    clPart << nCount;
    clTable.ForEach([&](CCpyCtxInfoOriginal clKey, const auto& value) {
        if (!bConcerned(clKey)) return;
        clPart << clKey.m_dwReference;
        writeValue(value);
    });
}

void AddOnce(std::vector<CVXClient*>& apclServers, const CVXClient* pclServer) {
    // Null stands for all servers and is not one to list.
    if (pclServer && std::ranges::find(apclServers, pclServer) == apclServers.end())
        apclServers.push_back(const_cast<CVXClient*>(pclServer));
}

}  // namespace

void CCopyContextInfo::AddInfo(CVXClient* pclServer, uint32_t dwReference, uint32_t dwValue) {
    m_clInfos.xAddElement({pclServer, dwReference}, dwValue);
}

void CCopyContextInfo::AddRequestAndRef(const CVXClient* pclServer, uint32_t dwReference) {
    ++m_clRequests[{pclServer, dwReference}];
}

void CCopyContextInfo::AddRequestNoRef(const CVXClient* pclServer, uint32_t dwReference) {
    // Enters the object with 0 holders, but leaves alone a count that AddRequestAndRef has already
    // raised.
    if (!m_clRequests.bGetElement({pclServer, dwReference})) m_clRequests.xAddElement({pclServer, dwReference}, 0);
}

void CCopyContextInfo::AddRefFilterPos(const CVXClient* pclServer, uint32_t dwFilter, int32_t nPosition) {
    // A negative position returns before the filter gets an entry.
    if (nPosition >= 0) ++m_clFilterPositions[{pclServer, dwFilter}][nPosition];
}

void CCopyContextInfo::AddSrv(CVXClient* pclServer) {
    AddOnce(m_apclServers, pclServer);
}

std::vector<CVXClient*> CCopyContextInfo::ListServer() const {
    // Servers named through AddSrv come first, then those found in the tables, each once. Entries
    // of a null server bring none in.
    std::vector<CVXClient*> apclServers = m_apclServers;
    const auto addServer = [&](CCpyCtxInfoOriginal clKey, const auto&) { AddOnce(apclServers, clKey.m_pclServer); };
    m_clInfos.ForEach(addServer);
    m_clRequests.ForEach(addServer);
    m_clFilterPositions.ForEach(addServer);
    return apclServers;
}

void CCopyContextInfo::WriteInfos(const CVXClient* pclServer, CRZBuffer& clPart) const {
    WriteEntries(m_clInfos, pclServer, clPart, [&](uint32_t dwValue) { clPart << dwValue; });
}

void CCopyContextInfo::WriteRequests(const CVXClient* pclServer, CRZBuffer& clPart) const {
    WriteEntries(m_clRequests, pclServer, clPart, [&](uint32_t nHolders) { clPart << nHolders; });
}

void CCopyContextInfo::WriteFilterPositions(const CVXClient* pclServer, CRZBuffer& clPart) const {
    WriteEntries(m_clFilterPositions, pclServer, clPart, [&](const CHashTableKeyIntValueDWORD& mapUses) {
        // Each filter's value is itself a counted list: position 3 used twice and position 7 once
        // give 2, then the pairs 3 2 and 7 1, in the table's order.
        clPart << static_cast<uint32_t>(mapUses.size());
        for (const auto& [nPosition, nUses] : mapUses) clPart << nPosition << nUses;
    });
}
