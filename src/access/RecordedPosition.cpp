// What a saved position does with its data access, in another context and on a server.
#include "items/RecordedPosition.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "access/DataAccess.h"
#include "access/FilterProperty.h"
#include "access/QueryRecCount.h"
#include "base/RZBuffer.h"
#include "client/Handles.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "host/SQLFilter.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/CopyContext.h"

namespace {

// The fields of the client/server form before and after the generic data.
constexpr uint32_t LeadingFieldsSize = 32;
// The leading 32 bytes are three references (12), the record number (8), then the filter flag,
// filter position and data size (12). The trailing 20 are the copy count, two item references,
// server position and bound, 4 bytes each. The optional validity byte is counted apart.
constexpr uint32_t TrailingFieldsSize = 20;

// The flag came with the same version of the server as the record counts of queries.
bool bSendsValidFlag(const CVXClient* pclServer) {
    return pclServer && pclServer->bIsFoncSupported(eFONC_CS::QueryRecordCount);
}

// The pointer returned carries a reference of its own, because m_piFilter is a raw pointer.
// Whoever replaces or clears m_piFilter must call dwRelease on the former one.
ISQLFilter* piShare(ISQLFilter* piFilter) {
    return CRef<ISQLFilter>::Share(piFilter).pclDetach();
}

uint32_t dwGetItemReference(CItemData* pclItem) {
    return pclItem ? pclItem->dwGetReference() : handle::None;
}

/// False for a reference that this process has not given out.
template <class T>
bool bResolve(stHandleKind<T> stKind, const CVXClient* pclServer, uint32_t dwReference, T** ppclObject) {
    *ppclObject = dwReference == handle::None ? nullptr : CHandleUse(stKind, pclServer, dwReference).get();
    // None is a good answer that gives a null object; another reference must have led to an
    // object.
    return *ppclObject || dwReference == handle::None;
}

}  // namespace

void CRecordedPosition::SetDataAccess(CDataAccess* pclAccess, uint32_t dwOptions) {
    m_pclDataAccess = pclAccess;
    // The access has to be stored first, as SaveItemValues reads the records through
    // m_pclDataAccess.
    if (pclAccess && (dwOptions & positionopt::SaveItemValues)) SaveItemValues();
}

void CRecordedPosition::Deactivate() {
    m_pclDataAccess = nullptr;
    m_llRecNum = recnum::None;
    // The member is cleared before the release, so a second call finds null and releases nothing
    // twice.
    if (ISQLFilter* piFilter = std::exchange(m_piFilter, nullptr)) piFilter->dwRelease();
}

bool CRecordedPosition::vbOnSameRecord(CRecordedPosition* pclOther) {
    m_bValid = true;
    CDataAccess* pclOtherAccess = pclOther->m_pclDataAccess;
    // Compares source type, name and record number rather than the access pointers, so two
    // separate accesses to the same source match when they stand on the same record. Without an
    // access on both sides the answer is false.
    return m_pclDataAccess && pclOtherAccess && m_pclDataAccess->eGetSourceType() == pclOtherAccess->eGetSourceType() &&
           std::strcmp(m_pclDataAccess->pszGetNAME(), pclOtherAccess->pszGetNAME()) == 0 &&
           m_llRecNum == pclOther->m_llRecNum;
}

// ---- Item values

void CRecordedPosition::SaveItemValues() {
    // Both are emptied first, so that a clone that throws cannot leave values of an earlier save
    // behind. If only the second clone throws, the current record stays saved and the original one
    // is null.
    m_pclSavedCurrentRecord.Reset();
    m_pclSavedOriginalRecord.Reset();
    const auto xpclClone = [](const CRecord* pclRecord) {
        return CRef<CRecord>::Share(pclRecord ? pclRecord->vxpclGetClone(recordclone::All) : nullptr);
    };
    try {
        m_pclSavedCurrentRecord = xpclClone(m_pclDataAccess->pclGetCurrentRecord());
        m_pclSavedOriginalRecord = xpclClone(m_pclDataAccess->pclGetOriginalRecord());
    } catch (...) {
        // The position is still good: a return reads the record again instead.
    }
}

void CRecordedPosition::RestoreRecords() {
    if (!m_pclDataAccess) return;
    // A record is restored only when both the access and this position have one. The current
    // record gets back its memos and values, the original one everything.
    if (CRecord* pclCurrent = m_pclDataAccess->pclGetCurrentRecord(); pclCurrent && m_pclSavedCurrentRecord)
        pclCurrent->vxClone(m_pclSavedCurrentRecord.get(), recordclone::Memos | recordclone::Values);
    if (CRecord* pclOriginal = m_pclDataAccess->pclGetOriginalRecord(); pclOriginal && m_pclSavedOriginalRecord)
        pclOriginal->vxClone(m_pclSavedOriginalRecord.get(), recordclone::All);
}

// ---- The filter

void CRecordedPosition::SaveFilter(ISQLFilter* piFilter, int32_t nCurrentBound, CQueryRecCount* pclRecCount) {
    if (piFilter) {
        // The position number belongs to the former filter, so it must be given back before
        // m_piFilter changes.
        xFreeFilterPosition();
        if (ISQLFilter* piFormer = std::exchange(m_piFilter, piShare(piFilter))) piFormer->dwRelease();
        m_nFilterPosition = piFilter->xnSavePosition();
        m_nCurrentBound = nCurrentBound;
        m_pclRecCount = CRef<CQueryRecCount>::Share(pclRecCount);
    }
    // Reached without a filter too: the filter saved earlier then stays, and only the activity
    // flag and the filter property are refreshed. The data access must be set by now.
    m_bFilterWasActive = m_pclDataAccess->bActiveISQLFilter();
    SetFilterProperty();
}

void CRecordedPosition::xRestoreFilter(uint32_t dwOptions) {
    CDataAccess& clAccess = *m_pclDataAccess;
    // The filter is set again only if the access has another one; a null saved filter is passed on
    // as well.
    if (clAccess.piGetFilter() != m_piFilter) clAccess.vxSetFilter(m_piFilter, false, true);
    if (m_piFilter) {
        // Copies use the same position number, so it is given up only when no copy exists and the
        // caller did not ask to keep it. The number then becomes -1, and a later
        // xFreeFilterPosition has nothing left to free.
        const bool bKeep = (dwOptions & positionopt::Keep) || bCopyExist();
        if (m_nFilterPosition >= 0) m_piFilter->xRestorePosition(m_nFilterPosition, !bKeep);
        if (!bKeep) m_nFilterPosition = -1;
        if ((dwOptions & posopt::Internal) && !(dwOptions & posopt::RestoreFilter))
            m_piFilter->xActivateItem(m_piFilter->pszGetParseItem(), true);
        clAccess.SetCurrentBound(m_nCurrentBound);
        clAccess.SetQueryRecCount(m_pclRecCount.get());
    }
    // Activation comes after the filter, its position and its bound are back in place.
    if (m_bFilterWasActive) clAccess.ActivateISQLFilter();
    RestaureFilterProperty();
}

void CRecordedPosition::xFreeFilterPosition() {
    // While copies exist the number is left alone, since they still use it. The exchange to -1
    // makes a repeated call harmless.
    if (m_piFilter && !bCopyExist() && m_nFilterPosition >= 0)
        m_piFilter->FreePosition(std::exchange(m_nFilterPosition, -1));
}

bool CRecordedPosition::bSameActiveFilter() const {
    return m_bFilterWasActive && m_pclDataAccess && m_pclDataAccess->piGetFilter() == m_piFilter;
}

void CRecordedPosition::SetFilterProperty() {
    m_pclFilterProperty = CRef<CFilterProperty>::Share(m_pclDataAccess->pclGetFilterProperty());
}

void CRecordedPosition::RestaureFilterProperty() {
    m_pclDataAccess->SetFilterProperty(m_pclFilterProperty.get());
}

// ---- Generic data

void CRecordedPosition::xSetGenericDatas(const void* pData, uint32_t nSize) {
    // The buffer grows but does not shrink: 4 bytes written over 10 replace the first 4 and keep
    // the other 6. A size of 0 changes nothing, and pData may then be null.
    if (nSize > m_abyGenericData.size()) m_abyGenericData.resize(nSize);
    if (nSize != 0) std::memmove(m_abyGenericData.data(), pData, nSize);
}

void CRecordedPosition::GetGenericDatas(void* pTarget, uint32_t nSize) const {
    // Copies no more than the position holds; bytes of the target beyond that stay as they were.
    std::copy_n(m_abyGenericData.begin(), std::min(nSize, nGetGenericDatasSize()), static_cast<uint8_t*>(pTarget));
}

// ---- Copies

void CRecordedPosition::__xCopyValues(const CRecordedPosition& clSource) {
    // Plain values only. Pointers and server references are left to each caller, which treats them
    // in its own way. The filter position arrives as a bare number, so the caller must also make
    // it valid in the filter of this position.
    m_llRecNum = clSource.m_llRecNum;
    m_bFilterWasActive = clSource.m_bFilterWasActive;
    m_nFilterPosition = clSource.m_nFilterPosition;
    m_abyGenericData = clSource.m_abyGenericData;
    m_nCopyCount = clSource.m_nCopyCount;
    m_nServerPosition = clSource.m_nServerPosition;
    m_nCurrentBound = clSource.m_nCurrentBound;
    m_bValid = clSource.m_bValid;
}

void CRecordedPosition::_vxCopy(const CRecordedPosition* pclSource) {
    // Without this test, a copy onto itself would free its own filter position before reading it.
    if (pclSource == this) return;
    // Must run while m_piFilter and m_nFilterPosition still belong together, that is, before
    // either is overwritten.
    xFreeFilterPosition();
    if (ISQLFilter* piFormer = std::exchange(m_piFilter, piShare(pclSource->m_piFilter))) piFormer->dwRelease();
    m_nFilterPosition = -1;
    __xCopyValues(*pclSource);
    // Both positions now name the same place in the same filter, so that place needs one more
    // reference.
    if (m_piFilter && m_nFilterPosition >= 0) m_piFilter->AddRefPosition(m_nFilterPosition);
    m_pclDataAccess = pclSource->m_pclDataAccess;
    m_pclOriginalFilteredItem = pclSource->m_pclOriginalFilteredItem;
    m_pclFilteredItem = pclSource->m_pclFilteredItem;
    m_pclRecCount = pclSource->m_pclRecCount;
    m_pclFilterProperty = pclSource->m_pclFilterProperty;
    m_pclSavedCurrentRecord = pclSource->m_pclSavedCurrentRecord;
    m_pclSavedOriginalRecord = pclSource->m_pclSavedOriginalRecord;
}

void CRecordedPosition::vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                                      ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // Registered before anything else is copied, so the map already knows this copy while the
    // objects it points to are being copied.
    xRegisterCopy(pclMap, pclSource, this);
    __xCopyValues(*pclSource);
    const auto xpclCopy = [&](auto* pclObject) { return xpclCopyOf(pclObject, pclContext, pclMap, piInfo, dwOptions); };
    m_pclFilterProperty = CRef<CFilterProperty>::Share(xpclCopy(pclSource->m_pclFilterProperty.get()));
    m_pclSavedCurrentRecord = CRef<CRecord>::Share(xpclCopy(pclSource->m_pclSavedCurrentRecord.get()));
    m_pclSavedOriginalRecord = CRef<CRecord>::Share(xpclCopy(pclSource->m_pclSavedOriginalRecord.get()));
    m_pclDataAccess = xpclCopy(pclSource->m_pclDataAccess);
    if (ISQLFilter* piSourceFilter = pclSource->m_piFilter) {
        auto piFilter = CRef<ISQLFilter>::Share(piSourceFilter->vxpiCopyContext(pclMap, piInfo, dwOptions));
        // The number came over with the plain values; the new filter must receive the matching
        // position from the source filter under that number.
        if (m_nFilterPosition >= 0) piFilter->xCopyPosition(pclMap, piInfo, piSourceFilter, m_nFilterPosition);
        m_piFilter = piFilter.pclDetach();
    }
    m_pclFilteredItem = xpclCopy(pclSource->m_pclFilteredItem);
    m_pclOriginalFilteredItem = xpclCopy(pclSource->m_pclOriginalFilteredItem);
    m_pclRecCount = CRef<CQueryRecCount>::Share(xpclCopy(pclSource->m_pclRecCount.get()));
}

// ---- On a server

void CRecordedPosition::vGetInfoForServer(const CVXClient* pclServer, ICopyContextInfo* piInfo) {
    // The data access, the record count and, below, the filter are requested with a reference, and
    // these are the three that xAddPositionObjectRefToFreeOnServer later queues for release. The
    // two items are requested without one and are not queued there.
    for (const uint32_t dwReference : {m_stOnServer.dwDataAccess, m_stOnServer.dwRecCount})
        if (dwReference != handle::None) piInfo->AddRequestAndRef(pclServer, dwReference);
    for (const uint32_t dwReference : {m_stOnServer.dwFilteredItem, m_stOnServer.dwOriginalFilteredItem})
        if (dwReference != handle::None) piInfo->AddRequestNoRef(pclServer, dwReference);
    if (m_stOnServer.dwFilter == handle::None) return;
    piInfo->AddRequestAndRef(pclServer, m_stOnServer.dwFilter);
    // The saved place inside the filter is referenced besides the filter itself.
    piInfo->AddRefFilterPos(pclServer, m_stOnServer.dwFilter, m_nFilterPosition);
}

void CRecordedPosition::vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                                     CHashInfoCpyCtx* pclNewReferences) {
    __xCopyValues(*pclSource);
    // From here on the copy stands for objects on the server: it takes the source's references,
    // then exchanges each for the new one known for this server. No local access or filter is set.
    m_bServerOwned = true;
    m_stOnServer = pclSource->m_stOnServer;
    m_pclReferencesFrom = pclServer;
    for (uint32_t* pdwReference : {&m_stOnServer.dwDataAccess, &m_stOnServer.dwFilter, &m_stOnServer.dwRecCount,
                                   &m_stOnServer.dwFilteredItem, &m_stOnServer.dwOriginalFilteredItem})
        *pdwReference = pclNewReferences->dwGetNewReference(pclServer, *pdwReference);
}

void CRecordedPosition::xAddPositionObjectRefToFreeOnServer(CNAVXConnection* pclSession) {
    const auto xQueue = [&](uint32_t dwReference, eREFTYPE eKind, int32_t nPosition) {
        if (dwReference != handle::None)
            gpclCacheManager->xAddPositionObjectRefToFreeOnServer(pclSession, dwReference, eKind, nPosition, 1,
                                                                  m_pclReferencesFrom);
    };
    xQueue(m_stOnServer.dwDataAccess, eREFTYPE::Item, 0);
    xQueue(m_stOnServer.dwFilter, eREFTYPE::Filter, m_nFilterPosition);
    // The filter position was queued together with the filter, so it is forgotten here and cannot
    // be released a second time.
    if (m_stOnServer.dwFilter != handle::None) m_nFilterPosition = -1;
    xQueue(m_stOnServer.dwRecCount, eREFTYPE::Other, 0);
}

// Of the objects of this process only the item values are lent under a reference: the others are written as absent.
bool CRecordedPosition::bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t) const {
    // A position owned by the server sends back the references it received. Otherwise only the two
    // items get one, and the fields not named here keep their defaults.
    const stServerReferences stReferences =
        m_bServerOwned ? m_stOnServer
                       : stServerReferences{.dwOriginalFilteredItem = dwGetItemReference(m_pclOriginalFilteredItem),
                                            .dwFilteredItem = dwGetItemReference(m_pclFilteredItem)};
    CRZBuffer& clBuffer = *pclBuffer;
    clBuffer << stReferences.dwDataAccess << stReferences.dwFilter << stReferences.dwRecCount << m_llRecNum
             << uint32_t{m_bFilterWasActive} << m_nFilterPosition << nGetGenericDatasSize();
    if (!m_abyGenericData.empty()) clBuffer.Set(m_abyGenericData.data(), nGetGenericDatasSize());
    clBuffer << m_nCopyCount << stReferences.dwOriginalFilteredItem << stReferences.dwFilteredItem << m_nServerPosition
             << m_nCurrentBound;
    // The reader makes the same test on its server, so writer and reader must agree on whether
    // this last byte exists.
    if (bSendsValidFlag(pclServer)) clBuffer << uint8_t{m_bValid};
    return true;
}

bool CRecordedPosition::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void*) {
    CRZBuffer& clBuffer = *pclBuffer;
    // The fixed part is checked as a whole before the old state is touched; a buffer that is too
    // short here changes nothing.
    if (clBuffer.bEndOfBuffer(LeadingFieldsSize)) return false;
    xFreeFilterPosition();
    if (ISQLFilter* piFormer = std::exchange(m_piFilter, nullptr)) piFormer->dwRelease();
    m_pclRecCount.Reset();

    stServerReferences stRead;
    clBuffer >> stRead.dwDataAccess >> stRead.dwFilter >> stRead.dwRecCount >> m_llRecNum;
    m_bFilterWasActive = clBuffer.Read<uint32_t>();
    clBuffer >> m_nFilterPosition;
    const auto nSize = clBuffer.Read<uint32_t>();
    const bool bValidFlag = bSendsValidFlag(pclServer);
    // The sum is made in 64 bits so that a huge size cannot wrap: 4294967295 + 20 would give 19 in
    // 32 bits and pass the test. A failure here comes after the filter was dropped and the leading
    // fields were read.
    if (clBuffer.bEndOfBuffer(uint64_t{nSize} + TrailingFieldsSize + bValidFlag)) return false;
    const uint8_t* pbyData = clBuffer.xpbyTake(nSize);
    m_abyGenericData.assign(pbyData, pbyData + nSize);
    clBuffer >> m_nCopyCount >> stRead.dwOriginalFilteredItem >> stRead.dwFilteredItem >> m_nServerPosition >>
        m_nCurrentBound;
    if (bValidFlag) m_bValid = clBuffer.Read<uint8_t>();

    // With ServerOwned the references are kept as numbers, along with the server they belong to.
    // Otherwise they are cleared, and the numbers read are resolved to objects of this process
    // below.
    m_bServerOwned = dwOptions & positionopt::ServerOwned;
    m_stOnServer = m_bServerOwned ? stRead : stServerReferences{};
    m_pclReferencesFrom = m_bServerOwned ? pclServer : nullptr;
    if (m_bServerOwned) return true;
    // A filter or record count reference is refused here, just as bSerializeCS writes none for
    // local objects. The tests run in order, so a failure leaves the later pointers unchanged.
    return stRead.dwFilter == handle::None && stRead.dwRecCount == handle::None &&
           bResolve(handle::DataAccess, pclServer, stRead.dwDataAccess, &m_pclDataAccess) &&
           bResolve(handle::ItemData, nullptr, stRead.dwOriginalFilteredItem, &m_pclOriginalFilteredItem) &&
           bResolve(handle::ItemData, nullptr, stRead.dwFilteredItem, &m_pclFilteredItem);
}
