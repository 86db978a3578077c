// What a test tells the scripted native-access driver, and what the driver tells it back. The same driver is built
// under the numbers of several providers, so that the engine loads it as it loads theirs; each copy has its own
// script, which ScriptedDriver_pstScript gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stDriverScript {
    int32_t nDriverVersion = 15;
    int32_t nTableVersion = 11;
    int32_t nDocumentVersion = 2;  ///< of the interface that an XML driver gives for the tables of one document
    bool bVirtualMoves = true;     ///< the answer of bVirtualMoveSupported
    /// What llGetCurrentRecNum answers when it is not 0; else the number of the row reached, -1 without one.
    int64_t llRecordNumber = 0;
    /// What the library answers the engine when it is loaded.
    uint32_t dwCompatibility = 15;
    /// What bListDataSources gives.
    std::string sDataSources;
    /// The operation that refuses, with that category; the others succeed.
    std::string sRefused;
    int32_t nRefusedCategory = 0;
    /// Each operation that the engine called, by name, in order, with what a test needs to know of its arguments.
    std::vector<std::string> asCalls;

    bool bCalled(const std::string& sCall) const {
        for (const std::string& s : asCalls)
            if (s == sCall || s.starts_with(sCall + " ")) return true;
        return false;
    }
};

extern "C" stDriverScript* ScriptedDriver_pstScript();
