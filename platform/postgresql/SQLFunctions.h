// The SQL functions that the driver offers beside its tables.
#pragma once

#include "host/NASQLFunctions.h"

/// The one set of SQL functions of the process; its Release keeps it.
INASQLFunctions* piTheSQLFunctions();
