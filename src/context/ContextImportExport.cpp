// The import of a delimited text file, and the export of a file as XML.
#include "access/DataAccess.h"
#include "base/Ref.h"
#include "component/InformationDLL.h"
#include "context/Command.h"
#include "context/Context.h"
#include "host/CollecteurTopo.h"
#include "host/VM.h"
#include "tablemanager/TableManager.h"

namespace {
/// What the commands give when the program gives no import options.
constexpr uint32_t dwDefaultImportOptions = 0x400;
// The options that are accepted. The default bit 0x400 is not among them, so it has to be removed
// before the check: 0x401 becomes 0x1.
constexpr uint32_t dwImportOptions = 0xE87F;
/// What the commands give when the program gives no export options.
constexpr uint32_t dwDefaultExportOptions = 0x2;
// Here too the default bit lies outside: 0x3 becomes 0x1 before the check.
constexpr uint32_t dwExportOptions = 0xD;
}  // namespace

// Imports through an access of its own, with private item statuses, so the program's access to the
// file is not disturbed.
bool CContext::bVImporteTexte(Text pszFile, Text pszTextFile, Text pszItems, Text pszSeparators, uint32_t dwOptions,
                              IGaugeControl* piGauge) {
    // Released once the command lock is.
    CRef<CDataAccess> pclAccess;
    return __bRunCommand(pszFile, shape::Full, [&] {
        // Changes the captured parameter, which a retry may do again without harm.
        dwOptions &= ~dwDefaultImportOptions;
        xCheckOptions(dwOptions, dwImportOptions, 16);
        pclAccess = CRef<CDataAccess>::Share(__xpclGetNewDataAccess(pszFile, nullptr, dwOptions & importopt::Create));
        pclAccess->xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
        pclAccess->xVImporteTexte(pszTextFile, pszItems, pszSeparators, dwOptions, piGauge);
        pclAccess->xVFerme(true);
        // Reported after the closing, hence for a completed import alone. Both the collector and
        // the virtual machine may be absent; without a machine the value is 0.
        if (ICollecteurTopo* piCollector = CInformationDLL::ms_piCollecteurTopo) {
            IVM* piVM = piGetVM();
            piCollector->Report(piVM ? piVM->nGetTopologyValue() : 0, topology::File, pszTextFile);
        }
    });
}

// The new access gets flags of 0 whatever the options say, so the file must already exist. The
// code is written on success alone; after a failure the caller's value is unchanged.
bool CContext::bVImporteTexte_55(int32_t* pnCode, Text pszFile, Text pszTextFile, Text pszItems, Text pszSeparators,
                                 uint32_t dwOptions, IGaugeControl* piGauge) {
    CRef<CDataAccess> pclAccess;
    return __bRunCommand(pszFile, shape::Full, [&] {
        dwOptions &= ~dwDefaultImportOptions;
        xCheckOptions(dwOptions, dwImportOptions, 16);
        pclAccess = CRef<CDataAccess>::Share(__xpclGetNewDataAccess(pszFile, nullptr, 0));
        pclAccess->xConnectStatusItemSource("*", eSTATUSITEMSOURCE::Private, true);
        pclAccess->xVImporteTexte(pszTextFile, pszItems, pszSeparators, dwOptions, piGauge);
        *pnCode = 0;
    });
}

// Needs no private access: the table manager does the export by file name.
bool CContext::bVExporteXML(Text pszFile, Text pszXMLFile, Text pszItems, uint32_t dwOptions, IGaugeControl* piGauge) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        dwOptions &= ~dwDefaultExportOptions;
        xCheckOptions(dwOptions, dwExportOptions, 30);
        m_clTableManager.xVExportXML(pszFile, pszXMLFile, pszItems, dwOptions, piGauge);
    });
}
