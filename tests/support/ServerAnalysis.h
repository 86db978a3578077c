#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/ScriptedPeer.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/TestServer.h"

/// The connection "Office" of an analysis, to a server that a test started.
inline stAnalysisConnection stOfficeOn(const CTestServer& clServer) {
    return {"Office",
            "TavrinClientServeurVX",
            clServer.sAddress(),
            CTestServer::pszDatabase,
            CTestServer::pszUser,
            CTestServer::pszPassword};
}
inline stAnalysisConnection stOfficeOn(const CScriptedPeer& clPeer) {
    return {"Office", "TavrinClientServeurVX", clPeer.pszAddress(), "shop", "ann", CScriptedPeer::pszPassword};
}

/// An engine manager of the test's own, on the values of the built machine, and the analysis "Shop" in a temporary
/// folder, every file of which lies on the connection "Office" to `clServer`: a CTestServer or a CScriptedPeer, made
/// from the arguments of the constructor. The server outlives the engine, so that the connections end cleanly.
template <class Server>
class CServerAnalysisTest : public testing::Test {
protected:
    template <class... Arguments>
    explicit CServerAnalysisTest(Arguments&&... arguments) : clServer(std::forward<Arguments>(arguments)...) {}

    /// Writes the analysis with these files, each put on the connection.
    void WriteAnalysis(std::vector<stAnalysisFile> astFiles) const {
        for (stAnalysisFile& stFile : astFiles) stFile.sConnection = "Office";
        xWriteAnalysis(sAnalysis.c_str(), {.sName = "Shop",
                                           .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                                           .astFiles = std::move(astFiles),
                                           .astConnections = {stOfficeOn(clServer)}});
    }
    /// A new context of the engine, with the analysis open; the engine's end releases it.
    CContext* pclOpenContext() {
        CContext* pclNew = clEngine.xpclGetContext();
        EXPECT_TRUE(pclNew->bVOuvreAnalyse(sAnalysis.c_str(), nullptr)) << pclNew->pclGetError()->pszGetUserMessage();
        return pclNew;
    }

    Server clServer;
    CTempFolder clFolder;
    const std::string sAnalysis = clFolder.sPath("shop.rzd");
    CTestEngine clEngine;
};
