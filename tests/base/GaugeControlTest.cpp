/*
 * Counts calls of an overridden RefreshValue while a gauge from 0 to 10 moves: going from 3 to 3.5
 * brings no second refresh, reaching 4.5 does, and steps of 50 either way stop at the bounds.
 */
#include <gtest/gtest.h>

#include "base/GaugeControl.h"

TEST(GaugeControlTest, RefreshesOnlyOnANewStepAndStaysWithinItsBounds) {
    struct CCountingGauge : CGaugeControl {
        using CGaugeControl::CGaugeControl;
        void RefreshValue() override { ++nRefreshes; }
        int nRefreshes = 0;
    } clGauge(nullptr, 0, 10, 2);

    clGauge.Move(3);
    clGauge.Increase(0.5);
    clGauge.Move(3);
    EXPECT_EQ(clGauge.dGetCurrentValue(), 3.5);
    EXPECT_EQ(clGauge.nRefreshes, 1);
    clGauge.Increase(1);
    EXPECT_EQ(clGauge.nRefreshes, 2);
    clGauge.Increase(50);
    EXPECT_EQ(clGauge.dGetCurrentValue(), 10);
    clGauge.Increase(-50);
    EXPECT_EQ(clGauge.dGetCurrentValue(), 0);
}
