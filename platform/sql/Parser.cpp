// A recursive-descent parser over a small tokenizer. Keywords are recognised without regard to case, and the
// logical ones in English and in French.
#include "Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/XError.h"

namespace {

// Ends the parse with an SQLSyntax error. The position counts characters of the text from 1, as
// the tokens do.
[[noreturn]] void xThrowSyntax(uint32_t nPosition, const char* pszWhat) {
    throw CXError(err::SQLSyntax, static_cast<int32_t>(nPosition), pszWhat);
}

// Bytes from 0x80 up belong to words, so that an accented letter does not cut a name in two. The
// parameter is unsigned because isalnum is not defined for negative values other than EOF.
bool bWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

}  // namespace

// Cuts the whole text into tokens, the last of which marks the end; the parser relies on that
// token when it looks ahead. Quotes and braces are dropped from the token's text, and only its
// type still tells a quoted name from a word or a parameter.
std::vector<stToken> xaclTokenize(std::string_view svText) {
    std::vector<stToken> aclTokens;
    // Room for the tokens of a short statement at once, in a block within the allocator's quick sizes (a kibibyte):
    // the tokens are not moved again and again as they grow, and a larger first block cost more than the moves.
    constexpr std::size_t nQuickRoom = 1024 / sizeof(stToken);
    // A guess of one token for five characters: 40 characters reserve 10 places. A longer list
    // simply grows.
    aclTokens.reserve(std::min(svText.size() / 5 + 2, nQuickRoom));
    std::size_t i = 0;
    const auto nAt = [](std::size_t n) { return static_cast<uint32_t>(n + 1); };
    while (true) {
        while (i < svText.size() && std::isspace(static_cast<unsigned char>(svText[i]))) ++i;
        stToken clToken;
        // Set before the branches move on, so that an error about an unclosed text points at its
        // opening quote and not at the end of the text.
        clToken.nPosition = nAt(i);
        if (i >= svText.size()) {
            aclTokens.push_back(clToken);
            return aclTokens;
        }
        const char c = svText[i];
        // Two hyphens open a comment wherever they stand outside quotes and braces, so 5--3 reads
        // as 5 alone; 5 - -3 needs its space. The line end is left for the skipping of blanks.
        if (c == '-' && i + 1 < svText.size() && svText[i + 1] == '-') {
            while (i < svText.size() && svText[i] != '\n') ++i;
            continue;
        }
        if (c == '\'') {
            clToken.eType = stToken::eType::Text;
            // A doubled quote stands for one quote and does not close the text: 'l''an' gives
            // l'an. The loop has no end test of its own, because running out of text is an error.
            for (++i;; ++i) {
                if (i >= svText.size()) xThrowSyntax(clToken.nPosition, "a text is not closed");
                if (svText[i] == '\'') {
                    if (i + 1 < svText.size() && svText[i + 1] == '\'') {
                        clToken.sText += '\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                clToken.sText += svText[i];
            }
        } else if (c == '"' || c == '`') {
            clToken.eType = stToken::eType::QuotedName;
            // The name ends at the next quote of the kind that opened it, so a name in backquotes
            // may hold double quotes.
            const std::size_t nEnd = svText.find(c, i + 1);
            if (nEnd == std::string_view::npos) xThrowSyntax(clToken.nPosition, "a quoted name is not closed");
            clToken.sText = svText.substr(i + 1, nEnd - i - 1);
            i = nEnd + 1;
        } else if (c == '{') {
            clToken.eType = stToken::eType::Parameter;
            const std::size_t nEnd = svText.find('}', i + 1);
            if (nEnd == std::string_view::npos) xThrowSyntax(clToken.nPosition, "a parameter is not closed");
            // Everything between the braces is the name, blanks included.
            clToken.sText = svText.substr(i + 1, nEnd - i - 1);
            if (clToken.sText.empty()) xThrowSyntax(clToken.nPosition, "a parameter has no name");
            i = nEnd + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < svText.size() && std::isdigit(static_cast<unsigned char>(svText[i + 1])))) {
            // A number is an Integer until a point or an exponent is met: 12 is an Integer, while
            // 12. and .5 and 1e3 are Real. A sign is never part of it; xpclUnary reads that as a
            // symbol of its own.
            clToken.eType = stToken::eType::Integer;
            const std::size_t nStart = i;
            while (i < svText.size() && std::isdigit(static_cast<unsigned char>(svText[i]))) ++i;
            if (i < svText.size() && svText[i] == '.') {
                clToken.eType = stToken::eType::Real;
                for (++i; i < svText.size() && std::isdigit(static_cast<unsigned char>(svText[i]));) ++i;
            }
            if (i < svText.size() && (svText[i] == 'e' || svText[i] == 'E')) {
                clToken.eType = stToken::eType::Real;
                ++i;
                if (i < svText.size() && (svText[i] == '+' || svText[i] == '-')) ++i;
                while (i < svText.size() && std::isdigit(static_cast<unsigned char>(svText[i]))) ++i;
            }
            // Refuses 12abc, which would otherwise be read as the number 12 followed by a name,
            // and so could pass for a value with an alias.
            if (i < svText.size() && bWordChar(static_cast<unsigned char>(svText[i])))
                xThrowSyntax(nAt(i), "a number runs into a name");
            clToken.sText = svText.substr(nStart, i - nStart);
        } else if (bWordChar(static_cast<unsigned char>(c))) {
            // Keywords are words like the others here; the parser decides by the place where they
            // stand.
            clToken.eType = stToken::eType::Word;
            const std::size_t nStart = i;
            while (i < svText.size() && bWordChar(static_cast<unsigned char>(svText[i]))) ++i;
            clToken.sText = svText.substr(nStart, i - nStart);
        } else {
            clToken.eType = stToken::eType::Symbol;
            static constexpr std::string_view asvPairs[] = {"<>", "!=", "<=", ">=", "||"};
            std::size_t nLength = 1;
            // Pairs are matched first, so that <= is one token and not two. At the last character
            // substr gives a single character, which equals no pair. A lone ! or | is not in the
            // list of single symbols and is refused.
            for (std::string_view svPair : asvPairs)
                if (svText.substr(i, 2) == svPair) nLength = 2;
            if (nLength == 1 && !std::strchr("=<>+-*/%(),.[];", c))
                xThrowSyntax(clToken.nPosition, "a character is not expected");
            clToken.sText = svText.substr(i, nLength);
            i += nLength;
        }
        aclTokens.push_back(std::move(clToken));
    }
}

namespace {

// The sizes are compared first, so that the loop may index both words with one counter.
bool bSameWord(std::string_view svA, std::string_view svB) {
    if (svA.size() != svB.size()) return false;
    for (std::size_t i = 0; i < svA.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(svA[i])) != std::toupper(static_cast<unsigned char>(svB[i])))
            return false;
    return true;
}

/// Words that cannot be names without quotes.
constexpr std::string_view asvReserved[] = {
    "SELECT",   "FROM",    "WHERE",   "GROUP", "HAVING", "ORDER",  "BY",   "LIMIT",   "UNION", "ALL",
    "DISTINCT", "TOP",     "BOTTOM",  "AS",    "JOIN",   "INNER",  "LEFT", "RIGHT",   "FULL",  "OUTER",
    "ON",       "AND",     "OR",      "NOT",   "ET",     "OU",     "NON",  "BETWEEN", "IN",    "LIKE",
    "IS",       "NULL",    "INSERT",  "INTO",  "VALUES", "UPDATE", "SET",  "DELETE",  "ASC",   "DESC",
    "MATCH",    "AGAINST", "PERCENT", "ENTRE", "COMME",  "EST",    "DANS", "NUL",     "OFFSET"};

// One object parses one text. Each rule starts at the token m_nNext, takes what belongs to it and
// leaves the first token that does not, so that the calling rule can go on from there. A rule that
// fails throws, and the nodes built so far are freed by their owners.
class CParser {
public:
    // The text is cut up whole at the start, so an unclosed quote at its end is reported before a
    // syntax error at its beginning.
    explicit CParser(std::string_view svText) : m_aclTokens(xaclTokenize(svText)) {}

    // The first word chooses the form of the statement, and the rest is read in the fixed order of
    // its clauses. Whatever is left over after the last clause is refused by xExpectEnd.
    std::unique_ptr<stStatement> xpclStatement() {
        auto pclStatement = std::make_unique<stStatement>();
        if (bTakeWord("SELECT")) {
            pclStatement->pclSelect = xpclSelect();
        } else if (bTakeWord("INSERT")) {
            pclStatement->eKind = stStatement::eSTATEMENT::Insert;
            xExpectWord("INTO");
            pclStatement->sTable = xsName("a file name");
            // The list of items may be left out, in which case asItems stays empty. Its length is
            // not compared with that of the values here.
            if (bTakeSymbol("(")) {
                do pclStatement->asItems.push_back(xsName("an item name"));
                while (bTakeSymbol(","));
                xExpectSymbol(")");
            }
            if (bTakeWord("VALUES")) {
                xExpectSymbol("(");
                do pclStatement->apclValues.push_back(xpclExpression());
                while (bTakeSymbol(","));
                xExpectSymbol(")");
            } else if (bTakeWord("SELECT")) {
                pclStatement->pclSelect = xpclSelect();
            } else {
                xThrowSyntax(clPeek().nPosition, "VALUES or SELECT is expected");
            }
        } else if (bTakeWord("UPDATE")) {
            pclStatement->eKind = stStatement::eSTATEMENT::Update;
            pclStatement->sTable = xsName("a file name");
            xExpectWord("SET");
            // Item and value are added in the same turn, so that asItems[n] receives
            // apclValues[n].
            do {
                pclStatement->asItems.push_back(xsName("an item name"));
                xExpectSymbol("=");
                pclStatement->apclValues.push_back(xpclExpression());
            } while (bTakeSymbol(","));
            if (bTakeWord("WHERE")) pclStatement->pclWhere = xpclExpression();
        } else if (bTakeWord("DELETE")) {
            pclStatement->eKind = stStatement::eSTATEMENT::Delete;
            xExpectWord("FROM");
            pclStatement->sTable = xsName("a file name");
            if (bTakeWord("WHERE")) pclStatement->pclWhere = xpclExpression();
        } else {
            xThrowSyntax(clPeek().nPosition, "SELECT, INSERT, UPDATE or DELETE is expected");
        }
        // One closing semicolon is allowed; a second one, or another statement after it, fails at
        // xExpectEnd.
        bTakeSymbol(";");
        xExpectEnd();
        // Taken last, because xpclPrimary adds to the list while the clauses are read. The
        // parser's own list is spent afterwards.
        pclStatement->asParameters = std::move(m_asParameters);
        return pclStatement;
    }

    // Gives null for a text with no tokens, be it empty, blank or a comment alone; a caller must
    // be ready for that.
    CNodePtr xpclCondition() {
        if (clPeek().eType == stToken::eType::End) return nullptr;
        CNodePtr pclCondition = xpclExpression();
        xExpectEnd();
        return pclCondition;
    }

private:
    // Looking beyond the end gives the end token again, so rules may look several tokens ahead
    // without testing how many remain.
    const stToken& clPeek(std::size_t nAhead = 0) const {
        return m_aclTokens[std::min(m_nNext + nAhead, m_aclTokens.size() - 1)];
    }
    // The end token is never passed. The reference stays good after further calls, since the token
    // list does not change once the parser is built; the rules for operators count on this.
    const stToken& clTake() {
        const stToken& clToken = clPeek();
        if (m_nNext < m_aclTokens.size() - 1) ++m_nNext;
        return clToken;
    }
    // Only an unquoted word can be a keyword, so "SELECT" in quotes remains a name.
    bool bIsWord(std::string_view svWord, std::size_t nAhead = 0) const {
        const stToken& clToken = clPeek(nAhead);
        return clToken.eType == stToken::eType::Word && bSameWord(clToken.sText, svWord);
    }
    bool bIsAnyWord(std::initializer_list<std::string_view> asvWords) const {
        for (std::string_view svWord : asvWords)
            if (bIsWord(svWord)) return true;
        return false;
    }
    bool bTakeWord(std::string_view svWord) {
        if (!bIsWord(svWord)) return false;
        clTake();
        return true;
    }
    bool bTakeAnyWord(std::initializer_list<std::string_view> asvWords) {
        if (!bIsAnyWord(asvWords)) return false;
        clTake();
        return true;
    }
    bool bIsSymbol(std::string_view svSymbol) const {
        return clPeek().eType == stToken::eType::Symbol && clPeek().sText == svSymbol;
    }
    bool bTakeSymbol(std::string_view svSymbol) {
        if (!bIsSymbol(svSymbol)) return false;
        clTake();
        return true;
    }
    void xExpectWord(const char* pszWord) {
        if (!bTakeWord(pszWord)) xThrowSyntax(clPeek().nPosition, (std::string(pszWord) + " is expected").c_str());
    }
    void xExpectSymbol(const char* pszSymbol) {
        if (!bTakeSymbol(pszSymbol))
            xThrowSyntax(clPeek().nPosition, ("\"" + std::string(pszSymbol) + "\" is expected").c_str());
    }
    void xExpectEnd() {
        if (clPeek().eType != stToken::eType::End) xThrowSyntax(clPeek().nPosition, "the statement should end here");
    }
    // Decides whether a name may stand here; optional aliases hang on it. Quoting lifts the ban on
    // reserved words. COUNT and PAS are not reserved, so that items may bear these names.
    bool bIsName() const {
        const stToken& clToken = clPeek();
        if (clToken.eType == stToken::eType::QuotedName) return true;
        if (clToken.eType != stToken::eType::Word) return false;
        for (std::string_view svReserved : asvReserved)
            if (bSameWord(clToken.sText, svReserved)) return false;
        return true;
    }
    std::string xsName(const char* pszWhat) {
        if (!bIsName()) xThrowSyntax(clPeek().nPosition, (std::string(pszWhat) + " is expected").c_str());
        return clTake().sText;
    }
    uint32_t xnInteger(const char* pszWhat) {
        if (clPeek().eType != stToken::eType::Integer)
            xThrowSyntax(clPeek().nPosition, (std::string(pszWhat) + " is expected").c_str());
        const std::string& sDigits = clTake().sText;
        // A number too long for the type comes back as its largest value, which the next test
        // refuses as well. 4294967295 passes, 4294967296 does not.
        const unsigned long long ullValue = std::strtoull(sDigits.c_str(), nullptr, 10);
        if (ullValue > UINT32_MAX) xThrowSyntax(clPeek().nPosition, "a count is too large");
        return static_cast<uint32_t>(ullValue);
    }

    static CNodePtr pclNew(stNode::eNODEKIND eKind, uint32_t nPosition) {
        auto pclNode = std::make_unique<stNode>();
        pclNode->eKind = eKind;
        pclNode->nPosition = nPosition;
        return pclNode;
    }

    /// A SELECT after UNION leaves ORDER BY, LIMIT and the next UNION to the whole union.
    std::unique_ptr<stSelect> xpclSelect(bool bBranch = false) {
        auto pclSelect = std::make_unique<stSelect>();
        pclSelect->bDistinct = bTakeWord("DISTINCT");
        // ALL is what happens anyway, so the word is taken and leaves no trace.
        if (!pclSelect->bDistinct) bTakeWord("ALL");
        if (bTakeWord("TOP")) {
            pclSelect->ePart = stSelect::ePART::Top;
            pclSelect->nPartCount = xnInteger("a count");
            // Only TOP reads PERCENT: after BOTTOM 10 the word is reserved and can begin no
            // column, so it is an error.
            pclSelect->bPercent = bTakeWord("PERCENT");
        } else if (bTakeWord("BOTTOM")) {
            pclSelect->ePart = stSelect::ePART::Bottom;
            pclSelect->nPartCount = xnInteger("a count");
        }
        do {
            stColumn clColumn;
            if (bIsSymbol("*")) {
                clColumn.pclExpression = pclNew(stNode::eNODEKIND::Star, clTake().nPosition);
            } else if (bIsName() && clPeek(1).eType == stToken::eType::Symbol && clPeek(1).sText == "." &&
                       clPeek(2).eType == stToken::eType::Symbol && clPeek(2).sText == "*") {
                // Table.* is recognised by looking three tokens ahead, before the expression rule
                // is tried: that rule would demand an item name after the dot.
                clColumn.pclExpression = pclNew(stNode::eNODEKIND::Star, clPeek().nPosition);
                clColumn.pclExpression->sTable = clTake().sText;
                clTake();
                clTake();
            } else {
                clColumn.pclExpression = xpclExpression();
                // The alias may follow without AS. This is why the clause words are reserved: in
                // SELECT a FROM t, FROM would otherwise be taken as the alias of a.
                if (bTakeWord("AS"))
                    clColumn.sAlias = xsName("a column name");
                else if (bIsName())
                    clColumn.sAlias = clTake().sText;
            }
            pclSelect->aclColumns.push_back(std::move(clColumn));
        } while (bTakeSymbol(","));

        xExpectWord("FROM");
        pclSelect->aclSources.push_back(xclSource(stSource::eJOIN::First));
        // Sources are kept in the order written, each with the join that ties it to those before.
        // A comma needs no ON; every other join must have one.
        while (true) {
            stSource::eJOIN eJoin;
            if (bTakeSymbol(",")) {
                pclSelect->aclSources.push_back(xclSource(stSource::eJOIN::Comma));
                continue;
            }
            // The comma expression makes INNER without JOIN an error, while JOIN alone means the
            // same as INNER JOIN.
            if (bTakeWord("JOIN") || (bTakeWord("INNER") && (xExpectWord("JOIN"), true))) {
                eJoin = stSource::eJOIN::Inner;
            } else if (bIsAnyWord({"LEFT", "RIGHT", "FULL"})) {
                // The kind is read from the current token, so it must be settled before clTake
                // moves on.
                eJoin = bIsWord("LEFT")    ? stSource::eJOIN::Left
                        : bIsWord("RIGHT") ? stSource::eJOIN::Right
                                           : stSource::eJOIN::Full;
                clTake();
                bTakeWord("OUTER");
                xExpectWord("JOIN");
            } else {
                break;
            }
            stSource clSource = xclSource(eJoin);
            xExpectWord("ON");
            clSource.pclOn = xpclExpression();
            pclSelect->aclSources.push_back(std::move(clSource));
        }
        if (bTakeWord("WHERE")) pclSelect->pclWhere = xpclExpression();
        if (bTakeWord("GROUP")) {
            xExpectWord("BY");
            do pclSelect->apclGroupBy.push_back(xpclExpression());
            while (bTakeSymbol(","));
        }
        if (bTakeWord("HAVING")) pclSelect->pclHaving = xpclExpression();
        if (bBranch) return pclSelect;
        // Unions are kept flat on the first SELECT, each with its own ALL: A UNION B UNION ALL C
        // gives A the list (B, false), (C, true).
        while (bTakeWord("UNION")) {
            const bool bAll = bTakeWord("ALL");
            xExpectWord("SELECT");
            pclSelect->aclUnions.emplace_back(xpclSelect(true), bAll);
        }
        xOrderAndLimit(*pclSelect);
        return pclSelect;
    }

    // For a union this fills the first SELECT, whose order and limit then stand for the whole.
    void xOrderAndLimit(stSelect& clSelect) {
        if (bTakeWord("ORDER")) {
            xExpectWord("BY");
            do {
                stOrder clOrder;
                clOrder.pclExpression = xpclExpression();
                if (bTakeWord("DESC"))
                    clOrder.bDescending = true;
                else
                    bTakeWord("ASC");
                clSelect.aclOrderBy.push_back(std::move(clOrder));
            } while (bTakeSymbol(","));
        }
        if (bTakeWord("LIMIT")) {
            // TOP, BOTTOM and LIMIT share ePart and nPartCount, so a second one would overwrite
            // the first.
            if (clSelect.ePart != stSelect::ePART::All)
                xThrowSyntax(clPeek().nPosition, "LIMIT cannot follow TOP or BOTTOM");
            clSelect.ePart = stSelect::ePART::Limit;
            // Whether the first number is an offset or a count is known only after the next token:
            // LIMIT 10, 20 and LIMIT 20 OFFSET 10 both skip 10 and give 20.
            const uint32_t nFirst = xnInteger("a count");
            if (bTakeSymbol(",")) {
                clSelect.nPartOffset = nFirst;
                clSelect.nPartCount = xnInteger("a count");
            } else {
                clSelect.nPartCount = nFirst;
                if (bTakeWord("OFFSET")) clSelect.nPartOffset = xnInteger("an offset");
            }
        }
    }

    stSource xclSource(stSource::eJOIN eJoin) {
        stSource clSource;
        clSource.eJoin = eJoin;
        clSource.sName = xsName("a file name");
        if (bTakeWord("AS"))
            clSource.sAlias = xsName("an alias");
        else if (bIsName())
            clSource.sAlias = clTake().sText;
        // A source without an alias goes by its file name, so readers of the tree can look at
        // sAlias alone.
        if (clSource.sAlias.empty()) clSource.sAlias = clSource.sName;
        return clSource;
    }

    // Expressions, from the loosest binding to the tightest.

    CNodePtr xpclExpression() {
        // Counts one level until this call returns, so that parentheses and function arguments,
        // which come back here, add up.
        const CNesting clNested(*this);
        return xpclOr();
    }

    // Builds the tree leaning left: a OR b OR c becomes Or(Or(a, b), c). Since each side is read
    // by xpclAnd, a OR b AND c becomes Or(a, And(b, c)).
    CNodePtr xpclOr() {
        CNodePtr pclLeft = xpclAnd();
        while (bIsAnyWord({"OR", "OU"})) {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Or, clTake().nPosition);
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclAnd());
            pclLeft = std::move(pclNode);
        }
        return pclLeft;
    }

    // The AND inside a BETWEEN never reaches this loop, because xpclPredicate has already taken
    // it.
    CNodePtr xpclAnd() {
        CNodePtr pclLeft = xpclNot();
        while (bIsAnyWord({"AND", "ET"})) {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::And, clTake().nPosition);
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclNot());
            pclLeft = std::move(pclNode);
        }
        return pclLeft;
    }

    // NOT covers the whole predicate after it: NOT a = 1 is Not(a = 1). It calls itself without
    // passing through xpclExpression, so it counts its own nesting.
    CNodePtr xpclNot() {
        if (bIsAnyWord({"NOT", "NON"})) {
            const CNesting clNested(*this);
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Not, clTake().nPosition);
            pclNode->apclChildren.push_back(xpclNot());
            return pclNode;
        }
        return xpclPredicate();
    }

    CNodePtr xpclPredicate() {
        CNodePtr pclLeft = xpclAdditive();
        // The position kept for these nodes is that of the operator, not of the left side.
        const uint32_t nPosition = clPeek().nPosition;
        static constexpr std::pair<std::string_view, stNode::eOPERATOR> astComparisons[] = {
            {"=", stNode::eOPERATOR::Equal},        {"<>", stNode::eOPERATOR::Different},
            {"!=", stNode::eOPERATOR::Different},   {"<", stNode::eOPERATOR::Less},
            {"<=", stNode::eOPERATOR::LessEqual},   {">", stNode::eOPERATOR::Greater},
            {">=", stNode::eOPERATOR::GreaterEqual}};
        // The order of the table does not matter, since < and <= are already different tokens.
        // Only one comparison is read: in a = b = c the second sign is left over and the caller
        // refuses it.
        for (const auto& [svSymbol, eOp] : astComparisons) {
            if (!bTakeSymbol(svSymbol)) continue;
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Compare, nPosition);
            pclNode->eOp = eOp;
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclAdditive());
            return pclNode;
        }
        if (bTakeAnyWord({"IS", "EST"})) {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::IsNull, nPosition);
            pclNode->bNegated = bTakeAnyWord({"NOT", "NON", "PAS"});
            if (!bTakeAnyWord({"NULL", "NUL"})) xThrowSyntax(clPeek().nPosition, "NULL is expected");
            pclNode->apclChildren.push_back(std::move(pclLeft));
            return pclNode;
        }
        // This NOT stands after the left side, as in a NOT IN (1, 2), and is kept as bNegated on
        // the node. A NOT in front is taken by xpclNot and makes a node of its own.
        const bool bNegated = bTakeAnyWord({"NOT", "NON"});
        CNodePtr pclNode;
        if (bTakeAnyWord({"BETWEEN", "ENTRE"})) {
            pclNode = pclNew(stNode::eNODEKIND::Between, nPosition);
            pclNode->apclChildren.push_back(std::move(pclLeft));
            // The bounds are read by a rule that stops before AND. With xpclExpression, a BETWEEN
            // 1 AND 5 AND b = 2 would lose its first AND to the lower bound. The children are the
            // value, the low bound and the high bound, in that order.
            pclNode->apclChildren.push_back(xpclAdditive());
            if (!bTakeAnyWord({"AND", "ET"})) xThrowSyntax(clPeek().nPosition, "AND is expected");
            pclNode->apclChildren.push_back(xpclAdditive());
        } else if (bTakeAnyWord({"IN", "DANS"})) {
            pclNode = pclNew(stNode::eNODEKIND::In, nPosition);
            pclNode->apclChildren.push_back(std::move(pclLeft));
            xExpectSymbol("(");
            // The tested value is the first child and the list follows: a IN (1, 2) has the
            // children a, 1, 2. An empty list is an error.
            do pclNode->apclChildren.push_back(xpclAdditive());
            while (bTakeSymbol(","));
            xExpectSymbol(")");
        } else if (bTakeAnyWord({"LIKE", "COMME"})) {
            pclNode = pclNew(stNode::eNODEKIND::Like, nPosition);
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclAdditive());
        } else {
            // The NOT is already taken and cannot be given back, so the predicate must follow.
            // Without it the left side is returned as it is, which is how a plain value passes
            // through this level.
            if (bNegated) xThrowSyntax(clPeek().nPosition, "BETWEEN, IN or LIKE is expected");
            return pclLeft;
        }
        pclNode->bNegated = bNegated;
        return pclNode;
    }

    // Adds from the left, so 10 - 4 - 3 is (10 - 4) - 3, that is 3. The sign || has the same rank
    // as + and -.
    CNodePtr xpclAdditive() {
        CNodePtr pclLeft = xpclMultiplicative();
        while (bIsSymbol("+") || bIsSymbol("-") || bIsSymbol("||")) {
            const stToken& clToken = clTake();
            CNodePtr pclNode =
                pclNew(clToken.sText == "||" ? stNode::eNODEKIND::Concatenate : stNode::eNODEKIND::Arithmetic,
                       clToken.nPosition);
            // Read eKind before eOp: a concatenation gets Subtract here too, and only its kind
            // tells it apart.
            pclNode->eOp = clToken.sText == "+" ? stNode::eOPERATOR::Add : stNode::eOPERATOR::Subtract;
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclMultiplicative());
            pclLeft = std::move(pclNode);
        }
        return pclLeft;
    }

    // Sits below xpclAdditive, so that 2 + 3 * 4 becomes Add(2, Multiply(3, 4)). Equal ranks group
    // from the left here as well.
    CNodePtr xpclMultiplicative() {
        CNodePtr pclLeft = xpclUnary();
        while (bIsSymbol("*") || bIsSymbol("/") || bIsSymbol("%")) {
            const stToken& clToken = clTake();
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Arithmetic, clToken.nPosition);
            pclNode->eOp = clToken.sText == "*"   ? stNode::eOPERATOR::Multiply
                           : clToken.sText == "/" ? stNode::eOPERATOR::Divide
                                                  : stNode::eOPERATOR::Modulo;
            pclNode->apclChildren.push_back(std::move(pclLeft));
            pclNode->apclChildren.push_back(xpclUnary());
            pclLeft = std::move(pclNode);
        }
        return pclLeft;
    }

    // A plus sign leaves no node, and a minus becomes a Negate above its operand even for a
    // constant: -5 is Negate(5). Signs may be repeated, hence the nesting count.
    CNodePtr xpclUnary() {
        if (bIsSymbol("-") || bIsSymbol("+")) {
            const CNesting clNested(*this);
            if (bTakeSymbol("+")) return xpclUnary();
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Negate, clTake().nPosition);
            pclNode->apclChildren.push_back(xpclUnary());
            return pclNode;
        }
        return xpclPrimary();
    }

    CNodePtr xpclPrimary() {
        const stToken& clToken = clPeek();
        const uint32_t nPosition = clToken.nPosition;
        switch (clToken.eType) {
        case stToken::eType::Integer: {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Constant, nPosition);
            // strtoll sets errno only when it fails, so an ERANGE left by an earlier call would
            // turn a small number into a real.
            errno = 0;
            const long long llValue = std::strtoll(clToken.sText.c_str(), nullptr, 10);
            // An integer beyond 64 bits becomes a real and not an error. 9223372036854775807 stays
            // an integer; one more does not, even behind a minus, since the sign is applied later.
            if (errno == ERANGE)
                pclNode->clValue.SetR8(std::strtod(clToken.sText.c_str(), nullptr));
            else
                pclNode->clValue.SetI8(llValue);
            clTake();
            return pclNode;
        }
        case stToken::eType::Real: {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Constant, nPosition);
            pclNode->clValue.SetR8(std::strtod(clToken.sText.c_str(), nullptr));
            clTake();
            return pclNode;
        }
        case stToken::eType::Text: {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Constant, nPosition);
            pclNode->clValue.SetText(clToken.sText.c_str());
            clTake();
            return pclNode;
        }
        case stToken::eType::Parameter: {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Parameter, nPosition);
            pclNode->sName = clTake().sText;
            // The list holds each name once without regard to case, in order of first appearance,
            // and that order is the one in which values are given. {Id} followed by {ID} makes one
            // entry spelled Id, while each node keeps its own spelling.
            bool bKnown = false;
            for (const std::string& sName : m_asParameters) bKnown = bKnown || bSameWord(sName, pclNode->sName);
            if (!bKnown) m_asParameters.push_back(pclNode->sName);
            return pclNode;
        }
        default: break;
        }
        // Parentheses leave no node; the shape of the tree already says what they grouped.
        if (bTakeSymbol("(")) {
            CNodePtr pclInner = xpclExpression();
            xExpectSymbol(")");
            return pclInner;
        }
        if (bTakeAnyWord({"NULL", "NUL"})) {
            CNodePtr pclNode = pclNew(stNode::eNODEKIND::Constant, nPosition);
            pclNode->clValue.SetNull();
            return pclNode;
        }
        // MATCH and NULL are reserved, so both must be tried before bIsName, which would refuse
        // them.
        if (bTakeWord("MATCH")) return xpclMatch(nPosition);
        if (!bIsName()) xThrowSyntax(nPosition, "a value, an item or \"(\" is expected");

        // What a name means depends on the token after it: an opening parenthesis makes a
        // function, a dot makes the name a table, and anything else leaves it an item.
        std::string sFirst = clTake().sText;
        if (bIsSymbol("(")) return xpclFunction(std::move(sFirst), nPosition);
        CNodePtr pclNode = pclNew(stNode::eNODEKIND::Column, nPosition);
        if (bTakeSymbol(".")) {
            pclNode->sTable = std::move(sFirst);
            pclNode->sName = xsName("an item name");
        } else {
            pclNode->sName = std::move(sFirst);
        }
        if (bTakeSymbol("[")) {
            pclNode->nElement = static_cast<int>(xnInteger("an element number"));
            // Tab[0] is refused. So is a number above 2147483647, which turns negative in the
            // conversion to int.
            if (pclNode->nElement < 1) xThrowSyntax(nPosition, "elements count from 1");
            xExpectSymbol("]");
        }
        return pclNode;
    }

    CNodePtr xpclFunction(std::string sName, uint32_t nPosition) {
        static constexpr std::string_view asvAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
        bool bAggregate = false;
        for (std::string_view svAggregate : asvAggregates) bAggregate = bAggregate || bSameWord(sName, svAggregate);
        if (!bAggregate) xThrowSyntax(nPosition, "this function is unknown");
        CNodePtr pclNode = pclNew(stNode::eNODEKIND::Aggregate, nPosition);
        // The name is stored in capitals whatever the spelling, so that it can be compared
        // directly, as the test for COUNT does just below.
        for (char& c : sName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        pclNode->sName = std::move(sName);
        xExpectSymbol("(");
        // COUNT(*) is the aggregate without a child; every other one has exactly one.
        if (pclNode->sName == "COUNT" && bTakeSymbol("*")) {
            xExpectSymbol(")");
            return pclNode;
        }
        // On an aggregate bNegated means DISTINCT, not a negation.
        pclNode->bNegated = bTakeWord("DISTINCT");
        pclNode->apclChildren.push_back(xpclExpression());
        xExpectSymbol(")");
        return pclNode;
    }

    // The children are the words first, then the items: MATCH(a, b) AGAINST('x') has the children
    // x, a, b. The first place is held by a null until the words are read, since they come last in
    // the text.
    CNodePtr xpclMatch(uint32_t nPosition) {
        CNodePtr pclNode = pclNew(stNode::eNODEKIND::Match, nPosition);
        pclNode->apclChildren.push_back(nullptr);  // the words, read last
        xExpectSymbol("(");
        do {
            CNodePtr pclColumn = xpclPrimary();
            // xpclPrimary also accepts constants and parentheses, so the kind is tested once the
            // node is made.
            if (pclColumn->eKind != stNode::eNODEKIND::Column)
                xThrowSyntax(pclColumn->nPosition, "an item is expected");
            pclNode->apclChildren.push_back(std::move(pclColumn));
        } while (bTakeSymbol(","));
        xExpectSymbol(")");
        xExpectWord("AGAINST");
        xExpectSymbol("(");
        if (clPeek().eType == stToken::eType::Text || clPeek().eType == stToken::eType::Parameter) {
            // Read through xpclPrimary so that a parameter given as the words is entered in the
            // statement's list as well.
            pclNode->apclChildren[0] = xpclPrimary();
        } else {
            xThrowSyntax(clPeek().nPosition, "the words to search are expected as a text");
        }
        xExpectSymbol(")");
        return pclNode;
    }

    /// Each level of nesting takes room on the stack, so a text may only nest so deep.
    static constexpr uint32_t MaxNesting = 200;
    // Holds one level for the life of a local object, so that each return and each exception gives
    // it back. When the constructor throws it has not counted yet, and its destructor does not
    // run, so the count stays even. With 200 levels open, the next one fails.
    class CNesting {
    public:
        explicit CNesting(CParser& clParser) : m_clParser(clParser) {
            if (m_clParser.m_nNesting == MaxNesting)
                xThrowSyntax(m_clParser.clPeek().nPosition, "the text nests too deeply");
            ++m_clParser.m_nNesting;
        }
        CNesting(const CNesting&) = delete;
        CNesting& operator=(const CNesting&) = delete;
        ~CNesting() { --m_clParser.m_nNesting; }

    private:
        CParser& m_clParser;
    };

    // Never empty and never changed after construction; references to its tokens are held while
    // parsing goes on.
    std::vector<stToken> m_aclTokens;
    std::size_t m_nNext = 0;
    uint32_t m_nNesting = 0;
    std::vector<std::string> m_asParameters;
};

}  // namespace

std::unique_ptr<stStatement> xpclParseStatement(std::string_view svText) {
    return CParser(svText).xpclStatement();
}

// The result is null when the text holds no condition.
CNodePtr xpclParseCondition(std::string_view svText) {
    return CParser(svText).xpclCondition();
}

// Puts a literal in place of each {Name} and copies all the rest unchanged, blanks and comments
// included. Braces inside texts, quoted names and comments are not parameters: with 5 for p, a =
// {p} -- {q} becomes a = 5 -- {q}. The function is called for each occurrence, in the order of the
// text.
std::string xsReplaceParameters(std::string_view svText,
                                const std::function<std::string(const std::string&)>& fnLiteral) {
    std::string sResult;
    std::size_t i = 0;
    // Copies up to and with the closing character, as the tokenizer reads it.
    const auto xCopyClosed = [&](char cClose, bool bDoubledStays, const char* pszWhat) {
        const std::size_t nStart = i;
        for (++i;; ++i) {
            if (i >= svText.size()) xThrowSyntax(static_cast<uint32_t>(nStart + 1), pszWhat);
            if (svText[i] != cClose) continue;
            // Inside a text a doubled quote belongs to the content, and both characters are
            // copied. Quoted names pass false, because the tokenizer ends them at the first
            // closing quote.
            if (bDoubledStays && i + 1 < svText.size() && svText[i + 1] == cClose) {
                ++i;
                continue;
            }
            break;
        }
        // Steps past the closing character, so that it is copied too and is not taken for a new
        // opening one.
        ++i;
        sResult.append(svText.substr(nStart, i - nStart));
    };
    while (i < svText.size()) {
        const char c = svText[i];
        if (c == '\'') {
            xCopyClosed('\'', true, "a text is not closed");
        } else if (c == '"' || c == '`') {
            xCopyClosed(c, false, "a quoted name is not closed");
        } else if (c == '-' && i + 1 < svText.size() && svText[i + 1] == '-') {
            // A comment on the last line has no line end; find then gives npos, and min brings it
            // back to the size of the text.
            const std::size_t nEnd = std::min(svText.find('\n', i), svText.size());
            sResult.append(svText.substr(i, nEnd - i));
            i = nEnd;
        } else if (c == '{') {
            const std::size_t nEnd = svText.find('}', i + 1);
            if (nEnd == std::string_view::npos) xThrowSyntax(static_cast<uint32_t>(i + 1), "a parameter is not closed");
            const std::string sName(svText.substr(i + 1, nEnd - i - 1));
            if (sName.empty()) xThrowSyntax(static_cast<uint32_t>(i + 1), "a parameter has no name");
            // The literal goes straight to the result and is not scanned again, so braces inside a
            // value stay as they are.
            sResult += fnLiteral(sName);
            i = nEnd + 1;
        } else {
            sResult += c;
            ++i;
        }
    }
    return sResult;
}

// Undoes what the tokenizer does to a text: l'an becomes 'l''an', which reads back as l'an. An
// empty value gives two quotes, that is an empty text and not a null.
std::string sQuotedText(std::string_view svValue) {
    std::string sQuoted = "'";
    for (const char c : svValue) {
        if (c == '\'') sQuoted += '\'';
        sQuoted += c;
    }
    return sQuoted + "'";
}
