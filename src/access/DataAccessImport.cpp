// The import of a delimited text file.
#include "access/DataAccess.h"
#include "base/Scope.h"
#include "clientcache/DataAccessVXClient.h"
#include "context/Context.h"
#include "tables/ImportExportText.h"

namespace {
/// The command's number in a journal.
constexpr uint32_t ImportCommand = 49;
}  // namespace

void CDataAccess::_xVImporteTexte(const char* pszFile, const char* pszItems, const char* pszSeparators,
                                  uint32_t dwOptions, IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    // Keeps the importer's reference from being the last, whose release would close the access.
    dwAddRef();
    const ScopeExit clUnhold([this] { _dwDecrementRef(); });

    CImportExportText clImporter(pszFile, this, pszItems, pszSeparators);
    clImporter.SetGauge(piGauge);
    const bool bCreate = dwOptions & importopt::Create;
    const bool bCheckDuplicates = dwOptions & importopt::CheckDuplicates;
    const bool bCheckIntegrity = dwOptions & importopt::CheckIntegrity;
    clImporter.UseStringDelimiter(!(dwOptions & importopt::NoDelimiter));
    clImporter.SetOEM2ANSI(dwOptions & importopt::OemToAnsi);
    clImporter.SetIgnoreInvalidLineStructure(dwOptions & importopt::IgnoreInvalidLines);
    clImporter.SetIdAuto(dwOptions & importopt::AutoId);
    clImporter.SetBreakable(dwOptions & importopt::Breakable);
    clImporter.SetIgnoreEmptyItem(dwOptions & importopt::IgnoreEmptyItems);
    clImporter.SetSkipFirstLine(dwOptions & importopt::SkipFirstLine);

    if (bCreate) {
        clImporter.xCheckImport();
        xVCreation(eACCESS::ReadWrite, nullptr, 0);
    } else {
        xVCreationSiInexistant(eACCESS::ReadWrite, nullptr, 0);
    }
    xeVBloqueFichier(eLOCKTYPE::Write);
    ScopeFail clUnlock([this] { xVDebloqueFichier(); });

    if (dwOptions & importopt::FromDefaults) {
        xVRAZ("*", 0, nullptr);
    } else if (CDataAccess* pclProgram = m_pclContext->xpclGetUserDataAccessIfOpened(pszGetName(), true);
               pclProgram && pclProgram != this) {
        xCopyRecord(pclProgram, pclProgram->pclGetCurrentRecord(), pclGetCurrentRecord(), true);
        clImporter.xSetDefaultRecord(pclGetCurrentRecord());
    }
    // Set on this access alone: the table's settings in the context are the program's, and the import leaves them be.
    vxnSetStatus("*", eSTATUS::Duplicates, bCheckDuplicates, false);
    if (eGetAccessType() == eDATAACCESSTYPE::ServerTable)
        // The server's access checks the links of a file there: it must hear of this access's own checks.
        static_cast<CDataAccessVXClient*>(this)->xSetOwnIntegrityCheck(bCheckIntegrity);
    else
        xbSetIntegrityCheckToAll(eSTATUS::Integrity, bCheckIntegrity);

    // Building the indexes once at the end is quicker, when nothing needs them on the way.
    const eDATATYPE eSource = eGetSourceType();
    clImporter.SetReindexMode((eSource == eDATATYPE::Local || eSource == eDATATYPE::Journal) && !bJournal() &&
                              !bCheckDuplicates && !bCheckIntegrity &&
                              (bCreate || xllVNbEnr(static_cast<uint32_t>(_eVRECORDSTATE::Active), 0) == 0));

    if (bJournal() && eGetAccessType() != eDATAACCESSTYPE::ServerTable && vxbLockJournal(ImportCommand, recnum::None)) {
        vxSuperFonctionStart();
        vxJournal(ImportCommand, recnum::None);
    }
    clImporter.xImport();
    clUnlock.Dismiss();
    xVDebloqueFichier();
}
