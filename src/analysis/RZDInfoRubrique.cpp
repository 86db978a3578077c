/*
 * Reads the description of an item or composite key, then builds a CItem from it for a table
 * description. xRead fills the members and checks their limits once everything is read;
 * xpclNewItem depends on those checks, since an empty component list is what tells it that the
 * item is an ordinary one. The new item gets its settings and key first, is checked alone and
 * against the table, is completed, and receives its default values last. It is returned to the
 * caller, not added to the table here.
 */
#include "analysis/RZDInfoRubrique.h"

#include "analysis/AnalysisFormat.h"
#include "analysis/FormReading.h"
#include "analysis/TableDesc.h"
#include "base/CodePages.h"
#include "items/Item.h"
#include "values/Any.h"
#include "values/KLDSTR.h"

void CRZDInfoRubrique::xRead(CRZBuffer& clBuffer) {
    m_sName = clBuffer.xpszGetString();
    m_sCaption = xsReadCaption(clBuffer);
    for (CTString* psText : {&m_sGUID, &m_sExtendedInfo, &m_sLocale}) *psText = clBuffer.xpszGetString();
    clBuffer >> m_byStorageType >> m_byFlags >> m_wKeyWord >> m_nSize >> m_nKeySize >> m_nDimension >> m_nLogicalRank >>
        m_nIntegerPart >> m_nDecimalPart;

    xReadList(clBuffer, m_astComponents, [&](stComponent& stPart) {
        stPart.sName = clBuffer.xpszGetString();
        clBuffer >> stPart.wKeyWord;
    });
    xReadList(clBuffer, m_asDefaultValues, [&](std::optional<std::string>& sValue) {
        // A zero byte marks an element without a default value. Its entry stays empty but keeps
        // its place, so later values still reach their own elements.
        if (!clBuffer.Read<uint8_t>()) return;
        const auto dwSize = clBuffer.Read<uint32_t>();
        sValue.emplace(reinterpret_cast<const char*>(clBuffer.xpbyTake(dwSize)), dwSize);
    });
    xReadList(clBuffer, m_aawThumbnails, [&](std::array<uint16_t, 6>& awThumbnail) {
        for (uint16_t& wSetting : awThumbnail) clBuffer >> wSetting;
    });

    xRequireWellFormed(m_nDimension >= 1 && m_nDimension <= CItem::MaxDimension);
    xRequireWellFormed(m_nSize <= CItem::MaxSize && m_nKeySize <= CItem::MaxSize);
    // Fewer values than elements are accepted; the elements left over get no default here.
    xRequireWellFormed(m_asDefaultValues.size() <= m_nDimension);
    // The flag and the list must agree: a composite key has two components or more, anything else
    // none.
    xRequireWellFormed(m_wKeyWord & keyword::Composite ? m_astComponents.size() >= 2 : m_astComponents.empty());
}

CRef<CItem> CRZDInfoRubrique::xpclNewItem(CTableDesc* pclTable) const {
    // A composite key is binary whatever storage type was read.
    const auto eType = m_astComponents.empty() ? static_cast<eVXTYPES>(m_byStorageType) : eVXTYPES::Binary;
    // A size of 0 stands for the default length of the type.
    const uint32_t nSize = m_nSize ? m_nSize : stGetStorageType(eType).wDefaultLength;
    auto pclItem = MakeRef<CItem>(pszGetNom(), pclTable->pszGetLogicalName(), pszGetNom(), -1, 0u, 0u, -1, m_nDimension,
                                  nSize, 0u, eType, m_sGUID.pszGet());
    pclItem->xSetCaption(m_sCaption.pszGet());
    if (!m_sExtendedInfo.bEstVide()) pclItem->xSetExtendedInfo(m_sExtendedInfo.pszGet());
    if (!m_sLocale.bEstVide()) {
        pclItem->SetUnicodeLocaleTransforme(m_sLocale.pszGet());
        // Read back from the item, so that the described locale is the one the call above left
        // there, not the raw text.
        pclItem->SetDescribedUnicodeLocale(pclItem->pszGetUnicodeLocale());
    }
    pclItem->SetIntegerPart(m_nIntegerPart);
    pclItem->SetDecimalPart(m_nDecimalPart);
    pclItem->SetNullDefaultValue(m_byFlags & rzd::NullByDefault);
    pclItem->SetLog(m_byFlags & rzd::Journaled);
    pclItem->SetLogKey(m_byFlags & rzd::JournalKey);
    pclItem->SetVisibleEndUser(!(m_byFlags & rzd::HiddenFromEndUser));
    if (m_byFlags & rzd::Formatted) pclItem->SetContentType(_eVCONTENTTYPE::Formatted);
    pclItem->SetThumbnail(!m_aawThumbnails.empty());
    for (const auto& aw : m_aawThumbnails) {
        const _stTHUMBNAILTYPE stType{aw[0], static_cast<eTHUMBNAILTYPE>(aw[1]), aw[2], aw[3], aw[4], aw[5]};
        pclItem->AddThumbnailType(&stType);
    }
    // The key has to be in place before the checks and the completion that follow.
    __xDescribeKey(*pclItem);

    pclItem->xCheckDescription();
    pclTable->xCheckNewItemDescription(pclItem.get());
    pclItem->xCompleteDescription(pclTable);
    if (!pclItem->bMemo()) __xSetDefaultValues(*pclItem);
    return pclItem;
}

void CRZDInfoRubrique::__xDescribeKey(CItem& clItem) const {
    clItem.SetKeyType(m_wKeyWord);
    // Only a memo takes its key size from the description.
    if (clItem.bMemo()) clItem.SetKeySize(m_nKeySize);
    if (m_astComponents.empty()) return;

    // Joins the component names with '+': "NAME" and "CITY" give "NAME+CITY". The first component
    // is known by its address, so the loop must go by reference.
    CTString sExpression;
    for (const stComponent& stPart : m_astComponents) {
        if (&stPart != m_astComponents.data()) sExpression += '+';
        sExpression += stPart.sName;
    }
    CXError clError;
    if (!clItem.bSetKeyExpression(sExpression.pszGet(), &clError)) throw clError;
    // n numbers the components from 0, in the order of the expression, which must be set before
    // their options.
    for (int32_t n = 0; const stComponent& stPart : m_astComponents) {
        // Without an order bit, the direction stays as bSetKeyExpression left it.
        if (stPart.wKeyWord & keyword::AnyOrder) clItem.SetAscendant(stPart.wKeyWord & keyword::Ascending, n);
        clItem.SetIgnoreCase(stPart.wKeyWord & keyword::IgnoreCase, n);
        clItem.SetIgnorePunctuation(stPart.wKeyWord & keyword::IgnorePunctuation, n);
        clItem.SetIgnoreAccent(stPart.wKeyWord & keyword::IgnoreAccents, n);
        ++n;
    }
}

void CRZDInfoRubrique::__xSetDefaultValues(CItem& clItem) const {
    for (int32_t nElement = 0; const std::optional<std::string>& sValue : m_asDefaultValues) {
        // Counted before the empty entry is skipped, because elements are numbered from 1 by
        // position: with an empty first entry and "5" second, "5" goes to element 2.
        ++nElement;
        if (!sValue) continue;
        CAny clValue;
        if (clItem.bBinary_()) {
            // Passed with its size, so zero bytes inside the value are kept; the two text branches
            // stop at the first one.
            clValue.SetBinary(sValue->data(), static_cast<uint32_t>(sValue->size()));
        } else if (clItem.bUnicode_()) {
            clValue.__SetType(type::UnicodeString);
            xRequireWellFormed(
                !result::bFailed(clValue.clGetDSTR().nAffecteToUNICODE(sValue->c_str(), -1, codepage::Utf8)));
        } else {
            clValue.SetText(sValue->c_str());
        }
        CXError clError;
        if (!clItem.bSetDefaultValue(&clValue, nElement, &clError)) throw clError;
    }
}
