/*
 * Keeps a browse position on a B-tree key as two places, the current one and the recorded one,
 * each made of a leaf, its version, the key bytes and a record number. xSetBTreePosition fills the
 * current place from a node; RecordPosition copies it aside, into the recorded place or a light
 * copy, and RewindPosition brings it back. Initialising, recording, rewinding and copying call the
 * base class first, since it holds the common part and the value size that both key buffers
 * follow. bSerializeCS and bDeserializeCS must handle the same fields in the same order.
 */
#include "items/LastItemKeyBTree.h"

#include <algorithm>

#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "index/Node.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/LastItemKeyMemory.h"
#include "items/ObjectTags.h"

namespace {

// Writer and reader both ask this, so that they agree on whether eight more bytes are in the
// stream. With no server given, the number is included.
bool bSendsLeafRecNum(const CVXClient* pclServer) {
    return !pclServer || pclServer->bIsFoncSupported(eFONC_CS::LeafRecordNumber);
}

}  // namespace

CLastItemKeyBTreeLight* CLastItemKeyBTreeLight::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                                 ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CLastItemKeyBTreeLight::vxCopyContext(CContext* pclContext, CLastItemKeyBTreeLight* pclSource,
                                           CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CLastItemLight::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_stPlace = pclSource->m_stPlace;
}

// Resizes both keys together, which keeps the rule that both have one or neither has. Added bytes
// are zero, and with a value size of 0 both keys are empty.
void CLastItemKeyBTree::xAllocateKeys() {
    m_stPlace.abyKey.resize(nGetValueSize());
    m_stRecordedPlace.abyKey.resize(nGetValueSize());
}

/// After the value size may have changed.
void CLastItemKeyBTree::xFitKeys() {
    // One key is enough to test, as the other has the same state; a position without a key stays
    // without one.
    if (!m_stPlace.abyKey.empty()) xAllocateKeys();
}

void CLastItemKeyBTree::xSetValue(const void* pKey, uint32_t nSize) {
    if (!pKey) return;
    xAllocateKeys();
    // With a value size of 8, a 12-byte key is cut to 8 bytes, while a 5-byte key replaces the
    // first five and leaves the last three as they were.
    if (nGetValueSize() > 0) std::memmove(m_stPlace.abyKey.data(), pKey, std::min(nSize, nGetValueSize()));
}

void CLastItemKeyBTree::xSetBTreePosition(const CNode* pclLeaf, uint32_t nEntry) {
    xSetValue(pclLeaf->pbyGetKey(nEntry), pclLeaf->nGetKeySize());
    m_stPlace.llLeafRecNum = pclLeaf->__oGetKeyOffset(nEntry);
    m_stPlace.oLeafOffset = pclLeaf->oGetOffset();
    m_stPlace.dwLeafVersion = pclLeaf->dwGetWriteCounter();
    // The position's own number follows the entry's, so both getters agree after this call.
    SetRecNum(m_stPlace.llLeafRecNum);
}

// Copies field by field, because assigning the structure would also bring the source key's size;
// xSetValue fits the bytes to this position's value size. An empty source key leaves the present
// bytes in place, while the other three fields are still replaced.
void CLastItemKeyBTree::xTakePlace(const stBTreePlace& stSource) {
    m_stPlace.oLeafOffset = stSource.oLeafOffset;
    m_stPlace.dwLeafVersion = stSource.dwLeafVersion;
    m_stPlace.llLeafRecNum = stSource.llLeafRecNum;
    if (!stSource.abyKey.empty()) xSetValue(stSource.abyKey.data(), static_cast<uint32_t>(stSource.abyKey.size()));
}

void CLastItemKeyBTree::vSetVEndehors() {
    CLastItem::vSetVEndehors();
    // The recorded place is reset too, so that a later rewind cannot bring back an old leaf. The
    // key bytes and versions stay as they are.
    m_stPlace.oLeafOffset = m_stRecordedPlace.oLeafOffset = CNode::NoNode;
    m_stPlace.llLeafRecNum = m_stRecordedPlace.llLeafRecNum = recnum::None;
}

void CLastItemKeyBTree::xInit(const CLastItem* pclOther, bool bWithBounds) {
    CLastItem::xInit(pclOther, bWithBounds);
    // The buffers must have the new value size before xTakePlace copies a key into them.
    xFitKeys();
    const auto* pclSameKind = dynamic_cast<const CLastItemKeyBTree*>(pclOther);
    xTakePlace(pclSameKind ? pclSameKind->m_stPlace : stBTreePlace{});
}

void CLastItemKeyBTree::xInitFromMemory(CItemData* pclItemData, const CLastItemKeyMemory* pclOther) {
    CLastItem::xInitFromMemory(pclItemData, pclOther);
    pclItemData->xSetLastItem();
}

void CLastItemKeyBTree::RecordPosition() {
    CLastItem::RecordPosition();
    // A position without a key records one of zeros here. Were the recorded key left empty,
    // xTakePlace would skip it on rewind and keep the bytes of the entry reached meanwhile.
    xAllocateKeys();
    m_stRecordedPlace = m_stPlace;
}

void CLastItemKeyBTree::RewindPosition() {
    CLastItem::RewindPosition();
    xTakePlace(m_stRecordedPlace);
}

void CLastItemKeyBTree::RecordPosition(CLastItemLight* pclLight) {
    CLastItem::RecordPosition(pclLight);
    xAllocateKeys();
    // The whole structure is assigned, so the light copy's key takes this position's value size,
    // whatever size it was built with.
    if (auto* pclSameKind = dynamic_cast<CLastItemKeyBTreeLight*>(pclLight)) pclSameKind->m_stPlace = m_stPlace;
}

void CLastItemKeyBTree::RewindPosition(const CLastItemLight* pclLight) {
    CLastItem::RewindPosition(pclLight);
    // The leaf record number comes back with the key: among equal keys it is what tells the saved entry apart.
    if (const auto* pclSameKind = dynamic_cast<const CLastItemKeyBTreeLight*>(pclLight))
        xTakePlace(pclSameKind->m_stPlace);
}

bool CLastItemKeyBTree::_xbEquals(const void* pKey, uint32_t nSize, bool bGivenKey) const {
    // Without a given key, the position tests the key bytes it holds itself and reads neither leaf
    // nor record.
    if (bGivenKey) return CLastItem::_xbEquals(pKey, nSize, true);
    // A received position may hold a key that is shorter than the value.
    const bool bLongEnough = m_stPlace.abyKey.size() >= nGetSearchSize();
    // With a search size of 12 and a held key of 10 bytes, the real size is passed; with a search
    // size of 4 the key is long enough and no size is needed.
    return CLastItem::_xbEquals(pGetValue(), bLongEnough ? UnknownSize : nGetOwnKeySize(), true);
}

bool CLastItemKeyBTree::_xbInRange(const void* pKey, uint32_t nSize, bool bGivenKey) const {
    // Without an active filter everything is in range, even a position that has no key yet.
    if (!bActiveFilter()) return true;
    if (bGivenKey) return CLastItem::_xbInRange(pKey, nSize, true);
    return CLastItem::_xbInRange(pGetValue(), nGetOwnKeySize(), true);
}

// The value may be longer than the key: with 10 bytes held and an item key of 8, the result is 8.
// Without an item, the held size is all there is to go by.
uint32_t CLastItemKeyBTree::nGetOwnKeySize() const {
    const auto nHeld = static_cast<uint32_t>(m_stPlace.abyKey.size());
    const CItem* pclItem = pclGetItem();
    return pclItem ? std::min(nHeld, pclItem->nGetKeySize()) : nHeld;
}

CLastItemKeyBTree* CLastItemKeyBTree::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                       ICopyContextInfo* piInfo, uint32_t dwOptions) {
    return xpclNewPositionCopy(this, pclContext, pclMap, piInfo, dwOptions);
}

void CLastItemKeyBTree::vxCopyContext(CContext* pclContext, CLastItemKeyBTree* pclSource, CHashTableBounce* pclMap,
                                      ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CLastItem::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_stPlace = pclSource->m_stPlace;
    m_stRecordedPlace = pclSource->m_stRecordedPlace;
}

void CLastItemKeyBTree::vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                                     CHashInfoCpyCtx* pclNewReferences) {
    CLastItem::vxCopyServer(pclServer, pclSource, pclNewReferences);
    // The cast is unchecked, so the source must be a position of this same class, as it is when
    // vxpclGetCopyServer passes itself.
    const auto& clSource = static_cast<const CLastItemKeyBTree&>(*pclSource);
    m_stPlace = clSource.m_stPlace;
    m_stRecordedPlace = clSource.m_stRecordedPlace;
}

CLastItemKeyBTree* CLastItemKeyBTree::vxpclGetCopyServer(const CVXClient* pclServer,
                                                         CHashInfoCpyCtx* pclNewReferences) {
    // The smart pointer frees the copy if copying throws; on success the caller becomes its owner.
    auto pclCopy = std::make_unique<CLastItemKeyBTree>();
    pclCopy->vxCopyServer(pclServer, this, pclNewReferences);
    return pclCopy.release();
}

bool CLastItemKeyBTree::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const {
    CRZBuffer& clBuffer = *pclBuffer;
    clBuffer << objecttag::BTreePosition;
    if (!CLastItem::bSerializeCS(pclBuffer, pclServer, dwOptions)) return false;
    clBuffer << m_stPlace.oLeafOffset << m_stRecordedPlace.oLeafOffset << m_stPlace.dwLeafVersion
             << m_stRecordedPlace.dwLeafVersion;
    if (bSendsLeafRecNum(pclServer)) clBuffer << m_stPlace.llLeafRecNum;
    for (const stBTreePlace* pstPlace : {&m_stPlace, &m_stRecordedPlace}) {
        clBuffer << (pstPlace->abyKey.empty() ? serial::Null : serial::Value);
        // Writes the value size, not the vector's own size, so the stream is right only while each
        // stored key has exactly that size.
        if (!pstPlace->abyKey.empty()) clBuffer.Set(pstPlace->abyKey.data(), nGetValueSize());
    }
    return true;
}

bool CLastItemKeyBTree::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra) {
    CRZBuffer& clBuffer = *pclBuffer;
    // The recorded record number is never sent, so this reset is what leaves it at none after
    // reading.
    m_stPlace = m_stRecordedPlace = {};
    if (clBuffer.bEndOfBuffer()) return false;
    clBuffer.Read<uint8_t>();
    const bool bWithRecNum = bSendsLeafRecNum(pclServer);
    // The fixed part is 24 bytes, or 32 with the leaf record number. It is checked as a whole, and
    // only after the base has read its own part.
    if (!CLastItem::bDeserializeCS(pclBuffer, pclServer, dwOptions, pExtra) ||
        clBuffer.bEndOfBuffer(8 + 8 + 4 + 4 + (bWithRecNum ? 8 : 0)))
        return false;

    clBuffer >> m_stPlace.oLeafOffset >> m_stRecordedPlace.oLeafOffset >> m_stPlace.dwLeafVersion >>
        m_stRecordedPlace.dwLeafVersion;
    if (bWithRecNum) clBuffer >> m_stPlace.llLeafRecNum;
    for (stBTreePlace* pstPlace : {&m_stPlace, &m_stRecordedPlace}) {
        if (clBuffer.bEndOfBuffer()) return false;
        if (clBuffer.Read<uint8_t>() == serial::Null) {
            // One missing key empties both, in line with the rule that both exist or neither does.
            // The loop still goes on, as the second marker must be consumed.
            m_stPlace.abyKey.clear();
            m_stRecordedPlace.abyKey.clear();
            continue;
        }
        if (clBuffer.bEndOfBuffer(nGetValueSize())) return false;
        // Sizes both keys. On the second pass this changes nothing, so the key read first
        // survives.
        xAllocateKeys();
        std::copy_n(clBuffer.xpbyTake(nGetValueSize()), nGetValueSize(), pstPlace->abyKey.begin());
    }
    return true;
}

bool CLastItemKeyBTree::bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    const uint32_t nFormerSize = nGetValueSize();
    // Runs after the base has read, on failure and exceptions too. Keys of the former size would
    // no longer match the value size that bSerializeCS writes, so both places are dropped rather
    // than resized.
    const ScopeExit clDropUnfitKeys([&] {
        if (nGetValueSize() != nFormerSize) m_stPlace = m_stRecordedPlace = {};
    });
    return CLastItem::bDeserialize(pclBuffer, dwOptions);
}

CLastItemKeyBTree* CLastItemKeyBTree::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions,
                                                     void* pExtra) {
    return s_pclRead<CLastItemKeyBTree>(pclBuffer, pclServer, dwOptions, pExtra);
}
