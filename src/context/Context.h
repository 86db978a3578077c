#pragma once

#include "host/StdVersion.h"

class CTableManager;

class IVXContext : public IStdVersion {};

/// The database state of one program thread.
class CContext : public IVXContext {
public:
    uint32_t nGetContextID() const;
    /// The locale that new files give to their Unicode items; may be null.
    const char* pszGetCreateLocale() const;
    CTableManager* pclGetTableManager();
};
