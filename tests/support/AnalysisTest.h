#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"

/// A test on local files that an analysis of its own describes, in a folder of its own, through one context of a test
/// engine.
class CAnalysisTest : public testing::Test {
protected:
    /// Writes the analysis, opens it in the context and creates the files named, each of which must succeed.
    void OpenAnalysis(const stAnalysis& stContent, std::initializer_list<const char*> apszCreated) {
        xWriteAnalysis(m_sAnalysis.c_str(), stContent);
        m_pclContext = m_clEngine.xpclGetContext();
        clManager().xOpenAnalysis(m_sAnalysis.c_str(), nullptr, nullptr, nullptr);
        for (const char* pszFile : apszCreated) EXPECT_TRUE(m_pclContext->bVCreation(pszFile, nullptr));
    }

    CTableManager& clManager() { return *m_pclContext->pclGetTableManager(); }

    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("analysis.rzd");
    CTestEngine m_clEngine;
    CContext* m_pclContext = nullptr;
};
