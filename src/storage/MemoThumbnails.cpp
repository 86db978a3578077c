#include <algorithm>

#include "base/SimpleBuffer.h"
#include "host/XImage.h"
#include "items/Item.h"
#include "storage/Memo.h"
#include "storage/VXManager.h"
#include "values/Any.h"

CMemoVXBinary::CMemoVXBinary(const CItem* pclItem) {
    __TakeWanted(pclItem);
}

void CMemoVXBinary::__TakeWanted(const CItem* pclItem) {
    if (!pclItem || !pclItem->bThumbnail() || !m_astWanted.empty()) return;
    for (uint32_t i = 0; i < pclItem->nGetNumThumbnailType(); ++i) {
        _stTHUMBNAILTYPE stType;
        pclItem->GetThumbnailType(i, &stType);
        if (stType.eKind != eTHUMBNAILTYPE::None) m_astWanted.push_back({stType.wMaxWidth, stType.wMaxHeight, {}});
    }
}

// A memo is stored all the same when it is no image, or the host has no image service.
void CMemoVXBinary::_vxMakeThumbnails() {
    if (m_astWanted.empty() || !m_stInfo.astThumbnails.empty() || !gpclVXManager) return;
    IXImage* piImage = gpclVXManager->piGetImage();
    if (!piImage || xdwGetSize() == 0) return;
    std::vector<stThumbnail> astMade = m_astWanted;
    for (stThumbnail& stMade : astMade) {
        CSimpleBuffer clImage;
        if (!piImage->bMakeThumbnail(xpbyGetBuf(), xdwGetSize(), stMade.wWidth, stMade.wHeight, &clImage)) return;
        stMade.abyImage.assign(clImage.pGetBuffer(), clImage.pGetBuffer() + clImage.dwLng());
    }
    m_stInfo.astThumbnails = std::move(astMade);
}

bool CMemoVXBinary::bGetThumb(const CItem* pclItem, int nKind, int nIndex, CAny* pclValue, uint32_t dwWidth,
                              uint32_t dwHeight, int) {
    _xLoadInfo();
    __TakeWanted(pclItem);
    _vxMakeThumbnails();
    const std::vector<stThumbnail>& astHeld = m_stInfo.astThumbnails;
    if (nKind == thumb::Count) {
        pclValue->SetI4(static_cast<int32_t>(astHeld.size()));
        return true;
    }
    auto itChosen = nIndex >= 0 && nIndex < std::ssize(astHeld) ? astHeld.begin() + nIndex : astHeld.end();
    if (nKind == thumb::BestFit) {
        // The smallest that need not be enlarged, else the largest.
        itChosen = std::ranges::min_element(astHeld, {}, [&](const stThumbnail& stHeld) {
            const int64_t llArea = int64_t{stHeld.wWidth} * stHeld.wHeight;
            return stHeld.wWidth >= dwWidth && stHeld.wHeight >= dwHeight ? llArea : INT64_MAX - llArea;
        });
    }
    if (itChosen == astHeld.end())
        pclValue->SetBinary("", 0);
    else if (nKind == thumb::Generation)
        pclValue->SetText((std::to_string(itChosen->wWidth) + '\t' + std::to_string(itChosen->wHeight)).c_str());
    else
        pclValue->SetBinary(itChosen->abyImage.data(), static_cast<uint32_t>(itChosen->abyImage.size()));
    return itChosen != astHeld.end();
}

void CMemoVXBinary::xCopyThumb(const CMemo* pclSource) {
    const auto* pclBinary = dynamic_cast<const CMemoVXBinary*>(pclSource);
    if (!pclBinary) return;
    _xLoadInfo();
    m_stInfo.astThumbnails = pclBinary->m_stInfo.astThumbnails;
    m_bThumbnailsLoaded = true;
}

void CMemoVXBinary::SetThumbnail(std::span<const uint8_t> abyImage) {
    m_stInfo.astThumbnails.clear();
    if (!abyImage.empty()) m_stInfo.astThumbnails.push_back({0, 0, {abyImage.begin(), abyImage.end()}});
    m_bThumbnailsLoaded = true;
}
