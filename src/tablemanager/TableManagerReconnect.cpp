// What a context had on its servers, written again after a lost link so that the servers restore it.
#include "access/DataAccess.h"
#include "base/RZBuffer.h"
#include "client/ReconnectInfo.h"
#include "clientcache/RecordedPositionVXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "tablemanager/TableManager.h"

namespace {

/// A saved position of a server, or each one that a list holds.
void ReconnectPosition(CRecordedPosition& clPosition, CReconnectInfo* pclInfo) {
    // Types other than these two write nothing.
    if (clPosition.veGetType() == ePOSITIONTYPE::Server) {
        static_cast<CRecordedPositionVXClient&>(clPosition).vxReconnect(pclInfo);
    } else if (clPosition.veGetType() == ePOSITIONTYPE::List) {
        // Entries of a list may be null, and a list held inside a list is passed over, since only
        // members of the server type are written.
        for (int32_t i = 0; i < clPosition.nGetNumPosition(); ++i)
            if (CRecordedPosition* pclMember = clPosition.pclGetPosition(i);
                pclMember && pclMember->veGetType() == ePOSITIONTYPE::Server)
                static_cast<CRecordedPositionVXClient*>(pclMember)->vxReconnect(pclInfo);
    }
}

}  // namespace

// Fills pclInfo in three passes: the context's own settings for each connection, then the opened
// server accesses, then the saved positions.
void CTableManager::xReconnect(CReconnectInfo* pclInfo) {
    auto* piContext = static_cast<IReconnectable*>(m_pclContext);
    for (const CRef<CNAVXConnection>& pclConnection : apclGetConnections()) {
        // Null means that there is nothing to write for this connection, and FinPartie must then
        // not be reached.
        CRZBuffer* pclPart = pclInfo->pclGetPartie(pclConnection.get(), piContext);
        if (!pclPart) continue;
        *pclPart << static_cast<uint32_t>(m_pclContext->nGetContextID()) << uint32_t{m_bGeneralCheckCardinality}
                 << uint32_t{m_bGeneralOnDeleteRule} << uint32_t{m_bGeneralOnUpdateRule};
        // A null station goes out as an empty string, so the part has the same fields in the same
        // order either way.
        const char* pszStation = m_pclContext->pszGetVPoste();
        pclPart->SetString(pszStation ? pszStation : "");
        pclInfo->FinPartie();
    }

    for (CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        const eDATAACCESSTYPE eType = pclAccess->eGetAccessType();
        // Accesses of other kinds are left out before the cast to IReconnectable is tried.
        if (eType != eDATAACCESSTYPE::ServerTable && eType != eDATAACCESSTYPE::ServerSnapShot) continue;
        if (auto* piObject = dynamic_cast<IReconnectable*>(pclAccess)) piObject->vxReconnect(pclInfo);
    }

    // Held while both bags are walked, so the positions are written under one lock.
    const CCriticalScope clSection(m_clPositionsLock);
    for (const CIndexedBagRecordedPosition* pclBag : {&m_clPositions, &m_clTableFieldPositions})
        pclBag->ForEach([&](int, CRecordedPosition& clPosition) { ReconnectPosition(clPosition, pclInfo); });
}
