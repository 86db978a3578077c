// The value of a key, from the values of its components.

#include <algorithm>
#include <cstring>
#include <span>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/CodePages.h"
#include "base/ScratchArray.h"
#include "items/Item.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "values/Any.h"

namespace {

/// Lays components out in the zeroed room of a key, and never writes past it.
class CKeyWriter {
public:
    CKeyWriter(const CItem& clKey, const CDataAccess* pclAccess, uint8_t* pbyKey)
        : m_pbyKey(pbyKey), m_nRoom(clKey.nGetTotalSize()), m_bComposite(clKey.bIsComposedKey()) {
        const CTableDesc* pclTable = pclAccess ? pclAccess->pclGetTableDesc() : nullptr;
        m_bBlankFill = pclTable && pclTable->bGetSpace();
        std::memset(m_pbyKey, 0, m_nRoom);
    }

    /// Writes a component at the position, and gives the bytes that its value takes.
    uint32_t nPut(const CItem& clItem, const void* pValue, uint32_t nLength) {
        const uint32_t nPrefix = bPrefixed(clItem) ? CItem::BinaryPrefixSize : 0;
        const auto wLength = static_cast<uint16_t>(nLength);
        Copy(0, &wLength, nPrefix);
        if (m_bBlankFill && clItem.bLiteral_()) {
            const auto abyField = abyAt(0, clItem.nGetUsefulSize());
            std::fill(abyField.begin(), abyField.end(), ' ');
        }
        Copy(nPrefix, pValue, nLength);
        return nPrefix + nLength;
    }

    bool bPrefixed(const CItem& clItem) const { return m_bComposite && clItem.bBinary_(); }
    void Advance(uint32_t nSize) { m_nPosition += std::min(nSize, m_nRoom - m_nPosition); }
    uint32_t nGetPosition() const { return m_nPosition; }

private:
    std::span<uint8_t> abyAt(uint32_t nSkip, uint32_t nSize) const {
        const uint32_t nStart = std::min(m_nPosition + nSkip, m_nRoom);
        return {m_pbyKey + nStart, std::min(nSize, m_nRoom - nStart)};
    }
    void Copy(uint32_t nSkip, const void* pBytes, uint32_t nSize) {
        if (const auto abyField = abyAt(nSkip, nSize); !abyField.empty())
            std::memcpy(abyField.data(), pBytes, abyField.size());
    }

    uint8_t* m_pbyKey;
    uint32_t m_nRoom;
    uint32_t m_nPosition = 0;
    bool m_bComposite;
    bool m_bBlankFill;
};

uint32_t nPutBytes(CKeyWriter& clWriter, const CItem& clItem, std::string_view svValue) {
    return clWriter.nPut(clItem, svValue.data(),
                         static_cast<uint32_t>(std::min<size_t>(svValue.size(), clItem.nGetUsefulSize())));
}

uint32_t xnPutValue(CKeyWriter& clWriter, const CItem& clItem, const CAny& clValue) {
    if (clItem.bLiteral_() && (clValue.wGetType() == type::Text || clValue.wGetType() == type::AnsiString)) {
        // An empty text counts as one byte, so that it differs from no value at all.
        return std::max(nPutBytes(clWriter, clItem, clValue.svGetUtilData()), std::min(clItem.nGetUsefulSize(), 1u));
    }
    if (clValue.wGetType() == clItem.wGetKLType() && !CAny::s_bOwnsContents(clValue.wGetType()))
        return nPutBytes(clWriter, clItem, clValue.svGetUtilData());

    CAny clConverted(clValue);
    VXMISC_CastForFilter(&clItem, &clConverted);
    if (clItem.eGetType() == eITEMTYPE::Decimal && clConverted.wGetType() == type::Decimal) {
        CScratchArray<uint8_t> abyStored(clItem.nGetItemSize());
        clItem.xStoreDecimal(abyStored.pGet(), clConverted.Get<IDecimal*>());
        return clWriter.nPut(clItem, abyStored.pGet(), clItem.nGetItemSize());
    }
    const std::string_view svValue = clConverted.svGetUtilData();
    if (clItem.bLiteralUnicode_() &&
        (clConverted.wGetType() == type::WideText || clConverted.wGetType() == type::UnicodeString)) {
        const size_t nUnits = std::min(svValue.size() / sizeof(wchar_t), clItem.nGetUsefulSize() / sizeof(uint16_t));
        CScratchArray<uint16_t> awUnits(nUnits);
        if (nUnits > 0)
            WideCharToUTF16(reinterpret_cast<const wchar_t*>(svValue.data()), static_cast<int>(nUnits), awUnits.pGet(),
                            static_cast<int>(nUnits));
        return clWriter.nPut(clItem, awUnits.pGet(), static_cast<uint32_t>(nUnits * sizeof(uint16_t)));
    }
    return nPutBytes(clWriter, clItem, svValue);
}

}  // namespace

void CItem::xBuildKey(const CDataAccess* pclAccess, CAny* pResult, uint32_t nCount, const CAny* const* apValues,
                      uint32_t) const {
    if (nCount > nGetNumComponents())
        xThrowError(family::Item, 1, err::TooManyKeyValues, pszGetName(), pclAccess ? pclAccess->pszGetName() : "");

    CScratchArray<uint8_t> abyKey(nGetTotalSize());
    CKeyWriter clWriter(*this, pclAccess, abyKey.pGet());
    for (uint32_t i = 0; i < nCount && !apValues[i]->bIsNull(); ++i) {
        const CItem& clItem = *pclGetComponent(i);
        const uint32_t nUsed = xnPutValue(clWriter, clItem, *apValues[i]);
        clWriter.Advance(i + 1 == nCount              ? nUsed
                         : clWriter.bPrefixed(clItem) ? clItem.m_nItemSize
                                                      : clItem.nGetUsefulSize());
    }
    pResult->SetBinary(abyKey.pGet(), clWriter.nGetPosition());
}

void CItem::xBuildKey(const CDataAccess* pclAccess, void** ppKey, const stRawValue* astValues) const {
    CHeapPtr<uint8_t> pbyKey(static_cast<uint8_t*>(XXMALLOC_pNew_(nGetTotalSize())));
    CKeyWriter clWriter(*this, pclAccess, pbyKey.get());
    for (uint32_t i = 0; i < nGetNumComponents() && astValues[i].pValue; ++i) {
        const CItem& clItem = *pclGetComponent(i);
        const auto* pbyValue = static_cast<const uint8_t*>(astValues[i].pValue);
        const uint32_t nLength = clItem.nGetDataSize(pbyValue, astValues[i].nSize);
        // A binary whose size is left to the item starts with its length.
        if (astValues[i].nSize < 0 && clItem.bBinary_() && !clItem.bIsComposedKey()) pbyValue += BinaryPrefixSize;
        clWriter.nPut(clItem, pbyValue, nLength);
        clWriter.Advance(clItem.bLiteral_() ? clItem.nGetUsefulSize() : clItem.m_nItemSize);
    }
    *ppKey = pbyKey.release();
}
