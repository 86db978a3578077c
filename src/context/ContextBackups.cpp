// The backups of a database server and the tasks that it runs on a schedule. The table manager chooses each request
// by what the server offers; these run it in the frame.
#include "context/Context.h"
#include "tablemanager/TableManager.h"

namespace {

/// The activation modes of a task: read its state, or set it.
constexpr int32_t ActivationSet = 0;
// Used when bVActiveTache is asked to read only; the state passed with it is then always false.
constexpr int32_t ActivationRead = 1;

}  // namespace

bool CContext::bVSauvegarde(uint32_t* pdwBackup, Text pszConnection, CBackupDesc* pclBackup) {
    // The backup number comes back through pdwBackup, which the table manager receives as a
    // pointer; the returned bool only tells how the command went.
    return __bRunCommand([&] { m_clTableManager.xVSauvegarde(pdwBackup, pszConnection, pclBackup); });
}

bool CContext::bVAnnuleSauvegarde(Text pszConnection, uint32_t dwBackup) {
    return __bRunCommand([&] { m_clTableManager.xVAnnuleSauvegarde(pszConnection, dwBackup); });
}

bool CContext::bVInfoSauvegarde(char** ppszResult, Text pszConnection, uint32_t dwBackup) {
    // The description comes back as text, so this goes through the text runner; bVInfoTache
    // returns an object and uses the plain one.
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVInfoSauvegarde(ppszResult, pszConnection, dwBackup); });
}

bool CContext::bVSupprimeSauvegarde(Text pszConnection, uint32_t dwBackup) {
    return __bRunCommand([&] { m_clTableManager.xVSupprimeSauvegarde(pszConnection, dwBackup); });
}

bool CContext::bVRestaureSauvegarde(Text pszConnection, Text pszBackup, uint32_t dwBackup, IGaugeControl* piGauge) {
    return __bRunCommand([&] { m_clTableManager.xVRestaureSauvegarde(pszConnection, pszBackup, dwBackup, piGauge); });
}

bool CContext::bVRestaureSauvegardeEx(Text pszConnection, Text pszBackup, uint32_t dwBackup, Text pszSource,
                                      Text pszDestination, IGaugeControl* piGauge) {
    // Same request as bVRestaureSauvegarde with a source and a destination added; none of the
    // names is checked or defaulted here.
    return __bRunCommand([&] {
        m_clTableManager.xVRestaureSauvegardeEx(pszConnection, pszBackup, dwBackup, pszSource, pszDestination, piGauge);
    });
}

bool CContext::bVAjouteTache(uint32_t* pdwTask, Text pszConnection, CKLTask* pclTask) {
    // *pdwTask is written only once the table manager has returned. If the call throws, the
    // caller's variable keeps its former value, so test the bool before using the number. The
    // pointer must not be null.
    return __bRunCommand(
        [&] { *pdwTask = static_cast<uint32_t>(m_clTableManager.xnVAjouteTache(pszConnection, pclTask)); });
}

bool CContext::bVModifieTache(Text pszConnection, uint32_t dwTask, CKLTask* pclTask) {
    // Undoes the cast of bVAjouteTache: a number above 0x7FFFFFFF goes back to the negative value
    // that the table manager gave.
    return __bRunCommand(
        [&] { m_clTableManager.xVModifieTache(pszConnection, static_cast<int32_t>(dwTask), pclTask); });
}

bool CContext::bVInfoTache(Text pszConnection, uint32_t dwTask, CKLTask** ppclTask) {
    return __bRunCommand([&] { m_clTableManager.xVInfoTache(pszConnection, static_cast<int32_t>(dwTask), ppclTask); });
}

bool CContext::bVListeTache(char** ppszResult, Text pszConnection) {
    return __bRunForText(ppszResult, "", shape::Full,
                         [&] { m_clTableManager.xVListeTache(ppszResult, pszConnection); });
}

bool CContext::bVSupprimeTache(Text pszConnection, uint32_t dwTask) {
    // Here the number is passed unsigned, without the cast used for changing or reading a task.
    return __bRunCommand([&] { m_clTableManager.xVSupprimeTache(pszConnection, dwTask); });
}

// Setting with bActive true sends true and ActivationSet. With bReadOnly true, bActive is ignored,
// and false is sent with ActivationRead. The outcome goes to *pnResult, which must not be null and
// stays unchanged if the call throws.
bool CContext::bVActiveTache(int32_t* pnResult, Text pszConnection, uint32_t dwTask, bool bActive, bool bReadOnly) {
    return __bRunCommand([&] {
        *pnResult = m_clTableManager.xbVActiveTache(pszConnection, dwTask, !bReadOnly && bActive,
                                                    bReadOnly ? ActivationRead : ActivationSet);
    });
}
