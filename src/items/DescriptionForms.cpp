// The serialised forms of items and links (docs/formats/descriptions.md).

#include "base/RZBuffer.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "items/Item.h"
#include "items/Link.h"
#include "items/ObjectTags.h"
#include "values/Any.h"
#include "values/Decimal.h"

namespace {

// Given to bSerializeCAny for the default values of a Unicode item; other items pass 0.
constexpr uint32_t dwUnicodeValue = 0x4000;
// Six 16-bit fields, 6 x 2 = 12 bytes, as bSerializeCS writes one thumbnail kind; a change to that
// loop changes this too.
constexpr uint32_t nThumbnailFormSize = 12;
/// An absent name and a key word.
constexpr uint32_t nLeastComponentFormSize = 3;

// The capabilities of a server that each add a field to the client/server form of an item.
namespace field {
constexpr eFONC_CS Thumbnails = eFONC_CS::Thumbnails;
constexpr eFONC_CS Caption = eFONC_CS::ItemCaption;
constexpr eFONC_CS Locale = eFONC_CS::UnicodeItems;
constexpr eFONC_CS KeySize = eFONC_CS::Compression;
constexpr eFONC_CS DescribedLocale = eFONC_CS::BackupProcedures;
}  // namespace field

/// Without a connection, every field is there.
bool bHas(const CVXClient* pclClient, eFONC_CS eField) {
    return !pclClient || pclClient->bIsFoncSupported(eField);
}

// Passes null for an absent text rather than an empty string, so the two reach SetString as
// different values.
void WriteText(CRZBuffer* pclBuffer, const COptionalText& sText) {
    CSerializeRPC::SetString(pclBuffer, sText.pszGet());
}

const char* xpszReadText(CRZBuffer* pclBuffer) {
    return CSerializeRPC::pszGetString(pclBuffer);
}

/// False for an element without a default value.
bool xbReadDefaultValue(CRZBuffer* pclBuffer, CAny* pValue) {
    // One tag byte precedes each slot; a null slot has nothing after it.
    if (pclBuffer->Read<uint8_t>() == serial::Null) return false;
    if (!CSerializeRPC::bDeserializeCAny(pclBuffer, pValue, 0)) xThrowInvalidMessage();
    return true;
}

void WriteSide(CRZBuffer* pclBuffer, const CLink::_stINFOSIDE& stSide) {
    WriteText(pclBuffer, stSide.sTable);
    WriteText(pclBuffer, stSide.sItem);
    *pclBuffer << stSide.nMin << stSide.nMax;
}

void xReadSide(CRZBuffer* pclBuffer, CLink::_stINFOSIDE& stSide) {
    stSide.sTable = xpszReadText(pclBuffer);
    stSide.sItem = xpszReadText(pclBuffer);
    *pclBuffer >> stSide.nMin >> stSide.nMax;
}

}  // namespace

// ---- Items

bool CItem::bSerialize(CRZBuffer* pclBuffer, uint32_t dwVersion) const {
    *pclBuffer << objecttag::Item;
    return _bSerialiseCommon(pclBuffer, dwVersion);
}

// The part that both forms share, without a tag. bDeserialize reads it in exactly this order, so a
// field added or moved here must change there too. The casts fix the widths: enumerations take one
// byte, and each bool travels as a 32-bit number.
bool CItem::_bSerialiseCommon(CRZBuffer* pclBuffer, uint32_t) const {
    *pclBuffer << static_cast<uint8_t>(m_eStorageType) << static_cast<int8_t>(m_eCategory) << m_wKLType << m_nDimension
               << m_nItemSize << m_nOffset << m_nLogicalIndice << m_nPhysicalIndice << m_nSubItemIndice << m_wKeyType
               << m_wFlags << m_nKeyIndice;
    for (const COptionalText* psText :
         {&m_sName, &m_sSearchName, &m_sExtendedInfo, &m_sDBType, &m_sNameInSource, &m_sSourceName})
        WriteText(pclBuffer, *psText);
    *pclBuffer << uint32_t{m_bXBaseNumeric} << m_nIntegerPart << m_nDecimalPart;

    // A simple item writes nothing here, not even a count; its reader rebuilds the one component
    // from the key word.
    if (bIsComposedKey()) {
        *pclBuffer << nGetNumComponents();
        for (uint32_t i = 0; i < nGetNumComponents(); ++i) {
            // Components travel by name, since a pointer means nothing outside the table
            // description; the key size of a component is not sent.
            CSerializeRPC::SetString(pclBuffer, pszGetComponent(static_cast<int32_t>(i)));
            *pclBuffer << wGetKeyType(i);
        }
    }

    *pclBuffer << static_cast<uint32_t>(m_tabDefaultValues.size());
    for (const auto& pValue : m_tabDefaultValues) {
        *pclBuffer << (pValue ? serial::Value : serial::Null);
        // On failure the fields already written stay in the buffer, so it does not hold a complete
        // form.
        if (pValue && !CSerializeRPC::bSerializeCAny(pclBuffer, pValue.get(), bUnicode_() ? dwUnicodeValue : 0))
            return false;
    }
    *pclBuffer << uint32_t{m_bNullDefaultValue};
    return true;
}

// Reports a bad form by an exception and otherwise returns true. A throw can leave the item half
// read, which is why the static readers fill a fresh one.
bool CItem::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    m_eStorageType = static_cast<eVXTYPES>(pclBuffer->Read<uint8_t>());
    m_eCategory = static_cast<eITEMTYPE>(pclBuffer->Read<int8_t>());
    *pclBuffer >> m_wKLType >> m_nDimension >> m_nItemSize >> m_nOffset >> m_nLogicalIndice >> m_nPhysicalIndice >>
        m_nSubItemIndice >> m_wKeyType >> m_wFlags >> m_nKeyIndice;
    // The 64-bit product matters: 65,535 elements of 65,538 bytes would wrap to 65,534 in 32 bits
    // and pass. The bound keeps the end of the item within a signed 32-bit offset.
    if (m_nDimension > MaxSize || uint64_t{m_nDimension} * m_nItemSize + m_nOffset > INT32_MAX) xThrowInvalidMessage();
    // The form has no null bit index; -1 makes nGetNullFlagIndice fall back on the physical index
    // just read.
    m_nNullFlagIndice = -1;
    // The common part carries no key size. 0 lets nGetKeySize work it out; bDeserializeCS may
    // replace it later.
    SetKeySize(m_eStorageType == eVXTYPES::Decimal ? decimal::KeySize : 0);

    for (COptionalText* psText :
         {&m_sName, &m_sSearchName, &m_sExtendedInfo, &m_sDBType, &m_sNameInSource, &m_sSourceName})
        *psText = xpszReadText(pclBuffer);
    m_bXBaseNumeric = pclBuffer->Read<uint32_t>() != 0;
    *pclBuffer >> m_nIntegerPart >> m_nDecimalPart;
    // Needs the key word read above, which tells whether components follow.
    __xReadComponents(pclBuffer);
    __xReadDefaultValues(pclBuffer);
    m_bNullDefaultValue = pclBuffer->Read<uint32_t>() != 0;
    return true;
}

void CItem::__xReadComponents(CRZBuffer* pclBuffer) {
    // Names are appended below, so old ones left here would shift every index.
    m_tabComponentNames.clear();
    // The component points to the item itself, and no byte is consumed.
    if (!bIsComposedKey()) return m_tabComponents.assign(1, {m_wKeyType, 0, this});

    // The items stay null until xResolveComponents finds them by the names read here.
    m_tabComponents.assign(CSerializeRPC::xdwGetCount(pclBuffer, nLeastComponentFormSize), {});
    for (stCOMPONENT& stComponent : m_tabComponents) {
        m_tabComponentNames.emplace_back(xpszReadText(pclBuffer));
        *pclBuffer >> stComponent.wKeyType;
    }
}

void CItem::__xReadDefaultValues(CRZBuffer* pclBuffer) {
    // 1 is the least size of a slot, the lone tag of a null one. Slots that survive the resize are
    // overwritten or emptied below.
    m_tabDefaultValues.resize(CSerializeRPC::xdwGetCount(pclBuffer, 1));
    for (size_t i = 0; i < m_tabDefaultValues.size(); ++i) {
        CAny clValue;
        xSetDefaultValue(xbReadDefaultValue(pclBuffer, &clValue) ? &clValue : nullptr, static_cast<int32_t>(i));
    }
}

// After the GUID, each field depends on a capability of the server. The reader must test the same
// capabilities in the same order, or it takes one field's bytes for another's.
bool CItem::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion) const {
    *pclBuffer << objecttag::ItemCS;
    if (!_bSerialiseCommon(pclBuffer, dwVersion)) return false;
    pclBuffer->SetString(m_szGUID);
    if (bHas(pclClient, field::Thumbnails)) {
        *pclBuffer << m_dwFlags << nGetNumThumbnailType();
        for (const _stTHUMBNAILTYPE& stType : m_tabThumbnails)
            *pclBuffer << stType.wFirst << static_cast<uint16_t>(stType.eKind) << stType.wMaxWidth << stType.wMaxHeight
                       << stType.wFifth << stType.wSixth;
    }
    if (bHas(pclClient, field::Caption)) WriteText(pclBuffer, m_sCaption);
    if (bHas(pclClient, field::Locale)) WriteText(pclBuffer, m_sLocale);
    // Otherwise the form of a composite key would depend on whether anybody has asked for its size yet.
    if (bHas(pclClient, field::KeySize)) *pclBuffer << (bIsComposedKey() ? nGetKeySize() : nGetStoredKeySize());
    if (bHas(pclClient, field::DescribedLocale)) WriteText(pclBuffer, m_sDescribedLocale);
    return true;
}

bool CItem::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion, void*) {
    bDeserialize(pclBuffer, dwVersion);
    xSetGUID(pclBuffer->xpszGetString());
    if (bHas(pclClient, field::Thumbnails)) {
        *pclBuffer >> m_dwFlags;
        m_tabThumbnails.resize(CSerializeRPC::xdwGetCount(pclBuffer, nThumbnailFormSize));
        for (_stTHUMBNAILTYPE& stType : m_tabThumbnails) {
            *pclBuffer >> stType.wFirst;
            stType.eKind = static_cast<eTHUMBNAILTYPE>(pclBuffer->Read<uint16_t>());
            *pclBuffer >> stType.wMaxWidth >> stType.wMaxHeight >> stType.wFifth >> stType.wSixth;
        }
    }
    if (bHas(pclClient, field::Caption)) m_sCaption = xpszReadText(pclBuffer);
    if (bHas(pclClient, field::Locale)) m_sLocale = xpszReadText(pclBuffer);
    // Replaces the size that bDeserialize chose; a 0 leaves it to nGetKeySize again.
    if (bHas(pclClient, field::KeySize)) SetKeySize(pclBuffer->Read<uint32_t>());
    // Comes after the locale, which stands in when the server does not send this field.
    m_sDescribedLocale = bHas(pclClient, field::DescribedLocale) ? xpszReadText(pclBuffer) : m_sLocale.pszGet();
    return true;
}

CItem* CItem::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion) {
    // Frees the item when the reader throws.
    auto pclItem = std::make_unique<CItem>();
    pclItem->bDeserialize(pclBuffer, dwVersion);
    return pclItem.release();
}

CItem* CItem::pDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwVersion, void* pExtra) {
    auto pclItem = std::make_unique<CItem>();
    pclItem->bDeserializeCS(pclBuffer, pclClient, dwVersion, pExtra);
    return pclItem.release();
}

// Reading is the only way past the default values, and one reader cannot disagree with itself.
void CItem::SeekSerializedItem(CRZBuffer* pclBuffer, CVXClient* pclClient) {
    // The temporary item is filled and dropped; the new read position of the buffer is the whole
    // result.
    CItem().bDeserializeCS(pclBuffer, pclClient, 0, nullptr);
}

// ---- Links

bool CLink::bSerialize(CRZBuffer* pclBuffer, uint32_t) const {
    *pclBuffer << objecttag::Link;
    WriteText(pclBuffer, m_sName);
    WriteText(pclBuffer, m_sSearchName);
    *pclBuffer << static_cast<uint8_t>(m_eOnDeleteRule) << static_cast<uint8_t>(m_eOnUpdateRule)
               << uint32_t{m_bCardinality} << uint32_t{m_bOnDelete} << uint32_t{m_bOnUpdate}
               << static_cast<uint8_t>(m_eCopyType) << static_cast<uint8_t>(m_eCompType);
    WriteSide(pclBuffer, m_stPrimary);
    WriteSide(pclBuffer, m_stForeign);
    return true;
}

// Mirrors CLink::bSerialize. Between the two names and the two sides lie 16 bytes: two rules of 1,
// three checks of 4, then two types of 1.
bool CLink::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    m_sName = xpszReadText(pclBuffer);
    m_sSearchName = xpszReadText(pclBuffer);
    for (eRULE* peRule : {&m_eOnDeleteRule, &m_eOnUpdateRule}) *peRule = static_cast<eRULE>(pclBuffer->Read<uint8_t>());
    for (bool* pbCheck : {&m_bCardinality, &m_bOnDelete, &m_bOnUpdate}) *pbCheck = pclBuffer->Read<uint32_t>() != 0;
    m_eCopyType = static_cast<eCOPYTYPE>(pclBuffer->Read<uint8_t>());
    m_eCompType = static_cast<eCOMPTYPE>(pclBuffer->Read<uint8_t>());
    xReadSide(pclBuffer, m_stPrimary);
    xReadSide(pclBuffer, m_stForeign);
    return true;
}

CLink* CLink::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions) {
    auto pclLink = std::make_unique<CLink>();
    pclLink->bDeserialize(pclBuffer, dwOptions);
    return pclLink.release();
}
