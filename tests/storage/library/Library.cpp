// A sibling library and a driver at once, which notes its calls in the file "calls" of the current directory. The
// content of the file "fault" there makes one of them fail.
#include <cstdint>
#include <fstream>
#include <string>

#include "host/Services.h"

namespace {

void Note(const char* pszCall) {
    std::ofstream("calls", std::ios::app) << pszCall << ' ';
}

bool bFaultIs(const char* pszFault) {
    std::string sFault;
    std::ifstream("fault") >> sFault;
    return sFault == pszFault;
}

struct CService final : ILentService {
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return library::SQL; }
    void Release() override { Note("release"); }
} gclService;

}  // namespace

#pragma GCC visibility push(default)
extern "C" {

bool bInitLibrary(void*) {
    Note("init");
    return !bFaultIs("init");
}

void TermLibrary() {
    Note("term");
}

bool bDLLCompatible(int32_t nCaller, uint32_t dwVersion, uint32_t* pdwAnswer) {
    Note(("hands" + std::to_string(nCaller) + "/" + std::to_string(dwVersion)).c_str());
    *pdwAnswer = bFaultIs("old") ? 57 : 58;
    return !bFaultIs("hands");
}

void* pQueryProxy(int32_t nService) {
    return nService == service::RequeteManager ? &gclService : nullptr;
}

void* piQueryInterface() {
    return bFaultIs("interface") ? nullptr : &gclService;
}
}
#pragma GCC visibility pop
