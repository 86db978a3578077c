// Windows-1252 characters and small operations on C strings, under their Windows names.
#pragma once

#include <cstddef>

bool LinuxIsCharAlphaNumericA(char c);
inline bool bEmule_IsCharAlphaNumericA(char c) {
    return LinuxIsCharAlphaNumericA(c);
}

/// The case of one character.
char cEmule_CharUpper(char c);
char cEmule_CharLower(char c);

/// Maps a string in place and returns it. A pointer below 0x10000 stands for one character, as does the result.
char* nEmule_CharUpperA(char* psz);
char* nEmule_CharLowerA(char* psz);

/// Overwrite the characters before the terminator: all of them, or at most `nCount`. Null is accepted.
char* _strset(char* psz, int c);
char* _strnset(char* psz, int c, size_t nCount);

/// Joins directory, name and extension, adding the "/" and "." that they lack; each may be null. Without a name
/// there is no extension either. `pszOut` must hold the three and 3 more bytes. The drive is ignored.
void makepath(char* pszOut, const char* pszDrive, const char* pszDir, const char* pszName, const char* pszExt);
