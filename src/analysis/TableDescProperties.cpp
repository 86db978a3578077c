// The properties of a description, as the language reads and writes them.
#include <string>

#include "analysis/TableDesc.h"
#include "items/PropertyTable.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "values/Any.h"

namespace {

// The language's constants. Each is the first of a run that follows an enumeration of the engine.
constexpr int32_t CryptNone = 30;
constexpr int32_t PackNone = 40;
constexpr int32_t LogNone = 90;
constexpr int32_t FormatAnsi = 100;

// These four do not form a run, so nFileConstantOf maps them one by one.
constexpr int32_t FileNormal = 51;
constexpr int32_t FileView = 55;
constexpr int32_t FileQuery = 57;
constexpr int32_t FileClientServer = 79;

// Indexed by the distance from LogNone: 90 gives no flag, 91 gives Writes, 92 gives both.
// nReadInteger does the reverse.
constexpr uint32_t adwLogMethods[] = {0, logmethod::Writes, logmethod::Writes | logmethod::EveryCommand};

// Works only while the engine's enumeration keeps the order of the constants. A member with value
// 1 after FormatAnsi gives 101.
template <class Enum>
int32_t nConstantOf(int32_t nFirst, Enum eValue) {
    return nFirst + static_cast<int32_t>(eValue);
}

/// The member of an enumeration from 0 to `eLast` that a constant stands for.
template <class Enum>
Enum xeFromConstant(int32_t nFirst, int32_t nConstant, Enum eLast) {
    // The upper bound is included. For LogNone with a last value of 2, the constants 90 to 92 pass
    // and 93 throws. The check comes before the cast, so callers may use the result as an index.
    if (nConstant < nFirst || nConstant > nConstantOf(nFirst, eLast))
        xThrowError(family::TableDesc, 13, err::InvalidOption);
    return static_cast<Enum>(nConstant - nFirst);
}

/// A text that holds zero characters, as a message shows it: each zero of an 8-bit text as "\0", and a wide text
/// up to its first zero.
std::string sShownWithZeros(const CAny* pValue) {
    // A wide text is read here as a C string, which ends at its first zero, so the mark for that
    // zero is added by hand.
    if (pValue->wGetType() != type::AnsiString) return std::string(PROP_pszGetText(pValue)) + "\\0";
    std::string sShown;
    // Goes through the data by length and not as a C string, so the three characters a, zero, b
    // come out as a\0b.
    for (const char c : pValue->svGetUtilData()) sShown += c ? std::string(1, c) : "\\0";
    return sShown;
}

// Several kinds of table share one constant, so a kind cannot be recovered from it. That is why a
// written type is held apart, in m_nWrittenType.
int32_t nFileConstantOf(eDATATYPE eKind) {
    switch (eKind) {
    case eDATATYPE::Memory:
    case eDATATYPE::ResultSet:
    case eDATATYPE::ServerMemory: return FileView;
    case eDATATYPE::Query: return FileQuery;
    case eDATATYPE::ServerLocal: return FileClientServer;
    default: return FileNormal;
    }
}

// Relies on the property numbers between these two belonging to connection settings; a number
// inserted there is treated as one as well.
bool bIsConnectionSetting(int32_t nProperty) {
    return nProperty >= prop::CtUserName && nProperty <= prop::CtDescribedOLEDBProvider;
}

// The readers give nothing for a property that is not of their type.

const char* pszReadText(const CTableDesc& cl, int32_t nProperty) {
    // Null means that the property is no text, and bGetProperty then tries the next reader. A
    // property listed here must therefore give an empty text, not null, when it has no value. The
    // described variants read the names and paths as the description holds them, apart from
    // aliases and current directories.
    switch (nProperty) {
    case prop::Name: return cl.pszGetAliasedLogicalName();
    case prop::DescribedName: return cl.pszGetLogicalName();
    case prop::PhysicalName:
    case prop::DescribedPhysicalName: return cl.pszGetPhysicalName();
    case prop::Directory: return cl.pszGetDefaultDirectory();
    case prop::DescribedDirectory: return cl.pszGetOrgDefaultDirectory();
    case prop::Abbreviation: return cl.pszGetAbbreviation();
    case prop::Caption: return cl.pszGetCaption();
    case prop::Extension: return cl.pszGetExtension();
    case prop::ExtendedInfo: return cl.pszGetExtendedInfo();
    case prop::RZD55: return cl.pszGetRZD5Name();
    case prop::Name55: return cl.pszGetName55();
    case prop::LogDirectory: return cl.pszGetSaveTablePath();
    case prop::DescribedLogDirectory: return cl.pszGetOrgSaveTablePath();
    case prop::OperationLogDirectory: return cl.pszGetOperationTablePath();
    case prop::DescribedOperationLogDirectory: return cl.pszGetOrgOperationTablePath();
    case prop::ReplicationDirectory: return cl.pszGetReplicationPath();
    case prop::DescribedReplicationDirectory: return cl.pszGetOrgReplicationPath();
    case prop::LogBackupDirectory: return cl.pszGetLogBackupPath();
    // Without a connection this gives an empty text, since null would send bGetProperty on to the
    // other readers and end in an error.
    case prop::Connection: return cl.pclGetConnection() ? cl.pclGetConnection()->pszGetName() : "";
    default: return nullptr;
    }
}

// An empty optional, not 0, marks a property of another type, so a count of 0 is still an answer.
std::optional<int32_t> nReadInteger(const CTableDesc& cl, int32_t nProperty) {
    switch (nProperty) {
    case prop::NbItem: return cl.nGetNumItems();
    case prop::NbKeyItem: return cl.nGetNumKeys();
    case prop::NbMemoItem: return cl.nGetNumMemos();
    case prop::RecordSize: return cl.nGetPhysicalRecordSize();
    case prop::Format: return nConstantOf(FormatAnsi, cl.eGetFormat());
    // No flag gives 90, EveryCommand gives 92 whatever else is set, and any other flag gives 91.
    case prop::LogMethod: return LogNone + (cl.dwLogMethod() & logmethod::EveryCommand ? 2 : cl.dwLogMethod() != 0);
    case prop::FicCryptMethod: return nConstantOf(CryptNone, cl.eGetFicCryptMethod());
    case prop::NdxCryptMethod: return nConstantOf(CryptNone, cl.eGetNdxCryptMethod());
    case prop::MmoCryptMethod: return nConstantOf(CryptNone, cl.eGetMmoCryptMethod());
    case prop::MmoPackMethod: return nConstantOf(PackNone, cl.eGetMmoPackMethod());
    // The enumeration's own values serve as the constants, with no first constant to add.
    case prop::Replication: return static_cast<int32_t>(cl.eGetReplicat());
    case prop::TextItemCompleted: return cl.bGetSpace();
    case prop::GenerationNumber: return cl.nGetGenerationVersion();
    default: return std::nullopt;
    }
}

// Tried last, so a property that none of the three readers knows ends in the not-readable error.
std::optional<bool> bReadSwitch(const CTableDesc& cl, int32_t nProperty) {
    switch (nProperty) {
    case prop::HugeFile: return cl.bGetHugeFile();
    case prop::Secure: return cl.bGetSecure();
    case prop::NullSupported: return cl.bGetNullSupported();
    default: return std::nullopt;
    }
}

// False means that the property is unknown here, which the caller turns into an error. A value
// outside its range throws instead, before the setter is called.
bool xbWriteInteger(CTableDesc& cl, int32_t nProperty, int32_t nValue) {
    // The three encryption settings accept the same range, from CryptNone up to the constant for
    // RC5Rounds16.
    const auto xeCipher = [&] { return xeFromConstant(CryptNone, nValue, eBUFFER_CRYPTMETHOD::RC5Rounds16); };
    switch (nProperty) {
    case prop::HugeFile: cl.SetHugeFile(nValue); break;
    case prop::Secure: cl.SetSecure(nValue); break;
    case prop::NullSupported: cl.SetNullSupported(nValue); break;
    case prop::TextItemCompleted: cl.SetSpace(nValue); break;
    case prop::Format: cl.SetFormat(xeFromConstant(FormatAnsi, nValue, eFORMAT::Unicode)); break;
    // The last value, 2, is also the last index of adwLogMethods, so an entry added there needs a
    // larger limit here.
    case prop::LogMethod: cl.SetLogMethod(adwLogMethods[xeFromConstant(LogNone, nValue, 2)]); break;
    case prop::FicCryptMethod: cl.SetFicCryptMethod(xeCipher()); break;
    case prop::NdxCryptMethod: cl.SetNdxCryptMethod(xeCipher()); break;
    case prop::MmoCryptMethod: cl.SetMmoCryptMethod(xeCipher()); break;
    case prop::MmoPackMethod: cl.SetMmoPackMethod(xeFromConstant(PackNone, nValue, eBUFFER_PACKMETHOD::ZLW)); break;
    case prop::Replication:
        // The range check inside this call also protects the cast in the next statement, so the
        // order matters. The difference is 0 only for NotReplicated, and any of the three values
        // after it marks the file as replicated.
        cl.SetFileReplicated(xeFromConstant(static_cast<int32_t>(_eVREPLICAT::NotReplicated), nValue, 3) != 0);
        cl.SetReplicat(static_cast<_eVREPLICAT>(nValue));
        break;
    default: return false;
    }
    return true;
}

/// The connection may be shared with copies of the description, so the change goes to a new one. The first setting
/// that a program writes starts from a connection to local files.
bool xbWriteConnection(CTableDesc& cl, int32_t nProperty, const CAny* pValue, CXError* pclError) {
    using Connection = CNAVXConnectionDescription;
    const auto pclConnection =
        CRef<Connection>::Share(cl.pclGetConnection() ? cl.pclGetConnection()->xpclGetClone()
                                                      : Connection::xgpclNewNAConnectionDesc(
                                                            nullptr, nullptr, nullptr, nullptr,
                                                            Connection::LocalProviderName, eACCESS::None, nullptr, 0));
    // The setting goes to the new connection before the description takes it, so a refused value
    // leaves the current connection in place.
    if (!pclConnection->bSetProperty(-1, nProperty, pValue, pclError)) return false;
    cl.SetConnection(pclConnection.get());
    return true;
}

}  // namespace

bool CTableDesc::bGetProperty(int32_t, int32_t nProperty, CAny* pValue, CXError* pclError) const {
    // CtDescribedPassword is left out on purpose of the forwarding: none of the readers below
    // knows it either, so reading it gives the not-readable error.
    if ((bIsConnectionSetting(nProperty) && nProperty != prop::CtDescribedPassword) ||
        (nProperty >= prop::CtInitialCatalog && nProperty <= prop::CtCursorOptions)) {
        // Without a connection, a default-constructed one answers, so the caller gets its default
        // values and not an error.
        const CNAVXConnectionDescription clNone;
        return (pclGetConnection() ? pclGetConnection() : &clNone)->bGetProperty(-1, nProperty, pValue, pclError);
    }

    // A type that the program has written is given back as written, even if the kind of table
    // would map to another constant. After that the readers are tried in turn, and the first that
    // knows the property sets the value.
    if (nProperty == prop::Type)
        pValue->SetI4(m_nWrittenType.value_or(nFileConstantOf(eGetType())));
    else if (const char* pszText = pszReadText(*this, nProperty))
        pValue->SetText(pszText);
    else if (const auto nValue = nReadInteger(*this, nProperty))
        pValue->SetI4(*nValue);
    else if (const auto bValue = bReadSwitch(*this, nProperty))
        pValue->SetBool(*bValue);
    else
        return bSetErrorForKL_And_RetFALSE(pclError, family::TableDesc, 14, err::FilePropertyNotReadable,
                                           pszGetLogicalName());
    return true;
}

// Answers four properties that bGetProperty does not know, and passes the others on to it.
bool CTableDesc::bGetPropertyForAccess(int32_t nProperty, CAny* pValue, CXError* pclError) const {
    switch (nProperty) {
    case prop::LogFile: pValue->SetBool(bGetLogFile()); return true;
    case prop::TransactionFile: pValue->SetBool(bGetTransactionFile()); return true;
    case prop::GUIDAnalysis: return bGetPropAnalysisGUID(-1, pValue, pclError);
    case prop::GUIDFile: return bGetPropTableGUID(-1, pValue, pclError);
    default: return bGetProperty(-1, nProperty, pValue, pclError);
    }
}

bool CTableDesc::bGetPropAnalysisGUID(int32_t, CAny* pValue, CXError*) const {
    pValue->SetText(pszGetAnalysisGUID());
    return true;
}

bool CTableDesc::bGetPropTableGUID(int32_t, CAny* pValue, CXError*) const {
    pValue->SetText(pszGetTableGUID());
    return true;
}

bool CTableDesc::bSetProperty(int32_t, int32_t nProperty, const CAny* pValue, CXError* pclError) {
    try {
        // A read-only description skips all the writers and falls to the same error as an unknown
        // property.
        if (!m_bReadOnly) {
            // Comes before the check for zero characters, so the connection itself judges the text
            // of its settings.
            if (bIsConnectionSetting(nProperty)) return xbWriteConnection(*this, nProperty, pValue, pclError);
            if (nProperty == prop::Type) {
                // Only remembered for bGetProperty. It does not change eGetType, and so not the
                // layout rules either.
                m_nWrittenType = PROP_nGetInteger(pValue);
                return true;
            }
            // A name or a place that a C string would cut short would name another file.
            if (nProperty != prop::ExtendedInfo && nProperty != prop::RZD55Password && PROP_bTextHoldsZero(pValue))
                xThrowError(family::TableDesc, 17, err::InvalidLogicalName, sShownWithZeros(pValue).c_str());
            // The text writer goes first, and the value is converted to an integer only if that
            // writer does not know the property.
            if (__xbWriteText(nProperty, PROP_pszGetText(pValue)) ||
                xbWriteInteger(*this, nProperty, PROP_nGetInteger(pValue)))
                return true;
        }
        xThrowError(family::TableDesc, 15, err::FilePropertyNotWritable, pszGetLogicalName());
    } catch (...) {
        // Whatever was thrown becomes an error for the caller and a false result, so the setters
        // used here are free to throw.
        CXError clError = clErrorOfCurrentException(family::TableDesc, 16);
        __nTransformUserErrorCodeForUser(&clError);
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

// False means that the property is not a text that can be written. Caption and Abbreviation have a
// reader but no case here, and xbWriteInteger does not know them either, so writing them gives an
// error.
bool CTableDesc::__xbWriteText(int32_t nProperty, const char* pszText) {
    switch (nProperty) {
    // Both properties write the same name, although they read differently: Name gives the aliased
    // one. The pairs below work the same way.
    case prop::Name:
    case prop::DescribedName: xSetLogicalName(pszText); break;
    case prop::PhysicalName:
    case prop::DescribedPhysicalName: xSetPhysicalName(pszText); break;
    case prop::Directory:
    case prop::DescribedDirectory: xSetDefaultDirectory(pszText); break;
    case prop::Extension: xSetExtension(pszText); break;
    case prop::ExtendedInfo: xSetExtendedInfo(pszText); break;
    case prop::RZD55: xSetRZD5Name(pszText); break;
    case prop::Name55: m_sName55 = pszText; break;
    // No reader returns this text, so the property can be written but not read back.
    case prop::RZD55Password: m_sRZD5Password = pszText; break;
    case prop::LogDirectory:
    case prop::DescribedLogDirectory: xSetSaveTablePath(pszText, true); break;
    case prop::OperationLogDirectory:
    case prop::DescribedOperationLogDirectory: xSetOperationTablePath(pszText, true); break;
    case prop::ReplicationDirectory:
    case prop::DescribedReplicationDirectory: xSetReplicationPath(pszText, true); break;
    case prop::LogBackupDirectory: xSetLogBackupPath(pszText, true); break;
    default: return false;
    }
    return true;
}
