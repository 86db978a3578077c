/*
 * Works out the type and size of the values that a query computes, evaluates them, and hands
 * column descriptions to the engine through lists that it walks. Types come from a recursive walk
 * of the expression tree, where a column node answers from the item it is bound to, so binding has
 * to come before a question of type or size. A valued column passes those questions to its
 * expression, while an item column described without a type asks the query's item. Text is
 * measured in characters within the tree and becomes bytes, with a terminator, only in the last
 * step.
 */
#include "Columns.h"

#include <algorithm>
#include <cstring>

#include "base/XError.h"
#include "host/DataAccess.h"
#include "host/Item.h"
#include "host/ItemData.h"
#include "storage/CopyContext.h"

namespace {

/// A text column is never narrower than this, so that a computed text of constants has room for what it joins.
constexpr uint32_t nShortestText = 1;
// Room taken for granted in each buffer given to nGetJoinKind, terminator included, so at most 259
// characters of a name are copied.
constexpr std::size_t nNameRoom = 260;

struct stValueType {
    eVXTYPES eType = eVXTYPES::None;
    uint32_t nLength = 0;  ///< of a text, in characters; of any other type, its size in bytes
};

bool bIsIntegerType(eVXTYPES eType) {
    switch (eType) {
    case eVXTYPES::I1:
    case eVXTYPES::I2:
    case eVXTYPES::I4:
    case eVXTYPES::I8:
    case eVXTYPES::UI1:
    case eVXTYPES::UI2:
    case eVXTYPES::UI4:
    case eVXTYPES::UI8:
    case eVXTYPES::AutoId4:
    case eVXTYPES::AutoId8:
    case eVXTYPES::RecNum2:
    case eVXTYPES::RecNum4:
    case eVXTYPES::Bool: return true;
    default: return false;
    }
}

bool bIsTextType(eVXTYPES eType) {
    return eType == eVXTYPES::Text || eType == eVXTYPES::Char || eType == eVXTYPES::UnicodeText ||
           eType == eVXTYPES::TextMemo || eType == eVXTYPES::TextMemo4 || eType == eVXTYPES::UnicodeMemo;
}

/// The characters that a value of an item can hold, when it is read as text.
uint32_t nTextLengthOf(const IItem& clItem) {
    const eVXTYPES eType = clItem.eGetAnalysisType();
    const uint32_t nSize = clItem.nGetItemSize();
    switch (eType) {
    // The item's size counts the terminator: 11 bytes give 10 characters here, and 22 bytes of
    // two-byte characters give 10 below.
    case eVXTYPES::Text: return nSize > 0 ? nSize - 1 : 0;
    case eVXTYPES::UnicodeText: return nSize > 2 ? nSize / 2 - 1 : 0;
    case eVXTYPES::Char: return 1;
    case eVXTYPES::Date8: return 8;
    case eVXTYPES::Date6: return 6;
    case eVXTYPES::Time: return 9;
    default: return 24;  // a number, a date-time or a duration written out
    }
}

stValueType stTypeOf(const stNode& clNode) {
    using enum stNode::eNODEKIND;
    stValueType stResult;
    switch (clNode.eKind) {
    case Constant:
        TypeOfValue(clNode.clValue.wGetType(), 0, &stResult.eType, &stResult.nLength);
        // The call above was given a length of 0, so the length of a text has to come from the
        // constant itself.
        if (bIsTextType(stResult.eType)) stResult.nLength = static_cast<uint32_t>(sTextOf(clNode.clValue).size());
        return stResult;
    case Column: {
        const IItem* piItem = clNode.piItem ? clNode.piItem->piGetItem() : nullptr;
        // A column that is not bound yet is taken as a text of 255 characters, so the answer can
        // change once it is bound.
        if (!piItem) return {eVXTYPES::Text, 255};
        stResult.eType = piItem->eGetAnalysisType();
        stResult.nLength = bIsTextType(stResult.eType) ? nTextLengthOf(*piItem) : piItem->nGetItemSize();
        // A computed value that reads an automatic identifier is a plain integer. The length may
        // stay at 4, because nSizeOfType ignores it for I8 and gives 8.
        if (stResult.eType == eVXTYPES::AutoId4 || stResult.eType == eVXTYPES::AutoId8) stResult.eType = eVXTYPES::I8;
        return stResult;
    }
    case Negate: {
        stResult = stTypeOf(*clNode.apclChildren[0]);
        // Whatever is not an integer is negated as a real, a text included; Bool counts among the
        // integers.
        if (!bIsIntegerType(stResult.eType)) return {eVXTYPES::R8, 8};
        return {eVXTYPES::I8, 8};
    }
    case Arithmetic: {
        const stValueType stA = stTypeOf(*clNode.apclChildren[0]);
        const stValueType stB = stTypeOf(*clNode.apclChildren[1]);
        // + joins two texts, by the machine's rules.
        if (clNode.eOp == stNode::eOPERATOR::Add && bIsTextType(stA.eType) && bIsTextType(stB.eType))
            return {eVXTYPES::Text, stA.nLength + stB.nLength};
        // Division is left out, so two integers divided give a real. One operand that is not an
        // integer also makes the result R8.
        if (clNode.eOp != stNode::eOPERATOR::Divide && bIsIntegerType(stA.eType) && bIsIntegerType(stB.eType))
            return {eVXTYPES::I8, 8};
        return {eVXTYPES::R8, 8};
    }
    case Concatenate: {
        const auto nLength = [](const stNode& clChild) {
            // An operand that is not a text is allowed 24 characters. A text of 10 joined to an I4
            // gives 34, for which nSizeOfType then answers 35 bytes.
            const stValueType stChild = stTypeOf(clChild);
            return bIsTextType(stChild.eType) ? stChild.nLength : 24u;
        };
        return {eVXTYPES::Text, nLength(*clNode.apclChildren[0]) + nLength(*clNode.apclChildren[1])};
    }
    default: return {eVXTYPES::Bool, 1};
    }
}

}  // namespace

// Widens as it maps: integers all become I8, and reals, currency and decimals become R8. A type
// not listed becomes Text. For Text the size given back is the length in characters, unchanged;
// for the others it is in bytes.
void TypeOfValue(uint16_t wType, uint32_t nLength, eVXTYPES* peType, uint32_t* pnSize) {
    switch (wType & type::CodeMask) {
    case type::Bool: *peType = eVXTYPES::Bool; break;
    case type::UI1:
    case type::UI2:
    case type::UI4:
    case type::UI8:
    case type::I1:
    case type::I2:
    case type::I4:
    case type::I8:
    case type::UIX:
    case type::IX: *peType = eVXTYPES::I8; break;
    case type::R4:
    case type::R8:
    case type::Currency:
    case type::Decimal: *peType = eVXTYPES::R8; break;
    case type::DateTime: *peType = eVXTYPES::DateTime; break;
    case type::Duration: *peType = eVXTYPES::Duration; break;
    default: *peType = eVXTYPES::Text; break;
    }
    *pnSize = *peType == eVXTYPES::Text ? nLength : nSizeOfType(*peType, 0);
}

uint32_t nSizeOfType(eVXTYPES eType, uint32_t nDescribed) {
    switch (eType) {
    // Only this case reads the described size: 10 characters take 11 bytes, and 0 characters take
    // 2 because of the minimum.
    case eVXTYPES::Text: return std::max(nDescribed, nShortestText) + 1;
    case eVXTYPES::Bool:
    case eVXTYPES::Char:
    case eVXTYPES::I1:
    case eVXTYPES::UI1: return 1;
    case eVXTYPES::I2:
    case eVXTYPES::UI2:
    case eVXTYPES::RecNum2: return 2;
    case eVXTYPES::I4:
    case eVXTYPES::UI4:
    case eVXTYPES::R4:
    case eVXTYPES::AutoId4:
    case eVXTYPES::RecNum4: return 4;
    case eVXTYPES::Currency: return 10;
    default: return 8;
    }
}

// ---- Computed values

CExpression::CExpression(CNodePtr pclTree, CBinding clBinding)
    : m_pclTree(std::move(pclTree)), m_clBinding(std::move(clBinding)) {
    // Without sources the column nodes stay unbound until xInit is given an access.
    if (!m_clBinding.aclGetSources().empty()) m_clBinding.xBind(*m_pclTree);
}

eVXTYPES CExpression::eGetType() const {
    return stTypeOf(*m_pclTree).eType;
}

uint32_t CExpression::nGetSize() const {
    const stValueType stType = stTypeOf(*m_pclTree);
    return nSizeOfType(stType.eType, stType.nLength);
}

bool CExpression::bEvaluate(CAny* pclResult) {
    try {
        // Cleared first, so that pclGetError speaks of the latest evaluation only. A CXError
        // becomes a false result here; an exception of another type passes through.
        m_clError = CXError();
        xEvaluate(*m_pclTree, pclResult);
        return true;
    } catch (const CXError& clError) {
        m_clError = clError;
        return false;
    }
}

void CExpression::xInit() {
    // An access given earlier wins over the binding, so a repeated initialisation looks the items
    // up again in that same access.
    if (!m_apiSingle.empty()) return xInit(m_apiSingle[0]);
    if (!m_clBinding.aclGetSources().empty()) m_clBinding.xBind(*m_pclTree);
}

void CExpression::xInit(IDataAccess* piAccess) {
    m_apiSingle = {piAccess};
    ForEachNode(*m_pclTree, [&](stNode& clNode) {
        if (clNode.eKind != stNode::eNODEKIND::Column) return;
        // The bare column name is tried first, and the table is brought in only when that finds
        // nothing. A throw on an unknown column leaves the nodes visited before it already bound
        // to the new access.
        clNode.piItem = piAccess->piGetItemData(clNode.sName.c_str());
        if (!clNode.piItem && !clNode.sTable.empty())
            clNode.piItem = piAccess->vpiQuery_GetItemData(clNode.sTable.c_str(), clNode.sName.c_str(),
                                                           eITEMSEARCHLEVEL::WholeTree);
        if (!clNode.piItem) throw CXError(err::SQLItemUnknown, clNode.sName.c_str());
    });
}

IExpEvaluable* CExpression::vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // An expression reached twice during one copy yields the same object, so what shared it before
    // shares its copy too.
    if (CExpression* pclCopy = pclFindCopy(pclMap, this)) return pclCopy;
    const auto xpiCopyOf = [&](IDataAccess* piAccess) {
        IDataAccess* piCopy = nullptr;
        // An access that the map already knows is reused; only otherwise is it copied now. This
        // keeps the copied expression on the same accesses as the rest of the copied context.
        if (!piAccess->bGetInterfaceHashReference(&piCopy, pclMap, dwOptions) || !piCopy)
            piCopy = piAccess->vxpiCopyContext(pclMap, piInfo, dwOptions);
        return piCopy;
    };
    CBinding clBinding;
    for (const CBinding::stSource& stSource : m_clBinding.aclGetSources())
        clBinding.Add(xpiCopyOf(stSource.piAccess), stSource.sName, stSource.sAlias);
    auto pclCopy = std::make_unique<CExpression>(pclCopyNode(*m_pclTree), std::move(clBinding));
    // The constructor has just bound the tree to the copied sources, so this must follow it: the
    // single access has the last word, as in the original.
    if (!m_apiSingle.empty()) pclCopy->xInit(xpiCopyOf(m_apiSingle[0]));
    xRegisterCopy(pclMap, this, pclCopy.get());
    return pclCopy.release();
}

// ---- Columns

const IItem* CColumnInfo::__piSourceItem(IDataAccess* piQuery) const {
    // A null answer sends nGetSize and eGetType back to the described fields. That happens for a
    // column of another kind, one with a type of its own, or a call without a query.
    if (m_eKind != eCOLUMNKIND::Item || m_eType != eVXTYPES::None || !piQuery) return nullptr;
    IItemData* piItem = piQuery->piGetItemData(m_sSourceItem.empty() ? m_sName.c_str() : m_sSourceItem.c_str());
    return piItem ? piItem->piGetItem() : nullptr;
}

uint32_t CColumnInfo::nGetSize(IDataAccess* piQuery) const {
    if (m_eKind == eCOLUMNKIND::Valued && m_pclExpression) return m_pclExpression->nGetSize();
    if (const IItem* piItem = __piSourceItem(piQuery)) return piItem->nGetItemSize();
    return m_nSize;
}

eVXTYPES CColumnInfo::eGetType(IDataAccess* piQuery) const {
    if (m_eKind == eCOLUMNKIND::Valued && m_pclExpression) return m_pclExpression->eGetType();
    if (const IItem* piItem = __piSourceItem(piQuery)) return piItem->eGetAnalysisType();
    return m_eType;
}

IExpEvaluable* CColumnInfo::piGetExpression(IDataAccess*) {
    return m_pclExpression.get();
}

void CColumnInfo::GetDigits(IDataAccess*, int* pnInteger, int* pnDecimal) const {
    // With no digits described, both outputs keep what the caller put in them.
    if (m_nInteger == 0 && m_nDecimal == 0) return;
    *pnInteger = m_nInteger;
    *pnDecimal = m_nDecimal;
}

// ---- Lists

int32_t CColumnList::nGetJoinKind(char* pszLeft, char* pszRight) {
    const auto Copy = [](char* pszTo, const std::string& sFrom) {
        if (!pszTo) return;
        const std::size_t nLength = std::min(sFrom.size(), nNameRoom - 1);
        std::memcpy(pszTo, sFrom.data(), nLength);
        pszTo[nLength] = '\0';
    };
    Copy(pszLeft, m_sLeft);
    Copy(pszRight, m_sRight);
    return m_nJoinKind;
}

bool CColumnList::bHasSelectName(const std::string& sName) const {
    return std::ranges::any_of(m_aclSelect,
                               [&](const auto& pclColumn) { return bSameName(pclColumn->m_sName, sName); });
}

CColumnInfo& CColumnList::xAddSelect(const std::string& sName, bool bUnique) {
    std::string sUnique = sName;
    // Numbering starts at 2 and goes on until the name is free: adding A three times gives A, A2
    // and A3. It runs before the new column joins the list, which would otherwise be searched too.
    for (int n = 2; bUnique && bHasSelectName(sUnique); ++n) sUnique = sName + std::to_string(n);
    auto& pclColumn = m_aclSelect.emplace_back(std::make_unique<CColumnInfo>());
    pclColumn->m_sName = std::move(sUnique);
    pclColumn->m_nPosition = static_cast<int>(m_aclSelect.size() - 1);
    // The reference outlives later additions, since the vector holds pointers and the column
    // itself does not move.
    return *pclColumn;
}

CColumnInfo& CColumnList::xAddHaving(std::string sName) {
    auto& pclColumn = m_aclHaving.emplace_back(std::make_unique<CColumnInfo>());
    pclColumn->m_sName = std::move(sName);
    pclColumn->m_nPosition = static_cast<int>(m_aclHaving.size() - 1);
    return *pclColumn;
}

CColumnInfo& CColumnList::xAddGroup(std::string sName) {
    auto& pclColumn = m_aclGroup.emplace_back(std::make_unique<CColumnInfo>());
    pclColumn->m_sName = std::move(sName);
    pclColumn->m_nPosition = static_cast<int>(m_aclGroup.size() - 1);
    return *pclColumn;
}

IInfoRubrique* CColumnList::__piNext(std::vector<std::unique_ptr<CColumnInfo>>& aclList, bool bFirst,
                                     std::size_t* pnAt) {
    // The position is kept in the list object between calls, so two walks over the same list at
    // once would disturb each other. At the end it stays put, and further calls give null until
    // one asks for the first again.
    if (bFirst) *pnAt = 0;
    if (*pnAt >= aclList.size()) return nullptr;
    return aclList[(*pnAt)++].get();
}
