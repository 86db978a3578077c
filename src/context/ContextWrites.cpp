// Changes to records, and the locks that a program asks for.
#include "access/DataAccess.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// Each pair holds two opposite requests and serves twice: as part of the options a command
// accepts, and as the set that xCheckExclusive tests. A bit added here therefore changes both
// checks in every command that uses the pair.
constexpr uint32_t dwDuplicatesPair = opt::IgnoreDuplicates | opt::CheckDuplicates;
constexpr uint32_t dwIntegrityPair = opt::IgnoreIntegrity | opt::CheckIntegrity;
constexpr uint32_t dwAutoIdOptions = opt::SetAutoId | opt::RecalculateAutoId | opt::ForceAutoId;
// RecalculateAutoId is left out on purpose of this set, since bVAjoute uses it as it stands;
// bVModifie adds that bit for itself.
constexpr uint32_t dwAddOptions =
    opt::LockMask | opt::AffectBrowse | opt::SetAutoId | opt::ForceAutoId | dwDuplicatesPair | dwIntegrityPair;
constexpr uint32_t nHighestSecurity = 2;

/// The three pairs are refused at consecutive sites.
void xCheckAutoIdOptions(uint32_t dwOptions, uint32_t nFirstSite) {
    // The caller reserves three site numbers in a row: bVModifie passes 36 and so uses 36 to 38,
    // bVEcrit passes 39 and uses 39 to 41. A fourth test here would run into the next caller's
    // numbers.
    xCheckExclusive(dwOptions, opt::SetAutoId | opt::ForceAutoId, nFirstSite);
    xCheckExclusive(dwOptions, opt::RecalculateAutoId | opt::SetAutoId, nFirstSite + 1);
    xCheckExclusive(dwOptions, opt::RecalculateAutoId | opt::ForceAutoId, nFirstSite + 2);
}

eLOCKTYPE xeLockTypeOf(_eVPARSEMODE eMode) {
    // Default must be replaced before the check, whose mask does not name it. The other bits stay,
    // so Default alone becomes LockWrite, while a mode without Default goes on unchanged.
    if (eMode & opt::Default) eMode = (eMode & ~opt::Default) | opt::LockWrite;
    xCheckOptions(eMode, opt::LockMask | opt::NotLocking, 33);
    return eLockTypeFromOptions(eMode);
}

}  // namespace

bool CContext::bVAjoute(Text pszFile, uint32_t dwOptions) {
    // For a write, Default adds nothing and is simply dropped, so Default alone is the same as 0.
    // The lock commands differ: there it stands for LockWrite.
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        // The options are checked inside the command, so that a refusal is raised under
        // __bRunCommand, and before xclAccess, so that no access is requested for a call with bad
        // options.
        xCheckOptions(dwOptions, dwAddOptions, 22);
        xCheckExclusive(dwOptions, dwAutoIdOptions, 5);
        xCheckExclusive(dwOptions, dwDuplicatesPair, 53);
        xCheckExclusive(dwOptions, dwIntegrityPair, 54);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write);
        xRunWithTriggers(clAccess, vxfunction::Add, [&] { clAccess.xVAjoute(dwOptions); });
    });
}

bool CContext::bVModifie(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, dwAddOptions | opt::RecalculateAutoId | opt::AsStored, 25);
        xCheckAutoIdOptions(dwOptions, 36);
        xCheckExclusive(dwOptions, dwDuplicatesPair, 60);
        xCheckExclusive(dwOptions, dwIntegrityPair, 55);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write, llRecord);
        xRunWithTriggers(clAccess, vxfunction::Modify, [&] { clAccess.xVModifie(llRecord, dwOptions); });
    });
}

bool CContext::bVEcrit(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        // This command accepts neither the duplicates pair nor the integrity pair, so no exclusive
        // check on them follows.
        xCheckOptions(dwOptions, opt::LockMask | dwAutoIdOptions, 26);
        xCheckAutoIdOptions(dwOptions, 39);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write, llRecord);
        xRunWithTriggers(clAccess, vxfunction::Write, [&] { clAccess.xVEcrit(llRecord, dwOptions); });
    });
}

bool CContext::bVSupprime(Text pszFile, int64_t llRecord) {
    return bVSupprimeEx(pszFile, llRecord, 0);
}

bool CContext::bVSupprimeEx(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        // Lock options are not in this mask, unlike in the other record writes. Site 25 is shared
        // with bVModifie and bVRaye; the number of the exclusive check tells them apart.
        xCheckOptions(dwOptions, dwIntegrityPair | opt::AsStored, 25);
        xCheckExclusive(dwOptions, dwIntegrityPair, 59);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write, llRecord);
        xRunWithTriggers(clAccess, vxfunction::Delete, [&] { clAccess.xVSupprime(llRecord, dwOptions); });
    });
}

bool CContext::bVRaye(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, opt::LockMask | dwIntegrityPair, 25);
        xCheckExclusive(dwOptions, dwIntegrityPair, 57);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Write, llRecord);
        xRunWithTriggers(clAccess, vxfunction::Cross, [&] { clAccess.xVRaye(llRecord, dwOptions, nullptr); });
    });
}

bool CContext::bVLibere(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [](CDataAccess& clAccess) { clAccess.xVLibere(); });
}

bool CContext::bVRAZ(Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { clAccess.xVRAZ(pszItem, 0, nullptr); });
}

bool CContext::bVBloqueFichier(Text pszFile, _eVPARSEMODE eMode) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        // The mode is converted before the access is requested, so a refused mode takes no lock.
        // This is why the body uses __bRunCommand and not __bRunOnAccess, which supplies the
        // access first.
        const eLOCKTYPE eLock = xeLockTypeOf(eMode);
        clCommand.xclAccess(eOPENTIME::Read).xeVBloqueFichier(eLock);
    });
}

bool CContext::bVDebloqueFichier(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [](CDataAccess& clAccess) { clAccess.xVDebloqueFichierAndDeleteAllLocks(); });
}

bool CContext::bVBloqueNumEnr(Text pszFile, int64_t llRecord, _eVPARSEMODE eMode) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        const eLOCKTYPE eLock = xeLockTypeOf(eMode);
        clCommand.xclAccess(eOPENTIME::Read, llRecord).xVBloqueNumEnr(llRecord, eLock);
    });
}

bool CContext::bVDebloqueNumEnr(Text pszFile, int64_t llRecord) {
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        clCommand.xclAccess(eOPENTIME::Read, llRecord).xVDebloqueNumEnr(llRecord);
    });
}

bool CContext::bVInterditModif(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [](CDataAccess& clAccess) { clAccess.xVInterditModif(); });
}

bool CContext::bVFinInterditModif(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full,
                          [](CDataAccess& clAccess) { clAccess.xVFinInterditModif(); });
}

bool CContext::bVDebutVerrou() {
    // A flag, not a counter: blocks do not nest, and a single bVFinVerrou ends the block however
    // often it was begun.
    m_bLockBlock = true;
    return true;
}

bool CContext::bVFinVerrou() {
    // Cleared before the close, so bVFerme already runs outside the block. Its result is the
    // answer, and the flag stays cleared even if the close fails.
    m_bLockBlock = false;
    return bVFerme("*");
}

bool CContext::bVSecurite(int32_t* pnFormer, Text pszFile, int32_t nLevel) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        // The cast lets one comparison refuse both ends: -1 becomes 4294967295, which is above 2,
        // so only 0, 1 and 2 pass. A refused level leaves *pnFormer untouched.
        if (static_cast<uint32_t>(nLevel) > nHighestSecurity) xThrowError(family::Context, 1, err::InvalidOption);
        *pnFormer = m_clTableManager.nSetStatus(pszFile, eSTATUS::Security, nLevel);
    });
}
