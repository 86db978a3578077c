#pragma once

#include <vector>

#include "base/DiskFile.h"
#include "base/OptionalText.h"
#include "base/TString.h"
#include "values/Any.h"

class CTableAccess;
class CTableDesc;

/// The options of an upgrade.
namespace upgradeopt {
inline constexpr uint32_t ForcePassword = 0x1;
inline constexpr uint32_t RollbackAllowed = 0x2;
inline constexpr uint32_t ForceAnalysisGUID = 0x4;
inline constexpr uint32_t ForceTableGUID = 0x8;
}  // namespace upgradeopt

/// The plan of one structure upgrade: the context names the two file sets, and the new description marks what must be
/// rewritten.
class CUpgrade {
public:
    /// The physical indexes of an item whose values are copied.
    struct stITEMRANK {
        uint32_t nOld;
        uint32_t nNew;
    };

    /// A name is a full path without extension. The password may be null.
    void xSetOldName(const char* pszName, const char* pszExtension, const char* pszPassword) {
        m_stOld = {pszName, pszExtension, pszPassword};
    }
    void xSetNewName(const char* pszName, const char* pszExtension, const char* pszPassword) {
        m_stNew = {pszName, pszExtension, pszPassword};
    }
    const char* pzGetOldName() const { return m_stOld.sName.pszGet(); }
    const char* pzGetNewName() const { return m_stNew.sName.pszGet(); }
    const char* pzGetOldExtension() const { return m_stOld.sExtension.pszGet(); }
    const char* pzGetNewExtension() const { return m_stNew.sExtension.pszGet(); }
    const char* pzGetOldPassword() const { return m_stOld.sPassword.pszGet(); }
    const char* pzGetNewPassword() const { return m_stNew.sPassword.pszGet(); }

    /// Exchanges the two names and extensions; the passwords stay.
    void SwapNames() {
        std::swap(m_stOld.sName, m_stNew.sName);
        std::swap(m_stOld.sExtension, m_stNew.sExtension);
    }

    void SetOption(uint32_t dwOptions) { m_dwOptions = dwOptions; }
    /// With a backup the former files stay under the new name. The directory also holds the reindexation's files.
    void SetBackup(bool bBackup, const char* pszDirectory) {
        m_bBackup = bBackup;
        m_sBackupDirectory = pszDirectory;
    }
    bool bBackup() const { return m_bBackup; }
    const char* pszGetBackupDirectory() const { return m_sBackupDirectory.pszGet(); }
    bool bForcePassword() const { return m_dwOptions & upgradeopt::ForcePassword; }
    bool bRollbackAllowed() const { return m_dwOptions & upgradeopt::RollbackAllowed; }
    bool bForceAnalysisGUID() const { return m_dwOptions & upgradeopt::ForceAnalysisGUID; }
    bool bForceTableGUID() const { return m_dwOptions & upgradeopt::ForceTableGUID; }
    /// Marks everything that the key enciphers, when the password is forced to another.
    void CheckOption() {
        if (!bForcePassword() || (pzGetOldPassword() && STR_nNullCompare(pzGetOldPassword(), pzGetNewPassword()) == 0))
            return;
        UpgradeIndex();
        UpgradeFTX();
        UpgradeMemo();
    }

    // What must be rewritten.
    void UpgradeHeader() { m_bHeader = true; }
    void UpgradeRecord() { m_bHeader = m_bRecord = true; }
    void UpgradeIndex() { m_bHeader = m_bIndex = true; }
    void UpgradeFTX() { m_bHeader = m_bFTX = true; }
    void UpgradeMemo() { m_bHeader = m_bRecord = m_bMemo = true; }
    void UpgradeNullSupport() { m_bRecord = m_bNullSupport = true; }
    void SetDeleteSpace(bool bOn) { m_bDeleteSpace = bOn; }
    void SetAddSpace(bool bOn) { m_bAddSpace = bOn; }
    bool bUpgradeHeader() const { return m_bHeader; }
    bool bUpgradeRecord() const { return m_bRecord; }
    bool bUpgradeIndex() const { return m_bIndex || __bForcesIdentification(); }
    bool bUpgradeFTX() const { return m_bFTX || __bForcesIdentification(); }
    bool bUpgradeMemo() const { return m_bMemo || __bForcesIdentification(); }
    bool bUpgradeNullSupport() const { return m_bNullSupport; }
    bool bDeleteSpace() const { return m_bDeleteSpace; }
    bool bAddSpace() const { return m_bAddSpace; }

    // The items whose values are copied.
    void xUpgradeItem(uint32_t nNew, uint32_t nOld) { m_astItems.push_back({nOld, nNew}); }
    uint32_t nGetNbItemToCopy() const { return static_cast<uint32_t>(m_astItems.size()); }
    uint32_t nGetOldItem(uint32_t i) const { return m_astItems[i].nOld; }
    uint32_t nGetNewItem(uint32_t i) const { return m_astItems[i].nNew; }

    // The automatic identifier that the old table did not have.
    void NewTableWithNewIDAuto(int32_t nRank) { m_nNewIDAutoRank = nRank; }
    bool bNewTableWithNewIDAuto() const { return m_nNewIDAutoRank >= 0; }
    int32_t nGetNewTableIDAutoRank() const { return m_nNewIDAutoRank; }
    /// The value that the next record takes.
    CAny* pclGetIDAuto() { return &m_clIDAuto; }
    void IncIDAuto() { m_clIDAuto.nIncremente(); }

    // The files that each set has beside its data file.
    void NewTableWithIndex() { m_stNewFiles.bIndex = true; }
    void NewTableWithFTIndex() { m_stNewFiles.bFTIndex = true; }
    void NewTableWithMemo() { m_stNewFiles.bMemo = true; }
    void OldTableWithIndex() { m_stOldFiles.bIndex = true; }
    void OldTableWithFTIndex() { m_stOldFiles.bFTIndex = true; }
    void OldTableWithMemo() { m_stOldFiles.bMemo = true; }
    bool bNewTableWithIndex() const { return m_stNewFiles.bIndex; }
    bool bNewTableWithFTIndex() const { return m_stNewFiles.bFTIndex; }
    bool bNewTableWithMemo() const { return m_stNewFiles.bMemo; }
    bool bOldTableWithIndex() const { return m_stOldFiles.bIndex; }
    bool bOldTableWithFTIndex() const { return m_stOldFiles.bFTIndex; }
    bool bOldTableWithMemo() const { return m_stOldFiles.bMemo; }

    /// Puts the files of the upgraded set in place, once the conversion has succeeded.
    void xTransferFiles();

    // The journal of the upgraded file, which describes records of the former structure.

    /// Holds the journal's files, when the old file is journaled.
    void xPrepareJNLBackup(CTableAccess* pclOld, const char* pszFilePath);
    /// Moves the held files into the journal backup directory, under a dated name. False, with the files where they
    /// were, on a failure.
    bool xbBackupJNL(CTableAccess* pclOld, const char* pszFilePath);
    bool xbDeleteJNL(CTableAccess* pclOld);
    /// The data file of the journal table of a data file: in the description's journal directory, taken from the
    /// data file's directory when relative, named as the journal writer names it: after the data file, followed by
    /// "JNL", without case or accents.
    static CTString s_sJournalDataFile(const CTableDesc* pclDesc, const char* pszFilePath);

private:
    struct stNames {
        COptionalText sName;
        COptionalText sExtension;
        COptionalText sPassword;
    };
    struct stFiles {
        bool bIndex = false;
        bool bFTIndex = false;
        bool bMemo = false;
    };

    bool __bForcesIdentification() const { return bForceAnalysisGUID() || bForceTableGUID(); }

    uint32_t m_dwOptions = 0;
    stNames m_stNew;
    stNames m_stOld;
    bool m_bHeader = false;
    bool m_bRecord = false;
    bool m_bIndex = false;
    bool m_bFTX = false;
    bool m_bMemo = false;
    bool m_bNullSupport = false;
    bool m_bDeleteSpace = false;
    bool m_bAddSpace = false;
    int32_t m_nNewIDAutoRank = -1;
    std::vector<stITEMRANK> m_astItems;
    stFiles m_stNewFiles;
    stFiles m_stOldFiles;
    bool m_bBackup = false;
    CTString m_sBackupDirectory;
    CAny m_clIDAuto = [] {
        CAny clValue;
        clValue.SetI8(1);
        return clValue;
    }();
    // The journal's data, index and memo files while they are held, and what their backup needs: the access may
    // be gone by then.
    CDiskFile m_aclJournal[3];
    CTString m_sJournalBackupDirectory;
    CTString m_sJournalFilePath;
};
