// The recording machine adds one line a call to the file that MACHINE_RECORD names. MACHINE_MOOD says how it behaves.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

template <class... Args>
void Record(const char* pszEntry, const Args&... args) {
    std::ostringstream clLine;
    clLine << pszEntry;
    ((clLine << '|' << args), ...);
    std::ofstream(getenv("MACHINE_RECORD"), std::ios::app) << clLine.str() + '\n';
}

inline bool bMood(std::string_view svMood) {
    const char* pszMood = getenv("MACHINE_MOOD");
    return pszMood && svMood == pszMood;
}
