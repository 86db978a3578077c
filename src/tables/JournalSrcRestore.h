#pragma once

#include <cstdint>

#include "base/RZGUID.h"
#include "base/TString.h"
#include "tables/JournalSaveTable.h"
#include "values/Any.h"

class CContext;
class IGaugeControl;

/// Options of CJournalSrcRestore::xRestore.
namespace restoreopt {
inline constexpr uint32_t Create = 0x1;  ///< the data file is made anew, empty
inline constexpr uint32_t Replay = 0x2;
inline constexpr uint32_t All = Create | Replay;
}  // namespace restoreopt

/// Makes a data file again from its backup file: the images saved between two dates are written back at their record
/// numbers, in the order they were saved, and the data file is reindexed. Built, initialised and run once.
///
/// It reads the journals of this engine, and those whose items have English names ("KLFunction_Id", "Server_Time").
class CJournalSrcRestore final : public CJournalSaveTable {
public:
    explicit CJournalSrcRestore(CContext* pclContext);
    ~CJournalSrcRestore() override;

    /// An empty date sets no bound. Throws err::InvalidDate for a date that does not convert, err::NotAJournal for a
    /// file that is no backup file, and the error of the file system for a path that does not resolve. An empty
    /// directory is that of the backup file.
    void xInit(const char* pszJournal, const char* pszPassword, const char* pszDirectory, const char* pszStart,
               const char* pszEnd, IGaugeControl* piProgress, IGaugeControl* piReindex);
    /// restoreopt:: bits. The data file is closed in the context first, and is not journaled meanwhile.
    void xRestore(uint32_t dwOptions);

    /// The data file that xInit opened an access on.
    const char* pszGetDataFile() const { return m_sDataFile.pszGet(); }
    /// The data file that a regeneration from the journal makes, found from the journal's description alone: nothing
    /// of that file is opened. Throws as xInit does for the journal.
    static CTString xsGetDataFile(CContext* pclContext, const char* pszJournal, const char* pszPassword,
                                  const char* pszDirectory);

private:
    void _xInitDate(CAny* pclDate, const char* pszDate);
    void _xInitFile(const char* pszJournal, const char* pszPassword, const char* pszDirectory);
    void _xInitGauge(IGaugeControl* piGauge);
    void _xInitJnlFileDesc();
    void _xInitSrcFileAccess();
    void _xGetFullSrcFileName(char* pszPath);
    void _xInitJnlFileAccess();
    void _xRestoreData();
    void _xParseJnlFile();
    void _xRestoreCurrentRecord(const char* pszRecordItem, const char* pszStateItem);

    CAny m_clStart;
    CAny m_clEnd;
    CTString m_sJournalPath;
    CTString m_sDirectory;
    CTString m_sPassword;
    bool m_bPassword = false;
    IGaugeControl* m_piProgress = nullptr;
    IGaugeControl* m_piReindex = nullptr;
    bool m_bForeignFormat = false;
    /// The identifier of the data file that the journal was made for; null when the journal names none.
    CRZGUID m_clFileGUID;
    CRef<CTableDesc> m_pclJournalDesc;
    CRef<CTableDesc> m_pclDataDesc;
    CRef<CTableAccess> m_pclData;
    CTString m_sDataFile;
};
