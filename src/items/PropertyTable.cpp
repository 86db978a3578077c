// The columns of items and links are here. The other classes keep theirs, behind their own two operations.

#include "items/PropertyTable.h"

#include <algorithm>
#include <array>
#include <span>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "items/Item.h"
#include "items/Link.h"
#include "native/NAVXConnectionDescription.h"

namespace {

/// How a property of a description is served once the description belongs to an opened file.
enum class eOPENED { ReadOnly, ReadWrite, Only, Never };

// One property of a class T: its number, its handlers and the columns it appears in. CColumn turns
// a list of these rows into lookup arrays.
template <class T>
struct stRow {
    int32_t nProperty;
    // FnPropertyReader is a function type, the one with which CLink declares its handlers, so this
    // is a pointer to a member function, not to a data member.
    FnPropertyReader T::*pfnRead;
    // Null for a property that cannot be written in either column; bSetPropInvalid then keeps the
    // slot.
    FnPropertyWriter T::*pfnWrite = nullptr;
    // ReadOnly and ReadWrite rows appear in both columns, but a ReadOnly one can be written only
    // on a description. Only keeps a row to the opened column, and Never to the described one.
    eOPENED eOpened = eOPENED::ReadOnly;
};

// A number may appear twice if its rows go to different columns. LanguageDescribed does: an opened
// item reads it through bGetPropDescribedLocale and cannot write it, while a description reads and
// writes it through the same handlers as Language. If two rows met in one column, the later would
// replace the reader of the earlier.
constexpr stRow<CItem> astItemRows[] = {
    {prop::Name, &CItem::bGetPropName, &CItem::bSetPropName},
    {prop::Type, &CItem::bGetPropType, &CItem::bSetPropType},
    {prop::NbArrayElement, &CItem::bGetPropDimension, &CItem::bSetPropDimension},
    {prop::Size, &CItem::bGetPropSize, &CItem::bSetPropSize},
    {prop::DefaultValue, &CItem::bGetPropDefaultValue, &CItem::bSetPropDefaultValue},
    {prop::KeyType, &CItem::bGetPropKeyType, &CItem::bSetPropKeyType},
    {prop::KeyExpression, &CItem::bGetPropKeyExpression, &CItem::bSetPropKeyExpression},
    {prop::AccentuationSensitive, &CItem::bGetPropAccentSensitive, &CItem::bSetPropAccentSensitive},
    {prop::CaseSensitive, &CItem::bGetPropCaseSensitive, &CItem::bSetPropCaseSensitive},
    {prop::PunctuationSensitive, &CItem::bGetPropPunctuationSensitive, &CItem::bSetPropPunctuationSensitive},
    {prop::Subscript, &CItem::bGetPropPhysicalIndex},
    {prop::NbComponent, &CItem::bGetPropNumComponent},
    {prop::Memo, &CItem::bGetPropMemo},
    {prop::Text, &CItem::bGetPropLiteral},
    {prop::CompositeKey, &CItem::bGetPropComposedKey},
    {prop::Component, &CItem::bGetPropComponent, &CItem::bSetPropComponent},
    {prop::Numerical, &CItem::bGetPropNumerical},
    {prop::Binary, &CItem::bGetPropBinary},
    {prop::Caption, &CItem::bGetPropCaption},
    {prop::SortType, &CItem::bGetPropOrderType, &CItem::bSetPropOrderType},
    {prop::ExtendedInfo, &CItem::bGetPropExtendedInfo, &CItem::bSetPropExtendedInfo},
    {prop::NbThumbnail, &CItem::bGetPropNbThumbnail},
    {prop::MaxThumbnailWidth, &CItem::bGetPropMaxThumbnailWidth, &CItem::bSetPropMaxThumbnailWidth},
    {prop::MaxThumbnailHeight, &CItem::bGetPropMaxThumbnailHeight, &CItem::bSetPropMaxThumbnailHeight},
    {prop::Thumbnail, &CItem::bGetPropThumbnail},
    {prop::VisibleEndUser, &CItem::bGetPropVisibleEndUser, &CItem::bSetPropVisibleEndUser},
    {prop::InfoThumbnailGeneration, &CItem::bGetPropInfoThumbnailGeneration},
    {prop::NbDescribedThumbnail, &CItem::bGetPropNbThumbnail},
    {prop::IntegerPart, &CItem::bGetPropIntegerPart, &CItem::bSetPropIntegerPart, eOPENED::ReadWrite},
    {prop::DecimalPart, &CItem::bGetPropDecimalPart, &CItem::bSetPropDecimalPart, eOPENED::ReadWrite},
    {prop::Language, &CItem::bGetPropLocale, &CItem::bSetPropLocale, eOPENED::ReadWrite},
    {prop::KeySize, &CItem::bGetPropKeySize, &CItem::bSetPropKeySize},
    {prop::InitialItem, &CItem::bGetPropInitialItem, nullptr, eOPENED::Only},
    {prop::InitialFile, &CItem::bGetPropInitialFile, nullptr, eOPENED::Only},
    {prop::LanguageDescribed, &CItem::bGetPropDescribedLocale, nullptr, eOPENED::Only},
    {prop::LanguageDescribed, &CItem::bGetPropLocale, &CItem::bSetPropLocale, eOPENED::Never},
    {prop::Null, &CItem::bGetPropNullDefaultValue, &CItem::bSetPropNullDefaultValue, eOPENED::Never},
};

// No row names an eOPENED value, so all are ReadOnly: an opened link can be read but not written.
// A new property needs a row here as well as its handlers in CLink.
constexpr stRow<CLink> astLinkRows[] = {
    {prop::Name, &CLink::bGetPropName, &CLink::bSetPropName},
    {prop::SourceFile, &CLink::bGetPropSourceFile, &CLink::bSetPropSourceFile},
    {prop::LinkedFile, &CLink::bGetPropLinkedFile, &CLink::bSetPropLinkedFile},
    {prop::SourceKey, &CLink::bGetPropSourceKey, &CLink::bSetPropSourceKey},
    {prop::LinkedKey, &CLink::bGetPropLinkedKey, &CLink::bSetPropLinkedKey},
    {prop::MinSourceCardinality, &CLink::bGetPropMinSourceCardinality, &CLink::bSetPropMinSourceCardinality},
    {prop::MaxSourceCardinality, &CLink::bGetPropMaxSourceCardinality, &CLink::bSetPropMaxSourceCardinality},
    {prop::MinLinkedCardinality, &CLink::bGetPropMinLinkedCardinality, &CLink::bSetPropMinLinkedCardinality},
    {prop::MaxLinkedCardinality, &CLink::bGetPropMaxLinkedCardinality, &CLink::bSetPropMaxLinkedCardinality},
    {prop::ModificationRule, &CLink::bGetPropModificationRule, &CLink::bSetPropModificationRule},
    {prop::DeletionRule, &CLink::bGetPropDeletionRule, &CLink::bSetPropDeletionRule},
};

/// The handlers of one kind of object, by property number.
template <class T>
class CColumn {
public:
    // Builds the column for opened objects or for descriptions from the same rows.
    constexpr CColumn(std::span<const stRow<T>> astRows, bool bOpened) {
        // Fills each slot first, so a number without a row calls a handler that reports an error,
        // never a null pointer. T must therefore have both invalid handlers.
        m_apfnRead.fill(&T::bGetPropInvalid);
        m_apfnWrite.fill(&T::bSetPropInvalid);
        for (const stRow<T>& stEntry : astRows) {
            // The opened column skips the Never rows and the described column the Only rows.
            if (stEntry.eOpened == (bOpened ? eOPENED::Never : eOPENED::Only)) continue;
            // The number is the index itself, so a row must stay below prop::Invalid, the slot
            // that catches unknown numbers.
            m_apfnRead[stEntry.nProperty] = stEntry.pfnRead;
            // Size on an opened item gets its reader but keeps bSetPropInvalid, while IntegerPart
            // gets its writer in both columns. Subscript has no writer and gets none in either.
            if (stEntry.pfnWrite && (!bOpened || stEntry.eOpened == eOPENED::ReadWrite))
                m_apfnWrite[stEntry.nProperty] = stEntry.pfnWrite;
        }
    }

    // The cast from void* adjusts nothing, so the pointer must have been made from a T*. CLink has
    // two bases, and the address of its IVXLinkDescription part would not do.
    bool bGet(const void* pObject, int32_t nIndex, int32_t nProperty, CAny* pValue, CXError* pclError) const {
        return (static_cast<const T*>(pObject)->*m_apfnRead[nRow(nProperty)])(nIndex, pValue, pclError);
    }
    bool bSet(void* pObject, int32_t nIndex, int32_t nProperty, const CAny* pValue, CXError* pclError) const {
        return (static_cast<T*>(pObject)->*m_apfnWrite[nRow(nProperty)])(nIndex, pValue, pclError);
    }

private:
    // The conversion to unsigned makes negative numbers huge, so a single minimum covers both
    // ends: -1 becomes 4294967295 and, like any number too large, lands on prop::Invalid.
    static uint32_t nRow(int32_t nProperty) { return std::min<uint32_t>(nProperty, prop::Invalid); }

    // One slot more than prop::Invalid, because that number is itself an index.
    std::array<FnPropertyReader T::*, prop::Invalid + 1> m_apfnRead{};
    std::array<FnPropertyWriter T::*, prop::Invalid + 1> m_apfnWrite{};
};

// Each class has two columns over one list of rows, so the opened and described views cannot drift
// apart in their numbering. Nothing changes them once they are built.
const CColumn<CItem> clOpenedItem(astItemRows, true);
const CColumn<CItem> clDescribedItem(astItemRows, false);
const CColumn<CLink> clOpenedLink(astLinkRows, true);
const CColumn<CLink> clDescribedLink(astLinkRows, false);

}  // namespace

// The kind alone decides what the pointer is cast to, and nothing checks it: the caller must pass
// an object of the matching class. An item or a link can be asked for under two kinds, and the
// kind, not the object, decides which properties it shows.
bool PROP_bGetProperty(const void* pObject, int32_t nIndex, eVXOBJECTTYPE eKind, int32_t nProperty, CAny* pValue,
                       CXError* pclError) {
    // The classes that keep their own operations are called through a plain pointer; the columns
    // turn it back into a pointer to const before they read.
    void* pTarget = const_cast<void*>(pObject);
    switch (eKind) {
    case eVXOBJECTTYPE::Query:
    case eVXOBJECTTYPE::ResultSet:
    case eVXOBJECTTYPE::DataAccess:
        // These three kinds share one class, whose operation takes no index, so nIndex is dropped.
        return static_cast<CDataAccess*>(pTarget)->bGetProperty(nProperty, pValue, pclError);
    case eVXOBJECTTYPE::Item: return clOpenedItem.bGet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::Link: return clOpenedLink.bGet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::TableDescription:
        return static_cast<CTableDesc*>(pTarget)->bGetProperty(nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::ItemDescription: return clDescribedItem.bGet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::LinkDescription: return clDescribedLink.bGet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::ConnectionDescription:
    case eVXOBJECTTYPE::Connection:
        return static_cast<CNAVXConnectionDescription*>(pTarget)->bGetProperty(nIndex, nProperty, pValue, pclError);
    // An unknown kind gives false and leaves the error as it was, whereas an unknown property of a
    // link fills it.
    default: return false;
    }
}

// Chooses the target as PROP_bGetProperty does, so a new kind needs a case in both.
bool PROP_bSetProperty(const void* pObject, int32_t nIndex, eVXOBJECTTYPE eKind, int32_t nProperty, const CAny* pValue,
                       CXError* pclError) {
    // The object is changed through this pointer although the parameter is const, so it must not
    // have been created const.
    void* pTarget = const_cast<void*>(pObject);
    switch (eKind) {
    case eVXOBJECTTYPE::Query:
    case eVXOBJECTTYPE::ResultSet:
    case eVXOBJECTTYPE::DataAccess:
        return static_cast<CDataAccess*>(pTarget)->bSetProperty(nProperty, pValue, pclError);
    // An opened item accepts only the ReadWrite rows: IntegerPart, DecimalPart and Language. Any
    // other number ends in bSetPropInvalid.
    case eVXOBJECTTYPE::Item: return clOpenedItem.bSet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::Link: return clOpenedLink.bSet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::TableDescription:
        return static_cast<CTableDesc*>(pTarget)->bSetProperty(nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::ItemDescription: return clDescribedItem.bSet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::LinkDescription: return clDescribedLink.bSet(pTarget, nIndex, nProperty, pValue, pclError);
    case eVXOBJECTTYPE::ConnectionDescription:
    case eVXOBJECTTYPE::Connection:
        return static_cast<CNAVXConnectionDescription*>(pTarget)->bSetProperty(nIndex, nProperty, pValue, pclError);
    // The error is not filled here either, so a caller that gets false cannot count on finding a
    // message.
    default: return false;
    }
}
