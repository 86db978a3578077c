#pragma once

#include <cstdint>

#include "host/NAVersion.h"

class CNAConnexionID;
enum class ePROVIDER : int32_t;

/// A mode that only drivers interpret.
using _eNA_MODE = int32_t;

/// The description of a connection, as a native driver reads it. A text that was never given is null.
class INAConnectionDescription : public INAVersion {
public:
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual const char* pszGetConnectionUserName() const = 0;
    virtual const char* pszGetConnectionPassword() const = 0;
    /// The data source: the address of a server, or a directory.
    virtual const char* pszGetConnectionDataBase() const = 0;
    /// The caption.
    virtual const char* pszGetConnectionDescription() const = 0;
    /// 1 to read, 3 to read and write, 0 when unset.
    virtual int32_t eGetConnectionAccess() const = 0;
    virtual int32_t nGetNbConnectionParam() const = 0;
    /// Null outside the list.
    virtual const char* pclGetConnectionParam(int32_t i) const = 0;
    virtual const char* pszGetConnectionProvider() const = 0;
    /// -1 when unset.
    virtual int32_t lGetConnectionTimeOut() const = 0;
    virtual int32_t lGetCommandTimeOut() const = 0;
    virtual const char* pszGetConnectionExtendedInfo() const = 0;
    virtual const CNAConnexionID* pclGetConnectionID() const = 0;
    virtual uint32_t lGetCursorOptions() const = 0;
    virtual _eNA_MODE eGetMode() const = 0;
    /// The database to open on the source.
    virtual const char* pszGetConnectionDefaultDataBase() const = 0;
    virtual int64_t llGetCacheSize() const = 0;
    virtual ePROVIDER eGetNAProvider() const = 0;
    /// The source as a dotted address and a port. Throws when its name does not resolve.
    virtual const char* pszGetIPServeurVX7() const = 0;
    /// Never null.
    virtual const char* pszGetName() const = 0;

    virtual void EmptySlot108() {}
    virtual void EmptySlot109() {}
    virtual void EmptySlot110() {}
    virtual void EmptySlot111() {}
    virtual void EmptySlot112() {}
    virtual void EmptySlot113() {}
    virtual void EmptySlot114() {}

protected:
    ~INAConnectionDescription() = default;
};
