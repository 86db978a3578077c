// The file attached to a memo, its information and its thumbnails.

#include "access/DataAccess.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "items/ItemDataMemo.h"
#include "values/KLMemoImage.h"

namespace {

// Takes null as well, so the result of a memo read can be passed in unchecked. An empty file name
// counts as no file.
bool bNamesFile(const CMemo* pclMemo) {
    return pclMemo && *pclMemo->vpszGetFileName();
}

bool bIsDerived(const CDataAccess& clAccess) {
    return clAccess.vbSnapShot() || clAccess.vbQuery();
}

// Both flags are dropped when the memo names no file, so callers can pass on what a source says as
// it is. The name is read here, so the file information has to be set in the memo before this
// call.
void SetAttached(CMemo& clMemo, bool bAttached, bool bLoaded) {
    clMemo.SetAttachedFileLoaded(bAttached && bNamesFile(&clMemo), bLoaded && bNamesFile(&clMemo));
}

const char* pszKindOf(CMemoE::eUSERMEMOTYPE eType) {
    constexpr const char* apszKinds[] = {"IMG", "WAV", "OLE", "BIN"};
    // As an unsigned number a negative kind becomes a very large one, so the single comparison
    // below turns away values on both sides of the table and gives "BAD".
    const auto nType = static_cast<uint32_t>(eType);
    return nType < std::size(apszKinds) ? apszKinds[nType] : "BAD";
}

}  // namespace

// Takes the record from the final access. When that has no current record, _pclOrCurrent falls
// back on the current record of the item's own access.
CRecord* CItemDataMemo::__pclGetFinalRecord() const {
    return _pclOrCurrent(pclGetFinalDataAccess()->pclGetCurrentRecord());
}

void CItemDataMemo::_vxSetValueFile(CRecord* pclRecord, CKLMemoImage* pclImage) {
    pclRecord = _pclOrCurrent(pclRecord);
    // This empty store takes place in every case. An image without a file name ends there;
    // otherwise the memo is created if need be and given the file name.
    __xStore(pclRecord, false, nullptr, 0);
    const char* pszFile = pclImage->pszNomImage();
    if (!pszFile || !*pszFile) return;
    pclRecord->xpclGetMemo(pclGetDataAccess(), m_nMemo, true)->vxSetData(pszFile);
}

void CItemDataMemo::vxVAttacheMemo(const char* pszFile, CMemoE::eUSERMEMOTYPE eType, uint32_t dwBinaryType,
                                   const char* pszUserInfo, uint32_t dwOptions) {
    CRecord* pclRecord = __pclGetFinalRecord();
    // This reference keeps the former memo alive once DestroyMemo has taken it out of the record;
    // the restore below depends on it.
    CRef<CMemo> pclFormer = CRef<CMemo>::Share(pclRecord->pclGetMemo(m_nMemo));
    pclRecord->DestroyMemo(m_nMemo, false);
    // Without a file name the call only detaches: the memo is gone, no other is created, and the
    // record is still marked as changed.
    if (pszFile && *pszFile) {
        // A file that cannot be opened must not cost the record its memo.
        const ScopeFail clRestore([&] { pclRecord->SetMemo(m_nMemo, pclFormer.get()); });
        // An exception in any of these steps also skips __MarkChanged, so the record gets its
        // former memo back and is not marked for a change that did not take place.
        CMemo* pclMemo = pclRecord->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
        pclMemo->xAttachFileToMemo(pszFile, eType, dwBinaryType, dwOptions);
        pclMemo->xSetUserInfo(pszUserInfo);
        _SetDefined(pclRecord, true);
    }
    __MarkChanged(pclRecord);
}

void CItemDataMemo::vxVExtraitMemo(const char* pszFile) {
    CRecord* pclRecord = __pclGetFinalRecord();
    CDataAccess* pclAccess = pclGetDataAccess();
    const int64_t oOffset = oGetOffsetInRecord(pclRecord);
    // A record without an offset has nothing to extract. Only a snapshot or a query goes on, and
    // then hands NoOffset to the extraction.
    if (oOffset == CMemo::NoOffset && !bIsDerived(*pclAccess)) return;

    const eDATATYPE eSource = pclAccess->eGetSourceType();
    // In these cases the content is read into the record's memo first and the file written from
    // there. Otherwise just the header is read, and the memo extracts the file itself from the
    // offset; that memo may be created on the spot if the record has no user data defined for it.
    if (eSource == eDATATYPE::Native || eSource == eDATATYPE::Kind16 || eSource == eDATATYPE::ServerLocal ||
        bIsDerived(*pclGetFinalDataAccess())) {
        if (CMemo* pclMemo = __xpclGetContent(pclRecord))
            pclMemo->xExtractFileFromCurrentData(pclGetItem(), oOffset, pszFile);
    } else if (CMemo* pclMemo = xpclGetMemo(pclRecord, true, !pclRecord->bUserDataDefined(m_nMemo), 1, false)) {
        pclMemo->xExtractFileFromMemo(pclGetItem(), oOffset, pszFile);
    }
}

char* CItemDataMemo::vxpszVInfoMemo() {
    const eDATATYPE eSource = pclGetDataAccess()->eGetSourceType();
    // A native source reads the content whatever the memo's type. The other two cases do so for
    // text memos alone, so a binary memo from them is described by its header.
    const bool bFromContent =
        eSource == eDATATYPE::Native ||
        (!bMemoBinary_() && (eSource == eDATATYPE::Kind3 || bIsDerived(*pclGetFinalDataAccess())));
    CMemo* pclMemo = bFromContent ? __xpclGetContent(__pclGetFinalRecord()) : __xpclGetHeader(__pclGetFinalRecord());
    CTString clInfo;
    if (!bFromContent && bNamesFile(pclMemo) && pclMemo->bIsBinary()) {
        // A file that is still to be read, with no header initialized and nothing on the disk
        // under its name, gives an empty text instead of a line of unfounded values.
        if (!pclMemo->bReadAttachedFile() || pclMemo->bHeaderInitialized() ||
            CDiskFile::bIsAFile(pclMemo->vpszGetFileName()))
            clInfo.printf("%s\t%s\t%u\t%s\t%s\t%s", pszKindOf(pclMemo->veGetUserType()), pclMemo->vpszGetFileName(),
                          pclMemo->vxdwGetSizeInHeader(), pclMemo->vxGetFileDate().c_str(),
                          pclMemo->vxGetFileTime().c_str(), pclMemo->vpszGetUserInfo());
    } else if (pclMemo) {
        // The empty fields keep the size in third place, as in the line for a file: a text memo of
        // 12 bytes gives TXT, two tabs, 12 and three tabs. A memo of size 0 gives an empty text.
        const uint32_t dwSize = bFromContent ? pclMemo->xdwGetSize() : pclMemo->vxdwGetSizeInHeader();
        if (dwSize > 0) clInfo.printf("%s\t\t%u\t\t\t", pclMemo->bIsBinary() ? "BIN" : "TXT", dwSize);
    }
    // The caller gets a string of its own even when there is nothing to tell.
    return STR_xpszCreate(clInfo.pszGet());
}

void CItemDataMemo::__xCopyFileInfo(CRecord* pclTarget, const CItemDataMemo& clSource, CRecord* pclSourceRecord) const {
    const CMemo* pclSource = clSource.__xpclGetHeader(pclSourceRecord);
    // A source that names no file matters only if the target already has a memo, whose file
    // information it then replaces. Otherwise nothing is done, so that no memo is created just to
    // hold empty information.
    if (!pclSource || (!bNamesFile(pclSource) && !pclTarget->pclGetMemo(m_nMemo))) return;
    CMemo* pclMemo = pclTarget->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
    pclMemo->vxSetInfoAsAttachedFile(pclSource);
    SetAttached(*pclMemo, pclSource->bAttachedFile(), pclSource->bAttachedFileLoaded());
}

void CItemDataMemo::vxSetInfoAsAttachedFile(const CItemData* pclSource, bool bAttached, bool bLoaded,
                                            CRecord* pclSourceRecord) {
    CMemo* pclMemo = __pclGetFinalRecord()->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
    // The cast below relies on this test. For a source that is no memo, only the flags are set, on
    // a memo that is created if it was missing.
    if (pclSource->bMemo_())
        if (const CMemo* pclOther = static_cast<const CItemDataMemo*>(pclSource)->__xpclGetHeader(pclSourceRecord))
            pclMemo->vxSetInfoAsAttachedFile(pclOther);
    // The flags come after the file information, because SetAttached looks at the file name the
    // memo has by then.
    SetAttached(*pclMemo, bAttached, bLoaded);
}

void CItemDataMemo::vxSetInfoAsAttachedFile(bool bAttached, bool bLoaded, const char* pszFile,
                                            CMemoE::eUSERMEMOTYPE eType, uint32_t dwBinaryType, uint32_t dwSize,
                                            int32_t lFileTime, const char* pszUserInfo) {
    CRecord* pclRecord = __pclGetFinalRecord();
    CMemo* pclMemo = pclRecord->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
    pclMemo->vxSetInfoAsAttachedFile(pszFile, eType, dwBinaryType, dwSize, lFileTime, pszUserInfo);
    SetAttached(*pclMemo, bAttached, bLoaded);
    // The record's memo is this one now: a later read of its header must not take the memo file's in its place.
    __MarkChanged(pclRecord);
}

void CItemDataMemo::__xCopyThumb(CRecord* pclTarget, const CItemDataMemo& clSource, CRecord* pclSourceRecord) const {
    // The last argument asks for the thumbnails along with the header.
    const CMemo* pclSource = clSource.xpclGetMemo(pclSourceRecord, true, false, 1, true);
    if (!pclSource) return;
    CMemo* pclMemo = pclTarget->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
    // The cast holds for binary memos only; a text memo in the target is left without a thumbnail.
    if (pclMemo->bIsBinary()) static_cast<CMemoVXBinary*>(pclMemo)->xCopyThumb(pclSource);
}

void CItemDataMemo::xCopyThumb(const CItemDataMemo* pclSource, CRecord* pclSourceRecord) {
    __xCopyThumb(__pclGetFinalRecord(), *pclSource, pclSourceRecord);
}

void CItemDataMemo::xInitMemoDataRPC(CRecord* pclRecord) {
    // The address is not used: xGetAddress is called for the read of the content that it brings
    // about.
    const void* pContent = nullptr;
    xGetAddress(&pContent, nullptr, -1, pclRecord);
    __xpclGetHeader(pclRecord);
}

// Looks at the memo the record holds, without going through a header read as the getters below do.
// A null record stands for the final one, and a record without a memo gives false.
bool CItemDataMemo::vbAttachedFile(CRecord* pclRecord) const {
    const CMemo* pclMemo = (pclRecord ? pclRecord : __pclGetFinalRecord())->pclGetMemo(m_nMemo);
    return pclMemo && pclMemo->bAttachedFile();
}

bool CItemDataMemo::vbAttachedFileLoaded(CRecord* pclRecord) const {
    const CMemo* pclMemo = (pclRecord ? pclRecord : __pclGetFinalRecord())->pclGetMemo(m_nMemo);
    return pclMemo && pclMemo->bAttachedFileLoaded();
}

bool CItemDataMemo::bFileDefined(CRecord* pclRecord) const {
    const CMemo* pclMemo = (pclRecord ? pclRecord : __pclGetFinalRecord())->pclGetMemo(m_nMemo);
    return pclMemo && pclMemo->bReadAttachedFile();
}

// Null means that there is no memo; a memo without a file gives an empty name.
const char* CItemDataMemo::vpszGetMmoHeaderFileName(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    return pclMemo ? pclMemo->vpszGetFileName() : nullptr;
}

// Without a memo the answer is Binary, so it does not show whether the record has one.
CMemoE::eUSERMEMOTYPE CItemDataMemo::veMmoHeaderGetUserType(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    return pclMemo ? pclMemo->veGetUserType() : CMemoE::eUSERMEMOTYPE::Binary;
}

uint32_t CItemDataMemo::vdwMmoHeaderGetBinaryType(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    return pclMemo ? pclMemo->vdwGetBinaryType() : 0;
}

int32_t CItemDataMemo::vlMmoHeaderGetFileSize(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    return pclMemo ? static_cast<int32_t>(pclMemo->vxdwGetSizeInHeader()) : 0;
}

int32_t CItemDataMemo::vlMmoHeaderGetFileTime(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    // The time counts only along with a file name. The test covers a missing memo too, so both
    // cases give 0.
    return bNamesFile(pclMemo) ? pclMemo->vlGetFileTime() : 0;
}

const char* CItemDataMemo::vpszMmoHeaderGetUserInfo(CRecord* pclRecord) const {
    const CMemo* pclMemo = __xpclGetHeader(pclRecord);
    return pclMemo ? pclMemo->vpszGetUserInfo() : nullptr;
}
