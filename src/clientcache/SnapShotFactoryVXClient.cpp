/*
 * Turns one server reply into a ready result set. Each vxInit records its sources and then hands
 * over to __xBuild, where the order of the steps matters: the description read from the reply
 * gives the item names, the names give the local description, and that description shapes the
 * table on which the result set is opened. A view and a query also keep the server's description,
 * which fixes where the first item starts and is compared with the local layout before any table
 * exists. A join has no such description, so its items start at offset 0 and its layout is not
 * compared.
 */
#include "clientcache/SnapShotFactoryVXClient.h"

#include "analysis/TableDesc.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "client/SerialiseClientServeur.h"
#include "clientcache/SnapShotVXClient.h"
#include "items/Item.h"
#include "items/ItemNameExtractor.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"
#include "tables/TableMemory.h"

namespace {

/// The parts of the reply that creates a result set.
constexpr int DescriptionPart = 0;
// Counters are read once the table is initialised, and the state once the result set exists.
constexpr int CountersPart = 1;
constexpr int StatePart = 3;

// Both characters are tested, so a longer name that merely begins with a star does not count.
bool bIsStar(const char* pszName) {
    return pszName[0] == '*' && pszName[1] == '\0';
}

}  // namespace

// The array holds raw heap strings, made by the extractor or by _ExpendItemList, so they are freed
// explicitly.
CSnapShotFactoryVXClient::~CSnapShotFactoryVXClient() {
    CItemNameExtractor::FreeItemNameList(&m_tabSecondNames);
}

void CSnapShotFactoryVXClient::vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszSource,
                                      const char* pszItems, int, const char*, uint32_t dwOptions,
                                      CSerialiseClientServeur* pclReply) {
    m_pclSession = pclSession;
    m_dwOptions = dwOptions;
    m_sSource = pszSource;
    m_pclSourceDesc = CRef<CTableDesc>::Share(m_pclManager->xpclGetTableDesc(pszSource));
    // A null or empty list asks for the same thing as a star: all the items of the source.
    m_sItems = pszItems && *pszItems ? pszItems : "*";
    m_sName = pszName;
    m_eWhere = eLOCALIZATION::ServerMemory;
    __xBuild(pclReply);
}

void CSnapShotFactoryVXClient::vxInit(CNAVXConnection* pclSession, const char* pszName, const char* pszFirst,
                                      const char* pszSecond, int, const char* pszFirstItem, const char* pszSecondItem,
                                      uint32_t dwOptions, CSerialiseClientServeur* pclReply) {
    m_pclSession = pclSession;
    m_dwOptions = dwOptions;
    m_sSource = pszFirst;
    m_sSecondSource = pszSecond;
    m_bJoin = true;
    m_pclSourceDesc = CRef<CTableDesc>::Share(m_pclManager->xpclGetTableDesc(pszFirst));
    m_sItems = "*";
    m_sName = pszName;
    m_eWhere = eLOCALIZATION::ServerMemory;
    // Needs m_pclSourceDesc for its default, and must come before __xBuild, which compares the
    // second source's items with the name chosen here.
    _xInitSortingItemJoin(pszFirstItem, pszSecondItem);
    __xBuild(pclReply);
}

// No source description is looked up here: m_pclSourceDesc stays null, and that is how
// _DeserializeVueVXClient knows to use the one in the reply.
void CSnapShotFactoryVXClient::vxInit(CNAVXConnection* pclSession, uint32_t dwAccess, const char* pszName,
                                      CSerialiseClientServeur* pclReply) {
    m_pclSession = pclSession;
    m_dwAccess = dwAccess;
    m_sName = pszName;
    m_sItems = "*";
    m_eWhere = eLOCALIZATION::ServerMemory;
    __xBuild(pclReply);
}

// The cast is unchecked and relies on _vxpclGetSnapShot allocating this kind of result set.
CSnapShotVXClient* CSnapShotFactoryVXClient::pclGetSnapShotVXClient() const {
    return static_cast<CSnapShotVXClient*>(m_pclSnapShot);
}

void CSnapShotFactoryVXClient::__xBuild(CSerialiseClientServeur* pclReply) {
    const char* pszPeer = m_pclSession->pszGetSourceName();
    // Part 3 is the highest one read, so a reply of three parts or fewer is refused before
    // anything is built.
    if (!pclReply->bDeserialisation() || pclReply->nGetNbPartieTotal() <= StatePart) xThrowInvalidMessage(pszPeer);
    _DeserializeVueVXClient(pclReply);
    _ExpendItemList(m_sItems.pszGet(), *m_pclSourceDesc, &m_tabNames);
    if (m_bJoin) _ExpendItemList("*", *m_pclSecondDesc, &m_tabSecondNames);
    _xInitSSTableDesc();
    // Comes before the table is created, so a layout that differs leaves no table behind.
    __xCheckLayout();
    _vxInitSSTable(m_pclSession->pclGetConnectionDescription(), pclReply);
    _xInitSSAccess();
    CSnapShotVXClient* pclResultSet = pclGetSnapShotVXClient();
    // If reading the state throws, the half-built result set is closed through the manager. The
    // member is cleared first so that the factory no longer points to it.
    const ScopeFail clClose([&] {
        m_pclSnapShot = nullptr;
        m_pclManager->CloseDataAccess(pclResultSet);
    });
    pclResultSet->DeserializeSnapShotAfterInit(pclReply->pclGetRZBufferPartie(StatePart, true));
}

void CSnapShotFactoryVXClient::_DeserializeVueVXClient(CSerialiseClientServeur* pclReply) {
    auto pclRead = CRef<CTableDesc>::Share(CSerialiseClientServeur::xpclDeserializeObjectCS<CTableDesc>(
        pclReply->pclGetRZBufferPartie(DescriptionPart, true), m_pclSession->pclGetVXClient(), 0));
    // For a join, part 0 describes the second source. m_pclServerDesc therefore stays null, which
    // _vnGetRoutingSize and __xCheckLayout both test.
    if (m_bJoin) {
        m_pclSecondDesc = std::move(pclRead);
        return;
    }
    m_pclServerDesc = pclRead;
    // A query's result is its own source.
    if (!m_pclSourceDesc) m_pclSourceDesc = std::move(pclRead);
}

void CSnapShotFactoryVXClient::_ExpendItemList(const char* pszList, const CTableDesc& clSource,
                                               CTSimpleArray<char*>* ptabNames) {
    CItemNameExtractor().xExtraction(pszList, ptabNames, false);
    // Two names, or one that is not a star, are kept as extracted. An empty list or a lone star
    // goes on to be replaced by the source's items.
    if (ptabNames->nGetNumItems() > 1 || (ptabNames->nGetNumItems() == 1 && !bIsStar((*ptabNames)[0]))) return;
    CItemNameExtractor::FreeItemNameList(ptabNames);
    for (uint32_t i = 0; i < clSource.nGetNumItems(); ++i)
        if (const CItem* pclItem = clSource.pclGetItem(i)) {
            // The copy stays owned here while the array grows: if xAdd throws, it is freed, and
            // once the slot exists the array takes it over.
            CHeapPtr<char> pszCopy(STR_xpszCreate(pclItem->pszGetName()));
            ptabNames->xAdd(nullptr);
            ptabNames->end()[-1] = pszCopy.release();
        }
}

void CSnapShotFactoryVXClient::_xInitSortingItemJoin(const char* pszFirst, const char* pszSecond) {
    if (pszFirst && *pszFirst) {
        m_sFirstItem = pszFirst;
    } else if (const CItem* pclItem = m_pclSourceDesc->pclGetItem(0)) {
        m_sFirstItem = pclItem->pszGetName();
    }
    // Without a second name, both files are joined on an item of the same name, be it the one
    // given or the default just chosen.
    m_sSecondItem = pszSecond && *pszSecond ? pszSecond : m_sFirstItem.pszGet();
}

void CSnapShotFactoryVXClient::_xInitSSTableDesc() {
    const CTableDesc& clSource = *m_pclSourceDesc;
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xSetLogicalName(m_sName.pszGet());
    pclDesc->SetType(eDATATYPE::ServerMemory);
    pclDesc->SetSubType(-1);
    pclDesc->SetFormat(clSource.eGetFormat());
    pclDesc->SetHugeFile(clSource.bGetHugeFile());
    pclDesc->SetFileReplicated(clSource.bGetFileReplicated());
    pclDesc->SetTransactionFile(clSource.bGetTransactionFile());
    pclDesc->SetSpace(clSource.bGetSpace());
    pclDesc->SetLogFile(clSource.bGetLogFile());
    pclDesc->SetNullSupported(clSource.bGetNullSupported());
    pclDesc->SetFicCryptMethod(clSource.eGetFicCryptMethod());
    pclDesc->SetNdxCryptMethod(clSource.eGetNdxCryptMethod());
    pclDesc->SetMmoCryptMethod(clSource.eGetMmoCryptMethod());
    pclDesc->SetMmoPackMethod(clSource.eGetMmoPackMethod());
    m_pclDesc = pclDesc;
    _vxAddItemsDst(_vnGetRoutingSize());
    m_pclDesc->SetType(eDATATYPE::ServerMemory);
    // Comes after the items are added, since the default record is made from them.
    m_pclDesc->xCreateDefaultRecord();
}

uint32_t CSnapShotFactoryVXClient::_vnGetRoutingSize() {
    // The server's records hold what it routes by before the first item: the same bytes are kept here.
    if (!m_pclServerDesc) return 0;
    // Starts from the whole record size and falls to the lowest offset of a plain item: with a
    // record of 40 bytes and items at 8 and 12, the result is 8. If there is no plain item, it
    // stays at 40.
    uint32_t nFirst = m_pclServerDesc->nGetDiskRecordSize();
    for (uint32_t i = 0; i < m_pclServerDesc->nGetNumItems(); ++i) {
        const CItem* pclItem = m_pclServerDesc->pclGetItem(i);
        if (pclItem && !pclItem->bIsComposedKey()) nFirst = std::min(nFirst, pclItem->nGetOffset());
    }
    return nFirst;
}

// Both sources share one running offset, so the second file's items follow the first's: if those
// end at 24, the next one is placed from 24.
void CSnapShotFactoryVXClient::_vxAddItemsDst(uint32_t nOffset) {
    _xAddItemsSrc(&nOffset, m_pclSourceDesc.get(), m_tabNames);
    if (m_bJoin) _xAddItemsSrc(&nOffset, m_pclSecondDesc.get(), m_tabSecondNames);
}

void CSnapShotFactoryVXClient::_xAddItemsSrc(uint32_t* pnOffset, CTableDesc* pclSource,
                                             const CTSimpleArray<char*>& clNames) {
    // A listed name that the source does not have stops the build with an error that names it.
    const auto fnItem = [&](const char* pszName) -> const CItem& {
        const CItem* pclItem = pclSource->pclGetItem(pszName);
        if (!pclItem) xThrowError(family::ItemList, 10, err::ListedItemUnknown, pszName);
        return *pclItem;
    };
    // The second file's items are known here by their file's name, "_" and their own, as renamed or as a second name.
    const bool bSecond = m_bJoin && pclSource == m_pclSecondDesc.get();
    // Finds the built counterpart of a component of a copied item. For the second file a plain
    // name could reach an item of the first, so the prefixed one is used; _vxbAddItemDstJoin
    // provides it by renaming or by alias.
    const auto fnItemDst = [&](const CItem& clComponent) -> CItem* {
        if (!bSecond) return m_pclDesc->pclGetItem(clComponent.pszGetName());
        char* pszPrefixed = nullptr;
        CItem::xPrefixName(&pszPrefixed, clComponent.pszGetName(), m_sSecondSource.pszGet());
        const CHeapPtr<char> pszOwned(pszPrefixed);
        return m_pclDesc->pclGetItem(pszOwned.get());
    };
    for (const char* pszName : _xCompleteSrcItemNameList(clNames, fnItem)) {
        CRef<CItem> pclItem = _xpclSnapShot_GetItemCopy(fnItem(pszName), *pnOffset, fnItemDst);
        // The offset moves only for an item that was added and takes room of its own. One placed
        // at 8 with 20 bytes sends the next to 28; a refused item or a composed key leaves no gap.
        if (_vxbAddItemDstJoin(pclItem.get(), pclSource) && !pclItem->bIsComposedKey())
            *pnOffset = pclItem->nGetOffset() + pclItem->nGetTotalSize();
    }
}

bool CSnapShotFactoryVXClient::_vxbAddItemDstJoin(CItem* pclItem, CTableDesc* pclSource) {
    const bool bSecond = m_bJoin && pclSource == m_pclSecondDesc.get();
    if (!bSecond) return CSnapShotFactory::_vxbAddItemDst(pclItem, nullptr);
    const char* pszFile = m_sSecondSource.pszGet();
    // Say the second file is ORD, joined on ID to CUSTID of the first. ID is not stored again:
    // CUSTID gains the alias ORD_ID.
    if (STR_nCmpLogiqueAnsiFast(pclItem->pszGetName(), m_sSecondItem.pszGet()) == 0) {
        // The first join item holds the value of both: it answers to the names of the second one too.
        if (m_pclDesc->pclGetItem(m_sFirstItem.pszGet())) {
            char* pszPrefixed = nullptr;
            CItem::xPrefixName(&pszPrefixed, pclItem->pszGetName(), pszFile);
            const CHeapPtr<char> pszOwned(pszPrefixed);
            m_pclDesc->xSetAlias(m_sFirstItem.pszGet(), pszOwned.get());
            // The bare second name becomes an alias only if it differs from the first and nothing
            // answers to it yet, so an item of the first file called ID keeps its name.
            if (STR_nCmpLogiqueAnsiFast(m_sFirstItem.pszGet(), m_sSecondItem.pszGet()) != 0 &&
                !m_pclDesc->pclGetItem(m_sSecondItem.pszGet()))
                m_pclDesc->xSetAlias(m_sFirstItem.pszGet(), m_sSecondItem.pszGet());
        }
        // False also tells _xAddItemsSrc not to advance the offset.
        return false;
    }
    // With NAME in both files, the second one is stored as ORD_NAME and needs no alias. Without a
    // clash it keeps NAME and gets ORD_NAME as an alias, set only after the add succeeds.
    if (m_pclDesc->pclGetItem(pclItem->pszGetName())) {
        pclItem->xPrefixName(pszFile);
        pclItem->xSetGUID("");
        return CSnapShotFactory::_vxbAddItemDst(pclItem, nullptr);
    }
    if (!CSnapShotFactory::_vxbAddItemDst(pclItem, nullptr)) return false;
    _xSetItemAlias(*pclItem, pszFile);
    return true;
}

void CSnapShotFactoryVXClient::_xSetItemAlias(const CItem& clItem, const char* pszFile) {
    char* pszPrefixed = nullptr;
    CItem::xPrefixName(&pszPrefixed, clItem.pszGetName(), pszFile);
    const CHeapPtr<char> pszOwned(pszPrefixed);
    m_pclDesc->xSetAlias(clItem.pszGetName(), pszOwned.get());
}

void CSnapShotFactoryVXClient::__xCheckLayout() const {
    if (!m_pclServerDesc) return;
    // The comparison goes by name from the local items, in both offset and total size: an item at
    // 8 here and at 12 on the server is refused, as is one the server does not know.
    for (uint32_t i = 0; i < m_pclDesc->nGetNumItems(); ++i) {
        const CItem* pclItem = m_pclDesc->pclGetItem(i);
        if (!pclItem || pclItem->bIsComposedKey()) continue;
        const CItem* pclServer = m_pclServerDesc->pclGetItem(pclItem->pszGetName());
        if (!pclServer || pclServer->nGetOffset() != pclItem->nGetOffset() ||
            pclServer->nGetTotalSize() != pclItem->nGetTotalSize())
            xThrowInvalidMessage(m_pclSession->pszGetSourceName());
    }
}

void CSnapShotFactoryVXClient::_vxInitSSTable(CNAVXConnectionDescription* pclConnection,
                                              CSerialiseClientServeur* pclReply) {
    CTable* pclTable = m_pclManager->xpclCreateNewTable(m_pclDesc->pszGetLogicalName(), eDATATYPE::ServerMemory);
    // The table is no shared one: its only references are the result set's, and this one until the factory ends.
    gpclVXManager->AddRefVXManager(pclTable);
    m_pclTable = pclTable;
    // The table must be initialised with the description before the counters are loaded into it.
    pclTable->xInit(m_pclManager, m_pclDesc.get(), pclConnection,
                    m_pclManager->xpclGetDataAccessParameters(m_pclDesc->pszGetLogicalName(), nullptr, true, true),
                    nullptr);
    CRZBuffer& clCounters = *pclReply->pclGetRZBufferPartie(CountersPart, true);
    // The leading byte is consumed by this test, so bDeserializeInfos starts just after it.
    if (clCounters.Read<uint8_t>() != CTableMemory::CountersTag) xThrowInvalidMessage(m_pclSession->pszGetSourceName());
    if (auto* pclMemory = dynamic_cast<CTableMemory*>(pclTable)) pclMemory->bDeserializeInfos(&clCounters, 0);
}

CSnapShot* CSnapShotFactoryVXClient::_vxpclGetSnapShot() {
    auto* pclAccess = static_cast<CSnapShotVXClient*>(m_pclManager->__xpclAllocateDataAccess(
        m_sName.pszGet(), m_pclTable, m_pclDesc.get(), m_pclManager->pclGetContext(), eDATAACCESSTYPE::ServerSnapShot,
        0, m_pclSession));
    pclAccess->xSetTableSrc(m_sSource.pszGet());
    pclAccess->SetJoin(m_bJoin);
    // The number is 0 except for a query. DeserializeSnapShotAfterInit later stores the one that
    // the state part carries.
    pclAccess->SetDataAccessServer(m_dwAccess);
    pclAccess->SetRoutingSize(0);
    return pclAccess;
}
