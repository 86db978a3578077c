#pragma once

class CDataAccessParameters;

/// A context's descriptions, open accesses, connections and aliases.
class CTableManager {
public:
    // The passwords of the two journals; null when they have none.
    const char* pszGetPwdJnlIdentification();
    const char* pszGetPwdJnlOperation();

    CDataAccessParameters* xpclGetDataAccessParameters(const char* pszName, const char* pszAbbreviation, bool bCreate,
                                                       bool bKeep);
};
