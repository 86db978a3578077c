/*
 * Splits, copies and writes out the expression trees of the dialect. Each function walks a tree by
 * recursion over its children, whose places have a meaning set by the kind of the node. sNodeText
 * turns a tree back into SQL and puts operands in parentheses, so that the text keeps the tree's
 * grouping whatever the precedence of the operators.
 */
#include "Syntax.h"

#include <cstdio>

#include "Expression.h"

// Gives the terms from left to right: (a AND b) AND c gives a, b, c, while an OR stays one term.
// The list is added to, not cleared, and its pointers belong to the tree, which must outlive them.
// The node must not be null.
void SplitAnd(const stNode* pclNode, std::vector<const stNode*>* papclTerms) {
    if (pclNode->eKind == stNode::eNODEKIND::And) {
        SplitAnd(pclNode->apclChildren[0].get(), papclTerms);
        SplitAnd(pclNode->apclChildren[1].get(), papclTerms);
    } else {
        papclTerms->push_back(pclNode);
    }
}

// The copy shares no child with the original, so either can be changed or destroyed alone.
CNodePtr pclCopyNode(const stNode& clNode) {
    auto pclCopy = std::make_unique<stNode>();
    pclCopy->eKind = clNode.eKind;
    pclCopy->eOp = clNode.eOp;
    pclCopy->bNegated = clNode.bNegated;
    pclCopy->clValue.nCopy(&clNode.clValue);
    pclCopy->sTable = clNode.sTable;
    pclCopy->sName = clNode.sName;
    pclCopy->nElement = clNode.nElement;
    pclCopy->nPosition = clNode.nPosition;
    // A null child is copied as null, so that the children after it keep their places.
    for (const CNodePtr& pclChild : clNode.apclChildren)
        pclCopy->apclChildren.push_back(pclChild ? pclCopyNode(*pclChild) : nullptr);
    return pclCopy;
}

namespace {

// A quote inside the text is doubled, so that it does not end the constant: it's becomes 'it''s'.
std::string sQuoted(const std::string& sText) {
    std::string sResult = "'";
    for (const char c : sText) sResult += c == '\'' ? std::string("''") : std::string(1, c);
    return sResult + "'";
}

const char* pszOperator(stNode::eOPERATOR eOp) {
    switch (eOp) {
    case stNode::eOPERATOR::Equal: return " = ";
    case stNode::eOPERATOR::Different: return " <> ";
    case stNode::eOPERATOR::Less: return " < ";
    case stNode::eOPERATOR::LessEqual: return " <= ";
    case stNode::eOPERATOR::Greater: return " > ";
    case stNode::eOPERATOR::GreaterEqual: return " >= ";
    case stNode::eOPERATOR::Add: return " + ";
    case stNode::eOPERATOR::Subtract: return " - ";
    case stNode::eOPERATOR::Multiply: return " * ";
    case stNode::eOPERATOR::Divide: return " / ";
    case stNode::eOPERATOR::Modulo: return " % ";
    default: return " ";
    }
}

}  // namespace

std::string sNodeText(const stNode& clNode) {
    using enum stNode::eNODEKIND;
    const auto sChild = [&](std::size_t i) { return "(" + sNodeText(*clNode.apclChildren[i]) + ")"; };
    const std::string sNot = clNode.bNegated ? "NOT " : "";
    switch (clNode.eKind) {
    case Constant: {
        // Null is tested before the type, so that it is never written as a quoted text.
        if (clNode.clValue.bIsNull()) return "NULL";
        // Only a number stands as it is: any other value, such as a date, is a quoted text. The numbers that the
        // parser makes are written exactly, so that the text reads back as the same value.
        const uint16_t wType = clNode.clValue.wGetType();
        if (wType == type::I8) return std::to_string(clNode.clValue.Get<int64_t>());
        if (wType == type::R8) {
            char szReal[32];
            // Seventeen significant digits are enough to read a double back unchanged. A whole
            // value such as 2 prints without a point and gets ".0", so that it reads as a real and
            // not as an integer; 1e+20 already has its "e".
            std::snprintf(szReal, sizeof szReal, "%.17g", clNode.clValue.Get<double>());
            return std::string(szReal).find_first_of(".e") == std::string::npos ? std::string(szReal) + ".0" : szReal;
        }
        const std::string sValue = sTextOf(clNode.clValue);
        // Decimal lies inside the range of types but is quoted all the same. An empty text is
        // quoted too, since otherwise nothing would stand in its place.
        const bool bNumber = wType >= type::Bool && wType <= type::IX && wType != type::Decimal && !sValue.empty();
        return bNumber ? sValue : sQuoted(sValue);
    }
    case Parameter: return "{" + clNode.sName + "}";
    case Column: {
        std::string sText = clNode.sTable.empty() ? "" : "\"" + clNode.sTable + "\".";
        sText += "\"" + clNode.sName + "\"";
        // Element 0 means that none is given; element 3 of column A is written "A"[3].
        if (clNode.nElement > 0) sText += "[" + std::to_string(clNode.nElement) + "]";
        return sText;
    }
    case Star: return clNode.sTable.empty() ? "*" : "\"" + clNode.sTable + "\".*";
    case Not: return "NOT " + sChild(0);
    case Negate: return "-" + sChild(0);
    case And: return sChild(0) + " AND " + sChild(1);
    case Or: return sChild(0) + " OR " + sChild(1);
    case Compare:
    case Arithmetic: return sChild(0) + pszOperator(clNode.eOp) + sChild(1);
    case Concatenate: return sChild(0) + " || " + sChild(1);
    case Between: return sChild(0) + " " + sNot + "BETWEEN " + sChild(1) + " AND " + sChild(2);
    case In: {
        // Child 0 is the value tested and the list starts at child 1, so the first comma comes
        // before child 2.
        std::string sText = sChild(0) + " " + sNot + "IN (";
        for (std::size_t i = 1; i < clNode.apclChildren.size(); ++i) sText += (i > 1 ? ", " : "") + sChild(i);
        return sText + ")";
    }
    case Like: return sChild(0) + " " + sNot + "LIKE " + sChild(1);
    // The negation stands after IS here, so sNot is not used.
    case IsNull: return sChild(0) + (clNode.bNegated ? " IS NOT NULL" : " IS NULL");
    // No child means the star form. For this kind bNegated stands for DISTINCT and not for NOT.
    case Aggregate:
        return clNode.sName + "(" +
               (clNode.apclChildren.empty() ? "*" : (clNode.bNegated ? "DISTINCT " : "") + sChild(0)) + ")";
    // Child 0 is written last, inside AGAINST, and the others go inside MATCH. They are written
    // without the parentheses that sChild would add.
    case Match: {
        std::string sText = "MATCH(";
        for (std::size_t i = 1; i < clNode.apclChildren.size(); ++i)
            sText += (i > 1 ? ", " : "") + sNodeText(*clNode.apclChildren[i]);
        return sText + ") AGAINST(" + sNodeText(*clNode.apclChildren[0]) + ")";
    }
    }
    return {};
}
