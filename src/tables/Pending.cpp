// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "tables/JournalSaveTable.h"
#include "tables/JournalTable.h"
#include "tables/TableVX.h"

// The history reads the backup file through a sorted view, which needs the grouping of the SQL library.
void CJournalSaveTable::xSearchHistory(CTString*, CDataAccess*, const char*, const CAny*, const char*, uint32_t,
                                       const char*, const char*) {
    xThrowPending("CJournalSaveTable::xSearchHistory");
}
