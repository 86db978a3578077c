/*
 * Keeps the value of one memo, its bytes together with information such as a file name, a user
 * text and thumbnails, and moves it between memory, chains of a memo file, attached disk files and
 * serialised buffers. Reading a header only notes where the rest lies; the two load methods fetch
 * it at first need, and compare the serial number so that another memo's chain is not taken for
 * this one. Setting a value cancels such pending reads and raises m_bToUpdate, and __xWrite lowers
 * it again once everything is stored.
 */
#include "storage/Memo.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"
#include "storage/CopyContext.h"
#include "storage/FileMmo.h"
#include "storage/VXError.h"

namespace {

// Zero bytes that follow the content in memory. They are not part of its size, and are neither
// stored nor sent.
constexpr uint32_t TerminatorSize = 2;
constexpr uint32_t MaxContentSize = INT32_MAX;

const char* pszOrEmpty(const char* pszText) {
    return pszText ? pszText : "";
}

// Gives an empty text when the time cannot be converted. The two formats used here need 8 and 6
// characters, so 16 are enough.
std::string sLocalTime(std::time_t tWhen, const char* pszFormat) {
    std::tm stWhen{};
    char szText[16] = {};
    if (localtime_r(&tWhen, &stWhen)) std::strftime(szText, sizeof szText, pszFormat, &stWhen);
    return szText;
}

// The size is compared in 64 bits before it is narrowed: a file of 4,294,967,301 bytes would
// otherwise pass for one of 5.
uint32_t xdwSizeOfAttachment(CDiskFile& clFile) {
    const int64_t oSize = clFile.xoGetSize();
    if (oSize <= MaxContentSize) return static_cast<uint32_t>(oSize);
    CXError clError = clMakeError(family::Memo, 1, err::FileAccessFailed, clFile.pszGetName());
    clError.SetSystemError(CDiskFile::bIsADirectory(clFile.pszGetName()) ? EISDIR : EFBIG);
    clError.AddInfo(EIT_SRCFILE, clFile.pszGetName());
    xThrowError(&clError);
}

void WriteCounted(CRZBuffer& clBuffer, std::span<const uint8_t> abyData) {
    clBuffer << static_cast<uint32_t>(abyData.size());
    if (!abyData.empty()) clBuffer.Set(abyData.data(), static_cast<uint32_t>(abyData.size()));
}

// Reads what WriteCounted wrote, a 32-bit length and then the bytes, and copies them out, so the
// result does not depend on the buffer.
std::vector<uint8_t> xabyReadCounted(CRZBuffer& clBuffer) {
    const auto dwSize = clBuffer.Read<uint32_t>();
    const uint8_t* pbyData = clBuffer.xpbyTake(dwSize);
    return {pbyData, pbyData + dwSize};
}

}  // namespace

// The memo file.

void CMemo::__xReadChain(bool bWithContent) {
    if (!m_pclFile) return;
    std::vector<uint8_t> abyContent;
    const auto stFound = m_pclFile->xstReadChain(m_oOffset, bWithContent ? &abyContent : nullptr);
    const CFileMmo::stChain stHead = stFound.value_or(CFileMmo::stChain{});
    // Without a chain the fields below take the defaults of an empty head.
    m_bChainFound = stFound.has_value();
    m_llRecord = stHead.llRecord;
    m_nMemoIndex = stHead.wMemoIndex;
    // A header that is read for its own sake leaves alone a value that is still to be written, or that is this one.
    const bool bKeepValue = !bWithContent && (m_bToUpdate || (stFound && stHead.dwSerial == m_dwSerial));
    m_oInfo = stHead.oInfo;
    if (bKeepValue) return;

    // Resets m_dwSize and m_oUnread, so the marks of a header-only read must be set after it. For
    // a stored memo of 5000 bytes, m_abyContent then holds just the terminator while m_dwSize says
    // 5000.
    __SetContent(std::move(abyContent));
    m_dwSerial = stHead.dwSerial;
    m_bToUpdate = m_bAttached = m_bAttachedLoaded = false;
    if (!bWithContent && stFound) {
        m_oUnread = m_oOffset;
        m_dwSize = stHead.dwSize;
    }
    m_stInfo = {};
    // This is the offset of the memo's head, not of the information: _xLoadInfo reads the head
    // again and checks its serial before it follows the link.
    m_oInfoUnread = m_oInfo == NoOffset ? NoOffset : m_oOffset;
    m_bInfoLoaded = m_bThumbnailsLoaded = m_oInfo == NoOffset;
}

void CMemo::xRead(int64_t oOffset) {
    m_oOffset = oOffset;
    if (!m_pclFile) return;
    // Spans both reads; _xLoadInfo opens a scope of its own inside this one.
    const CVXFile::CReadScope clReading(*m_pclFile);
    __xReadChain(true);
    _xLoadInfo();
}

void CMemo::xReadHeader() {
    __xReadChain(false);
}

void CMemo::xReadInfoHeader(const CItem*, bool, bool) {
    _xLoadInfo();
}

void CMemo::xWriteHeader() {
    if (m_pclFile) m_pclFile->xSetOwner(m_oOffset, m_llRecord, static_cast<uint16_t>(m_nMemoIndex));
}

// What was freed since its header was read counts as empty, here and in __xLoadContent.
void CMemo::_xLoadInfo() {
    if (m_oInfoUnread == NoOffset || !m_pclFile) return;
    const CVXFile::CReadScope clReading(*m_pclFile);
    const auto stHead = m_pclFile->xstReadChain(m_oInfoUnread, nullptr);
    std::vector<uint8_t> abyInfo;
    // A different serial means that the place now belongs to another value, whose information must
    // not be shown as this one's.
    if (stHead && stHead->dwSerial == m_dwSerial && stHead->oInfo != NoOffset) {
        // The information goes with its memo, and is freed with it.
        if (!m_pclFile->xstReadChain(stHead->oInfo, &abyInfo)) m_pclFile->xThrowMemoDamaged(nullptr, m_llRecord);
        CRZBuffer clBuffer;
        clBuffer.Set(abyInfo.data(), static_cast<uint32_t>(abyInfo.size()));
        clBuffer.Seek(0);
        m_stInfo = s_xstReadInfo(clBuffer, true);
        m_bAttached = m_bAttachedLoaded = !m_stInfo.sFileName.empty();
    }
    // Cleared even when nothing was found, so that later calls return at once.
    m_oInfoUnread = NoOffset;
    m_bInfoLoaded = m_bThumbnailsLoaded = true;
}

void CMemo::__xLoadContent() {
    if (bReadAttachedFile()) return __xLoadAttachedFile();
    // NoOffset means that the content is already in memory. If the read below throws, the mark
    // stays and the next call tries again.
    if (m_oUnread == NoOffset || !m_pclFile) return;
    std::vector<uint8_t> abyContent;
    const auto stHead = m_pclFile->xstReadChain(m_oUnread, &abyContent);
    if (!stHead || stHead->dwSerial != m_dwSerial) abyContent.clear();
    __SetContent(std::move(abyContent));
}

void CMemo::__xWrite(CFileMmo& clFile) {
    // Fetches all that is still unread while m_pclFile and the old offsets are valid, since both
    // are replaced below.
    vxPrepareMemoForSend();
    _vxMakeThumbnails();
    CFileMmo::stChain stHead{.llRecord = m_llRecord, .wMemoIndex = static_cast<uint16_t>(m_nMemoIndex)};
    // Information that says no more than the defaults gets no chain: a binary memo without name,
    // user text, thumbnails or special type is stored as content alone.
    const bool bHasInfo = !m_stInfo.sFileName.empty() || !m_stInfo.sUserInfo.empty() ||
                          !m_stInfo.astThumbnails.empty() || m_stInfo.eUserType != eUSERMEMOTYPE::Binary ||
                          m_stInfo.dwBinaryType != 0;
    if (bIsBinary() && bHasInfo) {
        CRZBuffer clBuffer;
        __WriteInfo(clBuffer, true);
        CFileMmo::stChain stInfoHead;
        // Written before the content, because the content's head must carry this offset.
        stHead.oInfo = clFile.xoWriteChain(stInfoHead, {clBuffer.pbyGetUncodedBuffer(), clBuffer.dwGetSizeDirect()});
    }
    // If writing the content throws, no head points to the information, so its chain is freed
    // here. The members change only after that write, and the memo then still counts as to be
    // written.
    const ScopeFail clFreeInfo([&] { clFile.xDelete(nullptr, stHead.oInfo); });
    m_oOffset = clFile.xoWriteChain(stHead, __xabyContent());
    m_pclFile = &clFile;
    m_oInfo = stHead.oInfo;
    m_dwSerial = stHead.dwSerial;
    m_bToUpdate = false;
}

// The content.

void CMemo::__SetContent(std::vector<uint8_t> abyContent) {
    // Taken before the terminator is added: 5 bytes give a vector of 7 and an m_dwSize of 5.
    const auto dwSize = static_cast<uint32_t>(abyContent.size());
    abyContent.resize(abyContent.size() + TerminatorSize);
    m_abyContent = std::move(abyContent);
    m_dwSize = dwSize;
    m_oUnread = NoOffset;
    m_bAttachedLoaded = true;
}

std::span<const uint8_t> CMemo::__xabyContent() {
    __xLoadContent();
    // Measured by the vector, not by m_dwSize, which may come from a header alone. The span is
    // good until the content is next replaced.
    return std::span(m_abyContent).first(m_abyContent.size() - TerminatorSize);
}

uint8_t* CMemo::xpbyGetBuf() {
    __xLoadContent();
    return m_abyContent.data();
}

// Loads the content to measure it, where vxdwGetSizeInHeader answers from what is known already.
uint32_t CMemo::xdwGetSize() {
    return static_cast<uint32_t>(__xabyContent().size());
}

uint32_t CMemo::vxdwGetSizeInHeader() const {
    // A file that is attached but not yet read has no content: with an m_dwSize of 0 and a
    // dwFileSize of 1200 the answer is 1200.
    return m_dwSize == 0 ? m_stInfo.dwFileSize : m_dwSize;
}

void CMemo::__BeginNewValue() {
    m_stInfo = {};
    // Otherwise a later _xLoadInfo would put the former value's information over the new one.
    m_oInfoUnread = NoOffset;
    m_bInfoLoaded = m_bThumbnailsLoaded = m_bToUpdate = true;
    m_bAttached = false;
}

void CMemo::SetData(const void* pData, uint32_t dwSize) {
    std::vector<uint8_t> abyContent;
    abyContent.reserve(std::size_t{dwSize} + TerminatorSize);
    // Null data gives an empty value whatever the size. The bytes are copied before the old
    // content goes, so pData may point into it.
    if (const auto* pbyData = static_cast<const uint8_t*>(pData)) abyContent.assign(pbyData, pbyData + dwSize);
    __SetContent(std::move(abyContent));
    __BeginNewValue();
}

void CMemo::AddBlock(uint32_t dwTotal, uint32_t dwOffset, uint32_t dwSize, const void* pData) {
    // Subtracting cannot wrap once the first test has passed, as a sum of offset and size could.
    // With a total of 100, a block of 20 at 90 fails, since only 10 bytes are left.
    if (dwOffset > dwTotal || dwSize > dwTotal - dwOffset) xThrowError(family::Memo, 2, err::InternalError);
    try {
        // Keeps the blocks that are already there, so they may come in any order as long as the
        // total stays the same.
        m_abyContent.resize(std::size_t{dwTotal} + TerminatorSize);
    } catch (const std::bad_alloc&) {
        const CXError clError = clMakeMemoryError(family::Memo, 3);
        xThrowError(&clError);
    }
    // When the vector shrinks, bytes of the former content stand where the terminator belongs.
    std::memset(&m_abyContent[dwTotal], 0, TerminatorSize);
    if (dwSize > 0) std::memcpy(&m_abyContent[dwOffset], pData, dwSize);
    m_dwSize = dwTotal;
    // Cancels a pending read of the chain, which would replace the blocks.
    m_oUnread = NoOffset;
    m_bAttachedLoaded = true;
}

// Attached files.

void CMemo::vxSetData(const char* pszFile) {
    xAttachFileToMemo(pszFile, eUSERMEMOTYPE::Image);
}

void CMemo::xAttachFileToMemo(const char* pszFile, eUSERMEMOTYPE eType, uint32_t dwBinaryType, uint32_t) {
    CDiskFile clFile;
    // Opening comes first, so that a file that cannot be opened leaves the present value
    // untouched. Its bytes are not read here, but when the content is first needed.
    clFile.xOpen(pszFile, eACCESS::Read);
    struct stat stStatus = {};
    fstat(clFile.hGetDescriptor(), &stStatus);
    _xLoadInfo();
    // Built before the value is emptied, because the user text is carried over from the old
    // information and an oversized file throws here. The mask clears the sign bit of the type:
    // 0x80000001 becomes 1.
    stInfo stAttached{.sFileName = pszFile,
                      .sUserInfo = m_stInfo.sUserInfo,
                      .eUserType = static_cast<eUSERMEMOTYPE>(static_cast<int32_t>(eType) & INT32_MAX),
                      .dwBinaryType = dwBinaryType,
                      .dwFileSize = xdwSizeOfAttachment(clFile),
                      .lFileTime = static_cast<int32_t>(stStatus.st_mtime),
                      .astThumbnails = {}};
    __SetContent({});
    __BeginNewValue();
    m_stInfo = std::move(stAttached);
    // The current directory may change before the file is read.
    m_sAttachedPath = clFile.pszGetName();
    // Comes after __SetContent, which has raised m_bAttachedLoaded and set m_dwSize to 0; with
    // that size the flag goes down and the file is still to be read.
    SetAttachedFileLoaded(true, false);
}

void CMemo::__xLoadAttachedFile() {
    CDiskFile clFile;
    clFile.xOpen(m_sAttachedPath.empty() ? vpszGetFileName() : m_sAttachedPath.c_str(), eACCESS::Read);
    // Measured again, as the file may have changed since it was attached; dwFileSize follows
    // below.
    const uint32_t dwSize = xdwSizeOfAttachment(clFile);
    std::vector<uint8_t> abyContent(std::size_t{dwSize} + TerminatorSize);
    clFile.xRead(0, abyContent.data(), dwSize);
    abyContent.resize(dwSize);
    __SetContent(std::move(abyContent));
    m_stInfo.dwFileSize = dwSize;
}

void CMemo::SetAttachedFileLoaded(bool bAttached, bool bLoaded) {
    m_bAttached = bAttached;
    // Bytes that are here already are not read again from a file that may be gone.
    m_bAttachedLoaded = bLoaded || m_dwSize > 0;
}

void CMemo::xExtractFileFromMemo(const CItem* pclItem, int64_t oOffset, const char* pszFile) {
    if (m_bToUpdate || !m_pclFile) return xExtractFileFromCurrentData(pclItem, oOffset, pszFile);
    // Reads the stored memo into a second object, so that this one keeps its value.
    const CRef<CMemo> pclStored = CRef<CMemo>::Share(_vpclNewOfSameKind());
    pclStored->SetFile(m_pclFile);
    pclStored->xRead(oOffset);
    pclStored->xExtractFileFromCurrentData(pclItem, oOffset, pszFile);
}

void CMemo::xExtractFileFromCurrentData(const CItem*, int64_t, const char* pszFile) {
    // Everything is loaded before the target is created, which matters when the target is the
    // attached file itself. It also means that xdwGetSize below cannot replace the buffer whose
    // address is passed beside it.
    vxPrepareMemoForSend();
    if (!pszFile || !*pszFile) pszFile = vpszGetFileName();
    if (!*pszFile) xThrowError(family::Memo, 4, err::MemoFileNameMissing);
    CDiskFile clFile;
    clFile.xOpen(pszFile, eACCESS::Write, eSHARE::NoLock, eCREATE::CreateAlways);
    clFile.xWrite(m_abyContent.data(), xdwGetSize());
}

// The information.

std::string CMemo::vxGetFileDate() const {
    // Goes by the information loaded so far, and does not fetch it.
    return m_stInfo.sFileName.empty() ? "" : sLocalTime(m_stInfo.lFileTime, "%Y%m%d");
}

std::string CMemo::vxGetFileTime() const {
    return m_stInfo.sFileName.empty() ? "" : sLocalTime(m_stInfo.lFileTime, "%H%M%S");
}

void CMemo::xSetUserInfo(const char* pszText) {
    // Loaded first, or a later load would overwrite the new text and the other fields would be
    // lost.
    _xLoadInfo();
    m_stInfo.sUserInfo = pszOrEmpty(pszText);
    m_bToUpdate = true;
}

void CMemo::xSetMemoHeaderInfo(const char* pszFileName, eUSERMEMOTYPE eType, const char* pszUserInfo) {
    _xLoadInfo();
    m_stInfo.sFileName = pszOrEmpty(pszFileName);
    m_stInfo.eUserType = eType;
    m_stInfo.sUserInfo = pszOrEmpty(pszUserInfo);
    m_bInfoLoaded = true;
}

void CMemo::vxSetInfoAsAttachedFile(const char* pszFileName, eUSERMEMOTYPE eType, uint32_t dwBinaryType,
                                    uint32_t dwSize, int32_t lFileTime, const char* pszUserInfo) {
    xSetMemoHeaderInfo(pszFileName, eType, pszUserInfo);
    m_stInfo.dwBinaryType = dwBinaryType;
    m_stInfo.dwFileSize = dwSize;
    m_stInfo.lFileTime = lFileTime;
    // The path of an earlier attachment would otherwise take precedence over the new name in
    // __xLoadAttachedFile.
    m_sAttachedPath.clear();
}

void CMemo::vxSetInfoAsAttachedFile(const CMemo* pclSource) {
    if (!pclSource || pclSource == this) return;
    const stInfo& stSource = pclSource->m_stInfo;
    vxSetInfoAsAttachedFile(stSource.sFileName.c_str(), stSource.eUserType, stSource.dwBinaryType, stSource.dwFileSize,
                            stSource.lFileTime, stSource.sUserInfo.c_str());
    // Must follow the call above, which clears the path. Thumbnails are not taken over.
    m_sAttachedPath = pclSource->m_sAttachedPath;
}

// Copies.

CRef<CMemo> CMemo::xpclGetCopy() const {
    CRef<CMemo> pclCopy = CRef<CMemo>::Share(_vpclNewOfSameKind());
    pclCopy->xCopyMembers(this);
    return pclCopy;
}

// Assigns as a CMemo, so a derived class with members of its own has to copy those itself.
void CMemo::xCopyMembers(const CMemo* pclSource) {
    *this = *pclSource;
}

CMemo* CMemo::vxpclCopyContext(CContext*, CHashTableBounce* pclMap, ICopyContextInfo*, uint32_t) {
    CMemo* pclCopy = _vpclNewOfSameKind();
    // Until it is returned the copy belongs to this method, and is deleted if copying or
    // registering throws.
    const ScopeFail clDiscard([&] { delete pclCopy; });
    pclCopy->xCopyMembers(this);
    xRegisterCopy(pclMap, this, pclCopy);
    return pclCopy;
}

uint32_t CMemo::dwSizeOf() const {
    std::size_t nSize = sizeof *this + m_abyContent.size() + m_stInfo.sFileName.size() + m_stInfo.sUserInfo.size();
    for (const stThumbnail& stHeld : m_stInfo.astThumbnails) nSize += sizeof stHeld + stHeld.abyImage.size();
    return static_cast<uint32_t>(nSize);
}

// Serialised forms.

void CMemo::vxPrepareMemoForSend() {
    _xLoadInfo();
    __xLoadContent();
}

// s_xstReadInfo takes the fields in this same order. Whether thumbnails follow is not recorded
// here, so both sides must pass the same flag; when it is set, a memo without any still writes a
// count of 0.
void CMemo::__WriteInfo(CRZBuffer& clBuffer, bool bThumbnails) const {
    clBuffer.SetString(vpszGetFileName());
    clBuffer.SetString(vpszGetUserInfo());
    clBuffer << static_cast<uint32_t>(m_stInfo.eUserType) << m_stInfo.dwBinaryType << vxdwGetSizeInHeader()
             << m_stInfo.lFileTime;
    if (!bThumbnails) return;
    clBuffer << static_cast<uint32_t>(m_stInfo.astThumbnails.size());
    for (const stThumbnail& stHeld : m_stInfo.astThumbnails) {
        clBuffer << stHeld.wWidth << stHeld.wHeight;
        WriteCounted(clBuffer, stHeld.abyImage);
    }
}

CMemo::stInfo CMemo::s_xstReadInfo(CRZBuffer& clBuffer, bool bThumbnails) {
    stInfo stRead;
    stRead.sFileName = clBuffer.xpszGetString();
    stRead.sUserInfo = clBuffer.xpszGetString();
    stRead.eUserType = static_cast<eUSERMEMOTYPE>(clBuffer.Read<int32_t>());
    clBuffer >> stRead.dwBinaryType >> stRead.dwFileSize >> stRead.lFileTime;
    for (uint32_t nLeft = bThumbnails ? clBuffer.Read<uint32_t>() : 0; nLeft > 0; --nLeft) {
        stThumbnail& stNext = stRead.astThumbnails.emplace_back();
        clBuffer >> stNext.wWidth >> stNext.wHeight;
        stNext.abyImage = xabyReadCounted(clBuffer);
    }
    return stRead;
}

void CMemo::__xWriteForm(CRZBuffer& clBuffer, uint8_t byKind, bool bContent) {
    _xLoadInfo();
    if (bContent) __xLoadContent();
    // __bReadForm begins at the second of these bytes: its caller must have consumed the kind
    // already.
    clBuffer << byKind << uint8_t{bContent};
    __WriteInfo(clBuffer, bContent);
    if (bContent) WriteCounted(clBuffer, __xabyContent());
}

bool CMemo::__bReadForm(CRZBuffer& clBuffer) {
    try {
        const auto byContent = clBuffer.Read<uint8_t>();
        if (byContent > 1) return false;
        // Read into a local, and the content is read whole before it is set, so a form that fails
        // with a CXError leaves the memo as it was.
        stInfo stRead = s_xstReadInfo(clBuffer, byContent);
        if (byContent) {
            __SetContent(xabyReadCounted(clBuffer));
            m_bThumbnailsLoaded = !stRead.astThumbnails.empty();
        } else {
            // A form without content brings no thumbnails; those already held are kept.
            stRead.astThumbnails = std::move(m_stInfo.astThumbnails);
        }
        m_stInfo = std::move(stRead);
    } catch (const CXError&) {
        return false;
    }
    // The information received stands, and no pending read may replace it.
    m_oInfoUnread = NoOffset;
    m_bInfoLoaded = m_bAttachedLoaded = true;
    m_bAttached = !m_stInfo.sFileName.empty();
    return true;
}

bool CMemo::bSerialize(CRZBuffer* pclBuffer, uint32_t) {
    __xWriteForm(*pclBuffer, bIsBinary() ? memoform::Binary : memoform::Text, true);
    *pclBuffer << m_oOffset << m_llRecord << m_nMemoIndex << uint8_t{m_bToUpdate};
    return true;
}

bool CMemo::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    // What bSerialize appends to the form: 8 bytes of offset, 8 of record, 4 of memo index and 1
    // for the flag.
    constexpr uint32_t PlaceSize = 21;
    if (!__bReadForm(*pclBuffer) || pclBuffer->bEndOfBuffer(PlaceSize)) return false;
    *pclBuffer >> m_oOffset >> m_llRecord >> m_nMemoIndex;
    m_bToUpdate = pclBuffer->Read<uint8_t>() != 0;
    // This form carries its thumbnails, so having received none means that there are none.
    m_bThumbnailsLoaded = true;
    return true;
}

bool CMemo::bSerializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t dwOptions) {
    __xWriteForm(*pclBuffer, bIsBinary() ? memoform::BinaryCS : memoform::TextCS, !(dwOptions & memoform::HeaderOnly));
    return true;
}

bool CMemo::bDeserializeCS(CRZBuffer* pclBuffer, CVXClient*, uint32_t, const void*) {
    return __bReadForm(*pclBuffer);
}

bool CMemo::bSerializeCSOld(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwOptions) {
    // Translates the one option of the old form and drops the other bits.
    return bSerializeCS(pclBuffer, pclClient, dwOptions & memoform::OldHeaderOnly ? memoform::HeaderOnly : 0);
}

bool CMemo::bDeserializeCSOld(CRZBuffer* pclBuffer, CVXClient*, uint32_t) {
    return __bReadForm(*pclBuffer);
}
