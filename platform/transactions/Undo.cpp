#include "Undo.h"

#include <dlfcn.h>

#include <exception>

#include "Failure.h"
#include "ImageCipher.h"
#include "host/ComponentTables.h"
#include "host/VXContext.h"
#include "host/VXTransaction.h"
#include "host/VXTransactionUtils.h"
#include "storage/Checksum.h"
#include "storage/Options.h"

namespace {

// How the undo reaches the records. Reading as stored passes over the marks and the conflict check; the rewrite keeps
// the identifier, skips integrity, and revives a deleted or crossed record with its keys. It checks the unique keys as
// any change does: going back newest first, each step gives back a state that the transaction passed through, so a
// duplicate can only be a key that another record took since the transaction let go of it, and the undo stops there.
// A crossed record holds no key, so another may hold its values: its revival, crossed again at once, checks none.
constexpr uint32_t dwReadAsStored = opt::AsStored;
constexpr uint32_t dwRemove = opt::IgnoreIntegrity | opt::AsStored;
constexpr uint32_t dwRestore = opt::ForceAutoId | opt::IgnoreIntegrity | opt::AsStored;
constexpr uint32_t dwRestoreCrossed = dwRestore | opt::IgnoreDuplicates;
constexpr uint32_t dwRewrite = opt::ForceAutoId;
/// A cross-out takes only lock and integrity options.
constexpr uint32_t dwCrossAgain = opt::IgnoreIntegrity;

}  // namespace

CEngineUtils::CEngineUtils(IVXContextExtended* piContext) : m_piContext(piContext) {
    // The context's table of operations lies in the engine, whose exports give the services.
    Dl_info stModule;
    if (!dladdr(*reinterpret_cast<void**>(piContext), &stModule) || !stModule.dli_fname) return;
    void* hEngine = dlopen(stModule.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    // A program may hold the engine itself instead of loading it.
    if (!hEngine) hEngine = dlopen(nullptr, RTLD_NOW);
    if (!hEngine) return;
    if (auto* pfQueryProxy = reinterpret_cast<void* (*)(int32_t)>(dlsym(hEngine, "pQueryProxy")))
        if (auto* piUtils = static_cast<IVXTransactionFiles*>(pfQueryProxy(proxy::TransactionUtils))) {
            piUtils->ExternalAddRef();
            m_piUtils = piUtils;
        }
    dlclose(hEngine);
}

CEngineUtils::~CEngineUtils() {
    if (m_piUtils) m_piUtils->nExternalRelease();
}

stFILENOTE CEngineUtils::xstDescribe(const std::string& sName, int32_t* pnSecurity) const {
    if (!m_piUtils) xThrowInternal("The engine offers the transaction library no services");
    stTRSFILEINFO stInfo{};
    CXError clError;
    if (!m_piUtils->bGetFileInfo(m_piContext, sName.c_str(), &stInfo, &clError)) {
        if (!clError.bIsError()) xThrowInternal("A file of the transaction is no local data file");
        throw clError;
    }
    *pnSecurity = stInfo.nSecurity;
    return {.sName = sName, .sPath = stInfo.szPath, .bCiphered = stInfo.bCiphered};
}

bool CEngineUtils::xbIsMarked(const std::string& sName, int64_t llRecord) const {
    if (!m_piUtils) xThrowInternal("The engine offers the transaction library no services");
    bool bMarked = false;
    CXError clError;
    if (!m_piUtils->bIsTransactionRecord(m_piContext, sName.c_str(), llRecord, &bMarked, &clError)) {
        if (!clError.bIsError()) xThrowInternal("The state of a record of the transaction is unknown");
        throw clError;
    }
    return bMarked;
}

std::string CEngineUtils::sGetPassword(const std::string& sName) const {
    const char* pszPassword =
        m_piUtils ? m_piUtils->pszGetName(m_piContext, sName.c_str(), IVXTransactionUtils::llGuard) : nullptr;
    return pszPassword ? pszPassword : "";
}

CUndo::CUndo(IVXContextExtended* piContext, CUndoLog& clLog, bool bSync)
    : m_piContext(piContext),
      m_clLog(clLog),
      m_bSync(bSync),
      m_clUtils(piContext),
      m_nUnwinding(std::uncaught_exceptions()) {
    // The undo runs ordinary commands: they would run the program's triggers, and clear its error.
    m_piContext->bGetErrorContext(&m_pSavedError);
    m_piContext->bVGereTrigger(&m_bFormerTriggers, 0);
}

CUndo::~CUndo() {
    int32_t bIgnored = 0;
    m_piContext->bVGereTrigger(&bIgnored, m_bFormerTriggers);
    // After a failure the context's error is the one that the caller reports.
    if (std::uncaught_exceptions() > m_nUnwinding)
        m_piContext->FreeErrorContext(&m_pSavedError);
    else
        m_piContext->SetErrorContext(&m_pSavedError);
}

void CUndo::xUndoAfter(const stLOGCONTENT& stContent, int64_t llAfter) {
    for (auto it = stContent.astOperations.rbegin(); it != stContent.astOperations.rend(); ++it) {
        if (it->llToken <= llAfter || stContent.setCancelled.contains(it->llToken) ||
            stContent.setUndone.contains(it->llToken))
            continue;
        __xUndo(*it, stContent);
        m_clLog.xAppend(CPayload(eLOGENTRY::Undone).Put<int64_t>(it->llToken).abyGet(), m_bSync);
    }
}

void CUndo::xFreeRecords(const stLOGCONTENT& stContent) {
    // An add that the table gave up, or that a killed process never finished, may have left no record at all.
    std::set<std::pair<std::string, int64_t>> setFreed, setAdded;
    for (const stOPERATION& stOperation : stContent.astOperations)
        if (stOperation.nFunction == vxfunction::Add) setAdded.emplace(stOperation.sFile, stOperation.llRecord);
    for (const stOPERATION& stOperation : stContent.astOperations) {
        if (!setFreed.emplace(stOperation.sFile, stOperation.llRecord).second) continue;
        __xCheckPath(stOperation.sFile, stContent);
        const bool bFreed = m_piContext->bFreeTransactionRecord(stOperation.sFile.c_str(), stOperation.llRecord);
        if (setAdded.contains({stOperation.sFile, stOperation.llRecord}))
            __xRequire(bFreed, {err::RecordOutOfFile});
        else
            __xRequire(bFreed);
    }
}

void CUndo::__xCheckPath(const std::string& sName, const stLOGCONTENT& stContent) const {
    const stFILENOTE* pstThen = stContent.pstFindFile(sName);
    if (!pstThen) xThrowInternal("The log names a file that it does not describe");
    int32_t nSecurity = 0;
    const stFILENOTE stNow = m_clUtils.xstDescribe(sName, &nSecurity);
    if (stNow.sPath == pstThen->sPath) return;
    CXError clError;
    clError.SetUserError(err::TransactionFileMoved, sName.c_str(), stNow.sPath.c_str(), pstThen->sPath.c_str());
    throw clError;
}

void CUndo::__xUndo(const stOPERATION& stOperation, const stLOGCONTENT& stContent) {
    __xCheckPath(stOperation.sFile, stContent);
    // The undo keeps every mark until the records are freed. A record without one was freed as it stood (and may have
    // changed since), or the change never reached it: either way the image is no longer the record's to take back.
    if (!m_clUtils.xbIsMarked(stOperation.sFile, stOperation.llRecord)) return;
    const char* pszFile = stOperation.sFile.c_str();
    const int64_t llRecord = stOperation.llRecord;
    if (!stOperation.bHasImage) {
        // An undo cut short may have removed it already.
        return __xRequire(m_piContext->bVSupprimeEx(pszFile, llRecord, dwRemove),
                          {err::RecordDeleted, err::RecordOutOfFile});
    }

    std::vector<uint8_t> abyImage = stOperation.abyImage;
    if (stOperation.bCiphered)
        CipherImage(abyImage, m_clUtils.sGetPassword(stOperation.sFile),
                    stContent.pstFindFile(stOperation.sFile)->abySalt, stOperation.llToken);
    if (dwChecksum(abyImage.data(), abyImage.size()) != stOperation.dwImageChecksum) {
        CXError clError;
        clError.SetUserError(err::WrongPassword);
        throw clError;
    }
    const stRECORDIMAGE stImage = xstDecodeImage(abyImage);
    const auto eState = static_cast<_eVRECORDSTATE>(stImage.nState);
    // A deleted place holds no values of its own: it only has to be deleted again.
    if (eState == _eVRECORDSTATE::Deleted)
        return __xRequire(m_piContext->bVSupprimeEx(pszFile, llRecord, dwRemove), {err::RecordDeleted});

    __xRequire(m_piContext->bVLit(pszFile, llRecord, dwReadAsStored), {err::RecordDeleted});
    __xRequire(m_piContext->bSetRecordValue(pszFile, stImage.abyData.data(),
                                            static_cast<uint32_t>(stImage.abyData.size()), stImage.abyNullFlags.data(),
                                            static_cast<uint32_t>(stImage.abyNullFlags.size())));
    for (const stMEMOIMAGE& stMemo : stImage.astMemos) {
        const auto nMemo = static_cast<int32_t>(stMemo.nMemo);
        __xRequire(m_piContext->bSetMemoValue(pszFile, nMemo, stMemo.abyContent.data(),
                                              static_cast<uint32_t>(stMemo.abyContent.size())));
        if (stMemo.oabyInfo)
            __xRequire(m_piContext->bSetInfoMemo(pszFile, nMemo, stMemo.oabyInfo->data(),
                                                 static_cast<uint32_t>(stMemo.oabyInfo->size())));
    }
    // A write never touched the indexes, so neither does its undo.
    if (stOperation.nFunction == vxfunction::Write)
        __xRequire(m_piContext->bVEcrit(pszFile, llRecord, dwRewrite));
    else
        __xRequire(m_piContext->bVModifie(pszFile, llRecord,
                                          eState == _eVRECORDSTATE::Crossed ? dwRestoreCrossed : dwRestore));

    // The image holds the values; the state comes back apart.
    if (eState == _eVRECORDSTATE::Crossed) __xRequire(m_piContext->bVRaye(pszFile, llRecord, dwCrossAgain));
}

void CUndo::__xRequire(bool bDone, std::initializer_list<uint32_t> anHarmless) const {
    if (bDone) return;
    const CXError* pclError = m_piContext->pclGetError();
    if (!pclError) xThrowInternal("A command of the undo failed without an error");
    for (uint32_t nCode : anHarmless)
        if (pclError->nGetUserErrorCode() == nCode) return;
    throw CXError(*pclError);
}
