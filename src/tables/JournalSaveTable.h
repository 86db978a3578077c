#pragma once

/// Writes the journal of one data access, which owns it.
class CJournalSaveTable {
public:
    virtual ~CJournalSaveTable() = default;
};
