// The content of a memo item.

#include "items/ItemDataMemo.h"

#include <algorithm>
#include <cstring>

#include "access/DataAccess.h"
#include "base/CodePages.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/ScratchArray.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/NiveauPile.h"
#include "items/RecordedPosition.h"
#include "storage/VXConvertKey.h"
#include "storage/VXError.h"
#include "values/Any.h"
#include "values/KLMemoImage.h"

namespace {

// Keeps the content of memo items, which lies outside the item's place in the record; that place
// holds only an offset. Reads go through xpclGetMemo, which loads a memo from the file when the
// record does not yet have it, and most writes end in __xStore, which replaces or destroys the
// memo and marks it as changed. That mark matters to later reads: it keeps an emptied memo from
// being loaded again. Binary memos reach the machine as images that describe where the content
// lies, and such an image can be written back into another item.
void SetContent(CMemo& clMemo, bool bWide, const void* pValue, uint32_t nSize) {
    if (!bWide) return clMemo.SetData(pValue, nSize);
    // Unicode memos hold UTF-16 whatever the width of wchar_t: where that is 4 bytes, 12 bytes of
    // plain letters are 3 characters and are stored as 6 bytes.
    const auto nLength = static_cast<int>(nSize / sizeof(wchar_t));
    CScratchArray<uint16_t> awUnits(nLength);
    const int nUnits =
        nLength > 0 ? WideCharToUTF16(static_cast<const wchar_t*>(pValue), nLength, awUnits.pGet(), nLength) : 0;
    clMemo.SetData(awUnits.pGet(), nUnits * sizeof(uint16_t));
}

void GetUnicodeText(CAny* pclValue, uint16_t wType, const void* pContent, uint32_t nSize) {
    const auto* pwUnits = static_cast<const uint16_t*>(pContent);
    // The text ends at the first zero unit or at the end of the content, and an odd last byte is
    // ignored. Empty content gives 0 units and still yields a terminated empty string.
    const auto nUnits = static_cast<int>(std::find(pwUnits, pwUnits + nSize / sizeof(uint16_t), 0) - pwUnits);
    CScratchArray<wchar_t> aWide(nUnits + 1);
    const int nLength = nUnits > 0 ? UTF16ToWideChar(pwUnits, nUnits, aWide.pGet(), nUnits) : 0;
    aWide.pGet()[nLength] = L'\0';
    // The type has to be set first, because the call that fills in the text is not told which one
    // is wanted.
    pclValue->__SetType(wType);
    pclValue->SetValueFromUNICODE(aWide.pGet(), nLength);
}

// Only types from UI1 to IX count as numbers. The cast is made on a copy, so the caller's value
// keeps its type.
bool bIsNumberZero(const CAny& clValue) {
    if (clValue.wGetType() < type::UI1 || clValue.wGetType() > type::IX) return false;
    CAny clNumber(clValue);
    return !result::bFailed(clNumber.nCastTo(type::I8)) && clNumber.Get<int64_t>() == 0;
}

}  // namespace

int64_t CItemDataMemo::oGetOffsetInRecord(const CRecord* pclRecord) const {
    pclRecord = _pclOrCurrent(pclRecord);
    if (pclRecord->bIsDeleted()) return CMemo::NoOffset;
    // The old memo types have an offset of 4 bytes.
    const auto abyPlace = pclRecord->xabyGetItemPlace(pclGetItem(), 0);
    // A place of 8 bytes or more holds the full offset, and one of 4 to 7 bytes a signed 32-bit
    // value that is widened, so a stored -1 is still -1. Anything shorter has no offset.
    if (abyPlace.size() >= sizeof(int64_t)) return LoadLE<int64_t>(abyPlace.data());
    return abyPlace.size() >= sizeof(int32_t) ? LoadLE<int32_t>(abyPlace.data()) : CMemo::NoOffset;
}

void CItemDataMemo::SetOffsetInRecord(CRecord* pclRecord, int64_t oOffset) const {
    uint8_t abyOffset[sizeof oOffset];
    StoreLE<int64_t>(abyOffset, oOffset);
    const auto abyPlace = _pclOrCurrent(pclRecord)->xabyGetItemPlace(pclGetItem(), 0);
    // The bytes are in little-endian order, so a place of 4 bytes gets the low half: 0x1234 is
    // written as 34 12 00 00, and -1 as four FF bytes, which read back as -1.
    std::memcpy(abyPlace.data(), abyOffset, std::min(abyPlace.size(), sizeof abyOffset));
}

// The expression is evaluated again at each call, and before the record is touched, so an
// exception from it leaves the old memo in place.
CMemo* CItemDataMemo::__xpclCalculateMemo(CRecord* pclRecord) const {
    CAny clValue;
    xEvalueColonneCalcule(&clValue);
    pclRecord->vxUndefineKeyValue(pclGetItem());
    if (clValue.bIsNull()) {
        // A null result leaves no memo at all, which is how vxGetValue later recognises a null
        // calculated value.
        pclRecord->DestroyMemo(m_nMemo, false);
        return nullptr;
    }
    // A result that cannot be cast becomes an empty memo, not a null one.
    if (result::bFailed(clValue.nCastTo(nGetKLType()))) clValue.Vide();
    const std::string_view svValue = clValue.svGetUtilData();
    CMemo* pclMemo = pclRecord->xpclGetMemo(pclGetDataAccess(), m_nMemo, true);
    SetContent(*pclMemo, bUnicode_(), svValue.data(), static_cast<uint32_t>(svValue.size()));
    return pclMemo;
}

// pnOption can be changed on the way out. A memo that is absent or undefined is read with the
// option of the caller. A binary memo that lacks its header or the wanted thumbnails is read with
// option 1, except on a server table with option 0, where it is left as it is.
bool CItemDataMemo::__bMustReadHeader(const CRecord* pclRecord, CMemo* pclMemo, int* pnOption, bool bThumbnails) const {
    if (!pclMemo || !pclRecord->bMemoDefined(m_nMemo)) return true;
    if (!pclMemo->bIsBinary() || (pclMemo->bHeaderInitialized() && (!bThumbnails || pclMemo->bThumbnailLoaded())))
        return false;
    if (*pnOption == 0 && pclGetDataAccess()->eGetAccessType() == eDATAACCESSTYPE::ServerTable) return false;
    *pnOption = 1;
    return true;
}

CMemo* CItemDataMemo::xpclGetMemo(CRecord* pclRecord, bool bHeader, bool bCreate, int nOption, bool bThumbnails) const {
    pclRecord = _pclOrCurrent(pclRecord);
    // A calculated memo has nothing in the file, so none of the rules for loading apply to it.
    if (bCalculated()) return __xpclCalculateMemo(pclRecord);

    CDataAccess* pclAccess = pclGetDataAccess();
    CMemo* pclMemo = pclRecord->xpclGetMemo(pclAccess, m_nMemo, bCreate);
    // The memo file has neither a file that has just been attached nor the news that a memo was emptied.
    if ((pclMemo ? pclMemo->bReadAttachedFile() : pclRecord->bUserDataDefined(m_nMemo)) ||
        eGetMemoManagment() == _eVMEMO::No)
        return pclMemo;

    // Both kinds of read need an open access. Without one the method returns what the record
    // already has, which can be null if bCreate is false.
    if (bHeader) {
        if (__bMustReadHeader(pclRecord, pclMemo, &nOption, bThumbnails) && pclAccess->bIsOpen())
            pclAccess->xReadItemMemoHeader(pclRecord, m_nMemo, nOption, bThumbnails);
    } else if (!(pclMemo && pclRecord->bMemoDefined(m_nMemo)) && pclAccess->bIsOpen()) {
        pclAccess->xReadItemMemo(pclRecord, m_nMemo, nOption);
    }
    // Asked for again, since the read may have created or replaced the memo and the earlier
    // pointer can be out of date.
    return pclRecord->xpclGetMemo(pclAccess, m_nMemo, bCreate);
}

void CItemDataMemo::xSetMemoStatus(_eVMEMO eStatus) {
    if (eSetMemoManagment(eStatus) == eStatus) return;
    CDataAccess* pclAccess = pclGetDataAccess();
    CRecord* pclRecord = pclAccess->pclGetCurrentRecord();
    if (!pclRecord) return;
    // Switching memos off drops the one already loaded, together with the key made from it.
    // Switching them on loads only a text memo straight away; a binary one waits until xpclGetMemo
    // is called for it.
    if (eStatus == _eVMEMO::No) {
        pclAccess->DestroyCurrentMemo(m_nMemo);
        pclRecord->vxUndefineKeyValue(pclGetItem());
    } else if (eStatus == _eVMEMO::Yes && bMemoText_() && pclAccess->bIsOpen() && !pclRecord->bFileDataRead(m_nMemo)) {
        pclAccess->xReadItemMemo(pclRecord, m_nMemo, 0);
    }
}

// Gives the address of the memo's own buffer, not a copy, so it must not be used after the memo is
// changed or destroyed. Without a memo the result is null with size 0. The element number is
// ignored.
void CItemDataMemo::xGetAddress(const void** ppValue, uint32_t* pnSize, int32_t, CRecord* pclRecord) const {
    CMemo* pclMemo = __xpclGetContent(pclRecord);
    *ppValue = pclMemo ? pclMemo->xpbyGetBuf() : nullptr;
    if (pnSize) *pnSize = pclMemo ? pclMemo->xdwGetSize() : 0;
}

// Compares only the first nSize bytes: content ABCD equals a value AB of size 2. A size of 0 is
// answered before the comparison, which could otherwise be given a null pointer.
bool CItemDataMemo::xvbEquals(CRecord* pclRecord, const void* pValue, uint32_t nSize) const {
    if (nSize == 0) return true;
    const void* pContent = nullptr;
    uint32_t nContentSize = 0;
    xGetAddress(&pContent, &nContentSize, -1, pclRecord);
    return nContentSize >= nSize && std::memcmp(pContent, pValue, nSize) == 0;
}

void CItemDataMemo::vxGetValue(CAny* pclValue, const CRecord* pclRecord, int32_t, int32_t nFlags) const {
    const void* pContent = nullptr;
    uint32_t nSize = 0;
    xGetAddress(&pContent, &nSize, -1, _pclOrCurrent(pclRecord));
    if (bUnicode_())
        GetUnicodeText(pclValue, nFlags & copyflag::Unicode ? type::WideText : type::AnsiString, pContent, nSize);
    else
        pclValue->Set(bMemoBinary_() ? type::Buffer : type::AnsiString, pContent ? pContent : "", nSize);
    // Empty content alone is not null. The value is null when the item is undefined, or when a
    // calculated memo has no content because its result was null.
    pclValue->SetNull(!bItemValueDefined(pclRecord) || (bCalculated() && !pContent));
}

// The user data mark is what xpclGetMemo looks at when there is no memo: with it, the absence is
// taken as intended and the file is not read.
void CItemDataMemo::__MarkChanged(CRecord* pclRecord) const {
    pclRecord->SetUserDataDefined(m_nMemo);
    pclRecord->vxUndefineKeyValue(pclGetItem());
}

void CItemDataMemo::__xStore(CRecord* pclRecord, bool bWide, const void* pValue, uint32_t nSize) const {
    pclRecord = _pclOrCurrent(pclRecord);
    // A null pointer or a size of 0 destroys the memo, yet the item is still marked as defined
    // below: an empty memo is a value, not a null.
    if (pValue && nSize > 0)
        SetContent(*pclRecord->xpclGetMemo(pclGetDataAccess(), m_nMemo, true), bWide, pValue, nSize);
    else
        pclRecord->DestroyMemo(m_nMemo, false);
    _SetDefined(pclRecord, true);
    __MarkChanged(pclRecord);
}

void CItemDataMemo::vxSetValueSize(CRecord* pclRecord, int32_t nForm, const void* pValue, uint32_t nSize, int32_t) {
    // Wide together with UTF16 means that the data is already in UTF-16 units and needs no
    // conversion; Wide alone, or keyconversion::Wide, asks for one. The conversion is made only
    // for a Unicode item.
    const bool bWide =
        (nForm & keyconversion::Wide) || (nForm & (valueflag::Wide | valueflag::UTF16)) == valueflag::Wide;
    __xStore(pclRecord, bWide && bUnicode_(), pValue, nSize);
}

// Only the defined state is taken from pclDefaults, never its content. The offset is cleared too,
// so the record no longer points to the old content in the file.
void CItemDataMemo::vxRAZ(const CRecord* pclDefaults, CRecord* pclTarget, bool bAsNull) {
    pclTarget = _pclOrCurrent(pclTarget);
    pclTarget->DestroyMemo(m_nMemo, false);
    _SetDefined(pclTarget, !bAsNull && (!pclDefaults || bItemValueDefined(pclDefaults)));
    SetOffsetInRecord(pclTarget, CMemo::NoOffset);
    __MarkChanged(pclTarget);
}

void CItemDataMemo::xCopyValueFrom(CRecord* pclTarget, const CItemData* pclSource, CRecord* pclSourceRecord,
                                   uint32_t dwOptions, int32_t nSourceElement, int32_t) {
    pclTarget = _pclOrCurrent(pclTarget);
    CAny clValue;
    pclSource->vxGetValue(&clValue, pclSourceRecord, std::max(nSourceElement, 0), copyflag::Unicode);
    // Comes before the target is written, so a refused null leaves its memo as it was.
    _xCheckNullCopy(!clValue.bIsNull(), dwOptions, family::MemoItemData, 4);
    vxSetValue(pclTarget, &clValue, -1);
    // From here on the source is known to be a memo item, which the cast below relies on.
    if (!pclSource->bMemo_()) return;

    const auto& clSource = *static_cast<const CItemDataMemo*>(pclSource);
    if (bMemoBinary_() && clSource.bMemoBinary_() && !clValue.bIsNull()) {
        // The file information belongs to the memo that vxSetValue has just stored, so it can be
        // copied only afterwards.
        __xCopyFileInfo(pclTarget, clSource, pclSourceRecord);
        if (clSource.pclGetItem()->bThumbnail()) __xCopyThumb(pclTarget, clSource, pclSourceRecord);
    }
    if (dwOptions & copyopt::Query) SetOffsetInRecord(pclTarget, clSource.oGetOffsetInRecord(pclSourceRecord));
}

// Describes the place in two ways: by the names from the final access, and by a record number with
// the names that go with it. The number comes from the current access, so its table name must come
// from there too. __xCopyFromImageSource reads both back.
void CItemDataMemo::__DescribePlace(CKLMemoImage& clImage) const {
    const CDataAccess* pclFinal = pclGetFinalDataAccess();
    clImage.SetNomRubrique(pszGetName_());
    clImage.SetNomTable(pclFinal->pszGetName());
    clImage.SetContexteVX(pclFinal->pclGetContext());
    clImage.SetNumEnr(pclGetDataAccess()->llVNumEnr());
    clImage.SetNomRubriqueNumEnr(pszGetName_());
    clImage.SetNomTableNumEnr(pclGetDataAccess()->pszGetName());
}

void CItemDataMemo::__xGetImage(CAny* pclValue) const {
    const auto pclImage = MakeRef<CKLMemoImage>();
    __DescribePlace(*pclImage);
    pclValue->Set(type::MemoImage, static_cast<CRZUnknown*>(pclImage.get()));
}

bool CItemDataMemo::bGetValue(CAny* pclValue, int32_t, CXError* pclError) {
    int32_t nIndex = -1;
    if (!_bCheckValueAccess(&nIndex, false, pclError)) return false;
    // This may read the record, so it has to come before the image is made, which notes the
    // current record number.
    const CRecord* pclRecord = _xpclGetRecordForMachine();
    if (bMemoBinary_())
        __xGetImage(pclValue);
    else
        vxGetValue(pclValue, pclRecord, nIndex, copyflag::Unicode);
    pclValue->SetNull(false);
    return _bSucceed(pclError);
}

bool CItemDataMemo::bKL_GetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, false, pclError)) return false;
    CRecord* pclRecord = _xpclGetRecordForMachine();
    if (bMemoBinary_()) {
        CAny clImage;
        __xGetImage(&clImage);
        return piStack->bSetValue(&clImage, pclError) && _bSucceed(pclError);
    }
    const void* pText = nullptr;
    xGetAddress(&pText, nullptr, nIndex, pclRecord);
    // Without text, the wide empty literal serves both forms, since its first byte is zero as
    // well.
    return piStack->bSetRawValue(pText ? pText : L"", bUnicode_() ? type::WideText : nGetKLType(),
                                 bUnicode_() ? rawvalue::Utf16 : 0, 0, pclError) &&
           _bSucceed(pclError);
}

void CItemDataMemo::__xWriteFromMachine(const CAny* pclValue, int32_t nElement) {
    if (bMemoBinary_())
        _vxSetBinaryValue(_pclWithoutNull(pclValue), nElement);
    else
        vxSetValue(nullptr, _pclWithoutNull(pclValue), nElement);
}

bool CItemDataMemo::bSetValue(CAny* pclValue, int32_t nIndex, CXError* pclError) {
    if (!_bCheckValueAccess(&nIndex, true, pclError)) return false;
    __xWriteFromMachine(pclValue, nIndex);
    return _bSucceed(pclError);
}

bool CItemDataMemo::bKL_SetValue(INiveauPile* piStack, int32_t nIndex, CXError* pclError) {
    CAny clValue;
    // The stack is read only after the access check, so a refused write takes nothing from it.
    if (!_bCheckValueAccess(&nIndex, true, pclError) || (piStack && !piStack->bGetValue(&clValue, pclError)))
        return false;
    __xWriteFromMachine(piStack ? &clValue : nullptr, nIndex);
    return true;
}

void CItemDataMemo::_vxSetBinaryValue(const CAny* pclValue, int32_t) {
    if (pclValue->wGetType() != type::MemoImage) {
        // A number equal to zero empties the memo; any other value is stored byte for byte.
        const std::string_view svBytes = bIsNumberZero(*pclValue) ? std::string_view() : pclValue->svGetUtilData();
        return __xStore(nullptr, false, svBytes.data(), static_cast<uint32_t>(svBytes.size()));
    }

    auto* pclImage = static_cast<CKLMemoImage*>(pclValue->Get<CRZUnknown*>());
    if (!pclImage) return __xStore(nullptr, false, nullptr, 0);
    // An image whose content is already loaded is stored as a file value, and the place it
    // describes is not consulted.
    if (pclImage->bBinaireCharge()) return _vxSetValueFile(nullptr, pclImage);
    if (!pclImage->bUseKLBin()) {
        const auto pfnSave = pclImage->pGetCallbackSauveKLBin();
        if (!pfnSave) return __xCopyFromImageSource(*pclImage);
        // The callback either writes to that place itself or leaves the bytes in the image.
        __DescribePlace(*pclImage);
        // The place has to be described first, since the callback gets only the image and must
        // learn from it where to write.
        pfnSave(pclImage);
        if (!pclImage->bUseKLBin()) return;
    }
    const std::string_view svBytes = pclImage->pclGetBinData()->svGetBytes();
    __xStore(nullptr, false, svBytes.data(), static_cast<uint32_t>(svBytes.size()));
}

void CItemDataMemo::__xCopyFromImageSource(const CKLMemoImage& clImage) {
    const int64_t llRecord = clImage.llGetNumEnr();
    // The record number is used only with both of its names. Number 12 with table and item names
    // selects record 12; with number 0 or a name missing, the other pair of names is used and the
    // current record is read.
    const bool bByNumber = llRecord > 0 && clImage.pszNomTableNumEnr() && clImage.pszNomRubriqueNumEnr();
    const char* pszTable = bByNumber ? clImage.pszNomTableNumEnr() : clImage.pszNomTable();
    const char* pszItem = bByNumber ? clImage.pszNomRubriqueNumEnr() : clImage.pszNomRubrique();
    auto* pclContext = static_cast<CContext*>(clImage.pGetContexteVX());
    // An image that does not say where its content lies empties the memo.
    if (!pclContext || !pszTable || !pszItem) return __xStore(nullptr, false, nullptr, 0);

    CDataAccess* pclAccess = pclContext->xpclGetUserDataAccess(pszTable, eOPENTIME::Read);
    const CItemData* pclSource = pclAccess->xpclGetItemData(pszItem);
    if (pclSource == this) return;
    // Reads the current record of the source, so any move to another record must be made before
    // the call.
    const auto xCopy = [&] {
        const void* pContent = nullptr;
        uint32_t nSize = 0;
        pclSource->xGetAddress(&pContent, &nSize, -1, nullptr);
        __xStore(nullptr, false, pContent, nSize);
        if (pclSource->bMemoBinary_())
            __xCopyFileInfo(_pclOrCurrent(nullptr), *static_cast<const CItemDataMemo*>(pclSource), nullptr);
    };
    // No move is needed without a number or when the source is already on that record. On the
    // access of this item itself a move would take away the record being written.
    if (!bByNumber || pclAccess == pclGetDataAccess() || pclAccess->llVNumEnr() == llRecord) return xCopy();

    // The program's browse and its current record on that file are put back as they were, values included.
    const auto pclPosition =
        CRef<CRecordedPosition>::Share(pclAccess->xpclVSauvePosition("*", positionopt::SaveItemValues));
    const auto xReturn = [&] {
        pclAccess->xVRetourPosition(pclPosition.get(), positionopt::SaveItemValues);
        pclAccess->xVLiberePosition(pclPosition.get());
    };
    try {
        pclAccess->xVLit(llRecord, 0, eLOCKTYPE::NotAsked, false);
        xCopy();
    } catch (...) {
        // A second failure while going back is swallowed, so the throw below passes on the first
        // one.
        try {
            xReturn();
        } catch (...) {
            // The failure of the copy is the one to report.
        }
        throw;
    }
    // Stands outside the try block, so a failure here is reported as it is and the return is not
    // attempted twice.
    xReturn();
}

void CItemDataMemo::vxCopyContext(CContext* pclContext, CItemDataMemo* pclSource, CHashTableBounce* pclMap,
                                  ICopyContextInfo* piInfo, uint32_t dwOptions) {
    // The fields of this class are not known to the base method and must be copied here. m_nMemo
    // is the number under which a record holds this memo, so a copy without it would ask for the
    // wrong one.
    m_oKeptOffset = pclSource->m_oKeptOffset;
    m_nMemo = pclSource->m_nMemo;
    CItemData::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
}

CItemDataMemo* CItemDataMemo::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                               uint32_t dwOptions) {
    auto* pclCopy = new CItemDataMemo;
    // Runs only if an exception leaves the method, and gets rid of the half-made copy. After a
    // normal return the copy belongs to the caller.
    const ScopeFail clDiscard([&] { pclCopy->_DiscardCopy(); });
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy;
}
