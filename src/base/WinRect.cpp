#include "base/WinRect.h"

#include <algorithm>
#include <cstdlib>

namespace {

RECT stOverlap(const RECT& stA, const RECT& stB) {
    return {std::max(stA.left, stB.left), std::max(stA.top, stB.top), std::min(stA.right, stB.right),
            std::min(stA.bottom, stB.bottom)};
}

/// Stores the rectangle, or an empty one.
bool bStoreIf(bool bKeep, RECT* pstOut, RECT stRect) {
    *pstOut = bKeep ? stRect : RECT{};
    return bKeep;
}

}  // namespace

bool SetRect(RECT* pstRect, int nLeft, int nTop, int nRight, int nBottom) {
    *pstRect = {nLeft, nTop, nRight, nBottom};
    return true;
}

bool SetRectEmpty(RECT* pstRect) {
    return SetRect(pstRect, 0, 0, 0, 0);
}

bool CopyRect(RECT* pstOut, const RECT* pstRect) {
    *pstOut = *pstRect;
    return true;
}

bool OffsetRect(RECT* pstRect, int nDx, int nDy) {
    return SetRect(pstRect, pstRect->left + nDx, pstRect->top + nDy, pstRect->right + nDx, pstRect->bottom + nDy);
}

bool InflateRect(RECT* pstRect, int nDx, int nDy) {
    return SetRect(pstRect, pstRect->left - nDx, pstRect->top - nDy, pstRect->right + nDx, pstRect->bottom + nDy);
}

bool IsRectEmpty(const RECT* pstRect) {
    return pstRect->left >= pstRect->right || pstRect->top >= pstRect->bottom;
}

bool EqualRect(const RECT* pstA, const RECT* pstB) {
    return pstA->left == pstB->left && pstA->top == pstB->top && pstA->right == pstB->right &&
           pstA->bottom == pstB->bottom;
}

bool PtInRect(const RECT* pstRect, POINT stPoint) {
    return stPoint.x >= pstRect->left && stPoint.x < pstRect->right && stPoint.y >= pstRect->top &&
           stPoint.y < pstRect->bottom;
}

bool IntersectRect(RECT* pstOut, const RECT* pstA, const RECT* pstB) {
    const bool bMeet = pstA->left <= pstB->right && pstB->left <= pstA->right && pstA->top <= pstB->bottom &&
                       pstB->top <= pstA->bottom;
    return bStoreIf(bMeet, pstOut, stOverlap(*pstA, *pstB));
}

bool bEmule_IntersectRect(RECT* pstOut, const RECT* pstA, const RECT* pstB) {
    const RECT stCommon = stOverlap(*pstA, *pstB);
    return bStoreIf(!IsRectEmpty(&stCommon), pstOut, stCommon);
}

bool UnionRect(RECT* pstOut, const RECT* pstA, const RECT* pstB) {
    if (IsRectEmpty(pstA)) return bStoreIf(!IsRectEmpty(pstB), pstOut, *pstB);
    if (IsRectEmpty(pstB)) return CopyRect(pstOut, pstA);
    return SetRect(pstOut, std::min(pstA->left, pstB->left), std::min(pstA->top, pstB->top),
                   std::max(pstA->right, pstB->right), std::max(pstA->bottom, pstB->bottom));
}

bool SubtractRect(RECT* pstOut, const RECT* pstA, const RECT* pstB) {
    RECT stLeft = *pstA;
    RECT stCut{};
    if (!bEmule_IntersectRect(&stCut, pstA, pstB)) return bStoreIf(!IsRectEmpty(pstA), pstOut, stLeft);
    if (EqualRect(&stCut, pstA)) return bStoreIf(false, pstOut, stLeft);

    if (stCut.top == stLeft.top && stCut.bottom == stLeft.bottom) {
        if (stCut.left == stLeft.left)
            stLeft.left = stCut.right;
        else if (stCut.right == stLeft.right)
            stLeft.right = stCut.left;
    } else if (stCut.left == stLeft.left && stCut.right == stLeft.right) {
        if (stCut.top == stLeft.top)
            stLeft.top = stCut.bottom;
        else if (stCut.bottom == stLeft.bottom)
            stLeft.bottom = stCut.top;
    }
    return CopyRect(pstOut, &stLeft);
}

int MulDiv(int nNumber, int nFactor, int nDivisor) {
    if (nDivisor == 0) return -1;
    const int64_t llProduct = int64_t{nNumber} * nFactor;
    const int64_t llHalf = std::abs(int64_t{nDivisor}) / 2;
    const int64_t llResult = (llProduct < 0 ? llProduct - llHalf : llProduct + llHalf) / nDivisor;
    return llResult < INT32_MIN || llResult > INT32_MAX ? -1 : static_cast<int>(llResult);
}
