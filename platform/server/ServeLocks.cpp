// Locks of files and records. Each client context has a local context of its own, so that their locks conflict as two
// programs' would; every client that uses the file hears of each lock taken or released.
#include "access/DataAccess.h"
#include "access/TableAccess.h"
#include "base/XMalloc.h"
#include "items/Record.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/ServedAccess.h"
#include "platform/server/Server.h"
#include "storage/FileFic.h"
#include "storage/FileUser.h"
#include "storage/Locks.h"
#include "storage/Options.h"
#include "tables/TableVX.h"

namespace {

/// The flag of a lock event that names the context holding the lock.
constexpr uint8_t byWithContext = 0x2;

bool bLocks(eLOCKTYPE eLock) {
    return eLock == eLOCKTYPE::Write || eLock == eLOCKTYPE::ReadWrite;
}

/// The version word of a record's header, which the client keeps with its locks.
uint16_t wCounterOf(const CRecord* pclRecord) {
    const void* pHeader = nullptr;
    uint32_t nSize = 0;
    if (pclRecord) pclRecord->vGetHeader(&pHeader, &nSize);
    return nSize >= 3 ? LoadLE<uint16_t>(static_cast<const uint8_t*>(pHeader) + 1) : 0;
}

void Announce(stRequest& stCall, CAccessInUse& clUse, bool bFile, int64_t llRecord, eLOCKTYPE eLock) {
    stServedAccess& stAccess = clUse.stGet();
    stLockEvent stEvent;
    stEvent.sFile = stAccess.sIdentification;
    stEvent.dwAccess = stAccess.dwReference;
    stEvent.llRecord = llRecord;
    stEvent.byLock = static_cast<uint8_t>(eLock);
    stEvent.bFile = bFile;
    stEvent.byFlags = byWithContext;
    stEvent.dwContext = clUse.clGetContext().nGetNumber();
    if (bFile)
        stAccess.bFileLockAnnounced = bLocks(eLock);
    else if (bLocks(eLock))
        stAccess.setRecordLocksAnnounced.insert(llRecord);
    else
        stAccess.setRecordLocksAnnounced.erase(llRecord);
    stCall.clPeer.clGetServer().clGetPages().NotifyLock(stEvent, &stCall.clPeer);
}

void AnnounceAllReleased(stRequest& stCall, CAccessInUse& clUse) {
    const std::set<int64_t> setRecords = clUse.stGet().setRecordLocksAnnounced;
    for (const int64_t llRecord : setRecords) Announce(stCall, clUse, false, llRecord, eLOCKTYPE::NoLock);
    if (clUse.stGet().bFileLockAnnounced) Announce(stCall, clUse, true, 0, eLOCKTYPE::NoLock);
}

/// The locks of the file of a table access, and the number of the context that holds the access's locks in them.
std::pair<const CLocks*, uint32_t> stLocksOf(CDataAccess& clAccess) {
    auto* pclAccess = dynamic_cast<CTableAccess*>(&clAccess);
    const auto* pclTable = pclAccess ? dynamic_cast<const CTableVX*>(pclAccess->pclGetTable()) : nullptr;
    CFileFic* pclFic = pclTable ? pclTable->pclGetFileFic() : nullptr;
    if (!pclFic) return {nullptr, 0};
    return {&pclFic->clGetLocks(), CFileUser(pclAccess).nGetContextID()};
}

}  // namespace

void AnnounceRecordLocksOfRequest(stRequest& stCall, CAccessInUse& clUse) {
    stServedAccess& stAccess = clUse.stGet();
    if (!stAccess.pclAccess) return;
    CDataAccess& clAccess = clUse.clGet();
    const auto [pclLocks, nContext] = stLocksOf(clAccess);
    if (!pclLocks) return;
    // A read without a lock, or a write, may have let go of a lock that the others know of.
    const std::set<int64_t> setAnnounced = stAccess.setRecordLocksAnnounced;
    for (const int64_t llRecord : setAnnounced)
        if (!bLocks(pclLocks->eGetLockTypeOnRecord(nContext, llRecord)))
            Announce(stCall, clUse, false, llRecord, eLOCKTYPE::NoLock);
    // A read that locks leaves the access on the record that it locked.
    const CRecord* pclCurrent = clAccess.bGetVEnDehors() ? nullptr : clAccess.pclGetCurrentRecord();
    const int64_t llCurrent = pclCurrent ? pclCurrent->llGetRecNum() : 0;
    if (llCurrent < 1 || stAccess.setRecordLocksAnnounced.contains(llCurrent)) return;
    if (const eLOCKTYPE eHeld = pclLocks->eGetLockTypeOnRecord(nContext, llCurrent); bLocks(eHeld))
        Announce(stCall, clUse, false, llCurrent, eHeld);
}

namespace {

uint32_t dwVBloqueFichier(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto eLock = static_cast<eLOCKTYPE>(stCall.clFields.Read<int32_t>());
    const eLOCKTYPE eFormer = clUse.clGet().xeVBloqueFichier(eLock);
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << static_cast<uint8_t>(eFormer); });
    Announce(stCall, clUse, true, 0, eLock);
    return reply::Answer;
}

uint32_t dwVDebloqueFichier(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVDebloqueFichier();
    if (clUse.stGet().bFileLockAnnounced) Announce(stCall, clUse, true, 0, eLOCKTYPE::NoLock);
    return reply::Done;
}

uint32_t dwVDebloqueFichierAndDeleteAllLocks(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVDebloqueFichierAndDeleteAllLocks();
    AnnounceAllReleased(stCall, clUse);
    return reply::Done;
}

/// Answers the record's counter.
uint32_t dwVBloqueNumEnr(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto llRecord = stCall.clFields.Read<int64_t>();
    const auto eLock = static_cast<eLOCKTYPE>(stCall.clFields.Read<int32_t>());
    CDataAccess& clAccess = clUse.clGet();
    clAccess.xVBloqueNumEnr(llRecord, eLock);
    // Any other read of the record, on this context, would give the lock up: the counter is that of the current
    // record when it is this one, else 0.
    const CRecord* pclCurrent = clAccess.pclGetCurrentRecord();
    const uint16_t wCounter = pclCurrent && pclCurrent->llGetRecNum() == llRecord ? wCounterOf(pclCurrent) : 0;
    stCall.clReply.AddPart([&](CRZBuffer& clPart) { clPart << wCounter; });
    Announce(stCall, clUse, false, llRecord, eLock);
    return reply::Answer;
}

uint32_t dwVDebloqueNumEnr(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    const auto llRecord = stCall.clFields.Read<int64_t>();
    clUse.clGet().xVDebloqueNumEnr(llRecord);
    if (clUse.stGet().setRecordLocksAnnounced.contains(llRecord))
        Announce(stCall, clUse, false, llRecord, eLOCKTYPE::NoLock);
    return reply::Done;
}

uint32_t dwVInterditModif(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVInterditModif();
    return reply::Done;
}

uint32_t dwVFinInterditModif(stRequest& stCall) {
    CAccessInUse clUse(stCall, stCall.clFields.Read<uint32_t>());
    clUse.clGet().xVFinInterditModif();
    return reply::Done;
}

/// The information comes before the message. A context that names a table instead of an access has no access here to
/// ask, and the local accesses of this server know no holder to name: it is answered with no text, as they are.
uint32_t dwVInfoBlocage(stRequest& stCall) {
    stCall.clFields.Read<uint32_t>();
    const auto dwReference = stCall.clFields.Read<uint32_t>();
    stCall.clFields.xpszText();
    const auto llRecord = stCall.clFields.Read<int64_t>();
    char* pszInformation = nullptr;
    if (dwReference == 0) {
        stCall.xstSession();
    } else {
        CAccessInUse clUse(stCall, dwReference);
        clUse.clGet().xVInfoBlocage(&pszInformation, llRecord);
    }
    const CHeapPtr<char> pszOwned(pszInformation);
    stCall.OutText(pszInformation);
    return reply::Answer;
}

constexpr stFunctionRow gastRows[] = {
    {eFUNCTION::VBloqueFichier, dwVBloqueFichier},
    {eFUNCTION::VDebloqueFichier, dwVDebloqueFichier},
    {eFUNCTION::VDebloqueFichierAndDeleteAllLocks, dwVDebloqueFichierAndDeleteAllLocks},
    {eFUNCTION::VBloqueNumEnr, dwVBloqueNumEnr},
    {eFUNCTION::VDebloqueNumEnr, dwVDebloqueNumEnr},
    {eFUNCTION::VInterditModif, dwVInterditModif},
    {eFUNCTION::VFinInterditModif, dwVFinInterditModif},
    {eFUNCTION::VInfoBlocage, dwVInfoBlocage, eREPLYFORM::Standard, 4},
};

}  // namespace

std::span<const stFunctionRow> astLockFunctions() {
    return gastRows;
}
