// A small scanner that cuts an SQL text into tokens and recognises known sequences of token kinds in it.
#pragma once

#include <cstdint>

/// The kinds of token.
namespace token {
inline constexpr int32_t Other = 0;  ///< a word, or one other character
inline constexpr int32_t Keyword = 1;
inline constexpr int32_t OpenParenthesis = 2;
inline constexpr int32_t CloseParenthesis = 3;
inline constexpr int32_t OpenBrace = 4;
inline constexpr int32_t CloseBrace = 5;
inline constexpr int32_t Integer = 6;
inline constexpr int32_t String = 7;
inline constexpr int32_t Comma = 8;
inline constexpr int32_t EndOfForm = -1;  ///< ends the array of a known form
}  // namespace token

/// The callbacks of LookForKnownForms. Offsets are in the text; an end is one past the last byte. Any may be null.
struct stSCANCALLBACKS {
    /// The kind of a word: token::Keyword, or 0 for an ordinary word. Null takes OldGetTokenKeywordID.
    int32_t (*pfnKeyword)(void* pContext, const char* pszText, int32_t nLength, int32_t nStart, int32_t nEnd) = nullptr;
    void (*pfnAnyToken)(void* pContext, const char* pszText, int32_t nLength, int32_t nStart, int32_t nEnd,
                        int32_t nKind) = nullptr;
    /// Whether the token at `nPosition` of form `nForm` is accepted there.
    bool (*pfnFormToken)(void* pContext, const char* pszText, int32_t nLength, int32_t nStart, int32_t nEnd,
                         int32_t nKind, int32_t nForm, int32_t nPosition) = nullptr;
    /// A completed form; false stops the scan.
    bool (*pfnForm)(void* pContext, const char* pszText, int32_t nLength, int32_t nStart, int32_t nEnd,
                    int32_t nForm) = nullptr;
};

/// Scans `nLength` bytes of `pszText` for the forms, each an array of token kinds ended by token::EndOfForm. At most
/// nMaxForms forms are followed; the others are ignored.
void LookForKnownForms(void* pContext, const char* pszText, int32_t nLength, const int32_t* const* ppnForms,
                       int32_t nForms, const stSCANCALLBACKS& stCallbacks);

inline constexpr int32_t nMaxForms = 10;

/// The default keyword function: 1 for the word "RZMemoBinaire" in any case, else 0.
int32_t OldGetTokenKeywordID(void* pContext, const char* pszText, int32_t nLength, int32_t nStart, int32_t nEnd);
/// Whether a byte may be part of a word.
bool IsAlphaNum(char c);
/// The next token from `nPos`: false at the end of the text, or for a string left open. `*pnStart` and `*pnEnd` give
/// its bytes; `*pnKind` its kind.
bool GetNextToken(const char* pszText, int32_t nLength, int32_t nPos, int32_t* pnStart, int32_t* pnEnd, int32_t* pnKind,
                  const stSCANCALLBACKS& stCallbacks, void* pContext);
