// Operations of this folder that are declared and not built yet. Each fails with an error that names it.

#include "storage/Pending.h"

#include "context/Context.h"

bool CContext::bSQLExecRZR(int32_t*, IVXContext::Text, uint32_t, CAny**) {
    xThrowPending("CContext::bSQLExecRZR");
}

bool CContext::bGetFICFirstCS(void**, IVXContext::Text, IVXContext::Text, IVXContext::Text, IVXContext::Text,
                              IVXContext::Text, bool, char*, uint32_t, char*, uint32_t, char*, uint32_t, uint32_t*,
                              CXError*) {
    xThrowPending("CContext::bGetFICFirstCS");
}

bool CContext::bGetFICNextCS(void**, char*, uint32_t, char*, uint32_t, char*, uint32_t, uint32_t*, CXError*) {
    xThrowPending("CContext::bGetFICNextCS");
}

bool CContext::bGetFICCloseCS(void**) {
    xThrowPending("CContext::bGetFICCloseCS");
}
