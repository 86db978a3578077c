// The host's drawing and image service.
#pragma once

#include <cstdint>

struct HDC__;
struct SIZE;

// Records whose content is a matter between the service and whoever draws.
struct LOGFONTA;
struct TEXTMETRICA;
struct OUTLINETEXTMETRICA;

class IXImage;

/// The root of the service's objects. Both operations return the new count.
class IXGDIUnknown {
public:
    virtual uint32_t dwAddRef() = 0;
    virtual uint32_t dwRelease() = 0;

protected:
    ~IXGDIUnknown() = default;
};

/// A font, a bitmap or a device context.
class IXGDIObject : public IXGDIUnknown {
public:
    /// Must be the address of this IXGDIObject: that is how a handle leads back to its object.
    virtual void* hGetHandle() = 0;

protected:
    ~IXGDIObject() = default;
};

class IXDC : public IXGDIObject {
public:
    virtual bool bCreateCompatible(IXDC* piModel) = 0;
    /// Returns the object that this one replaces, or null; no reference changes hands.
    virtual IXGDIObject* piSelectObject(IXGDIObject* piObject) = 0;
    virtual uint32_t dwSetBkColor(uint32_t dwColour) = 0;
    virtual bool bGetTextMetrics(TEXTMETRICA* pstMetrics) = 0;
    virtual bool bGetTextExtentExPoint(const char* pText, int nLength, int nMaxExtent, int* pnFit, int* pnExtents,
                                       SIZE* pstSize) = 0;
    virtual bool bGetTextExtentPoint(const char* pText, int nLength, SIZE* pstSize) = 0;
    virtual uint32_t dwSetTextAlign(uint32_t dwAlignment) = 0;
    virtual uint32_t dwGetOutlineTextMetrics(uint32_t dwSize, OUTLINETEXTMETRICA* pstMetrics) = 0;
    virtual uint32_t dwGetFontData(uint32_t dwTable, uint32_t dwOffset, void* pOut, uint32_t dwSize) = 0;
    virtual int nGetTextFace(int nSize, char* pszOut) = 0;

protected:
    ~IXDC() = default;
};

class IXBitmap : public IXGDIObject {
public:
    virtual bool bCreateCompatible(IXDC* piDC, int nWidth, int nHeight) = 0;

protected:
    ~IXBitmap() = default;
};

/// The `piNew` operations give the caller one reference, the `piGet` ones none. Each may answer null.
class IXGDI : public IXGDIUnknown {
public:
    virtual IXDC* piGetScreenDC() = 0;
    virtual IXGDIObject* piNewFont(const LOGFONTA* pstFont) = 0;
    virtual IXDC* piNewMemoryDC() = 0;
    virtual IXBitmap* piNewBitmap() = 0;
    /// The object that makes the thumbnails of image memos.
    virtual IXImage* piGetImage() = 0;

protected:
    ~IXGDI() = default;
};

/// What the registry gives under the name "MainIMG", and the image library's `pclQueryIMGFactory` too, each with one
/// reference for the caller.
class IMainIMG : public IXGDIUnknown {
public:
    /// Gives no reference; the service outlives this object.
    virtual IXGDI* piGetXGDI() = 0;

protected:
    ~IMainIMG() = default;
};
