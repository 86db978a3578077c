#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/RZUnknown.h"
#include "base/Ref.h"
#include "storage/Options.h"

class CAny;
class CContext;
class CDataAccess;
class CFileMmo;
class CHashTableBounce;
class CItem;
class CRecord;
class CRZBuffer;
class CVXClient;
class ICopyContextInfo;

class CMemoE : public CRZUnknown {
public:
    enum class eUSERMEMOTYPE : int32_t { Image = 0, Sound = 1, Ole = 2, Binary = 3 };
};

namespace memoform {
// The kind bytes (docs/formats/memo-file.md).
inline constexpr uint8_t Binary = 5;
inline constexpr uint8_t Text = 6;
inline constexpr uint8_t TextCS = 35;
inline constexpr uint8_t BinaryCS = 36;
// The options that leave the content out.
inline constexpr uint32_t HeaderOnly = 256;
inline constexpr uint32_t OldHeaderOnly = 64;
}  // namespace memoform

/// The value of a memo item, in memory or in a memo file. What it has not read yet, from the memo file or from an
/// attached file, it reads when it is asked for. Texts are never null. One thread at a time.
class CMemo : public CMemoE {
public:
    static constexpr int64_t NoOffset = -1;

    virtual bool bIsBinary() const = 0;

    // Its place.

    void SetFile(CFileMmo* pclFile) { m_pclFile = pclFile; }
    CFileMmo* pclGetFile() const { return m_pclFile; }
    int64_t oGetOffset() const { return m_oOffset; }
    void SetOffset(int64_t oOffset) { m_oOffset = oOffset; }
    int64_t llGetRecNum() const { return m_llRecord; }
    void SetRecNum(int64_t llRecord) { m_llRecord = llRecord; }
    /// After a read of the file: whether a chain began at the offset.
    bool bChainFound() const { return m_bChainFound; }
    uint32_t nGetItemMemoIndice() const { return m_nMemoIndex; }
    void SetItemMemoIndice(uint32_t nIndex) { m_nMemoIndex = nIndex; }
    /// The flag that has CFileMmo::xSet write the memo.
    bool bToUpdate() const { return m_bToUpdate; }
    void ToUpdate() { m_bToUpdate = true; }
    void Updated() { m_bToUpdate = false; }

    /// Reads owner, content and information. Where no memo begins, it is left empty, with recnum::None as its owner.
    void xRead(int64_t oOffset);
    /// Reads the owner, the size and the place of the information, at the memo's offset.
    void xReadHeader();
    /// After xReadHeader: reads a binary memo's information, thumbnails included.
    void xReadInfoHeader(const CItem* pclItem, bool bOption = true, bool bThumbnails = true);
    /// Rewrites the owner in place.
    void xWriteHeader();

    // Its content.

    /// Never null, and followed by two zero bytes. Stays where it is until the content changes size.
    uint8_t* xpbyGetBuf();
    uint32_t xdwGetSize();
    /// The bytes may lie inside the memo. A binary memo forgets its file and its thumbnails.
    void SetData(const void* pData, uint32_t dwSize);
    /// Keeps the bytes already placed. Throws for a block that ends past the total.
    void AddBlock(uint32_t dwTotal, uint32_t dwOffset, uint32_t dwSize, const void* pData);
    /// Attaches a file as an image.
    void vxSetData(const char* pszFile);
    /// Throws when the file cannot be opened; it is read when the content is first needed.
    void xAttachFileToMemo(const char* pszFile, eUSERMEMOTYPE eType, uint32_t dwBinaryType = 0, uint32_t dwFlags = 0);
    /// Without a name, these write to the name of the attached file. The first reads the memo file at `oOffset`, unless
    /// the memo holds a value that is not written yet.
    void xExtractFileFromMemo(const CItem* pclItem, int64_t oOffset, const char* pszFile);
    void xExtractFileFromCurrentData(const CItem* pclItem, int64_t oOffset, const char* pszFile);

    // Its information, which only a binary memo stores.

    const char* vpszGetFileName() const { return m_stInfo.sFileName.c_str(); }
    const char* vpszGetUserInfo() const { return m_stInfo.sUserInfo.c_str(); }
    eUSERMEMOTYPE veGetUserType() const { return m_stInfo.eUserType; }
    uint32_t vdwGetBinaryType() const { return m_stInfo.dwBinaryType; }
    /// The size without reading the content.
    uint32_t vxdwGetSizeInHeader() const;
    /// Seconds since 1970; and as local "YYYYMMDD" and "HHMMSS", empty without a file.
    int32_t vlGetFileTime() const { return m_stInfo.lFileTime; }
    std::string vxGetFileDate() const;
    std::string vxGetFileTime() const;
    void xSetUserInfo(const char* pszText);
    /// Declares the header read, and leaves the content alone. Null texts are empty.
    void xSetMemoHeaderInfo(const char* pszFileName, eUSERMEMOTYPE eType, const char* pszUserInfo);
    void vxSetInfoAsAttachedFile(const char* pszFileName, eUSERMEMOTYPE eType, uint32_t dwBinaryType, uint32_t dwSize,
                                 int32_t lFileTime, const char* pszUserInfo);
    void vxSetInfoAsAttachedFile(const CMemo* pclSource);
    bool bHeaderInitialized() const { return m_bInfoLoaded; }
    bool bThumbnailLoaded() const { return m_bThumbnailsLoaded; }
    int64_t oGetInfoOffset() const { return m_oInfo; }
    bool bAttachedFile() const { return m_bAttached; }
    bool bAttachedFileLoaded() const { return m_bAttached && m_bAttachedLoaded; }
    /// An attached file that is still to be read: xpbyGetBuf does it, not a read of the memo file.
    bool bReadAttachedFile() const { return m_bAttached && !m_bAttachedLoaded; }
    void SetAttachedFileLoaded(bool bAttached, bool bLoaded);

    // Copies.

    CRef<CMemo> xpclGetCopy() const;
    void xCopyMembers(const CMemo* pclSource);
    /// Gives no reference.
    CMemo* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                            uint32_t dwOptions);
    uint32_t dwSizeOf() const;

    // Serialised forms. A writer emits the kind byte, which the reader's caller has consumed. A reader answers false
    // for bytes that make no sense.

    /// Reads whatever is not in memory yet.
    void vxPrepareMemoForSend();
    bool bSerialize(CRZBuffer* pclBuffer, uint32_t dwOptions = 0);
    bool bDeserialize(CRZBuffer* pclBuffer, uint32_t dwOptions = 0);
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions);
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions, const void* pUnused = nullptr);
    bool bSerializeCSOld(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions);
    bool bDeserializeCSOld(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions);

protected:
    struct stThumbnail {
        uint16_t wWidth = 0;  ///< the bounds that it was made for
        uint16_t wHeight = 0;
        std::vector<uint8_t> abyImage;
    };
    struct stInfo {
        std::string sFileName;
        std::string sUserInfo;
        eUSERMEMOTYPE eUserType = eUSERMEMOTYPE::Binary;
        uint32_t dwBinaryType = 0;
        uint32_t dwFileSize = 0;
        int32_t lFileTime = 0;
        std::vector<stThumbnail> astThumbnails;
    };

    CMemo() = default;
    CMemo(const CMemo&) = default;
    CMemo& operator=(const CMemo&) = default;

    virtual CMemo* _vpclNewOfSameKind() const = 0;
    /// Before the memo is written.
    virtual void _vxMakeThumbnails() {}
    void _xLoadInfo();

    stInfo m_stInfo;
    bool m_bThumbnailsLoaded = false;

private:
    friend class CFileMmo;

    void __xWrite(CFileMmo& clFile);
    void __xReadChain(bool bWithContent);
    void __BeginNewValue();
    void __xLoadContent();
    void __xLoadAttachedFile();
    void __SetContent(std::vector<uint8_t> abyContent);
    std::span<const uint8_t> __xabyContent();
    void __WriteInfo(CRZBuffer& clBuffer, bool bThumbnails) const;
    static stInfo s_xstReadInfo(CRZBuffer& clBuffer, bool bThumbnails);
    void __xWriteForm(CRZBuffer& clBuffer, uint8_t byKind, bool bContent);
    bool __bReadForm(CRZBuffer& clBuffer);

    CFileMmo* m_pclFile = nullptr;
    int64_t m_oOffset = NoOffset;
    int64_t m_llRecord = recnum::None;
    uint32_t m_nMemoIndex = 0;
    bool m_bToUpdate = false;
    bool m_bChainFound = false;

    std::vector<uint8_t> m_abyContent = {0, 0};
    uint32_t m_dwSize = 0;
    /// The chain that holds the content when only its header was read; else NoOffset.
    int64_t m_oUnread = NoOffset;
    uint32_t m_dwSerial = 0;
    int64_t m_oInfo = NoOffset;
    int64_t m_oInfoUnread = NoOffset;  ///< likewise, the chain that leads to the information
    std::string m_sAttachedPath;
    bool m_bInfoLoaded = false;
    bool m_bAttached = false;
    bool m_bAttachedLoaded = false;
};

class CMemoVXText : public CMemo {
public:
    CMemoVXText() = default;
    bool bIsBinary() const override { return false; }

protected:
    CMemo* _vpclNewOfSameKind() const override { return new CMemoVXText; }
};

namespace thumb {
inline constexpr int Image = 1;
inline constexpr int Count = 2;
inline constexpr int Generation = 3;  ///< the bounds, as width, tab, height
inline constexpr int BestFit = 4;
}  // namespace thumb

class CMemoVXBinary : public CMemo {
public:
    /// The item says which thumbnails to make when the memo is written.
    explicit CMemoVXBinary(const CItem* pclItem = nullptr);
    bool bIsBinary() const override { return true; }

    /// `nKind` is of `thumb::`, and `nIndex` counts from 0. False, with an empty binary, when there is no such
    /// thumbnail.
    bool bGetThumb(const CItem* pclItem, int nKind, int nIndex, CAny* pclValue, uint32_t dwWidth, uint32_t dwHeight,
                   int nOption);
    void xCopyThumb(const CMemo* pclSource);
    /// Defined with the server data accesses, which make the call and hand its result to SetThumbnail.
    void vxGetThumbFromServer(CDataAccess* pclAccess, CRecord* pclRecord, int nKind);
    /// Makes these bytes the only thumbnail; none when empty.
    void SetThumbnail(std::span<const uint8_t> abyImage);

protected:
    CMemo* _vpclNewOfSameKind() const override { return new CMemoVXBinary(*this); }
    void _vxMakeThumbnails() override;

private:
    void __TakeWanted(const CItem* pclItem);

    /// Without images.
    std::vector<stThumbnail> m_astWanted;
};
