// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "context/Context.h"

bool CContext::bSQLExecRZR(int32_t*, IVXContext::Text, uint32_t, CAny**) {
    xThrowPending("CContext::bSQLExecRZR");
}
