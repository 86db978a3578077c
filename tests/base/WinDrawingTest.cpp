#include <gtest/gtest.h>

#include "base/WinDrawing.h"

namespace {

template <class TInterface>
struct CCounted : TInterface {
    uint32_t dwAddRef() override { return ++dwReferences; }
    uint32_t dwRelease() override { return --dwReferences; }
    uint32_t dwReferences = 0;
};

struct CBitmap : CCounted<IXBitmap> {
    void* hGetHandle() override { return static_cast<IXGDIObject*>(this); }
    bool bCreateCompatible(IXDC*, int nWidth, int) override { return nWidth > 0; }
};

struct CService : CCounted<IXGDI> {
    IXDC* piGetScreenDC() override { return nullptr; }
    IXGDIObject* piNewFont(const LOGFONTA*) override { return nullptr; }
    IXDC* piNewMemoryDC() override { return nullptr; }
    IXImage* piGetImage() override { return nullptr; }
    IXBitmap* piNewBitmap() override {
        clBitmap.dwAddRef();
        return &clBitmap;
    }
    CBitmap clBitmap;
};

TEST(WinDrawingTest, BalancesReferencesAndAnswersZeroWithoutAService) {
    CService clService;
    XGDI_SetInterface(&clService);
    XGDI_SetInterface(&clService);
    EXPECT_EQ(XGDI_piGetInterface()->dwRelease(), 1U);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 1), nullptr);
    EXPECT_TRUE(DeleteObject(CreateCompatibleBitmap(nullptr, 1, 1)));
    EXPECT_EQ(clService.clBitmap.dwReferences, 0U);
    XGDI_TermInterface();
    EXPECT_EQ(clService.dwReferences, 0U);

    EXPECT_EQ(XGDI_piGetInterface(), nullptr);
    EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
    EXPECT_EQ(SetBkColor(GetDC(nullptr), 1), 0U);
}

}  // namespace
