/*
 * Rebuilds a server's file list from a reply that holds one part per file and the count in its
 * last part.
 */
#include "client/ParseFicCS.h"

#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"

uint32_t CParseFicCS::Deserialize(CVXClient* pclClient, CSerialiseClientServeur* pclReply) {
    pclReply->bDeserialisation();
    const int nParts = pclReply->nGetNbPartieTotal();
    if (nParts == 0) xThrowInvalidMessage(pclClient->pzGetServerAddrPort());
    const uint32_t nCount = pclReply->pclGetRZBufferPartie(nParts - 1, true)->Read<uint32_t>();
    // The count's own part is no file: 4 parts allow at most 3 files.
    if (nCount >= static_cast<uint32_t>(nParts)) xThrowInvalidMessage(pclClient->pzGetServerAddrPort());

    std::vector<CFicCS> aclEntries(nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CRZBuffer* pclPart = pclReply->pclGetRZBufferPartie(static_cast<int>(i), true);
        aclEntries[i].sName = pclPart->xpszGetString();
        aclEntries[i].pclDesc = CRef<CTableDesc>::Share(
            CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(pclPart, pclClient, 0));
    }
    // Replaced only when all entries are read, so a throw leaves the former walk intact. The
    // current pointer is reset because it pointed into the old list.
    m_aclEntries = std::move(aclEntries);
    m_nNext = 0;
    m_pclCurrent = nullptr;
    return nCount;
}

bool CParseFicCS::bGetNext() {
    if (m_nNext >= m_aclEntries.size()) return false;
    m_pclCurrent = &m_aclEntries[m_nNext++];
    return true;
}
