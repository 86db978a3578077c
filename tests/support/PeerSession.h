/*
 * Sets up client sessions against a scripted peer. The fixture owns the manager and publishes it
 * in the global gpclVXManager while a test runs; pclDescribe prepares a session, and pclOpen opens
 * it as well. abyContentOf copies the uncoded content of a buffer, so that a test can compare it.
 */
#pragma once

#include <gtest/gtest.h>

#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXManager.h"
#include "support/ScriptedPeer.h"
#include "support/ThrownError.h"

/// An engine manager, and sessions on scripted peers that belong to no context.
class CPeerSessionTest : public testing::Test {
protected:
    CPeerSessionTest() { gpclVXManager = m_pclManager.get(); }
    ~CPeerSessionTest() override {
        // The manager is destroyed while the global still points to it. The global is cleared
        // after that, so that no dangling pointer is left for the next test.
        m_pclManager.reset();
        gpclVXManager = nullptr;
    }

    static CRef<CNAVXConnection> pclDescribe(const char* pszSource, const char* pszExtendedInfo = "",
                                             const char* pszPassword = CScriptedPeer::pszPassword) {
        return MakeRef<CNAVXConnection>(
            nullptr,
            CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
                "ann", pszPassword, pszSource, "shop", "TavrinClientServeurVX", eACCESS::ReadWrite, pszExtendedInfo, 0),
            false);
    }

    static CRef<CNAVXConnection> pclOpen(const CScriptedPeer& clPeer, const char* pszExtendedInfo = "") {
        CRef<CNAVXConnection> pclSession = pclDescribe(clPeer.pszAddress(), pszExtendedInfo);
        pclSession->xOpen(nullptr);
        return pclSession;
    }

    std::unique_ptr<CVXManager> m_pclManager = std::make_unique<CVXManager>();
};

inline Bytes abyContentOf(CRZBuffer& clBuffer) {
    const uint32_t dwSize = clBuffer.dwGetUncodedSize();
    return {clBuffer.pbyGetUncodedBuffer(), clBuffer.pbyGetUncodedBuffer() + dwSize};
}
