#pragma once

#include <cstdint>

#include "host/ReservedSlot.h"

class CXError;
enum class eACCESS : int32_t;
enum class eSHARE : int32_t;
enum class eCREATE : int32_t;
enum class eFLAG : int32_t;
enum class eSEEK : int32_t;

/// A read-only file inside an application library, handed out by the machine. The operations are those of IXStream;
/// one that fails fills `pclError` and answers false, or -1 for a size.
class IXRZLElement {
public:
    virtual uint32_t dwRelease() = 0;
    virtual void dwAddRef() = 0;
    VX_RESERVED_SLOT(2);
    VX_RESERVED_SLOT(3);

    virtual bool bOpen(CXError* pclError, const char* pszName, eACCESS eAccess, eSHARE eShare, eCREATE eCreate,
                       eFLAG eFlag, bool* pbCreated) = 0;
    virtual void Close() = 0;
    virtual bool bReopen(CXError* pclError, eACCESS eAccess, eSHARE eShare, eCREATE eCreate, eFLAG eFlag,
                         int32_t nReserved) = 0;
    virtual bool bRead(CXError* pclError, int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) = 0;
    virtual bool bRead(CXError* pclError, void* pBuffer, uint32_t nSize, uint32_t* pnRead) = 0;
    virtual bool bSeek(CXError* pclError, int64_t oOffset, eSEEK eFrom) = 0;
    virtual int64_t oGetSize(CXError* pclError) = 0;
    virtual int64_t oGetSizeFast(CXError* pclError) = 0;
    /// False with `pclError` left empty is the end of the data.
    virtual bool bReadLine(CXError* pclError, char* pszBuffer, uint32_t nSize, bool* pbTruncated,
                           uint32_t dwOptions) = 0;
    virtual const char* pszGetName() const = 0;
    virtual int64_t oGetOffset() = 0;
    virtual bool bIsOpen() const = 0;

protected:
    ~IXRZLElement() = default;
};
