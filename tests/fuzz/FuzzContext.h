// One engine and one context for the process, for the targets that go through the commands of a program: the opening
// of an analysis, a text import, a regeneration from a journal.
#pragma once

#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "context/Context.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"

namespace fuzz {

inline CContext& clContext() {
    static CContext* const s_pclContext = [] {
        BindMachine();
        static CVXManager s_clEngine;
        gpclVXManager = &s_clEngine;
        s_clEngine.bInit();
        return s_clEngine.xpclGetContext();
    }();
    return *s_pclContext;
}

/// The items of a list command, which frees its text; none when the command fails.
template <class Command>
std::vector<std::string> asListOf(Command fnCommand) {
    char* pszText = nullptr;
    const bool bDone = fnCommand(&pszText);
    std::vector<std::string> asItems;
    if (bDone && pszText) {
        const std::string sText = pszText;
        for (size_t nAt = 0; nAt <= sText.size();) {
            const size_t nEnd = std::min(sText.find_first_of("\r\n", nAt), sText.size());
            if (nEnd > nAt) asItems.push_back(sText.substr(nAt, nEnd - nAt));
            nAt = nEnd + 1;
        }
    }
    clContext().FreeMemory(reinterpret_cast<void**>(&pszText));
    return asItems;
}

}  // namespace fuzz
