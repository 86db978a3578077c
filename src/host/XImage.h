#pragma once

#include <cstdint>

class CSimpleBuffer;

/// The part of the host's image service that the engine uses. Any thread may call it.
class IXImage {
public:
    /// Scales the image in those bytes down to fit the bounds, and gives it as the bytes of an image file. False when
    /// they hold no image that the service knows.
    virtual bool bMakeThumbnail(const void* pImage, uint32_t dwSize, uint32_t dwMaxWidth, uint32_t dwMaxHeight,
                                CSimpleBuffer* pclThumbnail) = 0;

protected:
    ~IXImage() = default;
};
