// Describes files as a program does: through properties, checks and completion.
#pragma once

#include <gtest/gtest.h>

#include "analysis/TableDesc.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "support/BoundMachine.h"
#include "support/Bytes.h"
#include "support/ThrownError.h"
#include "values/Any.h"

struct stProperty {
    stProperty(int32_t nNumber, const char* pszText) : nProperty(nNumber) { clValue.SetText(pszText); }
    template <class Number>
    stProperty(int32_t nNumber, Number nValue) : nProperty(nNumber) {
        clValue.SetI4(static_cast<int32_t>(nValue));
    }

    int32_t nProperty;
    CAny clValue;
};
using Properties = std::vector<stProperty>;

inline void Write(IVXDescription& clObject, const Properties& astProperties) {
    for (const auto& [nProperty, clValue] : astProperties) {
        CXError clError;
        if (!clObject.bSetProperty(-1, nProperty, &clValue, &clError)) throw clError;
    }
}

/// An item's settings, by the setters behind its properties.
struct stDescribedItem {
    const char* pszName;
    _eVITEMTYPE eType = _eVITEMTYPE::Text;
    int32_t nSize = 0;
    uint16_t wKeyWord = 0;
    const char* pszComponents = nullptr;
    const char* pszDefault = nullptr;
    std::function<void(CItem&)> fnMore = nullptr;
};

inline void DescribeItem(CTableDesc& clTable, const stDescribedItem& st) {
    const auto pclItem = MakeRef<CItem>();
    pclItem->xSetName(st.pszName);
    pclItem->xSetType(st.eType);
    pclItem->SetItemSize(st.nSize);
    pclItem->SetKeyType(st.wKeyWord);
    if (st.pszComponents) pclItem->bSetKeyExpression(st.pszComponents, nullptr);
    if (st.pszDefault) {
        const stProperty stDefault(prop::DefaultValue, st.pszDefault);
        pclItem->bSetDefaultValue(&stDefault.clValue, -1, nullptr);
    }
    if (st.fnMore) st.fnMore(*pclItem);
    pclItem->xCheckDescription();
    clTable.xCheckNewItemDescription(pclItem.get());
    pclItem->xCompleteDescription(&clTable);
    clTable.xAddItem(pclItem.get(), true);
}

inline void DescribeIndex(CTableDesc& clTable, const char* pszName, const char* pszItems, uint32_t nMinimalLength = 1) {
    const auto pclIndex = MakeRef<CFTDesc>();
    pclIndex->SetName(nullptr, nullptr, pszName);
    pclIndex->SetItems(nullptr, nullptr, pszItems);
    pclIndex->SetMinimalLength(nullptr, nullptr, nMinimalLength);
    pclIndex->xCheckDescription();
    clTable.xCheckNewFTIndexDescription(pclIndex.get());
    clTable.xAddFT(pclIndex.get());
}

inline std::vector<stDescribedItem> astCustomerItems() {
    using enum _eVITEMTYPE;
    return {
        {"Id", AutoId8},
        {"Name", Text, 20, keyword::Duplicates | keyword::IgnoreCase, nullptr, "nobody"},
        {"Rank", I2, 0, 0, nullptr, "258", [](CItem& cl) { cl.SetLog(true); }},
        {"ByRank", Text, 0, keyword::Unique, "Rank+Name", nullptr, [](CItem& cl) { cl.SetAscendant(false, 0); }},
        {"Notes", TextMemo, 0, keyword::Duplicates, nullptr, nullptr, [](CItem& cl) { cl.SetKeySize(30); }},
        {"Town", UnicodeText, 3, 0, nullptr, "Ax", [](CItem& cl) { cl.SetUnicodeLocaleTransforme("fr_FR"); }},
        {"Debt", I4, 0, 0, nullptr, nullptr, [](CItem& cl) { cl.SetNullDefaultValue(true); }},
    };
}

/// What the context keeps of the file that a program has described.
inline CRef<CTableDesc> pclDescribeCustomer(const std::vector<stDescribedItem>& astItems = astCustomerItems(),
                                            const Properties& astMore = {}, uint32_t nMinimalLength = 3) {
    BindMachine();
    CTableDesc clProgram;
    Write(clProgram, {{prop::Name, "Customer"}, {prop::NullSupported, 1}, {prop::MmoCryptMethod, 33}});
    Write(clProgram, astMore);
    for (const stDescribedItem& stItem : astItems) DescribeItem(clProgram, stItem);
    DescribeIndex(clProgram, "Words", "Name + Notes", nMinimalLength);
    clProgram.xCheckDescription();

    auto pclKept = MakeRef<CTableDesc>();
    pclKept->xTransferDescription(&clProgram);
    pclKept->xCompleteDescription();
    return pclKept;
}

inline void ExpectSame(const CTableDesc& clTable, const CTableDesc& clOther) {
    CXError clError;
    EXPECT_TRUE(clTable.bHasSameDescriptionAs(
        &clOther, tablecompare::Settings | itemcompare::Strict | itemcompare::ExactLocales, &clError))
        << clError.pszGetUserMessage() << clError.pszGetDebugMessage();
    EXPECT_TRUE(clTable.pclGetDefaultRecord()->bSameContent(clOther.pclGetDefaultRecord(), true));
    EXPECT_STREQ(clTable.pszGetPhysicalName(), clOther.pszGetPhysicalName());
    EXPECT_STREQ(clTable.pszGetExtension(), clOther.pszGetExtension());
    EXPECT_STREQ(clTable.pszGetDefaultDirectory(), clOther.pszGetDefaultDirectory());
}
