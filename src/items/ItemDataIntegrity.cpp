// The checks of the links in which an item takes part.

#include <algorithm>
#include <string>

#include "access/DataAccess.h"
#include "items/ItemData.h"
#include "items/Link.h"
#include "storage/VXError.h"

namespace {

// Decides whether a change to a record respects the links declared on the item, and throws a
// described error when it does not. The cardinality checks have the data access count matching
// records in the linked table and compare the count with the bounds of the link. The rule checks
// either refuse the change or hand it on to the linked records through xRecurseModDel. Refusals go
// through xRefuse, which adds the table, item and link names to the error before throwing it.
constexpr int nNoLimit = ILinkE::Unbounded;

bool xbForeignCountWithin(CDataAccess& clAccess, CItemData& clItem, CRecord* pclRecord, const CLink& clLink, int nMin,
                          int nMax, bool bExistence = false) {
    return clAccess.xbCardinalitySearch(pclRecord, &clItem, clLink.pzGetTableForeign(), clLink.pzGetItemForeign(), nMin,
                                        nMax, clLink.pzGetName(), bExistence, nullptr);
}

// The accepted range starts at 1 and has no upper limit, so true means that at least one foreign
// record matches. The existence flag is set because the exact number does not matter here.
bool xbHasForeignRecord(CDataAccess& clAccess, CItemData& clItem, CRecord* pclRecord, const CLink& clLink) {
    return xbForeignCountWithin(clAccess, clItem, pclRecord, clLink, 1, nNoLimit, true);
}

// nSite tells the refusing places apart: each call in this file passes its own number, so a new
// refusal needs one that is not yet used with family::ItemData.
template <class... Args>
[[noreturn]] void xRefuse(const CItemData& clItem, const CLink& clLink, uint32_t nSite, MessageFor<Args...> nCode,
                          const Args&... args) {
    CXError clError = clMakeError<Args...>(family::ItemData, nSite, nCode, args...);
    clError.AddInfo(EIT_LOGICALTABLENAME, clItem.pclGetFinalDataAccess()->pszGetName());
    clError.AddInfo(EIT_ITEMNAME, clItem.pszGetName_());
    clError.AddInfo(EIT_LINKNAME, clLink.pzGetName());
    xThrowError(&clError);
}

[[noreturn]] void xRefusePrimaryCardinality(const CItemData& clItem, const CLink& clLink, uint32_t nSite) {
    xRefuse(clItem, clLink, nSite, err::PrimaryCardinality, clLink.nGetPrimaryMin(), clLink.nGetPrimaryMax(),
            clLink.pzGetTablePrimary(), clLink.pzGetItemPrimary(), clLink.pzGetTableForeign(),
            clLink.pzGetItemForeign());
}

// Works on its own copy, so the link keeps its name: data\orders becomes data/orders only in the
// message.
std::string strWithSlashes(std::string strTable) {
    std::replace(strTable.begin(), strTable.end(), '\\', '/');
    return strTable;
}

void xRefuseIfLinked(CDataAccess& clAccess, CItemData& clItem, CRecord* pclRecord, const CLink& clLink,
                     uint32_t dwOptions, uint32_t nSite) {
    // The option is tested first, so with IgnoreIntegrity the search is not run at all.
    if (!(dwOptions & opt::IgnoreIntegrity) && xbHasForeignRecord(clAccess, clItem, pclRecord, clLink))
        xRefuse(clItem, clLink, nSite, err::ModifyRestricted, clAccess.pszGetName(), clItem.pszGetName_(),
                clLink.pzGetTableForeign(), clLink.pzGetItemForeign());
}

}  // namespace

void CItemData::xCheckInsertCardinality() {
    // A count may read into this very access, so the current record is asked for each time.
    for (uint32_t i = 0; i < nGetNumForeignLink(); ++i) {
        const CLink* pclLink = pclGetForeignLink(i, eSTATUS::Cardinality);
        // Here the item is on the primary side, and its foreign records are held against the
        // primary bounds. With bounds of 0 and 3, a value that already has 4 foreign records is
        // refused.
        if (pclLink && !xbForeignCountWithin(*m_pclAccess, *this, _pclOrCurrent(nullptr), *pclLink,
                                             pclLink->nGetPrimaryMin(), pclLink->nGetPrimaryMax()))
            xRefusePrimaryCardinality(*this, *pclLink, 28);
    }

    const CLink* pclLink = pclGetPrimaryLink(eSTATUS::Cardinality);
    if (!pclLink) return;
    int nPrimaries = 0;
    // Now the item is on the foreign side and the roles turn round: primary records are counted
    // against the foreign bounds, and the number found is kept for the check that follows.
    if (!m_pclAccess->xbCardinalitySearch(_pclOrCurrent(nullptr), this, pclLink->pzGetTablePrimary(),
                                          pclLink->pzGetItemPrimary(), pclLink->nGetForeignMin(),
                                          pclLink->nGetForeignMax(), pclLink->pzGetName(), false, &nPrimaries))
        xRefuse(*this, *pclLink, 29, err::ForeignCardinality, pclLink->nGetForeignMin(), pclLink->nGetForeignMax(),
                strWithSlashes(pclLink->pzGetTablePrimary()).c_str(), pclLink->pzGetItemPrimary(),
                strWithSlashes(pclLink->pzGetTableForeign()).c_str(), pclLink->pzGetItemForeign());
    // Without a primary record there is nothing that could own too many foreign ones. When the
    // foreign minimum is 0, the search above can succeed with nPrimaries at 0, and this count is
    // then left out.
    if (nPrimaries > 0 && !xbForeignCountWithin(*m_pclAccess, *this, _pclOrCurrent(nullptr), *pclLink, nNoLimit,
                                                pclLink->nGetPrimaryMax()))
        xRefusePrimaryCardinality(*this, *pclLink, 30);
}

void CItemData::xCheckDeleteCardinality(CRecord* pclRecord) {
    for (uint32_t i = 0; i < nGetNumForeignLink(); ++i) {
        const CLink* pclLink = pclGetForeignLink(i, eSTATUS::Cardinality);
        // A foreign minimum other than 0 means that foreign records need their primary, so a
        // single one is enough to refuse. With a minimum of 0 they may stay behind, and no search
        // is made.
        if (pclLink && pclLink->nGetForeignMin() != 0 && xbHasForeignRecord(*m_pclAccess, *this, pclRecord, *pclLink))
            xRefuse(*this, *pclLink, 5, err::DeleteRestricted, 1, pclLink->pzGetTablePrimary(),
                    pclLink->pzGetItemPrimary(), pclLink->pzGetTableForeign(), pclLink->pzGetItemForeign());
    }

    // Without a minimum, the second count would accept whatever the first finds.
    const CLink* pclLink = pclGetPrimaryLink(eSTATUS::Cardinality);
    // Deleting on the foreign side can leave a primary with too few records. Foreign records are
    // counted only once a minimum is known to exist and a primary has been found.
    if (pclLink && pclLink->nGetPrimaryMin() > 0 &&
        m_pclAccess->xbCardinalitySearch(pclRecord, this, pclLink->pzGetTablePrimary(), pclLink->pzGetItemPrimary(), 1,
                                         nNoLimit, pclLink->pzGetName(), true, nullptr) &&
        !xbForeignCountWithin(*m_pclAccess, *this, pclRecord, *pclLink, pclLink->nGetPrimaryMin(), nNoLimit))
        xRefusePrimaryCardinality(*this, *pclLink, 6);
}

// IgnoreIntegrity lifts only the Forbidden rule; Cascade and DefaultValue are carried out whatever
// the options say.
void CItemData::_xCheckUpdateRule(CDataAccess* pclAccess, CLinkedRecord* pclLinked, CRecord* pclRecord,
                                  uint32_t dwOptions) {
    for (uint32_t i = 0; i < nGetNumForeignLink(); ++i) {
        CLink* pclLink = pclGetForeignLink(i, eSTATUS::UpdateRule);
        if (!pclLink) continue;
        const CLink::eRULE eRule = pclLink->eGetOnUpdateRule();
        if (eRule == CLink::eRULE::Forbidden) xRefuseIfLinked(*pclAccess, *this, pclRecord, *pclLink, dwOptions, 7);
        if (eRule == CLink::eRULE::Cascade)
            pclAccess->xRecurseModDel(this, pclLink, pclLinked, eRECURSIONMODE::Modify, pclRecord);
        if (eRule == CLink::eRULE::DefaultValue)
            pclAccess->xRecurseModDel(this, pclLink, pclLinked, eRECURSIONMODE::DefaultOnModify, pclRecord);
    }
}

// One call does only part of the work. The first pass handles Forbidden and Cascade, and
// DefaultValue waits for a call with bFirstPass false, so a caller must make both passes, in that
// order, for a refusal to come before any default value is written.
void CItemData::_xCheckDeleteRule(CDataAccess* pclAccess, CLinkedRecord* pclLinked, bool bFirstPass, CRecord* pclRecord,
                                  uint32_t dwOptions) {
    for (uint32_t i = 0; i < nGetNumForeignLink(); ++i) {
        CLink* pclLink = pclGetForeignLink(i, eSTATUS::DeleteRule);
        if (!pclLink) continue;
        const CLink::eRULE eRule = pclLink->eGetOnDeleteRule();
        if (bFirstPass && eRule == CLink::eRULE::Forbidden)
            xRefuseIfLinked(*pclAccess, *this, pclRecord, *pclLink, dwOptions, 8);
        if (bFirstPass && eRule == CLink::eRULE::Cascade)
            pclAccess->xRecurseModDel(this, pclLink, pclLinked, eRECURSIONMODE::Delete, pclRecord);
        if (!bFirstPass && eRule == CLink::eRULE::DefaultValue)
            pclAccess->xRecurseModDel(this, pclLink, pclLinked, eRECURSIONMODE::DefaultOnDelete, pclRecord);
    }
}
