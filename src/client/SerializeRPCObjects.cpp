// Objects of the data layer in a message.
#include <memory>

#include "access/RecordedPositionQuery.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "client/SerialiseClientServeur.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/LastItemKeyBTree.h"
#include "items/LastItemKeyMemory.h"
#include "items/Link.h"
#include "items/RecordGeneric.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/Memo.h"

namespace {

constexpr int nMaxPositionDepth = 64;
thread_local int gnPositionDepth = 0;

/// Reads the class that a kind byte names, if it is a `TWanted`.
template <class TWanted>
struct stObjectReader {
    CRZBuffer* pclBuffer;
    CVXClient* pclClient;
    uint32_t dwFlags;
    void* pExtra;

    template <class T>
    TWanted* xpclPlain() const {
        if constexpr (std::is_base_of_v<TWanted, T>) {
            auto pclObject = std::make_unique<T>();
            if (pclObject->bDeserialize(pclBuffer, dwFlags)) return pclObject.release();
        }
        xThrowInvalidMessage();
    }

    template <class T>
    TWanted* xpclClientServer() const {
        if constexpr (std::is_base_of_v<TWanted, T>) {
            auto pclObject = std::make_unique<T>();
            if (pclObject->bDeserializeCS(pclBuffer, pclClient, dwFlags, pExtra)) return pclObject.release();
        }
        xThrowInvalidMessage();
    }

    /// The numbers in a received position must never be taken for objects of this process.
    template <class T>
    TWanted* xpclPosition() const {
        if constexpr (std::is_base_of_v<TWanted, T>) {
            if (gnPositionDepth == nMaxPositionDepth) xThrowInvalidMessage();
            ++gnPositionDepth;
            const ScopeExit clLeave([] { --gnPositionDepth; });
            const uint32_t dwOptions = (dwFlags | positionopt::ServerOwned) & ~positionopt::ItemReference;
            if (T* pclPosition = T::pDeserializeCS(pclBuffer, pclClient, dwOptions, pExtra)) return pclPosition;
        }
        xThrowInvalidMessage();
    }

    TWanted* xpclReadPlain(eSERIALIZATION eKind) const {
        switch (eKind) {
        case serial::TableAccess: return xpclPlain<CTableAccess>();
        case serial::RecordVX: return xpclPlain<CRecordVX>();
        case serial::RecordGeneric: return xpclPlain<CRecordGeneric>();
        case serial::MemoBinary: return xpclPlain<CMemoVXBinary>();
        case serial::MemoText: return xpclPlain<CMemoVXText>();
        case serial::Link: return xpclPlain<CLink>();
        case serial::Item: return xpclPlain<CItem>();
        case serial::ConnectionDescription: return xpclPlain<CNAVXConnectionDescription>();
        default: return nullptr;
        }
    }

    TWanted* xpclRead(eSERIALIZATION eKind) const {
        switch (eKind) {
        case serial::PositionCartesian: return xpclPosition<CRecordedPositionCartesian>();
        case serial::PositionQuery: return xpclPosition<CRecordedPositionQuery>();
        case serial::PositionUnion: return xpclPosition<CRecordedPositionUnion>();
        case serial::LastItem: return xpclPosition<CLastItem>();
        case serial::LastItemKeyBTree: return xpclPosition<CLastItemKeyBTree>();
        case serial::LastItemKeyMemory: return xpclPosition<CLastItemKeyMemory>();
        case serial::TableDesc: return xpclClientServer<CTableDesc>();
        case serial::ItemCS: return xpclClientServer<CItem>();
        case serial::MemoTextCS: return xpclClientServer<CMemoVXText>();
        case serial::MemoBinaryCS: return xpclClientServer<CMemoVXBinary>();
        case serial::RecordVXCS: return xpclClientServer<CRecordVX>();
        case serial::RecordGenericCS: return xpclClientServer<CRecordGeneric>();
        case serial::FullTextDesc: return xpclClientServer<CFTDesc>();
        default: return xpclReadPlain(eKind);
        }
    }
};

template <class Writer>
bool bAddPartIf(CSerializeRPC& clMessage, Writer fnWrite) {
    CRZBuffer* pclPart = clMessage.pclGetBufferPourAjoutPartie();
    ScopeExit clDrop([&] { clMessage.bAnnuleBufferPourAjoutPartie(); });
    if (!fnWrite(pclPart)) return false;
    clDrop.Dismiss();
    return clMessage.bFinBufferPourAjoutPartie();
}

}  // namespace

bool CSerializeRPC::bSerializeAddRecord(CSerializeRPC* pclMessage, CRecord* pclRecord) {
    return bAddPartIf(*pclMessage, [&](CRZBuffer* pclPart) { return pclRecord->bSerialize(pclPart, 0); });
}

bool CSerialiseClientServeur::bSerializeAddRecordCS(CVXClient* pclClient, CSerialiseClientServeur* pclMessage,
                                                    CRecord* pclRecord) {
    return bAddPartIf(*pclMessage, [&](CRZBuffer* pclPart) { return pclRecord->bSerializeCS(pclPart, pclClient, 0); });
}

template <class T>
T* CSerializeRPC::pclDeserializeObject(CRZBuffer* pclBuffer, uint32_t dwFlags) {
    return stObjectReader<T>{pclBuffer, nullptr, dwFlags, nullptr}.xpclReadPlain(pclBuffer->Read<eSERIALIZATION>());
}

template <class T>
T* CSerialiseClientServeur::pclDeserializeObjectCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwFlags,
                                                   void* pExtra) {
    return stObjectReader<T>{pclBuffer, pclClient, dwFlags, pExtra}.xpclRead(pclBuffer->Read<eSERIALIZATION>());
}

#define DECODES(T)                                                            \
    template T* CSerializeRPC::pclDeserializeObject<T>(CRZBuffer*, uint32_t); \
    template T* CSerialiseClientServeur::pclDeserializeObjectCS<T>(CRZBuffer*, CVXClient*, uint32_t, void*);
DECODES(CTableAccess)
DECODES(CRecord)
DECODES(CRecordVX)
DECODES(CRecordGeneric)
DECODES(CMemo)
DECODES(CLink)
DECODES(CItem)
DECODES(CNAVXConnectionDescription)
DECODES(CRecordedPosition)
DECODES(CLastItem)
DECODES(CTableDesc)
DECODES(CFTDesc)
#undef DECODES
