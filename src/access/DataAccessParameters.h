#pragma once

/// The parameters of one table, shared by all accesses to it.
class CDataAccessParameters {
public:
    /// Null when none was given.
    const char* pszGetPassword() const;
};
