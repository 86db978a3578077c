// The rows of a statement, read once from the server and then browsed, searched by number and read by each access
// apart. They cannot be changed.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Columns.h"
#include "host/NADriver.h"

class CNAVXRecord;

// Only the places change after construction; the rows are written by the constructor alone.
// Methods that would change data or take a lock fail through __bReadOnly, while those that would
// end or undo something succeed, since there is nothing to undo.
class CPGResult final : public INATable {
public:
    /// Takes the rows of the result, which it does not keep.
    CPGResult(const std::string& sName, const PGresult* pResult);
    ~CPGResult();

    int32_t nGetVersion() override { return 11; }
    int32_t nGetCompatSince() override { return 1; }
    // The object must have been created with new, and no pointer to it may be used after this
    // call.
    void Release() override { delete this; }
    // The error is kept by context id in gclSessions, not in this object, so accesses of the same
    // context share it.
    INAError* piGetLastError(Context* piContext) override;
    bool bIsOpen(Context*) override { return true; }
    // Lends the pointer without adding a reference; this object gives its own back when it ends.
    INADataSourceDescription* piGetDataSourceDescription() override { return m_piDescription; }
    bool bNbEnrNeedParse(Context* piContext, bool* pbNeedParse, const char*) override;
    // No key value is ever handed out, as bBuildKeyValue and bCalculateKeyValue fail, so there is
    // nothing to free.
    bool bFreeKeyValue(Context*, void*) override { return true; }
    bool bReindex(Context* piContext, uint32_t, IGaugeControl*) override { return __bReadOnly(piContext); }
    bool bCreateIfNotExist(Context* piContext, int32_t, const char*) override { return __bReadOnly(piContext); }
    bool bCreate(Context* piContext, const char*) override { return __bReadOnly(piContext); }
    // Nothing to open: the rows are in memory from the constructor on.
    bool bOpen(Context*, int32_t, const char*) override { return true; }
    bool bSetMode(Context*, bool) override { return true; }
    bool bCloseBeforeOpen(Context*) override { return true; }
    bool bAdd(Context* piContext, uint32_t, int32_t) override { return __bReadOnly(piContext); }
    bool bWrite(Context* piContext, int64_t, uint32_t, int32_t) override { return __bReadOnly(piContext); }
    bool bCross(Context* piContext, int64_t, int32_t) override { return __bReadOnly(piContext); }
    bool bDelete(Context* piContext, int64_t, int32_t) override { return __bReadOnly(piContext); }
    bool bModify(Context* piContext, int64_t, uint32_t, int32_t) override { return __bReadOnly(piContext); }
    bool bSearch(Context* piContext, const char*, const CAny*, int32_t, bool, int32_t, int32_t*, bool,
                 uint32_t) override;
    bool bRelease(Context*) override { return true; }
    bool bRead(Context* piContext, int64_t llRecord, int32_t nLock, int32_t* pnPreviousLock) override;
    bool bReadIndexed(Context* piContext, const char* pszItem, int32_t nDirection, bool bWithData, int32_t nLock,
                      int32_t* pnPreviousLock, uint32_t dwFlags) override;
    bool bSkip(Context* piContext, const char* pszItem, int32_t nDirection, int64_t llCount, int32_t, int32_t,
               int64_t* pllMoved, uint32_t dwFlags) override;
    bool bLockFile(Context* piContext, int32_t, int32_t*) override { return __bReadOnly(piContext); }
    // Succeeds although bLockFile is refused, because no lock can be held.
    bool bUnlockFile(Context*) override { return true; }
    bool bLockRecord(Context* piContext, int64_t, int32_t, int32_t*) override { return __bReadOnly(piContext); }
    bool bUnlockRecord(Context*, int64_t) override { return true; }
    bool bIsOut(Context* piContext, const char*, bool* pbOut) override;
    bool bEvalFound(Context* piContext, const char*, bool* pbFound, bool* pbSecondFound) override;
    bool bSetNextOperation(Context* piContext, int32_t) override { return __bReadOnly(piContext); }
    int64_t llGetCurrentRecNum(Context* piContext) override;
    bool bGetRecordState(Context* piContext, int64_t llRecord, uint32_t* pdwState) override;
    bool bFilter(Context* piContext, ISQLFilter*, const char**) override;
    bool bFilterBounds(Context* piContext, const char*, const CAny*, bool, const CAny*, bool, ISQLFilter*) override;
    // Has no effect: bFilter refuses filters, so none exists to switch on or off.
    bool bActivateFilter(Context*, const char*, int32_t) override { return true; }
    bool bDeactivateFilter(Context*, const char*, int32_t) override { return true; }
    bool bReturnToPosition(Context* piContext, int32_t nPosition, bool* pbOut, bool, uint32_t) override;
    bool bFreePosition(Context* piContext, int32_t nPosition) override;
    bool bSavePosition(Context* piContext, const char*, int32_t* pnPosition, uint32_t) override;
    bool bGetVersion(Context*, int32_t* pnVersion) override;
    bool bCount(Context* piContext, int64_t* pllCount, uint32_t dwKinds, uint32_t) override;
    bool bGetPosition(Context* piContext, const char*, int32_t* pnPosition, int32_t, uint32_t) override;
    bool bSetPosition(Context* piContext, const char*, int32_t nPosition, int32_t, uint32_t) override;
    bool bReadMemo(Context* piContext, uint32_t nMemo, CAny* pclValue) override;
    bool bWriteMemo(Context* piContext, uint32_t, const CAny*) override { return __bReadOnly(piContext); }
    bool bGetRecord(Context* piContext, CNAVXRecord** ppclRecord) override;
    bool bWriteMemoFile(Context* piContext, uint32_t, const char*) override { return __bReadOnly(piContext); }
    bool bCancelSearch(Context*, const char*) override { return true; }
    bool bChangeKey(Context*, const char*, uint32_t) override { return true; }
    bool bBuildKeyValue(Context* piContext, CAny*, const char*, uint32_t, const CAny*) override;
    // The rows cannot be modified anyway, so the ban holds without any work.
    bool bForbidModif(Context*) override { return true; }
    bool bEndForbidModif(Context*) override { return true; }
    bool bCalculateKeyValue(Context* piContext, const char*, void**, const void*, uint32_t*, uint16_t,
                            uint32_t) override;
    bool bFreeCache(Context*) override { return true; }
    bool bComparePositions(Context* piContext, int32_t nFirst, int32_t nSecond, bool* pbResult) override;
    // Must stay false as long as bVirtualMove refuses its calls.
    bool bVirtualMoveSupported() override { return false; }
    bool bVirtualMove(Context* piContext, const char*, int64_t*, uint32_t, int32_t) override;
    bool bDeleteAll(Context* piContext) override { return __bReadOnly(piContext); }

private:
    /// The row reached by one access, from 1; 0 for none.
    struct stPlace {
        stPlace();
        ~stPlace();
        // A copy would release the same record reference twice.
        stPlace(const stPlace&) = delete;
        stPlace& operator=(const stPlace&) = delete;

        // Stays the same object for the life of the place. __Reach refills it, so a caller who got
        // it from bGetRecord sees its content change with the next move.
        CNAVXRecord* pclRecord;  ///< one reference
        // Changed by __Reach alone, together with the record.
        int64_t llRow = 0;
        // Position number to row number, where 0 stands for being out of the rows.
        std::map<int32_t, int64_t> mapPositions;
        // Only grows, so a freed number is not given out again for another row.
        int32_t nLastPosition = 0;
    };

    // Its body is in Result.cpp, so the inline methods above go through __bReadOnly, which is no
    // template.
    template <class Step>
    bool __bRun(Context* piContext, Step fnStep);
    bool __bReadOnly(Context* piContext);
    // The reference stays good while this object lives, since places are not removed before the
    // destructor.
    stPlace& __clPlace(Context* piContext);
    /// Stands on that row, or on none when it lies outside.
    void __Reach(stPlace& clPlace, int64_t llRow);
    // Signed, so that row arithmetic may step to -1 or compare with 0 without wrapping round.
    int64_t __llCount() const { return static_cast<int64_t>(m_aRows.size()); }

    // Must stay declared before m_clColumns: members are built in this order, and the columns are
    // built from the description.
    INADataSourceDescription* m_piDescription;  ///< one reference
    CColumns m_clColumns;
    /// Each row's values in the order of the columns; none for a null.
    std::vector<std::vector<std::optional<std::string>>> m_aRows;
    // Guards the places, which calls of different contexts may use at the same time. It is not
    // recursive.
    std::mutex m_clLock;
    // Keyed by context id, then access id. An entry appears at the first use and lasts as long as
    // this object.
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<stPlace>> m_mapPlaces;
};
