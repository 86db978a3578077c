// Message formatting and the console's message box, under their Windows names.
#pragma once

#include "base/WinTypes.h"

/// `pOut` is really a `char**`, which receives a block of at least `nSize` bytes to be given to free.
inline constexpr unsigned FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;
inline constexpr unsigned FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
inline constexpr unsigned FORMAT_MESSAGE_FROM_STRING = 0x400;
/// The source is the system's text for the current errno.
inline constexpr unsigned FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
/// `pArgs` is an array of pointer-sized words.
inline constexpr unsigned FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;

/// Formats a text with the inserts %1 to %99, each a text unless a C format follows it ("%2!d!"). Arguments are
/// integers, pointers and doubles; without FORMAT_MESSAGE_ARGUMENT_ARRAY, `pArgs` is the address of a local va_list.
/// Returns the length of what was stored, which is always terminated. The two identifiers are ignored.
unsigned FormatMessageWin(unsigned nFlags, const void* pSource, unsigned nMessageId, unsigned nLanguageId, char* pOut,
                          unsigned nSize, void** pArgs);

/// Formats as printf does. `pArgs` is null or the address of a local va_list (not of a va_list parameter, which is
/// a pointer already: va_copy it first). Returns the whole formatted length, 0 on failure.
unsigned FormatMessageA(unsigned nFlags, const void* pSource, unsigned nMessageId, unsigned nLanguageId, char* pOut,
                        unsigned nSize, void** pArgs);

inline constexpr unsigned MB_OK = 0;
inline constexpr unsigned MB_OKCANCEL = 1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 2;
inline constexpr unsigned MB_YESNOCANCEL = 3;
inline constexpr unsigned MB_YESNO = 4;
inline constexpr unsigned MB_RETRYCANCEL = 5;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

/// Asks on the standard error stream and reads the answer from the standard input. Returns a button.
int MessageBox(HWND hWindow, const char* pszText, const char* pszCaption, unsigned nType);
int MessageBoxW(HWND hWindow, const wchar_t* pwszText, const char* pszCaption, unsigned nType);

/// Writes to the standard error stream, without a line end.
void OutputDebugString(const char* pszText);
