#pragma once

#include "base/WinTypes.h"

/// The progress of a long operation.
class IGaugeControl {
public:
    /// Sets everything, and moves to the minimum.
    virtual void Init(HWND hGauge, unsigned nMin, unsigned nMax, double dStep) = 0;
    virtual void SetGauge(HWND hGauge) = 0;
    virtual void SetMin(unsigned nMin) = 0;
    virtual void SetMax(unsigned nMax) = 0;
    virtual void SetStep(double dStep) = 0;
    /// Does nothing when the whole part of the value is `nValue` already.
    virtual void Move(unsigned nValue) = 0;
    /// Advances by one step, even past the maximum.
    virtual void Increase() = 0;
    /// Advances within the bounds, and refreshes only on reaching another step.
    virtual void Increase(double dAmount) = 0;
    virtual void RefreshValue() = 0;
    virtual void RefreshAll() = 0;
    virtual HWND hGetGauge() const = 0;
    virtual double dGetStep() const = 0;
    virtual unsigned nGetMin() const = 0;
    virtual unsigned nGetMax() const = 0;
    virtual double dGetCurrentValue() const = 0;
    virtual void SetCurrentValue(double dValue) = 0;
    virtual ~IGaugeControl() = default;
};

/// A gauge that keeps its values and draws nothing.
class CGaugeControl : public IGaugeControl {
public:
    CGaugeControl() = default;
    CGaugeControl(HWND hGauge, unsigned nMin, unsigned nMax, double dStep);

    void Init(HWND hGauge, unsigned nMin, unsigned nMax, double dStep) override;
    void SetGauge(HWND hGauge) override { m_hGauge = hGauge; }
    void SetMin(unsigned nMin) override { m_nMin = nMin; }
    void SetMax(unsigned nMax) override { m_nMax = nMax; }
    void SetStep(double dStep) override { m_dStep = dStep; }
    void Move(unsigned nValue) override;
    void Increase() override;
    void Increase(double dAmount) override;
    void RefreshValue() override {}
    void RefreshAll() override { RefreshValue(); }
    HWND hGetGauge() const override { return m_hGauge; }
    double dGetStep() const override { return m_dStep; }
    unsigned nGetMin() const override { return m_nMin; }
    unsigned nGetMax() const override { return m_nMax; }
    double dGetCurrentValue() const override { return m_dValue; }
    void SetCurrentValue(double dValue) override;

private:
    HWND m_hGauge = nullptr;
    double m_dStep = 1.0;
    unsigned m_nMin = 0;
    unsigned m_nMax = 100;
    double m_dValue = 0;
};
