#include "base/GaugeControl.h"

#include <algorithm>
#include <cmath>

CGaugeControl::CGaugeControl(HWND hGauge, unsigned nMin, unsigned nMax, double dStep)
    : m_hGauge(hGauge), m_dStep(dStep), m_nMin(nMin), m_nMax(nMax), m_dValue(nMin) {}

void CGaugeControl::Init(HWND hGauge, unsigned nMin, unsigned nMax, double dStep) {
    SetGauge(hGauge);
    SetMin(nMin);
    SetMax(nMax);
    SetStep(dStep);
    Move(nMin);
}

void CGaugeControl::Move(unsigned nValue) {
    if (std::trunc(m_dValue) != nValue) {
        m_dValue = nValue;
        RefreshValue();
    }
}

void CGaugeControl::SetCurrentValue(double dValue) {
    if (dValue != m_dValue) {
        m_dValue = dValue;
        RefreshValue();
    }
}

void CGaugeControl::Increase() {
    if (m_dStep != 0) {
        m_dValue += m_dStep;
        RefreshValue();
    }
}

void CGaugeControl::Increase(double dAmount) {
    const double dBefore = m_dValue;
    m_dValue += dAmount;
    m_dValue = m_dValue < m_nMin ? m_nMin : std::min<double>(m_dValue, m_nMax);
    if (m_dStep != 0 && std::trunc(m_dValue / m_dStep) != std::trunc(dBefore / m_dStep)) RefreshValue();
}
