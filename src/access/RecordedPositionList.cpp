/*
 * Keeps a group of saved positions that act as one. State changes, copies and patches are passed
 * on to the members, while the base class handles the list's own position. In client/server form
 * the list comes first, then the member count, then each member in order.
 */
#include "access/RecordedPositionList.h"

#include "base/RZBuffer.h"
#include "client/SerialiseClientServeur.h"
#include "items/LastItem.h"
#include "storage/CopyContext.h"

void CRecordedPositionList::Deactivate() {
    // Members go first, then the list drops its own access and filter.
    for (const auto& pclMember : m_apclMembers) pclMember->Deactivate();
    CRecordedPosition::Deactivate();
}

void CRecordedPositionList::vUnvalidate() {
    for (const auto& pclMember : m_apclMembers) pclMember->vUnvalidate();
}

void CRecordedPositionList::vSetVEndehors() {
    for (const auto& pclMember : m_apclMembers) pclMember->vSetVEndehors();
    CRecordedPosition::vSetVEndehors();
}

void CRecordedPositionList::xAdd(CRecordedPosition* pclMember) {
    m_apclMembers.push_back(CRef<CRecordedPosition>::Share(pclMember));
}

CRecordedPositionList* CRecordedPositionList::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CRecordedPositionList::vxCopyContext(CContext* pclContext, CRecordedPositionList* pclSource,
                                          CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The base registers the copy and fills its own state before the members are copied in their
    // order.
    CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    for (const auto& pclMember : pclSource->m_apclMembers)
        xAdd(xpclCopyOf(pclMember.get(), pclContext, pclMap, piInfo, dwOptions));
}

void CRecordedPositionList::vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences,
                                               bool bRegistered) {
    // When the patch is refused here, the members are not visited either.
    if (!xbBeginPatch(pclMap, this, bRegistered)) return;
    for (const auto& pclMember : m_apclMembers) pclMember->vxPatchCopyContext(pclMap, pclNewReferences, false);
}

bool CRecordedPositionList::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    *pclBuffer << Tag;
    if (!CRecordedPosition::bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    *pclBuffer << nGetNumPosition();
    // Two members give: tag 26, the base form, the count 2, first member, second member. A member
    // that fails stops the writing and leaves a partial form in the buffer.
    for (const auto& pclMember : m_apclMembers)
        if (!pclMember->bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    return true;
}

bool CRecordedPositionList::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void*) {
    if (!CRecordedPosition::bDeserializeCS(pclBuffer, pclServer, dwOptions) ||
        pclBuffer->bEndOfBuffer(sizeof(uint32_t)))
        return false;
    // Members are appended to those already held. The buffer is tested before each one, so a count
    // larger than the data ends in false, with the members read so far still in the list.
    for (auto nLeft = pclBuffer->Read<uint32_t>(); nLeft > 0; --nLeft) {
        if (pclBuffer->bEndOfBuffer()) return false;
        auto pclMember = CRef<CRecordedPosition>::Share(
            CSerialiseClientServeur::pclDeserializeObjectCS<CRecordedPosition>(pclBuffer, pclServer, dwOptions));
        if (!pclMember) return false;
        m_apclMembers.push_back(std::move(pclMember));
    }
    return true;
}
