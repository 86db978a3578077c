// service::SqlSauve: what a compiled query asks for, before it runs.
#pragma once

#include "host/SqlSauve.h"

/// A new object for each borrow, which its Release ends.
ISqlSauve* piNewSavedQuery();
