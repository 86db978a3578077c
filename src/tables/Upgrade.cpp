// Putting the upgraded files in place, and the journal of the upgraded file.
#include "tables/Upgrade.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/XTime.h"
#include "tablemanager/TableManager.h"
#include "tables/TableVX.h"

void CUpgrade::xTransferFiles() {
    if (bUpgradeRecord()) {
        if (bBackup())
            CTableVX::xSwapFiles(this);
        else
            CTableVX::xRenameFiles(this);
        return;
    }
    if (bOldTableWithIndex() && !bNewTableWithIndex()) CTableVX::DeleteIndex(this);
    if (bOldTableWithFTIndex() && !bNewTableWithFTIndex()) CTableVX::DeleteFTIndex(this);
    if (!bBackup()) CTableVX::DeleteTempFiles(this);
}

namespace {
constexpr const char* apszJournalExtensions[] = {nullptr, ".ndx", ".mmo"};
/// The base name of a file's journal table.
constexpr char szJournalSuffix[] = "JNL";
}  // namespace

void CUpgrade::xPrepareJNLBackup(CTableAccess* pclOld, const char* pszFilePath) {
    const CTableDesc* pclDesc = pclOld->pclGetTableDesc();
    if (!pclDesc || pclDesc->dwLogMethod() == 0) return;
    char szFileDirectory[PathBufferSize], szName[PathBufferSize];
    CDiskFile::SplitPath(pszFilePath, szFileDirectory, szName, nullptr);
    const char* pszSaved = pclDesc->pszGetSaveTablePath();
    CTString sDirectory = pszSaved && *pszSaved ? pszSaved : ".";
    if (CDiskFile::bIsRelativePath(sDirectory.pszGet())) {
        char szFull[PathBufferSize];
        CDiskFile::MakePath(szFull, szFileDirectory, sDirectory.pszGet(), nullptr);
        sDirectory = szFull;
    }
    m_sJournalBackupDirectory = pclDesc->pszGetLogBackupPath();
    m_sJournalFilePath = pszFilePath;
    const CTString sBase = CTString(szName) + szJournalSuffix;
    for (int i = 0; i < 3; ++i) {
        char szBase[PathBufferSize];
        CDiskFile::MakePath(szBase, sDirectory.pszGet(), sBase.pszGet(), nullptr);
        const CTString sPath = apszJournalExtensions[i] ? CTString(szBase) + apszJournalExtensions[i]
                                                        : CTableVX::s_sDataFileName(szBase, pclDesc->pszGetExtension());
        const char* szPath = sPath.pszGet();
        if (!CDiskFile::bExist(szPath)) {
            if (i == 0) return;
            continue;
        }
        m_aclJournal[i].xOpen(szPath, eACCESS::ReadWrite, eSHARE::ReadLock, eCREATE::OpenExisting);
    }
}

bool CUpgrade::xbBackupJNL(CTableAccess*, const char* pszFilePath) {
    if (!m_aclJournal[0].bIsOpen()) return true;
    char szDirectory[PathBufferSize];
    CTableManager::sGetLogBackupFullPath(szDirectory, m_sJournalBackupDirectory.pszGet(),
                                         pszFilePath ? pszFilePath : m_sJournalFilePath.pszGet());
    if (!CDiskFile::bExist(szDirectory) && !CDiskFile::bCreateDirectory(szDirectory)) return false;

    CTString sTime;
    CXTime(CXTime::nGetCurrentTime()).GetKLTimeAAAAMMJJ_HHMMSS(sTime);
    std::string sStamp(sTime.pszGet());
    std::replace(sStamp.begin(), sStamp.end(), ' ', '_');
    char szBase[PathBufferSize];
    CDiskFile::SplitPath(m_aclJournal[0].pszGetName(), nullptr, szBase, nullptr);
    const CTString sNewBase = CTString(szBase) + "_" + sStamp.c_str();

    std::vector<std::pair<CTString, CTString>> aMoved;
    for (CDiskFile& clFile : m_aclJournal) {
        if (!clFile.bIsOpen()) continue;
        const CTString sSource = clFile.pszGetName();
        char szExtension[PathBufferSize], szTarget[PathBufferSize];
        CDiskFile::SplitPath(sSource.pszGet(), nullptr, nullptr, szExtension);
        CDiskFile::MakePath(szTarget, szDirectory, sNewBase.pszGet(), szExtension);
        clFile.Close();
        if (!CDiskFile::bMove(szTarget, sSource.pszGet())) {
            for (const auto& [sFrom, sTo] : aMoved) CDiskFile::bMove(sFrom.pszGet(), sTo.pszGet());
            return false;
        }
        aMoved.emplace_back(sSource, CTString(szTarget));
    }
    return true;
}

bool CUpgrade::xbDeleteJNL(CTableAccess*) {
    if (!m_aclJournal[0].bIsOpen()) return true;
    bool bDeleted = true;
    for (int i = 0; i < 3; ++i) {
        CDiskFile& clFile = m_aclJournal[i];
        if (!clFile.bIsOpen()) continue;
        const CTString sPath = clFile.pszGetName();
        clFile.Close();
        if (!CDiskFile::bDelete(sPath.pszGet()) && i == 0) bDeleted = false;
    }
    return bDeleted;
}
