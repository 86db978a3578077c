/*
 * Holds what is needed to put a data access back where it stood: a record number, a counted filter
 * with a position number in it, and references to a record count and saved records. Derived
 * classes give their type and their members, and a simple position answers as a group of one.
 * Separate virtual methods copy a position, carry it into another context, or write it to and read
 * it from a buffer for a server. The number of further registrations decides at destruction
 * whether the filter position is freed.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "storage/Options.h"

class CContext;
class CDataAccess;
class CFilterProperty;
class CHashInfoCpyCtx;
class CHashTableBounce;
class CItemData;
class CNAVXConnection;
class CQueryRecCount;
class CRZBuffer;
class CRecord;
class CVXClient;
class ICopyContextInfo;
class ISQLFilter;

enum class ePOSITIONTYPE : int32_t {
    List = 0,
    Item = 1,  ///< CLastItem and CLastItemKeyBTree
    Query = 2,
    Cartesian = 3,
    Union = 4,
    KeyMemory = 5,
    Server = 6,
};

namespace positionopt {
// Saving and restoring
inline constexpr uint32_t SaveItemValues = 0x1;
// The options are separate bits, joined with |: SaveItemValues | Keep gives 0x3.
inline constexpr uint32_t Keep = 0x2;
// The client/server form
inline constexpr uint32_t ItemReference = 0x10;  ///< names the item value in place of the server's position
inline constexpr uint32_t ServerOwned = 0x20;
inline constexpr uint32_t KeepFilterFlags = 0x200;
}  // namespace positionopt

/// The saved position of a data access, with the state of its filter. It is declared here because browse positions
/// derive from it; its operations belong to the access layer. It has no lock of its own.
class CRecordedPosition : public CRZUnknown {
public:
    CRecordedPosition();
    // A memberwise copy would hold m_piFilter without a reference of its own, and both destructors
    // would then release it and could free the same filter position. Copies go through the virtual
    // copy methods below.
    CRecordedPosition(const CRecordedPosition&) = delete;
    CRecordedPosition& operator=(const CRecordedPosition&) = delete;
    // Defined in the source file, which includes the full types of the CRef members; here they are
    // only declared.
    ~CRecordedPosition() override;

    virtual ePOSITIONTYPE veGetType() const = 0;
    virtual const void* pGetValue() const { return nullptr; }
    virtual void Deactivate();
    virtual void vUnvalidate() {}
    // The base answer is constant and does not look at m_bValid.
    virtual bool vbValid() const { return true; }
    // Drops the record number but leaves m_bValid as it is, whereas SetCurrentRecordRecNum sets
    // both.
    virtual void vSetVEndehors() { m_llRecNum = recnum::None; }
    virtual void vForgetSearch() {}
    // A position is seen as a list of members, so that callers can treat a single one and a group
    // alike.
    virtual void xAdd(CRecordedPosition* pclMember) = 0;
    virtual int32_t nGetNumPosition() const = 0;
    virtual CRecordedPosition* pclGetPosition(int32_t nIndex) = 0;
    virtual bool vbOnSameRecord(CRecordedPosition* pclOther);
    virtual bool vbParsingKeepFilter(bool /*bSecond*/) const { return false; }
    virtual void _vxCopy(const CRecordedPosition* pclSource);
    virtual void vxCopyContext(CContext* pclContext, CRecordedPosition* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// A copy holds no reference yet, here and in vxpclGetCopyServer.
    virtual CRecordedPosition* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) {
        return nullptr;
    }
    virtual void vxPatchCopyContext(CHashTableBounce*, CHashInfoCpyCtx*, bool /*bRegistered*/) {}
    virtual void vGetInfoForServer(const CVXClient* pclServer, ICopyContextInfo* piInfo);
    virtual void vxCopyServer(const CVXClient* pclServer, CRecordedPosition* pclSource,
                              CHashInfoCpyCtx* pclNewReferences);
    virtual CRecordedPosition* vxpclGetCopyServer(const CVXClient*, CHashInfoCpyCtx*) { return nullptr; }
    virtual bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions, void* pExtra = nullptr);
    virtual bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclServer, uint32_t dwOptions) const;

    CDataAccess* pclGetDataAccess() const { return m_pclDataAccess; }
    // The pointer alone decides, so this says nothing about whether a record number is set.
    bool bActivated() const { return m_pclDataAccess != nullptr; }
    /// Takes positionopt::SaveItemValues.
    void SetDataAccess(CDataAccess* pclAccess, uint32_t dwOptions);
    int64_t llGetRecNum() const { return m_llRecNum; }
    void SetCurrentRecordRecNum(int64_t llRecord) {
        m_llRecNum = llRecord;
        m_bValid = true;
    }

    void SaveItemValues();
    bool bItemValuesSaved() const { return static_cast<bool>(m_pclSavedCurrentRecord); }
    void RestoreRecords();

    void SaveFilter(ISQLFilter* piFilter, int32_t nCurrentBound, CQueryRecCount* pclRecCount);
    void xRestoreFilter(uint32_t dwOptions);
    void xFreeFilterPosition();
    bool bSameActiveFilter() const;
    void SetFilterProperty();
    void RestaureFilterProperty();
    // Both pointers are kept as given, with no reference taken, so the items must outlive their
    // use through GetFilterItemData.
    void SetFilterItemData(CItemData* pclOriginal, CItemData* pclFiltered) {
        m_pclOriginalFilteredItem = pclOriginal;
        m_pclFilteredItem = pclFiltered;
    }
    // Both targets are written without a test, so neither may be null.
    void GetFilterItemData(CItemData** ppclOriginal, CItemData** ppclFiltered) const {
        *ppclOriginal = m_pclOriginalFilteredItem;
        *ppclFiltered = m_pclFilteredItem;
    }

    // The further identifiers under which this object is registered.
    void IncreaseCopy() { ++m_nCopyCount; }
    // Stops at 0: after two calls of IncreaseCopy it returns 1, then 0, then 0 again. The
    // destructor compares the count with 0, so a negative one would keep the filter position from
    // being freed.
    int32_t DecreaseCopy() { return m_nCopyCount > 0 ? --m_nCopyCount : 0; }
    bool bCopyExist() const { return m_nCopyCount > 0; }

    void xSetGenericDatas(const void* pData, uint32_t nSize);
    void GetGenericDatas(void* pTarget, uint32_t nSize) const;
    // data() of an empty vector need not be null, so the empty case is turned into null here. A
    // later change of the vector can invalidate the pointer.
    const void* pclGetGenericDatas() const { return m_abyGenericData.empty() ? nullptr : m_abyGenericData.data(); }
    uint32_t nGetGenericDatasSize() const { return static_cast<uint32_t>(m_abyGenericData.size()); }

    void SetNewRecordFlag(bool bNew) { m_bNewRecord = bNew; }
    bool bGetNewRecordFlag() const { return m_bNewRecord; }
    void SetRPCServerPosition(int32_t nPosition) { m_nServerPosition = nPosition; }
    int32_t nGetRPCServerPosition() const { return m_nServerPosition; }
    void xAddPositionObjectRefToFreeOnServer(CNAVXConnection* pclSession);

protected:
    /// What a server-owned position holds in place of its objects.
    struct stServerReferences {
        uint32_t dwDataAccess = 0;
        uint32_t dwFilter = 0;
        uint32_t dwRecCount = 0;
        uint32_t dwOriginalFilteredItem = 0;
        uint32_t dwFilteredItem = 0;
    };

    // Not counted: the destructor does not release it.
    CDataAccess* m_pclDataAccess = nullptr;
    int64_t m_llRecNum = recnum::None;
    ISQLFilter* m_piFilter = nullptr;  ///< counted
    bool m_bFilterWasActive = false;
    // A position number within m_piFilter. -1 means none, and the destructor frees only values
    // from 0 up.
    int32_t m_nFilterPosition = -1;
    std::vector<uint8_t> m_abyGenericData;
    int32_t m_nCopyCount = 0;
    CItemData* m_pclOriginalFilteredItem = nullptr;
    CItemData* m_pclFilteredItem = nullptr;
    int32_t m_nServerPosition = -1;
    int32_t m_nCurrentBound = 0;
    CRef<CQueryRecCount> m_pclRecCount;
    bool m_bValid = true;
    bool m_bServerOwned = false;
    CRef<CFilterProperty> m_pclFilterProperty;
    CRef<CRecord> m_pclSavedCurrentRecord;
    CRef<CRecord> m_pclSavedOriginalRecord;
    bool m_bNewRecord = false;
    stServerReferences m_stOnServer;
    /// The connection that gave m_stOnServer: its numbers mean nothing on any other.
    const CVXClient* m_pclReferencesFrom = nullptr;

private:
    void __xCopyValues(const CRecordedPosition& clSource);
};

/// A saved position whose only member is itself.
class CRecordedPositionSimple : public CRecordedPosition {
public:
    void xAdd(CRecordedPosition*) override {}
    int32_t nGetNumPosition() const override { return 1; }
    // The index is ignored: any value gives this object.
    CRecordedPosition* pclGetPosition(int32_t) override { return this; }

    using CRecordedPosition::vxCopyContext;
    // An overload, not an override, because its source has another type. The using line above
    // keeps the base form visible, which this declaration would otherwise hide. A call through a
    // CRecordedPosition pointer does not reach it.
    virtual void vxCopyContext(CContext* pclContext, CRecordedPositionSimple* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions) {
        // The qualified name is needed: an unqualified call would choose this overload again, as
        // it fits pclSource better, and would recurse without end.
        CRecordedPosition::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    }
};
