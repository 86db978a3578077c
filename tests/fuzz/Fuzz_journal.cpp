// The backup journal of a data file: a data file of before- and after-images, edited with its checksums set again. A
// program regenerates the data file from it, which reads the journal's description and every image in the order of
// its identifiers, and then reads the file that it made. An image is written at its record number, after as many
// empty places as that takes, which a damaged number makes as many as a file can hold: files are kept small while the
// regeneration runs, so that such a one meets a full disk in a moment.
#include "FuzzContext.h"

namespace {

using enum eVXTYPES;

constexpr rlim_t MostBytes = 4 << 20;
constexpr uint32_t nItemName = 2;
constexpr uint32_t nItemN = 3;

bool bSet(CContext& clContext, const char* pszName, int32_t n) {
    CAny clName, clN;
    clName.SetText(pszName);
    clN.SetI4(n);
    return clContext.bVVersRubrique("Customer", nItemName, -1, nullptr, &clName) &&
           clContext.bVVersRubrique("Customer", nItemN, -1, nullptr, &clN);
}

/// The journal that a few adds, modifications and deletions leave, written once for the process.
const std::vector<uint8_t>& abySoundJournal() {
    static const std::vector<uint8_t> s_abyJournal = [] {
        CContext& clContext = fuzz::clContext();
        const std::string sAnalysis = fuzz::sPathOf("shop.rzd");
        stAnalysisFile stCustomer{.sName = "Customer",
                                  .sDirectory = fuzz::sFolder(),
                                  .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                                  .sJournalDirectory = "jnl",
                                  .sOperationJournalDirectory = "ops",
                                  .dwLogMethod = logmethod::Writes};
        stCustomer.astItems = {
            {.sName = "Id", .eType = AutoId8, .wKeyWord = keyword::Unique, .byFlags = rzd::Journaled},
            {.sName = "Name", .eType = Text, .nSize = 20, .wKeyWord = keyword::Duplicates, .byFlags = rzd::Journaled},
            {.sName = "N", .eType = I4, .byFlags = rzd::Journaled}};
        xWriteAnalysis(sAnalysis.c_str(),
                       {.sName = "Shop", .sGUID = "00112233445566778899AABBCCDDEEFF", .astFiles = {stCustomer}});
        if (!clContext.bVOuvreAnalyse(sAnalysis.c_str(), nullptr) || !clContext.bVCreation("Customer", nullptr))
            throw std::runtime_error(clContext.pclGetError()->pszGetUserMessage());
        for (int32_t n = 1; n <= 6; ++n)
            if (!bSet(clContext, ("name " + std::to_string(n)).c_str(), n) || !clContext.bVAjoute("Customer", 0))
                throw std::runtime_error(clContext.pclGetError()->pszGetUserMessage());
        for (int64_t llRecord : {2, 4}) {
            if (!clContext.bVLit("Customer", llRecord, 0) || !bSet(clContext, "changed", -1) ||
                !clContext.bVModifie("Customer", llRecord, 0))
                throw std::runtime_error(clContext.pclGetError()->pszGetUserMessage());
        }
        if (!clContext.bVSupprime("Customer", 3) || !clContext.bVFerme("Customer"))
            throw std::runtime_error(clContext.pclGetError()->pszGetUserMessage());
        std::filesystem::create_directory(fuzz::sPathOf("edited"));
        return fuzz::abyReadFile(fuzz::sPathOf("jnl/customerjnl.fic"));
    }();
    return s_abyJournal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    const std::vector<uint8_t>& abySound = abySoundJournal();
    CContext& clContext = fuzz::clContext();
    const std::string sJournal =
        fuzz::sWriteEdited("edited/customerjnl.fic", abySound, {pbyData, nSize}, fuzz::SetDataChecksums);
    // Creates the copy beside the journal and replays every image into it.
    const fuzz::CFileSizeLimit clLimit(MostBytes);
    if (clContext.bVRegenereFichier(sJournal.c_str(), "", "", 3, nullptr, nullptr, nullptr, nullptr) &&
        clContext.bVDeclareExterne(fuzz::sPathOf("edited/customer.fic").c_str(), "Copy", nullptr)) {
        constexpr int MaxRecords = 2000;
        int nRead = 0;
        for (bool b = clContext.bVLitPremier("Copy", "Name", 0); b && nRead < MaxRecords;
             b = clContext.bVLitSuivant("Copy", "Name", 0), ++nRead) {
            int32_t bOut = 1;
            if (!clContext.bVEnDehors(&bOut, "Copy") || bOut) break;
        }
        clContext.bVFerme("Copy");
        clContext.bVAnnuleDeclaration("Copy");
    }
    return 0;
}
