// Switching the journals of files on and off, their information text, their recreation and their directories.
#include "access/DataAccess.h"
#include "access/StatusTable.h"
#include "context/Command.h"
#include "context/Context.h"
#include "tablemanager/TableManager.h"

namespace {
/// The journals that VJournalRecrée recreates: the operations, the identification and the file's own.
constexpr uint32_t dwJournalKinds = 0xF;
constexpr uint32_t dwOwnJournal = 0x4;
}  // namespace

bool CContext::bVGereJournal(int32_t* pnFormer, int32_t bActive, Text pszFile) {
    *pnFormer = 1;
    return __bRunCommand([&] { *pnFormer = _xbVGereJournal(bActive, pszFile); });
}

bool CContext::_xbVGereJournal(int32_t bActive, Text pszFile) {
    if (static_cast<uint32_t>(bActive) > 1) xRefuseOption(18);
    if (bIsAllName(pszFile)) m_bJournal = bActive;
    return m_clTableManager.nSetStatus(pszFile, eSTATUS::Journal, bActive);
}

bool CContext::bVJournalInfo(Text pszInfo) {
    return __bRunCommand([&] { m_clTableManager.xVJournalInfo("*", pszInfo); });
}

bool CContext::bVJournalInfoEx(Text pszFile, Text pszInfo) {
    return __bRunCommand([&] { m_clTableManager.xVJournalInfo(pszFile, pszInfo); });
}

bool CContext::bVJournalRecree(Text pszFile, uint32_t dwKinds) {
    return __bRunCommand([&] {
        if (!dwKinds) dwKinds = dwOwnJournal;
        xCheckOptions(dwKinds, dwJournalKinds, 67);
        m_clTableManager.xVJournalRecree(pszFile, dwKinds);
    });
}

bool CContext::bVChangeRepJournal(Text pszOperations, int32_t) {
    return __bRunCommand([&] { m_clTableManager.xVChangeRepJournal("*", nullptr, pszOperations, nullptr, 0); });
}

bool CContext::bVChangeRepJournalEx(Text pszFile, Text pszJournal, Text pszOperations, int32_t nOption) {
    return __bRunCommand([&] {
        m_clTableManager.xVChangeRepJournal(pszFile, pszJournal, pszOperations, nullptr,
                                            static_cast<uint32_t>(nOption));
    });
}

bool CContext::bVChangeRepJournalEx2(Text pszFile, Text pszJournal, Text pszOperations, Text pszBackup,
                                     int32_t nOption) {
    return __bRunCommand([&] {
        m_clTableManager.xVChangeRepJournal(pszFile, pszJournal, pszOperations, pszBackup,
                                            static_cast<uint32_t>(nOption));
    });
}

bool CContext::bChangeReplicationPath(Text pszFile, Text pszDirectory) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        xpclGetUserDataAccess(pszFile, eOPENTIME::Never, true, nullptr, true, 0, true)
            ->vxChangeReplicationPath(pszDirectory);
    });
}
