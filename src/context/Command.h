// One run of a command inside the context's frame (CContext::__bRunCommand), and the checks that open its body.
#pragma once

#include <cstdint>

#include "storage/Options.h"

class CContext;
class CDataAccess;
enum class eACCESS : int32_t;

/// What a file that is not open yet is opened for.
enum class eOPENTIME : int32_t { Read = 0, Write = 1, Never = 2 };

/// How a command's frame differs from the full one; the bits combine.
namespace shape {
/// Starts by raising an error that the program should have tested, and by clearing the last one.
inline constexpr uint32_t Full = 0;
/// Does neither.
inline constexpr uint32_t Quiet = 0x1;
/// Records its errors as non-fatal.
inline constexpr uint32_t NonFatal = 0x2;
/// Never rebuilds an index, nor reopens a file.
inline constexpr uint32_t NoRecovery = 0x4;
/// Opens no default window for a duplicate.
inline constexpr uint32_t NoDuplicatesWindow = 0x8;
/// On success its access, if it took one, becomes the current one.
inline constexpr uint32_t Current = 0x10;
/// Sets the record variables from its access, on success and on an engine error.
inline constexpr uint32_t RecordVariables = 0x20;
/// On success clears the new-record flag of its access.
inline constexpr uint32_t NotNewRecord = 0x40;
/// A read or a write of a record.
inline constexpr uint32_t Record = Current | RecordVariables | NotNewRecord;
/// For __bRunForText: a failure leaves an empty text.
inline constexpr uint32_t EmptyOnFailure = 0x80;
}  // namespace shape

/// The bits of the byte that the frame keeps through the passes of one command.
namespace commandstate {
inline constexpr uint8_t MayRecover = 0x02;  ///< until the one reopening that a command is allowed
inline constexpr uint8_t Final = 0x04;       ///< failed, whatever the error says
inline constexpr uint8_t ReindexInProgress = 0x08;
inline constexpr uint8_t NoDuplicatesWindow = 0x10;
inline constexpr uint8_t NoRecovery = 0x20;
}  // namespace commandstate

/// What the body of a command tells its frame.
class CCommand {
public:
    /// The program's access to the command's file, which becomes the command's access.
    CDataAccess& xclAccess(eOPENTIME eOpen);
    /// The same for a command on one record; refuses a negative number. When the pass fails on the current record,
    /// `llRecord` becomes that record's number, so that a retry works on the same one.
    CDataAccess& xclAccess(eOPENTIME eOpen, int64_t& llRecord);
    /// For an access that was found another way, or is gone (null).
    void SetAccess(CDataAccess* pclAccess) { m_pclAccess = pclAccess; }
    /// Null at the start of each pass.
    CDataAccess* pclGetAccess() const { return m_pclAccess; }
    /// Names another file, for xclAccess and for the errors. The text must outlive the body.
    void SetFile(const char* pszFile) { m_pszFile = pszFile; }

private:
    friend class CContext;

    CCommand(CContext& clContext, const char* pszFile) : m_clContext(clContext), m_pszFile(pszFile) {}

    CContext& m_clContext;
    const char* m_pszFile;
    CDataAccess* m_pclAccess = nullptr;
    int64_t* m_pllRecord = nullptr;
};

// The checks throw in family::Options, at the command's own site.

[[noreturn]] void xRefuseOption(uint32_t nSite);
[[noreturn]] void xRefuseCombination(uint32_t nSite);

inline void xCheckOptions(uint32_t dwOptions, uint32_t dwAccepted, uint32_t nSite) {
    if (dwOptions & ~dwAccepted) xRefuseOption(nSite);
}

/// Refuses two or more of the bits of `dwGroup`.
inline void xCheckExclusive(uint32_t dwOptions, uint32_t dwGroup, uint32_t nSite) {
    const uint32_t dwGiven = dwOptions & dwGroup;
    if (dwGiven & (dwGiven - 1)) xRefuseCombination(nSite);
}

/// For an enumeration without gaps, or a number. Site 1 is that of most enumerations.
template <class TValue>
void xCheckRange(TValue value, TValue first, TValue last, uint32_t nSite = 1) {
    if (value < first || value > last) xRefuseOption(nSite);
}

/// Automatic access gives eACCESS::None; an unknown one is refused.
eACCESS xeStreamAccess(_eVACCESS eAccess);
