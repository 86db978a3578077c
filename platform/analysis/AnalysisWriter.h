// Writes an analysis file (docs/formats/analysis.md), which the engine only reads. Texts are 8-bit. Nothing is checked,
// so that a test can also write an analysis that the engine must refuse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisFormat.h"
#include "analysis/TableSettings.h"
#include "host/ItemTypes.h"

struct stAnalysisComponent {
    std::string sName{};
    uint16_t wKeyWord = 0;  ///< The order and text options, as keyword:: bits. Without an order, that of the item.
};

/// An item, or a composite key when it has components.
struct stAnalysisItem {
    std::string sName{};
    eVXTYPES eType = eVXTYPES::Text;
    uint32_t nSize = 0;     ///< In characters, digits of a time or bytes of a binary; 0 is the type's default.
    uint16_t wKeyWord = 0;  ///< keyword:: bits; keyword::Composite follows from the components.
    uint32_t nDimension = 1;
    uint32_t nKeySize = 0;  ///< Of a memo that is a key, in characters.
    int32_t nIntegerPart = -1;
    int32_t nDecimalPart = -1;
    uint8_t byFlags = 0;                     ///< The item flags of rzd::.
    std::optional<uint32_t> nLogicalRank{};  ///< From 0; by default the item's place in the list.
    std::string sCaption{};
    std::string sGUID{};
    std::string sExtendedInfo{};
    std::string sLocale{};
    std::vector<stAnalysisComponent> astComponents{};
    /// By element: the text of the value, in UTF-8 for a Unicode item; the bytes of a binary.
    std::vector<std::optional<std::string>> asDefaultValues{};
    std::vector<std::array<uint16_t, 6>> aawThumbnails{};
};

struct stAnalysisFullTextIndex {
    std::string sName{};
    std::string sItems{};  ///< Joined by "+".
    uint32_t nMinimalLength = 1;
    bool bCaseSensitive = false;
    bool bAccentSensitive = false;
    bool bHTML = false;
    bool bRTF = false;
};

/// Without a physical name, an extension or a directory, a file has its logical name, ".fic" and ".".
struct stAnalysisFile {
    std::string sName{};
    std::string sAbbreviation{};
    std::string sCaption{};
    std::string sPhysicalName{};
    std::string sExtension{};
    std::string sDirectory{};
    std::string sSubstDirectory{};
    std::string sDBTableName{};
    std::string sExtendedInfo{};
    std::string sConnection{};
    std::string sGUID{};
    std::optional<std::string> sAnalysisGUID{};  ///< By default that of the analysis.
    std::string sJournalDirectory{};
    std::string sOperationJournalDirectory{};
    std::string sJournalBackupDirectory{};
    std::string sReplicationDirectory{};
    uint32_t nGeneration = 1;
    eDATATYPE eKind = eDATATYPE::Local;
    int32_t nSubKind = -1;
    uint32_t dwFlags = 0;      ///< tableflag:: bits.
    uint32_t dwLogMethod = 0;  ///< logmethod:: bits.
    _eVREPLICAT eReplicat = _eVREPLICAT::NotReplicated;
    eFORMAT eFormat = eFORMAT::Ansi;
    eBUFFER_CRYPTMETHOD eFicCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_CRYPTMETHOD eNdxCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_CRYPTMETHOD eMmoCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_PACKMETHOD eMmoPackMethod = eBUFFER_PACKMETHOD::None;
    std::vector<stAnalysisItem> astItems{};  ///< In record order; a composite key comes after its components.
    std::vector<stAnalysisFullTextIndex> astFullTextIndexes{};
};

struct stAnalysisLink {
    std::string sName{};
    std::string sSourceFile{};
    std::string sSourceKey{};
    std::string sLinkedFile{};
    std::string sLinkedKey{};
    uint8_t byRules = 0x30;  ///< linkrule:: bits; by default both changes are forbidden.
    int16_t nSourceMin = 0;
    int16_t nSourceMax = -1;
    int16_t nLinkedMin = 1;
    int16_t nLinkedMax = 1;
};

struct stAnalysisConnection {
    std::string sName{};
    std::string sProvider{};
    std::string sSource{};
    std::string sDatabase{};
    std::string sUser{};
    std::string sPassword{};
    std::string sExtendedInfo{};
    eACCESS eAccess = eACCESS::ReadWrite;
    uint32_t dwCursorOptions = 0;
};

struct stAnalysisGroup {
    std::string sName{};
    std::vector<std::string> asFiles{};
};

/// A query (kind 5) or a collection of procedures.
struct stAnalysisLibrary {
    std::string sName{};
    uint32_t dwKind = 5;
    uint64_t qwIdent = 0;
    uint32_t dwVersion = 1;
    std::string sContent{};
};

struct stAnalysisTrigger {
    std::string sName{};
    std::string sProcedure{};
    uint64_t qwIdent = 0;
    uint32_t dwVersion = 1;
    uint32_t dwType = 1;  ///< 1 runs before the command.
    std::vector<uint16_t> awCommands{};
    std::vector<std::string> asTables{};
};

struct stAnalysis {
    std::string sName{};
    std::string sGUID{};
    std::string sPassword{};  ///< Empty for none.
    std::string sJournalDirectory{};
    std::string sJournalPassword{};
    uint16_t wVersion = rzd::CurrentVersion;
    std::vector<stAnalysisFile> astFiles{};
    std::vector<stAnalysisLink> astLinks{};
    std::vector<stAnalysisConnection> astConnections{};
    std::vector<stAnalysisGroup> astGroups{};
    std::vector<stAnalysisLibrary> astLibraries{};
    std::vector<stAnalysisTrigger> astTriggers{};
};

/// Creates or replaces the file. Throws the CXError of the file system.
void xWriteAnalysis(const char* pszPath, const stAnalysis& stContent);
/// The plain content of one part, before its checksum and its coding.
std::vector<uint8_t> abyPartContent(rzd::ePART ePart, const stAnalysis& stContent);
/// As xWriteAnalysis, with the content of each part as given: each gets the checksum of what it holds. The version and
/// the password are those of `stContent`.
void xWriteAnalysisParts(const char* pszPath, const stAnalysis& stContent,
                         const std::array<std::vector<uint8_t>, rzd::PartCount>& aabyParts);
