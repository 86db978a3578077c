// The option bits, modes and kinds that several layers of the engine share. Programs and servers know their values.
#pragma once

#include <cstdint>

#include "host/ItemTypes.h"

/// Options of the record commands. A bit may mean one thing to a read and another to a change. A browse takes 64 bits:
/// widen a program's options without sign.
namespace opt {
inline constexpr uint32_t LockNo = 0x8;
inline constexpr uint32_t LockWrite = 0x10;
inline constexpr uint32_t LockReadWrite = 0x20;
inline constexpr uint32_t LockMask = LockNo | LockWrite | LockReadWrite;
/// What a program passes when it gives no options; the context removes it.
inline constexpr uint32_t Default = 0x80;
/// The mark of a command of the program, set by the context.
inline constexpr uint32_t FromProgram = 0x2000000;
/// Takes a record as it is stored, even with an invalid header or the mark of a transaction.
inline constexpr uint32_t AsStored = 0x10000000;

// Reads, browses and searches
inline constexpr uint32_t ReadRecord = 0x1;  ///< without it only the position moves
inline constexpr uint32_t RewindOnFailure = 0x4;
inline constexpr uint32_t Distinct = 0x800;
inline constexpr uint32_t Generic = 0x1000;
inline constexpr uint32_t NoRefresh = 0x2000;  ///< also marks the engine's own browses
inline constexpr uint32_t KeepFilter = 0x4000;
inline constexpr uint32_t Identical = 0x80000;
inline constexpr uint32_t LimitParsing = 0x200000;
inline constexpr uint32_t LoopStart = 0x400000;  ///< the first read of a loop of the language
inline constexpr uint32_t QueryMode = 0x40000000;
inline constexpr uint32_t NotLocking = 0x80000000;  ///< also marks the browse of a virtual move
inline constexpr uint64_t SkipLocked = 0x100000000;

// Changes
inline constexpr uint32_t AffectBrowse = 0x40;
inline constexpr uint32_t SetAutoId = 0x100;
inline constexpr uint32_t RecalculateAutoId = 0x200;
inline constexpr uint32_t ForceAutoId = 0x400;
inline constexpr uint32_t IgnoreDuplicates = 0x8000;
inline constexpr uint32_t IgnoreIntegrity = 0x10000;
inline constexpr uint32_t CheckDuplicates = 0x20000;
inline constexpr uint32_t CheckIntegrity = 0x40000;
inline constexpr uint32_t Yield = 0x100000;
inline constexpr uint32_t FromCascade = 0x4000000;  ///< a change that an integrity rule makes or undoes
inline constexpr uint32_t NoLockRetry = 0x20000000;
}  // namespace opt

/// A set of reindex:: bits.
using _eVNDXMODE = uint32_t;

namespace reindex {
inline constexpr _eVNDXMODE Compact = 0x1;
inline constexpr _eVNDXMODE NoStatistics = 0x2;
inline constexpr _eVNDXMODE Normal = 0x4;
inline constexpr _eVNDXMODE Silent = 0x8;
inline constexpr _eVNDXMODE Delete = 0x10;
inline constexpr _eVNDXMODE Minimal = 0x20;
inline constexpr _eVNDXMODE CheckMemo = 0x40;
inline constexpr _eVNDXMODE ChangeCharset = 0x80;
inline constexpr _eVNDXMODE SkipRecordPass = 0x100;
inline constexpr _eVNDXMODE FullText = 0x200;
inline constexpr _eVNDXMODE ReadThroughCache = 0x80000000;  ///< the engine's own
}  // namespace reindex

/// Records are numbered from 1.
namespace recnum {
inline constexpr int64_t Current = 0;
inline constexpr int64_t None = -1;
}  // namespace recnum

enum class eLOCKTYPE : int32_t {
    NotAsked = 0,
    NoLock = 1,
    Write = 2,      ///< others may read
    ReadWrite = 3,  ///< others may not
    Engine = 4,     ///< a record during a read; the zone of a reindexation or of a ban on changes
    Header = 6,     ///< a header, or a whole file in single-user mode
};

/// The lock that a command's options ask for.
constexpr eLOCKTYPE eLockTypeFromOptions(uint64_t ullOptions) {
    if (ullOptions & opt::LockNo) return eLOCKTYPE::NoLock;
    if (ullOptions & opt::LockWrite) return eLOCKTYPE::Write;
    if (ullOptions & opt::LockReadWrite) return eLOCKTYPE::ReadWrite;
    return eLOCKTYPE::NotAsked;
}

enum class ePARSEDIRECTION : int32_t { Unset = -1, First = 0, Last = 1, Next = 2, Previous = 3, Current = 4 };

/// The same two enumerations, under the names of the classes that they serve.
struct CLocksE {
    using eLOCKTYPE = ::eLOCKTYPE;
};
struct CTableE {
    using ePARSEDIRECTION = ::ePARSEDIRECTION;
};

enum class eOPERATION : int32_t { None = 0, Add = 1, Delete = 2, Modify = 3, Cross = 6, Browse = 8, Write = 16 };

/// The kind of a table. No table of this engine has one of those that are named by their number.
enum class eDATATYPE : int32_t {
    Unknown = -1,
    None = 0,
    Local = 1,
    Journal = 2,
    Kind3 = 3,
    Memory = 4,
    LocalVariant = 6,  ///< in a description; its table is of kind Local
    Query = 9,
    ResultSet = 10,  ///< in memory
    Native = 13,
    Kind14 = 14,
    Kind15 = 15,
    Kind16 = 16,
    ServerMemory = 17,
    ServerLocal = 18,  ///< a local file set reached through a server connection
    XBase = 53,        ///< only what CTableDesc::eGetDataType answers
};

enum class ePROVIDER : int32_t {
    None = 0,
    Local = 1,
    OleDb = 2,  ///< or ODBC
    Oracle = 3,
    SQLServer = 4,
    AS400 = 5,
    XBase = 6,
    MySQL = 7,
    Informix = 8,
    DB2 = 9,
    Sybase = 10,
    Progress = 11,
    Server = 12,
    XML = 13,
    OracleLite = 14,
    SQLServerMobile = 15,
    PostgreSQL = 16,
};

enum class _eVACCESS : int32_t { Read = 1, Automatic = 2, ReadWrite = 3 };
enum class _eVMEMO : int32_t { No = 1000, Yes = 1001, Automatic = 1002 };
enum class _eVLOCKMETHOD : int32_t { Direct = 1020, Reservation = 1021 };
enum class _eVMODE : int32_t { SingleUser = 1030, MultiUser = 1031 };
enum class _eVPRECISION : int32_t { Low = 1040, Medium = 1041, High = 1042 };
enum class _eVRECTYPE_MODIFYCONFLICT : int32_t { Read = 2010, File = 2011, User = 2012 };
enum class _eVREPLICAT : int32_t { NotReplicated = 2050, Master = 2051, Subscriber = 2052, Replicated = 2053 };
enum class _eVRECORDSTATE : int32_t { None = 0, Active = 1, Crossed = 2, Deleted = 4, All = 8, Invalid = 64 };
