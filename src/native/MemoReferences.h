// The memo references of an SQL text: {RZMemoBinaire('file')} or {RZMemoBinaire('name', 'kind')}, by which a
// program hands the content of a file or of an item to a statement as a parameter.
#pragma once

#include <cstdint>
#include <string>

/// What a memo reference names.
namespace memoref {
inline constexpr int32_t BinaryFile = 0;
inline constexpr int32_t Item = 1;      ///< "Champ" or "Field"
inline constexpr int32_t TextFile = 2;  ///< "FichierTexte" or "TextFile"
inline constexpr int32_t TextItem = 3;  ///< "ChampTexte" or "TextField"
inline constexpr int32_t nMax = 256;    ///< further references are ignored
}  // namespace memoref

struct _stMEMOBINAIRE {
    int32_t nKind = 0;
    int32_t nStart = 0;   ///< offset of its opening brace in the SQL text
    int32_t nLength = 0;  ///< up to and including its closing brace
    std::string sText;    ///< the file or item name, whole
};

struct _stFINDMEMOBINAIRE {
    int32_t nReserved = 0;
    int32_t nCount = 0;
    _stMEMOBINAIRE astMemo[memoref::nMax];
};

/// A cleared record, or null when it cannot be allocated.
_stFINDMEMOBINAIRE* RZMS_Alloc();
void RZMS_Free(_stFINDMEMOBINAIRE* pstRecord);
/// Replaces the record's references with those of the text, and returns their number.
int32_t RZMS_Scan(_stFINDMEMOBINAIRE* pstRecord, const char* pszSQL);
/// False for an index outside the references. Copies at most nSize - 1 bytes of the name.
bool RZMS_GetMemoInfo(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, char* pszBuffer, int32_t nSize,
                      int32_t* pnKind);
/// The whole name, or null for an index outside the references.
const char* RZMS_pszGetMemoName(const _stFINDMEMOBINAIRE* pstRecord, int32_t nIndex, int32_t* pnKind);
/// Replaces the span of a reference in `pszSQL`, a buffer of `nSize` bytes, and moves the later references. False,
/// with the text unchanged, for an index outside the references or a result that would not fit.
bool RZMS_ReplaceMemo(_stFINDMEMOBINAIRE* pstRecord, char* pszSQL, int32_t nIndex, const char* pszReplacement,
                      int32_t nSize);

/// Bounded copies: at most nSize - 1 bytes and a terminator. True when nothing was cut.
bool StrCpyChk(char* pszOut, const char* pszIn, int32_t nSize);
bool StrnCpyChk(char* pszOut, const char* pszIn, int32_t nCount, int32_t nSize);
