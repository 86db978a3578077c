#pragma once

#include <cstdint>

class CAny;
class CContext;
class CDataAccess;
class CHashTableBounce;
class CItem;
class CLastItem;
class CRecord;
class ICopyContextInfo;
class IVXItemData;

/// The value of one item in one data access, with its browse position.
class CItemData {
public:
    void ExternalAddRef();
    /// Adds no reference.
    IVXItemData* piGetVXItemData();

    CItem* pclGetItem() const;
    CDataAccess* pclGetDataAccess() const;
    /// Whether an expression gives the value, instead of the record.
    bool bCalculated() const;
    int32_t nGetItemMemoIndice() const;
    void vxGetValue(CAny* pclValue, const CRecord* pclRecord, int32_t nElement, int32_t nFlags);
    /// The address and size of an element (-1: the whole item) in a record, the current one when none is given.
    void xGetAddress(const void** ppValue, uint32_t* pnSize, int32_t nElement, CRecord* pclRecord) const;

    CLastItem* pclGetLastItem() const;
    /// Puts the position on the current record.
    void xSetLastItem();

    CItemData* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                uint32_t dwOptions);
    /// The number of a CHandle(handle::ItemData, nullptr, this), made on first need and kept for the object's life.
    uint32_t dwGetReference();
};
