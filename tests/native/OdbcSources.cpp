/*
 * Writes a private odbcinst.ini and odbc.ini and points the driver manager at them through two
 * environment variables. The sections are kept as text in m_sDrivers and m_sSources; AddPostgreSQL
 * appends to them and __Write puts both files out whole again, so a source can be added later.
 */
#include "OdbcSources.h"

#include <glob.h>

#include <cstdlib>
#include <stdexcept>

std::string COdbcSources::sDriverPath(const char* pszFile) {
    glob_t stFound{};
    const std::string sPattern = std::string("/usr/lib/*/odbc/") + pszFile;
    std::string sPath;
    if (glob(sPattern.c_str(), 0, nullptr, &stFound) == 0 && stFound.gl_pathc > 0) sPath = stFound.gl_pathv[0];
    // Done before the throw; the zeroed structure can be freed even when glob found nothing.
    globfree(&stFound);
    if (sPath.empty()) throw std::runtime_error(std::string("no ODBC driver ") + pszFile);
    return sPath;
}

COdbcSources::COdbcSources() {
    m_sDrivers = "[VXSQLite]\nDriver=" + sDriverPath("libsqlite3odbc.so") + "\n\n";
    m_sSources = "[vxlite]\nDriver=VXSQLite\nDatabase=" + m_clFolder.sPath("lite.db") + "\n\n";
    __Write();
    setenv("ODBCSYSINI", m_clFolder.sPath().c_str(), 1);
    setenv("ODBCINI", m_clFolder.sPath("odbc.ini").c_str(), 1);
}

COdbcSources::~COdbcSources() {
    unsetenv("ODBCSYSINI");
    unsetenv("ODBCINI");
}

void COdbcSources::AddPostgreSQL(const std::string& sName, const std::string& sSocketFolder, int nPort,
                                 const std::string& sDatabase) {
    // All PostgreSQL sources share one driver section.
    if (m_sDrivers.find("[VXPostgreSQL]") == std::string::npos)
        m_sDrivers += "[VXPostgreSQL]\nDriver=" + sDriverPath("psqlodbca.so") + "\n\n";
    m_sSources += "[" + sName + "]\nDriver=VXPostgreSQL\nServername=" + sSocketFolder +
                  "\nPort=" + std::to_string(nPort) + "\nDatabase=" + sDatabase + "\n\n";
    __Write();
}

void COdbcSources::__Write() {
    m_clFolder.sWrite("odbcinst.ini", m_sDrivers);
    m_clFolder.sWrite("odbc.ini", m_sSources);
}
