// Backups, scheduled tasks and saved parameters of a server, as a program asks for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "base/GaugeControl.h"
#include "client/BackupDesc.h"
#include "client/KLTask.h"
#include "clientcache/CacheManager.h"
#include "context/ServerRequests.h"
#include "host/KLTableau.h"
#include "host/ObjetComposante.h"
#include "storage/VXError.h"
#include "support/InertMachine.h"
#include "support/ServerContext.h"
#include "values/AnyTypes.h"

namespace {

using ServerJobs = CServerRequestsTest;

Bytes q(uint64_t qwValue) {
    return w(static_cast<uint32_t>(qwValue)) + w(static_cast<uint32_t>(qwValue >> 32));
}

CBackupDesc clBackup(uint32_t dwGauge, const char* pszBefore, int32_t nLimit) {
    CBackupDesc clResult;
    clResult.m_sSource = "*";
    clResult.m_sDestination = "/save";
    clResult.m_sDescription = "nightly";
    clResult.m_sProcedureAvant = pszBefore;
    clResult.m_dwJauge = dwGauge;
    clResult.m_nLimiteNombreSauvegarde = nLimit;
    return clResult;
}

const Bytes abyBackupFields = t("*") + t("/save") + t("nightly") + w(1);

TEST_F(ServerJobs, ABackupTakesTheRequestThatItsDescriptionAndTheServerAllow) {
    using C = eFONC_CS;
    const stCapabilities stBasic{C::Backup};
    const stCapabilities stLimits{C::Backup, C::BackupLimit};
    const stCapabilities stProcedures{C::Backup, C::BackupProcedures, C::BackupGauge};
    const stCapabilities stProceduresOnly{C::Backup, C::BackupProcedures};
    const stCapabilities stGaugeOnly{C::Backup, C::BackupGauge};
    // The identifier of a gauge is not known in advance: the rows leave it out and check it apart.
    const std::tuple<const char*, const stCapabilities&, CBackupDesc, F, Bytes, bool> astCases[] = {
        {"plain", stBasic, clBackup(0, "", 0), F::Backup, abyBackupFields + w(0), false},
        {"a limit that the server cannot keep is dropped", stBasic, clBackup(0, "", 5), F::Backup,
         abyBackupFields + w(0), false},
        {"a limit", stLimits, clBackup(0, "", 5), F::BackupEx3, abyBackupFields + t("") + t("") + w(0) + w(5) + q(0),
         false},
        {"procedures without limits", stProcedures, clBackup(0, "Before", 0), F::BackupEx2,
         abyBackupFields + t("Before") + t("") + w(0) + q(0), false},
        {"a gauge", stProcedures, clBackup(7, "", 0), F::BackupEx, abyBackupFields + w(0), true},
        // A limit that the server cannot keep goes as 0 by the request of procedures, where the server has it.
        {"a limit on a server of procedures", stProceduresOnly, clBackup(0, "", 5), F::BackupEx2,
         abyBackupFields + t("") + t("") + w(0) + q(0), false},
        {"a limit and a gauge on a server of procedures", stProcedures, clBackup(7, "", 5), F::BackupEx2,
         abyBackupFields + t("") + t("") + w(0), true},
        {"a limit and a gauge on a server without procedures", stGaugeOnly, clBackup(7, "", 5), F::BackupEx,
         abyBackupFields + w(0), true},
    };
    for (auto [pszCase, stServer, clDescription, eFunction, abyRequest, bGauge] : astCases) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer);
        uint64_t qwGauge = 0;
        // Every form is answered, so that a wrong one is seen instead of waited for.
        for (const F eForm : {F::Backup, F::BackupEx, F::BackupEx2, F::BackupEx3})
            clPeer.On(eForm, [&, bGauge = bGauge](const stPeerFrame& stRequest) {
                if (bGauge) {
                    qwGauge = LoadLE<uint64_t>(stRequest.abyBody.data() + stRequest.abyBody.size() - 8);
                    EXPECT_NE(gpclCacheManager->piGetGauge(qwGauge), nullptr);
                    gpclCacheManager->ReleaseGauge(qwGauge);
                }
                clPeer.Reply(stRequest, abyStandardReply(2, {w(9)}));
            });
        uint32_t dwBackup = 0;
        EXPECT_TRUE(m_pclContext->bVSauvegarde(&dwBackup, "Cnx", &clDescription)) << sError();
        EXPECT_EQ(dwBackup, 9u);
        EXPECT_EQ(clPeer.astReceived().back().nFunction, static_cast<int16_t>(eFunction));
        Bytes abySent = clPeer.astReceived().back().abyBody;
        if (bGauge) {
            EXPECT_NE(qwGauge, 0u);
            EXPECT_EQ(gpclCacheManager->piGetGauge(qwGauge), nullptr) << "unregistered after the call";
            abySent.resize(abySent.size() - 8);
        }
        EXPECT_EQ(strHex(abySent), strHex(abyRequest));
    }

    const std::tuple<const char*, const stCapabilities&, CBackupDesc> astRefused[] = {
        {"a server without backups", stPlain, clBackup(0, "", 0)},
        {"a gauge on an older server", stLimits, clBackup(7, "", 0)},
        {"procedures on an older server", stLimits, clBackup(0, "After", 0)},
    };
    for (auto [pszCase, stServer, clDescription] : astRefused) {
        SCOPED_TRACE(pszCase);
        CScriptedPeer& clPeer = clServer("Cnx", stServer);
        uint32_t dwBackup = 4;
        EXPECT_FALSE(m_pclContext->bVSauvegarde(&dwBackup, "Cnx", &clDescription));
        EXPECT_EQ(nError(), err::ServerLacksFunction);
        EXPECT_EQ(dwBackup, 4u);
        EXPECT_FALSE(bAnythingAsked(clPeer));
    }
}

TEST_F(ServerJobs, ARestoreGaugeEndsFullEvenWhenTheServerRefuses) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    for (const uint32_t dwResult : {2u, 11u}) {
        SCOPED_TRACE(dwResult);
        clPeer.Answer(F::RestoreBackup, abyStandardReply(dwResult, {abyErrorPart(73001, "No.")}));
        CGaugeControl clGauge(nullptr, 0, 40, 1.0);
        clGauge.Move(12);
        EXPECT_EQ(m_pclContext->bVRestaureSauvegarde("Cnx", "", 3, &clGauge), dwResult == 2) << sError();
        EXPECT_EQ(clGauge.dGetCurrentValue(), 40.0);
        const Bytes abySent = clPeer.astReceived().back().abyBody;
        EXPECT_EQ(strHex(Bytes(abySent.begin(), abySent.end() - 8)), strHex(t("") + w(3) + w(0)));
        EXPECT_NE(LoadLE<uint64_t>(abySent.data() + abySent.size() - 8), 0u);
    }
}

TEST_F(ServerJobs, TheOtherBackupAndTaskRequestsSendTheirFields) {
    const stRow astCases[] = {
        {"cancel a backup",
         stEvery,
         [](CContext& c) {
             return stOutcome{c.bVAnnuleSauvegarde("Cnx", 3), ""};
         },
         F::CancelBackup,
         w(3),
         {},
         2,
         {true, ""}},
        {"describe the backups",
         stEvery,
         fnListOf([](CContext& c, char** p) { return c.bVInfoSauvegarde(p, "Cnx", 0); }),
         F::BackupInfo,
         w(0),
         t("1\tnightly"),
         2,
         {true, "[1\tnightly]"}},
        {"delete a backup",
         stEvery,
         [](CContext& c) {
             return stOutcome{c.bVSupprimeSauvegarde("Cnx", 3), ""};
         },
         F::DeleteBackup,
         w(3) + w(1),
         {},
         2,
         {true, ""}},
        {"restore with the two texts",
         stEvery,
         [](CContext& c) {
             return stOutcome{c.bVRestaureSauvegardeEx("Cnx", "B", 0, "s", "d", nullptr), ""};
         },
         F::RestoreBackupEx,
         t("B") + w(0) + w(0) + t("s") + t("d") + q(0),
         {},
         2,
         {true, ""}},
        {"list the tasks",
         stEvery,
         fnListOf([](CContext& c, char** p) { return c.bVListeTache(p, "Cnx"); }),
         F::TaskList,
         {},
         t("4\tBackup"),
         2,
         {true, "[4\tBackup]"}},
        {"delete a task",
         stEvery,
         [](CContext& c) {
             return stOutcome{c.bVSupprimeTache("Cnx", 4), ""};
         },
         F::DeleteTask,
         w(4),
         {},
         2,
         {true, ""}},
        {"read a task's state",
         stEvery,
         [](CContext& c) {
             int32_t nState = -1;
             const bool bResult = c.bVActiveTache(&nState, "Cnx", 4, false, true);
             return stOutcome{bResult, std::to_string(nState)};
         },
         F::ActivateTask,
         w(4) + w(0) + w(1),
         w(1),
         2,
         {true, "1"}},
        {"switch a task off",
         stEvery,
         [](CContext& c) {
             int32_t nState = -1;
             const bool bResult = c.bVActiveTache(&nState, "Cnx", 4, false, false);
             return stOutcome{bResult, std::to_string(nState)};
         },
         F::ActivateTask,
         w(4) + w(0) + w(0),
         w(0),
         2,
         {true, "0"}},
    };
    for (const stRow& stCase : astCases) {
        SCOPED_TRACE(stCase.pszName);
        clRun(stCase);
    }
}

TEST_F(ServerJobs, ATaskTravelsInItsOwnFieldOrder) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddTask, abyStandardReply(2, {w(12)}));
    clPeer.Answer(F::ModifyTask, abyStandardReply(2));
    CKLTask clTask;
    clTask.m_sJourDuMois = "1";
    clTask.m_sJourDeLaSemaine = "*";
    clTask.m_sMois = "6";
    clTask.m_sHeure = "3";
    clTask.m_sMinute = "30";
    clTask.m_nNombreExecution = 2;
    clTask.m_sDescription = "purge";
    clTask.m_sProcedure = "Purge";
    uint32_t dwTask = 0;
    ASSERT_TRUE(m_pclContext->bVAjouteTache(&dwTask, "Cnx", &clTask)) << sError();
    EXPECT_EQ(dwTask, 12u);
    // No parameters: the marker and the count 0.
    const Bytes abyTask = abyText("purge") + abyText("6") + abyText("1") + abyText("*") + abyText("3") + abyText("30") +
                          w(1) + w(2) + abyText("Purge") + b(15) + w(0);
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(abyBlock(abyMessage({abyTask}))));

    ASSERT_TRUE(m_pclContext->bVModifieTache("Cnx", 12, &clTask)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(12) + abyBlock(abyMessage({abyTask}))));

    CScriptedPeer& clOlder = clServer("Old", stCapabilities{eFONC_CS::Tasks});
    EXPECT_FALSE(m_pclContext->bVModifieTache("Old", 12, &clTask));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

/// The machine's arrays, as plain vectors of values.
class CArrayMachine final : public CInertMachine {
public:
    IKLTableau* piNewArray() override { return &m_aclArrays.emplace_back(); }
    size_t nLargestArray() const {
        size_t nLargest = 0;
        for (const CArray& clArray : m_aclArrays) nLargest = std::max(nLargest, clArray.aclValues.size());
        return nLargest;
    }

private:
    struct CArray final : IKLTableau {
        void AddRef() override {}
        void Release(IVM*) override {}
        bool bDimensionne(uint16_t, int32_t nCount, IVM*, CXError*) override {
            aclValues.assign(static_cast<size_t>(nCount), CAny());
            return true;
        }
        bool bCopie(IKLTableau*, IVM*, CXError*) override { return false; }
        int32_t nGetCount() override { return static_cast<int32_t>(aclValues.size()); }
        bool bGetElement(int32_t nIndex, CAny* pclValue, CXError*) override {
            *pclValue = aclValues.at(static_cast<size_t>(nIndex));
            return true;
        }
        bool bSetElement(int32_t nIndex, const CAny* pclValue, CXError*) override {
            aclValues.at(static_cast<size_t>(nIndex)) = *pclValue;
            return true;
        }
        std::vector<CAny> aclValues;
    };
    std::deque<CArray> m_aclArrays;
};

/// A backup description as the language holds it in a value.
struct CBackupObject final : IKLObjetReference, IKLObjetComposante {
    void AddRef() override {}
    void Release() override {}
    void vAddRef() override {}
    void vRelease() override {}
    bool vbGetObjetC(void*& pObject, ITypeDescription* piType, int32_t, CXError*) override {
        pObject = piType == CBackupDesc::ms_piType ? &clDesc : nullptr;
        return pObject != nullptr;
    }
    CBackupDesc clDesc = clBackup(0, "Before", 3);
};

class ServerTasks : public CServerContextTest {
protected:
    ServerTasks() { m_pclContext->AssistanceInit(&m_clMachine, nullptr); }
    ~ServerTasks() override { m_pclContext->AssistanceTerm(); }

    void SetParameters(CKLTask& clTask, const std::vector<CAny>& aclValues) {
        CXError clError;
        ASSERT_TRUE(clTask.m_clParametre.bAlloue(static_cast<int32_t>(aclValues.size()), &m_clMachine, &clError));
        for (size_t i = 0; i < aclValues.size(); ++i)
            clTask.m_clParametre.piGetTableau()->bSetElement(static_cast<int32_t>(i), &aclValues[i], &clError);
    }
    CArrayMachine m_clMachine;
};

TEST_F(ServerTasks, ABackupTaskSendsSevenFieldsOfItsDescriptionUnderTheCountSix) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    clPeer.Answer(F::AddTask, abyStandardReply(2, {w(4)}));
    // The machine's arrays keep their values, this one among them, until the fixture ends.
    static CBackupObject clObject;
    CAny clObjectValue;
    clObjectValue.__SetType(type::ComponentObject);
    clObjectValue.SetValue(static_cast<IKLObjetReference*>(&clObject));
    CAny clWithIndex;
    clWithIndex.SetBool(true);
    CAny clLimit;
    clLimit.SetUI4(3);
    const auto abyMarked = [](const std::vector<CAny>& aclValues) {
        Bytes abyResult;
        for (const CAny& clValue : aclValues) abyResult = abyResult + b(15) + abyValue(clValue);
        return abyResult;
    };
    // The parameters follow the schedule, whose texts are all empty here.
    const auto Sends = [&](const char* pszProcedure, const std::vector<CAny>& aclParameters,
                           const Bytes& abyParameters) {
        CKLTask clTask;
        clTask.m_sProcedure = pszProcedure;
        SetParameters(clTask, aclParameters);
        uint32_t dwTask = 0;
        EXPECT_TRUE(m_pclContext->bVAjouteTache(&dwTask, "Cnx", &clTask)) << sError();
        const Bytes abySchedule = Bytes(6) + w(1) + w(0) + abyText(pszProcedure);
        EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
                  strHex(abyBlock(abyMessage({abySchedule + abyParameters}))));
    };
    Sends("VBackup", {clObjectValue},
          b(15) + w(6) +
              abyMarked({clText("*"), clText("/save"), clWithIndex, clText("nightly"), clText("Before"), clText(""),
                         clLimit}));
    Sends("vsauvegarde", {clText("a"), clText("b")}, b(15) + w(2) + abyMarked({clText("a"), clText("b")}));
}

TEST_F(ServerTasks, ATaskIsReadInItsOwnFieldOrderAndOnlyWhatTheReplyHolds) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    const Bytes abySchedule = abyText("1") + abyText("*") + abyText("6") + abyText("3") + abyText("30") + w(2) + b(0) +
                              abyText("purge") + abyText("Purge");
    clPeer.Answer(F::VInfoTask, abyStandardReply(2, {abySchedule + w(1) + abyValue(clText("x"))}));
    CKLTask* pclRead = nullptr;
    ASSERT_TRUE(m_pclContext->bVInfoTache("Cnx", 12, &pclRead)) << sError();
    const auto pclTask = CRef<CKLTask>::Adopt(pclRead);
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(12)));
    EXPECT_EQ(std::string(pclTask->m_sJourDuMois.pszGetString()) + pclTask->m_sJourDeLaSemaine.pszGetString() +
                  pclTask->m_sMois.pszGetString() + pclTask->m_sHeure.pszGetString() +
                  pclTask->m_sMinute.pszGetString() + pclTask->m_sDescription.pszGetString() +
                  pclTask->m_sProcedure.pszGetString(),
              "1*6330purgePurge");
    EXPECT_EQ(std::pair(pclTask->m_nNombreExecution, pclTask->m_bJourDuMoisOuDeLaSemaine), std::pair(2, 0));
    ASSERT_EQ(pclTask->m_clParametre.piGetTableau()->nGetCount(), 1);
    CAny clParameter;
    CXError clError;
    pclTask->m_clParametre.piGetTableau()->bGetElement(0, &clParameter, &clError);
    EXPECT_STREQ(clParameter.clGetDSTR().pszGetString(), "x");

    // A count of values that the reply cannot hold, or a text without its end, fails the command, and no room is made
    // for what the count announces.
    for (const Bytes& abyPart : {abySchedule + w(1000000), abyText("1") + abyOf("*")}) {
        SCOPED_TRACE(strHex(abyPart));
        clPeer.Answer(F::VInfoTask, abyStandardReply(2, {abyPart}));
        pclRead = nullptr;
        EXPECT_FALSE(m_pclContext->bVInfoTache("Cnx", 12, &pclRead));
        EXPECT_EQ(nError(), err::InternalError) << sError();
        EXPECT_LT(m_clMachine.nLargestArray(), 1000000u);
        CRef<CKLTask>::Adopt(pclRead);
    }
}

TEST_F(ServerJobs, ASavedParameterTravelsAsAValue) {
    CScriptedPeer& clPeer = clServer("Cnx", stEvery);
    const CAny clSaved = clText("blue");
    clPeer.Answer(F::SauveParam, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bVSauveParametre("Cnx", "Colour", &clSaved)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Colour") + abyBlock(abyMessage({abyValue(clSaved)}))));

    clPeer.Answer(F::ChargeParam, abyStandardReply(2, {abyValue(clText("green"))}));
    CAny clRead;
    const CAny clDefault = clText("grey");
    ASSERT_TRUE(m_pclContext->bVChargeParametre(&clRead, "Cnx", "Colour", &clDefault)) << sError();
    EXPECT_STREQ(clRead.clGetDSTR().pszGetString(), "green");
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody),
              strHex(t("Colour") + abyBlock(abyMessage({b(1) + abyValue(clDefault)}))));

    // Without a connection, the name is the connection and the default the name.
    const CAny clName = clText("Colour");
    ASSERT_TRUE(m_pclContext->bVChargeParametre(&clRead, nullptr, "Cnx", &clName)) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(t("Colour") + abyBlock(abyMessage({b(0)}))));
    EXPECT_FALSE(m_pclContext->bVChargeParametre(&clRead, nullptr, "Colour", nullptr));
    EXPECT_EQ(nError(), err::ParameterNeedsConnection);

    clPeer.Answer(F::SupprimeParam, abyStandardReply(2));
    ASSERT_TRUE(m_pclContext->bVSupprimeParametre("Cnx", "Colour")) << sError();
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(t("Colour")));
    clPeer.Answer(F::ListeParam, t("Colour") + abyStandardReply(2));
    char* pszList = nullptr;
    ASSERT_TRUE(m_pclContext->bVListeParametre(&pszList, "Cnx")) << sError();
    EXPECT_EQ(stText(*m_pclContext, true, pszList).strOut, "[Colour]");

    CScriptedPeer& clOlder = clServer("Old", stPlain);
    EXPECT_FALSE(m_pclContext->bVSauveParametre("Old", "Colour", &clSaved));
    EXPECT_EQ(nError(), err::ServerLacksFunction);
    EXPECT_FALSE(bAnythingAsked(clOlder));
}

}  // namespace
