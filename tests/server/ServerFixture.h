// A started server, an engine of the test's own, and sessions opened through the client.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "access/DataAccessParameters.h"
#include "analysis/TableDesc.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXManager.h"
#include "support/BoundMachine.h"
#include "support/TestServer.h"
#include "support/ThrownError.h"
#include "values/Any.h"

// Gives each test its own server, a storage manager installed as the global one, and client
// sessions that live until the test ends. A test opens a session with clOpen, builds a request
// body from parts, calls a function of the session's client, and hands the result and the same
// body to a reader such as nErrorOf or stReadOpened. The readers look at the result first, since
// it decides whether the body holds an error or an answer. Sessions must go before the manager,
// and the manager before the server, which the destructor and the member order ensure.
class CServerFixture : public testing::Test {
protected:
    // The server member is built before this body runs. The global pointer is set before bInit, so
    // the manager can already be found through it during its own start.
    explicit CServerFixture(std::string sCapabilities = "", std::vector<std::string> asOptions = {})
        : m_clServer(std::move(sCapabilities), std::move(asOptions)) {
        BindMachine();
        gpclVXManager = m_pclManager.get();
        m_pclManager->bInit();
    }
    ~CServerFixture() override {
        // The fixture's references to the sessions go first, while the manager and the server
        // still exist. The global pointer is cleared last, so that no later test finds a manager
        // that is gone.
        m_apclSessions.clear();
        m_pclManager->Term();
        m_pclManager.reset();
        gpclVXManager = nullptr;
    }

    // The reference returned stays valid until the fixture is destroyed, because m_apclSessions
    // holds the session; growth of the vector moves the references, not the connections. Several
    // sessions may be open at once.
    CNAVXConnection& clOpen(const char* pszExtendedInfo = "", const char* pszUser = CTestServer::pszUser,
                            const char* pszPassword = CTestServer::pszPassword) {
        auto pclSession =
            MakeRef<CNAVXConnection>(nullptr,
                                     CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
                                         pszUser, pszPassword, m_clServer.sAddress().c_str(), CTestServer::pszDatabase,
                                         "TavrinClientServeurVX", eACCESS::ReadWrite, pszExtendedInfo, 0),
                                     false);
        // An opening that fails throws here, before the session is stored, so a refused login
        // leaves nothing in the list.
        pclSession->xOpen(nullptr);
        m_apclSessions.push_back(pclSession);
        return *pclSession;
    }

    /// The user code of the error that a reply holds; 0 for any other reply.
    static uint32_t nErrorOf(uint32_t dwResult, CSerialiseClientServeur& clBody, CVXClient& clClient) {
        if (dwResult != reply::Error) return 0;
        // The client raises the error held in the body as an exception, and clThrownBy catches it
        // to give its code.
        return clThrownBy([&] { clBody.xTraiteError(&clClient, CTestServer::pszDatabase); }).nGetUserErrorCode();
    }

    /// The whole of the error that a reply holds.
    static std::string sErrorOf(uint32_t dwResult, CSerialiseClientServeur& clBody, CVXClient& clClient) {
        if (dwResult != reply::Error) return "";
        return CXError(clThrownBy([&] { clBody.xTraiteError(&clClient, CTestServer::pszDatabase); }))
            .StringDump()
            .pszGet();
    }

    /// What an opening answers in its first part.
    struct stOpened {
        uint32_t dwResult = 0;
        uint32_t dwAccess = 0;
        std::string sIdentification;
        std::string sPhysicalName;
        std::string sDirectory;
        int nParts = 0;
        std::string sError;  ///< the message of an error reply
        CRef<CTableDesc> pclDesc;
    };

    // Reads the reply to a creation. For anything but an answer it returns early, leaving dwAccess
    // at 0 and pclDesc null, with sError filled when the reply is an error.
    static stOpened stReadOpened(uint32_t dwResult, CSerialiseClientServeur& clBody, CVXClient& clClient) {
        stOpened stResult;
        stResult.dwResult = dwResult;
        stResult.sError = sErrorOf(dwResult, clBody, clClient);
        if (dwResult != reply::Answer) return stResult;
        clBody.bDeserialisation();
        stResult.nParts = clBody.nGetNbPartieTotal();
        CRZBuffer& clFirst = *clBody.pclGetRZBufferPartie(0, true);
        // The stream is read in the order it was written: the access number, then the three texts.
        // Changing the order of these lines would put values in the wrong fields.
        clFirst >> stResult.dwAccess;
        stResult.sIdentification = clFirst.xpszGetString();
        stResult.sPhysicalName = clFirst.xpszGetString();
        stResult.sDirectory = clFirst.xpszGetString();
        // The description travels in part 2, counted from 0, so it is there only when the reply
        // has at least three parts.
        if (stResult.nParts > 2)
            stResult.pclDesc = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
                clBody.pclGetRZBufferPartie(2, true), &clClient, 0));
        return stResult;
    }

    /// Creates the table of a description through function 1018 or 1020, as a server access does.
    static stOpened stCreate(CNAVXConnection& clSession, const CTableDesc& clDesc, bool bIfNeeded = false,
                             const char* pszPhysicalName = nullptr, const char* pszName = nullptr,
                             uint32_t nOnContext = nContext) {
        CVXClient& clClient = *clSession.pclGetVXClient();
        // Without a name the table goes under the description's logical name. A physical name
        // alone changes only the file: passing "Other" keeps the logical name.
        if (!pszName) pszName = clDesc.pszGetLogicalName();
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        CDataAccessParameters clParameters(nullptr, pszName);
        if (pszPhysicalName) clParameters.xSetPhysicalName(pszPhysicalName);
        // The parameters must be the first part and the description the second, as parts are told
        // apart by position. The lambdas write straight into the part's buffer.
        clBody.AddPart([&](CRZBuffer& clPart) { clParameters.bSerializeCS(&clPart, &clClient, 0); });
        clBody.AddPart([&](CRZBuffer& clPart) { clDesc.bSerializeCS(&clPart, &clClient, 0); });
        clBody.bTermineSerialisation();
        const uint32_t dwResult =
            bIfNeeded ? clClient.dwVCreationSiInexistant(&clSession, nOnContext, serveraccess::ReadWrite, pszName,
                                                         nullptr, 0, "cnx", &clBody)
                      : clClient.dwVCreation(&clSession, nOnContext, serveraccess::ReadWrite, pszName, nullptr, 0,
                                             nullptr, &clBody);
        return stReadOpened(dwResult, clBody, clClient);
    }

    // The context that stCreate uses unless a test gives another, and that tests name in their own
    // calls.
    static constexpr uint32_t nContext = 1;

    /// Whether a condition that another process or thread brings about holds within a bound far past its usual time.
    static bool bWaitFor(const std::function<bool()>& fnHolds) {
        const auto clDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the clock, so one that already holds returns without a
        // sleep, and one that comes true during the last sleep still counts. The steady clock
        // keeps changes of the system time from moving the deadline.
        while (!fnHolds()) {
            if (std::chrono::steady_clock::now() > clDeadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Records of a description, with text values.

    static CRef<CRecord> pclNewRecord(const CTableDesc& clDesc,
                                      std::initializer_list<std::pair<const char*, const char*>> astValues = {}) {
        // A clone, so that setting values leaves the description's default record as it was for
        // the next call. Items not named in astValues keep their defaults.
        auto pclRecord = CRef<CRecord>::Share(clDesc.pclGetDefaultRecord()->vxpclGetClone(recordclone::All));
        for (const auto& [pszItem, pszValue] : astValues) {
            CAny clValue;
            clValue.SetText(pszValue);
            pclRecord->vxSetItemValue(clDesc.pclGetItem(pszItem), &clValue, 0, -1);
        }
        return pclRecord;
    }
    // An item that yields no text pointer reads as "", so a test cannot tell it from an empty text
    // here. The result is a copy, as clValue ends with the function.
    static std::string sValue(const CRecord& clRecord, const CTableDesc& clDesc, const char* pszItem) {
        CAny clValue;
        clRecord.vGetItemValue(&clValue, 0, clDesc.pclGetItem(pszItem), 0);
        const char* pszText = nullptr;
        clValue.nGetPCXSTR(&pszText);
        return pszText ? pszText : "";
    }
    // Memos are dropped on reading; a test that needs a memo's content must ask for it with a call
    // of its own.
    static CRef<CRecord> pclReadRecord(CRZBuffer& clBuffer, CVXClient& clClient) {
        return CRef<CRecord>::Share(
            CSerialiseClientServeur::xpclDeserializeObjectCS<CRecord>(&clBuffer, &clClient, recordread::DropMemos));
    }

    /// A record as an add, a write or a modify sends it: no memo, the record, and the record read for a modify.
    static void WriteRecordBody(CSerialiseClientServeur& clBody, CVXClient& clClient, CRecord& clRecord,
                                CRecord* pclRead = nullptr) {
        clBody.InitSerialisation();
        // The leading 0 says that no memo comes with the record. A body that carries one starts
        // with 1 and adds the memo as a further part.
        clBody.AddPart([](CRZBuffer& clPart) { clPart << uint32_t{0}; });
        CSerialiseClientServeur::bSerializeAddRecordCS(&clClient, &clBody, &clRecord);
        // The record as it was read follows the new one, and only for a modify; an add or a write
        // leaves pclRead null.
        if (pclRead) CSerialiseClientServeur::bSerializeAddRecordCS(&clClient, &clBody, pclRead);
        clBody.bTermineSerialisation();
    }

    // Declared first and so destroyed last: the server is still running when the destructor lets
    // the sessions go.
    CTestServer m_clServer;
    std::unique_ptr<CVXManager> m_pclManager = std::make_unique<CVXManager>();
    std::vector<CRef<CNAVXConnection>> m_apclSessions;
};
