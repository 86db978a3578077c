#pragma once

#include <vector>

#include "base/DualRefCount.h"
#include "base/OptionalText.h"
#include "base/RZBuffer.h"
#include "base/TString.h"
#include "base/XStream.h"
#include "host/NAConnectionDescription.h"
#include "storage/Options.h"

class CAny;
class CContext;
class CHashTableBounce;
class ICopyContextInfo;

/// Tells a connection from those of the same name in other contexts.
class CNAConnexionID {
public:
    CNAConnexionID() = default;
    CNAConnexionID(uint32_t nContext, const char* pszName);

    uint32_t nGetContextID() const { return m_nContext; }
    const char* pszGetName() const { return m_sName.pszGet(); }
    /// The context's number, then the name.
    const char* pszGetIdentificationName() const { return m_sIdentification.pszGet(); }

private:
    uint32_t m_nContext = 0;
    CTString m_sName;
    CTString m_sIdentification;
};

/// The description of a connection: who serves it, where its data lies and who connects.
///
/// A new one has no reference, and ends when both the engine's count and the drivers' count are back to 0. Any thread
/// may hold and release it; only the thread of its context changes it. A text setter keeps a copy, and null clears.
class CNAVXConnectionDescription final : public INAConnectionDescription {
public:
    /// The first byte of the serialised form.
    static constexpr uint8_t Tag = 25;

    CNAVXConnectionDescription() = default;
    CNAVXConnectionDescription(const CNAVXConnectionDescription&) = delete;
    CNAVXConnectionDescription& operator=(const CNAVXConnectionDescription&) = delete;

    /// Any text may be null.
    static CNAVXConnectionDescription* xgpclNewNAConnectionDesc(const char* pszUser, const char* pszPassword,
                                                                const char* pszSource, const char* pszDatabase,
                                                                const char* pszProvider, eACCESS eAccess,
                                                                const char* pszExtendedInfo, uint32_t dwCursorOptions);
    /// By the beginning of the name, in any case; ePROVIDER::OleDb for any other name, and for none.
    static ePROVIDER eGetMatchingProvider(const char* pszProvider);
    /// The provider name of the engine's own local files.
    static constexpr const char* LocalProviderName = "TavrinVX7";

    int32_t nGetVersion() override { return 6; }
    int32_t nGetCompatSince() override { return 1; }
    void ExternalAddRef() override;
    int32_t nExternalRelease() override;
    const char* pszGetConnectionUserName() const override { return m_sUser.pszGet(); }
    const char* pszGetConnectionPassword() const override { return m_sPassword.pszGet(); }
    const char* pszGetConnectionDataBase() const override { return m_sSource.pszGet(); }
    const char* pszGetConnectionDescription() const override { return m_sDescription.pszGet(); }
    int32_t eGetConnectionAccess() const override;
    int32_t nGetNbConnectionParam() const override { return static_cast<int32_t>(m_asParameters.size()); }
    const char* pclGetConnectionParam(int32_t i) const override;
    const char* pszGetConnectionProvider() const override { return m_sProviderName.pszGet(); }
    int32_t lGetConnectionTimeOut() const override { return m_nConnectionTimeout; }
    int32_t lGetCommandTimeOut() const override { return m_nCommandTimeout; }
    const char* pszGetConnectionExtendedInfo() const override { return m_sExtendedInfo.pszGet(); }
    const CNAConnexionID* pclGetConnectionID() const override { return &m_clId; }
    uint32_t lGetCursorOptions() const override { return m_dwCursorOptions; }
    _eNA_MODE eGetMode() const override { return m_eMode; }
    const char* pszGetConnectionDefaultDataBase() const override { return m_sDatabase.pszGet(); }
    int64_t llGetCacheSize() const override { return m_llCacheSize; }
    ePROVIDER eGetNAProvider() const override { return m_eProvider; }
    const char* pszGetIPServeurVX7() const override { return xpszGetIPServeurVX7(); }
    const char* pszGetName() const override { return m_clId.pszGetName(); }

    virtual ~CNAVXConnectionDescription() = default;
    /// Does nothing, and answers 0, when the engine holds no reference.
    virtual uint32_t dwRelease();
    virtual ePROVIDER eGetProvider() const { return m_eProvider; }
    /// Without reference; see xCopy.
    virtual CNAVXConnectionDescription* xpclGetClone() const;
    /// The key of the connection's tables in the registry, for the caller to free with STR_Delete. It holds the
    /// password: never show it.
    virtual char* xpszGetIdentification() const;
    /// By the properties' numbers in the language; the index is not used. These are the handlers of object kinds 6, 7.
    virtual bool bSetProperty(int32_t nIndex, int32_t nProperty, const CAny* pclValue, CXError* pclError);
    virtual bool bGetProperty(int32_t nIndex, int32_t nProperty, CAny* pclValue, CXError* pclError) const;
    /// The copy belongs to the target context, when there is one.
    virtual void vxCopyContext(CContext* pclContext, CNAVXConnectionDescription* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CNAVXConnectionDescription* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                         ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// The reader starts after the tag, and throws on a malformed form. The version changes nothing.
    virtual bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion = 0);
    virtual bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwVersion = 0) const;
    static CNAVXConnectionDescription* pDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion = 0);

    void AddRef();
    /// For CRef.
    void dwAddRef() { AddRef(); }

    void xSetConnectionUserName(const char* pszUser) { m_sUser = pszUser; }
    void xSetConnectionPassword(const char* pszPassword) { m_sPassword = pszPassword; }
    /// The data source.
    void xSetConnectionDataBase(const char* pszSource);
    void xSetConnectionDescription(const char* pszCaption) { m_sDescription = pszCaption; }
    void xSetConnectionProvider(const char* pszProvider);
    /// For a database server, throws err::InvalidDatabaseName when the name could not be that of a file.
    void xSetConnectionDefaultDatabase(const char* pszDatabase);
    /// Its keywords give the crypt method, the compression, whether the database must exist and, when there is none
    /// yet, the default database. An empty text clears.
    void xSetConnectionExtendedInfo(const char* pszInfo);
    /// eACCESS::None stores eACCESS::ReadWrite.
    void SetConnectionAccess(eACCESS eAccess);
    void SetCursorOptions(uint32_t dwOptions) { m_dwCursorOptions = dwOptions; }
    void SetCacheSize(int64_t llSize) { m_llCacheSize = llSize; }
    void SetConnectionTimeout(int32_t nTimeout) { m_nConnectionTimeout = nTimeout; }
    void SetCommandTimeout(int32_t nTimeout) { m_nCommandTimeout = nTimeout; }
    void SetMode(_eNA_MODE eMode) { m_eMode = eMode; }
    /// Leaves the extended information as it is, and so does not travel.
    void SetCompression(bool bCompression) { m_bCompression = bCompression; }
    /// Rewrites the keyword in the extended information.
    void SetCryptMethode(eBUFFER_CRYPTMETHOD eMethod);
    void SetIPServeurVX7(const char* pszAddress) { m_sServerAddress = pszAddress; }
    void xSetConnectionName(uint32_t nContext, const char* pszName) { m_clId = {nContext, pszName}; }
    void xSetName(const char* pszName) { xSetConnectionName(nGetContextID(), pszName); }
    void xSetContextID(uint32_t nContext) { xSetConnectionName(nContext, pszGetName()); }
    void xSetTabVConnecteParam(const char* const* ppszParameters, int32_t nCount);

    eACCESS eGetAccess() const { return m_eAccess; }
    eBUFFER_CRYPTMETHOD eGetCryptMethode() const { return m_eCryptMethod; }
    bool bGetCompression() const { return m_bCompression; }
    bool bDatabaseMustExist() const { return m_bDatabaseMustExist; }
    uint32_t nGetContextID() const { return m_clId.nGetContextID(); }
    /// Resolves the source's name at the first call, and throws when it cannot.
    const char* xpszGetIPServeurVX7() const;

    /// Compares login, source, caption, extended information, database, access, time-outs and parameters, ignoring
    /// case and accents.
    bool bEquals(const CNAVXConnectionDescription* pclOther) const;
    bool bIsMyId(const CNAConnexionID* pclId) const;
    /// Copies everything but the parameters into the target.
    void xCopy(CNAVXConnectionDescription* pclTarget) const;
    /// Takes the other's access, and its user, password and source where it has them.
    void xModifyFromConnexion(const CNAVXConnectionDescription* pclOther);

private:
    void __ReadFlagsFromExtendedInfo();

    CDualRefCount m_clReferences;
    ePROVIDER m_eProvider = ePROVIDER::None;
    COptionalText m_sUser;
    COptionalText m_sPassword;
    COptionalText m_sSource;
    COptionalText m_sDescription;
    COptionalText m_sProviderName;
    COptionalText m_sExtendedInfo;
    COptionalText m_sDatabase;
    eACCESS m_eAccess = eACCESS::ReadWrite;
    int32_t m_nConnectionTimeout = -1;
    int32_t m_nCommandTimeout = -1;
    uint32_t m_dwCursorOptions = 0;
    int64_t m_llCacheSize = -2;
    std::vector<COptionalText> m_asParameters;
    CNAConnexionID m_clId;
    _eNA_MODE m_eMode = 0;
    mutable COptionalText m_sServerAddress;
    eBUFFER_CRYPTMETHOD m_eCryptMethod = eBUFFER_CRYPTMETHOD::None;
    bool m_bCompression = false;
    bool m_bDatabaseMustExist = false;
};
