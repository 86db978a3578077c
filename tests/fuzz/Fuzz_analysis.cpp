// An analysis, and the serialised descriptions of files, items, keys and links that it holds. Its first byte chooses a
// part, and the rest edits that part's plain content; the part then gets the checksum of its new content and is coded
// as the engine codes it, so that the reader of each part is reached. A program opens the analysis and asks for each
// file's items, keys and links, which checks and completes their descriptions, and creates one of them.
#include "FuzzContext.h"
#include "storage/Options.h"

namespace {

using enum eVXTYPES;

stAnalysis stSoundAnalysis() {
    stAnalysis stContent{.sName = "Shop", .sGUID = "00112233445566778899AABBCCDDEEFF", .sJournalDirectory = "journal"};
    stAnalysisFile stCustomer{.sName = "Customer",
                              .sAbbreviation = "CU",
                              .sCaption = "The customers",
                              .sDirectory = fuzz::sFolder(),
                              .sGUID = "0123456789ABCDEF0123456789ABCDEF"};
    stCustomer.astItems = {
        {.sName = "Id", .eType = AutoId8, .wKeyWord = keyword::Unique},
        {.sName = "Name", .eType = Text, .nSize = 30, .wKeyWord = keyword::Duplicates, .sCaption = "Name"},
        {.sName = "City", .eType = Text, .nSize = 20, .wKeyWord = keyword::Duplicates},
        {.sName = "Born", .eType = Date8, .asDefaultValues = {std::string("20000101")}},
        {.sName = "Price", .eType = Decimal, .nIntegerPart = 10, .nDecimalPart = 2},
        {.sName = "Scores", .eType = I2, .nDimension = 3},
        {.sName = "Notes", .eType = TextMemo},
        {.sName = "Photo", .eType = BinaryMemo, .aawThumbnails = {{1, 64, 64, 0, 0, 0}}},
        {.sName = "NameCity", .eType = Text, .wKeyWord = keyword::Duplicates, .astComponents = {{"Name"}, {"City"}}},
    };
    stCustomer.astFullTextIndexes = {{.sName = "Words", .sItems = "Name+Notes", .nMinimalLength = 2, .bHTML = true}};
    stAnalysisFile stOrder{
        .sName = "Order", .sDirectory = fuzz::sFolder(), .sGUID = "FEDCBA9876543210FEDCBA9876543210"};
    stOrder.astItems = {{.sName = "Number", .eType = I4, .wKeyWord = keyword::Unique},
                        {.sName = "CustomerId", .eType = I8, .wKeyWord = keyword::Duplicates},
                        {.sName = "When", .eType = DateTime}};
    stContent.astFiles = {stCustomer, stOrder};
    stContent.astLinks = {{.sName = "Buys",
                           .sSourceFile = "Customer",
                           .sSourceKey = "Id",
                           .sLinkedFile = "Order",
                           .sLinkedKey = "CustomerId",
                           .byRules = 0x11}};
    stContent.astConnections = {{.sName = "Remote",
                                 .sProvider = "server",
                                 .sSource = "host:4900",
                                 .sDatabase = "shop",
                                 .sUser = "clerk",
                                 .sPassword = "word"}};
    stContent.astGroups = {{.sName = "All", .asFiles = {"Customer", "Order"}}};
    stContent.astLibraries = {{.sName = "Best", .qwIdent = 7, .sContent = "SELECT * FROM Customer"}};
    stContent.astTriggers = {
        {.sName = "Audit", .sProcedure = "Check", .qwIdent = 9, .awCommands = {0, 16}, .asTables = {"Order"}}};
    return stContent;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbyData, size_t nSize) {
    static const stAnalysis s_stSound = stSoundAnalysis();
    static const auto s_aabySound = [] {
        std::array<std::vector<uint8_t>, rzd::PartCount> aabyParts;
        for (uint32_t nPart = 0; nPart < rzd::PartCount; ++nPart)
            aabyParts[nPart] = abyPartContent(static_cast<rzd::ePART>(nPart), s_stSound);
        return aabyParts;
    }();
    CContext& clContext = fuzz::clContext();
    const std::string sPath = fuzz::sPathOf("shop.rzd");

    auto aabyParts = s_aabySound;
    if (nSize > 0) {
        std::vector<uint8_t>& abyPart = aabyParts[pbyData[0] % rzd::PartCount];
        abyPart = fuzz::stEdit(abyPart, {pbyData + 1, nSize - 1}).abyFile;
    }
    if (!fuzz::bAttempt([&] { xWriteAnalysisParts(sPath.c_str(), s_stSound, aabyParts); })) return 0;

    if (clContext.bVOuvreAnalyse(sPath.c_str(), nullptr)) {
        const auto asFiles = fuzz::asListOf([&](char** ppsz) { return clContext.bVListeFichier(ppsz, 0); });
        for (const std::string& sFile : asFiles) {
            fuzz::asListOf([&](char** ppsz) { return clContext.bVListeRubrique(ppsz, sFile.c_str(), 0); });
            fuzz::asListOf([&](char** ppsz) { return clContext.bVListeCle(ppsz, sFile.c_str(), 0); });
            fuzz::asListOf(
                [&](char** ppsz) { return clContext.bVListeLiaison(ppsz, sFile.c_str(), nullptr, nullptr, 0); });
        }
        fuzz::asListOf([&](char** ppsz) { return clContext.bVListeConnexion(ppsz, 0); });
        // A file is made from its description, and read.
        if (clContext.bVCreation("Customer", nullptr)) {
            clContext.bVLitPremier("Customer", "Name", 0);
            clContext.bVFerme("Customer");
        }
    }
    clContext.bVFermeAnalyse();
    return 0;
}
