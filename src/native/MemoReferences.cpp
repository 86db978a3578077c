/*
 * Finds the memo references of an SQL text by running the scanner with a few token forms, then
 * lets the caller read their names and replace them one by one. During a scan one callback keeps
 * the strings of a form as they pass, and a second turns the completed form into an entry of the
 * record. The entries hold offsets into the scanned text, so replacements must be made in that
 * same text, and each one shifts the entries after it. The record owns the names.
 */
#include "native/MemoReferences.h"

#include <cstring>
#include <new>

#include "base/StringFunctions.h"
#include "native/SQLScanner.h"

namespace {

// A match of this form adds no entry: bFormToken ignores its tokens and bForm only clears the kept
// strings.
constexpr int32_t anIntegerForm[] = {token::Integer, token::EndOfForm};
constexpr int32_t anFileForm[] = {token::OpenBrace,        token::Keyword,    token::OpenParenthesis, token::String,
                                  token::CloseParenthesis, token::CloseBrace, token::EndOfForm};
constexpr int32_t anNamedForm[] = {token::OpenBrace,        token::Keyword,    token::OpenParenthesis,
                                   token::String,           token::Comma,      token::String,
                                   token::CloseParenthesis, token::CloseBrace, token::EndOfForm};
const int32_t* const gapnForms[] = {anIntegerForm, anFileForm, anNamedForm};

// The values are indexes into gapnForms and must follow its order.
enum eFORM : int32_t { IntegerForm = 0, FileForm = 1, NamedForm = 2 };

struct stSCAN {
    _stFINDMEMOBINAIRE* pstRecord;
    std::string sFirst;
    std::string sSecond;
};

/// A string token without its quotes, each doubled quote taken for one.
std::string sStringOf(const char* pszText, int32_t nStart, int32_t nEnd) {
    const char cQuote = pszText[nStart];
    std::string sValue;
    // nStart is on the opening quote and nEnd one past the closing one. The token 'it''s' yields
    // it's, since the character after an inner quote is skipped as its double.
    for (int32_t i = nStart + 1; i < nEnd - 1; ++i) {
        sValue += pszText[i];
        if (pszText[i] == cQuote) ++i;
    }
    return sValue;
}

int32_t nKindOfWord(const std::string& sWord) {
    struct stWORD {
        const char* pszWord;
        int32_t nKind;
    };
    static constexpr stWORD astWords[] = {{"Champ", memoref::Item},
                                          {"Field", memoref::Item},
                                          {"ChampTexte", memoref::TextItem},
                                          {"TextField", memoref::TextItem},
                                          {"FichierTexte", memoref::TextFile},
                                          {"TextFile", memoref::TextFile}};
    for (const stWORD& stWord : astWords)
        if (STR_nUpCompare(sWord.c_str(), stWord.pszWord) == 0) return stWord.nKind;
    // An unknown or empty word is no error; the reference then counts as a binary file.
    return memoref::BinaryFile;
}

// Positions count the tokens of a form from 0: in anNamedForm the first string is at 3 and the
// second at 5.
bool bFormToken(void* pContext, const char* pszText, int32_t, int32_t nStart, int32_t nEnd, int32_t nKind,
                int32_t nForm, int32_t nPosition) {
    auto* pstScan = static_cast<stSCAN*>(pContext);
    if (nKind != token::String || nForm == IntegerForm) return true;
    // Both forms run side by side over the first string; only the named form reaches the second.
    if (nPosition == 3)
        pstScan->sFirst = sStringOf(pszText, nStart, nEnd);
    else
        pstScan->sSecond = sStringOf(pszText, nStart, nEnd);
    return true;
}

void AddOneMemo(_stFINDMEMOBINAIRE* pstRecord, int32_t nStart, int32_t nEnd, int32_t nKind, std::string sText) {
    // Past 256 entries a reference is dropped silently, and RZMS_Scan then returns 256.
    if (pstRecord->nCount >= memoref::nMax) return;
    _stMEMOBINAIRE& stMemo = pstRecord->astMemo[pstRecord->nCount++];
    stMemo.nKind = nKind;
    stMemo.nStart = nStart;
    // nEnd is exclusive: a reference from 10 to 35 has length 25, closing brace included.
    stMemo.nLength = nEnd - nStart;
    stMemo.sText = std::move(sText);
}

bool bForm(void* pContext, const char*, int32_t, int32_t nStart, int32_t nEnd, int32_t nForm) {
    auto* pstScan = static_cast<stSCAN*>(pContext);
    if (nForm == FileForm)
        AddOneMemo(pstScan->pstRecord, nStart, nEnd, memoref::BinaryFile, std::move(pstScan->sFirst));
    else if (nForm == NamedForm)
        AddOneMemo(pstScan->pstRecord, nStart, nEnd, nKindOfWord(pstScan->sSecond), std::move(pstScan->sFirst));
    // A moved-from string has no specified value, and a kind word left here could be taken for
    // that of the next reference.
    pstScan->sFirst.clear();
    pstScan->sSecond.clear();
    return true;
}

void FreeMemo(_stFINDMEMOBINAIRE* pstRecord) {
    // Assigning fresh entries releases the names. Those from nCount on are still in their initial
    // state, so they need no reset.
    for (int32_t i = 0; i < pstRecord->nCount; ++i) pstRecord->astMemo[i] = _stMEMOBINAIRE{};
    pstRecord->nCount = 0;
}

}  // namespace

bool StrnCpyChk(char* pszOut, const char* pszIn, int32_t nCount, int32_t nSize) {
    if (nSize <= 0) return false;
    // Ten bytes into a buffer of 5 copy 4 and a terminator, and the result is false. With a size
    // of 0 or less nothing is written, not even the terminator.
    const int32_t nCopied = nCount < nSize - 1 ? nCount : nSize - 1;
    memcpy(pszOut, pszIn, static_cast<size_t>(nCopied));
    pszOut[nCopied] = '\0';
    return nCopied == nCount;
}

bool StrCpyChk(char* pszOut, const char* pszIn, int32_t nSize) {
    return StrnCpyChk(pszOut, pszIn, static_cast<int32_t>(strlen(pszIn)), nSize);
}

_stFINDMEMOBINAIRE* RZMS_Alloc() {
    return new (std::nothrow) _stFINDMEMOBINAIRE();
}

void RZMS_Free(_stFINDMEMOBINAIRE* pstRecord) {
    delete pstRecord;
}

int32_t RZMS_Scan(_stFINDMEMOBINAIRE* pstRecord, const char* pszSQL) {
    if (!pstRecord) return 0;
    // Cleared before the text is tested, so a null text leaves an empty record and not the
    // previous references.
    FreeMemo(pstRecord);
    if (!pszSQL) return 0;
    stSCAN stScan{pstRecord, {}, {}};
    stSCANCALLBACKS stCallbacks;
    stCallbacks.pfnFormToken = &bFormToken;
    stCallbacks.pfnForm = &bForm;
    // The 3 is the number of forms in gapnForms and has to change with it.
    LookForKnownForms(&stScan, pszSQL, static_cast<int32_t>(strlen(pszSQL)), gapnForms, 3, stCallbacks);
    return pstRecord->nCount;
}

// The pointer goes into the record and ends with the next scan or RZMS_Free. On a null return
// *pnKind is untouched.
const char* RZMS_pszGetMemoName(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, int32_t* pnKind) {
    if (!pstRecord || nIndex < 0 || nIndex >= pstRecord->nCount) return nullptr;
    if (pnKind) *pnKind = pstRecord->astMemo[nIndex].nKind;
    return pstRecord->astMemo[nIndex].sText.c_str();
}

bool RZMS_GetMemoInfo(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, char* pszBuffer, int32_t nSize,
                      int32_t* pnKind) {
    const char* pszName = RZMS_pszGetMemoName(pstRecord, nIndex, pnKind);
    if (!pszName) return false;
    // A name cut to fit still returns true; RZMS_pszGetMemoName gives the whole one.
    StrCpyChk(pszBuffer, pszName, nSize);
    return true;
}

bool RZMS_ReplaceMemo(_stFINDMEMOBINAIRE* pstRecord, char* pszSQL, int32_t nIndex, const char* pszReplacement,
                      int32_t nSize) {
    if (!pstRecord || nIndex < 0 || nIndex >= pstRecord->nCount) return false;
    _stMEMOBINAIRE& stMemo = pstRecord->astMemo[nIndex];
    const int32_t nText = static_cast<int32_t>(strlen(pszSQL));
    const int32_t nNew = static_cast<int32_t>(strlen(pszReplacement));
    // Refuses a text that has become shorter than the recorded span.
    if (stMemo.nStart + stMemo.nLength > nText) return false;
    const int32_t nDifference = nNew - stMemo.nLength;
    // The terminator needs a byte too: replacing 25 bytes by 1 in a text of 40 leaves 16, which
    // needs nSize to be at least 17.
    if (nText + nDifference > nSize - 1) return false;
    char* pTail = pszSQL + stMemo.nStart + stMemo.nLength;
    // The tail moves before the replacement is written, because a longer replacement would
    // overwrite it. The ranges may overlap, hence memmove, and the extra byte is the terminator.
    memmove(pTail + nDifference, pTail, strlen(pTail) + 1);
    memcpy(pszSQL + stMemo.nStart, pszReplacement, static_cast<size_t>(nNew));
    // The entry now spans the replacement, so the same index can be replaced again; its name and
    // kind stay.
    stMemo.nLength = nNew;
    // Relies on the entries being in text order. With a difference of -24, a reference at 50 moves
    // to 26.
    for (int32_t i = nIndex + 1; i < pstRecord->nCount; ++i) pstRecord->astMemo[i].nStart += nDifference;
    return true;
}
