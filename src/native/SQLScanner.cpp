/*
 * Cuts a text into tokens and follows several known sequences of token kinds through it at once.
 * LookForKnownForms asks GetNextToken for the token after the previous one's end, shows it to the
 * callbacks, and moves one progress counter per form forward or back to its start. When a form is
 * reported, the counters go back to zero together, so reported forms share no token. Progress is
 * kept in local arrays, and a new call starts afresh.
 */
#include "native/SQLScanner.h"

#include <string_view>

#include "base/StringFunctions.h"

namespace {

// A byte that is not listed here, other than the terminator, belongs to a word: a_b is one token,
// while a.b gives three.
constexpr std::string_view svNotInWords = " !\"%&'()*+,-./:;=?[]{}|";

}  // namespace

bool IsAlphaNum(char c) {
    return c != '\0' && svNotInWords.find(c) == std::string_view::npos;
}

int32_t OldGetTokenKeywordID(void*, const char* pszText, int32_t, int32_t nStart, int32_t nEnd) {
    constexpr std::string_view svKeyword = "RZMemoBinaire";
    const int32_t nWord = nEnd - nStart;
    // The comparison below covers nWord bytes, so without this test a mere beginning such as
    // RZMemo would match too.
    if (nWord != static_cast<int32_t>(svKeyword.size())) return 0;
    return STR_nNCompare(pszText + nStart, svKeyword.data(), nWord, strmode::IgnoreCase) == 0 ? token::Keyword : 0;
}

bool GetNextToken(const char* pszText, int32_t nLength, int32_t nPos, int32_t* pnStart, int32_t* pnEnd, int32_t* pnKind,
                  const stSCANCALLBACKS& stCallbacks, void* pContext) {
    while (nPos < nLength && pszText[nPos] == ' ') ++nPos;
    if (nPos >= nLength || pszText[nPos] == '\0') return false;
    *pnStart = nPos;
    const char c = pszText[nPos];
    if (IsAlphaNum(c)) {
        int32_t nEnd = nPos;
        while (nEnd < nLength && IsAlphaNum(pszText[nEnd])) ++nEnd;
        *pnEnd = nEnd;
        auto* pfnKeyword = stCallbacks.pfnKeyword ? stCallbacks.pfnKeyword : &OldGetTokenKeywordID;
        *pnKind = pfnKeyword(pContext, pszText, nLength, nPos, nEnd);
        // A word that is no keyword is an Integer when it has digits alone: 42 is one, 4a is
        // Other.
        if (*pnKind == 0) {
            *pnKind = token::Integer;
            for (int32_t i = nPos; i < nEnd; ++i)
                if (pszText[i] < '0' || pszText[i] > '9') *pnKind = token::Other;
        }
        return true;
    }
    if (c == '\'' || c == '"') {
        // A doubled quote stands for one and does not end the string.
        for (int32_t i = nPos + 1; i < nLength && pszText[i] != '\0'; ++i) {
            if (pszText[i] != c) continue;
            // In 'it''s' the quote at 3 is followed by another, so the search goes on at 5, and
            // the quote at 6 sets the end to 7.
            if (i + 1 < nLength && pszText[i + 1] == c) {
                ++i;
                continue;
            }
            *pnEnd = i + 1;
            *pnKind = token::String;
            return true;
        }
        return false;
    }
    *pnEnd = nPos + 1;
    switch (c) {
    case '(': *pnKind = token::OpenParenthesis; break;
    case ')': *pnKind = token::CloseParenthesis; break;
    case ',': *pnKind = token::Comma; break;
    case '{': *pnKind = token::OpenBrace; break;
    case '}': *pnKind = token::CloseBrace; break;
    default: *pnKind = token::Other; break;
    }
    return true;
}

void LookForKnownForms(void* pContext, const char* pszText, int32_t nLength, const int32_t* const* ppnForms,
                       int32_t nForms, const stSCANCALLBACKS& stCallbacks) {
    if (!pszText) return;
    if (nForms > nMaxForms) nForms = nMaxForms;
    int32_t anProgress[nMaxForms] = {};
    int32_t anFormStart[nMaxForms] = {};
    int32_t nPos = 0;
    int32_t nStart = 0;
    int32_t nEnd = 0;
    int32_t nKind = 0;
    while (GetNextToken(pszText, nLength, nPos, &nStart, &nEnd, &nKind, stCallbacks, pContext)) {
        if (nEnd <= nPos) break;
        nPos = nEnd;
        if (stCallbacks.pfnAnyToken) stCallbacks.pfnAnyToken(pContext, pszText, nLength, nStart, nEnd, nKind);
        int32_t nCompleted = -1;
        for (int32_t nForm = 0; nForm < nForms; ++nForm) {
            const int32_t* pnForm = ppnForms[nForm];
            // A token that breaks a form may still begin it again.
            for (bool bFromStart : {false, true}) {
                // With the form {Keyword, OpenParenthesis}, a second Keyword fails at place 1 and
                // is tried again at place 0, so a parenthesis after it still completes the form.
                if (bFromStart && anProgress[nForm] == 0) break;
                if (bFromStart) anProgress[nForm] = 0;
                const int32_t nAt = anProgress[nForm];
                if (pnForm[nAt] == nKind &&
                    (!stCallbacks.pfnFormToken ||
                     stCallbacks.pfnFormToken(pContext, pszText, nLength, nStart, nEnd, nKind, nForm, nAt))) {
                    if (nAt == 0) anFormStart[nForm] = nStart;
                    ++anProgress[nForm];
                    break;
                }
            }
            // Of the forms that end on this token the longest is kept, and on a tie the first in
            // the array.
            if (pnForm[anProgress[nForm]] == token::EndOfForm &&
                (nCompleted < 0 || anProgress[nForm] > anProgress[nCompleted]))
                nCompleted = nForm;
        }
        if (nCompleted < 0) continue;
        bool bOvertaken = false;
        // A longer form still under way wins over a shorter completed one: with three tokens
        // matched out of five, it sends a completed form of two back to its start, unreported.
        for (int32_t nForm = 0; nForm < nForms; ++nForm)
            if (nForm != nCompleted && ppnForms[nForm][anProgress[nForm]] != token::EndOfForm &&
                anProgress[nForm] > anProgress[nCompleted])
                bOvertaken = true;
        if (bOvertaken) {
            anProgress[nCompleted] = 0;
            continue;
        }
        const int32_t nFormStart = anFormStart[nCompleted];
        for (int32_t nForm = 0; nForm < nForms; ++nForm) anProgress[nForm] = 0;
        if (stCallbacks.pfnForm && !stCallbacks.pfnForm(pContext, pszText, nLength, nFormStart, nEnd, nCompleted))
            break;
    }
}
