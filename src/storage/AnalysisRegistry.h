#pragma once

#include <map>
#include <string>

#include "base/CriticalSection.h"

class CAnalysis;
class CSimpleBuffer;

/// The open analyses, each with one reference of the registry's.
class CAnalysisRegistry {
public:
    CAnalysis* xpclOpen(const char* pszPath, const char* pszPassword, CSimpleBuffer* pclContent, const char* pszExtra);
    void Close(CAnalysis* pclAnalysis);
    void ReleaseAll();

private:
    CCriticalSection m_clLock;
    /// By a digest of all that the opening was given, so that another password always meets the analysis's own check.
    std::map<std::string, CAnalysis*> m_mapAnalyses;
};
