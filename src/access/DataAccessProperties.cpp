// The properties of a data file, as a program reads them.
#include <iterator>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "items/PropertyTable.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

constexpr struct {
    int32_t nProperty;
    bool (CDataAccess::*pfnRead)(int, CAny*, CXError*);
} gastVirtualReaders[] = {
    {prop::Caption, &CDataAccess::vbGetPropCaption},
    {prop::DescribedName, &CDataAccess::vbGetPropDescribedName},
    {prop::DescribedPhysicalName, &CDataAccess::vbGetPropDescribedFile},
    {prop::DescribedDirectory, &CDataAccess::vbGetPropDescribedDirectory},
    {prop::HugeFile, &CDataAccess::vbGetPropHugeFile},
    {prop::NbItem, &CDataAccess::vbGetPropNumItem},
    {prop::NbKeyItem, &CDataAccess::vbGetPropNumKey},
    {prop::NbMemoItem, &CDataAccess::vbGetPropNumMemo},
    {prop::RecordSize, &CDataAccess::vbGetPropPhysicalRecordSize},
    {prop::Format, &CDataAccess::vbGetPropFormat},
    {prop::LogMethod, &CDataAccess::vbGetPropLogMethod},
    {prop::Secure, &CDataAccess::vbGetPropSecure},
    {prop::FicCryptMethod, &CDataAccess::vbGetPropFicCryptMethod},
    {prop::NdxCryptMethod, &CDataAccess::vbGetPropNdxCryptMethod},
    {prop::MmoCryptMethod, &CDataAccess::vbGetPropMmoCryptMethod},
    {prop::MmoPackMethod, &CDataAccess::vbGetPropMmoPackMethod},
    {prop::Replication, &CDataAccess::vbGetPropReplication},
    {prop::TextItemCompleted, &CDataAccess::vbGetPropTextItemCompleted},
    {prop::CtDescribedCaption, &CDataAccess::vbGetPropCtDescribedCaption},
    {prop::DescribedReplicationDirectory, &CDataAccess::vbGetPropDescribedReplicationDirectory},
    {prop::LogDirectory, &CDataAccess::vbGetPropLogDirectory},
    {prop::OperationLogDirectory, &CDataAccess::vbGetPropOPLogDirectory},
    {prop::LogBackupDirectory, &CDataAccess::vbGetPropLogBackupDirectory},
    {prop::GUIDAnalysis, &CDataAccess::vbGetPropAnalysisGUID},
    {prop::GUIDFile, &CDataAccess::vbGetPropTableGUID},
    {prop::RZD55, &CDataAccess::vbGetPropRZD55},
    {prop::Name55, &CDataAccess::vbGetPropName55},
    {prop::LogFile, &CDataAccess::vbGetPropLogFile},
    {prop::TransactionFile, &CDataAccess::vbGetPropTransactionFile},
    {prop::Extension, &CDataAccess::vbGetPropExtension},
    {prop::PhysicalName, &CDataAccess::vbGetPropFile},
    {prop::Directory, &CDataAccess::vbGetPropDirectory},
    {prop::PasswordProtected, &CDataAccess::vbGetPropPasswordProtected},
    {prop::GenerationNumber, &CDataAccess::vbGetPropGenerationNumber},
    {prop::ReplicationDirectory, &CDataAccess::vbGetPropReplicationDirectory},
    {prop::DescribedLogDirectory, &CDataAccess::vbGetPropLogDirectory},
    {prop::DescribedOperationLogDirectory, &CDataAccess::vbGetPropOPLogDirectory},
    {prop::ExecutionCompleted, &CDataAccess::vbGetPropFillTerminated},
    {prop::Type, &CDataAccess::vbGetPropType},
};

/// The values of the property Type, by provider.
constexpr struct {
    int32_t nQuery;
    int32_t nFile;
} gastTypes[] = {
    {64, 60},  // none
    {57, 51},  // local
    {64, 60},  // OLE DB, ODBC
    {65, 61},  // Oracle
    {66, 62},  // SQL Server
    {67, 54},  // AS/400
    {68, 53},  // xBase
    {69, 72},  // MySQL
    {70, 73},  // Informix
    {71, 74},  // DB2
    {76, 75},  // Sybase
    {78, 77},  // Progress
    {80, 79},  // database server
    {82, 81},  // XML
    {85, 83},  // Oracle Lite
    {86, 84},  // SQL Server Mobile
    {87, 88},  // PostgreSQL
};
constexpr int32_t OtherProviderType = 58;

bool bGetPropInvalid(const CDataAccess& clAccess, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::DataAccess, 38, err::FilePropertyNotReadable,
                                       clAccess.pszGetName());
}

bool bSetPropInvalid(const CDataAccess& clAccess, CXError* pclError) {
    return bSetErrorForKL_And_RetFALSE(pclError, family::DataAccess, 39, err::FilePropertyNotWritable,
                                       clAccess.pszGetName());
}

bool bGetDescribed(const CDataAccess& clAccess, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    const CTableDesc* pclDesc = clAccess.pclGetTableDesc();
    return pclDesc ? pclDesc->bGetPropertyForAccess(nProperty, pclValue, pclError)
                   : bGetPropInvalid(clAccess, pclError);
}

void SetText(CAny* pclValue, const char* pszText) {
    pclValue->SetText(pszText ? pszText : "");
}

const char* pszGetConnectionText(const CNAVXConnectionDescription& clConnection, int32_t nProperty) {
    switch (nProperty) {
    case prop::CtUserName: return clConnection.pszGetConnectionUserName();
    case prop::CtDatabase: return clConnection.pszGetConnectionDataBase();
    case prop::CtOLEDBProvider: return clConnection.pszGetConnectionProvider();
    case prop::Connection: return clConnection.pszGetName();
    case prop::CtExtendedInfo: {
        const char* pszInfo = clConnection.pszGetConnectionExtendedInfo();
        return pszInfo && *pszInfo == ';' ? pszInfo + 1 : pszInfo;
    }
    default: return clConnection.pszGetConnectionDefaultDataBase();
    }
}

bool xbGetFromConnection(CDataAccess& clAccess, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    const auto pclConnection = CRef<CNAVXConnectionDescription>::Adopt(
        clAccess.pclGetTableManager()->xpclGetNAVXConnectionDescription(&clAccess));
    if (!pclConnection) {
        if (nProperty == prop::CtAccess) return bGetDescribed(clAccess, prop::CtDescribedAccess, pclValue, pclError);
        SetText(pclValue, "");
    } else if (nProperty == prop::CtAccess) {
        const auto eAccess = static_cast<_eVACCESS>(pclConnection->eGetConnectionAccess());
        pclValue->SetI4(static_cast<int32_t>(
            eAccess == _eVACCESS::Read || eAccess == _eVACCESS::ReadWrite ? eAccess : _eVACCESS::Automatic));
    } else if (nProperty == prop::CtCursorOptions) {
        pclValue->SetI4(static_cast<int32_t>(pclConnection->lGetCursorOptions()));
    } else {
        SetText(pclValue, pszGetConnectionText(*pclConnection, nProperty));
    }
    return true;
}

int64_t xllGetAutoIdBound(CDataAccess& clAccess, bool bUpper) {
    if (!clAccess.bIsOpen()) clAccess.xVOuvre(eACCESS::Read, openopt::Automatic, nullptr);
    int64_t llMin = 0;
    int64_t llMax = 0;
    clAccess.vxGetIdAutoBounds(&llMin, &llMax);
    return bUpper ? llMax : llMin;
}

bool bIsNewRecord(const CDataAccess& clAccess) {
    if (clAccess.bGetNewRecordFlag()) return true;
    const bool bNumbered =
        clAccess.eGetAccessType() != eDATAACCESSTYPE::NativeTable && !clAccess.vbSnapShot() && !clAccess.vbQuery();
    return bNumbered && clAccess.llVNumEnr() == recnum::None;
}

bool xbGetProperty(CDataAccess& clAccess, int32_t nProperty, CAny* pclValue, CXError* pclError) {
    switch (nProperty) {
    case prop::CtUserName:
    case prop::CtDatabase:
    case prop::CtAccess:
    case prop::CtOLEDBProvider:
    case prop::CtInitialCatalog:
    case prop::CtExtendedInfo:
    case prop::CtCursorOptions:
    case prop::Connection:
    case prop::Database: return xbGetFromConnection(clAccess, nProperty, pclValue, pclError);

    case prop::CtDescribedUserName:
    case prop::CtDescribedDatabase:
    case prop::CtDescribedAccess:
    case prop::CtDescribedOLEDBProvider:
    case prop::ExtendedInfo: return bGetDescribed(clAccess, nProperty, pclValue, pclError);

    case prop::Name: SetText(pclValue, clAccess.pszGetName()); return true;
    case prop::Abbreviation: SetText(pclValue, clAccess.pszGetABBREVIATION()); return true;
    case prop::SQLCode: SetText(pclValue, clAccess.pszGetSQLCode()); return true;
    case prop::MinAutoID:
    case prop::MaxAutoID: pclValue->SetI8(xllGetAutoIdBound(clAccess, nProperty == prop::MaxAutoID)); return true;
    case prop::NullSupported: pclValue->SetBool(clAccess.bNullSupported()); return true;
    case prop::Charset: pclValue->SetUI4(clAccess.vxdwGetCharset()); return true;
    case prop::NewRecord: pclValue->SetBool(bIsNewRecord(clAccess)); return true;

    case prop::FilteredItem: {
        const CItemData* pclItem = clAccess.vxpclGetFilteredItem();
        SetText(pclValue, pclItem ? pclItem->pszGetName() : nullptr);
        return true;
    }
    case prop::FilterCondition: clAccess.GetFilterCondition(pclValue); return true;
    case prop::FilterWithBounds: pclValue->SetBool(clAccess.bFilterWithBounds()); return true;
    case prop::MinValue:
    case prop::MaxValue:
        if (nProperty == prop::MinValue)
            clAccess.GetLowerFilterBound(pclValue);
        else
            clAccess.GetUpperFilterBound(pclValue);
        if (pclValue->bIsEmpty()) SetText(pclValue, "");
        pclValue->ClearFlags();
        return true;
    }
    for (const auto& stReader : gastVirtualReaders)
        if (stReader.nProperty == nProperty) return (clAccess.*stReader.pfnRead)(nProperty, pclValue, pclError);
    return bGetPropInvalid(clAccess, pclError);
}

bool bSetPropConnection(CDataAccess& clAccess, const CAny* pclValue, CXError* pclError) {
    CAny clConnection = *pclValue;
    clConnection.nCastTo(type::Text);
    // The change closes the access, and its name goes with it.
    const CTString clName = clAccess.pszGetName();
    CContext* pclContext = clAccess.pclGetContext();
    if (pclContext->bVChangeConnexion(clName.pszGet(), PROP_pszGetText(&clConnection))) return true;
    const CXError* pclFailure = pclContext->pclGetError();
    return pclFailure != pclError && bSetErrorForKL_And_RetFALSE(pclFailure, pclError);
}

}  // namespace

bool CDataAccess::bGetProperty(int nProperty, CAny* pclValue, CXError* pclError) {
    try {
        return xbGetProperty(*this, nProperty, pclValue, pclError);
    } catch (const CXError& clError) {
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

bool CDataAccess::bSetProperty(int nProperty, const CAny* pclValue, CXError* pclError) {
    return nProperty == prop::Connection ? bSetPropConnection(*this, pclValue, pclError)
                                         : bSetPropInvalid(*this, pclError);
}

bool CDataAccess::vbGetPropType(int, CAny* pclValue, CXError* pclError) {
    const CNAVXConnectionDescription* pclConnection = m_pclParameters->xpclGetConnectionDescription(true);
    const ePROVIDER eProvider = pclConnection ? pclConnection->eGetProvider() : ePROVIDER::Local;
    const bool bServerView = eProvider == ePROVIDER::Server && vbSnapShot();
    if (!vbQuery() && (!pclConnection || bServerView)) return bGetDescribed(*this, prop::Type, pclValue, pclError);

    const auto nProvider = static_cast<std::size_t>(eProvider);
    if (nProvider >= std::size(gastTypes))
        pclValue->SetI4(OtherProviderType);
    else
        pclValue->SetI4(vbQuery() ? gastTypes[nProvider].nQuery : gastTypes[nProvider].nFile);
    return true;
}

bool CDataAccess::vbGetPropFillTerminated(int, CAny* pclValue, CXError*) {
    pclValue->SetBool(true);
    return true;
}

#define DESCRIBED_PROPERTY(Reader, nProperty)                                     \
    bool CDataAccess::vbGetProp##Reader(int, CAny* pclValue, CXError* pclError) { \
        return bGetDescribed(*this, nProperty, pclValue, pclError);               \
    }

// Only the files know these.
#define REFUSED_PROPERTY(Reader)                                         \
    bool CDataAccess::vbGetProp##Reader(int, CAny*, CXError* pclError) { \
        return bGetPropInvalid(*this, pclError);                         \
    }

DESCRIBED_PROPERTY(Caption, prop::Caption)
DESCRIBED_PROPERTY(DescribedName, prop::DescribedName)
DESCRIBED_PROPERTY(DescribedFile, prop::DescribedPhysicalName)
DESCRIBED_PROPERTY(DescribedDirectory, prop::DescribedDirectory)
DESCRIBED_PROPERTY(HugeFile, prop::HugeFile)
DESCRIBED_PROPERTY(NumItem, prop::NbItem)
DESCRIBED_PROPERTY(NumKey, prop::NbKeyItem)
DESCRIBED_PROPERTY(NumMemo, prop::NbMemoItem)
DESCRIBED_PROPERTY(PhysicalRecordSize, prop::RecordSize)
DESCRIBED_PROPERTY(Format, prop::Format)
DESCRIBED_PROPERTY(LogMethod, prop::LogMethod)
DESCRIBED_PROPERTY(Secure, prop::Secure)
DESCRIBED_PROPERTY(FicCryptMethod, prop::FicCryptMethod)
DESCRIBED_PROPERTY(NdxCryptMethod, prop::NdxCryptMethod)
DESCRIBED_PROPERTY(MmoCryptMethod, prop::MmoCryptMethod)
DESCRIBED_PROPERTY(MmoPackMethod, prop::MmoPackMethod)
DESCRIBED_PROPERTY(Replication, prop::Replication)
DESCRIBED_PROPERTY(TextItemCompleted, prop::TextItemCompleted)
DESCRIBED_PROPERTY(CtDescribedCaption, prop::CtDescribedCaption)
DESCRIBED_PROPERTY(DescribedReplicationDirectory, prop::DescribedReplicationDirectory)
DESCRIBED_PROPERTY(LogDirectory, prop::LogDirectory)
DESCRIBED_PROPERTY(OPLogDirectory, prop::OperationLogDirectory)
DESCRIBED_PROPERTY(LogBackupDirectory, prop::LogBackupDirectory)
DESCRIBED_PROPERTY(AnalysisGUID, prop::GUIDAnalysis)
DESCRIBED_PROPERTY(TableGUID, prop::GUIDFile)
DESCRIBED_PROPERTY(RZD55, prop::RZD55)
DESCRIBED_PROPERTY(Name55, prop::Name55)
DESCRIBED_PROPERTY(LogFile, prop::LogFile)
DESCRIBED_PROPERTY(TransactionFile, prop::TransactionFile)
DESCRIBED_PROPERTY(Extension, prop::Extension)

REFUSED_PROPERTY(File)
REFUSED_PROPERTY(Directory)
REFUSED_PROPERTY(PasswordProtected)
REFUSED_PROPERTY(GenerationNumber)
REFUSED_PROPERTY(ReplicationDirectory)
