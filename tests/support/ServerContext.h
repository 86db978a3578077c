#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "context/Context.h"
#include "storage/VXManager.h"
#include "support/ScriptedPeer.h"
#include "tablemanager/TableManager.h"

/// A context of its own engine manager, and connections of that context to scripted peers.
class CServerContextTest : public testing::Test {
protected:
    CServerContextTest() {
        gpclVXManager = &m_clEngine;
        m_clEngine.bInit();
        m_pclContext = m_clEngine.xpclGetContext();
    }
    ~CServerContextTest() override {
        // The connections end with the context, while their peers still listen.
        m_pclContext->nExternalRelease();
        m_clEngine.Term();
        gpclVXManager = nullptr;
    }

    /// Describes a connection to the peer; it opens at its first use.
    void Describe(const char* pszName, const CScriptedPeer& clPeer, const char* pszDatabase = "shop",
                  const char* pszPassword = CScriptedPeer::pszPassword) {
        ASSERT_TRUE(m_pclContext->bVDecritConnexion(pszName, "ann", pszPassword, clPeer.pszAddress(), pszDatabase,
                                                    "TavrinClientServeurVX", _eVACCESS::ReadWrite, "", 0))
            << sError();
    }
    /// A peer of the test's own, with a connection of that name to it.
    CScriptedPeer& clServer(const char* pszName, const stCapabilities& stAnnounced, const char* pszDatabase = "shop") {
        CScriptedPeer& clPeer = m_aclPeers.emplace_back(stAnnounced);
        Describe(pszName, clPeer, pszDatabase);
        return clPeer;
    }
    CTableManager& clManager() const { return *m_pclContext->pclGetTableManager(); }
    CNAVXConnection* pclOpen(const char* pszName) { return clManager().xpclGetConnectionCS(pszName); }

    std::string sError() const { return m_pclContext->pclGetError()->pszGetUserMessage(); }
    uint32_t nError() const { return m_pclContext->pclGetError()->nGetUserErrorCode(); }

    std::deque<CScriptedPeer> m_aclPeers;  ///< outlive the context, whose connections end with it
    CVXManager m_clEngine;
    CContext* m_pclContext = nullptr;
};
