#include "base/WinDrawing.h"

#include <utility>

#include "base/Ref.h"
#include "host/LibShop.h"

namespace {

constexpr int32_t MainInterface = 1;
constexpr int32_t ImageLibrary = 25;
constexpr int32_t ServiceVersion = 2;
constexpr int32_t ServiceCompatSince = 1;

/// Not a CRef: by the time that statics are destroyed, the service's library may be gone.
IXGDI* gpiService = nullptr;

IXGDIObject* piObjectOf(void* hObject) {
    return gpiService ? static_cast<IXGDIObject*>(hObject) : nullptr;
}

IXDC* piDCOf(HDC hDC) {
    return static_cast<IXDC*>(piObjectOf(hDC));
}

void* hHandleOf(IXGDIObject* piObject) {
    return piObject ? piObject->hGetHandle() : nullptr;
}

template <class TResult, class... Parameters, class... Args>
TResult Forward(HDC hDC, TResult (IXDC::*pfOperation)(Parameters...), Args... args) {
    IXDC* piDC = piDCOf(hDC);
    return piDC ? (piDC->*pfOperation)(args...) : TResult{};
}

}  // namespace

bool XGDI_bQueryInterface(ILibShop* piShop, CXError* pclError) {
    if (!gpiService && piShop) {
        const auto piMain = CRef<IMainIMG>::Adopt(static_cast<IMainIMG*>(piShop->pGetVersionedInterface(
            MainInterface, ImageLibrary, ServiceVersion, ServiceCompatSince, "MainIMG", nVardexLibrary, pclError)));
        if (piMain) XGDI_SetInterface(piMain->piGetXGDI());
    }
    return gpiService != nullptr;
}

IXGDI* XGDI_piGetInterface() {
    return CRef<IXGDI>::Share(gpiService).pclDetach();
}

void XGDI_SetInterface(IXGDI* piService) {
    if (piService) piService->dwAddRef();
    if (IXGDI* piFormer = std::exchange(gpiService, piService)) piFormer->dwRelease();
}

void XGDI_TermInterface() {
    XGDI_SetInterface(nullptr);
}

HDC GetDC(HWND /*hWindow*/) {
    if (!gpiService) return nullptr;
    return static_cast<HDC>(hHandleOf(CRef<IXDC>::Share(gpiService->piGetScreenDC()).pclDetach()));
}

bool ReleaseDC(HWND /*hWindow*/, HDC hDC) {
    IXDC* piDC = piDCOf(hDC);
    return !hDC || (piDC && piDC->dwRelease() != 0);
}

bool DeleteDC(HDC hDC) {
    IXDC* piDC = piDCOf(hDC);
    return piDC && piDC->dwRelease() == 0;
}

HDC CreateCompatibleDC(HDC hModel) {
    if (!gpiService) return nullptr;
    auto piDC = CRef<IXDC>::Adopt(gpiService->piNewMemoryDC());
    if (!piDC || !piDC->bCreateCompatible(hModel ? piDCOf(hModel) : gpiService->piGetScreenDC())) return nullptr;
    return static_cast<HDC>(hHandleOf(piDC.pclDetach()));
}

HGDIOBJ CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight) {
    if (!gpiService) return nullptr;
    auto piBitmap = CRef<IXBitmap>::Adopt(gpiService->piNewBitmap());
    if (!piBitmap || !piBitmap->bCreateCompatible(piDCOf(hDC), nWidth, nHeight)) return nullptr;
    return hHandleOf(piBitmap.pclDetach());
}

HGDIOBJ CreateFontIndirectA(const LOGFONTA* pstFont) {
    return gpiService ? hHandleOf(gpiService->piNewFont(pstFont)) : nullptr;
}

bool DeleteObject(HGDIOBJ hObject) {
    IXGDIObject* piObject = piObjectOf(hObject);
    if (piObject) piObject->dwRelease();
    return piObject != nullptr;
}

HGDIOBJ SelectObject(HDC hDC, HGDIOBJ hObject) {
    return hHandleOf(Forward(hDC, &IXDC::piSelectObject, piObjectOf(hObject)));
}

uint32_t SetBkColor(HDC hDC, uint32_t dwColour) {
    return Forward(hDC, &IXDC::dwSetBkColor, dwColour);
}

uint32_t SetTextAlign(HDC hDC, uint32_t dwAlignment) {
    return Forward(hDC, &IXDC::dwSetTextAlign, dwAlignment);
}

bool GetTextMetricsA(HDC hDC, TEXTMETRICA* pstMetrics) {
    return Forward(hDC, &IXDC::bGetTextMetrics, pstMetrics);
}

bool GetTextExtentExPointA(HDC hDC, const char* pText, int nLength, int nMaxExtent, int* pnFit, int* pnExtents,
                           SIZE* pstSize) {
    return Forward(hDC, &IXDC::bGetTextExtentExPoint, pText, nLength, nMaxExtent, pnFit, pnExtents, pstSize);
}

bool GetTextExtentPoint32A(HDC hDC, const char* pText, int nLength, SIZE* pstSize) {
    return Forward(hDC, &IXDC::bGetTextExtentPoint, pText, nLength, pstSize);
}

bool GetTextExtentPointA(HDC hDC, const char* pText, int nLength, SIZE* pstSize) {
    return GetTextExtentPoint32A(hDC, pText, nLength, pstSize);
}

uint32_t GetOutlineTextMetrics(HDC hDC, uint32_t dwSize, OUTLINETEXTMETRICA* pstMetrics) {
    return Forward(hDC, &IXDC::dwGetOutlineTextMetrics, dwSize, pstMetrics);
}

uint32_t GetFontData(HDC hDC, uint32_t dwTable, uint32_t dwOffset, void* pOut, uint32_t dwSize) {
    return Forward(hDC, &IXDC::dwGetFontData, dwTable, dwOffset, pOut, dwSize);
}

int GetTextFaceA(HDC hDC, int nSize, char* pszOut) {
    return Forward(hDC, &IXDC::nGetTextFace, nSize, pszOut);
}
