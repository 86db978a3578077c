// Memos written with a record and read alone, in one frame or in several.
#include "analysis/Described.h"
#include "client/Frame.h"
#include "client/Handles.h"
#include "server/ServerFixture.h"
#include "storage/Memo.h"

namespace {

/// The server's own, with the sizes of the session opening, whose frame limit cuts long memos into blocks.
constexpr const char* pszWithSizes = "1,2,3,4,10,11,13,14,20,21,26,28,29,33,34,41,49,58,65,66,67,70,71,72,75";
constexpr uint32_t nFrameLimit = 64;

class ServerMemo : public CServerFixture {
protected:
    ServerMemo() : CServerFixture(pszWithSizes, {"--frame-limit", std::to_string(nFrameLimit)}) {
        m_dwAccess = stCreate(*m_pclSession, *m_pclDesc).dwAccess;
    }
    CVXClient& clClient() const { return *m_pclSession->pclGetVXClient(); }

    /// Adds a record whose memo Notes holds the text, sending at most what one frame holds and lending the rest.
    int64_t llAddWithNotes(const std::string& sNotes) {
        // The names differ, as a unique key of the file asks.
        const std::string sName = "n" + std::to_string(sNotes.size());
        const auto pclRecord = pclNewRecord(*m_pclDesc, {{"Name", sName.c_str()}});
        CMemoVXText clMemo;
        clMemo.SetData(sNotes.data(), static_cast<uint32_t>(sNotes.size()));
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        clBody.AddPart([](CRZBuffer& clPart) { clPart << uint32_t{1}; });
        CSerialiseClientServeur::bSerializeAddRecordCS(&clClient(), &clBody, pclRecord.get());
        const uint32_t dwTotal = clMemo.xdwGetSize();
        const uint32_t dwSent = std::min(dwTotal, clClient().dwGetTrameMaxSize() - frame::HeaderSize);
        const CHandle clRest(handle::MemoToSend, &clClient(), static_cast<CMemo*>(&clMemo));
        clBody.AddPart([&](CRZBuffer& clPart) {
            clPart << uint32_t{0} << uint8_t{0} << uint8_t{3};
            clMemo.bSerializeCS(&clPart, &clClient(), memoform::HeaderOnly);
            clPart << dwTotal << dwSent;
            clPart.Set(clMemo.xpbyGetBuf(), dwSent);
            if (dwSent < dwTotal) clPart << clRest.dwGet();
        });
        clBody.bTermineSerialisation();
        const uint32_t dwResult = clClient().dwAjouteRecord(m_pclSession, m_dwAccess, 0, &clBody);
        EXPECT_EQ(dwResult, reply::Answer) << sErrorOf(dwResult, clBody, clClient());
        clBody.bDeserialisation();
        return pclReadRecord(*clBody.pclGetRZBufferPartie(0, true), clClient())->llGetRecNum();
    }

    std::pair<uint32_t, std::string> stReadNotes(int64_t llRecord) {
        CMemoVXText clMemo;
        CSerialiseClientServeur clBody;
        const uint32_t dwStatus =
            clClient().dwGetMemoEx(m_pclSession, m_dwAccess, "Notes", llRecord, 0, 0, &clMemo, &clBody);
        return {dwStatus, std::string(reinterpret_cast<const char*>(clMemo.xpbyGetBuf()), clMemo.xdwGetSize())};
    }

    CRef<CTableDesc> m_pclDesc = pclDescribeCustomer();
    CNAVXConnection* m_pclSession = &clOpen();
    uint32_t m_dwAccess = 0;
};

TEST_F(ServerMemo, StoresAndReadsMemosOfEverySize) {
    ASSERT_EQ(clClient().dwGetTrameMaxSize(), nFrameLimit);
    for (const size_t nSize : {size_t{0}, size_t{10}, size_t{63}, size_t{64}, size_t{65}, size_t{1000}}) {
        SCOPED_TRACE(nSize);
        std::string sNotes;
        for (size_t i = 0; i < nSize; ++i) sNotes += static_cast<char>('a' + i % 26);
        const int64_t llRecord = llAddWithNotes(sNotes);
        const auto [dwStatus, sRead] = stReadNotes(llRecord);
        // An empty memo is no memo, as on a local file.
        EXPECT_EQ(dwStatus, nSize == 0 ? 1u : 2u);
        EXPECT_EQ(sRead, sNotes);
    }
}

TEST_F(ServerMemo, AnswersARecordWithoutMemo) {
    const auto pclRecord = pclNewRecord(*m_pclDesc, {{"Name", "fig"}});
    CSerialiseClientServeur clBody;
    WriteRecordBody(clBody, clClient(), *pclRecord);
    ASSERT_EQ(clClient().dwAjouteRecord(m_pclSession, m_dwAccess, 0, &clBody), reply::Answer);
    clBody.bDeserialisation();
    const int64_t llRecord = pclReadRecord(*clBody.pclGetRZBufferPartie(0, true), clClient())->llGetRecNum();
    EXPECT_EQ(stReadNotes(llRecord).first, 1u);
}

}  // namespace
