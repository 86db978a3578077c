/*
 * Evaluates the parsed expressions of a statement against the records that its accesses currently
 * stand on. CBinding::xBind must run first: it gives each column node the item that xEvaluate then
 * reads through. xEvaluate yields values and xeTest yields three-valued truth; each hands the node
 * kinds it does not handle to the other, so a condition can stand where a value is wanted and the
 * reverse. A null spreads through calculations as null and through comparisons as Unknown. The
 * comparison and text helpers below serve both.
 */
#include "Expression.h"

#include <cctype>
#include <cstring>

#include "base/AUString.h"
#include "base/StringFunctions.h"
#include "base/TString.h"
#include "base/XError.h"
#include "host/DataAccess.h"
#include "host/ItemData.h"
#include "values/Calculation.h"

namespace {

bool bIsTextType(uint16_t wType) {
    return wType == type::Text || wType == type::AnsiString || wType == type::UnicodeString ||
           wType == type::WideText || wType == type::Char;
}

eTRUTH eOf(bool b) {
    return b ? eTRUTH::True : eTRUTH::False;
}

// Unknown stays Unknown, so NOT over a null comparison does not turn into True.
eTRUTH eNot(eTRUTH e) {
    return e == eTRUTH::Unknown ? e : eOf(e == eTRUTH::False);
}

}  // namespace

// The position in this list is the source number that xBind stores in columns, so the order of the
// calls matters.
void CBinding::Add(IDataAccess* piAccess, std::string sName, std::string sAlias) {
    m_aclSources.push_back({piAccess, std::move(sName), std::move(sAlias)});
}

// Aliases of all the sources are tried before any name. With source 0 named CLIENT alias A and
// source 1 named ORDERS alias CLIENT, the table CLIENT gives 1.
int CBinding::nFindSource(const std::string& sTable) const {
    for (std::size_t i = 0; i < m_aclSources.size(); ++i)
        if (bSameName(m_aclSources[i].sAlias, sTable)) return static_cast<int>(i);
    for (std::size_t i = 0; i < m_aclSources.size(); ++i)
        if (bSameName(m_aclSources[i].sName, sTable)) return static_cast<int>(i);
    return -1;
}

void CBinding::xBind(stNode& clNode, bool bAggregates) const {
    ForEachNode(clNode, [&](stNode& clEach) {
        if (clEach.eKind == stNode::eNODEKIND::Aggregate && !bAggregates)
            throw CXError(err::SQLNotSupported, "an aggregate cannot be used in a condition on records");
        if (clEach.eKind == stNode::eNODEKIND::Parameter) throw CXError(err::SQLParameterMissing, clEach.sName.c_str());
        if (clEach.eKind != stNode::eNODEKIND::Column) return;
        const std::string sWhole = clEach.sTable.empty() ? clEach.sName : clEach.sTable + "." + clEach.sName;
        // The item is cleared first, so that a node bound earlier cannot keep its former item when
        // the lookup finds nothing.
        clEach.piItem = nullptr;
        if (!clEach.sTable.empty()) {
            const int nSource = nFindSource(clEach.sTable);
            if (nSource >= 0) {
                clEach.nSource = nSource;
                clEach.piItem = m_aclSources[nSource].piAccess->piGetItemData(clEach.sName.c_str());
            }
        } else {
            // A column without a table goes to the first source that has such an item: if sources
            // 0 and 1 both have ID, it is read from source 0 and no ambiguity is reported.
            for (std::size_t i = 0; i < m_aclSources.size() && !clEach.piItem; ++i) {
                clEach.piItem = m_aclSources[i].piAccess->piGetItemData(clEach.sName.c_str());
                clEach.nSource = static_cast<int>(i);
            }
        }
        if (!clEach.piItem) throw CXError(err::SQLItemUnknown, sWhole.c_str());
    });
}

bool bSameName(const std::string& sA, const std::string& sB) {
    return STR_nCompare(sA.c_str(), sB.c_str(), strmode::IgnoreCaseAndAccents) == 0;
}

// A null text gives an empty string. The conversion through CTString is made only when there is no
// 8-bit pointer to take.
std::string sTextOf(const CAUStringManip& clText) {
    if (clText.bIsNull()) return {};
    if (const char* pszAnsi = clText.pszGetAnsi()) return pszAnsi;
    CTString clNarrow;
    clText.Get(&clNarrow);
    return std::string(clNarrow.svGet());
}

std::string sTextOf(const CAny& clValue) {
    // The cast works on a copy, so the caller's value keeps its type and flags. A value that
    // cannot be cast gives an empty string, not an error.
    CAny clText(clValue);
    clText.ClearFlags();
    if (clText.wGetType() != type::Text && result::bFailed(clText.nCastTo(type::Text))) return {};
    const char* pszText = nullptr;
    if (result::bFailed(clText.nGetPCXSTR(&pszText)) || !pszText) return {};
    return pszText;
}

// False is returned for nulls only, and then pnOrder is not written. Otherwise the order is that
// of A against B: negative, zero or positive.
bool xbCompare(const CAny& clA, const CAny& clB, int* pnOrder) {
    if (clA.bIsNull() || clB.bIsNull()) return false;
    const uint16_t wA = clA.wGetType();
    const uint16_t wB = clB.wGetType();
    if (bIsTextType(wA) != bIsTextType(wB)) {
        // A text meets a number or a date: it is read as the other side's type, or else both are compared as texts.
        CAny clText(bIsTextType(wA) ? clA : clB);
        const CAny& clOther = bIsTextType(wA) ? clB : clA;
        // The text "10" against the number 9 is read as a number and comes out greater; compared
        // as texts it would come out less, since '1' is before '9'. The operands are passed in the
        // order of A and B, so the sign needs no turning.
        if (!result::bFailed(clText.nCastTo(clOther.wGetType()))) {
            const int nResult =
                bIsTextType(wA) ? nCompare(clText, clOther, pnOrder) : nCompare(clOther, clText, pnOrder);
            if (!result::bFailed(nResult)) return true;
        }
        const int nOrder = sTextOf(clA).compare(sTextOf(clB));
        *pnOrder = nOrder < 0 ? -1 : nOrder > 0;
        return true;
    }
    // Values that nCompare refuses are still ordered, by the bytes of their texts, so two values
    // that are not null have an order in any case.
    if (!result::bFailed(nCompare(clA, clB, pnOrder))) return true;
    const int nOrder = sTextOf(clA).compare(sTextOf(clB));
    *pnOrder = nOrder < 0 ? -1 : nOrder > 0;
    return true;
}

// On a mismatch the last % takes one more character and the walk resumes after it. With "abcbd"
// and "a%bd", the % first takes nothing, b matches, d fails on c; the % then grows to "bc" and
// "bd" matches the end. Earlier % need no second try, so no recursion is needed.
bool bLike(std::string_view svText, std::string_view svPattern) {
    // The classic walk with one point of return for the last %.
    std::size_t t = 0, p = 0, nStar = std::string_view::npos, nMark = 0;
    const auto bSame = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (t < svText.size()) {
        if (p < svPattern.size() && svPattern[p] == '%') {
            nStar = p++;
            nMark = t;
        } else if (p < svPattern.size() && (svPattern[p] == '_' || bSame(svPattern[p], svText[t]))) {
            ++p;
            ++t;
        } else if (nStar != std::string_view::npos) {
            p = nStar + 1;
            t = ++nMark;
        } else {
            return false;
        }
    }
    while (p < svPattern.size() && svPattern[p] == '%') ++p;
    // The text is used up here, so only % may remain in the pattern: "ab" matches "ab%" but not
    // "ab_".
    return p == svPattern.size();
}

// A node kind must have a case here or in xeTest. One that neither names would be passed between
// the two without end, so aggregates that xBind let through must not reach this function.
void xEvaluate(const stNode& clNode, CAny* pclResult) {
    using enum stNode::eNODEKIND;
    switch (clNode.eKind) {
    case Constant: pclResult->nCopy(&clNode.clValue); return;
    // Elements count from 1 in the node and from 0 in the item: element 3 asks for 2, and a column
    // without an element passes -1.
    case Column: clNode.piItem->xGetValue(pclResult, clNode.nElement > 0 ? clNode.nElement - 1 : -1); return;
    case Negate: {
        CAny clValue;
        xEvaluate(*clNode.apclChildren[0], &clValue);
        // A null is passed on before nNegatif is tried, so negating it gives null instead of the
        // error below.
        if (clValue.bIsNull()) return pclResult->nCopy(&clValue), void();
        if (result::bFailed(nNegatif(clValue, pclResult)))
            throw CXError(err::SQLNotSupported, "a value that is not a number is negated");
        return;
    }
    case Arithmetic: {
        CAny clA, clB;
        xEvaluate(*clNode.apclChildren[0], &clA);
        xEvaluate(*clNode.apclChildren[1], &clB);
        if (clA.bIsNull() || clB.bIsNull()) {
            pclResult->Vide();
            pclResult->SetNull();
            return;
        }
        int nResult = result::Ok;
        switch (clNode.eOp) {
        case stNode::eOPERATOR::Add: nResult = nAjoute(clA, clB, pclResult); break;
        case stNode::eOPERATOR::Subtract: nResult = nSoustrait(clA, clB, pclResult); break;
        case stNode::eOPERATOR::Multiply: nResult = nMultiplie(clA, clB, pclResult); break;
        case stNode::eOPERATOR::Divide: nResult = nDivise(clA, clB, pclResult); break;
        default: nResult = nModulo(clA, clB, pclResult); break;
        }
        if (result::bFailed(nResult)) {
            // Division by zero and the like give null, as a calculation that has no value.
            pclResult->Vide();
            pclResult->SetNull();
        }
        return;
    }
    case Concatenate: {
        CAny clA, clB;
        xEvaluate(*clNode.apclChildren[0], &clA);
        xEvaluate(*clNode.apclChildren[1], &clB);
        if (clA.bIsNull() || clB.bIsNull()) {
            pclResult->Vide();
            pclResult->SetNull();
            return;
        }
        pclResult->SetText((sTextOf(clA) + sTextOf(clB)).c_str());
        return;
    }
    default: break;
    }
    // The remaining kinds are conditions. Unknown becomes null, which lets xeTest read it back as
    // Unknown.
    const eTRUTH eResult = xeTest(clNode);
    pclResult->SetBool(eResult == eTRUTH::True);
    if (eResult == eTRUTH::Unknown) pclResult->SetNull();
}

eTRUTH xeTest(const stNode& clNode) {
    using enum stNode::eNODEKIND;
    const auto& apclChildren = clNode.apclChildren;
    const auto xValue = [](const stNode& clChild) {
        CAny clValue;
        xEvaluate(clChild, &clValue);
        return clValue;
    };
    switch (clNode.eKind) {
    // False decides at once, even beside a null: null AND False is False, null AND True is
    // Unknown. The right side is not evaluated once the left is False.
    case And: {
        const eTRUTH eA = xeTest(*apclChildren[0]);
        if (eA == eTRUTH::False) return eA;
        const eTRUTH eB = xeTest(*apclChildren[1]);
        if (eB == eTRUTH::False) return eB;
        return eA == eTRUTH::True && eB == eTRUTH::True ? eTRUTH::True : eTRUTH::Unknown;
    }
    // The mirror of AND: one True decides, and Unknown remains only when neither side is True and
    // at least one is Unknown.
    case Or: {
        const eTRUTH eA = xeTest(*apclChildren[0]);
        if (eA == eTRUTH::True) return eA;
        const eTRUTH eB = xeTest(*apclChildren[1]);
        if (eB == eTRUTH::True) return eB;
        return eA == eTRUTH::False && eB == eTRUTH::False ? eTRUTH::False : eTRUTH::Unknown;
    }
    case Not: return eNot(xeTest(*apclChildren[0]));
    case Compare: {
        int nOrder = 0;
        if (!xbCompare(xValue(*apclChildren[0]), xValue(*apclChildren[1]), &nOrder)) return eTRUTH::Unknown;
        switch (clNode.eOp) {
        case stNode::eOPERATOR::Equal: return eOf(nOrder == 0);
        case stNode::eOPERATOR::Different: return eOf(nOrder != 0);
        case stNode::eOPERATOR::Less: return eOf(nOrder < 0);
        case stNode::eOPERATOR::LessEqual: return eOf(nOrder <= 0);
        case stNode::eOPERATOR::Greater: return eOf(nOrder > 0);
        default: return eOf(nOrder >= 0);
        }
    }
    case Between: {
        const CAny clValue = xValue(*apclChildren[0]);
        int nLow = 0, nHigh = 0;
        const bool bLow = xbCompare(clValue, xValue(*apclChildren[1]), &nLow);
        const bool bHigh = xbCompare(clValue, xValue(*apclChildren[2]), &nHigh);
        eTRUTH eResult;
        // One failed bound is enough, whatever the other is: 5 BETWEEN 10 AND null is False, so
        // its negation is True. With 5 BETWEEN 1 AND null the answer is Unknown either way.
        if ((bLow && nLow < 0) || (bHigh && nHigh > 0))
            eResult = eTRUTH::False;
        else
            eResult = bLow && bHigh ? eTRUTH::True : eTRUTH::Unknown;
        return clNode.bNegated ? eNot(eResult) : eResult;
    }
    case In: {
        const CAny clValue = xValue(*apclChildren[0]);
        eTRUTH eResult = eTRUTH::False;
        // The search goes on after a null, since a later equal value still gives True. 2 IN (1,
        // null) ends Unknown, and so does 2 NOT IN (1, null); 1 IN (null, 1) is True.
        for (std::size_t i = 1; i < apclChildren.size() && eResult != eTRUTH::True; ++i) {
            int nOrder = 0;
            if (!xbCompare(clValue, xValue(*apclChildren[i]), &nOrder))
                eResult = eTRUTH::Unknown;
            else if (nOrder == 0)
                eResult = eTRUTH::True;
        }
        return clNode.bNegated ? eNot(eResult) : eResult;
    }
    case Like: {
        const CAny clValue = xValue(*apclChildren[0]);
        const CAny clPattern = xValue(*apclChildren[1]);
        if (clValue.bIsNull() || clPattern.bIsNull()) return eTRUTH::Unknown;
        const eTRUTH eResult = eOf(bLike(sTextOf(clValue), sTextOf(clPattern)));
        return clNode.bNegated ? eNot(eResult) : eResult;
    }
    // This test has no Unknown: a null is True for IS NULL and False for IS NOT NULL.
    case IsNull: return eOf(xValue(*apclChildren[0]).bIsNull() != clNode.bNegated);
    case Match: return eTRUTH::True;  // the records come from the full-text search itself
    default: {
        // A plain value used as a condition: null is Unknown, and a number is true when it is not
        // zero. The cast to a boolean is tried last, and only a value that fails all three
        // readings throws.
        const CAny clValue = xValue(clNode);
        if (clValue.bIsNull()) return eTRUTH::Unknown;
        int nValue = 0;
        if (!result::bFailed(clValue.nGetINT(&nValue))) return eOf(nValue != 0);
        double dValue = 0;
        if (!result::bFailed(clValue.nGetREAL(&dValue))) return eOf(dValue != 0);
        CAny clAsBool(clValue);
        if (!result::bFailed(clAsBool.nCastTo(type::Bool))) return eOf(clAsBool.Get<int32_t>() != 0);
        throw CXError(err::SQLNotSupported, "a value that is no truth value stands for a condition");
    }
    }
}
