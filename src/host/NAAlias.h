#pragma once

#include <span>

#include "host/NAVersion.h"

class INAConnectionDescription;
class INAContext;
class INADataSourceDescription;
class INAError;
class IVXContextExtended;

/// The aliases of an XML driver, whose tables share one document. Lists of names are as the program wrote them.
class INAAlias : public INAVersion {
public:
    /// For INADriver::piGetSQLFunctions, which gives it with one reference.
    static constexpr int32_t Number = 2;

    /// One for each name; null for a table that was never opened. A driver that keeps one adds an external reference.
    using Descriptions = std::span<INADataSourceDescription* const>;

    virtual uint32_t dwRelease() = 0;
    virtual INAError* piGetLastError(INAConnectionDescription* piConnection) = 0;
    virtual bool bCreateAliases(INAContext* piContext, INAConnectionDescription* piConnection, const char* pszTables,
                                Descriptions apiTables, const char* pszAliases) = 0;
    virtual bool bCancelAliases(INAContext* piContext, INAConnectionDescription* piConnection, const char* pszAliases,
                                Descriptions apiTables) = 0;
    virtual void EmptySlot9() {}
    /// Around the creation of a table of the document: the context that creates it, then null once it is done.
    virtual void SetCreatingContext(INAContext* piContext, INAConnectionDescription* piConnection,
                                    IVXContextExtended* piCreator) = 0;

protected:
    ~INAAlias() = default;
};
