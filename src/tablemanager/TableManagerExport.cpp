// The export of a table, or of one record, as XML.
#include "access/DataAccess.h"
#include "context/Context.h"
#include "items/RecordedPosition.h"
#include "tablemanager/Registries.h"
#include "tablemanager/TableManager.h"
#include "tables/ImportExportXML.h"

namespace {

constexpr uint32_t ExportBreakable = 0x4;
constexpr uint32_t ExportWithoutXSL = 0x8;
/// The command's number in a journal.
constexpr uint32_t ExportXMLCommand = 101;

void xJournalExport(CDataAccess& clAccess) {
    if (clAccess.vbQuery() || clAccess.vbSnapShot() || clAccess.eGetAccessType() == eDATAACCESSTYPE::ServerTable)
        return;
    if (!clAccess.bJournal() || !clAccess.vxbLockJournal(ExportXMLCommand, recnum::None)) return;
    try {
        clAccess.vxSuperFonctionStart();
    } catch (...) {
        clAccess.vxUnLockJournal(ExportXMLCommand, recnum::None);
        throw;
    }
    clAccess.vxJournal(ExportXMLCommand, recnum::None);
}

}  // namespace

void CTableManager::xVExportXML(Text pszName, Text pszFile, Text pszItems, uint32_t dwOptions, IGaugeControl* piGauge) {
    CDataAccess* pclAccess = m_pclContext->xpclGetUserDataAccess(pszName, eOPENTIME::Read);
    const CTString sDefaultFile = CTString(bIsEmptyName(pszName) ? pclAccess->pszGetName() : pszName) + ".xml";

    CImportExportXML clExport;
    clExport.SetGauge(piGauge);
    clExport.SetBreakable(dwOptions & ExportBreakable);
    clExport.SetBuildXSL(!(dwOptions & ExportWithoutXSL));
    clExport.SetDataAccess(pclAccess);
    clExport.xSetXMLFile(bIsEmptyName(pszFile) ? sDefaultFile.pszGet() : pszFile);
    clExport.xSetItemList(pszItems);

    const auto pclPosition = CRef<CRecordedPosition>::Share(pclAccess->xpclVSauvePosition(nullptr, 0));
    CClosingSteps clSteps;
    clSteps.Run([&] {
        xJournalExport(*pclAccess);
        clExport.xVExportXML();
    });
    if (pclPosition) clSteps.Run([&] { pclAccess->xVRetourPosition(pclPosition.get(), posopt::RestoreFilter); });
    clSteps.xThrowFirstFailure();
}

void CTableManager::xVEnregistrementVersXML(char** ppszXML, Text pszName, Text pszItems) {
    CImportExportXML clExport;
    clExport.SetDataAccess(m_pclContext->xpclGetUserDataAccess(pszName, eOPENTIME::Read));
    clExport.xSetItemList(pszItems);
    clExport.xVEnregistrementVersXML(ppszXML);
}
