/*
 * Turns a failure reported by a native driver into a thrown CXError that names the kind of access,
 * and restores a record from its serialized form. xThrowNativeError is the main path: it asks
 * gGetAccessName for the label, maps the driver's category to a user error, then either extends
 * the error that the driver built or makes a new one. _xThrowFatalError serves failures found by
 * the engine itself, and Deserialize uses it, without a description, to refuse a form that does
 * not hold together.
 */
#include "native/NativeError.h"

#include <strings.h>

#include <algorithm>

#include "base/Messages.h"
#include "base/TString.h"
#include "base/XError.h"
#include "host/NADriver.h"
#include "native/NAVXConnectionDescription.h"
#include "native/NAVXRecord.h"
#include "storage/VXError.h"

namespace {

struct stAccessLabel {
    ePROVIDER eProvider;
    const char* pszLabel;
};

// Labels put into the message err::NativeAccessName. A provider without a row here is described
// through err::OtherAccessName instead.
constexpr stAccessLabel astLabels[] = {
    {ePROVIDER::Local, "VX7"},
    {ePROVIDER::Oracle, "ORACLE"},
    {ePROVIDER::SQLServer, "SQLSERVER"},
    {ePROVIDER::AS400, "AS400"},
    {ePROVIDER::XBase, "XBase"},
    {ePROVIDER::MySQL, "MySQL"},
    {ePROVIDER::Informix, "Informix"},
    {ePROVIDER::DB2, "DB2"},
    {ePROVIDER::Sybase, "Sybase"},
    {ePROVIDER::Progress, "Progress"},
    {ePROVIDER::XML, "XML"},
    {ePROVIDER::OracleLite, "ORACLELITE"},
    {ePROVIDER::SQLServerMobile, "SQLSERVER Mobile"},
    {ePROVIDER::PostgreSQL, "PostgreSQL"},
};

/// The user error of each category that a driver reports; any other is err::NativeError.
uint32_t nUserCodeOfCategory(int32_t nCategory) {
    switch (nCategory) {
    case 1: return err::NativeDuplicates;
    case 2: return err::NativeLock;
    case 3: return err::NativeIntegrity;
    case 4: return err::NativePassword;
    case 5: return err::NativeCategory5;
    case 6: return err::NativeCategory6;
    case 7: return err::NativeUnsupported;
    case 8: return err::NativeCategory8;
    default: return err::NativeError;
    }
}

// Site numbers that tell the errors of this family apart: 1 when the driver gave no reason, 2 for
// an error made from the driver's report, 3 for a serialized record that is refused.
constexpr uint32_t nUnknownSite = 1;
constexpr uint32_t nReportedSite = 2;
constexpr uint32_t nFormSite = 3;

}  // namespace

void CNativeError::gGetAccessName(const CNAVXConnectionDescription* pclDescription, CTString* pclName) {
    *pclName = "";
    if (!pclDescription) return;
    const char* pszProvider = pclDescription->pszGetConnectionProvider();
    const ePROVIDER eProvider = CNAVXConnectionDescription::eGetMatchingProvider(pszProvider);
    const auto* pstLabel = std::ranges::find(astLabels, eProvider, &stAccessLabel::eProvider);
    if (pstLabel != std::end(astLabels)) {
        DLLRES_bFormatMessage(err::NativeAccessName, pclName, pstLabel->pszLabel);
    } else if (eProvider == ePROVIDER::OleDb) {
        // Compares the first 7 characters without regard to case, so a provider text such as
        // "msdasql.1" counts as ODBC too.
        const bool bODBC = pszProvider && strncasecmp(pszProvider, "MSDASQL", 7) == 0;
        DLLRES_bFormatMessage(err::OtherAccessName, pclName, bODBC ? "ODBC/OLEDB (provider=MSDASQL)" : "OLE DB");
    } else {
        DLLRES_bFormatMessage(err::OtherAccessName, pclName, "");
    }
}

void CNativeError::SetInfoNames(CXError* pclError, const char* pszTable, const char* pszItem) {
    // An item is not named without its table, so a null table drops both names.
    if (!pszTable) return;
    pclError->AddInfo(EIT_LOGICALTABLENAME, pszTable);
    if (pszItem) pclError->AddInfo(EIT_ITEMNAME, pszItem);
}

void CNativeError::xThrowNativeError(INAError* piError, CNAVXConnectionDescription* pclDescription) {
    CTString sAccess;
    gGetAccessName(pclDescription, &sAccess);
    // A code of 0 is treated like a null error: nothing in it could explain the failure, so the
    // message carries just the kind of access.
    if (!piError || piError->nGetCode() == 0)
        xThrowError(family::NativeError, nUnknownSite, err::NativeErrorUnknown, sAccess.pszGet());

    const int32_t nCode = piError->nGetCode();
    const uint32_t nUserCode = nUserCodeOfCategory(piError->nGetCategory());
    const char* pszMessage = piError->pszGetMessage();
    const auto aArgs = MakeMessageArgs(sAccess.pszGet(), nCode, pszMessage ? pszMessage : "");
    if (const CXError* pclBuilt = piError->pclGetXError()) {
        // Works on a copy of the driver's error, which keeps what the driver recorded in it while
        // the user error is replaced and the native code added.
        CXError clError(*pclBuilt);
        clError.ChangeUserErrorList(nUserCode, aArgs);
        clError.AddInfoNumber(EIT_NATIVECODE, nCode);
        // Just NonFatal is set again from the driver's error; for another level the copy stays as
        // the calls above left it.
        if (pclBuilt->eGetErrorLevel() == eERRORLEVEL::NonFatal) clError.SetErrorLevel(eERRORLEVEL::NonFatal);
        throw clError;
    }
    CXError clError = clMakeErrorList(family::NativeError, nReportedSite, nUserCode, aArgs);
    const char* pszItem = piError->pszGetItemName();
    // The driver is asked for the table that belongs to this item, so the item name must be
    // fetched first. Either may be null, which SetInfoNames accepts.
    SetInfoNames(&clError, piError->pszGetTableName(pszItem), pszItem);
    // A level other than NonFatal, even one the engine does not know, counts as Fatal.
    clError.SetErrorLevel(piError->nGetLevel() == static_cast<int32_t>(eERRORLEVEL::NonFatal) ? eERRORLEVEL::NonFatal
                                                                                              : eERRORLEVEL::Fatal);
    throw clError;
}

void CNativeError::_xThrowFatalError(const CNAVXConnectionDescription* pclDescription, const char* pszName,
                                     uint32_t nFile, uint32_t nSite) {
    CTString sAccess;
    gGetAccessName(pclDescription, &sAccess);
    CXError clError = clMakeError(nFile, nSite, err::NativeInternalError, sAccess.pszGet());
    if (pszName) clError.AddInfo(EIT_LOGICALTABLENAME, pszName);
    throw clError;
}

// The form is three 32-bit numbers, the buffer size, the item count and the size of the flag
// field, followed by the buffer. The reads are checked together before a member changes, so a
// refused form leaves the record as it was. The flag field must fit in the buffer and have exactly
// the size that the item count requires.
void CNAVXRecord::Deserialize(const void* pBytes, uint32_t nSize) {
    CByteReader clReader({static_cast<const uint8_t*>(pBytes), nSize});
    const auto nTotal = clReader.Read<uint32_t>();
    const auto nItems = clReader.Read<uint32_t>();
    const auto nFlags = clReader.Read<uint32_t>();
    const auto abyBuffer = clReader.abyTake(nTotal);
    // A form that came from outside is taken only whole and consistent.
    if (clReader.bFailed() || nFlags > nTotal || nFlags != nFlagFieldSizeFor(nItems))
        CNativeError::_xThrowFatalError(nullptr, nullptr, family::NativeError, nFormSite);
    m_nItems = nItems;
    m_nFlagFieldSize = nFlags;
    m_abyBuffer.assign(abyBuffer.begin(), abyBuffer.end());
}
