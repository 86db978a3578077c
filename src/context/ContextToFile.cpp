// VVersFichier: the records of any source, written into a new local file.
#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "native/SQLManager.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

// The limit itself still passes: an item of 300 stays as it is, one of 301 is adjusted.
constexpr uint32_t nLongestUniqueKey = 300;
constexpr uint32_t nFullNodes = 100;

/// False when the item that it comes from cannot be found.
bool bComesFromPlainItem(CTableManager& clManager, const CItem& clItem) {
    // Each doubtful case answers false: no source name, an origin that is not found, or a lookup
    // that throws. The caller then lets the item remain a key, so true needs an origin that was
    // found and is no key.
    if (!clItem.pszGetSourceName() || !clItem.pszGetNameInSource()) return false;
    try {
        const CItem* pclOrigin =
            clManager.xpclGetTableDesc(clItem.pszGetSourceName())->pclGetItem(clItem.pszGetNameInSource());
        return pclOrigin && !pclOrigin->bIsKey();
    } catch (...) {
        return false;
    }
}

/// A query can be browsed on any of its items; a file should not index them all.
void AdjustQueryKey(CTableManager& clManager, CItem& clItem) {
    // Items that are no key, and keys within the limit that are not memos, leave here unchanged.
    // Memo keys go on whatever their size.
    if (!clItem.bIsKey() || (!clItem.bMemo() && clItem.nGetLogicalSize(0) <= nLongestUniqueKey)) return;
    // Memos lose their key. A long item of another type loses it only when its origin is a plain
    // item.
    const bool bStaysKey = !clItem.bMemo() && !bComesFromPlainItem(clManager, clItem);
    // Both kinds of key flag are cleared before one is set again. A unique key of 400 that stays a
    // key thus comes back as a key with duplicates, not as a unique one.
    clItem.SetKeyType(clItem.wGetKeyType() & ~(keyword::AnyUnique | keyword::Duplicates));
    if (bStaysKey) clItem.SetDuplicates(true);
}

}  // namespace

bool CContext::bVVersFichier(Text pszSource, Text pszDestination) {
    return __bRunCommand(pszSource, shape::Full, [&](CCommand& clCommand) {
        try {
            // A source that cannot be opened by name may still be a query of the SQL manager, so
            // its access is looked for there before giving up.
            clCommand.xclAccess(eOPENTIME::Read);
        } catch (...) {
            if (m_pclSQLManager) clCommand.SetAccess(m_pclSQLManager->pclGetDataAccessFromRequete(pszSource));
            // Rethrows the failure of the opening above, so the caller learns why the source could
            // not be opened.
            if (!clCommand.pclGetAccess()) throw;
        }
        __xVVersFichier(clCommand.pclGetAccess(), pszDestination);
    });
}

// Describes the new file from the items of the source. The result is a bare pointer that the
// caller must hold and release.
CTableDesc* CContext::__xVF_pclGetDescDest(CDataAccess* pclSource) {
    const CTableDesc& clSource = *pclSource->pclGetTableDesc();
    // Held here until the last line, so a clone or an addition that throws does not leak the
    // description.
    auto pclDesc = std::make_unique<CTableDesc>();
    pclDesc->SetHugeFile(clSource.bGetHugeFile());
    pclDesc->SetNullSupported(pclSource->bNullSupported());
    pclDesc->SetSpace(clSource.bGetSpace());

    int32_t nKeys = 0;
    for (uint32_t nItem = 0; nItem < clSource.nGetNumItems(); ++nItem) {
        const CItem* pclOriginal = clSource.pclGetItem(nItem);
        if (!pclOriginal) continue;
        // KeepSource is needed for now: AdjustQueryKey reads the source names to find the origin.
        // xResetSource drops them once that is done.
        const auto pclItem = CRef<CItem>::Share(
            pclOriginal->xpclGetClone(pclDesc.get(), itemclone::NoLinks | itemclone::KeepSource, false));
        if (pclSource->vbQuery() || pclSource->vbSnapShot()) AdjustQueryKey(m_clTableManager, *pclItem);
        pclItem->xSetGUID("");
        pclItem->xResetSource();
        // Must follow AdjustQueryKey, which may take the key away. Keys count from 0 in item order
        // and the rest get -1: key, plain, key gives 0, -1, 1.
        pclItem->SetKeyIndice(pclItem->bIsKey() ? nKeys++ : -1);
        pclDesc->xAddItemWithoutGap(pclItem.get());
    }
    pclDesc->xCreateDefaultRecord();
    return pclDesc.release();
}

// Refuses a destination that exists, then names the description. pszPath must have room for
// PathBufferSize characters.
void CContext::__xVF_CheckDestFiles(CTableDesc* pclDesc, Text pszDestination, char* pszPath) {
    char szDirectory[PathBufferSize], szName[PathBufferSize], szExtension[PathBufferSize];
    CDiskFile::SplitPath(pszDestination ? pszDestination : "", szDirectory, szName, szExtension);
    if (!*szExtension) STR_nCopy(szExtension, sizeof szExtension, ".fic");
    // As the table manager will name the files, or an existing one would go unnoticed.
    for (char* pszPart : {szName, szExtension})
        STR_nMapStringEx(strmode::IgnoreCaseAndAccents, pszPart, PathBufferSize, pszPart, -1, false);
    // The main file is tested along with its index and memo files, since any of the three would be
    // in the way. pszPath serves as scratch here, and in the error it names the file that was
    // found.
    for (const Text pszExtension : {Text{szExtension}, ".ndx", ".mmo"}) {
        CDiskFile::MakePath(pszPath, szDirectory, szName, pszExtension);
        if (CDiskFile::bExist(pszPath)) xThrowError(family::Context, 23, err::DestinationFileExists, pszPath);
    }

    // Only the logical name has to be unique in the context. If CLIENT is taken, CLIENT_1 is
    // tried, then CLIENT_2; each is printed from szName, so suffixes do not pile up. The physical
    // name stays without a suffix.
    CTString sLogicalName(szName);
    for (int nSuffix = 1; bTableNameExists(sLogicalName.pszGet()); ++nSuffix)
        sLogicalName.printf("%s_%d", szName, nSuffix);
    pclDesc->xSetLogicalName(sLogicalName.pszGet());
    pclDesc->xSetPhysicalName(szName);
    pclDesc->xSetDefaultDirectory(".");
    pclDesc->xSetExtension(szExtension);
    // The loop above left the memo file's path in the buffer, so the main file's path is built
    // again for the caller.
    CDiskFile::MakePath(pszPath, szDirectory, szName, szExtension);
}

void CContext::__xVVersFichier(CDataAccess* pclSource, Text pszDestination) {
    CTableDesc* pclDesc = __xVF_pclGetDescDest(pclSource);
    pclDesc->AddRef();
    const ScopeExit clReleaseDesc([&] { pclDesc->dwRelease(); });  // the table manager may put another in its place
    char szPath[PathBufferSize];
    __xVF_CheckDestFiles(pclDesc, pszDestination, szPath);
    pclDesc->bSetReadOnly(true);

    // Declared before pclTarget because locals are destroyed in reverse: the access goes first,
    // then the manager frees the parameters while this reference still holds them.
    CRef<CDataAccessParameters> pclParameters;
    const ScopeExit clFreeParameters([&] {
        if (pclParameters) m_clTableManager.FreeDataAccessParameters(pclParameters.get());
    });
    const auto pclTarget = CRef<CDataAccess>::Share(
        m_clTableManager.xpclGetNewDataAccess(&pclDesc, szPath, "", eACCESS::None, eDATAACCESSTYPE::Table));
    pclParameters = CRef<CDataAccessParameters>::Share(pclTarget->pclGetDataAccessParameters());
    pclTarget->xVCreation(eACCESS::ReadWrite, "", openopt::NoClose);

    // Owns the text that pszItem may point to, so it has to outlive the loop.
    const CHeapPtr<char> pszFiltered(pclSource->vxpszFilteredItem());
    Text pszItem = pszFiltered.get();
    // Without a filter, a plain file is read along its best item. A query or snapshot keeps the
    // null name.
    if (!pszItem && !pclSource->vbQuery() && !pclSource->vbSnapShot())
        pszItem = pclSource->vpclGetBestParseItem()->pszGetName();

    // LoopStart goes with this first read alone; the reads inside the loop leave it out.
    pclSource->xVLitxxx(pszItem, ePARSEDIRECTION::First, 1, opt::ReadRecord | opt::LoopStart);
    // Records are numbered from 1 in reading order, whatever their numbers in the source. If the
    // first read already falls outside, nothing is written, yet the reindexing below still runs.
    for (int64_t llRecord = 1; !pclSource->bGetVEnDehors(); ++llRecord) {
        // The automatic identifier is asked for twice, on the copy and on the write, so that the
        // new file takes the source's value.
        pclTarget->xCopyRecordItems(pclSource, nullptr, nullptr, nullptr, copyopt::AutoId);
        pclTarget->xVEcrit(llRecord, opt::SetAutoId);
        pclSource->xVLitxxx(pszItem, ePARSEDIRECTION::Next, 1, opt::ReadRecord);
    }
    // Runs once, after the last record is written.
    pclTarget->xVReindexe(reindex::Normal, nullptr, nFullNodes);
}
