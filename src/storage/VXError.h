// The engine's errors: how they are raised, and how a raised code becomes the code that a program sees.
#pragma once

#include <cstdint>

#include "base/XError.h"

/// Where an error was raised. The debug text names the place as family x 1000 + site.
namespace family {
inline constexpr uint32_t Context = 3;
inline constexpr uint32_t Options = 4;  ///< a bad option or mode, wherever it is checked
inline constexpr uint32_t Manager = 10;
inline constexpr uint32_t ImportExport = 11;
inline constexpr uint32_t Item = 13;
inline constexpr uint32_t ItemData = 14;
inline constexpr uint32_t ItemList = 15;
inline constexpr uint32_t EngineFile = 18;
inline constexpr uint32_t Memo = 19;
inline constexpr uint32_t DataFile = 20;
inline constexpr uint32_t IndexFile = 21;
inline constexpr uint32_t MemoFile = 22;
inline constexpr uint32_t Locks = 23;
inline constexpr uint32_t NativeAccess = 24;
inline constexpr uint32_t ResultSet = 25;
inline constexpr uint32_t Table = 26;
inline constexpr uint32_t DataAccess = 27;
inline constexpr uint32_t TableAccess = 29;
inline constexpr uint32_t LocalTable = 30;
inline constexpr uint32_t TableManager = 32;
inline constexpr uint32_t MemoryTable = 33;
inline constexpr uint32_t ItemStatus = 35;
inline constexpr uint32_t GenericTable = 37;
inline constexpr uint32_t MemoItemData = 38;
inline constexpr uint32_t BTree = 40;
inline constexpr uint32_t FullText = 41;
inline constexpr uint32_t Analysis = 42;
inline constexpr uint32_t DiskTable = 43;
inline constexpr uint32_t TableDesc = 44;
inline constexpr uint32_t ServerLocks = 45;
inline constexpr uint32_t Registries = 46;
inline constexpr uint32_t Record = 47;
inline constexpr uint32_t Query = 48;
inline constexpr uint32_t Link = 53;
inline constexpr uint32_t Journaling = 62;
inline constexpr uint32_t JournalIdentification = 63;
inline constexpr uint32_t JournalFile = 65;
inline constexpr uint32_t SQLManager = 70;
inline constexpr uint32_t NativeTable = 71;
inline constexpr uint32_t NativeError = 82;
inline constexpr uint32_t NativeQuery = 83;
inline constexpr uint32_t SQLQuery = 84;
inline constexpr uint32_t Connection = 85;
inline constexpr uint32_t ConnectionDescription = 87;
inline constexpr uint32_t JournalRestore = 92;
inline constexpr uint32_t ServerResultSet = 94;
inline constexpr uint32_t ServerAccess = 95;
inline constexpr uint32_t Client = 100;
inline constexpr uint32_t ServerManager = 107;
inline constexpr uint32_t AuditLog = 117;
inline constexpr uint32_t Trigger = 119;
inline constexpr uint32_t Reconnection = 126;
}  // namespace family

/// The codes that a program sees in place of a raised one. They select no message.
namespace usererr {
/// The compatibility code of an error is its user code less this.
inline constexpr uint32_t Base = 70000;

inline constexpr uint32_t Duplicates = 70010;
inline constexpr uint32_t IndexDamaged = 70012;
inline constexpr uint32_t Integrity = 70015;
inline constexpr uint32_t Password = 70022;
inline constexpr uint32_t KeySizeDiffers = 70046;
inline constexpr uint32_t IndexMissing = 70052;
inline constexpr uint32_t Lock = 70100;
inline constexpr uint32_t OutOfMemory = 70151;
inline constexpr uint32_t ReindexAbandoned = 70314;
inline constexpr uint32_t ModificationConflict = 70700;
inline constexpr uint32_t ValueRequired = 70710;  ///< only a server raises it
inline constexpr uint32_t ReindexInProgress = 70720;
inline constexpr uint32_t DuplicatesNotTested = 70800;
inline constexpr uint32_t IntegrityNotTested = 70801;
inline constexpr uint32_t LockNotTested = 70802;
inline constexpr uint32_t PasswordNotTested = 70803;
inline constexpr uint32_t Disconnected = 74000;
inline constexpr uint32_t DatabaseAccessForbidden = 74011;  ///< only a server raises it
}  // namespace usererr

/// Thrown by a read, a positioning or a skip that has no record to reach. It is not an error.
class CXException_EOF {};

/// The debug text that names a place in the engine.
class CInternalErrorText {
public:
    CInternalErrorText(uint32_t nFamily, uint32_t nSite);
    const char* pszGet() const { return m_szText; }

private:
    char m_szText[64];
};

CXError clMakeErrorList(uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args);
[[noreturn]] void xThrowErrorList(uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args);
bool bSetErrorForKLList(CXError* pclError, uint32_t nFamily, uint32_t nSite, uint32_t nCode, MessageArgs args);

/// Throws an engine error. The raised code stays its user code until __nTransformUserErrorCodeForUser.
template <MessageArgument... Args>
[[noreturn]] void xThrowError(uint32_t nFamily, uint32_t nSite, MessageFor<Args...> nCode, const Args&... args) {
    xThrowErrorList(nFamily, nSite, nCode, MakeMessageArgs(args...));
}

/// Throws a copy of a prepared error.
[[noreturn]] void xThrowError(const CXError* pclError, int nUnused = 0);

/// The error that xThrowError would throw, for a caller that adds information to it first.
template <MessageArgument... Args>
[[nodiscard]] CXError clMakeError(uint32_t nFamily, uint32_t nSite, MessageFor<Args...> nCode, const Args&... args) {
    return clMakeErrorList(nFamily, nSite, nCode, MakeMessageArgs(args...));
}

/// err::InternalError and err::OutOfMemory, each with its debug message. Neither is mapped.
[[nodiscard]] CXError clMakeInternalError(uint32_t nFamily, uint32_t nSite);
[[nodiscard]] CXError clMakeMemoryError(uint32_t nFamily, uint32_t nSite);

/// Inside a `catch (...)`: a copy of the engine error being handled, or the memory or internal error of that place.
[[nodiscard]] CXError clErrorOfCurrentException(uint32_t nFamily, uint32_t nSite);

// The operations below fill the caller's error, which may be null, and return false.

/// With the error that xThrowError would throw, mapped for the user.
template <MessageArgument... Args>
bool bSetErrorForKL_And_RetFALSE(CXError* pclError, uint32_t nFamily, uint32_t nSite, MessageFor<Args...> nCode,
                                 const Args&... args) {
    return bSetErrorForKLList(pclError, nFamily, nSite, nCode, MakeMessageArgs(args...));
}
/// With a copy of a caught error, as it stands.
bool bSetErrorForKL_And_RetFALSE(const CXError* pclCaught, CXError* pclError);
/// With the internal error of that place, for an exception that is not the engine's.
bool bSetGPFForKL_And_RetFALSE(uint32_t nFamily, uint32_t nSite, CXError* pclError);

/// The code that a program would see for this error; 0 when it holds none.
uint32_t __nGetUserErrorCodeFromInternalUserErrorCode(const CXError* pclError);
/// Stores that code and the compatibility code, changes nothing else, and returns the code. Mapping twice is harmless.
uint32_t __nTransformUserErrorCodeForUser(CXError* pclError);
/// True for the codes that the mapping changes, and for those that it gives.
bool __bErrorManagedByVX(uint32_t nCode);

// The kinds of a mapped code.
constexpr bool __bDuplicatesError(uint32_t nUserCode) {
    return nUserCode == usererr::Duplicates;
}
constexpr bool __bIntegrityError(uint32_t nUserCode) {
    return nUserCode == usererr::Integrity;
}
constexpr bool __bLockError(uint32_t nUserCode) {
    return nUserCode == usererr::Lock;
}
constexpr bool __bPasswordError(uint32_t nUserCode) {
    return nUserCode == usererr::Password;
}
constexpr bool __bModificationError(uint32_t nUserCode) {
    return nUserCode == usererr::ModificationConflict;
}
constexpr bool __bReindexError(uint32_t nUserCode) {
    return nUserCode == usererr::ReindexInProgress;
}
constexpr bool __bValueRequiredError(uint32_t nUserCode) {
    return nUserCode == usererr::ValueRequired;
}
constexpr bool __bDatabaseAccessError(uint32_t nUserCode) {
    return nUserCode == usererr::DatabaseAccessForbidden;
}
constexpr bool __bDeconnectError(uint32_t nUserCode) {
    return nUserCode == usererr::Disconnected;
}

/// True for every lock conflict, raised or mapped: a retry may succeed.
bool bLockErrorCode(uint32_t nCode);
/// True for the raised codes of a conflict on one record.
bool bLockRecordErrorCode(uint32_t nCode);
/// True for the system errors that say that a file or a directory does not exist.
bool __bIsFileNotFound(uint32_t dwSystemError);

/// Sleeps between two attempts on a locked resource, for a random 1 to 101 ms.
void WaitBeforeRetryLock();
