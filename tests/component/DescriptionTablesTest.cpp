/*
 * Loads the built library and checks the tables it publishes against its real exported symbols.
 * InfoComposante is the way in: a numeric code yields either a count or the address of a table,
 * and the helpers turn such a pair into a span. Commands lead to overloads, and these to a
 * signature and a wrapper that must be the exported function of the matching name. The remaining
 * tests pin single rows and totals, so a shifted or regenerated table fails here.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <span>

#include "base/Ansi.h"
#include "host/ComponentTables.h"
#include "support/Paths.h"

namespace {

using namespace componentinfo;

/// Reads the tables from the built library, as the machine does.
class DescriptionTables : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves the functions at load, so an unresolved one fails here and not in the
        // middle of a test. RTLD_LOCAL keeps the library's symbols out of the lookups of others.
        m_hLibrary = dlopen(BuiltFile("rz140vx.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hLibrary, nullptr) << dlerror();
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp failed, and the handle is then null.
        if (m_hLibrary) dlclose(m_hLibrary);
    }

    // The answer is an integer wide enough for an address; the code decides which of the two it
    // is.
    uintptr_t nInfo(uint32_t dwCode) {
        return reinterpret_cast<uintptr_t (*)(uint32_t, uintptr_t)>(dlsym(m_hLibrary, "InfoComposante"))(dwCode, 0);
    }
    template <class T>
    std::span<const T> Table(uint32_t dwRows, uint32_t dwCount) {
        // The rows lie in the library's own memory, so a span must not outlive the handle closed
        // in TearDown.
        return {reinterpret_cast<const T*>(nInfo(dwRows)), nInfo(dwCount)};
    }

    void* m_hLibrary = nullptr;
};

std::span<const STOverload> Overloads(const STCommand& stCommand) {
    return {stCommand.pstOverloads, stCommand.dwGetOverloadCount()};
}

std::vector<uint32_t> Words(const STOverload& stOverload) {
    // The first word is the result's type and one word follows per argument, hence the + 1. The
    // words {1, 0x4012, 0x800A} describe a result and two arguments.
    return {stOverload.pdwSignature, stOverload.pdwSignature + stOverload.dwGetArgumentCount() + 1};
}

// Table names hold one byte per accented letter, while export names are plain ASCII. Row 2,
// "VCr\xE9ation", becomes VCreation, and its first overload is looked up as KLL_VCreation_0.
std::string WithoutAccents(std::string sName) {
    for (char& c : sName) {
        if (std::strchr("éèê"_ansi, c)) c = 'e';
        if (std::strchr("àâ"_ansi, c)) c = 'a';
    }
    return sName;
}

TEST_F(DescriptionTables, AnswerTheirNumbersAndSizes) {
    const std::pair<uint32_t, uintptr_t> aAnswers[] = {{0, 6},    {1, 7},   {2, 758}, {3, 1},  {14, 8},
                                                       {24, 431}, {26, 93}, {30, 3},  {32, 3}, {34, 331},
                                                       {36, 130}, {5, 0},   {22, 0},  {37, 0}};
    for (const auto& [dwCode, nAnswer] : aAnswers) EXPECT_EQ(nInfo(dwCode), nAnswer) << dwCode;
}

TEST_F(DescriptionTables, EveryServedOverloadIsExportedUnderItsName) {
    int nOverloads = 0, nVariadic = 0;
    uint32_t dwRow = 0;
    std::set<const uint32_t*> setSignatures;
    std::map<uint32_t, int> mapServedByResult;
    for (const STCommand& stCommand : Table<STCommand>(Commands, CommandCount)) {
        // The low 24 bits follow the row, so row 2 carries 0x70002. The top byte is masked out of
        // the comparison.
        EXPECT_EQ(stCommand.dwNumber & 0xFFFFFF, 0x70000 + dwRow++);
        int nNumber = 0;
        for (const STOverload& stOverload : Overloads(stCommand)) {
            const std::string sExport = "KLL_" + WithoutAccents(stCommand.pszFrench) + "_" + std::to_string(nNumber++);
            // An overload without a wrapper has a null pointer, and dlsym gives null for a name
            // that is not exported, so this line checks both kinds.
            EXPECT_EQ(dlsym(m_hLibrary, sExport.c_str()), reinterpret_cast<void*>(stOverload.pfWrapper)) << sExport;
            ++nOverloads;
            nVariadic += stOverload.bIsVariadic();
            // Collects addresses, not contents: the overloads share their signatures, 383 for 931
            // overloads.
            setSignatures.insert(stOverload.pdwSignature);
            if (stOverload.pfWrapper) ++mapServedByResult[stOverload.pdwSignature[0]];
        }
    }
    EXPECT_EQ(nOverloads, 931);
    EXPECT_EQ(nVariadic, 14);
    EXPECT_EQ(setSignatures.size(), 383u);
    // These counts add up to 881, the overloads that have a wrapper. The export test below expects
    // the same number.
    const std::map<uint32_t, int> mapExpected = {{0, 16},   {1, 558},  {8, 111},   {9, 22},   {0x13, 149},
                                                 {0x1C, 4}, {0x1E, 1}, {0x1F, 14}, {0x4B, 5}, {0x2006F, 1}};
    EXPECT_EQ(mapServedByResult, mapExpected);
}

TEST_F(DescriptionTables, TheLibraryExportsItsListAndNothingElse) {
    std::set<std::string> setOthers;
    int nWrappers = 0;
    FILE* pSymbols = popen(("nm -DCj --defined-only '" + BuiltFile("rz140vx.so") + "'").c_str(), "r");
    // Demangled names can contain spaces, so a whole line is read. The leading space in the format
    // skips the line break before it.
    for (char szName[1024]; std::fscanf(pSymbols, " %1023[^\n]", szName) == 1;) {
        if (std::string_view(szName).starts_with("KLL_"))
            ++nWrappers;
        else
            setOthers.insert(szName);
    }
    // A failed nm would leave a short list, and the checks below would then mean nothing.
    ASSERT_EQ(pclose(pSymbols), 0);
    // The 58 are exports beside the command wrappers, such as KLL_CFTDesc_S_MinimalLength.
    EXPECT_EQ(nWrappers, 881 + 58);

    std::ifstream clList(SourceFile("src/component/tables/exports.txt"));
    for (std::string sEntry; std::getline(clList, sEntry);) {
        if (sEntry.empty() || sEntry[0] == '#') continue;
        const bool bPattern = sEntry.starts_with("C++ ");
        // A pattern entry keeps the text between the marker and the star: "C++ Foo::*" gives the
        // prefix "Foo::".
        const std::string sName = bPattern ? sEntry.substr(4, sEntry.find('*') - 4) : sEntry;
        const auto bMatches = [&](const std::string& s) { return bPattern ? s.starts_with(sName) : s == sName; };
        // Each entry must remove at least one name, so an outdated entry fails, and so does one
        // whose names an earlier entry already took.
        EXPECT_GT(std::erase_if(setOthers, bMatches), 0u) << sEntry;
    }
    EXPECT_EQ(setOthers, std::set<std::string>());
}

// A library that the engine's caller loads beside it takes the machine's rules from the engine, by these names.
TEST_F(DescriptionTables, TheMachinesBindingsArePassedOnUnderTheirCNames) {
    // The math library has none of the entry points looked for, which the first two functions
    // accept and bInitFactory refuses.
    void* hOther = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hOther, nullptr) << dlerror();
    for (const char* pszName : {"bInitKLConvFromServeur", "bInitKLCalcFromServeur"}) {
        auto pfPassOn = reinterpret_cast<bool (*)(void*)>(dlsym(m_hLibrary, pszName));
        ASSERT_NE(pfPassOn, nullptr) << pszName;
        EXPECT_TRUE(pfPassOn(hOther)) << pszName << ": a library that takes no binding";
    }
    auto pfFactory = reinterpret_cast<bool (*)(void*)>(dlsym(m_hLibrary, "bInitFactory"));
    ASSERT_NE(pfFactory, nullptr);
    EXPECT_FALSE(pfFactory(hOther)) << "a library without pQueryProxy";
    dlclose(hOther);
}

TEST_F(DescriptionTables, CommandsKeepTheirNamesFlagsAndTypeWords) {
    const auto astCommands = Table<STCommand>(Commands, CommandCount);
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // the "a" of "ation" is one.
    EXPECT_STREQ(astCommands[2].pszFrench,
                 "VCr\xE9"
                 "ation");
    EXPECT_STREQ(astCommands[25].pszEnglish, "VMode");
    EXPECT_EQ(astCommands[191].dwFlags, 0x30680u);
    EXPECT_EQ(Words(astCommands[31].pstOverloads[6]), (std::vector<uint32_t>{0x13, 0x2F, 0x31, 0x53, 0x53, 0x8050}));
    EXPECT_EQ(Words(astCommands[117].pstOverloads[0]), (std::vector<uint32_t>{1, 0x4012, 0x800A}));
    EXPECT_EQ(Words(astCommands[262].pstOverloads[1]), (std::vector<uint32_t>{0x13, 0x54, 0x8212, 0x209}));
    EXPECT_EQ(astCommands[56].pstOverloads[2].dwArguments, 0x83u);
}

TEST_F(DescriptionTables, ConstantsKeepTheirValuesAndTypes) {
    const auto astConstants = Table<STConstant>(Constants, ConstantCount);
    std::map<int, int> mapByType;
    for (const STConstant& stConstant : astConstants) ++mapByType[stConstant.byType];
    // The counts add up to 431, so row 430, checked below, is the last.
    EXPECT_EQ(mapByType, (std::map<int, int>{{0, 8}, {8, 341}, {0x12, 80}, {0x33, 1}, {0x34, 1}}));
    EXPECT_EQ(astConstants[239].byType, 0x34);
    EXPECT_EQ(astConstants[369].nValue, INT32_MIN);
    EXPECT_STREQ(astConstants[183].pszValue, "Microsoft.Jet.OLEDB.3.51;Extended Properties=Excel 8.0;");
    EXPECT_STREQ(astConstants[427].pszValue, "##CREATION##\t##CREATION##\t##CREATION##");
    EXPECT_EQ(astConstants[430].wFlags, 0x011C);
}

TEST_F(DescriptionTables, PropertiesAndVariablesHaveTheirOwnNumbers) {
    std::set<uint32_t> setIds;
    for (const STProperty& stProperty : Table<STProperty>(Properties, PropertyCount)) setIds.insert(stProperty.dwId);
    // The numbers 0 to 131 without 68 and 69 make 130 properties.
    for (uint32_t n = 0; n <= 131; ++n) EXPECT_EQ(setIds.contains(0x70000 + n), n != 68 && n != 69) << n;

    // This table has one row per property, hence the count of the property table.
    const auto astAccess = Table<STPropertyAccess>(PropertyAccess, PropertyCount);
    const auto Bytes = [&](int nRow) {
        return std::vector<int>(astAccess[nRow].abyKinds, astAccess[nRow].abyKinds + 8);
    };
    EXPECT_EQ(Bytes(0), (std::vector{5, 5, 5, 15, 15, 15, 5, 5}));
    EXPECT_EQ(Bytes(54), (std::vector{0, 0, 0, 10, 0, 0, 10, 10}));
    EXPECT_EQ(Bytes(127), (std::vector{0, 0, 0, 0, 0, 0, 12, 12}));

    const auto astVariables = Table<STVariable>(Variables, VariableCount);
    for (int i = 0; i < std::ssize(astVariables); ++i) EXPECT_EQ(astVariables[i].nGetNumber(), i + 1);
    // Row 40 has number 41, which is the 0x29 at the end of the identifier.
    EXPECT_EQ(astVariables[40].dwId, 0x3A070029u);
}

TEST_F(DescriptionTables, TypeReferencesAreNotInTheOrderOfTheClasses) {
    const auto apszReferences = Table<const char*>(TypeReferences, TypeReferenceCount);
    EXPECT_STREQ(apszReferences[0], "+:007:1:VX:vDescriptionSauvegarde");
    EXPECT_STREQ(apszReferences[1], "+:007:2:VX:vTâchePlanifiée"_ansi);
    EXPECT_STREQ(apszReferences[2], "+:007:0:VX:IndexFullText");
    const STClass& stFirst = *Table<const STClass*>(Classes, ClassCount)[0];
    // The first class refers to the third string, so a reference must be found through the class
    // and not by its index.
    EXPECT_STREQ(stFirst.pszTypeReference, apszReferences[2]);
    EXPECT_EQ(stFirst.dwPropertyCount, 7u);
    EXPECT_EQ(reinterpret_cast<void*>(stFirst.pstProperties[4].pfSet),
              dlsym(m_hLibrary, "KLL_CFTDesc_S_MinimalLength"));
}

}  // namespace
