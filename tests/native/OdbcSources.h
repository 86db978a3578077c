// Private ODBC data sources for the tests: the driver manager reads this folder's odbcinst.ini and odbc.ini instead
// of the system's for as long as the object lives.
#pragma once

#include <string>

#include "support/TempFolder.h"

class COdbcSources {
public:
    /// Declares the SQLite driver and the source "vxlite" on a new database file of the folder. Throws when the
    /// driver is not installed.
    COdbcSources();
    ~COdbcSources();
    COdbcSources(const COdbcSources&) = delete;
    COdbcSources& operator=(const COdbcSources&) = delete;

    /// Declares a PostgreSQL source reached through a Unix socket folder.
    void AddPostgreSQL(const std::string& sName, const std::string& sSocketFolder, int nPort,
                       const std::string& sDatabase);
    const CTempFolder& clFolder() const { return m_clFolder; }
    static std::string sDriverPath(const char* pszFile);

private:
    void __Write();

    CTempFolder m_clFolder;
    std::string m_sDrivers;
    std::string m_sSources;
};
