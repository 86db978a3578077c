// The parsed form of a statement: expressions, and the clauses of the statements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "values/Any.h"

class IItemData;

/// One node of an expression. Children are owned; a column is bound to the item that it reads before evaluation.
struct stNode {
    enum class eNODEKIND {
        Constant,
        Parameter,  ///< {Name}: replaced by a constant before anything is built
        Column,     ///< [table.]item[element]
        Not,
        Negate,
        And,
        Or,
        Compare,
        Arithmetic,
        Concatenate,
        Between,  ///< child 0 between 1 and 2
        In,       ///< child 0 among the others
        Like,
        IsNull,
        Aggregate,  ///< COUNT, SUM, AVG, MIN, MAX; no child for COUNT(*)
        Match,      ///< MATCH(columns) AGAINST(words): child 0 the words, then the columns
        Star,       ///< * or table.* in a select list
    };
    enum class eOPERATOR {
        None,
        Equal,
        Different,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        Add,
        Subtract,
        Multiply,
        Divide,
        Modulo
    };

    eNODEKIND eKind = eNODEKIND::Constant;
    eOPERATOR eOp = eOPERATOR::None;
    bool bNegated = false;   ///< NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL; DISTINCT for an aggregate
    CAny clValue;            ///< a constant
    std::string sTable;      ///< of a column or a star, as written
    std::string sName;       ///< a column's item, a parameter's name, an aggregate's function, a match's words
    int nElement = -1;       ///< of an array item, from 1
    uint32_t nPosition = 0;  ///< in the text, from 1
    std::vector<std::unique_ptr<stNode>> apclChildren;

    // Bound for evaluation.
    IItemData* piItem = nullptr;
    int nSource = -1;  ///< the index of the access that the column reads, in its binding
};
using CNodePtr = std::unique_ptr<stNode>;

struct stColumn {
    CNodePtr pclExpression;
    std::string sAlias;
};

struct stSource {
    std::string sName;   ///< a file, a view or an open query
    std::string sAlias;  ///< the name under which the statement reads it; the name when none is given
    enum class eJOIN { First, Comma, Inner, Left, Right, Full } eJoin = eJOIN::First;
    CNodePtr pclOn;
};

struct stOrder {
    CNodePtr pclExpression;  ///< a column, or a constant integer for a position
    bool bDescending = false;
};

struct stSelect {
    bool bDistinct = false;
    enum class ePART { All, Top, Bottom, Limit } ePart = ePART::All;
    uint32_t nPartCount = 0;
    uint32_t nPartOffset = 0;
    bool bPercent = false;
    std::vector<stColumn> aclColumns;
    std::vector<stSource> aclSources;
    CNodePtr pclWhere;
    std::vector<CNodePtr> apclGroupBy;
    CNodePtr pclHaving;
    std::vector<stOrder> aclOrderBy;
    /// Each further SELECT of a UNION, with whether ALL was written before it.
    std::vector<std::pair<std::unique_ptr<stSelect>, bool>> aclUnions;
};

struct stStatement {
    enum class eSTATEMENT { Select, Insert, Update, Delete } eKind = eSTATEMENT::Select;
    std::unique_ptr<stSelect> pclSelect;    ///< of a SELECT, or the source of an INSERT ... SELECT
    std::string sTable;                     ///< of a write
    std::vector<std::string> asItems;       ///< of an INSERT's list, or an UPDATE's SET
    std::vector<CNodePtr> apclValues;       ///< of VALUES, or of SET
    CNodePtr pclWhere;                      ///< of an UPDATE or a DELETE
    std::vector<std::string> asParameters;  ///< the names of {parameters}, in their first order
};

/// Calls `visit` on the node and each node below it.
template <class Visit>
void ForEachNode(stNode& clNode, const Visit& visit) {
    visit(clNode);
    for (CNodePtr& pclChild : clNode.apclChildren) ForEachNode(*pclChild, visit);
}

/// A copy of the tree, unbound.
CNodePtr pclCopyNode(const stNode& clNode);
/// Appends the terms that AND joins, from the left; a node that is no AND is one term.
void SplitAnd(const stNode* pclNode, std::vector<const stNode*>* papclTerms);
/// The text of an expression, as it can be parsed again.
std::string sNodeText(const stNode& clNode);
