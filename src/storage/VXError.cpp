/*
 * Builds the engine's errors and translates the codes they carry. clMakeErrorList gives an error
 * its debug text and raised code; the error is then thrown, returned, or stored in a caller's
 * CXError. A raised code becomes the one a program sees through __nTransformUserErrorCodeForUser,
 * which looks it up in astMappings or, for an error without a code, classifies it by its system
 * error and messages. The predicates that sort codes into kinds rest on the same tables. The
 * tables are constant, and the only changing state is the random generator that each thread has
 * for its waits.
 */
#include "storage/VXError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <random>
#include <thread>

#include "base/XMalloc.h"

namespace {

// Both bounds are included, so one row can cover a run of consecutive codes.
struct stMapping {
    uint32_t nFirstRaised;
    uint32_t nLastRaised;
    uint32_t nUserCode;
};

constexpr stMapping stMap(uint32_t nRaised, uint32_t nUserCode) {
    return {nRaised, nRaised, nUserCode};
}

// Searched from the top, and the first row that fits wins. The row with two bounds relies on the
// numeric order of the err codes: whatever is numbered between HeaderLocked and
// RecordLockedForWriting becomes usererr::Lock without a row of its own.
constexpr stMapping astMappings[] = {
    stMap(err::DuplicateKey, usererr::Duplicates),
    stMap(err::NativeDuplicates, usererr::Duplicates),
    stMap(err::ForeignCardinality, usererr::Integrity),
    stMap(err::DeleteRestricted, usererr::Integrity),
    stMap(err::PrimaryCardinality, usererr::Integrity),
    stMap(err::IntegrityFailed, usererr::Integrity),
    stMap(err::ModifyRestricted, usererr::Integrity),
    stMap(err::NativeIntegrity, usererr::Integrity),
    stMap(err::WrongPassword, usererr::Password),
    stMap(err::NativePassword, usererr::Password),
    {err::HeaderLocked, err::RecordLockedForWriting, usererr::Lock},
    stMap(err::NativeLock, usererr::Lock),
    stMap(err::ModificationConflict, usererr::ModificationConflict),
    stMap(err::ReindexInProgress, usererr::ReindexInProgress),
    stMap(err::IndexDamaged, usererr::IndexDamaged),
    stMap(err::IndexOutOfStep, usererr::IndexDamaged),
    stMap(err::IndexNodeDamaged, usererr::IndexDamaged),
    stMap(err::KeySizeDiffers, usererr::KeySizeDiffers),
    stMap(err::BinaryKeySizeDiffers, usererr::KeySizeDiffers),
    stMap(err::IndexFileMissing, usererr::IndexMissing),
    stMap(err::FullTextFileMissing, usererr::IndexMissing),
    stMap(err::ReindexAbandoned, usererr::ReindexAbandoned),
    stMap(err::DuplicatesNotTested, usererr::DuplicatesNotTested),
    stMap(err::IntegrityNotTested, usererr::IntegrityNotTested),
    stMap(err::LockNotTested, usererr::LockNotTested),
    stMap(err::PasswordNotTested, usererr::PasswordNotTested),
    stMap(err::OutOfMemory, usererr::OutOfMemory),
    stMap(err::ServerUnreachable, usererr::Disconnected),
    stMap(err::ServerLinkFailed, usererr::Disconnected),
    stMap(err::ServerLinkClosed, usererr::Disconnected),
    stMap(err::ServerTimeout, usererr::Disconnected),
    stMap(err::ServerProtocolError, usererr::Disconnected),
};

/// What an error of the base library, which has no code, can become.
constexpr uint32_t anBaseLibraryCodes[] = {err::DataFileNotFound, err::NotADataFile, err::FileAccessFailed,
                                           err::InternalError};

// Compared with the first message of an error that has no code; a match means that the file was
// reached but its header was refused.
constexpr uint32_t anHeaderMessages[] = {err::BadSignature, err::WrongFileType, err::BadHeaderSize};

constexpr uint32_t anStreamMessages[] = {err::OpenFailed,
                                         err::OpenOrCreateFailed,
                                         err::CreateFailed,
                                         err::ReadFailed,
                                         err::WriteFailed,
                                         err::SeekFailed,
                                         err::SetSizeFailed,
                                         err::FlushFailed,
                                         err::LockFailed,
                                         err::UnlockFailed,
                                         err::LibraryElementOpenForWriting,
                                         err::LibraryElementReadOnly,
                                         err::HeaderWriteFailed};

// Raised codes only. HeaderLocked is a lock conflict too, but not one on a record, so it is
// absent.
constexpr uint32_t anRecordLockCodes[] = {err::RecordLockedForReading, err::RecordLockedByTransaction,
                                          err::RecordLocked, err::RecordLockedForWriting, err::NativeLock};

bool bAmong(std::span<const uint32_t> anNumbers, uint32_t nNumber) {
    return std::ranges::find(anNumbers, nNumber) != anNumbers.end();
}

// A code without a row comes back unchanged. Codes of other components pass through this way, and
// the predicates below use an unchanged result as the sign that nothing was mapped.
uint32_t nMapRaisedCode(uint32_t nCode) {
    for (const stMapping& stRow : astMappings)
        if (nCode >= stRow.nFirstRaised && nCode <= stRow.nLastRaised) return stRow.nUserCode;
    return nCode;
}

// The tests go from the most precise to the vaguest. A missing file is known by its system error,
// whatever the message, and a bad header must be tested before the source file name, whose mere
// presence is enough for FileAccessFailed.
uint32_t nMapBaseLibraryError(const CXError& clError) {
    if (__bIsFileNotFound(clError.dwGetSystemErrorCode())) return err::DataFileNotFound;
    const uint32_t nFirstMessage = clError.nGetErrorId(0);
    if (bAmong(anHeaderMessages, nFirstMessage)) return err::NotADataFile;
    if (bAmong(anStreamMessages, nFirstMessage) || clError.pszGetInfo(EIT_SRCFILE)) return err::FileAccessFailed;
    return err::InternalError;
}

}  // namespace

// Family 18 and site 3 give 18003. Sites have to stay below 1000, or two places would share a
// number: family 3 with site 1000 would read as family 4 with site 0. snprintf cuts a long version
// to fit the buffer and still ends the text with a zero.
CInternalErrorText::CInternalErrorText(uint32_t nFamily, uint32_t nSite) {
    constexpr const char* pszModule = "RZVX";
    std::snprintf(m_szText, sizeof m_szText, "IE%s=%u\r\nModule=<%s>\r\nVersion=<%s>", pszModule,
                  nFamily * 1000 + nSite, pszModule, gszModuleVersion);
}

// The temporary text lives until the end of the full expression, and so through the whole CXError
// constructor.
CXError clMakeErrorList(uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args) {
    return CXError(CInternalErrorText(nFamily, nSite).pszGet(), nCode, args);
}

void xThrowErrorList(uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args) {
    throw clMakeErrorList(nFamily, nSite, nCode, args);
}

// What is thrown is a new object, so callers may pass the address of a local error that disappears
// as the stack unwinds.
void xThrowError(const CXError* pclError, int) {
    throw CXError(*pclError);
}

CXError clMakeInternalError(uint32_t nFamily, uint32_t nSite) {
    CXError clError = clMakeError(nFamily, nSite, err::InternalError);
    clError.AddDebugMessageNoFormat("##InternalError##");
    return clError;
}

CXError clMakeMemoryError(uint32_t nFamily, uint32_t nSite) {
    CXError clError = clMakeError(nFamily, nSite, err::OutOfMemory);
    clError.AddDebugMessageNoFormat("##MemoryException##");
    return clError;
}

// Rethrows the exception being handled in order to learn its type, so it must run inside a
// handler: with no current exception, `throw;` ends the process.
CXError clErrorOfCurrentException(uint32_t nFamily, uint32_t nSite) {
    try {
        throw;
    } catch (const CXError& clError) {
        return clError;
    } catch (const CXExceptionMemory&) {
        return clMakeMemoryError(nFamily, nSite);
    } catch (const std::bad_alloc&) {
        // Has to precede the std::exception handler, which would otherwise take bad_alloc, its
        // derived class, for an internal error.
        return clMakeMemoryError(nFamily, nSite);
    } catch (const std::exception& clException) {
        CXError clError = clMakeInternalError(nFamily, nSite);
        clError.AddDebugMessageNoFormat(clException.what());
        return clError;
    } catch (...) {
        // CXException_EOF also ends here, as it derives from nothing. A caller for which the end
        // of the records is no error must catch it before coming here.
        return clMakeInternalError(nFamily, nSite);
    }
}

bool bSetErrorForKLList(CXError* pclError, uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args) {
    // With a null target nothing is built, but the result is still false, so callers can return
    // this call directly.
    if (pclError) {
        *pclError = clMakeErrorList(nFamily, nSite, nCode, args);
        // Comes after the assignment, which replaces the codes along with the rest of the error.
        __nTransformUserErrorCodeForUser(pclError);
    }
    return false;
}

// The caught error may be the caller's own object, and is then left alone. Codes are not mapped
// here: an error caught with its raised code keeps it.
bool bSetErrorForKL_And_RetFALSE(const CXError* pclCaught, CXError* pclError) {
    if (pclError && pclError != pclCaught) *pclError = *pclCaught;
    return false;
}

bool bSetGPFForKL_And_RetFALSE(uint32_t nFamily, uint32_t nSite, CXError* pclError) {
    if (pclError) {
        *pclError = clMakeInternalError(nFamily, nSite);
        __nTransformUserErrorCodeForUser(pclError);
    }
    return false;
}

// 0 is ambiguous as a stored code: it means either no error or a base library error, and bIsError
// tells them apart. The pointer must not be null.
uint32_t __nGetUserErrorCodeFromInternalUserErrorCode(const CXError* pclError) {
    const uint32_t nCode = pclError->nGetUserErrorCode();
    if (nCode != 0) return nMapRaisedCode(nCode);
    return pclError->bIsError() ? nMapBaseLibraryError(*pclError) : 0;
}

// DuplicateKey becomes 70010 with compatibility code 10, and a lock 70100 with 100. On a second
// pass 70010 has no row, so it stays and gives 10 again.
uint32_t __nTransformUserErrorCodeForUser(CXError* pclError) {
    const uint32_t nUserCode = __nGetUserErrorCodeFromInternalUserErrorCode(pclError);
    pclError->SetUserErrorCode(nUserCode);
    // A lower code is another component's, and has no compatibility code of ours.
    if (nUserCode >= usererr::Base) pclError->SetUserErrorCode55(nUserCode - usererr::Base);
    return nUserCode;
}

// Three tests, because a changed code shows only one side of the mapping. The base library codes
// and the user codes in the table come back from nMapRaisedCode unchanged and have to be looked
// up.
bool __bErrorManagedByVX(uint32_t nCode) {
    return nMapRaisedCode(nCode) != nCode || bAmong(anBaseLibraryCodes, nCode) ||
           std::ranges::find(astMappings, nCode, &stMapping::nUserCode) != std::end(astMappings);
}

// Accepts both forms because usererr::Lock itself passes through the mapping unchanged.
bool bLockErrorCode(uint32_t nCode) {
    return nMapRaisedCode(nCode) == usererr::Lock;
}

// Needs the code as raised. Mapping turns NativeLock and the range of locked codes into one
// usererr::Lock, which no longer tells a record from a header.
bool bLockRecordErrorCode(uint32_t nCode) {
    return bAmong(anRecordLockCodes, nCode);
}

// ENOTDIR means that a part of the path that should be a directory is something else, so nothing
// can exist below it.
bool __bIsFileNotFound(uint32_t dwSystemError) {
    return dwSystemError == ENOENT || dwSystemError == ENOTDIR;
}

void WaitBeforeRetryLock() {
    // Seeded apart, so that two rivals do not wake in step.
    thread_local std::minstd_rand clGenerator(std::random_device{}());
    // Both limits are included. The generator belongs to the thread, so drawing from it needs no
    // lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(1, 101)(clGenerator)));
}
