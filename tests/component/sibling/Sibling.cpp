// A library that answers the protocol of the engine's siblings and of the machine, and notes what it is told.
#include <string>

#include "host/Execution.h"

static std::string gsLog;

#pragma GCC visibility push(default)
extern "C" {

bool bInitLibrary(void*) {
    gsLog += "init;";
    return true;
}

void TermLibrary() {
    gsLog += "term;";
}

intptr_t Execution(uint32_t dwCode, void*) {
    gsLog += std::to_string(dwCode) + ";";
    return 1;
}

void* pQueryProxy(int32_t) {
    return gsLog.data();
}
}
#pragma GCC visibility pop
