// Putting the upgraded files in place, and the journal of the upgraded file.
#include "tables/Upgrade.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/XTime.h"
#include "tablemanager/TableManager.h"
#include "tables/FileSwap.h"
#include "tables/JournalTable.h"
#include "tables/TableVX.h"

// When records were rewritten, a whole new file set exists and takes the place of the former one:
// swapped with it when a backup is wanted, renamed over otherwise. In the other case only
// leftovers are removed.
void CUpgrade::xTransferFiles() {
    // UpgradeMemo and UpgradeNullSupport set this flag too, so those changes also come this way. A
    // change of header or index alone does not.
    if (bUpgradeRecord()) {
        if (bBackup())
            CTableVX::xSwapFiles(this);
        else
            CTableVX::xRenameFiles(this);
        return;
    }
    // The old table had an index file and the new one has none, so nothing would use that file any
    // more.
    if (bOldTableWithIndex() && !bNewTableWithIndex()) CTableVX::DeleteIndex(this);
    if (bOldTableWithFTIndex() && !bNewTableWithFTIndex()) CTableVX::DeleteFTIndex(this);
    if (!bBackup()) CTableVX::DeleteTempFiles(this);
}

namespace {
// The data file at rank 0 is opened by its full name, with the extension of the description. The
// loop that reads this array therefore starts at 1.
constexpr const char* apszJournalExtensions[] = {nullptr, ".ndx", ".mmo"};
}  // namespace

// With the data file in "/data" and a saved path of "journal/.", the directory becomes
// "/data/journal". Without a saved path the journal lies beside the data file, in "." when the
// path names no directory.
CTString CUpgrade::s_sJournalDataFile(const CTableDesc* pclDesc, const char* pszFilePath) {
    char szFileDirectory[PathBufferSize], szName[PathBufferSize];
    CDiskFile::SplitPath(pszFilePath, szFileDirectory, szName, nullptr);
    const char* pszSaved = pclDesc->pszGetSaveTablePath();
    char szDirectory[PathBufferSize];
    if (!pszSaved || !*pszSaved)
        STR_nCopy(szDirectory, PathBufferSize, *szFileDirectory ? szFileDirectory : ".");
    else if (CDiskFile::bIsRelativeFileName(pszSaved))
        // As the journal writer takes it: from the data file's directory.
        CDiskFile::MakePath(szDirectory, szFileDirectory, pszSaved, nullptr);
    else
        STR_nCopy(szDirectory, PathBufferSize, pszSaved);
    // "dir/." names the same directory as "dir", which a comparison of names must see.
    std::string sDirectory = std::filesystem::path(szDirectory).lexically_normal().string();
    // Normalising "dir/." leaves "dir/", so the last slash is removed. The size test keeps the
    // root "/" from becoming empty.
    if (sDirectory.size() > 1 && sDirectory.back() == '/') sDirectory.pop_back();
    STR_nCopy(szDirectory, PathBufferSize, sDirectory.c_str());
    return CTableVX::s_sDataFileName(sJournalFilePath(szDirectory, gxInitSaveTableName(szName).pszGet()).pszGet(),
                                     pclDesc->pszGetExtension());
}

// A missing description, a log method of zero or an absent journal file leaves nothing held, and
// the two methods below then return true at once.
void CUpgrade::xPrepareJNLBackup(CTableAccess* pclOld, const char* pszFilePath) {
    const CTableDesc* pclDesc = pclOld->pclGetTableDesc();
    if (!pclDesc || pclDesc->dwLogMethod() == 0) return;
    const CTString sData = s_sJournalDataFile(pclDesc, pszFilePath);
    if (!CDiskFile::bExist(sData.pszGet())) return;
    m_sJournalBackupDirectory = pclDesc->pszGetLogBackupPath();
    m_sJournalFilePath = pszFilePath;
    // The data file is opened first because its open state tells the other methods whether a
    // journal is held. The index and memo files are optional.
    m_aclJournal[0].xOpen(sData.pszGet(), eACCESS::ReadWrite, eSHARE::ReadLock, eCREATE::OpenExisting);
    char szBase[PathBufferSize];
    STR_nCopy(szBase, PathBufferSize, sData.pszGet());
    CDiskFile::DelExtension(szBase);
    for (int i = 1; i < 3; ++i) {
        const CTString sPath = CTString(szBase) + apszJournalExtensions[i];
        if (CDiskFile::bExist(sPath.pszGet()))
            m_aclJournal[i].xOpen(sPath.pszGet(), eACCESS::ReadWrite, eSHARE::ReadLock, eCREATE::OpenExisting);
    }
}

bool CUpgrade::xbBackupJNL(CTableAccess*, const char* pszFilePath) {
    if (!m_aclJournal[0].bIsOpen()) return true;
    char szDirectory[PathBufferSize];
    // A null path falls back on the one kept when the journal was prepared.
    CTableManager::sGetLogBackupFullPath(szDirectory, m_sJournalBackupDirectory.pszGet(),
                                         pszFilePath ? pszFilePath : m_sJournalFilePath.pszGet());
    if (!CDiskFile::bExist(szDirectory) && !CDiskFile::bCreateDirectory(szDirectory)) return false;

    CTString sTime;
    // The time is read once, so the data, index and memo files keep one common base name. A space
    // in it becomes an underscore.
    CXTime(CXTime::nGetCurrentTime()).GetKLTimeAAAAMMJJ_HHMMSS(sTime);
    std::string sStamp(sTime.pszGet());
    std::replace(sStamp.begin(), sStamp.end(), ' ', '_');
    char szBase[PathBufferSize];
    CDiskFile::SplitPath(m_aclJournal[0].pszGetName(), nullptr, szBase, nullptr);
    const CTString sNewBase = CTString(szBase) + "_" + sStamp.c_str();

    // Pairs of former path and new path for the files already moved, kept to undo them.
    std::vector<std::pair<CTString, CTString>> aMoved;
    for (CDiskFile& clFile : m_aclJournal) {
        if (!clFile.bIsOpen()) continue;
        // The name is copied while the file is open, then the file is closed so that it can be
        // moved.
        const CTString sSource = clFile.pszGetName();
        char szExtension[PathBufferSize], szTarget[PathBufferSize];
        CDiskFile::SplitPath(sSource.pszGet(), nullptr, nullptr, szExtension);
        CDiskFile::MakePath(szTarget, szDirectory, sNewBase.pszGet(), szExtension);
        clFile.Close();
        // The backup directory may be on another file system.
        if (!bMoveFile(szTarget, sSource.pszGet(), nullptr)) {
            // bMoveFile takes the target first, so here sFrom is the destination. If the memo file
            // cannot be moved, the data and index files go back to their former paths.
            for (const auto& [sFrom, sTo] : aMoved) bMoveFile(sFrom.pszGet(), sTo.pszGet(), nullptr);
            return false;
        }
        aMoved.emplace_back(sSource, CTString(szTarget));
    }
    return true;
}

// Only the data file decides the result: an index or memo file that cannot be deleted does not
// count as a failure.
bool CUpgrade::xbDeleteJNL(CTableAccess*) {
    if (!m_aclJournal[0].bIsOpen()) return true;
    bool bDeleted = true;
    for (int i = 0; i < 3; ++i) {
        CDiskFile& clFile = m_aclJournal[i];
        if (!clFile.bIsOpen()) continue;
        const CTString sPath = clFile.pszGetName();
        clFile.Close();
        // The deletion must stay on the left of the test. With the operands exchanged, ranks 1 and
        // 2 would never be deleted.
        if (!CDiskFile::bDelete(sPath.pszGet()) && i == 0) bDeleted = false;
    }
    return bDeleted;
}
