#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

/// What a server may announce, by the number of its bit. A bit that came with several things has several names.
enum class eFONC_CS : uint8_t {
    FileInformation = 0,
    MemoEx = 1,
    RecordFormat = 2,  ///< records and positions take the option 0x200
    FilterActivation = 3,
    RecordFormCS = 4,  ///< records travel in their client/server form
    ExtendedUsers = 5,
    Rights = ExtendedUsers,
    ExtendedDatabaseList = 6,
    Properties = ExtendedDatabaseList,
    StopServer = 7,
    DeleteDatabase = 8,
    CloseSessionEx = 9,
    ResultSetFormCS = 10,  ///< so do the records of a result set's pages
    DeleteAllLocks = 11,
    DataAccessFromDataAccess = 12,
    CharacterSet = 13,
    Transactions = 14,
    TableListGUID = 15,  ///< lists of tables and of links with their identifiers
    ServerGUID = 16,
    ClientActions = ServerGUID,
    JournalRecreation = 17,
    Regeneration = JournalRecreation,
    RetrySettings = 18,
    DeletionOptions = 19,
    Thumbnails = 20,
    LockFlags = 21,  ///< in notifications
    HistoryBounds = 23,
    AutoIndexing = 24,
    ConnectionId = 25,
    IntegrityCheck2 = ConnectionId,
    DescriptionOnOpen = 26,
    GroupedOpen = 27,
    NewUserDataAccessEx = 28,
    ItemCaption = 29,
    PositionKinds = 30,  ///< the objects to free or to copy come with their kind and their position number
    DatabaseMustExist = 31,
    RollBackOnDatabase = 32,
    QueryRecordCount = 33,  ///< the reply to a command query counts the records that it touched
    RollBackImages = 34,
    TransactionAdministration = 35,
    FreeTransactionRecord = 36,
    CloseContextAndSession = 37,
    Terminate = 38,
    Configuration = 39,
    PerformanceInformation = Configuration,
    ExternalDescription = 40,
    Sizes = 41,
    AuditLog = 42,
    Priority = 43,
    StoredProcedures = 44,
    ConnectionName = 45,
    Nation = 46,
    ErrorOrigin = 47,
    StoredElementsInTableList = 48,
    LeafRecordNumber = 49,
    StoredElementList = 50,
    ErrorContext = 51,
    CopyWithPassword = 53,
    StationName = 54,
    Triggers = 55,
    ConnectedUsers2 = 56,
    Debugger = ConnectedUsers2,
    Backup = 57,
    UnicodeItems = 58,  ///< and the locale of an item
    Tasks = 59,
    StringFlags = 61,
    BackupGauge = 62,
    RestoreBackup = 63,
    FullTextIndexes = 65,
    Compression = 66,
    ItemKeySize = Compression,
    Reconnection = 67,
    RecordCounter = Reconnection,
    FullTextCopy = 68,
    CreateLocale = FullTextCopy,
    StoredParameters = 69,
    DeleteAll = 70,
    UnicodeQuery = 71,
    BackupProcedures = 72,
    DescribedLocale = BackupProcedures,
    TaskInformation = 73,
    DeleteBackup = TaskInformation,
    Escape = 74,
    UnicodeConditions = 75,  ///< of filters and views
    BackupLimit = 76,
    NetworkTest = 77,
};

/// The bitmap of the version exchange, where the most significant bit of each byte comes first.
struct stCapabilities {
    std::array<uint8_t, 10> abyBits{};

    constexpr stCapabilities() = default;
    constexpr stCapabilities(std::initializer_list<eFONC_CS> aeCapabilities) {
        for (const eFONC_CS eCapability : aeCapabilities) Set(eCapability);
    }
    /// The bits below `nCount`; every bit by default.
    static constexpr stCapabilities s_stFirst(uint8_t nCount = 80) {
        stCapabilities stResult;
        for (uint8_t n = 0; n < nCount; ++n) stResult.Set(eFONC_CS{n});
        return stResult;
    }

    constexpr bool bHas(eFONC_CS eCapability) const {
        const auto n = static_cast<unsigned>(eCapability);
        return n / 8 < abyBits.size() && (abyBits[n / 8] & 0x80 >> n % 8);
    }
    constexpr void Set(eFONC_CS eCapability, bool bSet = true) {
        const auto n = static_cast<unsigned>(eCapability);
        const unsigned nMask = 0x80 >> n % 8;
        abyBits[n / 8] = static_cast<uint8_t>(bSet ? abyBits[n / 8] | nMask : abyBits[n / 8] & ~nMask);
    }
};
