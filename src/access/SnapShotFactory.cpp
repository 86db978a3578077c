// The description, the table and the access of a new result set of one source.
#include "access/SnapShotFactory.h"

#include <algorithm>
#include <vector>

#include "access/SnapShot.h"
#include "access/SnapShotFusion.h"
#include "access/SnapShotJoin.h"
#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemNameExtractor.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/Table.h"

// The name list is freed here because the extractor allocated its strings. The table is still null
// when `vxInit` failed before `_vxInitSSTable`, hence the test.
CSnapShotFactory::~CSnapShotFactory() {
    CItemNameExtractor::FreeItemNameList(&m_tabNames);
    if (m_pclTable) gpclVXManager->bReleaseTable(m_pclTable);
}

// Runs the steps in the order of their needs: the description is laid out from the names and the
// source, the table is made from the description, and the access from both. The steps call virtual
// methods, so a derived class must have set its own members before it comes here.
void CSnapShotFactory::vxInit(const char* pszName, CDataAccess* pclSource, const char* pszItems, eLOCALIZATION eWhere) {
    m_sItems = pszItems ? pszItems : "*";
    CItemNameExtractor().xExtraction(pclSource, m_sItems.pszGet(), &m_tabNames, true, false);
    m_sName = pszName;
    m_pclSource = CRef<CDataAccess>::Share(pclSource);
    m_eWhere = eWhere;
    _xInitSSTableDesc();
    _vxInitSSTable();
    _xInitSSAccess();
}

// The result is the offset of the first item, because the routing takes the head of the record.
// With a routing of 8 bytes, the first item starts at 8. The routing is initialised before its
// size is read.
uint32_t CSnapShotFactory::_vnGetRoutingSize() {
    m_pclSource->xInitRouting();
    return m_pclSource->nGetRecordRoutingSize();
}

void CSnapShotFactory::_xInitSSTableDesc() {
    const CTableDesc* pclSourceDesc = m_pclSource->pclGetTableDesc();
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xSetLogicalName(m_sName.pszGet());
    pclDesc->SetFormat(pclSourceDesc->eGetFormat());
    // The type is Memory wherever the records are to live; `m_eWhere` goes to the table and to the
    // access instead.
    pclDesc->SetType(eDATATYPE::Memory);
    pclDesc->SetSubType(-1);
    pclDesc->SetHugeFile(pclSourceDesc->bGetHugeFile());
    pclDesc->SetFileReplicated(pclSourceDesc->bGetFileReplicated());
    pclDesc->SetTransactionFile(pclSourceDesc->bGetTransactionFile());
    pclDesc->SetSpace(pclSourceDesc->bGetSpace());
    pclDesc->SetLogFile(pclSourceDesc->bGetLogFile());
    pclDesc->SetFicCryptMethod(pclSourceDesc->eGetFicCryptMethod());
    pclDesc->SetNdxCryptMethod(pclSourceDesc->eGetNdxCryptMethod());
    pclDesc->SetMmoCryptMethod(pclSourceDesc->eGetMmoCryptMethod());
    pclDesc->SetMmoPackMethod(pclSourceDesc->eGetMmoPackMethod());
    pclDesc->SetNullSupported(m_pclSource->bNullSupported());
    // Must be set before the items are added: the copying, the search for a name and the adding
    // all work on `m_pclDesc`.
    m_pclDesc = pclDesc;
    _vxAddItemsDst(_vnGetRoutingSize());
    // Comes after the last item, when the layout of the record is complete.
    m_pclDesc->xCreateDefaultRecord();
}

void CSnapShotFactory::_vxAddItemsDst(uint32_t nOffset) {
    _xAddItemsSrc(&nOffset, m_pclSource.get(), m_tabNames);
}

void CSnapShotFactory::_xAddItemsSrc(uint32_t* pnOffset, CDataAccess* pclSource, const CTSimpleArray<char*>& clNames) {
    const auto fnItem = [&](const char* pszName) -> const CItem& {
        return *pclSource->xpclGetItemData(pszName)->pclGetItem();
    };
    for (const char* pszName : _xCompleteSrcItemNameList(clNames, fnItem))
        _xAddItemToTableDescDest(pclSource, pszName, pnOffset);
}

// For a list K, A, C where K is composed of A and B, the first loop finds that B is not listed and
// puts it in front; the second sets K aside. The result is B, A, C, K. The returned pointers
// belong to the list or to the source's items, so both must outlive the result.
std::vector<const char*> CSnapShotFactory::_xCompleteSrcItemNameList(
    const CTSimpleArray<char*>& clNames, const std::function<const CItem&(const char*)>& fnItem) {
    const auto bSame = [](const char* pszA, const char* pszB) { return STR_nCmpLogiqueAnsiFast(pszA, pszB) == 0; };
    const auto bListed = [&](const char* pszName) {
        return std::ranges::any_of(clNames, [&](const char* pszListed) { return bSame(pszListed, pszName); });
    };
    std::vector<const char*> apszOrder;
    std::vector<const char*> apszComposite;
    for (const char* pszName : clNames) {
        const CItem& clKey = fnItem(pszName);
        if (!clKey.bIsComposedKey()) continue;
        for (uint32_t i = 0; i < clKey.nGetNumComponents(); ++i) {
            const CItem* pclComponent = clKey.pclGetComponent(i);
            if (!pclComponent || bListed(pclComponent->pszGetName())) continue;
            // Two composite keys may share an unlisted component, which is to be added once.
            if (std::ranges::none_of(apszOrder,
                                     [&](const char* psz) { return bSame(psz, pclComponent->pszGetName()); }))
                apszOrder.push_back(pclComponent->pszGetName());
        }
    }
    for (const char* pszName : clNames)
        (fnItem(pszName).bIsComposedKey() ? apszComposite : apszOrder).push_back(pszName);
    apszOrder.insert(apszOrder.end(), apszComposite.begin(), apszComposite.end());
    return apszOrder;
}

// The clone still refers to the source's components, so each one is rebound to the item that holds
// it in the new description. That is why components must have been added before their composite
// key. A component for which `fnItemDst` gives null is left as cloned.
CRef<CItem> CSnapShotFactory::_xpclSnapShot_GetItemCopy(const CItem& clSource, uint32_t nOffset,
                                                        const std::function<CItem*(const CItem&)>& fnItemDst) const {
    auto pclItem = CRef<CItem>::Share(clSource.xpclGetClone(m_pclDesc.get(), itemclone::NoLinks, false));
    // A name of a source's component may stand for another item here: in a join, the first source's item of that name.
    if (pclItem->bIsComposedKey())
        for (uint32_t i = 0; i < clSource.nGetNumComponents(); ++i)
            if (const CItem* pclComponent = clSource.pclGetComponent(i))
                if (CItem* pclHolder = fnItemDst(*pclComponent)) pclItem->RebindComponent(i, pclHolder);
    pclItem->SetOffset(nOffset);
    // The number of keys so far is the index of the next one: with two keys present, the copy gets
    // 2. It is read afresh for each copy, so an item that is then refused uses up no index. A memo
    // that is no key gets -1.
    pclItem->SetKeyIndice(clSource.bIsKey() || !pclItem->bMemo() ? static_cast<int32_t>(m_pclDesc->nGetNumKeys()) : -1);
    // An ordinary item may repeat its value from record to record, so the key made of it has to
    // accept duplicates.
    if (!clSource.bIsKey() && !pclItem->bMemo()) {
        pclItem->SetKeyType(keyword::Duplicates);
        pclItem->SetAscendant(true, -1);
    }
    return pclItem;
}

void CSnapShotFactory::_xAddItemToTableDescDest(CDataAccess* pclSource, const char* pszName, uint32_t* pnOffset) {
    const CItem& clSource = *pclSource->xpclGetItemData(pszName)->pclGetItem();
    CRef<CItem> pclItem = _xpclSnapShot_GetItemCopy(
        clSource, *pnOffset, [&](const CItem& clComponent) { return _vxpclGetItemDst(clComponent, pclSource); });
    // The offset moves on only for an item that was added and has bytes of its own. From offset 8,
    // an item of 4 bytes leaves 12 for the next. A refused item leaves no gap, and a composite key
    // takes no room because its components hold the bytes.
    if (_vxbAddItemDst(pclItem.get(), pclSource) && !pclItem->bIsComposedKey())
        *pnOffset = pclItem->nGetOffset() + pclItem->nGetTotalSize();
}

// The check comes before the adding, so a refused item leaves the description as it was.
bool CSnapShotFactory::_vxbAddItemDst(CItem* pclItem, CDataAccess*) {
    if (m_pclDesc->pclGetItem(pclItem->pszGetName())) return false;
    m_pclDesc->xAddItem(pclItem, true);
    return true;
}

CItem* CSnapShotFactory::_vxpclGetItemDst(const CItem& clItem, CDataAccess*) {
    return m_pclDesc->pclGetItem(clItem.pszGetName());
}

// Any other place is refused before a table is requested, so `m_pclTable` stays null and the
// destructor has nothing to release.
void CSnapShotFactory::_vxInitSSTable() {
    if (m_eWhere != eLOCALIZATION::Memory && m_eWhere != eLOCALIZATION::Disk &&
        m_eWhere != eLOCALIZATION::MemoryThenDisk)
        xThrowError(family::ResultSet, 20, err::OperationUnavailable);
    m_pclTable = m_pclManager->__xpclSnapShot_GetNewTable(m_pclDesc.get(), m_eWhere);
}

void CSnapShotFactory::_xInitSSAccess() {
    CSnapShot* pclAccess = _vxpclGetSnapShot();
    m_pclSnapShot = pclAccess;
    // From here on, a failure must both close the access and clear the pointer, or
    // `pclGetSnapShot` would hand out a closed result set.
    const ScopeFail clClose([&] {
        m_pclSnapShot = nullptr;
        m_pclManager->CloseDataAccess(pclAccess);
    });
    pclAccess->xAddItemDatasToDataAccess(m_pclDesc.get());
    pclAccess->SetLocalization(m_eWhere);
    // The files of a result set on the disk are made empty before its first fill.
    if (m_eWhere == eLOCALIZATION::Disk) pclAccess->xVCreation(eACCESS::ReadWrite, nullptr, openopt::NoClose);
}

// The cast relies on the access type passed to the manager: the two must be changed together, here
// and in the overrides.
CSnapShot* CSnapShotFactory::_vxpclGetSnapShot() {
    auto* pclAccess = static_cast<CSnapShot*>(m_pclManager->__xpclAllocateDataAccess(
        m_sName.pszGet(), m_pclTable, m_pclDesc.get(), m_pclSource->pclGetContext(), eDATAACCESSTYPE::SnapShot));
    pclAccess->vSetSourceDataAccess(m_pclSource.get());
    return pclAccess;
}

// ---- Merges

void CSnapShotFactoryFusion::vxInit(const char* pszName, CDataAccess* pclFirst, CDataAccess* pclSecond, int nKind,
                                    eLOCALIZATION eWhere) {
    // The second source and the kind are set first because the base's `vxInit` calls the overrides
    // below, which use them.
    m_pclSecond = CRef<CDataAccess>::Share(pclSecond);
    m_nKind = nKind;
    CSnapShotFactory::vxInit(pszName, pclFirst, "*", eWhere);
    // The base took the answer of the first source; the merge supports null as soon as one of the
    // two does.
    if (!m_pclDesc->bGetNullSupported()) m_pclDesc->SetNullSupported(pclSecond->bNullSupported());
}

// A merged record comes from one source at a time, so both routings can share the same room after
// the 4-byte source tag. With routings of 8 and 12 bytes, the items start at 4 + 12 = 16.
// `CSnapShotFusion::nGetRecordRoutingSizeFromSource` computes the same sum and must stay in step.
uint32_t CSnapShotFactoryFusion::_vnGetRoutingSize() {
    m_pclSource->xInitRouting();
    m_pclSecond->xInitRouting();
    return sizeof(int32_t) + std::max(m_pclSource->nGetRecordRoutingSize(), m_pclSecond->nGetRecordRoutingSize());
}

CSnapShot* CSnapShotFactoryFusion::_vxpclGetSnapShot() {
    auto* pclAccess = static_cast<CSnapShotFusion*>(m_pclManager->__xpclAllocateDataAccess(
        m_sName.pszGet(), m_pclTable, m_pclDesc.get(), m_pclSource->pclGetContext(), eDATAACCESSTYPE::SnapShotFusion));
    pclAccess->SetSourceDataAccess1(m_pclSource.get());
    pclAccess->SetSourceDataAccess2(m_pclSecond.get());
    pclAccess->SetOperation(m_nKind);
    return pclAccess;
}

// ---- Joins

CSnapShotFactoryJoin::~CSnapShotFactoryJoin() {
    // The base destructor frees the names of the first source.
    CItemNameExtractor::FreeItemNameList(&m_tabSecondNames);
}

// The second source, its names and both join items must be ready before the base's `vxInit`, which
// reaches them through the overrides.
void CSnapShotFactoryJoin::vxInit(const char* pszName, CDataAccess* pclFirst, CDataAccess* pclSecond,
                                  const char* pszFirstItem, const char* pszSecondItem, eLOCALIZATION eWhere) {
    m_pclSecond = CRef<CDataAccess>::Share(pclSecond);
    m_sFirstItem = pszFirstItem;
    m_sSecondItem = pszSecondItem;
    CItemNameExtractor().xExtraction(pclSecond, "*", &m_tabSecondNames, true, false);
    CSnapShotFactory::vxInit(pszName, pclFirst, "*", eWhere);
}

// A joined record leads back to a record in each source, so the two routings lie one after the
// other: 8 and 8 bytes put the first item at 16.
uint32_t CSnapShotFactoryJoin::_vnGetRoutingSize() {
    m_pclSource->xInitRouting();
    m_pclSecond->xInitRouting();
    return m_pclSource->nGetRecordRoutingSize() + m_pclSecond->nGetRecordRoutingSize();
}

// Both calls advance the same offset, so the second source's items follow the first's. The order
// also settles clashes of names: the first source's items are there already and keep theirs.
void CSnapShotFactoryJoin::_vxAddItemsDst(uint32_t nOffset) {
    _xAddItemsSrc(&nOffset, m_pclSource.get(), m_tabNames);
    _xAddItemsSrc(&nOffset, m_pclSecond.get(), m_tabSecondNames);
}

// Take sources S1 and S2 joined on ID, both with NAME, and S2 also with CITY. S1's ID gets the
// second name S2_ID, and its NAME gets S1_NAME. S2's ID is left out, its NAME clashes and becomes
// S2_NAME, and its CITY stays CITY with the second name S2_CITY.
bool CSnapShotFactoryJoin::_vxbAddItemDst(CItem* pclItem, CDataAccess* pclSource) {
    const bool bSecond = pclSource == m_pclSecond.get();
    if (bSecond && STR_nCmpLogiqueAnsiFast(pclItem->pszGetName(), m_sSecondItem.pszGet()) == 0) return false;
    bool bPrefixed = false;
    if (m_pclDesc->pclGetItem(pclItem->pszGetName())) {
        if (!bSecond) return false;
        pclItem->xPrefixName(pclSource->pszGetName());
        pclItem->xSetGUID("");
        bPrefixed = true;
    }
    if (!CSnapShotFactory::_vxbAddItemDst(pclItem, pclSource)) return false;
    // Each item can also be named after its source; the first join item stands for the second one as well.
    const char* pszName = pclItem->pszGetName();
    if (!bSecond && STR_nCmpLogiqueAnsiFast(pszName, m_sFirstItem.pszGet()) == 0) {
        m_pclDesc->xSetAlias(pszName, _xFormatItemName(m_pclSecond.get(), m_sSecondItem.pszGet()).pszGet());
        // When the join items have different names, the second one's bare name also leads to the
        // first, unless an item already answers to it.
        if (STR_nCmpLogiqueAnsiFast(m_sFirstItem.pszGet(), m_sSecondItem.pszGet()) != 0 &&
            !m_pclDesc->pclGetItem(m_sSecondItem.pszGet()))
            m_pclDesc->xSetAlias(pszName, m_sSecondItem.pszGet());
    } else if (!bPrefixed) {
        m_pclDesc->xSetAlias(pszName, _xFormatItemName(pclSource, pszName).pszGet());
    }
    return true;
}

// Looking up the bare name could give the first source's item. For the second join item, the
// formed name leads to the first join item, so a composite key of the second source that contains
// it is bound there.
CItem* CSnapShotFactoryJoin::_vxpclGetItemDst(const CItem& clItem, CDataAccess* pclSource) {
    if (pclSource != m_pclSecond.get()) return CSnapShotFactory::_vxpclGetItemDst(clItem, pclSource);
    return m_pclDesc->pclGetItem(_xFormatItemName(pclSource, clItem.pszGetName()).pszGet());
}

// `CSnapShotJoin::s_sItemName` builds names of the same form to find these items again, so the two
// must change together.
CTString CSnapShotFactoryJoin::_xFormatItemName(const CDataAccess* pclSource, const char* pszItem) {
    CTString sName(pclSource->pszGetName());
    sName += "_";
    sName += pszItem;
    return sName;
}

CSnapShot* CSnapShotFactoryJoin::_vxpclGetSnapShot() {
    auto* pclAccess = static_cast<CSnapShotJoin*>(m_pclManager->__xpclAllocateDataAccess(
        m_sName.pszGet(), m_pclTable, m_pclDesc.get(), m_pclSource->pclGetContext(), eDATAACCESSTYPE::SnapShotJoin));
    pclAccess->SetSourceDataAccess1(m_pclSource.get());
    pclAccess->SetSourceDataAccess2(m_pclSecond.get());
    return pclAccess;
}
