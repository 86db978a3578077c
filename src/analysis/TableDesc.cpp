// A description's lifetime, names and settings.
#include "analysis/TableDesc.h"

#include <algorithm>

#include "base/CriticalSection.h"
#include "base/DiskFile.h"
#include "index/FTDesc.h"
#include "items/Item.h"
#include "items/RecordVX.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXUtil.h"

namespace {

/// Guards the members of shared descriptions that are too wide to be atomic. They are seldom touched.
constinit CCriticalSection gclSettingsSection;

void xSetPath(stTableSettings::stPath& stPath, const char* pszPath, bool bOriginal) {
    stPath.sCurrent = pszPath;
    if (bOriginal) stPath.sOriginal = pszPath;
}

// The shortened text is a temporary that lasts until the end of the statement, long enough for the
// assignment to copy it.
void xSetCut(CStableText& sText, const char* pszValue, int32_t nMaxLength) {
    sText = CTString(pszValue, nMaxLength).pszGet();
}

}  // namespace

CTableDesc::CTableDesc() = default;

// The slots own one reference per item. The key and alias lists hold plain pointers to items, so
// nothing is released for them.
CTableDesc::~CTableDesc() {
    for (const stItemSlot& stSlot : m_astItems)
        if (stSlot.pclItem) stSlot.pclItem->dwRelease();
}

void CTableDesc::AddRef() {
    m_clReferences.AddRef();
}

uint32_t CTableDesc::dwRelease() {
    // Both results are local copies, so the count can still be returned once the object is gone.
    const auto [dwCount, bLast] = m_clReferences.stReleaseInternal();
    if (bLast) delete this;
    return dwCount;
}

void CTableDesc::ExternalAddRef() {
    m_clReferences.ExternalAddRef();
}

int32_t CTableDesc::nExternalRelease() {
    // Either kind of release may turn out to be the last one, so this one must be ready to delete
    // too.
    const auto [dwCount, bLast] = m_clReferences.stReleaseExternal();
    if (bLast) delete this;
    return static_cast<int32_t>(dwCount);
}

uint32_t CTableDesc::dwGetRef() const {
    return m_clReferences.dwGetRef();
}

const char* CTableDesc::pszGetAliasedLogicalName() const {
    return m_sAliasedLogicalName.bEstVide() ? pszGetLogicalName() : m_sAliasedLogicalName.pszGet();
}

const char* CTableDesc::pszGetDBTableName() const {
    return m_stSettings.sDBTableName.bEstVide() ? pszGetPhysicalName() : m_stSettings.sDBTableName.pszGet();
}

void CTableDesc::xSetExtension(const char* pszExtension) {
    // "fic" becomes ".fic" and ".fic" stays as it is. A null or empty extension gets no dot, so it
    // still means none.
    const bool bLacksDot = pszExtension && *pszExtension && *pszExtension != '.';
    m_stSettings.sExtension = (CTString(bLacksDot ? "." : "") + pszExtension).pszGet();
}

void CTableDesc::xSetDefaultDirectory(const char* pszDirectory) {
    m_stSettings.sDirectory = pszDirectory;
    __ResolveDefaultDirectory();
}

void CTableDesc::xSetSubstDirectory(const char* pszDirectory) {
    m_stSettings.sSubstDirectory = pszDirectory;
    __ResolveDefaultDirectory();
}

// Rebuilds the usable directory from the original and the substitution directory. Both setters
// store their text first and then call this. The original is left unresolved, so a later change of
// the substitution directory can be applied to it afresh.
void CTableDesc::__ResolveDefaultDirectory() {
    char szDirectory[PathBufferSize];
    VXMISC_ChangeWhithSubstDir(pszGetOrgDefaultDirectory(), pszGetSubstDirectory(), szDirectory);
    m_sDefaultDirectory = szDirectory;
}

void CTableDesc::xSetAbbreviation(const char* pszAbbreviation) {
    xSetCut(m_stSettings.sAbbreviation, pszAbbreviation, stTableSettings::MaxAbbreviation);
}

void CTableDesc::xSetSaveTablePath(const char* pszPath, bool bOriginal) {
    xSetPath(m_stSettings.stSaveTablePath, pszPath, bOriginal);
}

void CTableDesc::xSetOperationTablePath(const char* pszPath, bool bOriginal) {
    xSetPath(m_stSettings.stOperationTablePath, pszPath, bOriginal);
}

void CTableDesc::xSetLogBackupPath(const char* pszPath, bool bOriginal) {
    xSetPath(m_stSettings.stLogBackupPath, pszPath, bOriginal);
}

void CTableDesc::xSetReplicationPath(const char* pszPath, bool bOriginal) {
    xSetPath(m_stSettings.stReplicationPath, pszPath, bOriginal);
}

void CTableDesc::xSetTableGUID(const char* pszGUID) {
    xSetCut(m_stSettings.sTableGUID, pszGUID, CRZGUID::TextLength);
}

CRZGUID CTableDesc::clGetFileGUID() const {
    // The result is copied before the section is left, so a reader cannot get half of an old
    // identifier and half of a new one.
    const CCriticalScope clSection(gclSettingsSection);
    return m_clFileGUID;
}

void CTableDesc::SetFileGUID(const CRZGUID& clGUID) {
    const CCriticalScope clSection(gclSettingsSection);
    m_clFileGUID = clGUID;
}

eDATATYPE CTableDesc::eGetDataType() const {
    // An xBase connection overrides the stored kind, which itself is not changed.
    return eGetProvider() == ePROVIDER::XBase ? eDATATYPE::XBase : eGetType();
}

void CTableDesc::SetConnection(CNAVXConnectionDescription* pclConnection) {
    const CCriticalScope clSection(gclSettingsSection);
    // A connection is held before it is published, and is not dropped when another one or null
    // replaces it, so a pointer that a reader got earlier stays valid. Setting the same one again
    // adds no second reference.
    if (pclConnection && std::ranges::none_of(m_apclHeldConnections, [&](auto& pcl) { return pcl == pclConnection; }))
        m_apclHeldConnections.push_back(CRef<CNAVXConnectionDescription>::Share(pclConnection));
    m_pclConnection = pclConnection;
}

ePROVIDER CTableDesc::eGetProvider() const {
    // Loaded once: with a second load, another thread could set null between the test and the
    // call.
    const CNAVXConnectionDescription* pclConnection = pclGetConnection();
    return pclConnection ? pclConnection->eGetProvider() : ePROVIDER::Local;
}

bool CTableDesc::bSetReadOnly(bool bReadOnly) {
    return std::exchange(m_bReadOnly, bReadOnly);
}

// Each change is a single atomic step, so threads that set different flags do not undo each
// other's work. Clearing 0x4 in 0x5 leaves 0x1. The relaxed order makes no promise about other
// members.
void CTableDesc::__SetFlag(uint32_t dwFlag, bool bOn) {
    if (bOn)
        m_dwFlags.fetch_or(dwFlag, std::memory_order_relaxed);
    else
        m_dwFlags.fetch_and(~dwFlag, std::memory_order_relaxed);
}

stTableSettings CTableDesc::__stGetSettings() const {
    stTableSettings stSettings = m_stSettings;
    // The flag word inside m_stSettings is out of date, so the copy takes the live one.
    stSettings.dwFlags = m_dwFlags;
    return stSettings;
}

void CTableDesc::__SetSettings(const stTableSettings& stSettings) {
    // This replaces the whole block, so the steps below must follow it: the flags go to their
    // atomic word, the extension gets its dot if it lacks one, and the directory is resolved again
    // from the new texts.
    m_stSettings = stSettings;
    m_dwFlags = stSettings.dwFlags;
    xSetExtension(stSettings.sExtension.pszGet());
    __ResolveDefaultDirectory();
}
