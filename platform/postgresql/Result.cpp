/*
 * Copies a statement's rows into memory once, then lets several accesses browse them
 * independently. A call finds its place by context id and access id through __clPlace, works out a
 * row number, and __Reach stores that number and refills the place's record from m_aRows. Row
 * numbers start at 1, and 0 means that no row is reached, which is a normal outcome and not a
 * failure. Steps run inside __bRun, which holds m_clLock and turns a failure into false plus an
 * error kept for the context. Searching, filtering and changing rows are refused.
 */
#include "Result.h"

#include <algorithm>

#include "Description.h"
#include "Session.h"
#include "host/NAContext.h"
#include "native/NAVXRecord.h"
#include "values/Any.h"

namespace {

// The directions of a browse, as the engine numbers them.
enum : int32_t { First = 0, Last = 1, Next = 2, Previous = 3, Current = 4 };

constexpr int32_t nThousandths = 1000;

}  // namespace

CPGResult::stPlace::stPlace() : pclRecord(new CNAVXRecord) {
    pclRecord->AddRef();
}

CPGResult::stPlace::~stPlace() {
    pclRecord->nRelease();
}

// The description comes first because m_clColumns is built from it. Values are copied into
// strings, so nothing in m_aRows points into pResult afterwards.
CPGResult::CPGResult(const std::string& sName, const PGresult* pResult)
    : m_piDescription(piNewServerDescription(sName, {}, astColumnsOf(pResult), false)), m_clColumns(m_piDescription) {
    for (int nRow = 0; nRow < PQntuples(pResult); ++nRow) {
        auto& aRow = m_aRows.emplace_back();
        // PQgetvalue gives an empty string for a null as well, so PQgetisnull has to decide
        // between nullopt and an empty text.
        for (int nField = 0; nField < PQnfields(pResult); ++nField)
            aRow.push_back(PQgetisnull(pResult, nRow, nField)
                               ? std::nullopt
                               : std::optional<std::string>(std::string(PQgetvalue(pResult, nRow, nField),
                                                                        PQgetlength(pResult, nRow, nField))));
    }
}

CPGResult::~CPGResult() {
    // The records were set up on the description, so they go first, while this object still holds
    // its reference to it.
    m_mapPlaces.clear();
    // CColumns gives its own reference back when it ends, after this one.
    m_piDescription->nExternalRelease();
}

// Runs fnStep under m_clLock; the failure that oFailureOf reports becomes the context's error,
// while a success leaves the earlier error as it was. The mutex is not recursive, so a step must
// not call a method that locks it again.
template <class Step>
bool CPGResult::__bRun(Context* piContext, Step fnStep) {
    const std::lock_guard clGuard(m_clLock);
    std::optional<stFailure> ostFailed = oFailureOf(fnStep);
    if (ostFailed) gclSessions().clErrorOf(piContext->dwGetContextId()).Set(std::move(*ostFailed));
    return !ostFailed;
}

bool CPGResult::__bReadOnly(Context* piContext) {
    return __bRun(piContext, [] {
        xFail(pgerror::Unsupported, pgerror::CategoryRejected, "The rows of a query cannot be changed or locked");
    });
}

INAError* CPGResult::piGetLastError(Context* piContext) {
    return &gclSessions().clErrorOf(piContext->dwGetContextId());
}

// Must be called with m_clLock held. The first call of an access creates its place on row 0 with
// an empty record, so bGetRecord has something to hand out before any read.
CPGResult::stPlace& CPGResult::__clPlace(Context* piContext) {
    auto& pclPlace = m_mapPlaces[{piContext->dwGetContextId(), piContext->dwGetAccessId()}];
    if (!pclPlace) {
        pclPlace = std::make_unique<stPlace>();
        pclPlace->pclRecord->xInit(m_piDescription, CNAVXRecord::eINIT::Empty);
    }
    return *pclPlace;
}

// The one way to move a place: it keeps the row number and the record in step. With 5 rows, a
// request for 6 or -1 stores 0 and leaves the record empty.
void CPGResult::__Reach(stPlace& clPlace, int64_t llRow) {
    clPlace.llRow = llRow >= 1 && llRow <= __llCount() ? llRow : 0;
    CNAVXRecord& clRecord = *clPlace.pclRecord;
    clRecord.xInit(m_piDescription, CNAVXRecord::eINIT::Empty);
    if (clPlace.llRow == 0) return;
    const auto& aRow = m_aRows[static_cast<size_t>(clPlace.llRow - 1)];
    const auto& astColumns = m_clColumns.astGet();
    // Stops at the shorter of the two lists; a null value is passed on as a null pointer, apart
    // from an empty text.
    for (size_t n = 0; n < astColumns.size() && n < aRow.size(); ++n)
        CColumns::SetValue(astColumns[n], aRow[n] ? aRow[n]->c_str() : nullptr, &clRecord);
}

bool CPGResult::bNbEnrNeedParse(Context* piContext, bool* pbNeedParse, const char*) {
    return __bRun(piContext, [&] { *pbNeedParse = false; });
}

bool CPGResult::bSearch(Context* piContext, const char*, const CAny*, int32_t, bool, int32_t, int32_t*, bool,
                        uint32_t) {
    return __bRun(piContext, [] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "The rows of a query have no key to search on");
    });
}

// Record 0 reads the current row again. A number outside the rows still returns true, so the
// caller learns of it through bIsOut. No lock is ever taken, hence a previous lock of 0.
bool CPGResult::bRead(Context* piContext, int64_t llRecord, int32_t, int32_t* pnPreviousLock) {
    return __bRun(piContext, [&] {
        if (pnPreviousLock) *pnPreviousLock = 0;
        stPlace& clPlace = __clPlace(piContext);
        __Reach(clPlace, llRecord == 0 ? clPlace.llRow : llRecord);
    });
}

bool CPGResult::bReadIndexed(Context* piContext, const char*, int32_t nDirection, bool, int32_t,
                             int32_t* pnPreviousLock, uint32_t) {
    // The rows keep the order that the statement gave them, whatever the item.
    return __bRun(piContext, [&] {
        if (pnPreviousLock) *pnPreviousLock = 0;
        stPlace& clPlace = __clPlace(piContext);
        switch (nDirection) {
        case First: __Reach(clPlace, 1); break;
        case Last: __Reach(clPlace, __llCount()); break;
        // Without the test, Next from no row would compute 0 + 1 and land on the first row.
        // Previous needs none: 0 - 1 is -1, which __Reach turns into 0.
        case Next: __Reach(clPlace, clPlace.llRow == 0 ? 0 : clPlace.llRow + 1); break;
        case Previous: __Reach(clPlace, clPlace.llRow - 1); break;
        default: __Reach(clPlace, clPlace.llRow); break;
        }
    });
}

bool CPGResult::bSkip(Context* piContext, const char*, int32_t nDirection, int64_t llCount, int32_t, int32_t,
                      int64_t* pllMoved, uint32_t) {
    // Moves row by row from the one reached; leaving the rows stops the move there.
    return __bRun(piContext, [&] {
        stPlace& clPlace = __clPlace(piContext);
        // A negative count reverses the direction, so Previous with -2 moves two rows forward.
        const bool bBackward = (nDirection == Previous) != (llCount < 0);
        const int64_t llSteps = llCount < 0 ? -llCount : llCount;
        int64_t llMoved = 0;
        int64_t llRow = clPlace.llRow;
        while (llMoved < llSteps && llRow != 0) {
            // The step that leaves the rows is not counted. With 5 rows, Next by 4 from row 3
            // passes 4 and 5, then reaches 0: llMoved is 2 and the access is out. Starting from 0,
            // nothing moves.
            llRow = bBackward ? llRow - 1 : (llRow == __llCount() ? 0 : llRow + 1);
            if (llRow != 0) ++llMoved;
        }
        __Reach(clPlace, llRow);
        if (pllMoved) *pllMoved = llMoved;
    });
}

bool CPGResult::bIsOut(Context* piContext, const char*, bool* pbOut) {
    return __bRun(piContext, [&] { *pbOut = __clPlace(piContext).llRow == 0; });
}

bool CPGResult::bEvalFound(Context* piContext, const char*, bool* pbFound, bool* pbSecondFound) {
    // Without a search, a row is found whenever one is reached.
    return __bRun(piContext, [&] {
        *pbFound = __clPlace(piContext).llRow != 0;
        if (pbSecondFound) *pbSecondFound = *pbFound;
    });
}

// Locks by itself because it returns a number and not a success flag; no row gives -1 here, not
// the internal 0.
int64_t CPGResult::llGetCurrentRecNum(Context* piContext) {
    const std::lock_guard clGuard(m_clLock);
    const int64_t llRow = __clPlace(piContext).llRow;
    return llRow == 0 ? -1 : llRow;
}

bool CPGResult::bGetRecordState(Context* piContext, int64_t, uint32_t* pdwState) {
    return __bRun(piContext, [&] { *pdwState = 0; });
}

bool CPGResult::bFilter(Context* piContext, ISQLFilter*, const char**) {
    return __bRun(piContext, [] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported,
              "The rows of a query are filtered by the statement itself");
    });
}

bool CPGResult::bFilterBounds(Context* piContext, const char*, const CAny*, bool, const CAny*, bool, ISQLFilter*) {
    // Called directly and not within __bRun, since bFilter takes the lock itself.
    return bFilter(piContext, nullptr, nullptr);
}

bool CPGResult::bSavePosition(Context* piContext, const char*, int32_t* pnPosition, uint32_t) {
    return __bRun(piContext, [&] {
        // Numbers start at 1 and belong to this access alone. Being out of the rows can be saved
        // too, as row 0.
        stPlace& clPlace = __clPlace(piContext);
        *pnPosition = ++clPlace.nLastPosition;
        clPlace.mapPositions[*pnPosition] = clPlace.llRow;
    });
}

bool CPGResult::bReturnToPosition(Context* piContext, int32_t nPosition, bool* pbOut, bool, uint32_t) {
    return __bRun(piContext, [&] {
        stPlace& clPlace = __clPlace(piContext);
        const auto it = clPlace.mapPositions.find(nPosition);
        if (it == clPlace.mapPositions.end())
            xFail(pgerror::BadKey, pgerror::CategoryOther, "The position is not one of this access");
        // The saved position stays usable after the return, until bFreePosition drops it.
        __Reach(clPlace, it->second);
        if (pbOut) *pbOut = clPlace.llRow == 0;
    });
}

bool CPGResult::bFreePosition(Context* piContext, int32_t nPosition) {
    return __bRun(piContext, [&] { __clPlace(piContext).mapPositions.erase(nPosition); });
}

bool CPGResult::bComparePositions(Context* piContext, int32_t nFirst, int32_t nSecond, bool* pbResult) {
    // Compares the rows behind the numbers: row 3 saved twice as positions 1 and 2 compares equal.
    // An unknown number gives false, not a failure.
    return __bRun(piContext, [&] {
        const stPlace& clPlace = __clPlace(piContext);
        const auto itFirst = clPlace.mapPositions.find(nFirst);
        const auto itSecond = clPlace.mapPositions.find(nSecond);
        *pbResult = itFirst != clPlace.mapPositions.end() && itSecond != clPlace.mapPositions.end() &&
                    itFirst->second == itSecond->second;
    });
}

bool CPGResult::bGetVersion(Context*, int32_t* pnVersion) {
    *pnVersion = 0;
    return true;
}

bool CPGResult::bCount(Context* piContext, int64_t* pllCount, uint32_t dwKinds, uint32_t) {
    return __bRun(piContext, [&] { *pllCount = dwKinds & nativestate::CountActive ? __llCount() : 0; });
}

bool CPGResult::bGetPosition(Context* piContext, const char*, int32_t* pnPosition, int32_t, uint32_t) {
    return __bRun(piContext, [&] {
        // Scales the row to 0..1000: row 2 of 5 gives 1 * 1000 / 4 = 250. With one row or none the
        // divisor would not be positive, so the answer is 0.
        const int64_t llRow = __clPlace(piContext).llRow;
        *pnPosition =
            llRow == 0 || __llCount() <= 1 ? 0 : static_cast<int32_t>((llRow - 1) * nThousandths / (__llCount() - 1));
    });
}

bool CPGResult::bSetPosition(Context* piContext, const char*, int32_t nPosition, int32_t, uint32_t) {
    return __bRun(piContext, [&] {
        if (__llCount() == 0) return __Reach(__clPlace(piContext), 0);
        // The reverse of bGetPosition: 250 on 5 rows gives 1 + 250 * 4 / 1000 = row 2. Clamping
        // keeps the result between the first and the last row.
        const int64_t llPosition = std::clamp<int64_t>(nPosition, 0, nThousandths);
        __Reach(__clPlace(piContext), 1 + llPosition * (__llCount() - 1) / nThousandths);
    });
}

bool CPGResult::bReadMemo(Context* piContext, uint32_t nMemo, CAny* pclValue) {
    return __bRun(piContext, [&] {
        const stPlace& clPlace = __clPlace(piContext);
        const stColumn* pstColumn = m_clColumns.pstMemo(nMemo);
        if (!pstColumn) xFail(pgerror::BadKey, pgerror::CategoryOther, "No memo has this rank");
        if (clPlace.llRow == 0) xFail(pgerror::Gone, pgerror::CategoryOther, "No row is reached");
        // pstColumn points into the array behind astGet, so the difference is the column's index,
        // which is also the value's index in the row.
        const auto nField = static_cast<size_t>(pstColumn - m_clColumns.astGet().data());
        CColumns::GetMemoValue(*pstColumn, m_aRows[static_cast<size_t>(clPlace.llRow - 1)][nField], pclValue);
    });
}

bool CPGResult::bGetRecord(Context* piContext, CNAVXRecord** ppclRecord) {
    return __bRun(piContext, [&] {
        CNAVXRecord* pclRecord = __clPlace(piContext).pclRecord;
        // This reference is for the caller, who must release it. The record itself stays shared
        // with the place.
        pclRecord->AddRef();
        *ppclRecord = pclRecord;
    });
}

bool CPGResult::bBuildKeyValue(Context* piContext, CAny*, const char*, uint32_t, const CAny*) {
    return bSearch(piContext, nullptr, nullptr, 0, false, 0, nullptr, false, 0);
}

bool CPGResult::bCalculateKeyValue(Context* piContext, const char*, void**, const void*, uint32_t*, uint16_t,
                                   uint32_t) {
    return bSearch(piContext, nullptr, nullptr, 0, false, 0, nullptr, false, 0);
}

bool CPGResult::bVirtualMove(Context* piContext, const char*, int64_t*, uint32_t, int32_t) {
    return __bRun(piContext, [] {
        xFail(pgerror::Unsupported, pgerror::CategoryUnsupported, "The rows of a query have no virtual moves");
    });
}
