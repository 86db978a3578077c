// The stored and the client/server form of a description (docs/formats/table-description.md).
#include <cstring>

#include "analysis/FormReading.h"
#include "analysis/TableDesc.h"
#include "client/SerializeRPC.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/ObjectTags.h"
#include "items/RecordVX.h"
#include "storage/Checksum.h"

/// One of the two forms, which differ only in their first byte and in how they hold an item.
class CTableDescForm {
public:
    // Public because CTableDesc::bDeserialize reads and checks this byte itself before it calls
    // xRead. The client/server form starts with CTableDesc::TagCS instead.
    static constexpr uint8_t StoredTag = 24;

    CTableDescForm() = default;
    // The flag, not the pointer, selects the form, so a null client still gives the client/server
    // form.
    explicit CTableDescForm(CVXClient* pclClient) : m_bClientServer(true), m_pclClient(pclClient) {}

    // Builds the body first, then appends the tag, version, body size, checksum and body to
    // whatever the target already holds.
    void xWrite(const CTableDesc& clTable, CRZBuffer& clTarget) const;
    /// Starts after the first byte.
    void xRead(CTableDesc& clTable, CRZBuffer& clSource) const;

private:
    // xRead accepts this number alone and refuses any other before it reads the size, so a change
    // to the body layout needs a new number here.
    static constexpr uint16_t Version = 1;
    // Fills the place of a slot without an item. It must differ from objecttag::Item and
    // objecttag::ItemCS, because __xpclReadItem tells the cases apart by this byte.
    static constexpr uint8_t HiddenItemTag = 0;

    // A description can carry its source description. The source is written with bWithSource
    // false, so the nesting stops after one level.
    void __xWriteBody(const CTableDesc& clTable, CRZBuffer& clBody, bool bWithSource) const;
    void __xWriteItem(const CItem& clItem, CRZBuffer& clBody) const;
    void __xReadBody(CTableDesc& clTable, CRZBuffer& clBody, bool bWithSource) const;
    CRef<CItem> __xpclReadItem(CRZBuffer& clBody) const;
    static void __xCheckLayout(const CTableDesc& clTable);
    static void __xReadDefaultRecord(CTableDesc& clTable, CRZBuffer& clBody);

    bool m_bClientServer = false;
    CVXClient* m_pclClient = nullptr;
};

namespace {

/// What the object form of an item leaves out.
void xWriteItemExtras(const CItem& clItem, CRZBuffer& clBody) {
    // xReadItemExtras reads these values back by position alone, so both functions must change
    // together.
    clBody.SetString(clItem.pszGetGUID());
    clBody.SetString(clItem.pszGetCaption());
    CSerializeRPC::SetString(&clBody, clItem.pszGetUnicodeLocale());
    CSerializeRPC::SetString(&clBody, clItem.pszGetDescribedUnicodeLocale_());
    // The key size of a composite key is computed on demand, and must not make two forms differ.
    clBody << (clItem.bIsComposedKey() ? 0 : clItem.nGetStoredKeySize()) << clItem.dwGetFlags()
           << clItem.nGetNumThumbnailType();
    // The count has just been written, so the reader knows how many groups of six 16-bit values
    // follow.
    for (uint32_t n = 0; n < clItem.nGetNumThumbnailType(); ++n) {
        _stTHUMBNAILTYPE st;
        clItem.GetThumbnailType(n, &st);
        clBody << st.wFirst << static_cast<uint16_t>(st.eKind) << st.wMaxWidth << st.wMaxHeight << st.wFifth
               << st.wSixth;
    }
}

void xReadItemExtras(CItem& clItem, CRZBuffer& clBody) {
    clItem.xSetGUID(clBody.xpszGetString());
    clItem.xSetCaption(clBody.xpszGetString());
    clItem.SetUnicodeLocale(CSerializeRPC::pszGetString(&clBody));
    clItem.SetDescribedUnicodeLocale(CSerializeRPC::pszGetString(&clBody));
    clItem.SetKeySize(clBody.Read<uint32_t>());
    // The first flags argument hands the item back its own current value, so only the second set
    // of flags changes.
    clItem.SetFlags(clItem.wGetFlags(), clBody.Read<uint32_t>());
    for (auto nLeft = clBody.Read<uint32_t>(); nLeft > 0; --nLeft) {
        _stTHUMBNAILTYPE st;
        clBody >> st.wFirst;
        st.eKind = static_cast<eTHUMBNAILTYPE>(clBody.Read<uint16_t>());
        clBody >> st.wMaxWidth >> st.wMaxHeight >> st.wFifth >> st.wSixth;
        clItem.AddThumbnailType(&st);
    }
}

/// Whoever has the address of a value reads as many bytes as its type takes, and a key has at least one component.
bool bHoldsItsType(const CItem& clItem) {
    // A composite key is judged by its components and not by a size of its own.
    if (clItem.bIsComposedKey()) return clItem.nGetNumComponents() > 0;
    // The category says how a value is read, and its first storage type has the size that they all have.
    for (auto nCode = static_cast<int32_t>(eVXTYPES::Text); nCode <= static_cast<int32_t>(eVXTYPES::Decimal); ++nCode)
        if (const stStorageType& stType = stGetStorageType(static_cast<eVXTYPES>(nCode));
            stType.eCategory == clItem.eGetType())
            return clItem.nGetItemSize() >= stType.byFixedSize;
    // No storage type has the item's category, so nothing says how many bytes a reader would take,
    // and the item is refused.
    return false;
}

}  // namespace

void CTableDescForm::xWrite(const CTableDesc& clTable, CRZBuffer& clTarget) const {
    CRZBuffer clBody;
    __xWriteBody(clTable, clBody, true);
    const uint32_t dwSize = clBody.dwGetUncodedSize();
    clTarget << (m_bClientServer ? CTableDesc::TagCS : StoredTag) << Version << dwSize
             << dwChecksum(clBody.pbyGetUncodedBuffer(), dwSize);
    clTarget.Set(clBody.pbyGetUncodedBuffer(), dwSize);
}

void CTableDescForm::__xWriteBody(const CTableDesc& clTable, CRZBuffer& clBody, bool bWithSource) const {
    // Works on a copy, so masking the flags leaves the description unchanged. Of all the flags,
    // only OfFile and Dynamic reach the form.
    stTableSettings stSettings = clTable.__stGetSettings();
    stSettings.dwFlags &= tableflag::OfFile | tableflag::Dynamic;
    stSettings.xWrite(clBody);
    clBody.SetString(clTable.pszGetCaption());
    CTString sFileGUID;
    clTable.clGetFileGUID().GUIDVersChaine(&sFileGUID);
    clBody.SetString(sFileGUID.pszGet());

    // The first two numbers cannot be worked out from the items alone: a hidden item has extended
    // the record, but its slot keeps no size. The item count includes the hidden slots.
    clBody << clTable.m_nRecordSize << clTable.m_nStoredItems << clTable.nGetNumItems();
    for (const CTableDesc::stItemSlot& stSlot : clTable.m_astItems) {
        if (stSlot.pclItem)
            __xWriteItem(*stSlot.pclItem, clBody);
        else
            clBody << HiddenItemTag;
    }
    // An alias refers to its item by name, so aliases must follow the items: xSetAlias looks the
    // name up while reading.
    clBody << static_cast<uint32_t>(clTable.m_astAliases.size());
    for (const CTableDesc::stAlias& stOther : clTable.m_astAliases) {
        clBody.SetString(stOther.pclItem->pszGetName());
        clBody.SetString(stOther.sAlias.pszGet());
    }
    clBody << clTable.nGetNumFTIndex();
    for (const CRef<CFTDesc>& pclIndex : clTable.m_apclFTDescs) pclIndex->bSerializeCS(&clBody);

    // A change of layout drops the held record. In that case a temporary one is filled from the
    // items' default values, and the description itself still holds none afterwards.
    CRef<CRecordVX> pclDefault = clTable.m_pclDefaultRecord;
    if (!pclDefault) {
        pclDefault = clTable.__xpclNewRecord();
        clTable.xInitDefaultRecord(pclDefault.get());
    }
    // Only the null flags and the values are written. __xReadDefaultRecord rebuilds the rest of
    // the record from the sizes.
    clBody.Set(pclDefault->vpbyGetNullValuesFlags(), pclDefault->vdwGetNullValuesSize());
    clBody.Set(pclDefault->pbyGetValues(), clTable.m_nRecordSize);

    // The flag byte is written even when there is no source, because the reader expects it in each
    // body, including that of a source.
    const bool bHasSource = bWithSource && clTable.m_pclSource;
    clBody << uint8_t{bHasSource};
    if (bHasSource) __xWriteBody(*clTable.m_pclSource, clBody, false);
}

void CTableDescForm::__xWriteItem(const CItem& clItem, CRZBuffer& clBody) const {
    if (m_bClientServer) {
        clItem.bSerializeCS(&clBody, m_pclClient, 0);
    } else {
        clItem.bSerialize(&clBody, 0);
        xWriteItemExtras(clItem, clBody);
    }
    // Follows the item in both forms. __xAppendAsItIs later derives the number of stored items
    // from it.
    clBody << clItem.nGetNullFlagIndice();
}

void CTableDescForm::xRead(CTableDesc& clTable, CRZBuffer& clSource) const {
    // The description must have no items yet, as reading appends to the list. The test stops at
    // the first failure, so with items present nothing is consumed.
    xRequireWellFormed(clTable.m_astItems.empty() && clSource.Read<uint16_t>() == Version);
    const auto dwSize = clSource.Read<uint32_t>();
    const auto dwExpected = clSource.Read<uint32_t>();
    const uint8_t* pbyBody = clSource.xpbyTake(dwSize);
    // The checksum is compared before a single value of the body is interpreted.
    xRequireWellFormed(dwChecksum(pbyBody, dwSize) == dwExpected);

    // A separate buffer ends where the body ends. A count that is too large therefore cannot read
    // on into what follows in the source, and leftover bytes show up in the last check.
    CRZBuffer clBody;
    clBody.Set(pbyBody, dwSize);
    clBody.Seek(0);
    __xReadBody(clTable, clBody, true);
    xRequireWellFormed(clBody.bEndOfBuffer());
}

void CTableDescForm::__xReadBody(CTableDesc& clTable, CRZBuffer& clBody, bool bWithSource) const {
    stTableSettings stSettings;
    stSettings.xRead(clBody);
    clTable.__SetSettings(stSettings);
    clTable.xSetCaption(clBody.xpszGetString());
    CRZGUID clFileGUID;
    clFileGUID.ChaineVersGUID(clBody.xpszGetString());
    clTable.SetFileGUID(clFileGUID);

    // Kept aside until the items are in, because appending makes m_nRecordSize and m_nStoredItems
    // grow from the items themselves.
    const auto nRecordSize = clBody.Read<uint32_t>();
    const auto nStoredItems = clBody.Read<uint32_t>();
    for (auto nLeft = clBody.Read<uint32_t>(); nLeft > 0; --nLeft)
        clTable.__xAppendAsItIs(__xpclReadItem(clBody).get());
    // Appending has measured the bytes and the null bits that the items reach.
    xRequireWellFormed(clTable.m_nRecordSize <= nRecordSize && clTable.m_nStoredItems <= nStoredItems);
    // The written sizes replace the measured ones to make room for hidden items. If the items end
    // at byte 40 and a hidden one takes 4 more, appending measures 40 and the form says 44, which
    // is accepted; 36 would be refused.
    clTable.m_nRecordSize = nRecordSize;
    clTable.m_nStoredItems = nStoredItems;
    // Waits until the whole list is there, so that a component can be found whatever its rank.
    for (const CTableDesc::stItemSlot& stSlot : clTable.m_astItems)
        if (stSlot.pclItem && stSlot.pclItem->bIsComposedKey()) stSlot.pclItem->xResolveComponents(&clTable);
    // A query keeps the offsets and indexes that its items came with, so the numbering rules do
    // not apply to it.
    if (clTable.eGetType() != eDATATYPE::Query) __xCheckLayout(clTable);

    for (auto nLeft = clBody.Read<uint32_t>(); nLeft > 0; --nLeft) {
        // Read in a statement of its own because C++ does not fix the order in which arguments are
        // evaluated, and the item name comes before the alias.
        const char* pszItem = clBody.xpszGetString();
        clTable.xSetAlias(pszItem, clBody.xpszGetString());
    }
    for (auto nLeft = clBody.Read<uint32_t>(); nLeft > 0; --nLeft) {
        // The tag is consumed here, and bDeserializeCS goes on after it. Both forms hold their
        // full-text indexes in this client/server form.
        xRequireWellFormed(clBody.Read<uint8_t>() == CFTDesc::TagCS);
        const auto pclIndex = MakeRef<CFTDesc>();
        pclIndex->bDeserializeCS(&clBody);
        clTable.xCheckNewFTIndexDescription(pclIndex.get());
        clTable.xAddFT(pclIndex.get());
    }
    // Needs the final record size and number of stored items, which tell how many bytes to take.
    __xReadDefaultRecord(clTable, clBody);

    if (clBody.Read<uint8_t>()) {
        // A source that claims a source of its own is refused, which limits the recursion to one
        // level.
        xRequireWellFormed(bWithSource);
        clTable.m_pclSource = MakeRef<CTableDesc>();
        __xReadBody(*clTable.m_pclSource, clBody, false);
    }
}

CRef<CItem> CTableDescForm::__xpclReadItem(CRZBuffer& clBody) const {
    const auto byTag = clBody.Read<uint8_t>();
    // The caller appends the null as a hidden slot, so the items after it keep their ranks.
    if (byTag == HiddenItemTag) return nullptr;
    xRequireWellFormed(byTag == (m_bClientServer ? objecttag::ItemCS : objecttag::Item));

    auto pclItem = MakeRef<CItem>();
    if (m_bClientServer) {
        pclItem->bDeserializeCS(&clBody, m_pclClient, 0, nullptr);
    } else {
        pclItem->bDeserialize(&clBody, 0);
        xReadItemExtras(*pclItem, clBody);
    }
    const auto nNullFlag = clBody.Read<int32_t>();
    // Read as signed so that a negative index can be refused before one is added to it. The
    // dimension is bounded because it multiplies the item size when bytes are reserved.
    xRequireWellFormed(nNullFlag >= 0 && pclItem->nGetDimension() >= 1 &&
                       pclItem->nGetDimension() <= CItem::MaxDimension);
    pclItem->SetNullFlagIndice(nNullFlag);
    pclItem->bSetReadOnly(true);
    return pclItem;
}

/// The indexes serve as ranks in arrays, so they must be the ones that adding the items would have given.
void CTableDescForm::__xCheckLayout(const CTableDesc& clTable) {
    xRequireWellFormed(clTable.m_nStoredItems <= clTable.nGetNumItems());
    int32_t nKey = 0;
    int32_t nSubItem = 0;
    for (uint32_t nRank = 0; nRank < clTable.nGetNumItems(); ++nRank) {
        const CItem* pclItem = clTable.pclGetItem(nRank);
        // Stored and hidden items come first, composite keys last. With 5 slots of which 3 are
        // stored, ranks 0 to 2 may not hold a composite key, and ranks 3 and 4 must.
        xRequireWellFormed((nRank >= clTable.m_nStoredItems) == (pclItem && pclItem->bIsComposedKey()));
        if (!pclItem) {
            ++nSubItem;
            continue;
        }
        // Mirrors __Renumber, so the two must change together. The logical index is only bounded,
        // since it follows the order of adding, which can differ from the rank.
        xRequireWellFormed(pclItem->nGetPhysicalIndice() == nRank && pclItem->nGetNullFlagIndice() == nRank &&
                           pclItem->nGetLogicalIndice() < clTable.nGetNumItems() &&
                           pclItem->nGetSubItemRecordIndice(0) == nSubItem &&
                           pclItem->nGetKeyIndice() == (pclItem->bIsKey() ? nKey++ : -1));
        xRequireWellFormed(bHoldsItsType(*pclItem));
        nSubItem += static_cast<int32_t>(pclItem->nGetDimension());
    }
}

void CTableDescForm::__xReadDefaultRecord(CTableDesc& clTable, CRZBuffer& clBody) {
    // Taking the bytes first bounds what is allocated.
    const uint32_t nFlagBytes = CRecordVX::nGetHeaderSize(clTable.m_nStoredItems) - CRecordVX::FixedHeaderSize;
    const uint8_t* pbyFlags = clBody.xpbyTake(nFlagBytes);
    const uint8_t* pbyValues = clBody.xpbyTake(clTable.m_nRecordSize);
    // The record takes its size from the same two members that gave the lengths of the slices
    // above, so neither may change in between.
    clTable.m_pclDefaultRecord = clTable.__xpclNewRecord();
    std::memcpy(clTable.m_pclDefaultRecord->vpbyGetNullValuesFlags(), pbyFlags, nFlagBytes);
    std::memcpy(clTable.m_pclDefaultRecord->pbyGetValues(), pbyValues, clTable.m_nRecordSize);
}

bool CTableDesc::bSerialize(CRZBuffer* pclBuffer, uint32_t) const {
    CTableDescForm().xWrite(*this, *pclBuffer);
    return true;
}

bool CTableDesc::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    try {
        // The tag is consumed here because xRead starts after it. A wrong tag ends in the same
        // damaged-header error as a malformed body.
        xRequireWellFormed(pclBuffer->Read<uint8_t>() == CTableDescForm::StoredTag);
        CTableDescForm().xRead(*this, *pclBuffer);
    } catch (const CXError&) {
        xThrowError(family::TableDesc, 11, err::HeaderDamaged, pszGetLogicalName());
    }
    return true;
}

// Writes the complete stored form into a temporary buffer and measures it, so a call costs as much
// as bSerialize.
uint32_t CTableDesc::xnGetStoredSize() const {
    CRZBuffer clBuffer;
    bSerialize(&clBuffer);
    return clBuffer.dwGetUncodedSize();
}

bool CTableDesc::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t) const {
    CTableDescForm(pclClient).xWrite(*this, *pclBuffer);
    return true;
}

bool CTableDesc::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t, void*) {
    try {
        // Unlike bDeserialize, this expects the caller to have consumed the first byte already.
        CTableDescForm(pclClient).xRead(*this, *pclBuffer);
    } catch (const CXError&) {
        xThrowError(family::TableDesc, 12, err::ServerProtocolError, "");
    }
    return true;
}
