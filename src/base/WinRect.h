// Rectangle and scaling arithmetic under its Windows names. An output may be one of the inputs.
#pragma once

#include "base/WinTypes.h"

bool SetRect(RECT* pstRect, int nLeft, int nTop, int nRight, int nBottom);
bool SetRectEmpty(RECT* pstRect);
bool CopyRect(RECT* pstOut, const RECT* pstRect);
bool OffsetRect(RECT* pstRect, int nDx, int nDy);
bool InflateRect(RECT* pstRect, int nDx, int nDy);

bool IsRectEmpty(const RECT* pstRect);
bool EqualRect(const RECT* pstA, const RECT* pstB);
bool PtInRect(const RECT* pstRect, POINT stPoint);

/// Rectangles that only touch do intersect, in an empty rectangle.
bool IntersectRect(RECT* pstOut, const RECT* pstA, const RECT* pstB);
/// Ignores an empty rectangle; false when both are.
bool UnionRect(RECT* pstOut, const RECT* pstA, const RECT* pstB);
/// Takes `pstB` from `pstA` where a rectangle remains; false when nothing does.
bool SubtractRect(RECT* pstOut, const RECT* pstA, const RECT* pstB);

/// True only when the rectangles share a point.
bool bEmule_IntersectRect(RECT* pstOut, const RECT* pstA, const RECT* pstB);
inline bool bEmule_IsRectEmpty(const RECT* pstRect) {
    return IsRectEmpty(pstRect);
}
inline bool bEmule_OffsetRect(RECT* pstRect, int nDx, int nDy) {
    return OffsetRect(pstRect, nDx, nDy);
}

/// Rounds half away from zero; -1 when `nDivisor` is 0 or the result does not fit.
int MulDiv(int nNumber, int nFactor, int nDivisor);
