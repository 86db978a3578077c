#pragma once

#include "items/ItemData.h"

class CKLMemoImage;

/// The value of a memo item. The record holds only the memo's offset in the memo file; the content lies in a CMemo of
/// the record's memo list, and is read when it is first needed. Elements are not used.
class CItemDataMemo : public CItemData {
public:
    using CItemData::CItemData;

    /// The record's memo, with its header or its content read unless memos are switched off; null when there is none.
    /// Adds no reference.
    CMemo* xpclGetMemo(CRecord* pclRecord, bool bHeader, bool bCreate, int nOption, bool bThumbnails) const;

    /// CMemo::NoOffset without a memo, and for a deleted record.
    int64_t oGetOffsetInRecord(const CRecord* pclRecord) const;
    void SetOffsetInRecord(CRecord* pclRecord, int64_t oOffset) const;
    void KeepMemoOffset(CRecord* pclRecord) { m_oKeptOffset = oGetOffsetInRecord(pclRecord); }
    int64_t oGetOffset() const { return m_oKeptOffset; }
    void SetItemMemoIndice(uint32_t nMemo) override { m_nMemo = nMemo; }
    int32_t nGetItemMemoIndice() const override { return static_cast<int32_t>(m_nMemo); }
    _eVMEMO eGetMemoStatus() const override { return eGetMemoManagment(); }
    void xSetMemoStatus(_eVMEMO eStatus) override;

    // Values. The machine reads a binary memo as a CKLMemoImage that says where it is.

    using CItemData::bSetValue;
    using CItemData::vxGetValue;
    bool bGetValue(void*, uint32_t*, int32_t, CXError*) override { return false; }
    bool bGetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) override;
    bool bSetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) override;
    bool bKL_GetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) override;
    bool bKL_SetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) override;
    /// A binary memo gives a buffer, whose bytes stay the memo's.
    void vxGetValue(CAny* pclValue, const CRecord* pclRecord, int32_t nElement, int32_t nFlags) const override;
    /// The content; null and 0 without a memo.
    void xGetAddress(const void** ppValue, uint32_t* pnSize, int32_t nElement, CRecord* pclRecord) const override;
    void vxSetValueSize(CRecord* pclRecord, int32_t nForm, const void* pValue, uint32_t nSize,
                        int32_t nElement) override;
    void vxRAZ(const CRecord* pclDefaults, CRecord* pclTarget, bool bAsNull) override;
    void xCopyValueFrom(CRecord* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord, uint32_t dwOptions,
                        int32_t nSourceElement, int32_t nTargetElement) override;
    bool xvbEquals(CRecord* pclRecord, const void* pValue, uint32_t nSize) const override;
    void xCopyThumb(const CItemDataMemo* pclSource, CRecord* pclSourceRecord);

    // Attached files (ItemDataMemoFiles.cpp). What is changed is the current record of the final access, if it has one.

    void vxVAttacheMemo(const char* pszFile, CMemoE::eUSERMEMOTYPE eType, uint32_t dwBinaryType,
                        const char* pszUserInfo, uint32_t dwOptions) override;
    void vxVExtraitMemo(const char* pszFile) override;
    /// Kind, file name, size, date, time and user information, between tabs. The caller frees it with STR_Delete.
    char* vxpszVInfoMemo() override;
    void vxSetInfoAsAttachedFile(const CItemData* pclSource, bool bAttached, bool bLoaded,
                                 CRecord* pclSourceRecord) override;
    void vxSetInfoAsAttachedFile(bool bAttached, bool bLoaded, const char* pszFile, CMemoE::eUSERMEMOTYPE eType,
                                 uint32_t dwBinaryType, uint32_t dwSize, int32_t lFileTime,
                                 const char* pszUserInfo) override;
    bool vbAttachedFileLoaded(CRecord* pclRecord) const override;
    bool vbAttachedFile(CRecord* pclRecord) const override;
    /// Whether an attached file is still to be read.
    bool bFileDefined(CRecord* pclRecord) const override;
    const char* vpszGetMmoHeaderFileName(CRecord* pclRecord) const override;
    CMemoE::eUSERMEMOTYPE veMmoHeaderGetUserType(CRecord* pclRecord) const override;
    uint32_t vdwMmoHeaderGetBinaryType(CRecord* pclRecord) const override;
    int32_t vlMmoHeaderGetFileSize(CRecord* pclRecord) const override;
    int32_t vlMmoHeaderGetFileTime(CRecord* pclRecord) const override;
    const char* vpszMmoHeaderGetUserInfo(CRecord* pclRecord) const override;
    /// Reads all of the memo, before the record travels to a server.
    void xInitMemoDataRPC(CRecord* pclRecord) override;

    CItemDataMemo* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                    uint32_t dwOptions) override;
    virtual void Init() {}
    virtual uint32_t dwGetSize() const { return 0; }
    using CItemData::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CItemDataMemo* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

protected:
    virtual void _vxSetBinaryValue(const CAny* pclValue, int32_t nElement);
    virtual void _vxSetValueFile(CRecord* pclRecord, CKLMemoImage* pclImage);

private:
    CMemo* __xpclCalculateMemo(CRecord* pclRecord) const;
    bool __bMustReadHeader(const CRecord* pclRecord, CMemo* pclMemo, int* pnOption, bool bThumbnails) const;
    CMemo* __xpclGetHeader(CRecord* pclRecord) const { return xpclGetMemo(pclRecord, true, false, 1, false); }
    CMemo* __xpclGetContent(CRecord* pclRecord) const { return xpclGetMemo(pclRecord, false, false, 1, false); }
    CRecord* __pclGetFinalRecord() const;
    void __xStore(CRecord* pclRecord, bool bWide, const void* pValue, uint32_t nSize) const;
    void __MarkChanged(CRecord* pclRecord) const;
    void __xWriteFromMachine(const CAny* pclValue, int32_t nElement);
    void __DescribePlace(CKLMemoImage& clImage) const;
    void __xGetImage(CAny* pclValue) const;
    void __xCopyFromImageSource(const CKLMemoImage& clImage);
    void __xCopyFileInfo(CRecord* pclTarget, const CItemDataMemo& clSource, CRecord* pclSourceRecord) const;
    void __xCopyThumb(CRecord* pclTarget, const CItemDataMemo& clSource, CRecord* pclSourceRecord) const;

    int64_t m_oKeptOffset = CMemo::NoOffset;
    uint32_t m_nMemo = 0;
};
