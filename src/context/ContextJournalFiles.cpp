// Finding, backing up and deleting the journal table of a data file, from the data file's own description.
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/RZFile.h"
#include "base/Ref.h"
#include "base/StringFunctions.h"
#include "context/Context.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "tables/FileSwap.h"
#include "tables/Upgrade.h"

namespace {
constexpr const char* apszBesideData[] = {".ndx", ".mmo"};

CTString sBeside(const char* pszData, const char* pszExtension) {
    char szBase[PathBufferSize];
    STR_nCopy(szBase, PathBufferSize, pszData);
    CDiskFile::DelExtension(szBase);
    return CTString(szBase) + pszExtension;
}
}  // namespace

void CContext::_xGetJnlFullName(char* pszResult, Text pszPath) {
    const auto pclDesc =
        CRef<CTableDesc>::Adopt(m_clTableManager.xpclGetExternalTableDesc(nullptr, pszPath, nullptr, false));
    STR_nCopy(pszResult, PathBufferSize, CUpgrade::s_sJournalDataFile(pclDesc.get(), pszPath).pszGet());
}

void CContext::_xMoveFile(Text pszSource, Text pszDirectory) {
    if (!CDiskFile::bExist(pszSource)) xThrowError(family::Context, 19, err::DataFileNotFound);
    if (CRZFile::xdwIdFichierInconnu(pszSource) != filetype::Data)
        xThrowError(family::Context, 38, err::NotADataFile, pszSource);
    const auto xMove = [&](const char* pszFile) {
        char szName[PathBufferSize], szExtension[PathBufferSize], szTarget[PathBufferSize];
        CDiskFile::SplitPath(pszFile, nullptr, szName, szExtension);
        CDiskFile::MakePath(szTarget, pszDirectory, szName, szExtension);
        // The directory may be on another file system.
        CXError clError;
        if (!bMoveFile(szTarget, pszFile, &clError)) xThrowError(&clError);
    };
    xMove(pszSource);
    for (const char* pszExtension : apszBesideData)
        if (const CTString sFile = sBeside(pszSource, pszExtension); CDiskFile::bExist(sFile.pszGet()))
            xMove(sFile.pszGet());
}

bool CContext::bGetPathJnlSave(char* pszResult, Text pszPath) {
    return __bRunCommand(pszPath, shape::Full, [&] { _xGetJnlFullName(pszResult, pszPath); });
}

bool CContext::bBackupJnlSave(Text pszPath, Text pszDirectory) {
    return __bRunCommand(pszPath, shape::Full, [&] {
        char szJournal[PathBufferSize], szDirectory[PathBufferSize];
        _xGetJnlFullName(szJournal, pszPath);
        CDiskFile::SplitPath(szJournal, szDirectory, nullptr, nullptr);
        if (CDiskFile::bSameDirectoryName(szDirectory, pszDirectory))
            xThrowError(family::Context, 32, err::JournalBackupInPlace, pszDirectory, pszPath);
        _xMoveFile(szJournal, pszDirectory);
    });
}

bool CContext::bDeleteJnlSave(Text pszPath) {
    return __bRunCommand(pszPath, shape::Full, [&] {
        char szJournal[PathBufferSize];
        _xGetJnlFullName(szJournal, pszPath);
        if (!CDiskFile::bExist(szJournal)) return;
        const auto xDelete = [](const char* pszFile) {
            CXError clError;
            if (!CDiskFile::bDelete(pszFile, &clError)) xThrowError(&clError);
        };
        xDelete(szJournal);
        for (const char* pszExtension : apszBesideData)
            if (const CTString sFile = sBeside(szJournal, pszExtension); CDiskFile::bExist(sFile.pszGet()))
                xDelete(sFile.pszGet());
    });
}
