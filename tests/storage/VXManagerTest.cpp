/*
 * Drives the manager that loads drivers and libraries, counts references and packs frames, and
 * also a registry of contexts. The loading tests link one test library into the current folder
 * under the name that the manager looks for. That library notes its calls in "calls" and reads
 * "fault" to fail on demand, so a test can compare the order of calls as text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "client/BufferCom.h"
#include "component/InformationDLL.h"
#include "storage/ContextRegistry.h"
#include "storage/VXManager.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/ThrownError.h"

namespace {

/// Runs in a folder of its own, where the test library can be placed under any name.
class VXManager : public testing::Test {
protected:
    VXManager() { std::filesystem::current_path(m_clFolder.sPath()); }
    ~VXManager() override {
        // The manager goes first, while the folder is still current, because unloading a library
        // writes into "calls" there. The old directory is restored before m_clFolder is destroyed.
        m_pclManager.reset();
        std::filesystem::current_path(m_sFormerDirectory);
    }

    void Install(const char* pszName) const {
        std::filesystem::create_symlink(BuiltFile("../tests/noting_library.so"), pszName);
    }
    std::string sTakeCalls() const {
        std::string sCalls = m_clFolder.sRead("calls");
        m_clFolder.sWrite("calls", "");
        return sCalls;
    }

    const std::string m_sFormerDirectory = std::filesystem::current_path();
    CTempFolder m_clFolder;
    std::unique_ptr<CVXManager> m_pclManager = std::make_unique<CVXManager>();
};

TEST_F(VXManager, ADriverStaysLoadedUntilItsLastReference) {
    EXPECT_EQ(clThrownBy([&] { m_pclManager->xpiGetDriver(ePROVIDER::Oracle); }).nGetUserErrorCode(), 72701u);
    EXPECT_EQ(clThrownBy([&] { m_pclManager->xpiGetDriver(ePROVIDER::Local); }).nGetUserErrorCode(), 72701u);
    Install("rz140na15.so");
    INADriver* piDriver = m_pclManager->xpiGetDriver(ePROVIDER::Oracle);
    EXPECT_EQ(m_pclManager->xpiGetDriver7(15), piDriver);
    EXPECT_EQ(m_pclManager->dwGetDriverCompatibility(piDriver), 58u);
    EXPECT_EQ(gnIDORA, 58u);
    // Two references were taken but the library was initialised once. The first release leaves it
    // loaded; the second brings the "term".
    m_pclManager->ReleaseDriver(piDriver);
    EXPECT_TRUE(m_pclManager->bDLLNAPresente(15, ""));
    EXPECT_EQ(sTakeCalls(), "init hands7/20 ");
    m_pclManager->ReleaseDriver(piDriver);
    EXPECT_EQ(sTakeCalls(), "term ");
}

TEST_F(VXManager, ADriverThatFailsAtAnyStepIsUnloaded) {
    Install("rz140msql.so");
    for (const char* pszFault : {"init", "hands", "interface"}) {
        m_clFolder.sWrite("fault", pszFault);
        EXPECT_EQ(clThrownBy([&] { m_pclManager->xpiGetDriver(ePROVIDER::MySQL); }).nGetUserErrorCode(), 72701u);
        // TermLibrary must run in each case, even after bInitLibrary itself has returned false.
        EXPECT_TRUE(sTakeCalls().ends_with("term ")) << pszFault;
        EXPECT_FALSE(m_pclManager->bDLLNAPresente(32, nullptr));
    }
}

TEST_F(VXManager, TheSQLLibraryIsLoadedOnceAndOnlyWhenRecentEnough) {
    CXError clError;
    EXPECT_EQ(m_pclManager->pGetSQLInterface(service::RequeteManager, &clError), nullptr);
    EXPECT_EQ(clError.nGetUserErrorCode(), 72701u);

    Install("rz140sql.so");
    // With this fault the library agrees to the handshake but answers 57 instead of 58, and that
    // alone gets it refused and unloaded.
    m_clFolder.sWrite("fault", "old");
    EXPECT_EQ(m_pclManager->pGetSQLInterface(service::RequeteManager, nullptr), nullptr);
    EXPECT_EQ(sTakeCalls(), "init hands7/58 term ");

    m_clFolder.sWrite("fault", "");
    clError.RAZ();
    void* pService = m_pclManager->pGetSQLInterface(service::RequeteManager, &clError);
    EXPECT_FALSE(clError.bIsError()) << "the first place tried is no failure";
    m_pclManager->FreeSQLInterface(service::RequeteManager, pService);
    // The library gives nothing for this service. That is an error but no reason to load again:
    // the final text holds a single "init".
    EXPECT_EQ(m_pclManager->pGetSQLInterface(service::SqlSauve, &clError), nullptr);
    EXPECT_TRUE(clError.bIsError());
    m_pclManager.reset();
    EXPECT_EQ(sTakeCalls(), "init hands7/58 release term ");
}

TEST_F(VXManager, AnSQLConnectionKeepsItsIdentifierWhileItHasAReference) {
    // -1 asks for the lowest free number, while 1 adds a reference to that number. Number 1 then
    // has two, so one release keeps it taken and the next request gets 2.
    EXPECT_EQ(m_pclManager->xnAddSQLConnexionRef(-1), 1);
    EXPECT_EQ(m_pclManager->xnAddSQLConnexionRef(1), 1);
    m_pclManager->ReleaseSQLConnexionRef(1);
    EXPECT_EQ(m_pclManager->xnAddSQLConnexionRef(-1), 2);
    m_pclManager->ReleaseSQLConnexionRef(1);
    EXPECT_EQ(m_pclManager->xnAddSQLConnexionRef(-1), 1);
}

TEST_F(VXManager, AFrameKeepsItsHeaderAndGetsItsBodyBackUnlessItIsDamaged) {
    const std::string sHeader(19, 'h');
    for (const std::string& sBody : {std::string(), std::string("x"), std::string(5000, 'b')}) {
        CBufferCom clSent, clReceived;
        auto nLength = static_cast<uint32_t>(sHeader.size() + sBody.size());
        clSent.VerifieTailleBuffer(nLength);
        std::ranges::copy(sHeader + sBody, clSent.pbyGetBuffer());
        m_pclManager->Compress(&clSent, &nLength, 19);
        EXPECT_EQ(std::string(clSent.pbyGetBufferZ(), clSent.pbyGetBufferZ() + 19), sHeader);
        EXPECT_LT(nLength, 400u);

        // Compress has set nLength to the size of the packed frame with its header. UnCompress
        // wants the packed body alone, and sets the length to that of the restored body.
        nLength -= 19;
        clReceived.VerifieTailleBufferZ(nLength);
        std::copy_n(clSent.pbyGetBufferZ() + 19, nLength, clReceived.pbyGetBufferZ());
        // A body that is one byte short must be refused, and its packed bytes must stay intact for
        // the full attempt that follows.
        uint32_t nCut = nLength - 1;
        EXPECT_FALSE(m_pclManager->UnCompress(&clReceived, &nCut));
        ASSERT_TRUE(m_pclManager->UnCompress(&clReceived, &nLength));
        EXPECT_EQ(std::string(clReceived.pbyGetBuffer(), clReceived.pbyGetBuffer() + nLength), sBody);
    }
}

TEST(ContextRegistry, ARemovalWaitsForTheLastHolder) {
    CContextRegistry clRegistry;
    int64_t llContext;
    auto* pclContext = reinterpret_cast<CContext*>(&llContext);
    ASSERT_EQ(clRegistry.xnTakeNumber(), 1u);
    clRegistry.xAdd(1, pclContext);
    std::shared_ptr<CContext> pclHeld = clRegistry.pclFind(1);
    ASSERT_EQ(pclHeld.get(), pclContext);

    // Remove first hides the context, which ends the loop below, then blocks while pclHeld exists.
    // Without the loop, the timeout could merely mean that the thread had not started.
    const std::future<void> clRemoval = std::async(std::launch::async, [&] { clRegistry.Remove(pclContext); });
    while (clRegistry.pclFind(1)) std::this_thread::yield();
    EXPECT_EQ(clRemoval.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    pclHeld.reset();
    clRemoval.wait();
    EXPECT_EQ(clRegistry.pclGetLast(), nullptr);
}

}  // namespace
