// The links that a creation brings from the client's analysis: the local context keeps each one that it does not know
// yet, as an analysis gives them, so that writes on either file check and carry out their rules.
#include "platform/server/CreationLinks.h"

#include "access/DataAccess.h"
#include "analysis/RZDInfo.h"
#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "items/StatusItem.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/ServedContext.h"
#include "tablemanager/TableManager.h"

namespace {

/// One link as the client wrote it, from the side of the created table.
struct stCreationLink {
    bool bSource = false;  ///< the created table is the link's source
    std::string sOther;    ///< the table at the other end
    std::string sName;
    std::string sSourceItem;
    std::string sLinkedItem;
    uint16_t awCardinalities[4] = {};  ///< source minimum and maximum, then linked minimum and maximum
    uint8_t byConstraint = 0;
};

stCreationLink stReadLink(CRZBuffer& clPart) {
    stCreationLink stLink;
    stLink.bSource = clPart.Read<uint8_t>() != 0;
    stLink.sOther = clPart.xpszGetString();
    clPart.xpszGetString();  // the other table's database, which is this one: a rule does not reach into another
    stLink.sName = clPart.xpszGetString();
    stLink.sSourceItem = clPart.xpszGetString();
    stLink.sLinkedItem = clPart.xpszGetString();
    for (uint16_t& wCardinality : stLink.awCardinalities) wCardinality = clPart.Read<uint16_t>();
    stLink.byConstraint = clPart.Read<uint8_t>();
    return stLink;
}

/// The link as an analysis describes it, read from the form that an analysis file gives it.
CRZDInfoLiaison clRelationOf(const stCreationLink& stLink, const char* pszTable) {
    CRZBuffer clForm;
    clForm.SetString(stLink.sName.c_str());
    clForm.SetString(stLink.bSource ? pszTable : stLink.sOther.c_str());
    clForm.SetString(stLink.sSourceItem.c_str());
    clForm << static_cast<int16_t>(stLink.awCardinalities[0]) << static_cast<int16_t>(stLink.awCardinalities[1]);
    clForm.SetString(stLink.bSource ? stLink.sOther.c_str() : pszTable);
    clForm.SetString(stLink.sLinkedItem.c_str());
    clForm << static_cast<int16_t>(stLink.awCardinalities[2]) << static_cast<int16_t>(stLink.awCardinalities[3]);
    clForm << stLink.byConstraint;
    clForm.Seek(0);
    CRZDInfoLiaison clRelation;
    clRelation.xRead(clForm);
    return clRelation;
}

}  // namespace

void xTakeCreationLinks(stRequest& stCall, const std::string& sDatabase, CServedContext& clContext,
                        const char* pszTable, CSerialiseClientServeur& clParts, int nLinksPart) {
    const int nParts = clParts.nGetNbPartieTotal();
    if (nParts <= nLinksPart) return;
    CRZBuffer& clHead = *clParts.pclGetRZBufferPartie(nLinksPart, true);
    if (clHead.Read<uint8_t>() == 0) return;
    // A table without a list of links has a 32-bit count of 0 and no part after it; one with a list counts its links
    // in 16 bits.
    if (nParts == nLinksPart + 1) return;
    const int nLinks = clHead.Read<uint16_t>();
    if (nParts - nLinksPart - 1 < nLinks) xThrowInvalidMessage(stCall.clPeer.pszGetName());

    CTableManager& clManager = *clContext.clGetContext().pclGetTableManager();
    for (int nLink = 0; nLink < nLinks; ++nLink) {
        const stCreationLink stLink = stReadLink(*clParts.pclGetRZBufferPartie(nLinksPart + 1 + nLink, true));
        // Known already: from the creation of the other table, or described by the program.
        if (clManager.bLinkNameExists(stLink.sName.c_str())) continue;
        const CRZDInfoLiaison clRelation = clRelationOf(stLink, pszTable);
        if (clRelation.bIsHierarchical()) continue;
        xKnowTable(stCall, sDatabase, clContext, stLink.sOther.c_str());
        const auto pclPrimary = CRef<CTableDesc>::Share(clManager.xpclGetTableDesc(clRelation.pszGetFicSource()));
        const auto pclForeign = CRef<CTableDesc>::Share(clManager.xpclGetTableDesc(clRelation.pszGetFicRelie()));
        CItem* pclPrimaryItem = pclPrimary->pclGetItem(clRelation.pszGetRubSource());
        CItem* pclForeignItem = pclForeign->pclGetItem(clRelation.pszGetRubRelie());
        if (!pclPrimaryItem || !pclForeignItem) xThrowInvalidMessage(stCall.clPeer.pszGetName());
        CLink* pclLink = clManager.xpclGetLink(&clRelation, true);
        pclPrimaryItem->xAddLink(clRelation.pszGetFicSource(), pclLink);
        if (pclForeignItem != pclPrimaryItem) pclForeignItem->xAddLink(clRelation.pszGetFicRelie(), pclLink);
        // An access takes the links of its keys when it is made: those already made on either table, the created
        // one's among them, take them again, or their writes would pass the rules by.
        for (const char* pszEnd : {clRelation.pszGetFicSource(), clRelation.pszGetFicRelie()})
            for (CDataAccess* pclAccess : clContext.apclAccessesOf(pszEnd))
                for (CItemData* pclKey : pclAccess->clGetKeyItemDatas()) clManager.xConnectToUserStatus(pclKey);
    }
}
