// The savepoint that a statement opens inside the program's transaction, through the built transaction library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "component/Exports.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "platform/analysis/AnalysisWriter.h"
#include "storage/VXManager.h"
#include "support/BoundMachine.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace {

// The library asks the module that holds the contexts for the engine's services.
[[maybe_unused]] void* (*const gpfKeepQueryProxy)(int32_t) = &pQueryProxy;

struct ContextTransactions : testing::Test {
    ContextTransactions() {
        BindMachine();
        gpclVXManager = &clEngine;
        clEngine.bInit();
        // The engine looks for the library beside the program, and then in the working directory.
        EXPECT_EQ(chdir(clFolder.sPath().c_str()), 0);
        EXPECT_EQ(symlink(BuiltFile("rz140trs.so").c_str(), "rz140trs.so"), 0);
        using enum eVXTYPES;
        xWriteAnalysis(clFolder.sPath("bank.rzd").c_str(),
                       {.sName = "Bank",
                        .sGUID = "0123456789ABCDEF0123456789ABCDEF",
                        .astFiles = {{.sName = "Account", .astItems = {{"Id", AutoId8}}}}});
        pclContext = clEngine.xpclGetContext();
        EXPECT_TRUE(pclContext->bVOuvreAnalyse(clFolder.sPath("bank.rzd").c_str(), nullptr));
        EXPECT_TRUE(pclContext->bVCreation("Account", nullptr)) << sError();
    }
    ~ContextTransactions() override {
        pclContext->nExternalRelease();
        clEngine.Term();
        gpclVXManager = nullptr;
        EXPECT_EQ(chdir(sFormerDirectory.c_str()), 0);
    }

    std::string sError() const { return pclContext->pclGetError()->pszGetUserMessage(); }
    void Add() { ASSERT_TRUE(pclContext->bVRAZ("Account", "Id") && pclContext->bVAjoute("Account", 0)) << sError(); }
    int64_t llCount() const {
        int64_t llCount = -1;
        EXPECT_TRUE(pclContext->bVNbEnr(&llCount, "Account", 0)) << sError();
        return llCount;
    }

    const std::string sFormerDirectory = std::string(CHeapPtr<char>(getcwd(nullptr, 0)).get());
    CTempFolder clFolder;
    CVXManager clEngine;
    CContext* pclContext = nullptr;
};

TEST_F(ContextTransactions, ACancelToTheSavepointUndoesOnlyWhatCameAfterItAndKeepsTheTransactionOpen) {
    ASSERT_TRUE(pclContext->bVTransactionDebut(nullptr, nullptr)) << sError();
    Add();
    IVXTransaction* piTransaction = pclContext->piGetTransaction();
    ASSERT_NE(piTransaction, nullptr);
    ASSERT_TRUE(piTransaction->bOpenSavepoint());
    Add();
    Add();
    ASSERT_TRUE(piTransaction->bCancel(transactionopt::ToSavepoint))
        << piTransaction->pclGetLastError()->pszGetUserMessage();
    EXPECT_EQ(llCount(), 1);
    EXPECT_TRUE(pclContext->bIsTransactionInProgress());

    // The next savepoint replaces the first one.
    Add();
    ASSERT_TRUE(piTransaction->bOpenSavepoint());
    Add();
    ASSERT_TRUE(piTransaction->bCancel(transactionopt::ToSavepoint));
    EXPECT_EQ(llCount(), 2);
    ASSERT_TRUE(pclContext->bVTransactionFin()) << sError();
    EXPECT_EQ(llCount(), 2);

    // The records undone to a savepoint were freed with the others: a new transaction can take every one.
    ASSERT_TRUE(pclContext->bVTransactionDebut(nullptr, nullptr));
    Add();
    ASSERT_TRUE(pclContext->bVTransactionAnnule(nullptr)) << sError();
    EXPECT_EQ(llCount(), 2);
}

}  // namespace
