/*
 * Writes the given analysis into a temporary folder and opens it in a fresh engine, so that a test
 * can start at once from its context or table manager.
 */
#pragma once

#include <string>

#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "tablemanager/TableManager.h"

/// An engine with the machine's conversions bound, and one context on which an analysis is open.
class COpenedAnalysis {
public:
    explicit COpenedAnalysis(const stAnalysis& stContent) {
        xWriteAnalysis(m_sPath.c_str(), stContent);
        m_pclContext = m_clEngine.xpclGetContext();
        pclGetManager()->xOpenAnalysis(m_sPath.c_str(), nullptr, nullptr, nullptr);
    }

    CContext* pclGetContext() const { return m_pclContext; }
    CTableManager* pclGetManager() const { return m_pclContext->pclGetTableManager(); }

private:
    // The order matters: the path is built from the folder, and the engine is destroyed before the
    // folder.
    CTempFolder m_clFolder;
    const std::string m_sPath = m_clFolder.sPath("test.rzd");
    CTestEngine m_clEngine;
    CContext* m_pclContext = nullptr;
};
