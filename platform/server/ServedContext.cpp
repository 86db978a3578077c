/*
 * Holds the accesses that a client context names by reference, on an engine context of its own. An
 * access enters the map through xstAddAccess and leaves it through bCloseAccess, which closes it
 * and announces its locks as gone, or through ForgetAccess, which only gives up a reference;
 * CloseDeclaration and Close go through bCloseAccess. A method that needs both locks takes
 * m_clLock before m_clAccessesLock, and lets the second go before it closes an access.
 */
#include "platform/server/ServedContext.h"

#include <strings.h>

#include "access/DataAccess.h"
#include "context/Context.h"
#include "platform/server/PageRegister.h"
#include "platform/server/Peer.h"
#include "platform/server/Server.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

CServedContext::CServedContext(CPeer& clPeer, uint32_t nContext) : m_clPeer(clPeer), m_nContext(nContext) {
    m_pclContext = gpclVXManager->xpclGetContext();
    // Each client context is one user of the files, so that their locks conflict.
    _eVMODE eFormer{};
    m_pclContext->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct);
}

CServedContext::CServedContext(CPeer& clPeer, uint32_t nContext, CServedContext& clParent)
    : m_clPeer(clPeer), m_nContext(nContext) {
    CXError clError;
    {
        // The parent's lock covers the copy alone, and is released before an error is thrown. The
        // destructor does not run after such a throw, so it never meets a null context.
        const std::lock_guard clLock(clParent.m_clLock);
        m_pclContext = static_cast<CContext*>(gpclVXManager->xpclGetCopyOfContext(clParent.m_pclContext, &clError));
    }
    if (!m_pclContext) xThrowError(&clError);
    _eVMODE eFormer{};
    m_pclContext->bVMode(&eFormer, "*", _eVMODE::MultiUser, _eVLOCKMETHOD::Direct);
}

CServedContext::~CServedContext() {
    // The accesses are closed through the engine context's table manager, so the context itself is
    // released last.
    Close();
    m_pclContext->nExternalRelease();
}

stServedAccess& CServedContext::xstAddAccess(stServedAccess stAccess) {
    const std::lock_guard clLock(m_clLock);
    stAccess.dwReference = m_clPeer.clGetServer().dwNewReference();
    const uint32_t dwReference = stAccess.dwReference;
    const std::lock_guard clAccesses(m_clAccessesLock);
    // A map's nodes stay in place when others come or go, so the result holds until this very
    // entry is erased.
    return m_mapAccesses.emplace(dwReference, std::move(stAccess)).first->second;
}

// Entries are erased under m_clLock, which is not taken here: a caller needs it to go on using the
// pointer.
stServedAccess* CServedContext::pstFindAccess(uint32_t dwReference) {
    const std::lock_guard clAccesses(m_clAccessesLock);
    const auto itAccess = m_mapAccesses.find(dwReference);
    return itAccess == m_mapAccesses.end() ? nullptr : &itAccess->second;
}

bool CServedContext::bCloseAccess(uint32_t dwReference) {
    const std::lock_guard clLock(m_clLock);
    stServedAccess stEnding;
    {
        const std::lock_guard clAccesses(m_clAccessesLock);
        const auto itAccess = m_mapAccesses.find(dwReference);
        if (itAccess == m_mapAccesses.end()) return false;
        // The entry is moved out whole, so that the closing runs without the map's lock, and a
        // second close of the same reference answers false.
        stEnding = std::move(itAccess->second);
        m_mapAccesses.erase(itAccess);
    }
    CPageRegister& clPages = m_clPeer.clGetServer().clGetPages();
    clPages.ForgetAccess(&m_clPeer, dwReference);
    CTableManager& clManager = *m_pclContext->pclGetTableManager();
    if (stEnding.bKeptByName) {
        // The name may lead to another access by now, or to none: only the very access that was
        // served is closed.
        if (stEnding.pclAccess && clManager.pclGetUserDataAccessIfOpened(stEnding.sName.c_str()) == stEnding.pclAccess)
            clManager.CloseDataAccess(stEnding.pclAccess);
    } else if (stEnding.pclAccess) {
        clManager.CloseDataAccess(stEnding.pclAccess);
    }
    // Its locks went with it.
    stLockEvent stRelease;
    stRelease.sFile = stEnding.sIdentification;
    stRelease.dwAccess = dwReference;
    // One event goes out for each announced lock: with the file and records 3 and 7 announced,
    // there is one with bFile set, then one for record 3 and one for record 7.
    if (stEnding.bFileLockAnnounced) {
        stRelease.bFile = true;
        clPages.NotifyLock(stRelease, nullptr);
    }
    stRelease.bFile = false;
    for (const int64_t llRecord : stEnding.setRecordLocksAnnounced) {
        stRelease.llRecord = llRecord;
        clPages.NotifyLock(stRelease, nullptr);
    }
    return true;
}

stServedAccess* CServedContext::pstFindFileAccess(const char* pszName) {
    const std::lock_guard clAccesses(m_clAccessesLock);
    // The map is sorted by reference: when 12 and 15 both fit, 12 is given.
    for (auto& [dwReference, stAccess] : m_mapAccesses)
        if (strcasecmp(stAccess.sName.c_str(), pszName) == 0 && !stAccess.pclAccess->vbSnapShot() &&
            !stAccess.pclAccess->vbQuery())
            return &stAccess;
    return nullptr;
}

void CServedContext::ForgetAccess(uint32_t dwReference) {
    const std::lock_guard clLock(m_clLock);
    CDataAccess* pclGiven = nullptr;
    {
        const std::lock_guard clAccesses(m_clAccessesLock);
        const auto itAccess = m_mapAccesses.find(dwReference);
        if (itAccess == m_mapAccesses.end()) return;
        // The reference that the served access held goes with it; an access kept under its name held none.
        pclGiven = itAccess->second.bKeptByName ? nullptr : itAccess->second.pclAccess;
        m_mapAccesses.erase(itAccess);
    }
    m_clPeer.clGetServer().clGetPages().ForgetAccess(&m_clPeer, dwReference);
    if (pclGiven) pclGiven->dwRelease();
}

void CServedContext::CloseDeclaration(const std::string& sName) {
    const std::lock_guard clLock(m_clLock);
    // The references are collected first, because bCloseAccess erases from the map and locks
    // m_clAccessesLock, which a thread may not lock twice. The recursive m_clLock allows the
    // nested call.
    std::vector<uint32_t> adwNamed;
    {
        const std::lock_guard clAccesses(m_clAccessesLock);
        for (const auto& [dwReference, stAccess] : m_mapAccesses)
            if (strcasecmp(stAccess.sName.c_str(), sName.c_str()) == 0) adwNamed.push_back(dwReference);
    }
    for (const uint32_t dwReference : adwNamed) bCloseAccess(dwReference);
    if (CDataAccess* pclDeclared = m_pclContext->xpclGetUserDataAccessIfOpened(sName.c_str(), false))
        m_pclContext->pclGetTableManager()->CloseDataAccess(pclDeclared);
    // A name that the context never described is no fault: the client ends its own declaration all the same.
    m_pclContext->pclGetTableManager()->bCancelDescription(sName.c_str());
}

std::vector<CDataAccess*> CServedContext::apclAccessesOf(const std::string& sName) const {
    std::vector<CDataAccess*> apclNamed;
    const std::lock_guard clAccesses(m_clAccessesLock);
    for (const auto& [dwReference, stAccess] : m_mapAccesses)
        if (strcasecmp(stAccess.sName.c_str(), sName.c_str()) == 0) apclNamed.push_back(stAccess.pclAccess);
    return apclNamed;
}

std::vector<CDataAccess*> CServedContext::apclAccesses() const {
    std::vector<CDataAccess*> apclHeld;
    const std::lock_guard clAccesses(m_clAccessesLock);
    for (const auto& [dwReference, stAccess] : m_mapAccesses) apclHeld.push_back(stAccess.pclAccess);
    return apclHeld;
}

void CServedContext::CloseOwnAccess(const std::string& sName) {
    const std::lock_guard clLock(m_clLock);
    CTableManager& clManager = *m_pclContext->pclGetTableManager();
    CDataAccess* pclOwn = clManager.pclGetUserDataAccessIfOpened(sName.c_str());
    if (!pclOwn) return;
    {
        const std::lock_guard clAccesses(m_clAccessesLock);
        // An access that a served entry points to stays open, since closing it would leave that
        // entry with a pointer to a closed access.
        for (const auto& [dwReference, stAccess] : m_mapAccesses)
            if (stAccess.pclAccess == pclOwn) return;
    }
    clManager.CloseDataAccess(pclOwn);
}

void CServedContext::Close() {
    const std::lock_guard clLock(m_clLock);
    // What the client did not commit is undone, as when its program stops.
    if (m_pclContext->bIsTransactionInProgress()) m_pclContext->bVTransactionAnnule(nullptr);
    // Each round reads the first entry afresh, since bCloseAccess erases it. An empty map ends the
    // loop at once, so the destructor may follow an earlier Close.
    for (;;) {
        uint32_t dwFirst = 0;
        {
            const std::lock_guard clAccesses(m_clAccessesLock);
            if (m_mapAccesses.empty()) return;
            dwFirst = m_mapAccesses.begin()->first;
        }
        bCloseAccess(dwFirst);
    }
}
