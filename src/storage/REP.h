// The location file of an analysis, which records where its data files have been opened (docs/formats/locations.md).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "host/InfoRepCS.h"

class CAnalysis;
class CContext;
class CHashTableBounce;
class CTableVX;
class ICopyContextInfo;
struct stLocation;

class CInfoRepCS final : public IInfoRepCS {
public:
    bool bIsOnServeur() const override { return m_bOnServer; }
    const char* pszGetServerName() const override { return m_sServerName.c_str(); }
    const char* pszGetServerIP() const override { return m_sServerIP.c_str(); }
    const char* pszGetDataBaseName() const override { return m_sDataBase.c_str(); }
    void SetVersionVX(uint32_t dwVersion) override { m_dwVersion = dwVersion; }
    void SetServer(bool bOnServer, const char* pszName, const char* pszIP, const char* pszDataBase) override;

private:
    uint32_t m_dwVersion = 0;
    bool m_bOnServer = false;
    std::string m_sServerName;
    std::string m_sServerIP;
    std::string m_sDataBase;
};

/// One context's view of a location file. The file is open only during an operation, and any number of contexts and
/// processes may share it. A file that is missing has no entries.
class CREP {
public:
    /// The option of xBuildListREP that leaves out the files that no longer exist.
    static constexpr uint32_t dwExistingOnly = 1;

    // Which file

    /// The one beside the analysis, under its name.
    void xInit(CAnalysis* pclAnalysis);
    void Bind(const char* pszAnalysisPath, const char* pszAnalysisGUID);
    void Term();
    /// `pszName`, or else the analysis's name, with the extension ".rep" in that directory. The user's "VXREP.INI"
    /// remembers the choice for InitFromRZDName.
    void xOpenSpecific(const char* pszDirectory, const char* pszName);
    /// Goes back to the file beside the analysis.
    void CloseAndForgetName();
    /// These two tell whether the file exists.
    bool xInitFromREPName(const char* pszPath);
    bool InitFromRZDName(const char* pszAnalysisPath, const char* pszAnalysisGUID);
    /// Empty when there is no file to use.
    const std::string& sGetPath() const { return m_sSpecificPath.empty() ? m_sDefaultPath : m_sSpecificPath; }

    /// Under mode 0 nothing is added; entries can still be read and removed.
    void SetManagement(uint32_t dwMode);
    uint32_t dwGetManagement() const { return m_dwManagement; }

    // Additions. An entry that is there already is not written again, and a place where this user may not write is no
    // error.

    void xAdd(const char* pszTableGUID, const char* pszLogicalName, const char* pszPath);
    void xAdd(const char* pszTableGUID, const char* pszLogicalName, const char* pszFileName, const char* pszServerName,
              const char* pszServerIP, const char* pszDataBase);
    void xAdd(CTableVX* pclTable);

    // A walk sees the entries as they were at its start. The texts are cut to fit; any output may be null.

    /// `*ppCursor` is null or an earlier cursor, and must go to GetClose whatever the answer. A caller that will check
    /// the structure of the files (`bStructure`) gets the entries of servers only if it gives `piServer`.
    bool xbGetFirst(void** ppCursor, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize,
                    char* pszPath, uint32_t nPathSize, IInfoRepCS* piServer, bool bStructure) const;
    bool xbGetNext(void** ppCursor, char* pszGUID, uint32_t nGUIDSize, char* pszName, uint32_t nNameSize, char* pszPath,
                   uint32_t nPathSize, IInfoRepCS* piServer, bool bStructure) const;
    void GetClose(void** ppCursor) const;
    /// Removes the entry that the cursor gave last.
    void xDelLine(void** ppCursor);
    /// Rewrites the file without the entries whose data files no longer exist. A server that does not answer keeps its
    /// entries.
    void xClean();

    // Lists, from `malloc`, with CR LF between lines and tabs between fields. A null or empty filter lets all through;
    // case does not matter.

    /// Table GUID, logical name and path; for a server, its name and the database too.
    char* pszGetRepList(const char* pszTableGUID, const char* pszLogicalName, const char* pszFileName) const;
    /// Logical name, file name and directory; for a server, its name and the database too. No line comes twice.
    void xBuildListREP(char** ppszList, const char* pszLogicalName, const char* pszFileName, uint32_t dwOptions) const;

    void vxCopyContext(CContext* pclContext, const CREP* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);

private:
    void __xAdd(const stLocation& stEntry);
    static bool __bMayExist(const stLocation& stEntry);
    static bool __xbExistsOnServer(const stLocation& stEntry);

    uint32_t m_dwManagement = 1;
    std::string m_sAnalysisGUID;
    std::string m_sDefaultPath;
    std::string m_sSpecificPath;

    /// The lines that the file held when it was in that state, so that a known entry costs one look at its status.
    std::string m_sKnownState;
    std::set<std::string> m_setKnownLines;
};
