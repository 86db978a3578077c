#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Paths.h"
#include "support/TempFolder.h"

/// A folder in which the launcher is installed as "app/shop.bin", and the record of the machine's calls.
class CDeployment : public testing::Test {
protected:
    CDeployment() {
        Install(BuiltFile("RZExe"), "app/shop.bin");
        setenv("MACHINE_RECORD", m_clFolder.sWrite("record", "").c_str(), 1);
        SetMood("");
    }

    static void SetMood(const char* pszMood) { setenv("MACHINE_MOOD", pszMood, 1); }
    static std::string sMachine(const std::string& sVariant) {
        return BuiltFile("../tests/recording_" + sVariant + ".so");
    }

    static std::string sReadFile(const std::string& sPath) {
        std::ostringstream clText;
        clText << std::ifstream(sPath).rdbuf();
        return clText.str();
    }

    void Install(const std::string& sSource, const std::string& sName) {
        const std::filesystem::path clTarget = m_clFolder.sPath(sName);
        create_directories(clTarget.parent_path());
        copy_file(sSource, clTarget, std::filesystem::copy_options::overwrite_existing);
    }

    /// Runs a shell command in the folder. What it prints goes to sOutput.
    int nRun(const std::string& sCommand) {
        return WEXITSTATUS(system(("cd '" + m_clFolder.sPath() + "' && " + sCommand + " >output 2>&1").c_str()));
    }
    std::string sOutput() const { return m_clFolder.sRead("output"); }

    /// The calls since the last time, each followed by a line feed.
    std::string sTakeCalls() {
        std::string sCalls = m_clFolder.sRead("record");
        m_clFolder.sWrite("record", "");
        return sCalls;
    }

    CTempFolder m_clFolder;
};
