// INI files. Sections and keys match without regard to case; a line that begins with ':' is a comment; a value
// keeps its trailing blanks and its quotes. Nothing is cached and nothing is locked.
//
// A name that begins with neither "/" nor "./" is READ in the user's home directory but WRITTEN in the current one:
// give a full path to read back what you write.
#pragma once

/// Copies the value, or else the default, cut to fit, and returns the length copied. A null or empty section lists
/// the sections, a null or empty key the keys of the section, each followed by CR LF.
unsigned GetPrivateProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                                 unsigned nSize, const char* pszFile);
/// The same, except that an empty name stands for the section "[]", as it does for the two functions below.
unsigned nReadProfileSection(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                             unsigned nSize, const char* pszFile);
/// 0 for a value that does not begin with a number.
int GetPrivateProfileInt(const char* pszSection, const char* pszKey, int nDefault, const char* pszFile);
/// A null value removes the key, a null key the section. False when the file cannot be created or written.
bool WritePrivateProfileString(const char* pszSection, const char* pszKey, const char* pszValue, const char* pszFile);

/// The path of the user's own profile, into MAX_PATH + 1 bytes. False for a user without a home directory.
bool bGetNVKCONFPath(char* pszPath);

// The same operations on the user's own profile.
unsigned GetProfileString(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                          unsigned nSize);
int GetProfileInt(const char* pszSection, const char* pszKey, int nDefault);
bool WriteProfileString(const char* pszSection, const char* pszKey, const char* pszValue);
