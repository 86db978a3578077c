// The serialised forms of records (docs/formats/record.md).

#include <memory>

#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "items/ObjectTags.h"
#include "items/RecordGeneric.h"
#include "storage/Memo.h"

namespace {

// What precedes each entry of the memo list that a server sends.
constexpr uint8_t byNoMemo = 0;
constexpr uint8_t byMemoFollows = 2;

template <class T, class Reader>
T* pclNewFrom(Reader fnRead) {
    // The unique_ptr frees the record when the reader gives false or throws. On success the caller
    // gets it with no reference counted yet.
    auto pclRecord = std::make_unique<T>();
    return fnRead(*pclRecord) ? pclRecord.release() : nullptr;
}

}  // namespace

// ---- The part of every record

bool CRecord::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const {
    *pclBuffer << m_nValSize << m_llRecNum << nGetTabMemoSize();
    for (const _stMEMODEFINE& stEntry : m_tabMemos) {
        // An empty entry is written as a null object, so that its state byte still has a place. On
        // failure the buffer keeps what was already written.
        if (!(stEntry.pclMemo ? stEntry.pclMemo->bSerialize(pclBuffer, dwOptions)
                              : CSerializeRPC::bSerializeNULL(pclBuffer)))
            return false;
        *pclBuffer << stEntry.byState;
    }
    return true;
}

bool CRecord::bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    *pclBuffer >> m_nValSize >> m_llRecNum;
    // Cleared first, because resize alone would keep old entries with their memos and states.
    m_tabMemos.clear();
    m_tabMemos.resize(CSerializeRPC::xdwGetCount(pclBuffer, 2));
    for (_stMEMODEFINE& stEntry : m_tabMemos) {
        stEntry.pclMemo = CRef<CMemo>::Share(CSerializeRPC::pclDeserializeObject<CMemo>(pclBuffer, dwOptions));
        *pclBuffer >> stEntry.byState;
    }
    return true;
}

// No memo list is written, so this form is read back without WithMemos.
bool CRecord::bSerializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t) const {
    *pclBuffer << m_nValSize << m_llRecNum;
    return true;
}

bool CRecord::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) {
    *pclBuffer >> m_nValSize >> m_llRecNum;
    // The drop comes before the list is read, or it would take the memos that the form brings.
    if (dwOptions & recordread::DropMemos) DestroyAllMemo(true);
    if (!(dwOptions & recordread::WithMemos)) return true;

    const uint32_t nCount = CSerializeRPC::xdwGetCount(pclBuffer, 1);
    for (uint32_t i = 0; i < nCount; ++i) {
        // An empty entry is the marker alone. A memo is followed by one more byte, which must be
        // read although it is not used, or it would be taken for the next marker.
        const auto byMarker = pclBuffer->Read<uint8_t>();
        if (byMarker == byNoMemo) {
            SetMemo(i, nullptr);
        } else if (byMarker == byMemoFollows) {
            SetMemo(i, CSerialiseClientServeur::pclDeserializeObjectCS<CMemo>(pclBuffer, pclClient, dwOptions, pExtra));
            pclBuffer->Read<uint8_t>();  // the memo's state on the server
        }
    }
    return true;
}

// ---- The image

void CRecordVX::__SerializeImage(CRZBuffer* pclBuffer) const {
    *pclBuffer << m_nHeaderSize << m_nItems << m_nKeys;
    // The reader takes header size plus value size bytes, so nGetSizeOnDisk has to come to that
    // sum. Without an image the three numbers stand alone.
    if (pGetBuffer()) pclBuffer->Set(pGetBuffer(), nGetSizeOnDisk());
}

template <class Reader>
bool CRecordVX::__bDeserializeAfter(CRZBuffer* pclBuffer, Reader fnReadBase) {
    // The value size that the base reads holds only once an image of that size is there.
    uint32_t nValSize = 0;
    {
        // This runs also when the reader fails or throws. A record of 100 bytes that reads a size
        // of 500 leaves the block with nValSize 500 and m_nValSize back at 100, which fits the
        // image it still has.
        const ScopeExit clKeepSize([&, nOwnSize = m_nValSize] { nValSize = std::exchange(m_nValSize, nOwnSize); });
        if (!fnReadBase()) return false;
    }
    uint32_t nHeaderSize = 0, nItems = 0, nKeys = 0;
    *pclBuffer >> nHeaderSize >> nItems >> nKeys;
    // Checked before anything is allocated, and in 64 bits: a header size of 0xFFFFFFF0 and a
    // value size of 0x20 would wrap to 0x10 in 32 bits and pass.
    if (nHeaderSize < nGetHeaderSize(nItems) || uint64_t{nHeaderSize} + nValSize > pclBuffer->dwGetBytesLeft())
        xThrowInvalidMessage();

    const uint8_t* pbyImage = pclBuffer->xpbyTake(nHeaderSize + nValSize);
    // The new image is allocated after its bytes have been taken from the buffer, so a throw up to
    // there leaves the old one in place.
    __xAllocateImage(nHeaderSize, nValSize, nItems, nKeys);
    SetImage(pbyImage, true);
    return true;
}

bool CRecordVX::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const {
    *pclBuffer << objecttag::Record;
    if (!CRecord::bSerialize(pclBuffer, dwOptions)) return false;
    __SerializeImage(pclBuffer);
    return true;
}

bool CRecordVX::bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    // The call is qualified to reach the base reader; a plain one would be virtual and come back
    // here.
    return __bDeserializeAfter(pclBuffer, [&] { return CRecord::bDeserialize(pclBuffer, dwOptions); });
}

bool CRecordVX::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) const {
    *pclBuffer << objecttag::RecordCS;
    if (!CRecord::bSerializeCS(pclBuffer, pclClient, dwOptions)) return false;
    __SerializeImage(pclBuffer);
    return true;
}

bool CRecordVX::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) {
    return __bDeserializeAfter(pclBuffer,
                               [&] { return CRecord::bDeserializeCS(pclBuffer, pclClient, dwOptions, pExtra); });
}

CRecordVX* CRecordVX::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    return pclNewFrom<CRecordVX>([&](CRecord& clNew) { return clNew.bDeserialize(pclBuffer, dwOptions); });
}

CRecordVX* CRecordVX::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) {
    return pclNewFrom<CRecordVX>(
        [&](CRecord& clNew) { return clNew.bDeserializeCS(pclBuffer, pclClient, dwOptions, pExtra); });
}

// ---- The origin of a generic record

bool CRecordGeneric::bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions) const {
    *pclBuffer << objecttag::GenericRecord;
    // The plain record form is nested whole, with its own tag: GenericRecord, Record, the base
    // part, the image, then the original number and the flags.
    if (!CRecordVX::bSerialize(pclBuffer, dwOptions)) return false;
    *pclBuffer << m_llOriginalRecNum << m_dwFlags;
    return true;
}

bool CRecordGeneric::bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    // The outer tag has been read already. This byte is the inner one that CRecordVX::bSerialize
    // writes, and CRecordVX::bDeserialize starts after it.
    pclBuffer->Read<uint8_t>();
    if (!CRecordVX::bDeserialize(pclBuffer, dwOptions)) return false;
    *pclBuffer >> m_llOriginalRecNum >> m_dwFlags;
    return true;
}

bool CRecordGeneric::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) const {
    *pclBuffer << objecttag::GenericRecordCS;
    if (!CRecordVX::bSerializeCS(pclBuffer, pclClient, dwOptions)) return false;
    *pclBuffer << m_llOriginalRecNum << m_dwFlags;
    return true;
}

bool CRecordGeneric::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pExtra) {
    // Passes over the inner RecordCS tag, as bDeserialize does with its own.
    pclBuffer->Read<uint8_t>();
    if (!CRecordVX::bDeserializeCS(pclBuffer, pclClient, dwOptions, pExtra)) return false;
    *pclBuffer >> m_llOriginalRecNum >> m_dwFlags;
    return true;
}

CRecordGeneric* CRecordGeneric::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    // The call through CRecord& is virtual and runs the generic reader, so the buffer must stand
    // just after the outer tag, with the inner one still unread.
    return pclNewFrom<CRecordGeneric>([&](CRecord& clNew) { return clNew.bDeserialize(pclBuffer, dwOptions); });
}

CRecordGeneric* CRecordGeneric::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions,
                                               void* pExtra) {
    return pclNewFrom<CRecordGeneric>(
        [&](CRecord& clNew) { return clNew.bDeserializeCS(pclBuffer, pclClient, dwOptions, pExtra); });
}
