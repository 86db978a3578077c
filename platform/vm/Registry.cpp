#include "Registry.h"

#include <string>

#include "Failure.h"
#include "ImageService.h"
#include "UnicodeService.h"
#include "ZipService.h"
#include "base/SharedLibrary.h"
#include "host/Services.h"
#include "host/ZipArchive.h"

namespace vm {

void* CRegistry::pGetInterface(int32_t, int32_t, const char* pszName, CXError* pclError) {
    const std::string sName = pszName ? pszName : "";
    if (sName == IUnicodeManager::pszServiceName) return &iUnicodeService();
    if (sName == "MainIMG") return piImageService();
    if (sName == IKLangZip::pszServiceName) return piNewZip();
    bFail(pclError, "The machine has no service named <" + sName + ">.");
    return nullptr;
}

void* CRegistry::hGetLibrary(int32_t nLibrary) {
    return nLibrary == library::Machine ? m_hMachine : nLibrary == nVardexLibrary ? m_hEngine : nullptr;
}

const char* CRegistry::pszGetLibraryPath(int32_t nLibrary) {
    void* const hLibrary = hGetLibrary(nLibrary);
    return hLibrary ? ::pszGetLibraryPath(hLibrary) : nullptr;
}

}  // namespace vm
