#pragma once

#include <memory>
#include <vector>

#include "storage/Options.h"

class CRecord;
class CTableAccess;
class CXError;

/// The records that the integrity rules have crossed out or modified during one change, so that it can finish them or
/// undo them. Each stays locked, and its access referenced, until then; the destructor unlocks those that are left.
class CLinkedRecord {
public:
    explicit CLinkedRecord(eOPERATION eOperation);
    ~CLinkedRecord();

    /// Whether the change has reached the linked files. Only then are records noted.
    bool bRecursionInProgress() const { return m_bRecursion; }
    void SetRecursionInProgressOn() { m_bRecursion = true; }
    void SetRecursionInProgressOff() { m_bRecursion = false; }
    eOPERATION eGetOriginalOperation() const { return m_eOperation; }

    void xAddCrossedRecord(CTableAccess* pclAccess, const CRecord* pclRecord);
    /// The record is as it was before the change.
    void xAddModifiedRecord(CTableAccess* pclAccess, const CRecord* pclRecord);
    /// Through any access to the same table.
    bool bAlreadyProccessed(const CTableAccess* pclAccess, int64_t llRecord) const;

    // After a success. These two go through all the records, then throw what failed.

    /// Deletes the crossed records for good after a delete, and otherwise unlocks them.
    void xDelete();
    void xUnlockModRec();
    /// Forgets the modified records, and leaves them locked.
    void xFreeModRec();

    /// After a failure: undoes everything. Never throws, but adds what failed to the error.
    void CancelOperation(CXError* pclError);

private:
    class __CRec;
    class __CCrossedRec;
    class __CModifiedRec;

    bool m_bRecursion = false;
    const eOPERATION m_eOperation;
    std::vector<std::unique_ptr<__CCrossedRec>> m_tabCrossed;
    std::vector<std::unique_ptr<__CModifiedRec>> m_tabModified;
};
