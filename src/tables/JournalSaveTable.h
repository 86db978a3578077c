#pragma once

#include <cstdint>
#include <memory>

#include "tables/JournalTable.h"

class CAny;
class CDataAccess;
class CItemData;
class CRecord;
class CTString;

/// The journal writer of one access: the images of the records in the data file's backup file, and one record per
/// command in "JournalOperation". Commands are vxfunction:: numbers.
///
/// The access calls it inside its own section: xLockJournal, the change, then xJournal and xUnLockJournal, or only
/// xUnLockJournal when the change failed. Between the two, the backup and operation files are locked whole.
class CJournalSaveTable : public CJournalTable {
public:
    CJournalSaveTable();
    ~CJournalSaveTable() override;

    using CJournalTable::vxInit;
    /// `dwJournals` names the files to create anew, as for xJournalRecree. Throws err::JournalStructureDiffers or
    /// err::JournalOfAnotherFile when the backup file was made for another structure or another data file.
    virtual void vxInit(CTableAccess* pclSource, eCREATE eCreate, uint32_t dwJournals);
    /// Empties the operations (0x1), the identifications (0x2) and the backup file (0x4).
    void xJournalRecree(uint32_t dwJournals);

    /// What a command does, by its vxfunction:: number. A write action is any of the first four.
    static bool bCreateNewRecord(uint32_t nCommand);
    static bool bModifyRecord(uint32_t nCommand);
    static bool bDeleteRecord(uint32_t nCommand);
    /// A command on the whole file, such as its opening.
    static bool bSuperFunction(uint32_t nCommand);
    static bool bReadRecord(uint32_t nCommand);
    static bool bWriteAction(uint32_t nCommand);
    void xLockJournal(uint32_t nCommand, int64_t llRecord);
    void xUnLockJournal(uint32_t nCommand, int64_t llRecord);
    /// Keeps the new image of the record being written, with a reference.
    void xSaveNewRecord(CRecord* pclRecord);
    void xJournal(uint32_t nCommand, int64_t llRecord);

    void xSearchHistory(CTString* pclResult, CDataAccess* pclSource, const char* pszItem, const CAny* pclValue,
                        const char* pszItems, uint32_t nCount, const char* pszFieldSeparator,
                        const char* pszLineSeparator);

protected:
    void _vxInitJnlTableName() override;
    void _vxCompleteTableDesc() override;
    void _vxAddItems() override {}
    const char* _vpszGetFullName() override;
    const char* _vpszGetPassword() override;

    void _InitOperationInfo(COpInfo* pstInfo, uint32_t nCommand, int64_t llRecord) const;
    /// Adds one image to the backup file and answers its identifier.
    int64_t _xllSaveRecord(CRecord* pclRecord, const COpInfo& stInfo, uint32_t nCommand);

private:
    void _xInitExtraInfo();
    void _xCheckBackupFile();
    void _xAddRecord(CRecord* pclRecord, const COpInfo& stInfo, uint32_t nCommand);

    int64_t m_llSaveTableId = 0;
    bool m_bOperations = false;
    bool m_bImages = false;
    bool m_bItemsJournaled = false;
    std::unique_ptr<CJournalOpTable> m_pclOperations;
    std::unique_ptr<CJournalIdTable> m_pclIdentifications;
    CTString m_sStation;
    uint64_t m_qwStationAddress = 0;
    CTString m_sApplication;
    uint32_t m_nCommand = UINT32_MAX;
    CRef<CRecord> m_pclNewRecord;
};
