/*
 * Decides whether two descriptions of an item agree in full, or whether this one can hold what the
 * other describes, and explains the differences in an optional error object. A local verdict
 * object gathers the outcome: tests feed it a flag, and a message is written when the flag is set
 * and there is an error object. The full comparison calls helpers for layout, flags and
 * components, which keep verdicts of their own and return a bool that is merged into the caller's.
 * For a composite key it calls itself on the components. The option bits decide which properties
 * count.
 */
#include <algorithm>
#include <cstring>

#include "base/Ansi.h"
#include "base/XError.h"
#include "items/Item.h"

namespace {

/// The outcome of a comparison, whose differences are explained in an error object when there is one.
class CVerdict {
public:
    explicit CVerdict(CXError* pclError) : m_pclError(pclError) {}

    // The arguments are evaluated by the caller whether or not there is a difference, so they must
    // be valid in both cases.
    template <MessageArgument... Args>
    void DiffersIf(bool bDiffers, MessageFor<Args...> nMessage, const Args&... args) {
        if (bNote(bDiffers)) m_pclError->AddUserMessageList(nMessage, MakeMessageArgs(args...));
    }
    void DiffersInDebugIf(bool bDiffers, const char* pszText) {
        if (bNote(bDiffers)) m_pclError->AddDebugMessageNoFormat(pszText);
    }
    void CategoryDiffersIf(bool bDiffers, const char* pszName, eITEMTYPE eCategory) {
        if (bNote(bDiffers))
            m_pclError->AddDebugMessage(err::ItemTypeDiffers, pszName, static_cast<int32_t>(eCategory));
    }
    // Once false, the verdict stays false, whatever is included later.
    void Include(bool bSame) { m_bSame &= bSame; }
    bool bSame() const { return m_bSame; }

private:
    // Records the difference even without an error object. The result only tells the caller
    // whether a message can be written, so it must not be read as the verdict.
    bool bNote(bool bDiffers) {
        Include(!bDiffers);
        return bDiffers && m_pclError;
    }

    CXError* m_pclError;
    bool m_bSame = true;
};

// The tolerance works one way: unless ExactLocales is set, another item that still has
// CreationLocale matches any locale of this one, while CreationLocale on this side gets no such
// treatment. Otherwise case is ignored.
bool bSameLocale(const char* pszOwn, const char* pszOther, uint32_t dwOptions) {
    if (!(dwOptions & itemcompare::ExactLocales) && pszOther && std::strcmp(pszOther, CItem::CreationLocale) == 0)
        return true;
    return STR_nNullCompare(pszOwn, pszOther, strmode::IgnoreCase) == 0;
}

}  // namespace

bool CItem::bHasSameDescriptionAs(const CItem* pclOther, uint32_t dwOptions, CXError* pclError) const {
    const char* pszName = pszGetName();
    CVerdict clVerdict(pclError);
    // The missing item is reported before the return, because everything after it dereferences
    // pclOther.
    clVerdict.DiffersIf(!pclOther, err::ItemMissingInOther, pszName);
    if (!pclOther) return false;

    const CItem& clOther = *pclOther;
    const bool bStrict = dwOptions & itemcompare::Strict;
    const bool bLayout = !(dwOptions & itemcompare::IgnoreLayout);
    // A different GUID ends a strict comparison at once, with no message.
    if (bStrict && STR_nCompare(m_szGUID, clOther.m_szGUID) != 0) return false;
    if (bLayout) clVerdict.Include(__bCompareLayout(clOther, dwOptions, pclError));

    clVerdict.CategoryDiffersIf(m_eCategory != clOther.m_eCategory, pszName, clOther.m_eCategory);
    clVerdict.DiffersIf(STR_nUpCompare(pszName, clOther.pszGetName()) != 0, err::ItemNameDiffers, pszName,
                        clOther.pszGetName());
    clVerdict.DiffersIf(m_nDimension != clOther.m_nDimension, err::ItemDimensionDiffers, pszName, m_nDimension,
                        clOther.m_nDimension);
    // The size of a composite key is left out because it is the sum of its components, which are
    // compared one by one further down.
    clVerdict.DiffersIf(m_nItemSize != clOther.m_nItemSize && !bIsComposedKey(), err::ItemSizeDiffers, pszName,
                        m_nItemSize, clOther.m_nItemSize);
    clVerdict.Include(__bCompareFlags(clOther, dwOptions, pclError));

    // The exclusive or keeps the bits that differ, and the mask limits them to three flags. This
    // strict test leaves without a message, as does the one on thumbnails.
    if (bStrict && bLayout && (m_dwFlags ^ clOther.m_dwFlags) & (FlagVisibleEndUser | FlagThumbnail | FlagLogKey))
        return false;
    if (bStrict && m_tabThumbnails != clOther.m_tabThumbnails) return false;
    clVerdict.Include(__bCompareComponents(clOther, dwOptions, pclError));

    if (m_eCategory == eITEMTYPE::Decimal) {
        clVerdict.DiffersIf(m_nIntegerPart != clOther.m_nIntegerPart, err::IntegerPartDiffers, pszName, m_nIntegerPart,
                            clOther.m_nIntegerPart);
        clVerdict.DiffersIf(m_nDecimalPart != clOther.m_nDecimalPart, err::DecimalPartDiffers, pszName, m_nDecimalPart,
                            clOther.m_nDecimalPart);
    }
    // Locales matter only when both items hold Unicode text. If one side does not, the difference
    // shows in other tests, such as the category.
    if (bLiteralUnicode_() && clOther.bLiteralUnicode_())
        clVerdict.DiffersIf(!bSameLocale(m_sLocale.pszGet(), clOther.m_sLocale.pszGet(), dwOptions),
                            err::ItemLocaleDiffers, pszName, m_sLocale.pszGetOrEmpty(),
                            clOther.m_sLocale.pszGetOrEmpty());
    return clVerdict.bSame();
}

bool CItem::__bCompareLayout(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const {
    CVerdict clVerdict(pclError);
    clVerdict.DiffersInDebugIf(
        m_nOffset != clOther.m_nOffset,
        "L'emplacement de la rubrique dans l'enregistrement est différent de l'emplacement décrit dans l'analyse."_ansi);
    clVerdict.DiffersIf(m_nPhysicalIndice != clOther.m_nPhysicalIndice, err::ItemRankDiffers, pszGetName(),
                        m_nPhysicalIndice, clOther.m_nPhysicalIndice);
    clVerdict.DiffersInDebugIf(
        m_nKeyIndice != clOther.m_nKeyIndice,
        "Le rang de la clé dans la liste des clé est différent du rang de la clé décrit dans l'analyse."_ansi);
    clVerdict.DiffersIf(m_eStorageType != clOther.m_eStorageType, err::ItemTypeDiffers, pszGetName());

    // Key words are compared as soon as one of the two items is a key, so a key against a plain
    // item counts as a difference.
    if (!(dwOptions & itemcompare::IgnoreKeyWords) && (bIsKey() || clOther.bIsKey())) {
        // A primary key and a unique one are stored alike.
        const uint16_t wShared =
            bUnique() && clOther.bUnique() ? (m_wKeyType | clOther.m_wKeyType) & keyword::AnyUnique : 0;
        const int32_t nOtherKey = clOther.m_wKeyType | wShared;
        // When both are unique, wShared holds the uniqueness bits of both and is added to each
        // side. A primary bit P against a unique bit U thus compares P|U with P|U and agrees. If
        // one side is not unique, wShared is 0 and the key types are compared as they are.
        clVerdict.DiffersIf((m_wKeyType | wShared) != nOtherKey, err::ItemKeyDiffers, pszGetName(), nOtherKey);
    }
    return clVerdict.bSame();
}

bool CItem::__bCompareFlags(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const {
    // Bits set here are the flags on which the two items disagree.
    const uint16_t wDifference = m_wFlags ^ clOther.m_wFlags;
    const bool bStrict = dwOptions & itemcompare::Strict;
    if (!pclError) return bStrict ? wDifference == 0 : !(wDifference & FlagFormatted);

    const bool bEveryFlag = bStrict && !(dwOptions & itemcompare::IgnoreLayout);
    CVerdict clVerdict(pclError);
    clVerdict.DiffersIf(bEveryFlag && (wDifference & FlagLog), err::ItemJournalDiffers, pszGetName(),
                        m_wFlags & FlagLog);
    clVerdict.DiffersIf(wDifference & FlagFormatted, err::ItemContentTypeDiffers, pszGetName(),
                        clOther.m_wFlags & FlagFormatted);
    // The general message is a last resort: it is written only if the tests above found nothing.
    // If the journal flag differs, bSame() is already false and this line adds no second message.
    clVerdict.DiffersIf(bEveryFlag && wDifference && clVerdict.bSame(), err::ItemOptionsDiffer, pszGetName());
    return clVerdict.bSame();
}

bool CItem::__bCompareComponents(const CItem& clOther, uint32_t dwOptions, CXError* pclError) const {
    CVerdict clVerdict(pclError);
    clVerdict.DiffersIf(nGetNumComponents() != clOther.nGetNumComponents(), err::ComponentCountDiffers, pszGetName(),
                        nGetNumComponents(), clOther.nGetNumComponents());
    // A simple item is its own single component, so going on to the loop would compare the item
    // with itself as component again and again without end.
    if (!bIsComposedKey()) return clVerdict.bSame();

    for (uint32_t i = 0; i < nGetNumComponents(); ++i) {
        const bool bInOther = i < clOther.nGetNumComponents();
        const CItem* pclItem = pclGetComponent(i);
        const char* pszComponent = pclItem ? pclItem->pszGetName() : "";
        // The order of the tests guards the calls: pclItem may be null while a component is
        // unresolved, and the other key may be shorter. With 3 components against 2, i = 2 stops
        // at bInOther. The nested comparison gets no error object, so a component yields one
        // message here and not one per property.
        clVerdict.DiffersIf(
            !pclItem || !bInOther || !pclItem->bHasSameDescriptionAs(clOther.pclGetComponent(i), dwOptions, nullptr),
            err::ComponentDiffers, pszComponent, pszGetName());
        clVerdict.DiffersIf(bInOther && wGetKeyType(i) != clOther.wGetKeyType(i), err::ComponentOptionsDiffer,
                            pszComponent, pszGetName());
    }
    return clVerdict.bSame();
}

// This test is one-sided: this item may be larger than the other but not smaller. A size of 20
// accepts another of 10, while 10 against 20 is a difference. pclOther must not be null, since it
// is dereferenced without a test.
bool CItem::bHasCompatibleDescription(const CItem* pclOther, CXError* pclError) const {
    const char* pszName = pszGetName();
    CVerdict clVerdict(pclError);
    // Only the first difference is explained.
    const auto bFirst = [&](bool bDiffers) { return bDiffers && clVerdict.bSame(); };
    clVerdict.CategoryDiffersIf(m_eCategory != pclOther->m_eCategory, pszName, m_eCategory);
    // bFirst turns to false once a difference is recorded. DiffersIf then receives false, which
    // writes nothing and leaves the verdict as it was.
    clVerdict.DiffersIf(bFirst(pclOther->bIsKey() && !bIsKey()), err::ItemKeyDiffers, pszName);
    clVerdict.DiffersIf(bFirst(pclOther->m_nItemSize > m_nItemSize), err::ItemSizeDiffers, pszName, m_nItemSize,
                        pclOther->m_nItemSize);
    if (m_eCategory == eITEMTYPE::Decimal) {
        clVerdict.DiffersIf(bFirst(pclOther->m_nIntegerPart > m_nIntegerPart), err::IntegerPartDiffers, pszName,
                            m_nIntegerPart, pclOther->m_nIntegerPart);
        clVerdict.DiffersIf(bFirst(pclOther->m_nDecimalPart > m_nDecimalPart), err::DecimalPartDiffers, pszName,
                            m_nDecimalPart, pclOther->m_nDecimalPart);
    }
    return clVerdict.bSame();
}
