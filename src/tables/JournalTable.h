#pragma once

#include "base/XStream.h"

class CTableAccess;

/// What the three kinds of journal file share.
class CJournalTable {
public:
    virtual ~CJournalTable();
    /// Opens or creates the journal file of an access.
    virtual void vxInit(CTableAccess* pclSource, eCREATE eCreate);

    /// The name under which a journal holds the item of that English name; null for any other.
    static const char* pszGetFrenchItemName(const char* pszEnglish);
};
