// Reads by record number, and browses in the order of an item.
#include "context/Browsing.h"
#include "context/Context.h"
#include "storage/VXError.h"

using enum ePARSEDIRECTION;

// While m_bLockBlock is set, a read whose options have no bit of opt::LockMask gets
// opt::LockWrite. Options that already carry such a bit come back unchanged, so a caller's own
// choice of lock outranks the block.
uint32_t CContext::__dwReading(uint32_t dwOptions) const {
    return m_bLockBlock && !(dwOptions & opt::LockMask) ? dwOptions | opt::LockWrite : dwOptions;
}

bool CContext::bVLit(Text pszFile, int64_t llRecord, uint32_t dwOptions) {
    // Cleared before the check, because the mask given to xCheckOptions does not include
    // opt::Default.
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, opt::LockMask | opt::AsStored | opt::NotLocking, 31);
        // The block's lock is added after the check, so the check judges just what the caller
        // passed. The flags and the lock type of the read both come from dwRead and therefore
        // agree.
        const uint32_t dwRead = __dwReading(dwOptions);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read, llRecord);
        clAccess.xVLit(llRecord, dwRead | opt::FromProgram, eLockTypeFromOptions(dwRead), false);
        // The result is read from the state that xVLit leaves in the access, not from the call
        // itself.
        return !clAccess.bGetVEnDehors();
    });
}

bool CContext::bVLitBloque(Text pszFile, int64_t llRecord) {
    // The lock is stated outright, so m_bLockBlock makes no difference to this read.
    return bVLit(pszFile, llRecord, opt::LockWrite);
}

bool CContext::bVLitSansBloquer(Text pszFile, int64_t llRecord) {
    return bVLit(pszFile, llRecord, opt::LockNo);
}

// Common path of the first, last, next and previous moves. The public methods differ in direction,
// count, eRead and lock option alone.
bool CContext::__bParseTable(Text pszFile, Text pszItem, ePARSEDIRECTION eDirection, int64_t llCount, eREAD eRead,
                             uint32_t dwOptions) {
    return __bRunCommand(pszFile, shape::Record, [&](CCommand& clCommand) {
        uint32_t dwBrowse = xdwBrowseOptions(dwOptions, eDirection);
        // A move with eREAD::No skips this line: it carries neither opt::ReadRecord nor the lock
        // that m_bLockBlock would add.
        if (eRead == eREAD::Yes) dwBrowse = __dwReading(dwBrowse) | opt::ReadRecord;
        // Zero passes. A negative count is refused before the access is asked for, so it never
        // reaches the active search.
        if (llCount < 0) xThrowError(family::Context, 7, err::NegativeCount);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        // Must exist before the browse starts. Keep() is reached once xVLitxxx has returned; an
        // exception leaves the scope without it.
        CActiveSearchChange clSearch(clAccess, eDirection, false);
        clAccess.xVLitxxx(pszItem, eDirection, llCount, dwBrowse | opt::FromProgram);
        clSearch.Keep();
        return clAccess.bGetVTrouve();
    });
}

bool CContext::bVPremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, First, 1, eREAD::No, dwOptions);
}

bool CContext::bVLitPremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, First, 1, eREAD::Yes, dwOptions);
}

bool CContext::bVLitPremierBloque(Text pszFile, Text pszItem) {
    return bVLitPremier(pszFile, pszItem, opt::LockWrite);
}

bool CContext::bVLitPremierSansBloquer(Text pszFile, Text pszItem) {
    return bVLitPremier(pszFile, pszItem, opt::LockNo);
}

bool CContext::bVDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Last, 1, eREAD::No, dwOptions);
}

bool CContext::bVLitDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Last, 1, eREAD::Yes, dwOptions);
}

bool CContext::bVLitDernierBloque(Text pszFile, Text pszItem) {
    return bVLitDernier(pszFile, pszItem, opt::LockWrite);
}

bool CContext::bVLitDernierSansBloquer(Text pszFile, Text pszItem) {
    return bVLitDernier(pszFile, pszItem, opt::LockNo);
}

bool CContext::bVSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Next, 1, eREAD::No, dwOptions);
}

bool CContext::bVLitSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Next, 1, eREAD::Yes, dwOptions);
}

bool CContext::bVLitSuivantBloque(Text pszFile, Text pszItem) {
    return bVLitSuivant(pszFile, pszItem, opt::LockWrite);
}

bool CContext::bVLitSuivantSansBloquer(Text pszFile, Text pszItem) {
    return bVLitSuivant(pszFile, pszItem, opt::LockNo);
}

bool CContext::bVPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Previous, 1, eREAD::No, dwOptions);
}

bool CContext::bVLitPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Previous, 1, eREAD::Yes, dwOptions);
}

bool CContext::bVLitPrecedentBloque(Text pszFile, Text pszItem) {
    return bVLitPrecedent(pszFile, pszItem, opt::LockWrite);
}

bool CContext::bVLitPrecedentSansBloquer(Text pszFile, Text pszItem) {
    return bVLitPrecedent(pszFile, pszItem, opt::LockNo);
}

bool CContext::bVAvance(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Next, llCount, eREAD::Yes, dwOptions);
}

// The direction is fixed by the method, not by the sign: a count of 3 browses Previous by 3, while
// -3 throws NegativeCount instead of moving forward.
bool CContext::bVRecule(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions) {
    return __bParseTable(pszFile, pszItem, Previous, llCount, eREAD::Yes, dwOptions);
}

// Goes straight to the access, without __dwReading or CActiveSearchChange, so m_bLockBlock adds no
// lock here.
bool CContext::bVChangeCle(Text pszFile, Text pszItem, uint32_t dwOptions) {
    dwOptions &= ~opt::Default;
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, opt::KeepFilter | opt::NotLocking, 51);
        clCommand.xclAccess(eOPENTIME::Read).xVChangeCle(pszItem, 0, dwOptions | opt::FromProgram);
    });
}
