// The records of a data file, and the brackets around their reads and changes.
#include "storage/FileFic.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "analysis/TableDesc.h"
#include "base/Scope.h"
#include "items/RecordVX.h"
#include "storage/FileFicPreload.h"
#include "storage/VXError.h"

namespace {

/// A change holds the record as it was, and the access its current and original ones.
constexpr std::size_t MaxSpareRecords = 4;
// The state bits that a store takes over from the caller's image. The deleted and crossed bits are
// not among them, so a record stored with no more than these is active.
constexpr uint8_t KeptBits = recordstate::Indexed | recordstate::InTransaction;

// Shared by all the files of the process, and atomic so that it can be set while other threads
// read records. While it is null, __xCheckReadable refuses every marked record that no transaction
// holds.
std::atomic<bool (*)(uint32_t, const char*, int64_t)> gpfnInTransaction = nullptr;

}  // namespace

void CFileFic::s_SetTransactionTest(bool (*pfnInTransaction)(uint32_t, const char*, int64_t)) {
    gpfnInTransaction = pfnInTransaction;
}

void CFileFic::__xThrowRecordError(const CFileUser& clUser, uint32_t nCode, int64_t llRecord) const {
    CXError clError = clMakeErrorList(family::DataFile, 4, nCode, MakeMessageArgs(pszGetName(), llRecord));
    _AddFileInfo(clError, clUser);
    clError.AddInfoNumber(EIT_RECNUM, llRecord);
    xThrowError(&clError);
}

void CFileFic::__xThrowOutOfStep(const CFileUser& clUser) const {
    CXError clError = clMakeError(family::DataFile, 5, err::IndexOutOfStep, pszGetName());
    _AddFileInfo(clError, clUser);
    if (clUser.pclGetUnknown()) clError.AddInfo(EIT_DATAACCESS, static_cast<const void*>(clUser.pclGetUnknown()));
    xThrowError(&clError);
}

// Compares with m_llPlaces as last refreshed, so the caller opens a bracket or refreshes the
// counts first. With 10 places, 1 and 10 pass while 0 and 11 throw; an empty file refuses every
// number.
void CFileFic::__xRequireRecord(int64_t llRecord) const {
    if (llRecord < 1 || llRecord > m_llPlaces) throw CXException_EOF();
}

// A place never gives the values less than nMinimumRecordDataSize, so a smaller size from the
// description is raised to that minimum before it is compared.
void CFileFic::__xRequireLayout(uint32_t nItems, uint32_t nValuesSize) const {
    if (CRecordVX::nGetHeaderSize(nItems) == m_nHeaderSize &&
        std::max(nValuesSize, CRecordVX::nMinimumRecordDataSize) == m_nPlaceSize - m_nHeaderSize)
        return;
    CXError clError = clMakeError(family::DataFile, 6, err::DescriptionMismatch, pszGetName());
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

// Callers read or fill m_nPlaceSize bytes from the pointer returned, so the object's header and
// values must have the sizes of a place in this file. The header size is measured as the distance
// from the buffer to the values.
uint8_t* CFileFic::__xpbyImageOf(const CRecord* pclRecord) const {
    const auto nHeaderSize = static_cast<uint32_t>(pclRecord->pbyGetValues() - pclRecord->pGetBuffer());
    if (nHeaderSize != m_nHeaderSize || pclRecord->nGetValSize() != m_nPlaceSize - m_nHeaderSize)
        __xRequireLayout(0, 0);
    return pclRecord->pGetBuffer();
}

// Ties the object to the file and to the place of its number. A record that is not stored yet has
// no place, so recnum::None gives it CRecord::None for an offset.
void CFileFic::__Bind(CRecord* pclRecord, int64_t llRecord) {
    pclRecord->SetFile(this, pclGetBuffer());
    pclRecord->SetRecNum(llRecord);
    pclRecord->SetOffset(llRecord == recnum::None ? CRecord::None : __oPlace(llRecord));
}

void CFileFic::SetRecordOffset(CRecord* pclRecord) const {
    pclRecord->SetOffset(_oRecordNumber2RecordOffset(pclRecord->llGetRecNum()));
}

// Counts and sizes.

void CFileFic::__xRefreshCounts(const CFileUser& clUser) {
    _xRefresh();
    // The change may be under way or cut short; the header lock tells which.
    if (_bNeedsRecovery()) const CReadScope clSettled(*this, clUser);
    // Outside a bracket, this keeps a caller from taking the counts of a file whose end is missing
    // for those of a whole one.
    if (!_bInBracket()) _vxCheckUsable();
}

void CFileFic::_vxCheckUsable() {
    // A rebuild under CRepairScope has to pass, or it could not reach the places that it is there
    // to mend.
    if (m_llMissingFrom == 0 || m_bRepairing) return;
    CXError clError = clMakeError(family::DataFile, 9, err::RecordsLost, pszGetName(), m_llMissingFrom, m_llPlaces);
    _AddFileInfo(clError, nullptr);
    xThrowError(&clError);
}

// Answers from the state that the file keeps, so asking again gives the same answer, whereas
// bTakeRecordsDropped empties m_ostDropped as it answers. Both leave the output untouched when
// they return false.
bool CFileFic::xbRecordsLost(stGivenUp* pstGivenUp) {
    __xRefreshCounts(nullptr);
    if (!(m_stState.dwFlags & RecordsLost)) return false;
    *pstGivenUp = {__llValue(LostFrom), __llValue(LostTo), __llValue(DamagedCount), __llValue(DamagedFirst)};
    return true;
}

bool CFileFic::bTakeRecordsDropped(stGivenUp* pstGivenUp) {
    if (!m_ostDropped) return false;
    *pstGivenUp = *std::exchange(m_ostDropped, std::nullopt);
    return true;
}

int64_t CFileFic::xoGetSize() {
    __xRefreshCounts(nullptr);
    return m_stState.oSize;
}

int64_t CFileFic::xllGetLastRecNum() {
    __xRefreshCounts(nullptr);
    return m_llPlaces;
}

void CFileFic::xValidRecordNumber(int64_t llRecord) {
    __xRefreshCounts(nullptr);
    __xRequireRecord(llRecord);
}

// Without bRefresh the value is the one last read, which may be behind the changes of other
// processes. A state that needs recovery is refreshed even then.
int64_t CFileFic::__xllCount(const CFileUser& clUser, std::size_t nValue, bool bRefresh) {
    if (bRefresh || _bNeedsRecovery()) __xRefreshCounts(clUser);
    return __llValue(nValue);
}

int64_t CFileFic::xllGetNumActiveRecord(const CFileUser& clUser, uint32_t, bool bRefresh) {
    return __xllCount(clUser, Active, bRefresh);
}

int64_t CFileFic::xllGetNumCrossedRecord(const CFileUser& clUser, uint32_t, bool bRefresh) {
    return __xllCount(clUser, Crossed, bRefresh);
}

int64_t CFileFic::xllGetNumDeletedRecord(const CFileUser& clUser, uint32_t, bool bRefresh) {
    return __xllCount(clUser, Deleted, bRefresh);
}

int32_t CFileFic::xnVVersion(const CFileUser& clUser, uint32_t) {
    __xRefreshCounts(clUser);
    // The mask keeps the low 31 bits, so the result is never negative: version 2147483647 comes
    // back as it is, and 2147483648 as 0. Compare two results for equality, not for order.
    return static_cast<int32_t>(m_stState.llVersion & INT32_MAX);
}

// Brackets.

void CFileFic::__xPrepare(const CFileUser& clUser, eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eType) {
    // Comes first, so that the checks below see counts and locks that no other writer can move
    // before the bracket is open.
    xEnterChange(clUser);
    try {
        // An add comes with recnum::None and passes unchecked, as its place is chosen later by
        // xllGetRecNumUsedForNextAdd.
        if (eOperation == eOPERATION::Delete || eOperation == eOPERATION::Cross) __xRequireRecord(llRecord);
        if (eOperation == eOPERATION::Modify && llRecord < 1) throw CXException_EOF();
        m_clLocks.xCheckMayChange(clUser, llRecord);
        // Room is made before the record is locked. The push_back below then cannot run out of
        // memory, which would leave a lock with no bracket to end it.
        m_astBrackets.reserve(m_astBrackets.size() + 1);
        stBracket stOpened{eOperation, llRecord, std::nullopt};
        // The type held before is kept for __xEnd to put back. With any other type asked, the
        // record's lock is not touched and ePrevious stays empty.
        if (eType == eLOCKTYPE::Write || eType == eLOCKTYPE::ReadWrite)
            stOpened.ePrevious = m_clLocks.xeLockRecord(clUser, llRecord, eType, eLOCKTYPE::NotAsked);
        m_astBrackets.push_back(stOpened);
    } catch (...) {
        LeaveFailedChange();
        throw;
    }
}

// Closes the innermost bracket: takes it off the stack, settles the lock that stays on the record,
// then leaves the change that __xPrepare entered.
void CFileFic::__xEnd(const CFileUser& clUser, eOPERATION eOperation, int64_t llRecord, eLOCKTYPE eAsked,
                      eLOCKTYPE eTransaction) {
    if (m_astBrackets.empty()) return;
    const stBracket stOpened = m_astBrackets.back();
    // Brackets end in the reverse order of their opening. With an add opened inside a
    // modification, ending the modification first does nothing and leaves both open.
    if (stOpened.eOperation != eOperation || stOpened.llRecord != llRecord) return;
    // Taken off before the lock calls, which may throw: when the end step is then called again, it
    // does not find this bracket and leave the same change twice.
    m_astBrackets.pop_back();
    try {
        // What the caller asks wins over what was held before. A record held for reading, then
        // prepared for writing, goes back to reading when nothing is asked; when there is no
        // former type either, the lock stays as it is.
        eLOCKTYPE eLeft = eAsked != eLOCKTYPE::NotAsked ? eAsked : stOpened.ePrevious.value_or(eLOCKTYPE::NotAsked);
        // A record that really was deleted loses its record lock whatever was asked, since
        // __xllFreePlace passes over the places that others hold. If the deletion never reached
        // the file, the rule above stands. The number is compared first because reading a state
        // needs a place that exists.
        if (eOperation == eOPERATION::Delete && llRecord <= m_llPlaces && (__xbyState(llRecord) & recordstate::Deleted))
            eLeft = eLOCKTYPE::NoLock;
        if (eLeft != eLOCKTYPE::NotAsked || eTransaction != eLOCKTYPE::NotAsked)
            m_clLocks.xeLockRecord(clUser, llRecord, eLeft, eTransaction);
    } catch (...) {
        LeaveFailedChange();
        throw;
    }
    xLeaveChange();
}

void CFileFic::xPrepareForAdding(const CFileUser& clUser) {
    __xPrepare(clUser, eOPERATION::Add, recnum::None, eLOCKTYPE::NotAsked);
}

void CFileFic::xEndAdding(const CFileUser& clUser) {
    __xEnd(clUser, eOPERATION::Add, recnum::None, eLOCKTYPE::NotAsked, eLOCKTYPE::NotAsked);
}

void CFileFic::xPrepareForModifying(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType) {
    __xPrepare(clUser, eOPERATION::Modify, llRecord, eType);
}

void CFileFic::xPrepareForDeleting(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType) {
    __xPrepare(clUser, eOPERATION::Delete, llRecord, eType);
}

void CFileFic::xPrepareForCrossing(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType) {
    __xPrepare(clUser, eOPERATION::Cross, llRecord, eType);
}

// The type used in the prepare step is ignored here and in the next two: the bracket already holds
// the one to go back to.
void CFileFic::xEndModifying(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE,
                             eLOCKTYPE eTransaction) {
    __xEnd(clUser, eOPERATION::Modify, llRecord, eAsked, eTransaction);
}

void CFileFic::xEndDeleting(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE,
                            eLOCKTYPE eTransaction) {
    __xEnd(clUser, eOPERATION::Delete, llRecord, eAsked, eTransaction);
}

void CFileFic::xEndCrossing(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eAsked, eLOCKTYPE,
                            eLOCKTYPE eTransaction) {
    __xEnd(clUser, eOPERATION::Cross, llRecord, eAsked, eTransaction);
}

void CFileFic::xPrepareForReading(const CFileUser& clUser, int64_t llRecord) {
    // Each turn enters a read, then checks the number and the locks inside it. Success leaves the
    // bracket open for xEndReading, while an exception closes it through clLeave.
    for (;;) {
        xEnterRead(clUser);
        ScopeExit clLeave([&] { LeaveRead(); });
        __xRequireRecord(llRecord);
        if (m_clLocks.xbMayRead(clUser, llRecord)) return clLeave.Dismiss();
        // Outside the bracket, the wait can let the other contexts of the process in.
        clLeave.Dismiss();
        LeaveRead();
        // Nothing is held once this returns, so the loop starts over: in the meantime the record
        // may have gone or been locked again.
        m_clLocks.xCheckMayRead(clUser, llRecord);
    }
}

void CFileFic::xEndReading(const CFileUser&, int64_t) {
    LeaveRead();
}

eLOCKTYPE CFileFic::xeLockRecord(const CFileUser& clUser, int64_t llRecord, eLOCKTYPE eType, eLOCKTYPE eTransaction) {
    // Only the lower bound is tested. A number past the end goes on to the lock table, so it can
    // be locked before a record is stored there.
    if (llRecord < 1) throw CXException_EOF();
    return m_clLocks.xeLockRecord(clUser, llRecord, eType, eTransaction);
}

void CFileFic::xUnlockRecord(const CFileUser& clUser, int64_t llRecord, eDELETE_LOCKS_MODE eMode) {
    m_clLocks.xUnlockRecord(clUser.nGetContextID(), llRecord, eMode);
}

void CFileFic::xUnlockRecordTRSOnFileLocked(const CFileUser& clUser, int64_t llRecord) {
    m_clLocks.xUnlockRecordTransaction(clUser.nGetContextID(), llRecord);
}

eLOCKTYPE CFileFic::eGetLockTypeOnRecord(const CFileUser& clUser, int64_t llRecord, int) const {
    return m_clLocks.eGetLockTypeOnRecord(clUser.nGetContextID(), llRecord);
}

// Reading.

CRef<CRecordVX> CFileFic::__xpclNewRecord() {
    // A count of 1 is the list's own reference, so the spare is free. Any more means that a caller
    // still holds the record, whose contents must not change under it.
    for (const CRef<CRecordVX>& pclSpare : m_apclSpareRecords) {
        if (pclSpare->dwGetRefCount() > 1) continue;
        // xGetRecord leaves memo objects alone, so those of the former use have to go here or they
        // would turn up in the next record.
        pclSpare->DestroyAllMemo(true);
        return pclSpare;
    }
    // The sizes of the new record come from the file and its number of keys from the description,
    // so the two must agree first.
    if (m_pclDesc) __xRequireLayout(m_pclDesc->nGetNumItemPhysicallyInFic(), m_pclDesc->nGetDiskRecordSize());
    auto pclRecord =
        MakeRef<CRecordVX>(m_nPlaceSize - m_nHeaderSize, m_nItems, m_pclDesc ? m_pclDesc->nGetNumKeys() : 0);
    // Those kept longest are the ones that somebody holds for good.
    if (m_apclSpareRecords.size() == MaxSpareRecords) m_apclSpareRecords.erase(m_apclSpareRecords.begin());
    // A spare record would keep its memos in memory.
    if (m_anMemoOffsets.empty()) m_apclSpareRecords.push_back(pclRecord);
    return pclRecord;
}

// Refuses a state byte that is not valid, and a transaction mark that neither a lock nor the
// registered test vouches for. Whether a lock held by another allows the read is settled in
// xPrepareForReading, not here.
void CFileFic::__xCheckReadable(const CFileUser& clUser, int64_t llRecord, uint8_t byState) {
    if (!CRecordVX::s_bValidState(byState)) __xThrowRecordError(clUser, err::InvalidRecordHeader, llRecord);
    if (!(byState & recordstate::InTransaction) || m_clLocks.xbHeldByTransaction(llRecord)) return;
    const auto pfnInTransaction = gpfnInTransaction.load();
    if (!pfnInTransaction || !pfnInTransaction(clUser.nGetContextID(), clUser.pszGetName(), llRecord))
        __xThrowRecordError(clUser, err::RecordInAbandonedTransaction, llRecord);
}

// Reads the place straight into the object's own buffer. The state is checked last, so when that
// check throws, the object already holds the new image and number.
void CFileFic::xGetRecord(const CFileUser& clUser, CRecord* pclRecord, int64_t llRecord, uint32_t dwOptions) {
    const CReadScope clReading(*this, clUser);
    __xRequireRecord(llRecord);
    uint8_t* pbyImage = __xpbyImageOf(pclRecord);
    __xReadImage(llRecord, pbyImage);
    // Without null support the bitmap in the file is not relied on: its bits are all set, whatever
    // the place holds there.
    if (!m_bNullSupported)
        std::memset(pbyImage + CRecordVX::FixedHeaderSize, 0xFF, m_nHeaderSize - CRecordVX::FixedHeaderSize);
    // Key values worked out from the former contents no longer match the buffer.
    pclRecord->vxUndefineAllKeyValue();
    __Bind(pclRecord, llRecord);
    if (!(dwOptions & opt::AsStored)) __xCheckReadable(clUser, llRecord, *pbyImage);
}

CRef<CRecordVX> CFileFic::xpclGetRecord(const CFileUser& clUser, int64_t llRecord, int nMode, bool* pbNew,
                                        const CItemData* pclIdAuto, CRecord* pclToStore, uint32_t dwOptions, int64_t) {
    // With 10 places, number 11 is new under ForChange; under ForReading it goes on to xGetRecord,
    // which throws CXException_EOF.
    const bool bNew = nMode == ForChange && llRecord > xllGetLastRecNum();
    if (pbNew) *pbNew = bNew;
    // Only the presence of pclIdAuto counts: the pointer turns into the flag bHasIdAuto.
    if (bNew) return __xpclRecordPastEnd(clUser, llRecord, pclIdAuto, pclToStore, dwOptions);
    CRef<CRecordVX> pclRecord = __xpclNewRecord();
    xGetRecord(clUser, pclRecord.get(), llRecord, dwOptions);
    return pclRecord;
}

CRef<CRecordVX> CFileFic::__xpclRecordPastEnd(const CFileUser& clUser, int64_t llRecord, bool bHasIdAuto,
                                              CRecord* pclToStore, uint32_t dwOptions) {
    // Refuses a place that would pass the size limit before an identifier is used up or anything
    // is written.
    _xCheckSizeLimit(_oRecordNumber2RecordOffset(llRecord) + m_nPlaceSize);
    CRef<CRecordVX> pclRecord = __xpclNewRecord();
    if (!pclToStore) {
        __MakeDeletedImage(m_abyImage);
        pclRecord->SetImage(m_abyImage.data(), m_bNullSupported);
        __Bind(pclRecord.get(), llRecord);
        return pclRecord;
    }
    xInChange(clUser, [&] {
        uint8_t* pbyImage = __xpbyImageOf(pclToStore);
        // With SetAutoId the record keeps its identifier and the counter rises to it. With
        // ForceAutoId alone it keeps its identifier and the counter stays. Otherwise it gets the
        // next one from the counter.
        if (bHasIdAuto && (dwOptions & opt::SetAutoId)) {
            SetMaxIdAuto(nullptr, pclToStore);
        } else if (bHasIdAuto && m_nIdSize != 0 && !(dwOptions & opt::ForceAutoId)) {
            const int64_t llId = xllGetNextIdAuto();
            // Copies the low bytes, which come first on a little-endian machine: in a field of 4
            // bytes, identifier 258 is stored as 02 01 00 00.
            std::memcpy(pbyImage + m_nIdOffset, &llId, m_nIdSize);
            // A key that includes the identifier would otherwise keep the value that was just
            // overwritten.
            pclToStore->vxUndefineAllKeyValue();
        }
        __xStoreRecord(clUser, llRecord, pclToStore, *pbyImage & KeptBits);
    });
    // Cloned after the store, which stamps the header of pclToStore, so that the copy carries the
    // stored state, version and time.
    pclRecord->vxClone(pclToStore, recordclone::All);
    __Bind(pclRecord.get(), llRecord);
    return pclRecord;
}

CRef<CRecordVX> CFileFic::xpclCreateDefaultRecord() {
    // The sizes and the default values both come from the description, so there is no record to
    // build without one. No place is read or reserved, and the result has no number until it is
    // stored.
    if (!m_pclDesc) xThrowError(family::DataFile, 7, err::InternalError);
    const CTableDesc& clDesc = *m_pclDesc;
    auto pclRecord =
        MakeRef<CRecordVX>(clDesc.nGetDiskRecordSize(), clDesc.nGetNumItemPhysicallyInFic(), clDesc.nGetNumKeys());
    clDesc.xInitDefaultRecord(pclRecord.get());
    __Bind(pclRecord.get(), recnum::None);
    return pclRecord;
}

_eVRECORDSTATE CFileFic::xeGetRecordState(int64_t llRecord, const CRecord* pclRecord) {
    if (pclRecord && pclRecord->llGetRecNum() == llRecord) return pclRecord->eGetState();
    const CReadScope clReading(*this);
    __xRequireRecord(llRecord);
    const uint8_t byState = __xbyState(llRecord);
    // Crossed is tested first, so a record with both bits counts as crossed.
    if (byState & recordstate::Crossed) return _eVRECORDSTATE::Crossed;
    return byState & recordstate::Deleted ? _eVRECORDSTATE::Deleted : _eVRECORDSTATE::Active;
}

bool CFileFic::xbIsActiveRecord(int64_t llRecord, const CRecord* pclRecord) {
    return xeGetRecordState(llRecord, pclRecord) == _eVRECORDSTATE::Active;
}

int64_t CFileFic::xllGetClosestActiveRecNum(int64_t llRecord) {
    const CReadScope clReading(*this);
    // Brings the start between 1 and the number after the last. With 10 places of which 3 and 7
    // are active, 4 finds 7 going up; 50 becomes 11, skips the first loop and finds 7 going down.
    // In an empty file neither loop runs.
    const int64_t llStart = std::clamp<int64_t>(llRecord, 1, m_llPlaces + 1);
    for (int64_t llAt = llStart; llAt <= m_llPlaces; ++llAt)
        if (s_bActive(__xbyState(llAt))) return llAt;
    for (int64_t llAt = llStart - 1; llAt >= 1; --llAt)
        if (s_bActive(__xbyState(llAt))) return llAt;
    return recnum::None;
}

// The indexed and transaction bits do not count: a record that a transaction has marked is still
// active unless it is also deleted or crossed.
bool CFileFic::s_bActive(uint8_t byState) {
    return !(byState & (recordstate::Deleted | recordstate::Crossed));
}

void CFileFic::xVRecordInfo(int64_t llRecord, uint16_t* pwVersion, int32_t* plTime, bool) {
    const CReadScope clReading(*this);
    __xRequireRecord(llRecord);
    uint8_t abyHeader[CRecordVX::FixedHeaderSize];
    __xReadStored(llRecord, abyHeader, sizeof abyHeader);
    CByteReader clReader(abyHeader);
    // The state byte comes first, then two bytes of version and four of time. The version is read
    // even when nobody wants it, because that moves the reader on to the time.
    clReader.Skip(1);
    const auto wVersion = clReader.Read<uint16_t>();
    if (pwVersion) *pwVersion = wVersion;
    if (plTime) *plTime = clReader.Read<int32_t>();
}

void CFileFic::PreLoadRecords(const CFileUser&) {
    // Destroys the former preload before another is made. The assignment alone would build the new
    // one while the old one still existed.
    m_pclPreload.reset();
    if (CDiskFile* pclDisk = _pclGetDiskFile()) m_pclPreload = std::make_unique<CFileFicPreload>(pclDisk, xoGetSize());
}

// Changing.

int64_t CFileFic::xllGetRecNumUsedForNextAdd(const CFileUser& clUser) {
    // Searches from the innermost bracket outwards, so that an add nested in another gets its own
    // place.
    const auto itAdd =
        std::ranges::find(m_astBrackets.rbegin(), m_astBrackets.rend(), eOPERATION::Add, &stBracket::eOperation);
    // Outside an add the answer is only a forecast: nothing keeps the place for the caller once
    // the read scope has ended.
    if (itAdd == m_astBrackets.rend()) {
        __xRefreshCounts(clUser);
        const CReadScope clReading(*this, clUser);
        return __xllFreePlace(clUser);
    }
    // The choice stays in the bracket, so whatever the caller links to this number before xAdd
    // still fits the record that xAdd stores.
    if (itAdd->llPlace == recnum::None) itAdd->llPlace = __xllFreePlace(clUser);
    return itAdd->llPlace;
}

// A deleted record that another holds locked is still theirs: what they locked must not become somebody's new record.
int64_t CFileFic::__xllFreePlace(const CFileUser& clUser) {
    int64_t llSteps = 0;
    // A place that is passed over stays in the chain for later. With a chain of 8, 5, 2 and record
    // 8 locked by another, the result is 5; when the chain is empty or all of it is locked, it is
    // the number after the last place.
    for (int64_t llAt = __llValue(ChainHead); llAt != recnum::None; llAt = __xllLinkOf(clUser, llAt)) {
        if (!m_clLocks.xbRecordHeldByOther(clUser.nGetContextID(), llAt)) return llAt;
        // A sound chain visits a place once at most, so more steps than there are places mean that
        // it loops, and the walk would never end.
        if (++llSteps > m_llPlaces) __xThrowOutOfStep(clUser);
    }
    return m_llPlaces + 1;
}

// Stores a whole record in the given state. Only numbers below 1 are refused, as xModify and
// xReplaceRecord may store past the end.
void CFileFic::__xStoreRecord(const CFileUser& clUser, int64_t llRecord, CRecord* pclRecord, uint8_t byState) {
    if (llRecord < 1) throw CXException_EOF();
    uint8_t* pbyImage = __xpbyImageOf(pclRecord);
    // __xStore gets a copy that it may change. If it throws, the object keeps its former header,
    // number and offset.
    m_abyImage.assign(pbyImage, pbyImage + m_nPlaceSize);
    __xStore(clUser, llRecord, m_abyImage.data(), byState);
    // Only the fixed header comes back, with the new state, version and time; the bitmap and the
    // values stay as the caller gave them.
    std::memcpy(pbyImage, m_abyImage.data(), CRecordVX::FixedHeaderSize);
    __Bind(pclRecord, llRecord);
}

void CFileFic::xAdd(const CFileUser& clUser, CRecord* pclRecord) {
    xInChange(clUser, [&] {
        // A chain that leads to a record in use must not cost that record.
        const int64_t llPlace = xllGetRecNumUsedForNextAdd(clUser);
        // The link is not used: the call is there for the check that it makes of the place. A
        // number after the last place has no link to read yet.
        if (llPlace <= m_llPlaces) __xllLinkOf(clUser, llPlace);
        __xStoreRecord(clUser, llPlace, pclRecord, *__xpbyImageOf(pclRecord) & KeptBits);
    });
}

// Only the number is taken from pclOld. The values and the kept bits come from pclNew, which is
// bound to that number afterwards.
void CFileFic::xModify(const CFileUser& clUser, const CRecord* pclOld, CRecord* pclNew) {
    xInChange(clUser,
              [&] { __xStoreRecord(clUser, pclOld->llGetRecNum(), pclNew, *__xpbyImageOf(pclNew) & KeptBits); });
}

void CFileFic::xDelete(const CFileUser& clUser, CRecord* pclRecord, bool) {
    xInChange(clUser, [&] {
        // Needed because __xStoreRecord would accept a number past the end.
        __xRequireRecord(pclRecord->llGetRecNum());
        // The transaction mark goes along with the deletion, while the indexed bit is dropped.
        const uint8_t byMark = *__xpbyImageOf(pclRecord) & recordstate::InTransaction;
        __xStoreRecord(clUser, pclRecord->llGetRecNum(), pclRecord, recordstate::Deleted | byMark);
    });
}

// Changes the state in the file without storing the object's values, unlike __xStoreRecord. byKept
// picks the bits of the object's own state that survive and bySet adds others: crossing a record
// that is indexed and in a transaction leaves it crossed and in a transaction, no longer indexed.
void CFileFic::__xChangeState(const CFileUser& clUser, CRecord* pclRecord, uint8_t byKept, uint8_t bySet) {
    xInChange(clUser, [&] {
        uint8_t* pbyImage = __xpbyImageOf(pclRecord);
        __xRequireRecord(pclRecord->llGetRecNum());
        __xSetState(clUser, pclRecord->llGetRecNum(), (*pbyImage & byKept) | bySet);
        // Relies on __xSetState having left the record's new header in m_abyImage.
        std::memcpy(pbyImage, m_abyImage.data(), CRecordVX::FixedHeaderSize);
    });
}

void CFileFic::xCross(const CFileUser& clUser, CRecord* pclRecord) {
    __xChangeState(clUser, pclRecord, recordstate::InTransaction, recordstate::Crossed);
}

// Neither the crossed nor the deleted bit is kept, which makes the record active again.
void CFileFic::xUncross(const CFileUser& clUser, CRecord* pclRecord) {
    __xChangeState(clUser, pclRecord, KeptBits, 0);
}

void CFileFic::xFreeTransactionRecord(const CFileUser& clUser, CRecord* pclRecord) {
    xInChange(clUser, [&] {
        __xRequireRecord(pclRecord->llGetRecNum());
        // A number that an add gave up may since carry the record of another's transaction, whose mark stays.
        if (m_clLocks.xbHeldByOtherTransaction(clUser.nGetContextID(), pclRecord->llGetRecNum())) return;
        // Keeps nothing of the object's state, which may be older than the file's: the state is
        // read from the place and loses only its mark. A record deleted by the transaction
        // therefore stays deleted.
        __xChangeState(clUser, pclRecord, 0, __xbyState(pclRecord->llGetRecNum()) & ~recordstate::InTransaction);
    });
}

void CFileFic::xReplaceRecord(const CFileUser& clUser, CRecord* pclRecord) {
    xInChange(clUser, [&] {
        const uint8_t byGiven = *__xpbyImageOf(pclRecord);
        // Crossed wins over deleted, the indexed bit survives only on an active record, and the
        // transaction mark is dropped in all three cases: crossed and indexed together become
        // crossed alone.
        const uint8_t byState = byGiven & recordstate::Crossed   ? recordstate::Crossed
                                : byGiven & recordstate::Deleted ? recordstate::Deleted
                                                                 : byGiven & recordstate::Indexed;
        // The counter must reach the identifier of a record that stays in use, or xllGetNextIdAuto
        // could give the same one out again.
        if (byState != recordstate::Deleted) SetMaxIdAuto(nullptr, pclRecord);
        __xStoreRecord(clUser, pclRecord->llGetRecNum(), pclRecord, byState);
    });
}

void CFileFic::xUpgradeWriteRecord(CRecord* pclRecord) {
    xInChange(nullptr, [&] {
        const int64_t llRecord = pclRecord->llGetRecNum();
        if (llRecord < 1) throw CXException_EOF();
        // The new place is not linked into the chain here, as UpgradeGeneralHeaderInfo counts and
        // chains the records afterwards.
        if (llRecord > m_llPlaces) return __xAppend(llRecord, __xpbyImageOf(pclRecord), false);
        __xWriteImage(llRecord, __xpbyImageOf(pclRecord));
    });
}

// The automatic identifier.

int64_t CFileFic::__xllReserveIds(const CFileUser& clUser, int64_t llCount) {
    int64_t llFirst = 0;
    xInChange(clUser, [&] {
        // The counter starts just below the lower bound if it has not reached it: with a bound of
        // 100 and a last identifier of 0, llBefore is 99, and a request for 3 gets 100 to 102. The
        // floor of INT64_MIN + 1 keeps the subtraction from overflowing.
        const int64_t llBefore = std::max(__llValue(LastId), std::max(__llValue(MinId), INT64_MIN + 1) - 1);
        int64_t llLast = 0;
        // Tested before the counter moves, so a refused request uses up no identifier. A range is
        // given whole or not at all, and a count below 1 gets the same error.
        if (llCount < 1 || __builtin_add_overflow(llBefore, llCount, &llLast) || llLast > __llValue(MaxId))
            xThrowError(family::DataFile, 8, err::AutoIdExhausted, pszGetName());
        llFirst = llBefore + 1;
        __llValue(LastId) = llLast;
        m_bStateChanged = true;
    });
    return llFirst;
}

int64_t CFileFic::xllGetNextIdAuto() {
    return __xllReserveIds(nullptr, 1);
}

void CFileFic::xGetNextIdAutoBounds(const CFileUser& clUser, int64_t llCount, int64_t* pllFirst, int64_t* pllLast) {
    const int64_t llFirst = __xllReserveIds(clUser, llCount);
    if (pllFirst) *pllFirst = llFirst;
    // The parentheses matter at the top of the range: with the first at INT64_MAX and a count of
    // 1, adding the count before taking off 1 would overflow.
    if (pllLast) *pllLast = llFirst + (llCount - 1);
}

void CFileFic::SetMaxIdAuto(const CItemData*, const CRecord* pclRecord) {
    if (m_nIdSize == 0) return;
    const uint8_t* pbyId = __xpbyImageOf(pclRecord) + m_nIdOffset;
    // Four bytes are read as a signed number, so FF FF FF FF gives -1 and does not push the
    // counter to 4294967295.
    const int64_t llId = m_nIdSize == 8 ? LoadLE<int64_t>(pbyId) : LoadLE<int32_t>(pbyId);
    xInChange(nullptr, [&] {
        // The counter only rises here. It is compared inside the change, because another process
        // may have raised it before the lock was taken.
        if (llId <= __llValue(LastId)) return;
        __llValue(LastId) = llId;
        m_bStateChanged = true;
    });
}

void CFileFic::xSetIdAutoBounds(const CFileUser& clUser, int64_t llMin, int64_t llMax, int) {
    xInChange(clUser, [&] {
        __llValue(MinId) = llMin;
        // An upper bound of 0 means none, and xGetIdAutoBounds then returns INT64_MAX. The last
        // identifier is left alone: a higher lower bound takes effect at the next reservation.
        __llValue(MaxId) = llMax != 0 ? llMax : INT64_MAX;
        m_bStateChanged = true;
    });
}

void CFileFic::xGetIdAutoBounds(int64_t* pllMin, int64_t* pllMax) {
    _xRefresh();
    if (pllMin) *pllMin = __llValue(MinId);
    if (pllMax) *pllMax = __llValue(MaxId);
}
