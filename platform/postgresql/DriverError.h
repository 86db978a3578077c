// The error that a native-access driver keeps for the engine to read after a false result.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "host/NADriver.h"

/// A failure, as a step of a driver raises it.
struct stFailure {
    int32_t nCode;
    int32_t nCategory;
    std::string sMessage;
};

/// The last failure, with the table that it concerns when there is one. Code 0 is no failure, which the engine reads
/// as the level of no error. The message never holds a password or connect text.
class CDriverError final : public INAError {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    const char* pszGetMessage() override { return m_sMessage.c_str(); }
    int32_t nGetCode() override { return m_nCode; }
    int32_t nGetCategory() override { return m_nCategory; }
    const char* pszGetTableName(const char*) override { return m_sTable.empty() ? nullptr : m_sTable.c_str(); }
    const char* pszGetItemName() override { return nullptr; }
    CXError* pclGetXError() override { return nullptr; }
    int32_t nGetLevel() override { return m_nCode == 0 ? nNoError : nFatal; }

    void Set(stFailure stFailed, std::string sTable = {}) {
        m_nCode = stFailed.nCode;
        m_nCategory = stFailed.nCategory;
        m_sMessage = std::move(stFailed.sMessage);
        m_sTable = std::move(sTable);
    }
    void Clear() { Set({0, 0, {}}); }

private:
    static constexpr int32_t nNoError = 1;
    static constexpr int32_t nFatal = 3;

    int32_t m_nCode = 0;
    int32_t m_nCategory = 0;
    std::string m_sMessage;
    std::string m_sTable;
};
