#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "access/StatusTable.h"
#include "base/HashTableBounce.h"
#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "base/TString.h"
#include "storage/HashTrigger.h"

class CAny;
class CNAVXConnection;
class CNAVXConnectionDescription;
class CRZBuffer;
class CStatusItem;
class CTriggerList;
class CVXClient;
class IAppelMethode;

/// The name that stands for every item, or every table.
constexpr bool bIsAllName(const char* pszName) {
    return pszName && pszName[0] == '*' && pszName[1] == '\0';
}

/// The kinds of error that a program can have assisted, as bits.
namespace errorkind {
inline constexpr uint32_t Lock = 1;
inline constexpr uint32_t Modification = 2;
inline constexpr uint32_t Duplicates = 4;
inline constexpr uint32_t Integrity = 8;
inline constexpr uint32_t Password = 16;
inline constexpr uint32_t All = 32;    ///< the context expands it
inline constexpr uint32_t Other = 64;  ///< never assisted
inline constexpr uint32_t Reindex = 128;
inline constexpr uint32_t ValueRequired = 256;
inline constexpr uint32_t DatabaseAccess = 512;
inline constexpr uint32_t Disconnection = 1024;
}  // namespace errorkind

enum class eONERRORTYPE : int32_t { Window = 0, Procedure = 1, NoAssistance = 2, Page = 3 };

/// What answers one kind of error.
struct _stONERRORDEF {
    _stONERRORDEF(eONERRORTYPE eHandlerType, const char* pszName, IAppelMethode* piCall);
    _stONERRORDEF(const _stONERRORDEF&) = delete;
    _stONERRORDEF& operator=(const _stONERRORDEF&) = delete;
    ~_stONERRORDEF();

    const eONERRORTYPE eType;
    const CTString clName;
    IAppelMethode* const piMethod;  ///< counted; may be null
};

/// The other kinds are a server's.
enum class eDISTANTACCESS : int32_t { None = 1 };

/// What a server is told of a parameter set.
enum class eUpdateDataAccessParameter : int32_t {
    Abbreviation = 0,
    Password = 1,
    Empty = 2,
    Directory = 3,
    ItemStatus = 4,  ///< text: the item; values: the setting and its value
    JournalInfo = 5,
    Location = 6,
    PhysicalName = 7,
    LockMode = 8,
    LockMethod = 9,
    All = 10,
    Journal = 11,      ///< first value
    Transaction = 12,  ///< first value
    Status = 13,       ///< values: the setting and its value
};

/// The parameters of one table in one context, shared by its accesses to that table; those named "*" are the model of
/// the others. Used under the context's command lock. A text that is not set reads as null, and an empty one unsets
/// it. A change made with `bPush` is sent to the table's server, if it has one, and that may throw.
class CDataAccessParameters : public CRZUnknown {
public:
    /// The first byte of the client/server form.
    static constexpr uint8_t Tag = 24;

    CDataAccessParameters(CContext* pclContext, const char* pszTable, const char* pszAbbreviation = nullptr,
                          const CDataAccessParameters* pclModel = nullptr);
    CDataAccessParameters(const CDataAccessParameters&) = delete;
    CDataAccessParameters& operator=(const CDataAccessParameters&) = delete;
    ~CDataAccessParameters() override;

    virtual void vxCopyContext(CContext* pclContext, CDataAccessParameters* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CDataAccessParameters* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                    ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Reads what follows the tag. Throws on a buffer that is too short.
    virtual bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, void* pData = nullptr);
    virtual bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions);

    /// Pushes nothing.
    void xCopy(const CDataAccessParameters* pclSource, bool bCopyNames);

    // ---- Names and places

    /// Moves the text that pszGetTableName gave.
    void xSetTableName(const char* pszTable);
    const char* pszGetTableName() const { return m_clTableName.pszGet(); }
    /// Keeps two characters. Pushed.
    void xSetTableAbbreviation(const char* pszAbbreviation);
    /// The same, without telling a server.
    void SetAbbreviation(const char* pszAbbreviation) { __SetAbbreviation(pszAbbreviation); }
    /// Empty when there is none.
    const char* pszGetTableAbbreviation() const { return m_szAbbreviation; }

    /// A change of case alone is stored, and not pushed.
    void xSetPassword(const char* pszPassword, bool bUserDefined, bool bPush);
    const char* pszGetPassword() const { return pszOrNull(m_clPassword); }
    bool bUserDefinedPassword() const { return m_bUserDefinedPassword; }
    void SynchronizePasswordWithServer(CNAVXConnection* pclConnection);

    /// Stored with backslashes.
    void xSetDirectory(const char* pszDirectory, bool bPush);
    /// That of a local connection, unless another has been set since.
    const char* pszGetDirectory() const;
    /// Pushed.
    void xSetPhysicalName(const char* pszName);
    const char* pszGetPhysicalName() const { return pszOrNull(m_clPhysicalName); }

    /// The values stay the set's.
    uint32_t eGetLocation(uint32_t* pnValues = nullptr, const CAny** ppclValues = nullptr) const;
    void xSetLocation(uint32_t dwKind, uint32_t nValues, const CAny* pclValues);

    /// Without a reference; null when there is none. With `bLookUp`, asks the table manager when none is kept.
    CNAVXConnectionDescription* xpclGetConnectionDescription(bool bLookUp);
    void xSetConnection(CNAVXConnectionDescription* pclConnection);

    void SetDistantAccess(eDISTANTACCESS eKind, const char* pszText1, const char* pszText2, const char* pszText3,
                          int32_t nValue, int32_t nPort);
    eDISTANTACCESS eGetDistantAccess() const { return m_eDistantAccess; }

    // ---- Journal

    void xSetPathJNL(const char* pszJournal, const char* pszOperations, const char* pszBackup);
    const char* pszGetPathJNL() const { return pszOrNull(m_clPathJNL); }
    const char* pszGetPathOP() const { return pszOrNull(m_clPathOP); }
    const char* pszGetLogBackupPath() const { return pszOrNull(m_clLogBackupPath); }
    /// Pushed.
    void xSetJournalInfo(const char* pszInfo);
    const char* pszGetJournalInfo() const { return pszOrNull(m_clJournalInfo); }

    // ---- Settings. A setter returns the former value.

    /// A change is pushed.
    _eVMODE SetLockMode(_eVMODE eMode);
    _eVLOCKMETHOD SetLockMethode(_eVLOCKMETHOD eMethod);
    _eVMODE eGetLockMode() const { return m_eLockMode; }
    _eVLOCKMETHOD eGetLockMethod() const { return m_eLockMethod; }

    /// For one item, or with "*" for the table and all its items.
    int32_t xnSetStatus(const char* pszItem, eSTATUS eStatus, int32_t nValue, bool bPush);
    int32_t nGetStatus(const char* pszItem, eSTATUS eStatus) const;
    /// For the table alone.
    int32_t nSetStatus(eSTATUS eStatus, int32_t nValue, bool bPush);
    int32_t nGetStatus(eSTATUS eStatus) const { return m_clStatus.nGetStatus(eStatus); }
    int32_t nGetSecurity() const { return nGetStatus(eSTATUS::Security); }
    bool bGetTransaction() const { return nGetStatus(eSTATUS::Transaction) != 0; }

    /// With `bKeep`, the set's own status item, made if need be. Without, a new one that nobody holds yet, with the
    /// settings of the set's if it has one. `pbCreated` may be null.
    CStatusItem* xpclGetStatusItem(const char* pszItem, bool bUnused, bool bKeep, bool* pbCreated);
    /// The set's own status item; null when it has none.
    CStatusItem* pclFindStatusItem(const char* pszItem) const;

    // ---- Error handlers and triggers

    /// Sets the handler of each errorkind:: bit; a null name removes them.
    void xVSurErreur(uint32_t dwKinds, eONERRORTYPE eType, const char* pszName, IAppelMethode* piMethod);
    /// Null when that one kind has no handler. Valid until the handlers change.
    void GetOnErrorCall(uint32_t dwKind, const _stONERRORDEF** ppstHandler) const;

    void xAddTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition, const char* pszProcedure, CContext* pclContext);
    void xDeleteTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xDeActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xActivateTrigger(uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    /// True when one ran.
    bool xbExecuteTrigger(CContext* pclContext, uint32_t nCommand, CTriggerE::ePOSITION ePosition);
    void xVListeTrigger(CTString* pclList);

    // ---- Servers

    /// False from a change that no server took until the next that one takes.
    bool bIsSynchroCS() const { return m_bSynchronised; }
    /// To the table's server when it is connected; for "*", to every connected server.
    void UpdateServer(eUpdateDataAccessParameter eUpdate, const char* pszText = nullptr, int32_t nValue1 = 0,
                      int32_t nValue2 = 0);
    void _UpdateServerSend(eUpdateDataAccessParameter eUpdate, CNAVXConnection* pclConnection,
                           const char* pszText = nullptr, int32_t nValue1 = 0, int32_t nValue2 = 0);

private:
    static constexpr int NumErrorKinds = 9;

    static const char* pszOrNull(const CTString& clText) { return clText.bEstVide() ? nullptr : clText.pszGet(); }
    static int32_t __nSetStatus(CStatusItem* pclItem, eSTATUS eStatus, int32_t nValue);
    static int32_t __nGetStatus(CStatusItem* pclItem, eSTATUS eStatus);

    void __SetAbbreviation(const char* pszAbbreviation);
    void __xKeepStatusItem(CStatusItem* pclItem);
    void __xFreeStatusItems();
    void __xCopyValues(const CDataAccessParameters& clSource);
    void __xWriteUpdate(CRZBuffer* pclPart, CVXClient* pclClient, eUpdateDataAccessParameter eUpdate,
                        const char* pszText, int32_t nValue1, int32_t nValue2);

    CTString m_clTableName;
    char m_szAbbreviation[3] = {};
    std::array<std::unique_ptr<_stONERRORDEF>, NumErrorKinds> m_apstHandlers;
    CTString m_clPassword;
    CStatusTable m_clStatus;
    _eVMODE m_eLockMode;
    _eVLOCKMETHOD m_eLockMethod = _eVLOCKMETHOD::Direct;
    CHashTableBounce m_clStatusItems;  ///< CStatusItem by item name, counted
    bool m_bUserDefinedPassword = false;
    CTString m_clDirectory;
    CTString m_clPhysicalName;
    CRef<CNAVXConnectionDescription> m_pclConnection;
    bool m_bServerFlag = false;  ///< only a server sets it
    eDISTANTACCESS m_eDistantAccess = eDISTANTACCESS::None;
    std::array<CTString, 3> m_aclDistantTexts;
    int32_t m_nDistantPort = 5001;
    int32_t m_nDistantValue = 0;
    CTString m_clPathJNL;
    CTString m_clPathOP;
    CTString m_clLogBackupPath;
    CTString m_clJournalInfo;
    std::unique_ptr<CTriggerList> m_pclTriggers;
    uint32_t m_dwLocationKind = 1;
    std::vector<CAny> m_aclLocationValues;
    bool m_bSynchronised = true;
    bool m_bDirectorySet = false;
    CContext* m_pclContext;
};
