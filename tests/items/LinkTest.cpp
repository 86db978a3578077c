/*
 * Builds a CLink step by step, then checks its setters, its use as a search key, its tie to the
 * items at both ends and its double reference count. Most tests start from pclOrdersOfCustomer,
 * which also proves the order in which missing parts are reported. A link is shared by reference:
 * each item it is added to holds one, and outside users hold theirs through a separate external
 * count.
 */
#include <gtest/gtest.h>

#include <thread>

#include "DescribedItems.h"
#include "items/Link.h"
#include "support/ThrownError.h"

namespace {

CRef<CLink> pclOrdersOfCustomer() {
    auto pclLink = MakeRef<CLink>();
    const auto nMissing = [&] { return clThrownBy([&] { pclLink->xCheckDescription(); }).nGetUserErrorCode(); };
    // Each row holds the error reported before its own text is set. The check therefore looks for
    // the name, the primary table and item, then the foreign table and item, and stops at the
    // first one missing.
    const std::tuple<uint32_t, bool (CLink::*)(const char*, CXError*), const char*> aSteps[] = {
        {71215, &CLink::bSetName, "Places"},
        {71218, &CLink::bSetTablePrimary, "Customer"},
        {71216, &CLink::bSetItemPrimary, "Id"},
        {71214, &CLink::bSetTableForeign, "Order"},
        {71212, &CLink::bSetItemForeign, "Buyer"}};
    for (const auto& [nError, pfnSet, pszText] : aSteps) {
        EXPECT_EQ(nMissing(), nError);
        ((*pclLink).*pfnSet)(pszText, nullptr);
    }
    EXPECT_EQ(nMissing(), 0u);
    return pclLink;
}

TEST(Link, SettersRefuseBadValuesAndReadOnlyLinks) {
    const auto pclLink = pclOrdersOfCustomer();
    CXError clError;
    const auto nRefusal = [&](bool bAccepted) { return bAccepted ? 0 : clError.nGetUserErrorCode(); };
    EXPECT_EQ(nRefusal(pclLink->bSetPrimaryCardinalityMin(-1, &clError)), 71208u);
    EXPECT_EQ(nRefusal(pclLink->bSetPrimaryCardinalityMax(0, &clError)), 71207u);
    EXPECT_EQ(nRefusal(pclLink->bSetForeignCardinalityMax(2, &clError)), 71207u);
    EXPECT_EQ(nRefusal(pclLink->bSetDeletionRule(_eVINTEGRITYRULE{2024}, &clError)), 71206u);
    EXPECT_EQ(nRefusal(pclLink->bSetModificationRule(_eVINTEGRITYRULE{2019}, &clError)), 71209u);
    EXPECT_TRUE(pclLink->bSet(linkcheck::All, false));

    CLink clDescribed;
    // Moves the description out of pclLink, whose names become empty texts. The receiver now
    // refuses a new name, which a new link accepts.
    pclLink->TransferDescription(&clDescribed);
    EXPECT_EQ(nRefusal(clDescribed.bSetName("x", &clError)), 71203u);
    EXPECT_TRUE(clDescribed.bGetOnUpdate());
    EXPECT_STREQ(pclLink->pzGetItemForeign(), "");
}

TEST(Link, TheSearchKeySaysWhatIsCompared) {
    const auto pclLink = pclOrdersOfCustomer();
    const CLink clCopy(pclLink.get(), ILinkE::eCOPYTYPE::Foreign);
    EXPECT_FALSE(pclLink->operator==(clCopy));

    // The key on the right decides what is compared. A name alone matches without regard to case.
    // "Order" as the primary table fails, as that is Customer; as the foreign table it matches.
    // Once refined, the key no longer matches the link but does match its foreign copy.
    CLink clKey("PLACES");
    EXPECT_TRUE(pclLink->operator==(clKey));
    clKey.SetCompPrimary("Order");
    EXPECT_FALSE(pclLink->operator==(clKey));
    clKey.SetCompForeign("ORDER");
    EXPECT_TRUE(pclLink->operator==(clKey));
    clKey.RefineCompType();
    EXPECT_FALSE(pclLink->operator==(clKey));
    EXPECT_TRUE(clCopy == clKey);
}

TEST(Link, IsHeldByTheItemAtEachEnd) {
    const auto pclLink = pclOrdersOfCustomer();
    const auto pclId = pclComplete("Id", eVXTYPES::I4);
    const auto pclBuyer = pclComplete("BUYER", eVXTYPES::I4);
    pclId->xAddLink("Customer", pclLink.get());
    pclBuyer->xAddLink("order", pclLink.get());
    // One reference belongs to the test and one to each of the two items.
    EXPECT_EQ(pclLink->dwGetRef(), 3u);

    ILinkE::eSIDE eSide;
    // The caller names the opposite end, and eSide tells which side that end is on. An item that
    // names its own end finds nothing.
    EXPECT_EQ(pclBuyer->pclGetLink(&eSide, "customer", "id"), pclLink.get());
    EXPECT_EQ(eSide, ILinkE::eSIDE::Primary);
    EXPECT_EQ(pclId->pclGetLink(&eSide, "Order", "Buyer"), pclLink.get());
    EXPECT_EQ(eSide, ILinkE::eSIDE::Foreign);
    EXPECT_EQ(pclId->pclGetLink(&eSide, "Customer", "Id"), nullptr);
    EXPECT_EQ(pclId->piGetForeignLink(1, nullptr, nullptr), nullptr);
    // The link comes with an external reference that the caller has to give back. The result 0
    // means no external ones are left; the link lives on through the internal ones.
    EXPECT_EQ(pclId->piGetForeignLink(0, nullptr, nullptr)->nExternalRelease(), 0);

    pclId->DeleteLink(pclLink.get());
    pclBuyer->DeleteLink();
    EXPECT_EQ(pclLink->dwGetRef(), 1u);
}

TEST(Link, ExactlyOneOfTwoRacingReleasesIsTheLast) {
    // Each count gets one inner and one outer reference, released by two threads. A sum below
    // 20000 would mean an object nobody frees, a sum above it one freed twice. Each total is
    // written by one thread and read after the join, so neither needs a lock.
    std::vector<CDualRefCount> aclCounts(20000);
    for (CDualRefCount& clCount : aclCounts) {
        clCount.AddRef();
        clCount.ExternalAddRef();
    }
    size_t nLastOutside = 0, nLastInside = 0;
    std::thread clOutside([&] {
        for (CDualRefCount& clCount : aclCounts) nLastOutside += clCount.stReleaseExternal().bLast;
    });
    for (CDualRefCount& clCount : aclCounts) nLastInside += clCount.stReleaseInternal().bLast;
    clOutside.join();
    EXPECT_EQ(nLastInside + nLastOutside, aclCounts.size());
}

}  // namespace
