// The directories, passwords and information text of the journals.
#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "tablemanager/DescriptionArray.h"
#include "tablemanager/Registries.h"

namespace {

const char* pszNullIfEmpty(const char* pszText) {
    return bIsEmptyName(pszText) ? nullptr : pszText;
}

/// The analysis has one password for both shared journal files.
const char* pszJournalPassword(const COptionalText& sOfProgram, const CAnalysis* pclAnalysis) {
    if (sOfProgram.pszGet() || !pclAnalysis) return sOfProgram.pszGet();
    return pszNullIfEmpty(pclAnalysis->pszGetMdpHistoOperation());
}

}  // namespace

const char* CTableManager::pszGetPathJnlOperation() {
    Text pszDirectory = m_clDefaultParameters.pszGetPathOP();
    if (!pszDirectory && m_pclAnalysis) pszDirectory = m_pclAnalysis->pszGetRepHistoOperation();
    return pszGetSubstDir(bIsEmptyName(pszDirectory) ? "." : pszDirectory);
}

const char* CTableManager::pszGetPwdJnlOperation() {
    return pszJournalPassword(m_sPwdJnlOperation, m_pclAnalysis);
}

const char* CTableManager::pszGetPwdJnlIdentification() {
    return pszJournalPassword(m_sPwdJnlIdentification, m_pclAnalysis);
}

void CTableManager::xVChangeRepJournal(Text pszTable, Text pszJournal, Text pszOperations, Text pszBackup, uint32_t) {
    pszJournal = pszNullIfEmpty(pszJournal);
    pszOperations = pszNullIfEmpty(pszOperations);
    pszBackup = pszNullIfEmpty(pszBackup);
    if (!bIsAllName(pszTable)) {
        xVPathJNL(pszTable, pszJournal, pszOperations, pszBackup);
        return SetLastUsedDataAccess(xpclGetUserDataAccess(__xpszNameOrLastUsed(pszTable), false));
    }
    m_clDefaultParameters.xSetPathJNL(pszJournal, pszOperations, pszBackup);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters())
        pclParameters->xSetPathJNL(pszJournal, pszOperations, pszBackup);
    for (const _stTABLEDESCRIPTION& stFile : CDescriptionArray(*this, nullptr, true))
        xVPathJNL(stFile.pszText, pszJournal, pszOperations, pszBackup);
}

void CTableManager::xVJournalInfo(Text pszTable, Text pszInfo) {
    if (!bIsAllName(pszTable))
        return xpclGetDataAccessParameters(__xpszNameOrLastUsed(pszTable), nullptr, true, true)
            ->xSetJournalInfo(pszInfo);
    m_clDefaultParameters.xSetJournalInfo(pszInfo);
    for (CDataAccessParameters* pclParameters : apclGetDataAccessParameters()) pclParameters->xSetJournalInfo(pszInfo);
}

void CTableManager::xVJournalRecree(Text pszTable, uint32_t dwOptions) {
    if (!bIsAllName(pszTable)) return xpclGetUserDataAccess(__xpszNameOrLastUsed(pszTable))->vxJournalRecree(dwOptions);

    // By name, since making a journal anew may close accesses.
    std::vector<CTString> asJournaled;
    for (const CDataAccess* pclAccess : apclGetOpenedDataAccesses()) {
        const CTableDesc* pclDesc = pclAccess->pclGetTableDesc();
        if (pclDesc && (pclDesc->dwLogMethod() & (logmethod::Writes | logmethod::EveryCommand)))
            asJournaled.emplace_back(pclAccess->pszGetName());
    }
    for (const CTString& sName : asJournaled)
        if (CDataAccess* pclAccess = pclGetUserDataAccessIfOpened(sName.pszGet()))
            pclAccess->vxJournalRecree(dwOptions);
}

void CTableManager::sGetLogBackupFullPath(char* pszResult, Text pszBackupDirectory, Text pszDataFile) {
    CTString sPath(pszBackupDirectory);
    if (CDiskFile::bIsRelativeFileName(sPath.pszGet())) {
        CDiskFile::SplitPath(pszDataFile, pszResult, nullptr, nullptr);
        sPath.Insert(pszResult);
    }
    STR_nCopy(pszResult, PathBufferSize, sPath.pszGet());
    CDiskFile::DirectoryWithEndSlash(pszResult);
}
