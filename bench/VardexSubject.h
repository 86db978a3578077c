// The engine, driven through its class interface as a program without the machine drives it.
#pragma once

#include <memory>
#include <string>

#include "ServerProcess.h"
#include "Work.h"
#include "storage/Options.h"

class IVXContextExtended;
class CVXContext;

/// The process's one local context, once CVardexSubject::bStart has made it.
CVXContext& clEngine();
/// Describes the benchmark's file `pszFile` in that context, with a filler of `nData` characters.
bool bDescribeFile(const char* pszFile, int32_t nData, bool bHuge);
/// The full message of the context's last error.
std::string sEngineError();

/// The engine's files in one mode. Every subject of this kind shares the process's one context.
class CVardexSubject : public ISubject {
public:
    /// On the server, the file lies on a stand-in server that the subject starts, and the subject only adds and
    /// browses.
    explicit CVardexSubject(_eVMODE eMode, bool bOnServer = false);
    ~CVardexSubject() override;

    const char* pszName() const override;
    void Create(const std::string& sFolder, uint32_t nRound) override;
    void Add(const stWork& stW) override;
    void Seek(const stWork& stW) override;
    void Browse(const stWork& stW) override;
    void Reindex(const stWork& stW) override;
    void ModifyDelete(const stWork& stW) override;
    bool bHas(ePHASE ePhase) const override;
    void Prepare(const stWork& stW) override;
    void Import(const stWork& stW) override;
    void FullText(const stWork& stW) override;
    void Join(const stWork& stW) override;
    void Group(const stWork& stW) override;
    void Sort(const stWork& stW) override;
    void View(const stWork& stW) override;
    void Close() override;

    /// Loads the library and makes the context; false, with a message on the error output, when it cannot.
    static bool bStart();
    static void Stop();

private:
    void CheckCommand(bool bDone, const char* pszCommand) const;
    /// For the commands whose false result may only mean that no record was read.
    void CheckNoError(const char* pszCommand) const;
    void CheckRecord(const stWork& stW, int32_t nKey, const char* pszCommand) const;

    /// With `pszFullText`, the file also has a full-text index of that item.
    void MakeFile(const std::string& sFile, const char* pszFullText = nullptr);
    /// Runs the statement as the query `pszQuery`, whose rows are read into the buffer of `nSize` bytes.
    void Query(const char* pszQuery, const std::string& sSql, void* pBuffer, unsigned nSize);

    _eVMODE m_eMode;
    bool m_bOnServer;
    CServerProcess m_clServer;
    std::string m_sFile;
    /// In single-user mode only: the file that the import fills, its text, the copy of its records that a full-text
    /// index covers, and the small file of the views.
    std::string m_sFolder, m_sImport, m_sText, m_sWords, m_sSmall;
    uint32_t m_nRound = 0;
};
