#include "launcher/CommandLine.h"

#include <strings.h>

#include "base/CodePages.h"
#include "base/TString.h"

namespace {

/// Not below argc when the option is absent.
int nFindOption(int argc, const char* const* argv, const char* pszOption) {
    int n = 1;
    while (n < argc && strcasecmp(argv[n], pszOption) != 0) ++n;
    return n;
}

}  // namespace

bool bSetOnCmdLine(int argc, const char* const* argv, const char* pszOption) {
    return nFindOption(argc, argv, pszOption) < argc;
}

bool bGetCmdLineValue(int argc, const char* const* argv, const char* pszOption, CTString* pclValue) {
    const int nValue = nFindOption(argc, argv, pszOption) + 1;
    if (nValue >= argc) return false;
    pclValue->SetANSI(argv[nValue], codepage::Western);
    return true;
}
