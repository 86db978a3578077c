#pragma once

#include "base/DualRefCount.h"
#include "host/NAContext.h"

/// The two numbers under which a driver finds its own state for a call. A new one has no reference, and it ends when
/// both the engine's count and the drivers' count are back to 0.
class CNAVXContext final : public INAContext {
public:
    explicit CNAVXContext(uint32_t dwContext = 0, uint32_t dwAccess = 0)
        : m_dwContext(dwContext), m_dwAccess(dwAccess) {}

    int32_t nGetVersion() override { return 2; }
    int32_t nGetCompatSince() override { return 2; }
    void ExternalAddRef() override { m_clReferences.ExternalAddRef(); }
    int32_t nExternalRelease() override {
        return static_cast<int32_t>(__dwEndIfLast(m_clReferences.stReleaseExternal()));
    }
    uint32_t dwGetAccessId() const override { return m_dwAccess; }
    uint32_t dwGetContextId() const override { return m_dwContext; }
    void SetContextId(uint32_t dwContext) { m_dwContext = dwContext; }
    void SetAccessId(uint32_t dwAccess) { m_dwAccess = dwAccess; }

    virtual ~CNAVXContext() = default;
    virtual uint32_t dwRelease() { return __dwEndIfLast(m_clReferences.stReleaseInternal()); }
    void dwAddRef() { m_clReferences.AddRef(); }

private:
    uint32_t __dwEndIfLast(CDualRefCount::stRelease stReleased) {
        if (stReleased.bLast) delete this;
        return stReleased.dwCount;
    }

    CDualRefCount m_clReferences;
    uint32_t m_dwContext;
    uint32_t m_dwAccess;
};
