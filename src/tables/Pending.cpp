// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "tables/JournalSaveTable.h"
#include "tables/JournalTable.h"
#include "tables/TableVX.h"

CJournalSaveTable::CJournalSaveTable() {
    xThrowPending("CJournalSaveTable::CJournalSaveTable");
}

void CJournalSaveTable::xJournalRecree(uint32_t) {
    xThrowPending("CJournalSaveTable::xJournalRecree");
}

void CJournalSaveTable::xLockJournal(uint32_t, int64_t) {
    xThrowPending("CJournalSaveTable::xLockJournal");
}

void CJournalSaveTable::xUnLockJournal(uint32_t, int64_t) {
    xThrowPending("CJournalSaveTable::xUnLockJournal");
}

void CJournalSaveTable::xSaveNewRecord(CRecord*) {
    xThrowPending("CJournalSaveTable::xSaveNewRecord");
}

void CJournalSaveTable::xJournal(uint32_t, int64_t) {
    xThrowPending("CJournalSaveTable::xJournal");
}

void CJournalSaveTable::xSearchHistory(CTString*, CDataAccess*, const char*, const CAny*, const char*, uint32_t,
                                       const char*, const char*) {
    xThrowPending("CJournalSaveTable::xSearchHistory");
}

CJournalTable::~CJournalTable() = default;

void CJournalTable::vxInit(CTableAccess*, eCREATE) {
    xThrowPending("CJournalTable::vxInit");
}

CJournalSaveTable::~CJournalSaveTable() = default;

void CJournalSaveTable::vxInit(CTableAccess*, eCREATE, uint32_t) {
    xThrowPending("CJournalSaveTable::vxInit");
}
