/*
 * Gives a driver the access and context numbers under which a table keeps a separate cursor,
 * filter and current record.
 */
#pragma once

#include "host/NAVersion.h"

/// Tells a native-access driver on whose behalf it is called.
class INAContext : public INAVersion {
public:
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual uint32_t dwGetAccessId() const = 0;
    virtual uint32_t dwGetContextId() const = 0;

    // Removing or reordering these would shift the vtable slots that follow.
    virtual void EmptySlot32() {}
    virtual void EmptySlot33() {}
    virtual void EmptySlot34() {}
    virtual void EmptySlot35() {}
    virtual void EmptySlot36() {}
    virtual void EmptySlot37() {}
    virtual void EmptySlot38() {}
    virtual void EmptySlot39() {}

protected:
    // Protected, so holders cannot delete through this interface.
    ~INAContext() = default;
};
