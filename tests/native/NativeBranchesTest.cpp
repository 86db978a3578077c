// The branches that the engine takes by the version of a driver and of its tables, and by the provider, run through
// the commands of a context on the scripted driver, which the engine loads as it loads any driver.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "context/Context.h"
#include "host/QueryExecution.h"
#include "native/NAVXConnectionDescription.h"
#include "native/QueryNative.h"
#include "native/scripted/ScriptedDriver.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "support/ThrownError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

// This is the number of "Name", the first item the fixture describes for T. Moving that item in
// the description would make bAdd and sName work on another one.
constexpr uint32_t nItemName = 1;
constexpr uint32_t nModificationConflict = 70700;  ///< the user error of a conflict

/// The numbers under which the scripted driver is built.
enum class eKIND { XBase, XML, Oracle, OracleLite, SQLServer, SQLServerMobile };

struct stKind {
    const char* pszProvider;
    const char* pszLibrary;
};

// The array is indexed by the value of eKIND, so both must keep the same order. Each kind joins
// the provider name given to the engine with the library file that serves it.
constexpr stKind astKinds[] = {{"TavrinXBase", "rz140na19.so"},     {"TavrinXML", "rz140na47.so"},
                               {"TavrinOracle", "rz140na15.so"},    {"TavrinOracleLite", "rz140na49.so"},
                               {"TavrinSQLServer", "rz140na57.so"}, {"TavrinSQLServerMobile", "rz140na50.so"}};

/// The folder of the copies of the scripted driver.
std::filesystem::path sDriversFolder() {
    // The path comes from the running executable and not from the current directory, because the
    // fixture changes that directory.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scripted";
}

/// The script of one copy of the driver, loaded from where the engine loads it.
stDriverScript& stScriptOf(eKIND eKind) {
    const std::string sLibrary = (sDriversFolder() / astKinds[static_cast<int>(eKind)].pszLibrary).string();
    // Opening a file that is already loaded gives the same library again, so this script is the
    // one that the engine's own calls use. The handle stays open, which keeps the returned
    // reference valid after the function ends. RTLD_LOCAL keeps the symbols of the copies, which
    // share their names, from being resolved across libraries.
    void* hLibrary = dlopen(sLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hLibrary) throw std::runtime_error(dlerror());
    auto pfScript = reinterpret_cast<stDriverScript* (*)()>(dlsym(hLibrary, "ScriptedDriver_pstScript"));
    if (!pfScript) throw std::runtime_error("the scripted driver has no script");
    return *pfScript();
}

// Gives each test a fresh context with one table, T, described in an analysis written to a
// temporary folder. A test usually calls stOn to bind T to a connection of some kind and create
// it, acts through the context, then looks at the calls recorded in the driver's script. The
// scripts live in the loaded libraries and outlast the fixture, so each use starts by resetting
// them.
class NativeBranches : public testing::Test {
protected:
    NativeBranches() {
        // The engine finds the drivers in the current directory, and no other program of the tests meets them.
        std::filesystem::current_path(sDriversFolder());
        using enum eVXTYPES;
        // The tests depend on the differences between these items: "Name" is a key with
        // duplicates, "Note" is no key at all, and "NameN" is a composite key made of "Name" and
        // "N" in that order. Making "Note" a key would defeat the tests that expect it to be
        // refused.
        xWriteAnalysis(
            m_sAnalysis.c_str(),
            {.sName = "Shop",
             .sGUID = "00112233445566778899AABBCCDDEEFF",
             .astFiles = {
                 {.sName = "T",
                  .sDirectory = m_clFolder.sPath(),
                  .astItems = {{"Name", Text, 10, keyword::Duplicates},
                               {"N", I4, 0, keyword::Unique},
                               {"Note", Text, 10},
                               {.sName = "NameN", .wKeyWord = keyword::Unique, .astComponents = {{"Name"}, {"N"}}}}}}});
        m_pclContext = m_clEngine.xpclGetContext();
        _eVMODE eFormer{};
        EXPECT_TRUE(m_pclContext->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct));
        EXPECT_TRUE(m_pclContext->bVOuvreAnalyse(m_sAnalysis.c_str(), nullptr));
    }
    // The context is released here because the members, the engine among them, are destroyed only
    // after this body. The working directory is put back so that later tests in the same process
    // start where they expect.
    ~NativeBranches() override {
        m_pclContext->nExternalRelease();
        std::filesystem::current_path(m_sFormerDirectory);
    }

    /// T on a connection of that kind, whose driver and tables have those versions, created.
    stDriverScript& stOn(eKIND eKind, int32_t nDriverVersion = 15, int32_t nTableVersion = 11) {
        stDriverScript& stScript = stScriptOf(eKind);
        // The reset drops calls, refusals and versions left by an earlier use of this library. The
        // versions must be in place before the connection is described and the table created,
        // since the engine chooses its branches by them. The returned script already holds the
        // calls made while creating T, so tests that need a clean list clear asCalls themselves.
        stScript = {};
        stScript.nDriverVersion = nDriverVersion;
        stScript.nTableVersion = nTableVersion;
        EXPECT_TRUE(m_pclContext->bVDecritConnexion("Other", "user", "secret", "source", "base",
                                                    astKinds[static_cast<int>(eKind)].pszProvider, _eVACCESS::ReadWrite,
                                                    nullptr, 0))
            << sError();
        EXPECT_TRUE(m_pclContext->bVChangeConnexion("T", "Other")) << sError();
        EXPECT_TRUE(m_pclContext->bVCreation("T", nullptr)) << sError();
        return stScript;
    }
    // Only "Name" receives a value, and nothing is added when setting it fails.
    bool bAdd(const char* pszName) {
        CAny clName;
        clName.SetText(pszName);
        return m_pclContext->bVVersRubrique("T", nItemName, -1, nullptr, &clName) && m_pclContext->bVAjoute("T", 0);
    }
    // The answer comes back through the pointer. The return value is not looked at, so a call that
    // leaves the result alone reads as being inside the table.
    bool bOut() const {
        int32_t bResult = 0;
        m_pclContext->bVEnDehors(&bResult, "T");
        return bResult != 0;
    }
    // The text handed out by the context must go back through its FreeMemory, so it is copied
    // first. A null value reads as an empty string.
    std::string sName() const {
        char* pszValue = nullptr;
        m_pclContext->bVRecupereRubrique(&pszValue, "T", nItemName, -1, nullptr);
        std::string sValue = pszValue ? pszValue : "";
        m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszValue));
        return sValue;
    }
    // The context holds a single current error, so this and nCode must be read before another
    // command. As streamed text it is evaluated only when an expectation fails.
    std::string sError() const { return m_pclContext->pclGetError()->pszGetUserMessage(); }
    uint32_t nCode() const { return m_pclContext->pclGetError()->nGetUserErrorCode(); }

    // Members are initialized in the order of their declaration: the former directory is saved
    // before the constructor body changes it, and the analysis path needs the folder above it.
    const std::filesystem::path m_sFormerDirectory = std::filesystem::current_path();
    CTempFolder m_clFolder;
    const std::string m_sAnalysis = m_clFolder.sPath("shop.rzd");
    CTestEngine m_clEngine;
    CContext* m_pclContext = nullptr;
};

// A version below the threshold must not make the command fail: the engine succeeds without asking
// the driver. For instance, bReindex is skipped at table version 5 and called at 6. bSetAccessName
// is the one row pair that depends on the driver version, not on the table version.
TEST_F(NativeBranches, EachOperationIsAskedOnlyOfTheVersionsThatHaveIt) {
    struct stCase {
        const char* pszCall;
        int32_t nDriverVersion;
        int32_t nTableVersion;
        bool bAsked;
    };
    // Each operation just below and at the first version that has it.
    const stCase astCases[] = {
        {"bReindex", 15, 5, false},
        {"bReindex", 15, 6, true},
        {"bSetMode", 15, 6, false},
        {"bSetMode", 15, 7, true},
        {"bForbidModif", 15, 6, false},
        {"bForbidModif", 15, 7, true},
        {"bSetAccessName", 11, 11, false},
        {"bSetAccessName", 12, 11, true},
        {"bVirtualMoveSupported", 15, 10, false},
        {"bVirtualMoveSupported", 15, 11, true},
    };
    for (const stCase& stRow : astCases) {
        SCOPED_TRACE(std::string(stRow.pszCall) + " at " + std::to_string(stRow.nDriverVersion) + "/" +
                     std::to_string(stRow.nTableVersion));
        stDriverScript& stScript = stOn(eKIND::Oracle, stRow.nDriverVersion, stRow.nTableVersion);
        _eVMODE eFormer{};
        // Every command runs for every row, although a row checks a single call. This also proves
        // that each command succeeds on both sides of the thresholds that belong to the others.
        EXPECT_TRUE(m_pclContext->bVReindexe("T", nullptr, nullptr, 0, nullptr)) << sError();
        EXPECT_TRUE(m_pclContext->bVMode(&eFormer, "T", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct)) << sError();
        EXPECT_TRUE(m_pclContext->bVInterditModif("T")) << sError();
        EXPECT_TRUE(m_pclContext->bVFinInterditModif("T")) << sError();
        // This answer depends on the table version alone, so it is checked in all rows, even those
        // about another operation.
        EXPECT_EQ(m_pclContext->bTableVirtualMoveSupported("T"), stRow.nTableVersion >= 11);
        EXPECT_EQ(stScript.bCalled(stRow.pszCall), stRow.bAsked);
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
}

/// How the SQL library asks for a query to be run.
class CExecution final : public IQueryExecution {
public:
    int32_t nGetVersion() override { return 1; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }
    // This is the same name as the one given to xExecuteQuery below.
    const char* pszGetTableName() const override { return "Q"; }
    bool bReinitExistingTable() const override { return false; }
    uint32_t dwGetFlags() const override { return 0; }
    const char* pszGetParseItem() const override { return ""; }
    uint32_t nGetParseFlags() const override { return 0; }
};

TEST_F(NativeBranches, AQueryRunsAsTheVersionOfItsDriverAllows) {
    // The driver does not see this value: the call recorded for it ends in 16.
    constexpr uint32_t dwPrepareOnly = 0x40000000;
    struct stCase {
        int32_t nDriverVersion;
        uint32_t dwOptions;
        bool bWithExecution;
        const char* pszRun;  ///< null when the run is refused
        bool bParameters;
    };
    // Version 7 runs a plain query without parameters and refuses to prepare one. Version 8 does
    // both. From 13 the extended call is used, but only when an execution description is given, so
    // the last row falls back to the plain call.
    const stCase astCases[] = {
        {7, 0, true, "bExecuteQuery Q 0", false},
        {7, dwPrepareOnly, false, nullptr, false},
        {8, dwPrepareOnly, false, "bExecuteQuery Q 16", true},
        {12, 0, true, "bExecuteQuery Q 0", true},
        {13, 0, true, "bExecuteQueryEx Q 0", true},
        {13, 0, false, "bExecuteQuery Q 0", true},
    };
    auto pclConnection = MakeRef<CNAVXConnectionDescription>();
    pclConnection->xSetConnectionProvider("TavrinOracle");
    // The connection is built by hand because a query needs no table T. Its name is made of the
    // number of this context and "Other".
    pclConnection->xSetConnectionName(m_pclContext->nGetContextID(), "Other");
    const CExecution clExecution;
    for (const stCase& stRow : astCases) {
        SCOPED_TRACE(std::to_string(stRow.nDriverVersion) + " " + std::to_string(stRow.dwOptions));
        stDriverScript& stScript = stScriptOf(eKIND::Oracle);
        stScript = {};
        stScript.nDriverVersion = stRow.nDriverVersion;
        const auto xRun = [&] {
            return CQueryNative::xExecuteQuery(0x1234, m_pclContext->pclGetTableManager(), "Q", pclConnection.get(),
                                               stRow.dwOptions, nullptr, stRow.bWithExecution ? &clExecution : nullptr);
        };
        if (!stRow.pszRun) {
            EXPECT_EQ(clThrownBy(xRun).nGetUserErrorCode(), err::NativeUnsupported);
            // The refusal must come before the driver is asked anything, so its list of calls is
            // still empty.
            EXPECT_TRUE(stScript.asCalls.empty());
            continue;
        }
        EXPECT_EQ(xRun(), nullptr) << "a query that gives no rows has no table";
        // The run must be the last call, which means that any parameters were given to the driver
        // before it.
        EXPECT_EQ(stScript.asCalls.back(), stRow.pszRun);
        EXPECT_EQ(stScript.bCalled("bSetQueryParameters"), stRow.bParameters);
    }
}

// Describing the connection and moving T to it succeed without the library; the failure appears at
// creation. The message must name the file, so that a user can tell which driver is absent.
TEST_F(NativeBranches, AProviderWhoseDriverIsMissingNamesItsLibrary) {
    ASSERT_TRUE(m_pclContext->bVDecritConnexion("My", "user", "secret", "source", "base", "TavrinMySQL",
                                                _eVACCESS::ReadWrite, nullptr, 0));
    ASSERT_TRUE(m_pclContext->bVChangeConnexion("T", "My"));
    EXPECT_FALSE(m_pclContext->bVCreation("T", nullptr));
    EXPECT_NE(sError().find("rz140msql.so"), std::string::npos) << sError();
}

TEST_F(NativeBranches, AnOracleSQLConnectionGoesThroughTheDriverOfItsNumber) {
    stDriverScript& stScript = stScriptOf(eKIND::Oracle);
    stScript = {};
    int32_t nConnection = 0;
    ASSERT_TRUE(m_pclContext->bSQLConnecte(&nConnection, "source", "user", "secret", "base", "Oracle", nullptr));
    EXPECT_GT(nConnection, 0) << sError();
    EXPECT_TRUE(stScript.bCalled("bConnect"));
    // A statement runs on the driver, by the query's name; this one gives no rows.
    int32_t nExecuted = 0;
    // The return value and nExecuted are checked separately: the first tells that the command
    // worked, the second that the statement did.
    EXPECT_TRUE(m_pclContext->bSQLExec(&nExecuted, "UPDATE T SET N = 1", "Q")) << sError();
    EXPECT_EQ(nExecuted, 1) << sError();
    // Which of the two calls is made depends on the driver version, which this test leaves at the
    // script's default, so either is accepted.
    EXPECT_TRUE(stScript.bCalled("bExecuteQueryEx Q") || stScript.bCalled("bExecuteQuery Q"));
    int32_t nDone = 0;
    EXPECT_TRUE(m_pclContext->bSQLDeconnecte(&nDone));
    EXPECT_TRUE(stScript.bCalled("bDisconnect"));
}

TEST_F(NativeBranches, TheDataSourcesOfNativeDriversAreListedInTheirOrderByThoseRecentEnough) {
    struct stDriver {
        eKIND eKind;
        uint32_t dwCompatibility;
        const char* pszSources;
    };
    // Each at the least number that lets it list, but SQL Server Mobile just below it.
    const stDriver astDrivers[] = {{eKIND::SQLServerMobile, UINT32_MAX - 1, "mobile"},
                                   {eKIND::SQLServer, 2, "server"},
                                   {eKIND::OracleLite, UINT32_MAX, "lite"},
                                   {eKIND::Oracle, 5, "oracle"}};
    // The scripts are filled in an order other than that of the expected list, so the result shows
    // the engine's order and not the order of this table. The least number differs by driver: 2 is
    // enough for SQL Server, 5 for Oracle, while Oracle Lite needs UINT32_MAX.
    for (const stDriver& stRow : astDrivers) {
        stDriverScript& stScript = stScriptOf(stRow.eKind);
        stScript = {};
        stScript.dwCompatibility = stRow.dwCompatibility;
        stScript.sDataSources = stRow.pszSources;
    }
    // The list belongs to the context and goes back through FreeMemory once copied. A null list
    // reads as empty, but the command itself must still succeed.
    const auto sList = [&](const char* pszFirst, const char* pszSecond) {
        char* pszList = nullptr;
        EXPECT_TRUE(m_pclContext->bSQLListeSource(&pszList, pszFirst, pszSecond)) << sError();
        std::string sResult = pszList ? pszList : "";
        m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszList));
        return sResult;
    };
    // Whatever ODBC sources this machine has come first.
    const std::string sAll = sList(nullptr, nullptr);
    EXPECT_TRUE(sAll.ends_with("oracle\r\nlite\r\nserver")) << sAll;
    EXPECT_EQ(sAll.find("mobile"), std::string::npos) << sAll;
    // Without a database type the driver is asked for all sources; naming a type, as below, asks
    // with all=0. The driver that is too old must not be asked at all, not merely have its answer
    // dropped.
    EXPECT_TRUE(stScriptOf(eKIND::Oracle).bCalled("bListDataSources all=1"));
    EXPECT_FALSE(stScriptOf(eKIND::SQLServerMobile).bCalled("bListDataSources"));

    // A database type asks its own driver for its own sources.
    stScriptOf(eKIND::SQLServer).asCalls.clear();
    EXPECT_EQ(sList("", "SQL Server"), "server");
    EXPECT_TRUE(stScriptOf(eKIND::SQLServer).bCalled("bListDataSources all=0"));
    // The MySQL driver is absent from the folder, yet listing its sources succeeds with an empty
    // result instead of an error.
    EXPECT_EQ(sList("", "MySQL"), "");
}

TEST_F(NativeBranches, AVirtualMoveGoesToTheDriverThatCanMakeIt) {
    stDriverScript& stScript = stOn(eKIND::Oracle);
    ASSERT_TRUE(bAdd("a"));
    // The count travels by pointer and must reach the driver unchanged. The default table version
    // of stOn, 11, is the first one that supports the move.
    int64_t llCount = 5;
    EXPECT_TRUE(m_pclContext->bVTableVirtualMove("T", "Name", &llCount, 0)) << sError();
    EXPECT_TRUE(stScript.bCalled("bVirtualMove 5"));
}

// For xBase the engine keeps the bounds itself, so the driver never hears of them and an item that
// is no key is refused with 71027. For Oracle the driver receives the bounds, and "Note" is
// accepted although it is no key. The lengths of 1 after "a" and "m" are the sizes of the bounds.
TEST_F(NativeBranches, AnXBaseTableKeepsItsFiltersInTheEngineAndOnKeysOnly) {
    for (const eKIND eKind : {eKIND::XBase, eKIND::Oracle}) {
        const bool bXBase = eKind == eKIND::XBase;
        SCOPED_TRACE(bXBase ? "xBase" : "Oracle");
        stDriverScript& stScript = stOn(eKind);
        char* pszItem = nullptr;
        const bool bOnNote = m_pclContext->bVFiltre(&pszItem, "T", "Note", "a", 1, "m", 1, nullptr);
        m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszItem));
        EXPECT_EQ(bOnNote, !bXBase);
        if (bXBase) {
            EXPECT_EQ(nCode(), 71027u) << sError();
        }
        EXPECT_EQ(stScript.bCalled("bFilterBounds Note"), !bXBase);

        // Clearing the list makes the check below concern the filter on "Name" alone.
        stScript.asCalls.clear();
        EXPECT_TRUE(m_pclContext->bVFiltre(&pszItem, "T", "Name", "a", 1, "m", 1, nullptr)) << sError();
        EXPECT_STREQ(pszItem, "Name");
        m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszItem));
        EXPECT_EQ(stScript.bCalled("bFilterBounds Name"), !bXBase);
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
}

TEST_F(NativeBranches, TheEndOfEveryFilterIsToldOfTheFilteredItemOnly) {
    stDriverScript& stScript = stOn(eKIND::Oracle);
    char* pszItem = nullptr;
    ASSERT_TRUE(m_pclContext->bVFiltre(&pszItem, "T", "Name", "a", 1, "m", 1, nullptr)) << sError();
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszItem));
    // The calls that created T and set the filter are dropped, leaving only what ending the
    // filters causes.
    stScript.asCalls.clear();
    EXPECT_TRUE(m_pclContext->bVDesactiveFiltre("T", "*")) << sError();
    std::vector<std::string> asEnded;
    for (const std::string& sCall : stScript.asCalls)
        if (sCall.starts_with("bDeactivateFilter")) asEnded.push_back(sCall);
    // Ending "*" must reach the driver as one call for "Name". The star itself is not passed on,
    // and the unfiltered items are not mentioned.
    EXPECT_EQ(asEnded, std::vector<std::string>{"bDeactivateFilter Name"});
    EXPECT_TRUE(m_pclContext->bVFerme("T"));
}

TEST_F(NativeBranches, AnXBaseBrowseKeepsWithinTheBoundsThatTheEngineHolds) {
    for (const eKIND eKind : {eKIND::XBase, eKIND::Oracle}) {
        const bool bXBase = eKind == eKIND::XBase;
        SCOPED_TRACE(bXBase ? "xBase" : "Oracle");
        stDriverScript& stScript = stOn(eKind);
        // The names are added out of order, so the expected lists also prove that the browse
        // follows the key and not the order of adding.
        for (const char* pszName : {"d", "b", "a", "c"}) ASSERT_TRUE(bAdd(pszName)) << sError();
        char* pszItem = nullptr;
        ASSERT_TRUE(m_pclContext->bVFiltre(&pszItem, "T", "Name", "b", 1, "c", 1, nullptr)) << sError();
        m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszItem));
        std::vector<std::string> asNames;
        // The browse ends when a read fails or when the position leaves the table. With the bounds
        // "b" to "c", xBase stops after "c" although "d" follows it.
        for (bool bOn = m_pclContext->bVLitPremier("T", "Name", 0); bOn && !bOut();
             bOn = m_pclContext->bVLitSuivant("T", "Name", 0))
            asNames.push_back(sName());
        // The scripted driver keeps no bounds of its own: another provider's driver would.
        EXPECT_EQ(asNames,
                  bXBase ? (std::vector<std::string>{"b", "c"}) : (std::vector<std::string>{"a", "b", "c", "d"}));
        // The engine needs the key value of a record to hold it against its own bounds, and asks
        // the driver for it. Without engine-held bounds, as for Oracle, the call is not made.
        EXPECT_EQ(stScript.bCalled("bCalculateKeyValue Name"), bXBase);
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
}

// The driver knows no bounds, so the engine must adjust where a search starts and reject what it
// reaches. A generic search for "b" would meet "ba" first; starting from the bound "bc" reaches
// "bc". An exact search for "ba" finds a record but counts as not found, and "d" lies past the
// upper bound.
TEST_F(NativeBranches, AnXBaseSearchKeepsWithinTheBoundsThatTheEngineHolds) {
    struct stCase {
        const char* pszValue;
        uint32_t dwOptions;
        const char* pszReached;  ///< null when the search finds nothing within the bounds
    };
    // The bounds are "bc" to the values that begin with "c".
    const stCase astCases[] = {
        {"b", opt::Generic, "bc"},  // the value begins before the lower bound: the search starts from it
        {"bd", opt::Generic, "bd"},   {"bd", 0, "bd"},
        {"ba", 0, nullptr},  // found by the driver, but out of the bounds
        {"d", opt::Generic, nullptr},
    };
    stOn(eKIND::XBase);
    for (const char* pszName : {"bd", "c", "ba", "bc", "d"}) ASSERT_TRUE(bAdd(pszName)) << sError();
    char* pszItem = nullptr;
    ASSERT_TRUE(m_pclContext->bVFiltre(&pszItem, "T", "Name", "bc", 2, "c", 1, nullptr)) << sError();
    m_pclContext->FreeMemory(reinterpret_cast<void**>(&pszItem));
    for (const stCase& stRow : astCases) {
        SCOPED_TRACE(std::string(stRow.pszValue) + " " + std::to_string(stRow.dwOptions));
        const int32_t nSize = static_cast<int32_t>(std::strlen(stRow.pszValue));
        // The return value is left aside, since the outcome is what bVTrouve reports. The size
        // excludes the terminator, because a generic search compares just the characters given.
        m_pclContext->bVLitRecherchePremier("T", "Name", stRow.pszValue, nSize, stRow.dwOptions);
        int32_t bFound = 0;
        m_pclContext->bVTrouve(&bFound, "T");
        EXPECT_EQ(bFound != 0, stRow.pszReached != nullptr);
        // The current name is compared only after a hit; after a miss the test makes no claim
        // about the current record.
        if (stRow.pszReached) {
            EXPECT_EQ(sName(), stRow.pszReached);
        }
    }
    EXPECT_TRUE(m_pclContext->bVFerme("T"));
}

TEST_F(NativeBranches, AnXBaseDriverBuildsCompositeKeysFromItsSeventhTableVersion) {
    for (const int32_t nTableVersion : {6, 7}) {
        SCOPED_TRACE(nTableVersion);
        stDriverScript& stScript = stOn(eKIND::XBase, 15, nTableVersion);
        CAny aclComponents[2];
        aclComponents[0].SetText("Zoe");
        aclComponents[1].SetI4(3);
        // The call takes the address of a pointer to the first component, and the components must
        // follow the order of the key: "Name", then "N".
        CAny* pclComponents = aclComponents;
        CAny clKey;
        EXPECT_TRUE(m_pclContext->bVConstruitValCle(&clKey, "T", "NameN", 2, &pclComponents)) << sError();
        EXPECT_EQ(stScript.bCalled("bBuildKeyValue NameN"), nTableVersion == 7);
        // The driver's text must reach the caller as the key, which shows that its answer is used
        // and not merely asked for. At version 6 the engine builds the key and the driver is not
        // called.
        if (nTableVersion == 7) {
            EXPECT_EQ(clKey.svGetUtilData(), "built by the driver");
        }
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
    // Another provider's key is the engine's, whatever the version.
    stDriverScript& stOracle = stOn(eKIND::Oracle, 15, 11);
    CAny clKey;
    CAny aclComponents[2];
    aclComponents[0].SetText("Zoe");
    aclComponents[1].SetI4(3);
    CAny* pclComponents = aclComponents;
    EXPECT_TRUE(m_pclContext->bVConstruitValCle(&clKey, "T", "NameN", 2, &pclComponents)) << sError();
    EXPECT_FALSE(stOracle.bCalled("bBuildKeyValue"));
    CAny clNotAKey;
    // "Note" is no key, so no value can be built for it, even with the components that worked for
    // "NameN".
    EXPECT_FALSE(m_pclContext->bVConstruitValCle(&clNotAKey, "T", "Note", 2, &pclComponents));
    EXPECT_EQ(nCode(), 71027u);
}

TEST_F(NativeBranches, AnXBaseRecordNumberOfNoneReadsNoRecord) {
    for (const eKIND eKind : {eKIND::XBase, eKIND::Oracle}) {
        SCOPED_TRACE(eKind == eKIND::XBase ? "xBase" : "Oracle");
        stDriverScript& stScript = stOn(eKind);
        ASSERT_TRUE(bAdd("a"));
        // The number is set after the record is added, so it affects the read and not the
        // addition. For xBase -1 means that there is no record to fetch; for Oracle the record is
        // fetched all the same.
        stScript.llRecordNumber = -1;
        stScript.asCalls.clear();
        m_pclContext->bVLitPremier("T", "Name", 0);
        EXPECT_EQ(stScript.bCalled("bGetRecord"), eKind != eKIND::XBase);
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
}

TEST_F(NativeBranches, AnXMLDriverIsToldWhichContextCreatesATableFromItsSecondVersion) {
    for (const int32_t nDocumentVersion : {1, 2}) {
        SCOPED_TRACE(nDocumentVersion);
        stDriverScript& stScript = stScriptOf(eKIND::XML);
        stScript = {};
        // The version must be set before the table is created, and stOn has no argument for it, so
        // the test binds T by itself.
        stScript.nDocumentVersion = nDocumentVersion;
        ASSERT_TRUE(m_pclContext->bVDecritConnexion("Doc", "", "", "shop.xml", "", "TavrinXML", _eVACCESS::ReadWrite,
                                                    nullptr, 0))
            << sError();
        ASSERT_TRUE(m_pclContext->bVChangeConnexion("T", "Doc")) << sError();
        ASSERT_TRUE(m_pclContext->bVCreation("T", nullptr)) << sError();
        EXPECT_TRUE(stScript.bCalled("piGetSQLFunctions 2"));
        // Keeping these calls in their order shows that the context is announced before bCreate
        // and withdrawn after it. Version 1 must see bCreate alone.
        std::vector<std::string> asAround;
        for (const std::string& sCall : stScript.asCalls)
            if (sCall.starts_with("SetCreatingContext") || sCall == "bCreate") asAround.push_back(sCall);
        if (nDocumentVersion == 1)
            EXPECT_EQ(asAround, std::vector<std::string>{"bCreate"});
        else
            EXPECT_EQ(asAround,
                      (std::vector<std::string>{"SetCreatingContext context", "bCreate", "SetCreatingContext none"}));
        EXPECT_TRUE(m_pclContext->bVFerme("T"));
    }
}

TEST_F(NativeBranches, AChangeOfARecordThatAnotherUserDeletedIsAConflict) {
    stDriverScript& stScript = stOn(eKIND::Oracle);
    ASSERT_TRUE(bAdd("a"));
    ASSERT_TRUE(m_pclContext->bVLitPremier("T", "Name", 0)) << sError();
    // The refusal is set after the record is added and read, so it meets the change alone.
    // Category 9 is what the engine turns into a modification conflict; the driver's refusal does
    // not reach the program as such.
    stScript.sRefused = "bModify";
    stScript.nRefusedCategory = 9;
    CAny clName;
    clName.SetText("b");
    ASSERT_TRUE(m_pclContext->bVVersRubrique("T", nItemName, -1, nullptr, &clName));
    // Cleared so that an unlock seen below comes from the failed change and not from the add or
    // the read.
    stScript.asCalls.clear();
    EXPECT_FALSE(m_pclContext->bVModifie("T", 0, 0));
    EXPECT_EQ(nCode(), nModificationConflict) << sError();
    EXPECT_TRUE(stScript.bCalled("bUnlockRecord 0")) << "the lock of the check goes back";

    // A change that succeeds keeps what the program holds.
    stScript.sRefused.clear();
    stScript.asCalls.clear();
    // The new name was set before the first attempt and is not set again. This time the driver
    // accepts the change, and no unlock may follow.
    EXPECT_TRUE(m_pclContext->bVModifie("T", 0, 0)) << sError();
    EXPECT_FALSE(stScript.bCalled("bUnlockRecord"));
}

}  // namespace
