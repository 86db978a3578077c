#pragma once

#include <cstdint>
#include <vector>

#include "base/FunctionRef.h"
#include "base/Scope.h"
#include "storage/Options.h"
#include "storage/VXConvertKey.h"

class CAUStringManip;
class CAny;
class CDataAccess;
class CItem;
class CItemData;
class CLinkedRecord;
class CRecord;
class CTable;
class CTableAccess;
enum class eVXTYPES : int32_t;

/// What CTableGeneric::xCalculateGenericKeyValue does with the room that a value leaves in its key.
namespace keypadding {
inline constexpr int32_t Component = 0x2;  ///< fills the rest of the last text component with 0xFF
inline constexpr int32_t Key = 0x4;        ///< fills the rest of the key, whose whole size is then returned
}  // namespace keypadding

/// The record algorithms that the local, memory and native tables share, over primitives that each kind supplies, and
/// the key form of values. The caller of an algorithm holds the table's section.
class CTableGeneric : public CVXConvertKey {
public:
    virtual ~CTableGeneric() = default;

    // Key forms. A null `*ppKey` receives a new buffer of the key size, for the caller to `free`.

    /// From a value in the item's stored form. `*pnSize` is its size, or -1 when unknown, and becomes that of the key.
    static void xCalculateGenericKeyValue(const CItem* pclItem, void** ppKey, const void* pValue, uint32_t* pnSize,
                                          uint16_t wKeyType, int32_t nPadding, uint32_t dwCharset, int32_t nConversion);
    static void xCalculateGenericKeyValue(const CDataAccess* pclAccess, const CItem* pclItem, void** ppKey,
                                          const CRecord* pclRecord, uint32_t dwCharset);
    /// The result is a binary value; with `bSuccessor`, the next possible key.
    static void xCalculateGenericKeyValue(CAny* pclResult, const CAny* pclValue, eVXTYPES eType, uint16_t wKeyType,
                                          uint32_t nIntegerDigits, uint32_t nDecimalDigits, bool bSuccessor);
    /// The stored values of a composite key's components, from its key form.
    static void UnconvertGenericKeyValue(const CItem* pclItem, void** ppValue, const void* pKey);

    // Each gives -1, 0 or 1. A raw value that is not to be converted is a key form already.
    static int32_t xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclFirst,
                                            CRecord* pclSecond);
    static int32_t xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CRecord* pclRecord,
                                            const void* pValue, uint32_t nSize, bool bConvert);
    static int32_t xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, const void* pFirst,
                                            const void* pSecond, uint32_t nSize, bool bConvertFirst,
                                            bool bConvertSecond);
    static int32_t xnCompareGenericKeyValue(CDataAccess* pclAccess, const CItem* pclItem, CAny* pclFirst,
                                            CAny* pclSecond);

    // Filters, with the arguments and results of the CTable operations of the same names
    static char* xpzSetMinMaxFilterGeneric(CTableAccess* pclAccess, CItemData* pclItem, const void* pMin,
                                           uint32_t nMinSize, bool bIncludeMin, const void* pMax, uint32_t nMaxSize,
                                           bool bIncludeMax, bool bConvert, int32_t nConversion);
    static char* xpzSetFilterGeneric(CTableAccess* pclAccess, CItemData* pclItem, const CAny* pclMin, bool bIncludeMin,
                                     const CAny* pclMax, bool bIncludeMax, const CAUStringManip& clCondition,
                                     bool bConvert);
    static char* xpzSetFilterGeneric(CTableAccess* pclAccess, const CAUStringManip& clCondition);

protected:
    // The primitives. One that fails leaves the table as it found it. The undo of a step calls them with the records
    // swapped, or with one object as both.

    /// Gives the record its number and offset.
    virtual void _xInsertRecord(CTableAccess*, CRecord*) {}
    /// Stores the record, as an active one, in the place of another of any state.
    virtual void _xInsertRecordAt(CTableAccess*, CRecord* /*pclAt*/, CRecord* /*pclRecord*/) {}
    virtual void _xModifyRecord(CTableAccess*, CRecord* /*pclOld*/, CRecord* /*pclNew*/) {}
    virtual void _xDeleteRecord(CTableAccess*, CRecord*) {}
    virtual void _xCrossRecord(CTableAccess*, CRecord*) {}
    virtual void _xUncrossRecord(CTableAccess*, CRecord*) {}
    /// Enters the keys of `pclNew` that differ from those of `pclOld`; all of them when that is null.
    virtual void _xInsertIndex(CTableAccess*, CRecord* /*pclOld*/, CRecord* /*pclNew*/, uint32_t /*dwOptions*/) {}
    /// Removes the keys of the record that differ from those of `pclOther`; all of them when that is null.
    virtual void _xDeleteIndex(CTableAccess*, CRecord* /*pclRecord*/, CRecord* /*pclOther*/) {}
    virtual void _vxUpdateFTIndex(CTableAccess*, CRecord* /*pclOld*/, CRecord* /*pclNew*/) {}
    virtual void _vxDeleteFTIndex(CTableAccess*, CRecord*) {}
    virtual void _vxAddFTIndex(CTableAccess*, CRecord*, bool /*bReadMemos*/) {}
    /// Throws when a record other than `pclOld`, which may be null, has one of the record's unique keys.
    virtual void _xCheckDuplicates(CTableAccess*, CRecord* /*pclRecord*/, CRecord* /*pclOld*/, uint32_t /*dwOptions*/) {
    }
    /// Moves the item's position by `llCount` entries, or distinct values. Gives -1 when there is no record there.
    /// `pllMoved` may be null.
    virtual void _xIndexedRead(int64_t* pllRecord, CTableAccess*, CItemData*, ePARSEDIRECTION, int64_t /*llCount*/,
                               bool /*bDistinct*/, int64_t* /*pllMoved*/) {
        *pllRecord = 0;
    }
    /// Stores the search in the item's position and moves to the first or last match; on a miss, to the nearest entry
    /// in that direction, -1 when there is none. Without `bConvert` the value is a key form already.
    virtual bool _xbIndexedSearch(int64_t* pllRecord, CTableAccess*, CItemData*, const void* /*pValue*/,
                                  uint32_t /*nSize*/, bool /*bExact*/, bool /*bConvert*/, bool /*bForward*/,
                                  bool /*bExcludeValue*/, int32_t /*nConversion*/) {
        *pllRecord = 0;
        return false;
    }
    virtual int64_t _xllGetLastRecNum() { return 0; }
    /// Throws, before anything is written, when the keys in which the two records differ cannot be changed. A null
    /// `pclOther` asks about all of them.
    virtual void _xCheckKeysWritable(CTableAccess*, CRecord* /*pclRecord*/, CRecord* /*pclOther*/) {}
    /// A change could be neither finished nor undone.
    virtual void _vUndoFailed() {}

    /// A scoped object that runs one step of an undo when an exception leaves the scope.
    template <class Step>
    auto _clUndoStep(Step fnStep) {
        return ScopeFail([this, fnStep] {
            try {
                fnStep();
            } catch (...) {
                _vUndoFailed();
            }
        });
    }

    // The changes. A failure of any step undoes the earlier ones. `fnConfirm`, when given, runs once every check
    // has passed: it is the caller's chance to refuse the change by throwing.

    using Confirmation = CFunctionRef<void()>;

    void _xInsert(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions, Confirmation fnConfirm = {});
    /// Stores a record, with all its entries, in the place of one that has none.
    void _xInsertAt(CTableAccess* pclAccess, CRecord* pclAt, CRecord* pclRecord, uint32_t dwOptions,
                    bool bCheckIntegrity, Confirmation fnConfirm = {});
    /// `pclOld` is a copy of the stored record, not the stored object itself.
    void _xModify(CTableAccess* pclAccess, CRecord* pclOld, CRecord* pclNew, CLinkedRecord* pclLinked,
                  uint32_t dwOptions, Confirmation fnConfirm = {});
    /// Inside a cascade it only crosses the record out.
    void _xDelete(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                  bool bCheckIntegrity, Confirmation fnConfirm = {});
    void _xCross(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                 Confirmation fnConfirm = {});

    /// Undoes a store in place: `pclFormer` is stored again, in the state that it has.
    void _xPutBack(CTableAccess* pclAccess, CRecord* pclStored, CRecord* pclFormer);

    /// The place of a record among `llTotal`, rounded up; 0 in an empty table.
    static int32_t _nThousandthsOf(int64_t llRecord, int64_t llTotal) {
        return llTotal == 0 ? 0 : static_cast<int32_t>((1000 * llRecord + llTotal - 1) / llTotal);
    }

    /// Pads the text items with blanks.
    static void _SetSpace(CTableAccess* pclAccess, CRecord* pclRecord);

    /// Goes through the following bound intervals of the access's filter until one has a record. `*pllRecord` is left
    /// as it is when there is no further interval.
    bool _xbContinueParsingOnNextBound(int64_t* pllRecord, CTableAccess* pclAccess, CItemData** ppclItem,
                                       ePARSEDIRECTION eDirection, uint64_t ullOptions);
    /// Moves the position to the first entry in that direction from one of its bounds, and ends its search.
    void _xGoToBound(int64_t* pllRecord, CTableAccess* pclAccess, CItemData* pclItem, bool bFromMin, bool bForward);
    /// One step of a browse through an index, within the bounds. Gives the record, or throws CXException_EOF.
    int64_t _xllStepInIndex(CTable& clTable, CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                            uint64_t ullOptions, bool* pbFound);
    /// The same step, false at the end of the bounds: the road of a browse that often reaches its end, as the inner
    /// side of a join does for every row of the outer one.
    bool _xbStepInIndex(CTable& clTable, CTableAccess* pclAccess, CItemData** ppclItem, ePARSEDIRECTION eDirection,
                        uint64_t ullOptions, bool* pbFound, int64_t* pllRecord);
    /// Moves the item's position in the order of the record numbers. Gives -1 past either end.
    void _SequentialFollowingRecNum(int64_t* pllRecord, CItemData* pclItem, ePARSEDIRECTION eDirection);
    /// Whether a browse over several ranges has returned that record already, and must pass over it.
    static bool _bAlreadyReturned(const CTableAccess* pclAccess, int64_t llRecord, ePARSEDIRECTION eDirection);

    // Without an index

    /// Whether the record satisfies the search and the bounds of the item's position, which then remembers it.
    static bool _xbPassesPosition(CItemData* pclItem, CRecord* pclRecord);
    /// Whether the record is active and its item has, or begins with, a value in the stored form.
    static bool _xbHoldsValue(CItemData* pclItem, CRecord* pclRecord, const void* pValue, uint32_t nSize, bool bExact);
    /// Replaces a wide text by its form in a record, which lives in the result. Any other value stays.
    [[nodiscard]] static std::vector<uint16_t> _awToStoredForm(const CItemData* pclItem, const void** ppValue,
                                                               uint32_t* pnSize, int32_t nConversion);

    static void _xGetMemoData(CItemData* pclItem, CRecord* pclRecord, CAny* pclValue);
    static void _xGetBestThumb(CItemData* pclItem, CRecord* pclRecord, int32_t nOption, uint32_t nWidth,
                               uint32_t nHeight, CAny* pclValue);

private:
    void __xTakeOut(CTableAccess* pclAccess, CRecord* pclRecord, CLinkedRecord* pclLinked, uint32_t dwOptions,
                    bool bCheckIntegrity, CFunctionRef<void()> fnStore);
    void __xIndexAndCheck(CTableAccess* pclAccess, CRecord* pclRecord, uint32_t dwOptions, bool bCheckIntegrity,
                          Confirmation fnConfirm);
};

/// The direction in which a browse goes on after a step.
constexpr ePARSEDIRECTION eFollowingDirection(ePARSEDIRECTION eDirection) {
    const bool bBackward = eDirection == ePARSEDIRECTION::Last || eDirection == ePARSEDIRECTION::Previous;
    return bBackward ? ePARSEDIRECTION::Previous : ePARSEDIRECTION::Next;
}
