#include "ImageService.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <string>

#include "base/SimpleBuffer.h"
#include "host/XGDI.h"
#include "host/XImage.h"

namespace vm {

namespace {

/// Lives as long as the machine's library: the counts only say who holds it.
class CImageService final : public IMainIMG, public IXGDI, public IXImage {
public:
    uint32_t dwAddRef() override { return ++m_dwReferences; }
    uint32_t dwRelease() override { return --m_dwReferences; }

    IXGDI* piGetXGDI() override { return this; }

    // There is no screen, and so nothing to draw with.
    IXDC* piGetScreenDC() override { return nullptr; }
    IXGDIObject* piNewFont(const LOGFONTA*) override { return nullptr; }
    IXDC* piNewMemoryDC() override { return nullptr; }
    IXBitmap* piNewBitmap() override { return nullptr; }
    IXImage* piGetImage() override { return this; }

    bool bMakeThumbnail(const void* pImage, uint32_t dwSize, uint32_t dwMaxWidth, uint32_t dwMaxHeight,
                        CSimpleBuffer* pclThumbnail) override;

private:
    std::atomic<uint32_t> m_dwReferences = 0;
};

struct stFreeImage {
    void operator()(unsigned char* pbyPixels) const { stbi_image_free(pbyPixels); }
};

/// The size that fits the bounds with the image's proportions; an image that fits already keeps its own. A bound of
/// 0 does not bound.
std::pair<int, int> FittedSize(int nWidth, int nHeight, uint32_t dwMaxWidth, uint32_t dwMaxHeight) {
    double dScale = 1;
    if (dwMaxWidth) dScale = std::min(dScale, static_cast<double>(dwMaxWidth) / nWidth);
    if (dwMaxHeight) dScale = std::min(dScale, static_cast<double>(dwMaxHeight) / nHeight);
    return {std::max(1, static_cast<int>(nWidth * dScale)), std::max(1, static_cast<int>(nHeight * dScale))};
}

void AppendTo(void* pContext, void* pData, int nSize) {
    auto& sBytes = *static_cast<std::string*>(pContext);
    sBytes.append(static_cast<const char*>(pData), static_cast<size_t>(nSize));
}

bool CImageService::bMakeThumbnail(const void* pImage, uint32_t dwSize, uint32_t dwMaxWidth, uint32_t dwMaxHeight,
                                   CSimpleBuffer* pclThumbnail) {
    if (!pImage || !pclThumbnail || dwSize == 0 || dwSize > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return false;
    int nWidth = 0, nHeight = 0, nChannels = 0;
    const std::unique_ptr<unsigned char, stFreeImage> pbyPixels(stbi_load_from_memory(
        static_cast<const unsigned char*>(pImage), static_cast<int>(dwSize), &nWidth, &nHeight, &nChannels, 0));
    if (!pbyPixels || nWidth <= 0 || nHeight <= 0) return false;

    const auto [nNewWidth, nNewHeight] = FittedSize(nWidth, nHeight, dwMaxWidth, dwMaxHeight);
    std::basic_string<unsigned char> abyScaled(static_cast<size_t>(nNewWidth) * nNewHeight * nChannels, 0);
    if (!stbir_resize_uint8(pbyPixels.get(), nWidth, nHeight, 0, abyScaled.data(), nNewWidth, nNewHeight, 0, nChannels))
        return false;
    std::string sPng;
    if (!stbi_write_png_to_func(AppendTo, &sPng, nNewWidth, nNewHeight, nChannels, abyScaled.data(), 0)) return false;
    pclThumbnail->CopyBuffer(sPng.data(), static_cast<uint32_t>(sPng.size()));
    return true;
}

}  // namespace

IMainIMG* piImageService() {
    static CImageService s_clService;
    s_clService.dwAddRef();
    return &s_clService;
}

}  // namespace vm
