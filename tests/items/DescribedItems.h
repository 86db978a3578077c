#pragma once

#include <string>

#include "base/RZBuffer.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "support/Bytes.h"

/// An item as a program has described it.
inline CRef<CItem> pclDescribe(const char* pszName, eVXTYPES eType, uint32_t nSize = 0) {
    auto pclItem = MakeRef<CItem>();
    pclItem->xSetName(pszName);
    pclItem->SetAnalysisType(eType);
    pclItem->SetItemSize(nSize);
    return pclItem;
}

/// A complete simple item.
inline CRef<CItem> pclComplete(const char* pszName, eVXTYPES eType, uint32_t nSize = 0, uint32_t nOffset = 0,
                               uint32_t nRank = 0) {
    auto pclItem = pclDescribe(pszName, eType, nSize);
    pclItem->xCompleteDescription(nullptr);
    pclItem->SetOffset(nOffset);
    pclItem->SetPhysicalIndice(nRank);
    return pclItem;
}

/// A composite key of `nSize` bytes on items that the caller keeps.
inline CRef<CItem> pclCompose(std::initializer_list<CItem*> apclComponents, uint32_t nSize) {
    auto pclKey = pclDescribe("K", eVXTYPES::Binary, nSize);
    pclKey->SetKeyType(keyword::Composite | keyword::Duplicates | keyword::Ascending);
    for (CItem* pclItem : apclComponents) pclKey->SetComponent(pclKey->nGetNumComponents(), pclItem, 0);
    return pclKey;
}

/// The digits without their spaces.
inline std::string strTight(std::string_view svHex) {
    return strHex(abyFromHex(svHex));
}

inline std::string strHexOf(CRZBuffer& clBuffer) {
    const uint32_t nSize = clBuffer.dwGetUncodedSize();
    return strHex({clBuffer.pbyGetUncodedBuffer(), nSize});
}

inline std::string strStored(const CRecord& clRecord, const CItem& clItem) {
    return strHex(clRecord.xabyGetItemPlace(&clItem, -1));
}

/// A buffer at the start of these bytes.
class CBufferOf : public CRZBuffer {
public:
    explicit CBufferOf(const Bytes& abyData) {
        if (!abyData.empty()) Set(abyData.data(), static_cast<uint32_t>(abyData.size()));
        Seek(0);
    }
};
