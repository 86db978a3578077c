#pragma once

#include <cstdint>

#include "tables/JournalTable.h"

class CAny;
class CDataAccess;
class CRecord;
class CTString;

/// The journal writer of one access. Commands are vxfunction:: numbers.
class CJournalSaveTable : public CJournalTable {
public:
    CJournalSaveTable();
    ~CJournalSaveTable() override;

    using CJournalTable::vxInit;
    /// `dwJournals` names the files to create anew, as for xJournalRecree.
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
};
