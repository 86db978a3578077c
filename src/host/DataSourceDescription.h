// The faces under which the description of a data file leaves the engine.
#pragma once

#include <cstdint>

#include "host/NAVersion.h"
#include "host/VXDescription.h"

class IItem;
class INAItemDescription;

/// For the machine.
class IVXDataSourceDescription : public IVXDescription {
public:
    virtual const char* pszGetLogicalName() const = 0;
    virtual const char* pszGetPhysicalName() const = 0;
    virtual uint32_t nGetNumItems() const = 0;

protected:
    ~IVXDataSourceDescription() = default;
};

/// For native drivers, which also implement it to describe their own tables and results.
class INADataSourceDescription : public INAVersion {
public:
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual const char* pszGetLogicalName() const = 0;
    virtual const char* pszGetPhysicalName() const = 0;
    virtual const char* pszGetExtension() const = 0;
    virtual uint32_t nGetDiskRecordSize() const = 0;
    /// The name of the table in the other database.
    virtual const char* pszGetDBTableName() const = 0;
    /// Composite keys included.
    virtual uint32_t nGetNumItems() const = 0;
    virtual void NADataSource_EmptySlot_13() {}
    virtual void NADataSource_EmptySlot_14() {}
    /// Composite keys excluded.
    virtual uint32_t nGetNumItemPhysicallyInFic() const = 0;
    virtual void NADataSource_EmptySlot_16() {}
    /// With an external reference for the caller; null when there is no such item.
    virtual INAItemDescription* piNAGetItem(uint32_t nItem) const = 0;
    virtual void NADataSource_EmptySlot_18() {}
    virtual void NADataSource_EmptySlot_19() {}
    virtual void NADataSource_EmptySlot_20() {}
    virtual void NADataSource_EmptySlot_21() {}
    /// The item to browse when none is named, with an external reference for the caller; or null.
    virtual INAItemDescription* piGetBestParseItemDesc() const = 0;

protected:
    ~INADataSourceDescription() = default;
};

/// For the SQL library and the engine itself. Items come without a reference, and are null when they do not exist.
class ITableDesc {
public:
    virtual void AddRef() = 0;
    virtual uint32_t dwRelease() = 0;
    virtual const char* pszGetLogicalName() const = 0;
    virtual uint32_t nGetNumItems() const = 0;
    virtual IItem* piGetItem(uint32_t nItem) const = 0;
    virtual IItem* piGetItemByName(const char* pszName) const = 0;
    virtual uint32_t nGetNumKeys() const = 0;
    virtual IItem* piGetKey(uint32_t nKey) const = 0;

protected:
    ~ITableDesc() = default;
};
