/*
 * Takes CItem from a description, given as a text or by setters, through its check and its
 * completion, and on to composite keys, clones, copies and comparisons. Items start in
 * pclDescribe, which leaves completion still to be done, or in pclComplete, which hands back an
 * item whose sizes are already derived. Refusals come back in two ways: a bSet call returns false
 * and fills a CXError, while an x call throws and clThrownBy hands the error over, with code 0
 * when nothing was thrown. The comparison test at the end sets the explanation of a difference
 * beside the upgrade plan built from the same two items.
 */
#include <gtest/gtest.h>

#include <functional>

#include "DescribedItems.h"
#include "analysis/TableDesc.h"
#include "storage/CopyContext.h"
#include "support/ThrownError.h"
#include "tables/Upgrade.h"
#include "values/Any.h"

namespace {

using enum eVXTYPES;
using Change = std::function<void(CItem&)>;

TEST(Item, IsDescribedByAText) {
    // A row with an error code leaves the other expectations at their defaults, since they are not
    // looked at. In the accepted rows the size includes what the storage adds: "NAME ,t,30" gives
    // 31 bytes, 30 characters and a final zero. The blank after NAME is accepted, but the one
    // before N is refused.
    const struct {
        const char* pszText;
        uint32_t nError;
        eVXTYPES eType = None;
        uint32_t nSize = 0;
        bool bPrimary = false;
    } astCases[] = {
        {"NAME ,t,30", 0, Text, 31},
        {"N,H", 0, Time, 5},
        {"N,A", 0, Date8, 9},
        {"N,M", 0, TextMemo, 8},
        {"XYCLEUNIK,L", 0, I4, 4, true},
        {"XYCLEUNIK2,F", 0, Currency, 10},
        {"", 71034},
        {" N,L", 71016},
        {"N", 71035},
        {"N,X", 72302},
        {"N,T", 71014},
        {"N,T,65535", 71014},
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(stCase.pszText);
        CItem clItem;
        EXPECT_EQ(clThrownBy([&] { clItem.xSetDescription(stCase.pszText, "FILE", "XY"); }).nGetUserErrorCode(),
                  stCase.nError);
        // A refused text leaves no description worth testing.
        if (stCase.nError) continue;
        EXPECT_EQ(clItem.eGetAnalysisType(), stCase.eType);
        EXPECT_EQ(clItem.nGetKeySize(), stCase.nSize);
        EXPECT_EQ(clItem.bPrimary(), stCase.bPrimary);
        // A simple item is its own component 0, so code that walks components needs no special
        // case for it.
        EXPECT_EQ(clItem.pclGetComponent(0), &clItem);
    }
}

TEST(Item, SettersRefuseBadValuesAndReadOnlyItems) {
    CItem clItem;
    CXError clError;
    // The setter runs while the argument is evaluated, so clError is already filled when the body
    // reads it. An accepted call gives 0 and leaves any older error in clError unread.
    const auto nRefusal = [&](bool bAccepted) { return bAccepted ? 0 : clError.nGetUserErrorCode(); };
    const CAny clValue;
    EXPECT_EQ(nRefusal(clItem.bSetDimension(256, &clError)), 71011u);
    EXPECT_EQ(nRefusal(clItem.bSetLogicalSize(65536, &clError)), 71014u);
    EXPECT_EQ(nRefusal(clItem.bSetType(_eVITEMTYPE{32}, &clError)), 72302u);
    EXPECT_EQ(nRefusal(clItem.bSetKeyType(_eVKEYTYPE{2063}, &clError)), 72302u);
    EXPECT_EQ(nRefusal(clItem.bSetIgnoreCase(true, 0, &clError)), 71012u);
    // Makes the item an array of two, against which the element ranks -1 and 3 are then refused,
    // each with its own code.
    EXPECT_EQ(nRefusal(clItem.bSetDimension(2, &clError)), 0u);
    EXPECT_EQ(nRefusal(clItem.bSetDefaultValue(&clValue, -1, &clError)), 71009u);
    EXPECT_EQ(nRefusal(clItem.bSetDefaultValue(&clValue, 3, &clError)), 71012u);

    // The three setters work on one key word, so their order counts: 0x2080 is what stands after
    // primary, duplicates and ignored case. Their error pointers are null, and a refusal would
    // show only in the word. Rank -1 is accepted here although rank 0 was refused above.
    clItem.SetPrimary(true);
    clItem.bSetKeyType(_eVKEYTYPE::Duplicates, nullptr);
    clItem.bSetIgnoreCase(true, -1, nullptr);
    EXPECT_EQ(clItem.wGetKeyType(0), 0x2080);
    clItem.SetUnicodeLocaleTransforme("fr_FR, x");
    // The underscore becomes a tab, and so does the comma together with the blank after it.
    EXPECT_STREQ(clItem.pszGetUnicodeLocale(), "fr\tFR\tx");

    // Must come last, because from here on the setters refuse. The refused bSetUnique must also
    // leave the item as it was.
    clItem.bSetReadOnly(true);
    EXPECT_EQ(nRefusal(clItem.bSetUnique(true, &clError)), 71005u);
    EXPECT_FALSE(clItem.bUnique());
}

TEST(Item, TheCheckRefusesWhatCannotBeStored) {
    const Change fnNothing = [](CItem&) {};
    const Change fnKey = [](CItem& cl) { cl.SetDuplicates(true); };
    const Change fnArray = [](CItem& cl) { cl.xSetDimension(2); };
    // The size limits follow from the bytes taken. UnicodeText needs 2 * (n + 1), so 32766 gives
    // 65534 and passes, while 32767 gives 65536 and fails; Binary needs n + 2, so 65534 fails at
    // 65536 too. The last row shows that an item without a type is accepted once it has a key
    // expression, whereas the same item without one gets 71035.
    const std::tuple<eVXTYPES, uint32_t, Change, uint32_t> aCases[] = {
        {I4, 0, [](CItem& cl) { cl.xSetName(""); }, 71034},
        {None, 0, fnNothing, 71035},
        {Text, 0, fnNothing, 71014},
        {UnicodeText, 32766, fnNothing, 0},
        {UnicodeText, 32767, fnNothing, 71014},
        {Binary, 65534, fnNothing, 71014},
        {I4, 0, [&](CItem& cl) { fnKey(cl), fnArray(cl); }, 71015},
        {BinaryMemo, 0, fnKey, 71023},
        {TextMemo, 0, fnKey, 71014},
        {TextMemo, 0, fnArray, 71021},
        {AutoId4, 0, fnKey, 71019},
        {AutoId8, 0, fnArray, 71018},
        {TextMemo, 0, [](CItem& cl) { cl.SetThumbnail(true); }, 71008},
        {None, 0, [](CItem& cl) { cl.bSetKeyExpression("A+B", nullptr); }, 0},
    };
    for (const auto& [eType, nSize, fnChange, nError] : aCases) {
        // Each row changes its item, so each needs a new one.
        const auto pclItem = pclDescribe("A", eType, nSize);
        fnChange(*pclItem);
        EXPECT_EQ(clThrownBy([&] { pclItem->xCheckDescription(); }).nGetUserErrorCode(), nError);
    }
    // The storage codes that name no type, among those of the types.
    for (const int32_t nCode : {1, 19, 20, 21, 22, 31, 32, 42}) {
        const auto pclItem = pclDescribe("A", static_cast<eVXTYPES>(nCode), 4);
        EXPECT_EQ(clThrownBy([&] { pclItem->xCheckDescription(); }).nGetUserErrorCode(), 71035u) << nCode;
    }
}

TEST(Item, CompletionDerivesSizesAndKeySettings) {
    // No key was asked for: completion alone gives an AutoId4 its key settings.
    EXPECT_EQ(pclComplete("A", AutoId4)->wGetKeyType(0), 0x4800);
    EXPECT_EQ(pclComplete("A", Binary, 50)->nGetKeySize(), 100u);
    EXPECT_EQ(pclComplete("A", UnicodeText, 50)->nGetLogicalSize(0), 50u);

    // The key size has to be set before completion, which turns the 10 characters into 2 * (10 +
    // 1) = 22 bytes.
    const auto pclMemo = pclDescribe("M", UnicodeMemo);
    pclMemo->SetDuplicates(true);
    pclMemo->SetKeySize(10);
    pclMemo->xCompleteDescription(nullptr);
    EXPECT_EQ(pclMemo->nGetKeySize(), 22u);
    EXPECT_EQ(pclMemo->pclDefaultValue(0)->wGetTypeWord(), type::UnicodeString);

    // Each row gives the integer and decimal digits asked for, then the precision, scale and bytes
    // expected. With -1 for the integer part the precision is 38, and -1 decimals become 6. When
    // 35 + 9 digits pass 38, the integer part is kept and the scale drops to 38 - 35 = 3. For 3 +
    // 2 digits the largest value is 99999, which needs three signed bytes. The key size stays 32
    // whatever the item size.
    for (const auto& [nInteger, nDecimal, nPrecision, nScale, nSize] :
         {std::array{-1, -1, 38, 6, 16}, {3, 2, 5, 2, 3}, {0, 0, 0, 0, 18}, {-1, 10, 38, 10, 16}, {35, 9, 38, 3, 16}}) {
        const auto pclItem = pclDescribe("D", Decimal);
        pclItem->SetIntegerPart(nInteger);
        pclItem->SetDecimalPart(nDecimal);
        pclItem->xCompleteDescription(nullptr);
        EXPECT_EQ(pclItem->nGetPrecision(), nPrecision);
        EXPECT_EQ(pclItem->nGetScale(), nScale);
        EXPECT_EQ(pclItem->nGetItemSize(), static_cast<uint32_t>(nSize));
        EXPECT_EQ(pclItem->nGetKeySize(), 32u);
    }
}

TEST(Item, ACompositeKeyIsCompletedAndClonedAgainstItsTable) {
    const auto pclTable = MakeRef<CTableDesc>();
    const auto pclNumber = pclComplete("N", I4);
    pclNumber->SetKeyType(keyword::Unique | keyword::Descending);
    for (const auto& pclItem :
         {pclComplete("T", Text, 10), pclNumber, pclComplete("U", UnicodeText, 2), pclComplete("M", TextMemo)})
        pclTable->xAddItem(pclItem.get(), false);

    CRef<CItem> pclKey;
    // Builds a new key at each call and leaves it in pclKey, so the checks further down read the
    // key of the last call.
    const auto nComplete = [&](const char* pszExpression) {
        pclKey = pclDescribe(pszExpression, None);
        pclKey->bSetKeyExpression(pszExpression, nullptr);
        return clThrownBy([&] { pclKey->xCompleteDescription(pclTable.get()); }).nGetUserErrorCode();
    };
    // X is not in the table, U would mix Unicode with ANSI text, and M is a memo; each gets its
    // own code.
    EXPECT_EQ(nComplete("T+X"), 71036u);
    EXPECT_EQ(nComplete("T+U"), 71045u);
    EXPECT_EQ(nComplete("T+M"), 71022u);
    // Set after the refusals because it changes the rule: the unknown X, refused above, is now
    // passed over. The name t also finds T, so case does not matter.
    pclTable->SetDBaseTable(true);
    ASSERT_EQ(nComplete("t+X+N"), 0u);
    EXPECT_EQ(pclKey->wGetKeyType(), 0x3800);
    // The item counts 10 bytes for T and 4 for N, while the key counts the final zero of T as
    // well: 11 + 4 = 15. X adds nothing to either.
    EXPECT_EQ(pclKey->nGetItemSize(), 14u);
    EXPECT_EQ(pclKey->nGetKeySize(), 15u);
    EXPECT_TRUE(pclKey->bGetAscendant(1) && pclKey->bGetDescendant(2));

    const auto pclClone = CRef<CItem>::Share(pclKey->xpclGetClone(pclTable.get(), itemclone::ReadOnly, false));
    // The clone refers to the table's own N, not to a copy of it. N being component 1 also shows
    // that X took no place.
    EXPECT_EQ(pclClone->pclGetComponent(1), pclNumber.get());
    // Being read-only is no difference, even for the strict comparison.
    EXPECT_TRUE(pclClone->bReadOnly() && pclClone->bHasSameDescriptionAs(pclKey.get(), itemcompare::Strict, nullptr));
}

TEST(Item, CopiesPointOnlyToOneAnother) {
    const auto pclText = pclComplete("T", Text, 3);
    pclText->SetUnique(true);
    pclText->xSetSource("S", "x");
    const auto pclKey = pclCompose({pclText.get()}, 3);
    const auto pclAlias = pclComplete("A", I4);
    pclAlias->SetLinkedComposedKey(pclKey.get());

    // The map links each original to its copy. Copying the alias also copies the key it is linked
    // to and the key's component, and the map is how the test finds the copy that belongs to
    // pclText.
    CHashTableBounce clMap;
    const auto pclCopy = CRef<CItem>::Share(pclAlias->vxpclCopyContext(nullptr, &clMap, nullptr, 0));
    const CItem* pclCopiedText = pclCopy->pclGetLinkedComposedKey()->pclGetComponent(0);
    EXPECT_EQ(pclCopiedText, pclFindCopy(&clMap, pclText.get()));
    // The reference of a simple item to itself has to move to the copy; left alone, it would still
    // point at the original.
    EXPECT_EQ(pclCopiedText->pclGetComponent(0), pclCopiedText);
    EXPECT_STREQ(pclCopiedText->pszGetNameInSource(), "x");

    const auto pclClone = CRef<CItem>::Share(pclText->xpclGetClone(nullptr, itemclone::NoKey, false));
    EXPECT_EQ(pclClone->pclGetComponent(0), pclClone.get());
    EXPECT_FALSE(pclClone->bIsKey() || pclClone->pszGetSourceName());

    CItem clTaker;
    clTaker.xSetGUID("OWN");
    // The taker keeps its own GUID but gets the sizes, 3 characters and a zero making 4 bytes. The
    // giver is emptied until it equals a new CItem.
    clTaker.xTransferDescription(pclClone.get());
    EXPECT_STREQ(clTaker.pszGetGUID(), "OWN");
    EXPECT_EQ(clTaker.nGetItemSize(), 4u);
    EXPECT_TRUE(pclClone->bHasSameDescriptionAs(MakeRef<CItem>().get(), itemcompare::Strict, nullptr));
}

TEST(Item, DifferencesAreExplainedAndPlanned) {
    using namespace itemcompare;
    // The options bear on the comparison alone, as the plan is built without them. Thus a change
    // of key can be no difference under IgnoreKeyWords and still plan "H-I-", and a moved item can
    // pass under IgnoreLayout and still plan "HRI-".
    const struct {
        Change fnChange;
        uint32_t dwOptions;
        uint32_t nMessage;    ///< 0: the same description.
        const char* pszPlan;  ///< Header, records, index, memos.
    } astCases[] = {
        {[](CItem& cl) { cl.xSetName("a"); }, Strict, 0, "----"},
        {[](CItem& cl) { cl.xSetName("B"); }, 0, 3005, "H---"},
        {[](CItem& cl) { cl.SetPrimary(true); }, 0, 0, "H-I-"},
        {[](CItem& cl) { cl.SetDuplicates(true); }, 0, 3008, "H-I-"},
        {[](CItem& cl) { cl.SetDuplicates(true); }, IgnoreKeyWords, 0, "H-I-"},
        {[](CItem& cl) { cl.SetPhysicalIndice(1); }, 0, 3000, "HRI-"},
        {[](CItem& cl) { cl.SetPhysicalIndice(1); }, IgnoreLayout, 0, "HRI-"},
        {[](CItem& cl) { cl.SetItemSize(20); }, IgnoreLayout, 3007, "HRI-"},
        {[](CItem& cl) { cl.xSetDimension(2); }, 0, 3006, "HR--"},
        {[](CItem& cl) { cl.SetLog(true); }, Strict, 3118, "H---"},
        {[](CItem& cl) { cl.SetLog(true); }, Strict | IgnoreLayout, 0, "H---"},
        {[](CItem& cl) { cl.SetUpdatable(false); }, Strict, 3010, "H---"},
        {[](CItem& cl) { cl.SetAnalysisType(UnicodeMemo); }, 0, 3004, "HRIM"},
        {[](CItem& cl) { cl.SetUnicodeLocale(CItem::CreationLocale); }, 0, 0, "----"},
        {[](CItem& cl) { cl.SetUnicodeLocale(CItem::CreationLocale); }, ExactLocales, 5376, "----"},
    };
    for (const auto& stCase : astCases) {
        SCOPED_TRACE(&stCase - astCases);
        const auto pclItem = pclComplete("A", UnicodeText, 4);
        pclItem->SetUnique(true);
        // Cloned after SetUnique, so that the two items differ by nothing but the row's change.
        const auto pclOther = CRef<CItem>::Share(pclItem->xpclGetClone(nullptr, 0, false));
        stCase.fnChange(*pclOther);
        CXError clError;
        EXPECT_EQ(pclItem->bHasSameDescriptionAs(pclOther.get(), stCase.dwOptions, &clError), stCase.nMessage == 0);
        EXPECT_EQ(clError.nGetErrorId(0), stCase.nMessage);

        CUpgrade clPlan;
        // The changed item is the one called and the original is the argument, the reverse of the
        // comparison above.
        pclOther->xBuildUpgrade(&clPlan, pclItem.get());
        // Each flag picks a character of a two-letter text: false gives the dash, true the letter.
        const std::string strPlan{"-H"[clPlan.bUpgradeHeader()], "-R"[clPlan.bUpgradeRecord()],
                                  "-I"[clPlan.bUpgradeIndex()], "-M"[clPlan.bUpgradeMemo()]};
        EXPECT_EQ(strPlan, stCase.pszPlan);
    }
    // Compatibility has a direction: an item of 5 characters accepts one of 4, but not the other
    // way round.
    EXPECT_TRUE(pclComplete("A", Text, 5)->bHasCompatibleDescription(pclComplete("A", Text, 4).get(), nullptr));
    EXPECT_FALSE(pclComplete("A", Text, 4)->bHasCompatibleDescription(pclComplete("A", Text, 5).get(), nullptr));
}

}  // namespace
