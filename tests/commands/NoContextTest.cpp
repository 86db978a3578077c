/*
 * Runs commands on a component whose current call has no database context behind it, and fixes the
 * answer of each. SetUp enters the call before the test body, and the checks on the error come
 * after the commands, since the component keeps its last error.
 */
#include <gtest/gtest.h>

#include "commands/ComposanteVardex.h"
#include "support/InertMachine.h"

namespace {

/// A command call on a thread that has no database context.
class NoContext : public testing::Test {
protected:
    void SetUp() override { m_clComponent.ChangeContexteAppel(&m_stCall); }

    CInertMachine m_clMachine;
    STKLAppel m_stCall{&m_clMachine, 0, 0, 0, 5};
    // Declared last, so it is destroyed first, while the call and the machine it was given still
    // exist.
    CComposanteVardex m_clComponent;
};

TEST_F(NoContext, ACommandAnswersItsOwnNeutralValueAndReportsNothing) {
    EXPECT_FALSE(m_clComponent.VAjoute("Customer"));
    EXPECT_FALSE(m_clComponent.VExecuteRequete("Query", 0));
    EXPECT_TRUE(m_clComponent.VListeFichier().bEstVide());
    EXPECT_EQ(m_clComponent.VNbEnr(), -1);
    EXPECT_EQ(m_clComponent.VSauvePosition(), -1);
    EXPECT_EQ(m_clComponent.VEnDehors(), 1);
    EXPECT_EQ(m_clComponent.VEtat(), 64);
    // The neutral value differs from command to command, so a shared default of 0 or -1 would
    // break callers.
    EXPECT_EQ(m_clComponent.VGereMemo(1000), 1002);
    EXPECT_EQ(m_clComponent.VVerifieIndex(), 2);
    EXPECT_EQ(m_clComponent.VDecritTrigger_55("Customer"), 4);
    EXPECT_EQ(m_clComponent.VExecuteProcedure("Server", "Procedure").wGetType(), type::I4);
    EXPECT_EQ(m_clComponent.pGetVariableAdresse(1), nullptr);
    EXPECT_FALSE(m_clComponent.pclGetError()->bIsError());
}

TEST_F(NoContext, ASavedParameterWithoutAConnectionIsStillRefused) {
    EXPECT_FALSE(m_clComponent.VSupprimeParametre("Name"));
    EXPECT_EQ(m_clComponent.pclGetError()->nGetUserErrorCode(), 73282u);
}

}  // namespace
