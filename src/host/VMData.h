#pragma once

#include <cstdint>

#include "host/ReservedSlot.h"

class CSimpleBuffer;
class CXError;
class IVM;
class IVXContext;
class IXRZLElement;

/// What a name stands for in the running project.
namespace namekind {
inline constexpr uint32_t Unknown = 0;
inline constexpr uint32_t Window = 2;
inline constexpr uint32_t Query = 5;
inline constexpr uint32_t Procedure = 7;
inline constexpr uint32_t InternalWindow = 0x102;
inline constexpr uint32_t Page = 0x10002;
}  // namespace namekind

/// The kinds of element that an application library stores.
namespace element {
inline constexpr uint32_t Query = 5;
inline constexpr uint32_t DataFile = 0x70001;
inline constexpr uint32_t IndexFile = 0x70002;
inline constexpr uint32_t MemoFile = 0x70003;
inline constexpr uint32_t Analysis = 0x70004;
inline constexpr uint32_t FullTextFile = 0x70006;
}  // namespace element

/// The codes of IVMData::dwAction.
namespace vmaction {
inline constexpr uint32_t ThreadStarted = 3;
inline constexpr uint32_t ThreadEnded = 4;
inline constexpr uint32_t ClientActionWaits = 12;  ///< A server's call waits for the machine's main thread.
inline constexpr uint32_t GetPageService = 14;     ///< Answers an IPageService*, or 0 outside a web application.
inline constexpr uint32_t HasAssistance = 15;      ///< With the parameter 1: non-zero when windows can be shown.
inline constexpr uint32_t BeginAssistance = 0x10;
inline constexpr uint32_t EndAssistance = 0x11;
inline constexpr uintptr_t DatabaseAssistance = 2;  ///< The parameter of the two codes above.
}  // namespace vmaction

/// Asks for the content of one element of the project.
struct STElementRequest {
    static constexpr uint32_t dwTextSize = 272;

    uint32_t dwSize = sizeof(STElementRequest);
    const char* pszName = nullptr;
    const char* pszPath = nullptr;  ///< Used when there is no name.
    uint32_t dwKind = 0;            ///< One of element::.
    CSimpleBuffer* pclContent = nullptr;
    uint32_t dwOptions = 0;
    uintptr_t nProject = 0;  ///< IVM::nGetProjectValue(), or 0.
    uint32_t dwUnused = 0;
    char* pszText = nullptr;  ///< Null, or dwTextSize bytes that the machine may fill.
    uint32_t adwReserved[12] = {};
};

/// Shows the error assistance of a web application.
class IPageService {
public:
    /// The page's answer goes to the machine's result receiver; a failure goes to `pclError`.
    virtual void ShowPage(const char* pszName, int32_t nFromLibrary, IVM* piVM, IVXContext* piContext,
                          CXError* pclError, uint32_t dwOptions) = 0;

protected:
    ~IPageService() = default;
};

/// What the machine offers outside any command call. Every operation may be called from any thread.
///
/// The machine's callers find each operation at a fixed slot, the call frame's IVM starting with the same slots; the
/// others are the machine's own, and calling one throws std::logic_error. An operation with no fixed slot follows the
/// last fixed one.
class IVMData {
public:
    VX_RESERVED_SLOT(0);
    VX_RESERVED_SLOT(1);
    VX_RESERVED_SLOT(2);
    VX_RESERVED_SLOT(3);
    VX_RESERVED_SLOT(4);
    VX_RESERVED_SLOT(5);

    /// One of namekind::.
    virtual uint32_t dwGetNameKind(const char* pszName) = 0;

    VX_RESERVED_SLOT(7);
    VX_RESERVED_SLOT(8);
    VX_RESERVED_SLOT(9);
    VX_RESERVED_SLOT(10);

    /// Fills the request's buffer and answers null, or answers an error that the machine goes on owning.
    virtual CXError* pclLoadElement(STElementRequest* pstRequest) = 0;

    VX_RESERVED_SLOT(12);

    /// Runs one of vmaction::.
    virtual uintptr_t dwAction(uint32_t dwCode, uintptr_t nParameter) = 0;

    VX_RESERVED_SLOT(14);
    VX_RESERVED_SLOT(15);
    VX_RESERVED_SLOT(16);
    VX_RESERVED_SLOT(17);

    /// The language of the running program; 1 and 6 are French.
    virtual int32_t nGetLanguageCode() = 0;

    /// Opens a file stored in an application library, with one reference for the caller; null when there is none.
    /// `pdwLocation` receives a non-zero number that tells the library apart from the others.
    virtual IXRZLElement* piOpenElement(const char* pszName, uint32_t dwKind, uint32_t* pdwLocation) = 0;

protected:
    ~IVMData() = default;
};
