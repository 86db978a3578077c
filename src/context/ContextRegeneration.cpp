// Making a data file again from its journal, here or on its server.
#include "base/GaugeControl.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "clientcache/CacheManager.h"
#include "context/Command.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/JournalSrcRestore.h"

namespace {

// Shared by the local and the server route, so a refused option is reported with the same number
// from both.
constexpr uint32_t nOptionSite = 65;

/// False for options 0, which ask for nothing.
bool bCheckRegenerationOptions(uint32_t dwOptions) {
    // The check comes before the test for zero, so a bad option is an error and not a request for
    // nothing.
    xCheckOptions(dwOptions, restoreopt::All, nOptionSite);
    return dwOptions != 0;
}

}  // namespace

bool CContext::bVRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, uint32_t dwOptions, Text pszPassword,
                                 Text pszDirectory, IGaugeControl* piGauge, IGaugeControl* piSecondGauge) {
    return __bRunCommand([&] {
        // The first text decides the route: if it names a known connection description, the work
        // goes to that server, otherwise it is taken as the journal itself. pclServer lives
        // through the whole branch, call included.
        if (const auto pclServer = CRef<CNAVXConnectionDescription>::Share(
                m_clTableManager.xpclGetConnectionDescriptionCSIfExist(pszJournal))) {
            // A connection's name comes first: the journal and the start follow, and there is no end.
            CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnection(pclServer.get(), true, true);
            return __xVRegenereFichierCS(pclConnection, pszStart, pszEnd, nullptr, dwOptions, pszPassword, pszDirectory,
                                         piGauge, piSecondGauge);
        }
        // Needed on this route alone, since __xVRegenereFichierCS makes the same check for the
        // other. With options 0 the command ends before a restore object is built.
        if (!bCheckRegenerationOptions(dwOptions)) return;
        CJournalSrcRestore clRestore(this);
        // xInit gives the restore its journal, limits and gauges, so it has to come before
        // xRestore, which receives nothing but the options.
        clRestore.xInit(pszJournal, pszPassword, pszDirectory, pszStart, pszEnd, piGauge, piSecondGauge);
        clRestore.xRestore(dwOptions);
    });
}

// The connection has a parameter of its own here, so an end can be given too, which the shifted
// arguments of bVRegenereFichier leave no room for.
bool CContext::bVRegenereFichierCS(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd, uint32_t dwOptions,
                                   Text pszPassword, Text pszDirectory, IGaugeControl* piGauge,
                                   IGaugeControl* piSecondGauge) {
    return __bRunCommand([&] {
        __xVRegenereFichierCS(m_clTableManager.xpclGetConnectionCS(pszConnection), pszJournal, pszStart, pszEnd,
                              dwOptions, pszPassword, pszDirectory, piGauge, piSecondGauge);
    });
}

void CContext::__xVRegenereFichierCS(CNAVXConnection* pclConnection, Text pszJournal, Text pszStart, Text pszEnd,
                                     uint32_t dwOptions, Text pszPassword, Text pszDirectory, IGaugeControl* piGauge,
                                     IGaugeControl* piSecondGauge) {
    // Comes before the test of the server's functions: options 0 return quietly even where
    // regeneration is not supported.
    if (!bCheckRegenerationOptions(dwOptions)) return;
    const char* pszDatabase = pclConnection->pclGetConnectionDescription()->pszGetConnectionDataBase();
    if (!pclConnection->bIsFoncSupported(eFONC_CS::Regeneration))
        xThrowError(family::Context, 110, err::ServerLacksFunction, pszDatabase);

    CVXClient* pclClient = pclConnection->pclGetVXClient();
    CSerialiseClientServeur clBody;
    uint32_t dwResult = 0;
    {
        // The first gauge is given back first.
        const CGaugeRegistration clSecond(piSecondGauge);
        // Locals are destroyed in reverse order of declaration, so this one must stay the last
        // declared.
        const CGaugeRegistration clFirst(piGauge);
        dwResult = pclClient->dwVRegenereFichier(pclConnection, m_nContextID, pszJournal, pszStart, pszEnd,
                                                 static_cast<int32_t>(dwOptions), pszPassword, pszDirectory,
                                                 clFirst.qwGet(), clSecond.qwGet(), &clBody);
    }
    // Checked after the block, so both registrations have ended by the time an error is thrown. An
    // error also skips the loop below, and the gauges reach their maximum on success alone.
    clBody.xdwCheck(dwResult, pclClient, pszDatabase);
    for (IGaugeControl* piOne : {piGauge, piSecondGauge})
        if (piOne) piOne->Move(piOne->nGetMax());
}
