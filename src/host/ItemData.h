// An item of one data access, as the SQL library sees it. The order of the operations is fixed.
#pragma once

#include <cstdint>

class CAny;
class CHashTableBounce;
class CRecord;
class CXError;
class ICollator;
class ICopyContextInfo;
class IDataAccess;
class IItem;
class IVXItemData;
enum class eVXTYPES : int32_t;

/// Lives as long as its access. Elements count from 0; -1 is the value of an item that is no array. Values are those
/// of the access's current record.
class IItemData {
public:
    virtual IItem* piGetItem() const = 0;
    virtual IDataAccess* piGetDataAccess() const = 0;
    /// The key form of a value, for a storage type and a key word.
    virtual void xCalculateKeyValue(CAny* pclResult, const CAny* pclValue, eVXTYPES eType, uint16_t wKeyType,
                                    int nFlags) const = 0;
    virtual bool bKey() const = 0;
    virtual void xGetValue(CAny* pclValue, int nElement) = 0;
    virtual void xSetValue(CAny* pclValue, int nElement) = 0;
    /// Gives the item its default value in that record, or in the current one for null.
    virtual void xRAZ(CRecord* pclTarget) = 0;
    /// Refreshes the value that xpclGetCAny has given for that element.
    virtual void xFillCAny(int nElement) = 0;
    virtual bool bMemo() const = 0;
    virtual const char* pszGetName() const = 0;
    /// A value that the item keeps for that element, and owns.
    virtual CAny* xpclGetCAny(int nElement) = 0;
    /// The value in key form.
    virtual void xFillCAnyIndexedFormat(CAny* pclValue, int nElement) = 0;
    virtual IVXItemData* piGetVXItemData() = 0;
    virtual IItemData* vxpiCopyContext(CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t dwOptions) = 0;
    /// The copy already made of this item: false, and null, when there is none.
    virtual bool bGetInterfaceHashReference(IItemData** ppiCopy, CHashTableBounce* pclMap, uint32_t dwOptions) = 0;
    virtual void xGetValueFormat(CAny* pclValue, int nElement, int nFlags) = 0;
    virtual ICollator* xpiGetCollator() = 0;
    virtual bool bSetValue(const IItemData* piSource, CXError* pclError) = 0;

protected:
    ~IItemData() = default;
};
