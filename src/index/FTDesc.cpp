/*
 * Holds the settings of a full-text index and offers them to the language's properties, to native
 * callers and to a serialised form. The accessors with a context and an error are thin wrappers
 * over the same fields. Item lists enter through xSetItems, also when they are read from a buffer,
 * so the stored names are trimmed and not empty. The identifier is set separately and takes no
 * part in comparison or serialisation.
 */
#include "index/FTDesc.h"

#include <algorithm>

#include "base/RZBuffer.h"
#include "base/TStringArray.h"
#include "storage/VXError.h"

// pclDetach hands the single reference to the caller, who has to release it.
CFTDesc* CFTDesc::s_pclCreeObjet(CCtxInfo*, CXError*) {
    return MakeRef<CFTDesc>().pclDetach();
}

// The identifier is copied along with the settings.
bool CFTDesc::CopieObjet(CCtxInfo*, CXError*, const CFTDesc* pclSource) {
    *this = *pclSource;
    return true;
}

CKLDSTR CFTDesc::GetName(CCtxInfo*, CXError*) {
    return pszGetName();
}

void CFTDesc::SetName(CCtxInfo*, CXError*, CKLDSTR sName) {
    xSetName(sName.pszGetString());
}

CKLDSTR CFTDesc::GetItems(CCtxInfo*, CXError*) {
    return sGetItems().pszGet();
}

void CFTDesc::SetItems(CCtxInfo*, CXError*, CKLDSTR sItems) {
    xSetItems(sItems.pszGetString());
}

int32_t CFTDesc::GetCaseSensitive(CCtxInfo*, CXError*) {
    return m_bCaseSensitive;
}

// Any non-zero value is stored as true, so the getter gives back 1; the other switches work alike.
void CFTDesc::SetCaseSensitive(CCtxInfo*, CXError*, int32_t bSensitive) {
    m_bCaseSensitive = bSensitive;
}

int32_t CFTDesc::GetAccentuationSensitive(CCtxInfo*, CXError*) {
    return m_bAccentuationSensitive;
}

void CFTDesc::SetAccentuationSensitive(CCtxInfo*, CXError*, int32_t bSensitive) {
    m_bAccentuationSensitive = bSensitive;
}

uint32_t CFTDesc::GetMinimalLength(CCtxInfo*, CXError*) {
    return m_nMinimalLength;
}

void CFTDesc::SetMinimalLength(CCtxInfo*, CXError*, uint32_t dwLength) {
    m_nMinimalLength = dwLength;
}

int32_t CFTDesc::GetManageHTML(CCtxInfo*, CXError*) {
    return m_bManageHTML;
}

void CFTDesc::SetManageHTML(CCtxInfo*, CXError*, int32_t bManage) {
    m_bManageHTML = bManage;
}

int32_t CFTDesc::GetManageRTF(CCtxInfo*, CXError*) {
    return m_bManageRTF;
}

void CFTDesc::SetManageRTF(CCtxInfo*, CXError*, int32_t bManage) {
    m_bManageRTF = bManage;
}

CTString CFTDesc::sGetItems() const {
    CTString sItems;
    for (const CTString& sItem : m_asItems) {
        // An empty result marks the first name, which holds because no stored name is empty.
        if (!sItems.bEstVide()) sItems += '+';
        sItems += sItem;
    }
    return sItems;
}

// " Title + +Body" gives "Title" and "Body". Order and repeated names are kept, and both matter to
// bHasSameDescriptionAs.
void CFTDesc::xSetItems(const char* pszItems) {
    CTStringArray tabNames;
    tabNames.Decoupe(pszItems, "+");
    m_asItems.clear();
    for (CTString* psName : tabNames) {
        psName->Trim();
        if (!psName->bEstVide()) m_asItems.push_back(*psName);
    }
}

bool CFTDesc::bHasItem(const char* pszItem) const {
    return std::ranges::any_of(m_asItems, [&](const CTString& sItem) { return sItem.bEstEgalI(pszItem); });
}

// An empty list of names gives true.
bool CFTDesc::bHasItem(const CTStringArray* ptabItems) const {
    return std::ranges::all_of(*ptabItems, [&](const CTString* psItem) { return bHasItem(psItem->pszGet()); });
}

// Whether the items exist in the table is not tested here; CFTIndex::xanGetItems finds that out
// when it resolves them.
void CFTDesc::xCheckDescription() const {
    if (m_sName.bEstVide() || m_asItems.empty()) xThrowError(family::FullText, 101, err::FullTextIndexIncomplete);
}

bool CFTDesc::bHasSameDescriptionAs(const CFTDesc& clOther) const {
    // Items are compared as one joined string, so "a+b" and "b+a" are different descriptions.
    return m_sName.bEstEgalI(clOther.m_sName) && sGetItems().bEstEgalI(clOther.sGetItems()) &&
           m_nMinimalLength == clOther.m_nMinimalLength && m_bCaseSensitive == clOther.m_bCaseSensitive &&
           m_bAccentuationSensitive == clOther.m_bAccentuationSensitive && m_bManageHTML == clOther.m_bManageHTML &&
           m_bManageRTF == clOther.m_bManageRTF;
}

// The order is tag, name, items, minimal length, switches, and bDeserializeCS must read the same
// order. Case sensitivity with HTML, for example, gives the switch byte 1 | 4 = 5.
bool CFTDesc::bSerializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t) const {
    const uint8_t bySwitches = (m_bCaseSensitive ? ftswitch::CaseSensitive : 0) |
                               (m_bAccentuationSensitive ? ftswitch::AccentSensitive : 0) |
                               (m_bManageHTML ? ftswitch::DecodeHTML : 0) | (m_bManageRTF ? ftswitch::DecodeRTF : 0);
    *pclBuffer << TagCS;
    pclBuffer->SetString(pszGetName());
    pclBuffer->SetString(sGetItems().pszGet());
    *pclBuffer << m_nMinimalLength << bySwitches;
    return true;
}

// Replaces every serialised setting and leaves the identifier as it was. Fields are assigned as
// they are read, so an exception midway leaves the earlier ones changed.
bool CFTDesc::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t, void*) {
    xSetName(pclBuffer->xpszGetString());
    xSetItems(pclBuffer->xpszGetString());
    *pclBuffer >> m_nMinimalLength;
    // Bits other than the four known switches are ignored.
    const auto bySwitches = pclBuffer->Read<uint8_t>();
    m_bCaseSensitive = bySwitches & ftswitch::CaseSensitive;
    m_bAccentuationSensitive = bySwitches & ftswitch::AccentSensitive;
    m_bManageHTML = bySwitches & ftswitch::DecodeHTML;
    m_bManageRTF = bySwitches & ftswitch::DecodeRTF;
    return true;
}
