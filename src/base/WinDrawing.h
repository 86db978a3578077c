// Drawing under its Windows names. The engine has no window system: what measures or makes something is forwarded to
// the host's service, and answers 0 without one; what would only draw does nothing.
#pragma once

#include <cstdint>

#include "base/WinTypes.h"
#include "host/XGDI.h"

class CXError;
class ILibShop;

// The service is bound once, before other threads use it.

/// Takes the service from the registry unless one is held, and tells whether one is.
bool XGDI_bQueryInterface(ILibShop* piShop, CXError* pclError);
/// With one reference for the caller; null when none is held.
IXGDI* XGDI_piGetInterface();
/// Takes a reference of its own.
void XGDI_SetInterface(IXGDI* piService);
void XGDI_TermInterface();

/// The screen's device context, whatever the window.
HDC GetDC(HWND hWindow);
/// True when the device context lives on, and for null.
bool ReleaseDC(HWND hWindow, HDC hDC);
/// True when the device context is gone.
bool DeleteDC(HDC hDC);
/// Null stands for the screen.
HDC CreateCompatibleDC(HDC hModel);
HGDIOBJ CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight);
HGDIOBJ CreateFontIndirectA(const LOGFONTA* pstFont);
bool DeleteObject(HGDIOBJ hObject);
/// Returns the object that this one replaces.
HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject);

uint32_t SetBkColor(HDC hDC, uint32_t dwColour);
uint32_t SetTextAlign(HDC hDC, uint32_t dwAlignment);
bool GetTextMetricsA(HDC hDC, TEXTMETRICA* pstMetrics);
bool GetTextExtentExPointA(HDC hDC, const char* pText, int nLength, int nMaxExtent, int* pnFit, int* pnExtents,
                           SIZE* pstSize);
bool GetTextExtentPoint32A(HDC hDC, const char* pText, int nLength, SIZE* pstSize);
bool GetTextExtentPointA(HDC hDC, const char* pText, int nLength, SIZE* pstSize);
uint32_t GetOutlineTextMetrics(HDC hDC, uint32_t dwSize, OUTLINETEXTMETRICA* pstMetrics);
uint32_t GetFontData(HDC hDC, uint32_t dwTable, uint32_t dwOffset, void* pOut, uint32_t dwSize);
int GetTextFaceA(HDC hDC, int nSize, char* pszOut);

/// The only mapping mode: one unit is one pixel.
inline constexpr int MM_TEXT = 1;
inline bool SetMapMode(HDC, int nMode) {
    return nMode == MM_TEXT;
}
inline bool ExtTextOutA(HDC, int, int, unsigned, const RECT*, const char*, unsigned, const int*) {
    return true;
}

// clang-format off
inline uint32_t GetSysColor(int) { return 0; }
inline HGDIOBJ CreatePen(int, int, uint32_t) { return nullptr; }
inline HGDIOBJ CreateSolidBrush(uint32_t) { return nullptr; }
inline HGDIOBJ GetStockObject(int) { return nullptr; }
inline int GetObjectA(HGDIOBJ, int, void*) { return 0; }
inline int SetBkMode(HDC, int) { return 0; }
inline uint32_t SetTextColor(HDC, uint32_t) { return 0; }
inline int FillRect(HDC, const RECT*, HGDIOBJ) { return 0; }
inline int DrawTextA(HDC, const char*, int, RECT*, unsigned) { return 0; }
inline bool MoveToEx(HDC, int, int, POINT*) { return false; }
inline bool LineTo(HDC, int, int) { return false; }
inline bool Ellipse(HDC, int, int, int, int) { return false; }
inline bool Polygon(HDC, const POINT*, int) { return false; }
inline bool RoundRect(HDC, int, int, int, int, int, int) { return false; }
// clang-format on
