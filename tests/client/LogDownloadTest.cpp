// The download of a server's audit log, against a scripted peer that pushes its blocks.
#include <zip.h>

#include <filesystem>
#include <future>

#include "client/LogDownLoad.h"
#include "host/LibShop.h"
#include "host/ZipArchive.h"
#include "platform/vm/ZipService.h"
#include "storage/Memo.h"
#include "support/PeerSession.h"
#include "support/TempFolder.h"

namespace {

using C = eCLIENTFUNCTION;

/// A record of the log: its length in hexadecimal, one byte short of what follows, then its fields.
std::string sRecord(const char* pszDate, const char* pszWhat) {
    const std::string sBody = std::string("ann\tPC-4\t") + pszWhat + "\t" + pszDate + "\tend\n";
    char szLength[9];
    std::snprintf(szLength, sizeof szLength, "%08X", static_cast<unsigned>(sBody.size() - 1));
    return szLength + sBody;
}

/// One block as function 1011 carries it, after the reference of the download.
struct stBlock {
    bool bArchive;
    bool bLast;
    bool bEndFilter;
    std::string sBytes;
};

/// The machine's registry, reduced to its zip service.
struct CZipShop final : ILibShop {
    int32_t nGetVersion() override { return 10; }
    int32_t nGetCompatSince() override { return 1; }
    int32_t nGetDllNum() override { return 0; }
    void* pGetInterface(int32_t, int32_t, const char* pszName, CXError*) override {
        return std::string_view(pszName) == IKLangZip::pszServiceName ? vm::piNewZip() : nullptr;
    }
    void* pGetVersionedInterface(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, CXError*) override {
        return nullptr;
    }
    bool bCheckVersion(IStdVersion*, int32_t, int32_t, int32_t, const char*, CXError*) override { return true; }
    void* hGetLibrary(int32_t) override { return nullptr; }
    const char* pszGetLibraryPath(int32_t) override { return nullptr; }
};

class LogDownload : public CPeerSessionTest {
protected:
    /// Runs the download while the peer pushes the blocks, and answers each block's result, then 1150's with that one.
    std::vector<uint32_t> anDownload(const std::vector<stBlock>& astBlocks,
                                     const Bytes& abyAnswer = abyStandardReply(1), uint32_t* pnError = nullptr) {
        const auto pclSession = pclOpen(m_clPeer);
        auto clDone = std::async(std::launch::async, [&] {
            try {
                CLogDownLoad clDownload(m_sDestination.c_str(), m_clStart, m_clEnd);
                clDownload.xLoad(pclSession.get());
            } catch (const CXError& clError) {
                if (pnError) *pnError = clError.nGetUserErrorCode();
            }
        });
        const stPeerFrame stAsked = m_clPeer.stNext();
        EXPECT_EQ(stAsked.nFunction, static_cast<int16_t>(eFUNCTION::GetAuditLog));
        EXPECT_EQ(stAsked.abyBody.size(), 12u);
        EXPECT_EQ(Bytes(stAsked.abyBody.begin(), stAsked.abyBody.begin() + 8),
                  abyWord(static_cast<uint32_t>(CXTime(m_clStart).nGetTime32_t())) +
                      abyWord(static_cast<uint32_t>(CXTime(m_clEnd).nGetTime32_t())));
        const Bytes abyReference(stAsked.abyBody.begin() + 8, stAsked.abyBody.end());
        m_abyLastReference = abyReference;

        std::vector<uint32_t> anResults;
        for (const stBlock& stSent : astBlocks) {
            m_clPeer.Call(C::AddLogBlock, 3, pclSession->dwGetSessionId(),
                          abyReference + Bytes{stSent.bArchive, stSent.bLast, stSent.bEndFilter} +
                              abyBlock(Bytes(stSent.sBytes.begin(), stSent.sBytes.end())));
            const Bytes abyReply = m_clPeer.stNext().abyBody;
            anResults.push_back(abyReply.size() >= 4 ? LoadLE<uint32_t>(abyReply.data() + abyReply.size() - 4) : 0);
        }
        m_clPeer.Reply(stAsked, abyAnswer);
        clDone.get();
        return anResults;
    }

    /// What the folder holds besides the destination: no temporary file outlives a download.
    std::vector<std::string> asOthers() const {
        std::vector<std::string> asNames;
        for (const auto& clEntry : std::filesystem::directory_iterator(m_clFolder.sPath()))
            if (clEntry.path() != m_sDestination) asNames.push_back(clEntry.path().filename());
        return asNames;
    }

    std::string sArchive(const char* pszEntry, const std::string& sContent) {
        const std::string sPath = m_clArchives.sPath("log.zip");
        int nError = 0;
        zip_t* pArchive = zip_open(sPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
        zip_file_add(pArchive, pszEntry, zip_source_buffer(pArchive, sContent.data(), sContent.size(), 0), 0);
        zip_close(pArchive);
        return m_clArchives.sRead("log.zip");
    }

    CScriptedPeer m_clPeer;
    Bytes m_abyLastReference;
    CTempFolder m_clFolder;
    CTempFolder m_clArchives;
    const std::string m_sDestination = m_clFolder.sPath("audit.log");
    CXTime m_clStart{2024, 1, 2, 0, 0, 0};
    CXTime m_clEnd{2024, 1, 4, 0, 0, 0};
};

const std::string sJan1 = sRecord("2024010112000000", "read");
const std::string sJan2 = sRecord("2024010200000000", "add");  // on the start bound
const std::string sJan3 = sRecord("2024010312000000", "modify");
const std::string sJan4 = sRecord("2024010400000000", "delete");  // on the end bound
const std::string sJan5 = sRecord("2024010512000000", "close");
const std::string sUndated = "00000004ann\tx";
// Its date begins within the first 40 bytes and ends beyond them.
const std::string sLongJan3 = sRecord("2024010312000000", "modify-the-customer-file");
// Too short to hold a date, before a record whose third field would end just where a date begins.
const std::string sShort = "00000001xx";

TEST_F(LogDownload, TheFirstFileIsCutAtTheStartAndFilesSoFlaggedAtTheEnd) {
    const std::string sFirst = sJan1 + sJan2 + sJan3;
    const struct {
        std::vector<stBlock> astBlocks;
        std::string sExpected;
    } astCases[] = {
        // A file in several blocks; the records from the start bound on.
        {{{false, false, false, sFirst.substr(0, 10)}, {false, true, false, sFirst.substr(10)}}, sJan2 + sJan3},
        // The second file is appended whole, the third cut after the end bound.
        {{{false, true, false, sJan2},
          {false, true, false, sJan1 + sJan5},
          {false, true, true, sJan3 + sJan4 + sJan5 + sJan3}},
         sJan2 + sJan1 + sJan5 + sJan3 + sJan4},
        // Nothing reaches the start bound.
        {{{false, true, true, sJan1 + sUndated}}, ""},
        // An undated record after the start counts as dated 0, and so does not end a file.
        {{{false, true, true, sJan3 + sUndated + sJan5}}, sJan3 + sUndated},
        // A length of zero ends the records.
        {{{false, true, false, sJan3 + "00000000" + sJan4}}, sJan3 + "00000000" + sJan4},
        {{{false, true, true, sJan5 + sJan3}, {false, true, false, sJan1}}, sJan1},
        // The date is read whole, and only from the record's own bytes.
        {{{false, true, true, sJan1 + sLongJan3 + sJan5}}, sLongJan3},
        {{{false, true, true, sJan3 + sShort + sJan5 + sJan4}}, sJan3 + sShort},
    };
    for (const auto& stCase : astCases) {
        EXPECT_EQ(anDownload(stCase.astBlocks), std::vector<uint32_t>(stCase.astBlocks.size(), 1));
        EXPECT_EQ(m_clFolder.sRead("audit.log"), stCase.sExpected);
        EXPECT_TRUE(asOthers().empty());
    }
}

TEST_F(LogDownload, AnArchiveIsUnpackedThroughTheMachine) {
    const std::string sZip = sArchive("##ArchiveLog##", sJan1 + sJan3 + sJan5);
    const std::vector<stBlock> astZip = {{true, false, false, sZip.substr(0, 20)}, {true, true, true, sZip.substr(20)}};

    // Without a machine the block fails, and the server ends the download.
    uint32_t nError = 0;
    EXPECT_EQ(anDownload(astZip, abyStandardReply(reply::Error, {abyErrorPart(72346, "no zip")}), &nError),
              (std::vector<uint32_t>{1, reply::Error}));
    EXPECT_EQ(nError, 72346u);

    CZipShop clShop;
    gpclVXManager->SetLibShop(&clShop);
    EXPECT_EQ(anDownload(astZip), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(m_clFolder.sRead("audit.log"), sJan3);
    EXPECT_TRUE(asOthers().empty());

    // An archive without the log, or no archive at all.
    for (const std::string& sBad : {sArchive("other", sJan3), std::string("not a zip")}) {
        EXPECT_EQ(anDownload({{true, true, false, sBad}}), std::vector<uint32_t>{reply::Error});
        EXPECT_TRUE(asOthers().empty());
    }
    gpclVXManager->SetLibShop(nullptr);
}

TEST_F(LogDownload, BlocksReachOnlyTheDownloadThatWaitsForThem) {
    anDownload({{false, true, false, sJan3}});
    const auto pclSession = pclOpen(m_clPeer);
    // Numbers of nothing, of a download that has ended, and of an object lent for something else.
    const auto pclMemo = MakeRef<CMemoVXText>();
    const CHandle clOther(handle::MemoToReceive, pclSession->pclGetVXClient(), pclMemo.get());
    for (const Bytes& abyReference : {abyWord(0), abyWord(12345), m_abyLastReference, abyWord(clOther.dwGet())}) {
        m_clPeer.Call(C::AddLogBlock, 3, pclSession->dwGetSessionId(), abyReference + Bytes{0, 1, 0} + abyBlock({'x'}));
        const Bytes abyReply = m_clPeer.stNext().abyBody;
        EXPECT_EQ(Bytes(abyReply.end() - 4, abyReply.end()), abyWord(reply::Error));
    }

    // The server's refusal is the command's error; the temporary files go all the same.
    uint32_t nError = 0;
    anDownload({{false, false, false, sJan3}}, abyStandardReply(reply::Error, {abyErrorPart(70999, "refused")}),
               &nError);
    EXPECT_EQ(nError, 70999u);
    EXPECT_TRUE(asOthers().empty());
}

}  // namespace
