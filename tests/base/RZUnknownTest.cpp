/*
 * Checks the reference count of CRZUnknown through CCounted, which adds one to an outside counter
 * in its destructor. The counter is held by reference and therefore has to outlive the objects.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"

namespace {

struct CCounted : CRZUnknown {
    explicit CCounted(std::atomic<int>& nDestroyed) : m_nDestroyed(nDestroyed) {}
    ~CCounted() override { ++m_nDestroyed; }

    std::atomic<int>& m_nDestroyed;
    CRef<CCounted> m_pclChild;
};

TEST(RZUnknown, LastReleaseDestroysTheObjectAndWhatItHolds) {
    std::atomic<int> nDestroyed = 0;
    auto* pclObject = new CCounted(nDestroyed);
    pclObject->m_pclChild = CRef<CCounted>::Share(new CCounted(nDestroyed));
    pclObject->dwAddRef();
    pclObject->dwAddRef();
    // A copy starts with a count of its own at 0, not 2. The temporary's end adds one to
    // nDestroyed, hence the reset below.
    EXPECT_EQ(CCounted(*pclObject).dwGetRefCount(), 0u);
    nDestroyed = 0;

    EXPECT_EQ(pclObject->dwRelease(), 1u);
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(pclObject->dwRelease(), 0u);
    EXPECT_EQ(nDestroyed, 2);
}

TEST(RZUnknown, ReleaseOfAnObjectThatNobodyHoldsLeavesItAlive) {
    std::atomic<int> nDestroyed = 0;
    CCounted clObject(nDestroyed);
    EXPECT_EQ(clObject.dwRelease(), UINT32_MAX);
    EXPECT_EQ(nDestroyed, 0);
}

TEST(RZUnknown, ConcurrentHoldersDestroyItOnce) {
    std::atomic<int> nDestroyed = 0;
    {
        // Declared before pclObject, so the test's own reference goes first and the joins come
        // after it. The last release can thus fall to one of the threads.
        std::vector<std::jthread> aThreads;
        const auto pclObject = CRef<CCounted>::Share(new CCounted(nDestroyed));
        for (int i = 0; i < 4; ++i)
            aThreads.emplace_back([pclObject] {
                for (int n = 0; n < 20000; ++n) CRef<CCounted>(pclObject).Reset();
            });
    }
    EXPECT_EQ(nDestroyed, 1);
}

}  // namespace
