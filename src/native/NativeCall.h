#pragma once

#include "host/NADriver.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXContext.h"
#include "native/NativeError.h"
#include "storage/VXManager.h"

/// The driver of a connection and a context to give it, for the time of one request. Throws when the driver does not
/// load.
class CNativeCall {
public:
    CNativeCall(CNAVXConnectionDescription* pclConnection, uint32_t nContext, uint32_t dwAccess = 0)
        : m_pclConnection(pclConnection),
          m_piDriver(gpclVXManager->xpiGetDriver(pclConnection->eGetProvider())),
          m_pclContext(MakeRef<CNAVXContext>(nContext, dwAccess)) {}

    INADriver* operator->() const { return m_piDriver.get(); }
    INAContext* piGetContext() const { return m_pclContext.get(); }

    /// Throws the driver's error when it has refused.
    void xCheck(bool bDone) const {
        if (!bDone) CNativeError::xThrowNativeError(m_piDriver->piGetLastError(m_pclConnection), m_pclConnection);
    }

private:
    CNAVXConnectionDescription* const m_pclConnection;
    const CDriverRef m_piDriver;
    const CRef<CNAVXContext> m_pclContext;
};
