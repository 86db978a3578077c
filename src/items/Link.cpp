/*
 * Describes a link between a primary and a foreign table: the item on each side, cardinalities,
 * integrity rules and three switches for what is checked. A link is built from an analysis
 * relation, from a bare name or from another link, and can also act as a search key whose
 * comparison type decides what operator== looks at. The language's setters all pass through
 * __bSetPropAllowed first, so a read-only link refuses them with an error. Lifetime is counted
 * through internal and external references, and the release that drops the last one deletes the
 * link.
 */
#include "items/Link.h"

#include <cstring>
#include <utility>

#include "analysis/RZDInfo.h"
#include "storage/VXError.h"

namespace {

// The masks select the bits for deletion or for update from one combined value. When several bits
// are set, cascade wins over default and default over forbidden, so cascade with forbidden gives
// Cascade.
ILinkE::eRULE eRuleOfBits(uint32_t dwBits, uint32_t dwCascade, uint32_t dwDefault, uint32_t dwForbidden) {
    if (dwBits & dwCascade) return ILinkE::eRULE::Cascade;
    if (dwBits & dwDefault) return ILinkE::eRULE::DefaultValue;
    return dwBits & dwForbidden ? ILinkE::eRULE::Forbidden : ILinkE::eRULE::None;
}

// The language's rules are the internal ones, counted from its first.

_eVINTEGRITYRULE eLanguageRule(ILinkE::eRULE eRule) {
    // An internal rule beyond the last one the language knows is reported as Forbidden, since the
    // addition below would leave the language's range.
    if (eRule > ILinkE::eRULE::DefaultValue) return _eVINTEGRITYRULE::Forbidden;
    return static_cast<_eVINTEGRITYRULE>(static_cast<int32_t>(_eVINTEGRITYRULE::None) + static_cast<int32_t>(eRule));
}

// The inverse of eLanguageRule. The range test comes first, so that the subtraction yields a known
// internal rule; on false the target is unchanged.
bool bTakeLanguageRule(ILinkE::eRULE* peTarget, _eVINTEGRITYRULE eRule) {
    if (eRule < _eVINTEGRITYRULE::None || eRule > _eVINTEGRITYRULE::DefaultValue) return false;
    *peTarget = static_cast<ILinkE::eRULE>(static_cast<int32_t>(eRule) - static_cast<int32_t>(_eVINTEGRITYRULE::None));
    return true;
}

bool bSameName(const COptionalText& sOwn, const char* pszOther) {
    return STR_nEmptyNullCompare(sOwn.pszGet(), pszOther, strmode::IgnoreCase) == 0;
}

}  // namespace

CLink::CLink() = default;

CLink::CLink(const CRZDInfoLiaison* pclRelation, bool bCardinality, bool bOnDelete, bool bOnUpdate)
    : m_bReadOnly(true),
      m_stPrimary{pclRelation->pszGetFicSource(), pclRelation->pszGetRubSource(), pclRelation->eGetCardMinSource(),
                  pclRelation->eGetCardMaxSource()},
      m_stForeign{pclRelation->pszGetFicRelie(), pclRelation->pszGetRubRelie(), pclRelation->eGetCardMinRelie(),
                  pclRelation->eGetCardMaxRelie()},
      m_eOnDeleteRule(eRuleOfBits(pclRelation->nGetContrainte(), linkrule::DeleteCascade, linkrule::DeleteDefault,
                                  linkrule::DeleteForbidden)),
      m_eOnUpdateRule(eRuleOfBits(pclRelation->nGetContrainte(), linkrule::UpdateCascade, linkrule::UpdateDefault,
                                  linkrule::UpdateForbidden)),
      m_bOnDelete(bOnDelete),
      m_bOnUpdate(bOnUpdate),
      m_bCardinality(bCardinality) {
    __xSetName(pclRelation->pszGetNom());
}

// Makes a search key: used as the right operand of operator==, it matches a link of that name
// whatever its tables and copy type.
CLink::CLink(const char* pszName) : m_bReadOnly(true), m_eCompType(eCOMPTYPE::Name) {
    __xSetName(pszName);
}

CLink::CLink(const CLink* pclOther, eCOPYTYPE eCopyType) {
    __CopyDescription(*pclOther);
    // Must follow __CopyDescription, which resets the copy type to Original.
    m_eCopyType = eCopyType;
}

CLink::~CLink() = default;

uint32_t CLink::dwRelease() {
    const auto [dwCount, bLast] = m_clReferences.stReleaseInternal();
    // The link must have been created with new. The count sits in a local, so it can still be
    // returned after the deletion, but no member may be touched from here on.
    if (bLast) delete this;
    return dwCount;
}

int32_t CLink::nExternalRelease() {
    const auto [dwCount, bLast] = m_clReferences.stReleaseExternal();
    if (bLast) delete this;
    return static_cast<int32_t>(dwCount);
}

void CLink::__xSetName(const char* pszName) {
    m_sName = pszName;
    // The search form is derived from the name, so both must change together; __bSetText does the
    // same for the language.
    m_sSearchName = COptionalText::s_clSearchForm(m_sName.pszGet());
}

// The link becomes an original that compares as a whole.
void CLink::__CopyDescription(const CLink& clOther) {
    // The reference counts are left out: they belong to each object, not to the description.
    m_bReadOnly = clOther.m_bReadOnly;
    m_sName = clOther.m_sName;
    m_sSearchName = clOther.m_sSearchName;
    xDupliquestINFOSIDE(&m_stPrimary, &clOther.m_stPrimary);
    xDupliquestINFOSIDE(&m_stForeign, &clOther.m_stForeign);
    m_eOnDeleteRule = clOther.m_eOnDeleteRule;
    m_eOnUpdateRule = clOther.m_eOnUpdateRule;
    m_bOnDelete = clOther.m_bOnDelete;
    m_bOnUpdate = clOther.m_bOnUpdate;
    m_bCardinality = clOther.m_bCardinality;
    m_eCompType = eCOMPTYPE::Whole;
    m_eCopyType = eCOPYTYPE::Original;
}

// Moves the description: the target ends up read-only with all three checks on, whatever the
// source had, and this link falls back to the state of a newly constructed one. The copy must come
// before the two settings, because it overwrites the same fields.
void CLink::TransferDescription(CLink* pclTarget) {
    pclTarget->__CopyDescription(*this);
    pclTarget->m_bReadOnly = true;
    pclTarget->bSet(linkcheck::All, true);
    __CopyDescription(CLink());
}

_eVINTEGRITYRULE CLink::eGetDeletionRule() const {
    return eLanguageRule(m_eOnDeleteRule);
}

_eVINTEGRITYRULE CLink::eGetModificationRule() const {
    return eLanguageRule(m_eOnUpdateRule);
}

ILinkE::eSIDE CLink::eImplicateItem(const char* pszTable, const char* pszItem) const {
    const auto bIs = [&](const _stINFOSIDE& stSide) {
        return bSameName(stSide.sTable, pszTable) && bSameName(stSide.sItem, pszItem);
    };
    // Table and item must both match on the same side. If both sides name the same table and item,
    // the primary side is returned.
    return bIs(m_stPrimary) ? eSIDE::Primary : bIs(m_stForeign) ? eSIDE::Foreign : eSIDE::None;
}

// Throws at the first part that is missing. The name is tested first and each table before its
// item, so that the later messages can quote them.
void CLink::xCheckDescription() const {
    if (!*pzGetName()) xThrowError(family::Link, 9, err::LinkNameMissing);
    if (!*pzGetTablePrimary()) xThrowError(family::Link, 10, err::PrimaryFileMissing, pzGetName());
    if (!*pzGetItemPrimary()) xThrowError(family::Link, 11, err::PrimaryItemMissing, pzGetTablePrimary(), pzGetName());
    if (!*pzGetTableForeign()) xThrowError(family::Link, 12, err::ForeignFileMissing, pzGetName());
    if (!*pzGetItemForeign()) xThrowError(family::Link, 13, err::ForeignItemMissing, pzGetTableForeign(), pzGetName());
}

// ---- The setters of the language

bool CLink::__bSetPropAllowed(CXError* pclError) const {
    return !m_bReadOnly ||
           bSetErrorForKL_And_RetFALSE(pclError, family::Link, 3, err::LinkPropertyNotWritable, pzGetName());
}

bool CLink::__bSetText(COptionalText& sMember, const char* pszText, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    try {
        sMember = pszText ? pszText : "";
        // Recognises the name by its address, because the search form has to follow it; the other
        // texts have no derived form.
        if (&sMember == &m_sName) m_sSearchName = COptionalText::s_clSearchForm(pzGetName());
        return true;
    } catch (const CXExceptionMemory&) {
        // Running out of memory is reported by the result alone; the error object is not filled
        // here.
        return false;
    }
}

bool CLink::bSetName(const char* pszName, CXError* pclError) {
    return __bSetText(m_sName, pszName, pclError);
}

bool CLink::bSetTablePrimary(const char* pszName, CXError* pclError) {
    return __bSetText(m_stPrimary.sTable, pszName, pclError);
}

bool CLink::bSetTableForeign(const char* pszName, CXError* pclError) {
    return __bSetText(m_stForeign.sTable, pszName, pclError);
}

bool CLink::bSetItemPrimary(const char* pszName, CXError* pclError) {
    return __bSetText(m_stPrimary.sItem, pszName, pclError);
}

bool CLink::bSetItemForeign(const char* pszName, CXError* pclError) {
    return __bSetText(m_stForeign.sItem, pszName, pclError);
}

bool CLink::__bSetMinimum(_stINFOSIDE& stSide, int32_t n, CXError* pclError) {
    if (!__bSetPropAllowed(pclError)) return false;
    // A minimum cannot be unbounded, whereas __bValidMaximum accepts that value for a maximum.
    if (n == Unbounded)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Link, 4, err::InvalidMinimumCardinality, n, pzGetName());
    stSide.nMin = n;
    return true;
}

bool CLink::bSetPrimaryCardinalityMin(int32_t n, CXError* pclError) {
    return __bSetMinimum(m_stPrimary, n, pclError);
}

bool CLink::bSetForeignCardinalityMin(int32_t n, CXError* pclError) {
    return __bSetMinimum(m_stForeign, n, pclError);
}

// Accepts Unbounded or a value from 1 up; 0 sets the error and gives false.
bool CLink::__bValidMaximum(int32_t n, CXError* pclError) const {
    return n == Unbounded || n > 0 ||
           bSetErrorForKL_And_RetFALSE(pclError, family::Link, 5, err::InvalidMaximumCardinality, n, pzGetName());
}

bool CLink::bSetPrimaryCardinalityMax(int32_t n, CXError* pclError) {
    if (!__bSetPropAllowed(pclError) || !__bValidMaximum(n, pclError)) return false;
    m_stPrimary.nMax = n;
    return true;
}

bool CLink::bSetForeignCardinalityMax(int32_t n, CXError* pclError) {
    if (!__bSetPropAllowed(pclError) || !__bValidMaximum(n, pclError)) return false;
    // On the foreign side only 1 is accepted. A value of 0 already fails in __bValidMaximum with
    // error 5, while 3 or Unbounded passes there and is refused here with error 8.
    if (n != 1)
        return bSetErrorForKL_And_RetFALSE(pclError, family::Link, 8, err::InvalidMaximumCardinality, n, pzGetName());
    m_stForeign.nMax = n;
    return true;
}

bool CLink::bSetModificationRule(_eVINTEGRITYRULE eRule, CXError* pclError) {
    // The tests run in order: a read-only link reports only that, and the rule is examined
    // afterwards. A refused rule leaves the old one in place.
    return __bSetPropAllowed(pclError) &&
           (bTakeLanguageRule(&m_eOnUpdateRule, eRule) ||
            bSetErrorForKL_And_RetFALSE(pclError, family::Link, 6, err::InvalidModificationRule, pzGetName()));
}

bool CLink::bSetDeletionRule(_eVINTEGRITYRULE eRule, CXError* pclError) {
    return __bSetPropAllowed(pclError) &&
           (bTakeLanguageRule(&m_eOnDeleteRule, eRule) ||
            bSetErrorForKL_And_RetFALSE(pclError, family::Link, 7, err::InvalidDeletionRule, pzGetName()));
}

// ---- Switches and comparison

bool CLink::bGet(int32_t nStatus) const {
    switch (nStatus) {
    case linkcheck::Cardinality: return m_bCardinality;
    case linkcheck::OnDelete: return m_bOnDelete;
    case linkcheck::OnUpdate: return m_bOnUpdate;
    // An unknown switch counts as on. linkcheck::All has no case of its own here and gives true as
    // well.
    default: return true;
    }
}

// Returns the former state, so that a caller can restore a single switch later. For All it tells
// only whether at least one was on: with just OnDelete on, bSet(All, false) returns true and turns
// off all three. An unknown switch changes nothing and returns true.
bool CLink::bSet(int32_t nStatus, bool bOn) {
    switch (nStatus) {
    case linkcheck::Cardinality: return std::exchange(m_bCardinality, bOn);
    case linkcheck::OnDelete: return std::exchange(m_bOnDelete, bOn);
    case linkcheck::OnUpdate: return std::exchange(m_bOnUpdate, bOn);
    case linkcheck::All: {
        const bool bAnyWasOn = m_bCardinality || m_bOnDelete || m_bOnUpdate;
        m_bCardinality = m_bOnDelete = m_bOnUpdate = bOn;
        return bAnyWasOn;
    }
    default: return true;
    }
}

// The comparison type of the right operand decides, so the key belongs on the right and swapping
// the operands can change the result. The names must match in every case, and exactly, while
// tables are compared without regard to case.
bool CLink::operator==(const CLink& clKey) const {
    if (std::strcmp(pzGetNAME(), clKey.pzGetNAME()) != 0) return false;
    const bool bPrimary = bSameName(m_stPrimary.sTable, clKey.pzGetTablePrimary());
    const bool bForeign = bSameName(m_stForeign.sTable, clKey.pzGetTableForeign());
    const bool bCopyType = m_eCopyType == clKey.m_eCopyType;
    switch (clKey.m_eCompType) {
    case eCOMPTYPE::Whole: return bPrimary && bForeign && bCopyType;
    case eCOMPTYPE::Name: return true;
    case eCOMPTYPE::Primary: return bPrimary;
    case eCOMPTYPE::Foreign: return bForeign;
    case eCOMPTYPE::PrimaryCopy: return bPrimary && bCopyType;
    case eCOMPTYPE::ForeignCopy: return bForeign && bCopyType;
    }
    return false;
}

// Turns this link into a key for the links of a primary table. The copy type is stored too, but
// has no effect on the comparison until RefineCompType is called.
void CLink::SetCompPrimary(const char* pszTable) {
    SetTablePrimary(pszTable);
    m_eCompType = eCOMPTYPE::Primary;
    m_eCopyType = eCOPYTYPE::Primary;
}

void CLink::SetCompForeign(const char* pszTable) {
    SetTableForeign(pszTable);
    m_eCompType = eCOMPTYPE::Foreign;
    m_eCopyType = eCOPYTYPE::Foreign;
}

// Makes the copy type count in addition to the table. Call it after SetCompPrimary or
// SetCompForeign, since these set the looser type again; a link whose copy type is Original keeps
// its comparison type.
void CLink::RefineCompType() {
    if (m_eCopyType == eCOPYTYPE::Primary) m_eCompType = eCOMPTYPE::PrimaryCopy;
    if (m_eCopyType == eCOPYTYPE::Foreign) m_eCompType = eCOMPTYPE::ForeignCopy;
}

// Copies pointers, not links, so both arrays share the same objects. Without bAddRef the target's
// entries are not counted and stay usable only while someone else holds the links. Null entries
// are copied as null.
void CLink::xCopyPtrArrayCLink(CTSimpleArray<CLink*>* ptabTarget, const CTSimpleArray<CLink*>* ptabSource,
                               CHashTableBounce*, uint32_t, bool bAddRef) {
    ptabTarget->xSetNumItems(ptabSource->nGetNumItems());
    for (uint32_t i = 0; i < ptabSource->nGetNumItems(); ++i) {
        CLink* pclLink = (*ptabTarget)[i] = (*ptabSource)[i];
        if (pclLink && bAddRef) pclLink->AddRef();
    }
}
