#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/TString.h"
#include "base/XStream.h"
#include "values/DateTimeBase.h"

class CContext;
class CRecord;
class CTable;
class CTableAccess;
class CTableDesc;

class CJournalTableE {
public:
    virtual ~CJournalTableE();
};

/// One journal file, opened as an ordinary data file through an access of its own, on a description that the class
/// generates. The journal keeps a reference on that access and on that description while it lives.
///
/// The directories of the identification and operation files and of the backup file come from the source access's
/// parameters, or else from the data file's description; they are created when missing.
class CJournalTable : public CJournalTableE {
public:
    CJournalTable();
    ~CJournalTable() override;
    CJournalTable(const CJournalTable&) = delete;
    CJournalTable& operator=(const CJournalTable&) = delete;

    /// Opens the journal file of a source access, creating it when missing, or anew with eCREATE::CreateAlways.
    virtual void vxInit(CTableAccess* pclSource, eCREATE eCreate);

protected:
    virtual void _vxInitJnlTableName() = 0;
    virtual void _vxInitTableDesc();
    /// By default a description named after the journal, with the items of _vxAddItems.
    virtual void _vxCompleteTableDesc();
    virtual void _vxAddItems() = 0;
    /// The directory of the identification and operation files.
    virtual const char* _vpszGetFullName();
    /// Null for none.
    virtual const char* _vpszGetPassword() = 0;
    virtual void _vxInitTableAccess(const char* pszPath, const char* pszPassword);

public:
    /// The name under which a journal holds the item of that English name; null for any other.
    static const char* pszGetFrenchItemName(const char* pszEnglish);

    /// Creates the file anew, empty.
    void xJnlRecree();
    void xCloseFile();
    /// Lock and release the whole journal file.
    void xLockJNL();
    void xUnLockJNL();
    bool bLocked() const { return m_bLocked; }

    /// Null until opened.
    CTableAccess* pclGetAccess() const { return m_pclAccess.get(); }
    CTableDesc* pclGetTableDesc() const { return m_pclDesc.get(); }
    const char* pszGetTableName() const { return m_sTableName.pszGet(); }
    const char* pszGetDirectory() const { return m_sDirectory.pszGet(); }

protected:
    /// Throws err::NotAJournal when the description has no journal flag.
    static void _xCheckJnlTableDesc(const char* pszName, const CTableDesc* pclDesc);
    /// Of the current record when none is given.
    static int64_t _xllGetIdAutoValue(CTableAccess* pclAccess, const CRecord* pclRecord = nullptr);
    /// Opens or creates the file at the full path, with the class's password.
    void _xInitTableAccess(eCREATE eCreate);
    void _xOpenFile(const char* pszPath, const char* pszPassword, eCREATE eCreate);
    /// Resolves, creates and keeps the directory of a journal: `pszChosen` by the program, else `pszDescribed`.
    const char* _xpszSetDirectory(const char* pszChosen, const char* pszDescribed);
    /// The directory joined with the table name.
    const char* _pszSetFullPath();
    /// The description, the default record and the settings that every journal file has.
    void _xGenerateTableDesc();

    /// Held, like any access: an error in flight may hold it too, and outlive this object.
    CRef<CTableAccess> m_pclAccess;
    CRef<CTableDesc> m_pclDesc;
    bool m_bInitialised = false;
    CContext* m_pclContext = nullptr;
    CTableAccess* m_pclSource = nullptr;  ///< not owned
    CTString m_sTableName;
    CTString m_sFileName;
    CTString m_sFullPath;
    CTString m_sDirectory;
    bool m_bLocked = false;
};

/// "JournalIdentification": the journal-file number of each journaled data file.
class CJournalIdTable final : public CJournalTable {
public:
    /// The number of the data file of `pclSource`, whose backup table is `pclBackup` (null without images). Adds the
    /// record when the file, or its place, is new.
    int64_t xllGetSaveTableId(CTable* pclSource, CTable* pclBackup);

protected:
    void _vxInitJnlTableName() override;
    void _vxAddItems() override;
    const char* _vpszGetPassword() override;

private:
    void _xAddTable(const char* pszSourceGUID, const char* pszBackupGUID, const char* pszLocation);
    bool _xbSameLocation(const char* pszLocation, const char* pszSourceName);
};

/// The table name of a data file's backup file: its file name without directory and extension, followed by "JNL".
CTString gxInitSaveTableName(const char* pszDataFile);
/// The path of a journal's data file, without extension.
CTString sJournalFilePath(const char* pszDirectory, const char* pszName);

/// Set an item of the current record of a journal access. A text is cut to its item.
void xSetJournalText(CTableAccess* pclAccess, const char* pszItem, const char* pszText);
void xSetJournalNumber(CTableAccess* pclAccess, const char* pszItem, uint64_t qwValue);

/// The information that one journaled operation carries.
struct COpInfo {
    int64_t llRecord = 0;
    uint32_t nCommand = 0;
    const char* pszStation = "";
    uint64_t qwStationAddress = 0;
    const char* pszApplication = "";
    const char* pszStationId = "";
    const char* pszComment = "";
    CDateTimeBase clClientTime;  ///< UTC
};

/// "JournalOperation": one record per journaled command.
class CJournalOpTable final : public CJournalTable {
public:
    void xJournal(int64_t llFile, const COpInfo* pstInfo, int64_t llOriginal, int64_t llModified);

protected:
    void _vxInitJnlTableName() override;
    void _vxAddItems() override;
    const char* _vpszGetPassword() override;
};
