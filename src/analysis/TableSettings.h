#pragma once

#include "analysis/StableText.h"
#include "base/RZBuffer.h"
#include "base/XStream.h"
#include "storage/Options.h"

/// The flag word of a file's description.
namespace tableflag {
inline constexpr uint32_t HugeFile = 0x1;
inline constexpr uint32_t Dynamic = 0x2;  ///< described by the program
inline constexpr uint32_t Replicated = 0x4;
inline constexpr uint32_t TransactionFile = 0x8;
inline constexpr uint32_t LogFile = 0x10;  ///< one of the three journal files
inline constexpr uint32_t Space = 0x20;    ///< texts are padded with blanks
inline constexpr uint32_t NullSupported = 0x40;
inline constexpr uint32_t Secure = 0x80;  ///< the file does not hold its own key
inline constexpr uint32_t InLibrary = 0x100;
inline constexpr uint32_t DBaseTable = 0x8000000;
/// Those that say how the file is made; the others say where its description came from or how it is reached.
inline constexpr uint32_t OfFile = HugeFile | Replicated | TransactionFile | LogFile | Space | NullSupported | Secure;
}  // namespace tableflag

/// The bits of a journal method. A file whose method is 0 is not journaled.
namespace logmethod {
inline constexpr uint32_t Writes = 0x1;
inline constexpr uint32_t EveryCommand = 0x2;
inline constexpr uint32_t NoRecordImages = 0x4;
inline constexpr uint32_t NoOperationRecords = 0x8;
}  // namespace logmethod

/// What a description says of a file apart from its items, as the analysis, a data file's header and a server carry it
/// (docs/formats/table-description.md).
struct stTableSettings {
    static constexpr uint32_t MaxAbbreviation = 2;

    /// A directory as it was described, and as it is after substitution.
    struct stPath {
        CStableText sOriginal;
        CStableText sCurrent;
    };

    CStableText sLogicalName;
    CStableText sAbbreviation;
    CStableText sPhysicalName;
    CStableText sExtension;  ///< With its dot, or empty.
    CStableText sDirectory;  ///< May hold the marker of the main directory.
    CStableText sSubstDirectory;
    CStableText sDBTableName;
    CStableText sExtendedInfo;
    CStableText sAnalysisGUID;
    CStableText sTableGUID;
    stPath stSaveTablePath;
    stPath stOperationTablePath;
    stPath stLogBackupPath;
    stPath stReplicationPath;
    uint32_t nGeneration = 0;
    eDATATYPE eType = eDATATYPE::Local;
    int32_t nSubType = -1;
    uint32_t dwFlags = 0;
    uint32_t dwLogMethod = 0;
    _eVREPLICAT eReplicat = _eVREPLICAT::NotReplicated;
    eFORMAT eFormat = eFORMAT::Ansi;
    eBUFFER_CRYPTMETHOD eFicCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_CRYPTMETHOD eNdxCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_CRYPTMETHOD eMmoCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_PACKMETHOD eMmoPackMethod = eBUFFER_PACKMETHOD::None;

    void xWrite(CRZBuffer& clBuffer) const;
    /// Throws when the buffer ends early or a value is out of its range.
    void xRead(CRZBuffer& clBuffer);
};
