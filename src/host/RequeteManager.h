#pragma once

#include "base/RZUnknown.h"
#include "host/Services.h"

class CAUStringManip;
class CXError;
class ITableManager;

/// A statement that the SQL library has made ready for a native driver.
class ISQLParserInformation : public CRZUnknown {};

/// service::RequeteManager: builds queries. A failure gives null and fills the error.
class IRequeteManager : public ILentService {
public:
    /// A new statement that nobody holds yet. Without a manager the text goes to the driver as it was written.
    virtual ISQLParserInformation* piParseForDriver(CXError* pclError, const char* pszName, ITableManager* piManager,
                                                    const CAUStringManip& clText) = 0;

protected:
    ~IRequeteManager() = default;
};
