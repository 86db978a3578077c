#include "values/Conversion.h"

#include "base/SharedLibrary.h"
#include "values/Any.h"
#include "values/KLBIN.h"

FnConversion* gpfnConvDep = nullptr;
FnConversionEx* gpfnConvDepEx = nullptr;
FnEndConversion* gpfnFinConv = nullptr;
void* ghConvVM = nullptr;
int gnVersionConvVM = 0;
int gnVersionCompatConvVM = 0;
IDecimalFactory* gpiVMFactory = nullptr;

namespace {

constexpr int nConversionOptions = 1;

int nAskMachine(const void* pSource, uint16_t wSourceType, void* pResult, uint16_t wResultType) {
    if (!gpfnConvDep || !gpfnFinConv) return result::NotAvailable;
    return gpfnConvDepEx ? gpfnConvDepEx(pSource, wSourceType, pResult, wResultType, nConversionOptions)
                         : gpfnConvDep(pSource, wSourceType, pResult, wResultType);
}

}  // namespace

bool bInitKLConvFromVM(void* hVM, int nVersion, int nVersionCompat) {
    if (!bServesMachineEntries(nVersion, nVersionCompat)) return false;
    if (!bBindLibraryEntry(hVM, "nConversionDepassement", gpfnConvDep)) return false;
    bBindLibraryEntry(hVM, "nConversionDepassementEx", gpfnConvDepEx);
    if (!bBindLibraryEntry(hVM, "FinConversion", gpfnFinConv)) return false;
    ghConvVM = hVM;
    gnVersionConvVM = nVersion;
    gnVersionCompatConvVM = nVersionCompat;
    return bInitFactory(hVM);
}

bool bInitKLConvFromServeur(void* hLibrary) {
    FnBindMachine* pfnBind = nullptr;
    return !bBindLibraryEntry(hLibrary, "bInitKLConvFromVM", pfnBind) ||
           pfnBind(ghConvVM, gnVersionConvVM, gnVersionCompatConvVM);
}

bool bInitFactory(void* hVM) {
    FnQueryProxy* pfnQueryProxy = nullptr;
    if (!bBindLibraryEntry(hVM, "pQueryProxy", pfnQueryProxy)) return false;
    gpiVMFactory = static_cast<IDecimalFactory*>(pfnQueryProxy(IDecimalFactory::ms_nProxy));
    return true;
}

int CAny::__nConvert(uint16_t wType) {
    const uint16_t wCode = wType & type::CodeMask;
    if (wCode == type::Buffer) return wGetType() == type::Buffer ? result::Ok : nCastTo(type::Binary);
    if (wCode == type::Decimal && !gpiVMFactory) return result::NotAvailable;

    stValueArea stConverted;
    int nResult = nAskMachine(&stGetArea(), wGetType(), &stConverted, wType);
    if (result::bFailed(nResult)) return nResult;

    const uint16_t wFlags = wGetFlags();
    __SetType(wType);
    if (wCode == type::Array) {
        if (const int nCopied = __nCopyElements(stConverted.Load<stCountedPointer>())) nResult = nCopied;
    } else {
        const bool bBlock = wCode == type::UnicodeString || wCode == type::AnsiString || wCode == type::Binary;
        SetValue(s_bOwnsContents(wCode) && !bBlock ? stConverted.Load<void*>() : &stConverted);
    }
    SetFlags(wFlags);
    gpfnFinConv(&stConverted, wType);
    return nResult;
}

int CAny::s_nCastTo(void* pResult, const char* pszText, uint16_t wType) {
    stValueArea stSource;
    stSource.Store(pszText);
    return nAskMachine(&stSource, type::Text, pResult, wType);
}

int CAny::__nRetypeBinary(uint16_t wType) {
    if (wGetType() != type::Binary || clGetBIN().dwGetLength() != static_cast<uint32_t>(klTabSizeType[wType]))
        return result::IncompatibleTypes;
    const CKLBIN clBytes = clGetBIN();
    Set(wType, clBytes.pbyGetData());
    return result::Ok;
}
