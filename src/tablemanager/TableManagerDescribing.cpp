// The files, items and links that a program describes.
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "items/Item.h"
#include "items/Link.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Expects both items to have been found already. The tests run in order and the first that fails
// throws, so a link with several faults reports only the earliest, such as 45 before 48.
void xCheckLinkedItems(const CLink& clLink, const CItem& clPrimary, const CItem& clForeign) {
    const char* pszForeignTable = clLink.pzGetTableForeign();
    if (!clPrimary.bUnique())
        xThrowError(family::TableManager, 45, err::PrimaryItemNotUnique, clLink.pzGetTablePrimary(),
                    clLink.pzGetItemPrimary());
    if (!clForeign.bIsKey())
        xThrowError(family::TableManager, 46, err::ForeignItemNotKey, pszForeignTable, clLink.pzGetItemForeign());
    const ILinkE::eRULE eRule = clLink.eGetOnUpdateRule();
    // A composed foreign key is refused only for the Cascade and DefaultValue update rules; with
    // another rule it passes on to the size and type test.
    if (clForeign.bIsComposedKey() && (eRule == ILinkE::eRULE::Cascade || eRule == ILinkE::eRULE::DefaultValue))
        xThrowError(family::TableManager, 47, err::RuleNotForCompositeKey, pszForeignTable, clLink.pzGetItemForeign());
    // Size and type must both match: logical sizes of 4 and 8 throw 48 even when the types are
    // equal.
    if (clPrimary.nGetLogicalSize(0) != clForeign.nGetLogicalSize(0) || clPrimary.eGetType() != clForeign.eGetType())
        xThrowError(family::TableManager, 48, err::LinkedItemsDiffer);
}

// Compares table and item of the foreign end only. The primary end is ignored, so two links from
// different primaries to one foreign item count as a match.
bool bSameForeignEnd(const CLink& clFirst, const CLink& clSecond) {
    return STR_nCmpLogiqueAnsiFast(clFirst.pzGetTableForeign(), clSecond.pzGetTableForeign()) == 0 &&
           STR_nCmpLogiqueAnsiFast(clFirst.pzGetItemForeign(), clSecond.pzGetItemForeign()) == 0;
}

}  // namespace

void CTableManager::xVDecritFichier(CTableDesc* pclDesc) {
    pclDesc->xCheckDescription();
    // Held to the end of the method, so that the test for an existing name and the registration
    // form one step.
    const CCriticalScope clSection(*this);
    xVerifyDescriptionDoesNotExist(pclDesc->pszGetLogicalName());
    // The manager keeps its own object, filled from the caller's, and completes it before
    // registering it.
    const auto pclKept = MakeRef<CTableDesc>();
    pclKept->xTransferDescription(pclDesc);
    pclKept->xCompleteDescription();
    pclKept->SetDynamic();
    __xKeepTableDesc(pclKept.get(), pclKept->pszGetLogicalName(), eTABLEDESCORIGINE::Declared);
}

void CTableManager::xVDecritRubrique(CTableDesc* pclDesc, CItem* pclItem) {
    pclItem->xCheckDescription();
    pclDesc->xCheckNewItemDescription(pclItem);
    const auto pclKept = MakeRef<CItem>();
    pclKept->xTransferDescription(pclItem);
    // Completion needs the owning table description and comes before the item is added to it.
    pclKept->xCompleteDescription(pclDesc);
    pclDesc->xAddItem(pclKept.get(), true);
}

// Checks run from cheap to costly: names, items, rules, duplicates, then the server. The link is
// registered locally last, so an exception in an earlier step leaves no trace of it here.
void CTableManager::xVDecritLiaison(CLink* pclLink) {
    pclLink->xCheckDescription();
    if (bLinkNameExists(pclLink->pzGetName()))
        xThrowError(family::TableManager, 42, err::LinkExists, pclLink->pzGetName());
    const Text pszPrimary = pclLink->pzGetTablePrimary();
    const Text pszForeign = pclLink->pzGetTableForeign();
    // These two existence tests must stay ahead of the pclGetItem calls, whose results are
    // dereferenced without a null test.
    if (!bItemNameExists(pszPrimary, pclLink->pzGetItemPrimary()))
        xThrowError(family::TableManager, 43, err::PrimaryItemUnknown, pszPrimary, pclLink->pzGetItemPrimary());
    if (!bItemNameExists(pszForeign, pclLink->pzGetItemForeign()))
        xThrowError(family::TableManager, 44, err::ForeignItemUnknown, pszForeign, pclLink->pzGetItemForeign());

    // Both table references last until the method returns, because the item references taken from
    // them are used again in the final lines.
    const auto pclPrimary = CRef<CTableDesc>::Share(xpclGetTableDesc(pszPrimary));
    const auto pclForeign = CRef<CTableDesc>::Share(xpclGetTableDesc(pszForeign));
    CItem& clPrimaryItem = *pclPrimary->pclGetItem(pclLink->pzGetItemPrimary());
    CItem& clForeignItem = *pclForeign->pclGetItem(pclLink->pzGetItemForeign());
    xCheckLinkedItems(*pclLink, clPrimaryItem, clForeignItem);
    {
        // The inner braces end this critical section before the server exchange below.
        const CCriticalScope clSection(*this);
        m_clLinks.ForEach([&](const void*, const void* pKept) {
            if (bSameForeignEnd(*static_cast<const CLink*>(pKept), *pclLink))
                xThrowError(family::TableManager, 49, err::ForeignItemAlreadyLinked);
        });
    }
    // A false result does not stop the method: the link is still kept locally. Only an exception
    // prevents that.
    __bxVDecritLiaisonCS(pclLink);

    const CCriticalScope clSection(*this);
    const auto pclKept = MakeRef<CLink>();
    pclLink->TransferDescription(pclKept.get());
    __xAddLink(pclKept.get());
    // The same kept object is given to the manager and to both items, each item receiving it with
    // the table name of its own end.
    clPrimaryItem.xAddLink(pclKept->pzGetTablePrimary(), pclKept.get());
    clForeignItem.xAddLink(pclKept->pzGetTableForeign(), pclKept.get());
}

// Returns false before asking for a connection when __xbCheckLinkCS declines the pair, and true
// once the server's answer has been checked.
bool CTableManager::__bxVDecritLiaisonCS(CLink* pclLink) {
    const auto pclPrimary = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pclLink->pzGetTablePrimary()));
    const auto pclForeign = CRef<ConnectionDesc>::Adopt(xpclGetNAVXConnectionDescription(pclLink->pzGetTableForeign()));
    if (!__xbCheckLinkCS(pclPrimary.get(), pclForeign.get(), pclLink->pzGetName())) return false;
    const CNAVXConnection* pclPrimarySession = xpclGetConnection(pclPrimary.get(), true, true);
    const CNAVXConnection* pclForeignSession = xpclGetConnection(pclForeign.get(), true, true);

    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        // Writes one end as three strings: physical name, table name, item name.
        const auto WriteEnd = [&](Text pszTable, Text pszItem) {
            char szPhysicalName[PathBufferSize];
            GetPhysicalNameCS(pszTable, szPhysicalName);
            for (const Text pszText : {Text{szPhysicalName}, pszTable, pszItem}) clPart.SetString(pszText);
        };
        // Write order is the message layout, since no field is labelled here: seven strings, four
        // 32-bit bounds, then three single bytes. Moving a line shifts everything after it.
        clPart.SetString(pclLink->pzGetName());
        WriteEnd(pclLink->pzGetTablePrimary(), pclLink->pzGetItemPrimary());
        WriteEnd(pclLink->pzGetTableForeign(), pclLink->pzGetItemForeign());
        for (const int32_t nBound : {pclLink->nGetPrimaryMin(), pclLink->nGetPrimaryMax(), pclLink->nGetForeignMin(),
                                     pclLink->nGetForeignMax()})
            clPart << static_cast<uint32_t>(nBound);
        clPart << uint8_t{pclLink->bGetCardinality()};
        clPart << static_cast<uint8_t>(pclLink->eGetOnDeleteRule());
        clPart << static_cast<uint8_t>(pclLink->eGetOnUpdateRule());
    });
    clBody.bTermineSerialisation();

    // One request goes out, through the primary table's client; the foreign side contributes only
    // its database and session identifier.
    CVXClient* pclClient = pclPrimarySession->pclGetVXClient();
    clBody.xdwCheck(
        pclClient->dwVDecritLiaison(__nGetContextID(), pclPrimary->pszGetConnectionDefaultDataBase(),
                                    pclForeign->pszGetConnectionDefaultDataBase(), pclPrimarySession->dwGetSessionId(),
                                    pclForeignSession->dwGetSessionId(), &clBody),
        pclClient, pclClient->pzGetServerAddrPort());
    return true;
}
