// A text file imported into a data file, as a program imports it. The first byte chooses the options of the import,
// the second its separators and its items; the rest edits a sound text of a few lines. The file is then read in the
// order of its records and of a key, and its index is checked against its records.
#include "FuzzContext.h"
#include "access/DataAccess.h"

namespace {

using enum eVXTYPES;

constexpr uint32_t aOptions[] = {importopt::OemToAnsi,          importopt::CheckDuplicates, importopt::NoDelimiter,
                                 importopt::IgnoreInvalidLines, importopt::AutoId,          importopt::IgnoreEmptyItems,
                                 importopt::SkipFirstLine,      importopt::FromDefaults};
// Column, delimiter, line and decimal separators, divided by the character 127.
constexpr const char* apszSeparators[] = {"", ";\177\177\n\177,", "\t\177'\177\r\n\177.", ",\177\"\177|\177,"};
constexpr const char* apszItems[] = {"", "Name,Age,City,Price", "Price,Name,Born,Remark,Notes,Flag", "Id,Name"};

void OpenAnalysis() {
    static const bool s_bOpen = [] {
        const std::string sPath = fuzz::sPathOf("people.rzd");
        stAnalysisFile stPeople{
            .sName = "P", .sDirectory = fuzz::sFolder(), .sGUID = "0123456789ABCDEF0123456789ABCDEF"};
        stPeople.astItems = {{.sName = "Id", .eType = AutoId8, .wKeyWord = keyword::Unique},
                             {.sName = "Name", .eType = Text, .nSize = 20, .wKeyWord = keyword::Duplicates},
                             {.sName = "Age", .eType = I4},
                             {.sName = "City", .eType = Text, .nSize = 12},
                             {.sName = "Price", .eType = Decimal, .nIntegerPart = 8, .nDecimalPart = 2},
                             {.sName = "Born", .eType = Date8},
                             {.sName = "Remark", .eType = Text, .nSize = 10, .wKeyWord = keyword::Duplicates},
                             {.sName = "Notes", .eType = TextMemo},
                             {.sName = "Flag", .eType = Bool}};
        xWriteAnalysis(sPath.c_str(),
                       {.sName = "People", .sGUID = "00112233445566778899AABBCCDDEEFF", .astFiles = {stPeople}});
        if (!fuzz::clContext().bVOuvreAnalyse(sPath.c_str(), nullptr)) throw std::runtime_error("no analysis");
        return true;
    }();
    (void)s_bOpen;
}

constexpr std::string_view svSoundText =
    "\"Anne\",12 , \"Oslo\",1.5\r\n  \"Bob\" ,7,\"Rome\",2\r\n\"Eve\",3,\"\",0\r\n"
    "\"Zoé \"\"the\"\" first\",-40,\"Paris\",12345678.99\r\nAl,,,\r\n\r\n\"Last\",1,\"Nice\",3.25";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    OpenAnalysis();
    if (nSize < 2) return 0;
    // The edits that follow cut or change the sound text; their checksums mean nothing here.
    CContext& clContext = fuzz::clContext();
    uint32_t dwOptions = importopt::Create;
    for (size_t nBit = 0; nBit < std::size(aOptions); ++nBit)
        if (pbyData[0] & 1 << nBit) dwOptions |= aOptions[nBit];
    const std::string sText = fuzz::sPathOf("people.txt");
    const std::span<const uint8_t> abySound(reinterpret_cast<const uint8_t*>(svSoundText.data()), svSoundText.size());
    fuzz::WriteFile(sText, fuzz::stEdit(abySound, {pbyData + 2, nSize - 2}).abyFile);

    clContext.bVImporteTexte("P", sText.c_str(), apszItems[pbyData[1] >> 4 & 3], apszSeparators[pbyData[1] & 3],
                             dwOptions, nullptr);
    constexpr int MaxRecords = 2000;
    int32_t bOut = 1;
    for (const char* pszItem : {"", "Name", "Remark"}) {
        int nRead = 0;
        for (bool b = clContext.bVLitPremier("P", pszItem, 0); b && nRead < MaxRecords;
             b = clContext.bVLitSuivant("P", pszItem, 0), ++nRead) {
            if (!clContext.bVEnDehors(&bOut, "P") || bOut) break;
            CAny clValue;
            for (uint32_t nItem = 1; nItem <= 9; ++nItem)
                clContext.bVRecupereRubrique(&clValue, "P", nItem, -1, nullptr);
        }
    }
    int32_t nResult = 0;
    clContext.bVVerifieIndex(&nResult, "P", "Name", nullptr);
    clContext.bVFerme("P");
    return 0;
}
