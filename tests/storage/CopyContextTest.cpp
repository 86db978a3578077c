/*
 * Checks the map that leads from an object to its copy, and the lists of infos, requests and
 * filter positions that are gathered per server. The first test registers copies through different
 * base classes and looks them up again. The second fills the lists, writes them for one server at
 * a time and reads the buffer back as 32-bit words, so that both the selection and the order show.
 */
#include <gtest/gtest.h>

#include "base/RZBuffer.h"
#include "storage/CopyContext.h"
#include "storage/CopyContextInfo.h"

namespace {

using Words = std::vector<uint32_t>;

TEST(CopyContext, FindsACopyThroughAnyBase) {
    struct stFirst {
        virtual ~stFirst() = default;
    };
    struct stSecond {
        virtual ~stSecond() = default;
    };
    struct stBoth : stFirst, stSecond {
    } stSource, stCopy, stLater;

    CHashTableBounce clMap;
    EXPECT_EQ(pclFindCopy(&clMap, &stSource), nullptr);
    // The second base lies at another address than the whole object, yet both must lead to one
    // entry. The first copy stays: stLater does not replace it.
    xRegisterCopy<stSecond, stSecond>(&clMap, &stSource, &stCopy);
    xRegisterCopy(&clMap, &stSource, &stLater);
    EXPECT_EQ(pclFindCopy(&clMap, &stSource), &stCopy);
    EXPECT_EQ(pclFindCopy<stSecond>(&clMap, &stSource), static_cast<stSecond*>(&stCopy));
}

TEST(CopyContext, EachServerIsSentItsOwnObjectsAndThoseOfNoServer) {
    int64_t allServers[3];
    const auto pclServer = [&](int n) { return reinterpret_cast<CVXClient*>(&allServers[n]); };
    CCopyContextInfo clInfo;
    EXPECT_TRUE(clInfo.ListServer().empty());
    clInfo.AddSrv(pclServer(2));
    clInfo.AddInfo(pclServer(0), 7, 70);
    clInfo.AddInfo(pclServer(0), 7, 71);
    clInfo.AddInfo(nullptr, 8, 80);
    clInfo.AddRequestAndRef(pclServer(0), 1);
    clInfo.AddRequestNoRef(pclServer(0), 1);
    clInfo.AddRequestAndRef(pclServer(0), 1);
    clInfo.AddRequestNoRef(pclServer(0), 2);
    clInfo.AddRequestAndRef(pclServer(1), 1);
    for (const int32_t nPosition : {4, -1, 4, 0}) clInfo.AddRefFilterPos(pclServer(0), 9, nPosition);
    clInfo.AddRefFilterPos(pclServer(1), 9, -1);
    EXPECT_EQ(clInfo.ListServer(), (std::vector{pclServer(2), pclServer(0), pclServer(1)}));

    const auto adwSentTo = [&](int nServer) {
        CRZBuffer clBuffer;
        clInfo.WriteInfos(pclServer(nServer), clBuffer);
        clInfo.WriteRequests(pclServer(nServer), clBuffer);
        clInfo.WriteFilterPositions(pclServer(nServer), clBuffer);
        clBuffer.Seek(0);
        Words adwWords;
        while (clBuffer.dwGetBytesLeft() > 0) adwWords.push_back(clBuffer.Read<uint32_t>());
        return adwWords;
    };
    // Three infos, the last from no server; two requests, 1 with two references and 2 with none;
    // one filter, 9, with two positions, 0 used once and 4 twice. The -1 is not sent, which leaves
    // server 1 without a filter.
    EXPECT_EQ(adwSentTo(0), (Words{3, 7, 70, 7, 71, 8, 80, 2, 1, 2, 2, 0, 1, 9, 2, 0, 1, 4, 2}));
    EXPECT_EQ(adwSentTo(1), (Words{1, 8, 80, 1, 1, 1, 0}));
}

}  // namespace
