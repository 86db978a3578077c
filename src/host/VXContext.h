// The command interface of a database context. Its operations are listed in the two .def files beside this one.
#pragma once

#include <cstdint>

#include "base/ManipAUB.h"
#include "host/StdVersion.h"
#include "host/Window.h"

class CAny;
class CBackupDesc;
class CFTDesc;
class CKLBIN;
class CKLDSTR;
class CKLMemoImage;
class CKLTask;
struct CMoney;
class CSimpleBuffer;
class CXError;
class IGaugeControl;
class IInfoRepCS;
class IKLLibrary;
class IKLVariable;
class INAConnectionDescription;
class IQueryExecution;
class ITableManager;
class IVM;
class IVXDataSourceDescription;
class IVXItemData;
class IVXItemDescription;
class IVXLinkDescription;
struct _stONERRORDEF;
enum class _eVACCESS : int32_t;
enum class _eVLOCKMETHOD : int32_t;
enum class _eVMEMO : int32_t;
enum class _eVMODE : int32_t;
enum class _eVPRECISION : int32_t;
enum class _eVRECORDSTATE : int32_t;
enum class _eVRECTYPE_MODIFYCONFLICT : int32_t;
enum class _eVREPLICAT : int32_t;
enum class eVXOBJECTTYPE : int32_t;

/// One errorkind:: bit.
using _eVERRORASSISTED = uint32_t;
using _eVEXLANGTYPE = int32_t;
/// One of the language's memo types; the top bit is a flag of its own.
using _eVMEMOTYPE = uint32_t;
/// A set of the opt:: lock bits.
using _eVPARSEMODE = uint32_t;

/// Which of the error and its sub-errors the error commands read from now on.
enum class _eVERRORPARSE : int32_t { Current = 2000, Main, First, Last, Next, Previous };

enum class _eVERRORINFO : int32_t {
    Message = 1070,
    File,
    Item,
    Analysis,
    DataFile,
    IndexFile,
    MemoFile,
    Link,
    SystemCode,
    SystemMessage,
    RecordNumber,
    FullMessage,
    Debug,
    BaseCode,
    NativeCode,
    AdoCode,
    BaseMessage,
    NativeMessage,
    AdoMessage,
    Dump,
    ClientInfo,
    ServerInfo,
    LockInfo,
    Server,
};

/// How a file's structure is compared with its description when it is opened.
enum class _eVDESCRIPTION : int32_t { Identical = 0x80000, Compatible, NoCheck };
enum class _eVFILTERMODE : int32_t { StartsWith = 0, Between = 1, Identical = 2 };
/// What a right or a property of a server belongs to.
enum class _eVOBJECTLEVEL : uint32_t { Server = 1, Database = 2, File = 4 };
/// What VConnecte does with the file once it is bound.
enum class _eVTESTOPERATION : int32_t { Default = 0, CreateIfNotFound = 1, Open = 4 };

/// The codes of bSpecial. A value other than 0 switches a mode on.
namespace special {
inline constexpr uint32_t AcceptShortBuffers = 0x1;  ///< for one file
inline constexpr uint32_t FreezeErrors = 0x2;        ///< commands still fail, but leave the context's error as it is
inline constexpr uint32_t FreeNativeCache = 0x8;     ///< of one file
inline constexpr uint32_t SkipListChecks = 0x10;
}  // namespace special

/// The types of the elements that a server stores.
namespace storedelement {
inline constexpr uint32_t Query = 5;
inline constexpr uint32_t Collection = 7;
}  // namespace storedelement

/// What a server says of one of its triggers.
struct stTRIGGER_CHECK {
    char* pszName;
    uint32_t dwStatus;
};

/// The settings of the running project.
class IInfoProjet {
public:
    /// Not 0 when a data file is to be created at its first use.
    virtual int32_t nGetAutoCreate() = 0;

protected:
    ~IInfoProjet() = default;
};

#define VX_OPERATION(...) virtual __VA_ARGS__ = 0;
#define VX_RETIRED(number) \
    virtual void VXContext_RetiredSlot_##number() {}

/// The database state of one program thread, as the component and the other libraries drive it.
///
/// A command lets no exception out. It answers false when it has failed, and pclGetError then says why; a read or a
/// test also answers false, without an error, for "not found". A null or empty file is the one last used, and record
/// number 0 is the current record. A text that comes back through a `char**` is the caller's, even after a failure,
/// and goes back through FreeMemory; it may be null.
class IVXContext : public IStdVersion {
public:
    using Text = const char*;

#include "host/VXContext.def"

protected:
    ~IVXContext() = default;
};

/// Every context is one.
class IVXContextExtended : public IVXContext {
public:
#include "host/VXContextExtended.def"

    using IVXContext::bVConstruitValCle;
    using IVXContext::bVFiltre;
    using IVXContext::bVLitRecherche;
    using IVXContext::bVLitRechercheBloque;
    using IVXContext::bVLitRechercheDernier;
    using IVXContext::bVLitRechercheEx;
    using IVXContext::bVLitRecherchePremier;
    using IVXContext::bVLitRechercheSansBloquer;
    using IVXContext::bVRecherche;
    using IVXContext::bVRechercheBloque;
    using IVXContext::bVRechercheDernier;
    using IVXContext::bVRechercheEx;
    using IVXContext::bVRecherchePremier;
    using IVXContext::bVRechercheSansBloquer;
    using IVXContext::bVRecupereRubrique;
    using IVXContext::bVStatNbEnrIntervalle;
    using IVXContext::bVVersRubrique;

protected:
    ~IVXContextExtended() = default;
};

#undef VX_OPERATION
#undef VX_RETIRED
