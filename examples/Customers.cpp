// Describes a file, adds a customer and lists the file, through the class interface and with no machine.
// The data file is made in the current directory.
#include <cstdio>
#include <cstring>
#include <memory>

#include "component/Exports.h"
#include "component/VVXContext.h"
#include "host/ComponentTables.h"
#include "host/DataSourceDescription.h"
#include "host/PropertyNumbers.h"
#include "host/VXItemDescription.h"
#include "values/Any.h"

namespace {

// Counts characters without the terminating zero: the buffer adds one byte for it, while
// bDescribeCustomer declares this very length to the item.
constexpr int32_t nNameLength = 40;

// Packed so that the size handed to bAssociate is 8 + 41 = 49 bytes; with normal alignment the
// compiler would pad it to 56.
struct [[gnu::packed]] stCustomer {
    int64_t llId;
    char szName[nNameLength + 1];
};

struct stRelease {
    void operator()(auto* piObject) const { piObject->nExternalRelease(); }
};

/// A description comes with no reference.
template <class Interface>
std::unique_ptr<Interface, stRelease> piNewDescription(int32_t nProxy) {
    // The reference added here is the one that stRelease gives back when the pointer goes out of
    // scope.
    auto* const piDescription = static_cast<Interface*>(pQueryProxy(nProxy));
    piDescription->ExternalAddRef();
    return std::unique_ptr<Interface, stRelease>(piDescription);
}

bool bDescribeCustomer(IVXContextExtended& iContext) {
    const auto piFile = piNewDescription<IVXDataSourceDescription>(proxy::FileDescription);
    const auto piId = piNewDescription<IVXItemDescription>(proxy::ItemDescription);
    const auto piName = piNewDescription<IVXItemDescription>(proxy::ItemDescription);
    CAny clFileName;
    clFileName.SetText("Customer");
    // The chain stops at the first call that refuses. Each item is set up completely before it is
    // added to the file, and the file itself is described last, once it has both items.
    return piFile->bSetProperty(-1, prop::Name, &clFileName, nullptr) && piId->bSetName("Id", nullptr) &&
           piId->bSetType(_eVITEMTYPE::AutoId8, nullptr) && piId->bSetUnique(true, nullptr) &&
           iContext.bVDecritRubrique(piFile.get(), piId.get()) && piName->bSetName("Name", nullptr) &&
           piName->bSetType(_eVITEMTYPE::Text, nullptr) && piName->bSetLogicalSize(nNameLength, nullptr) &&
           piName->bSetDuplicates(true, nullptr) && iContext.bVDecritRubrique(piFile.get(), piName.get()) &&
           iContext.bVDecritFichier(piFile.get());
}

// `stRecord` must be the structure that bRun associated with `clBase`: the add takes its values
// from there and the reads put theirs there, so neither call names it.
bool bAddAndList(CVXContext& clBase, stCustomer& stRecord) {
    if (!clBase.VCreationSiInexistant("Customer", "")) return false;
    std::strcpy(stRecord.szName, "Zo\xE9");  // Texts are Windows-1252.
    if (!clBase.VAjoute("Customer", opt::Default)) return false;

    // Cleared so that what is printed comes from the reads and not from the values just added.
    stRecord = {};
    for (clBase.VLitPremier("Customer", "Name", opt::Default); !clBase.piGetVXContext()->bError();
         clBase.VLitSuivant("Customer", "Name", opt::Default)) {
        // Moving past the last record is the normal way out, and it must be tested before printing
        // because no record was read then. Leaving through the loop condition means an error,
        // hence the false below.
        if (clBase.VEnDehors("Customer")) return true;
        std::printf("%lld\t%s\n", static_cast<long long>(stRecord.llId), stRecord.szName);
    }
    return false;
}

bool bRun() {
    // Unlike a description, the context is adopted without adding a reference.
    const std::unique_ptr<IVXContextExtended, stRelease> piContext(
        static_cast<IVXContextExtended*>(pQueryProxy(proxy::ExtendedContext)));
    // Locals are destroyed in reverse order, so `clBase` goes first, while the record and the
    // context that it was given still exist.
    stCustomer stRecord{};
    CVXContext clBase;
    if (!clBase.bInit(piContext.get()) || !clBase.bAssociate("Customer", &stRecord, sizeof stRecord)) return false;
    if (bDescribeCustomer(*piContext) && bAddAndList(clBase, stRecord)) return true;

    char* pszMessage = clBase.VErreurInfo(_eVERRORINFO::Message);
    std::fprintf(stderr, "%s\n", pszMessage ? pszMessage : "The description was refused.");
    clBase.DeleteString(&pszMessage);
    return false;
}

}  // namespace

int main() {
    // bRun starts only after a successful initialisation, and its objects are all destroyed before
    // TermLibrary is called.
    const bool bDone = bInitLibrary(nullptr) && bRun();
    TermLibrary();
    return bDone ? 0 : 1;
}
