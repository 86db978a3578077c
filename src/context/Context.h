#pragma once

#include "host/StdVersion.h"

class CTableManager;

class IVXContext : public IStdVersion {};

/// The database state of one program thread.
class CContext : public IVXContext {
public:
    CTableManager* pclGetTableManager();
};
