#include "launcher/InterfaceIMG.h"

#include <utility>

#include "base/SharedLibrary.h"
#include "host/XGDI.h"

namespace {

void* ghImageLibrary = nullptr;
IMainIMG* gpiImageFactory = nullptr;

}  // namespace

bool IMG_bInit(void* hLibrary) {
    IMG_bRelease();
    ghImageLibrary = hLibrary;
    IMainIMG* (*pfQueryFactory)() = nullptr;
    if (!bBindLibraryEntry(hLibrary, "pclQueryIMGFactory", pfQueryFactory)) {
        IMG_bRelease();
        return false;
    }
    gpiImageFactory = pfQueryFactory();
    return true;
}

bool IMG_bRelease() {
    if (IMainIMG* piFactory = std::exchange(gpiImageFactory, nullptr)) piFactory->dwRelease();
    return !ghImageLibrary || bFreeLibrary(std::exchange(ghImageLibrary, nullptr));
}
