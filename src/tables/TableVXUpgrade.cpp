// The structure upgrade of a local file set: in place when no record changes, else by a copy of every record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "context/Context.h"
#include "index/BTree.h"
#include "index/FTIndex.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/RecordVX.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "tables/FileSwap.h"
#include "tables/SetExchange.h"
#include "tables/TableVX.h"
#include "tables/Upgrade.h"
#include "values/DateTimeBase.h"
#include "values/KLDSTR.h"
#include "values/TypeCodes.h"

namespace {

constexpr uint32_t nUpgradeFillRate = 80;
constexpr char szTempPrefix[] = "vx";

// Where an upgrade failed, in its debug message.
constexpr uint32_t SiteCopyMemo = 30051;
constexpr uint32_t SiteCopyData = 30023;
constexpr uint32_t SiteCopyIndex = 30024;
constexpr uint32_t SiteCopyMemoFile = 30025;
constexpr uint32_t SiteSwapData = 30030;
constexpr uint32_t SiteSwapIndex = 30031;
constexpr uint32_t SiteSwapMemo = 30032;
constexpr uint32_t SiteTempName = 30033;

[[noreturn]] void xThrowWithSite(CXError& clError, uint32_t nSite) {
    clError.AddDebugMessageNoFormat(CInternalErrorText(family::LocalTable, nSite).pszGet());
    xThrowError(&clError);
}

CTString sWithExtension(const char* pszPath, const char* pszExtension) {
    return CTString(pszPath) + pszExtension;
}

/// Time, date, date-time and duration, and the text and memo types, by their storage types.
bool bTextStorage(eVXTYPES e) {
    using enum eVXTYPES;
    return e == Text || e == TextMemo || e == BinaryMemo || e == UnicodeText || e == UnicodeMemo;
}

int nDigits(const char* pszText, size_t nAt, size_t nCount) {
    int nValue = 0;
    for (size_t i = nAt; i < nAt + nCount && pszText[i]; ++i)
        nValue = nValue * 10 + (pszText[i] >= '0' && pszText[i] <= '9' ? pszText[i] - '0' : 0);
    return nValue;
}

/// The conversions that the item types alone would not give; the others are left to the new item.
void UpgradeItemWithSpecialCast(CAny& clValue, const CItemData* pclOld, const CItemData* pclNew) {
    using enum eVXTYPES;
    const eVXTYPES eOld = pclOld->pclGetItem()->eGetAnalysisType();
    const eVXTYPES eNew = pclNew->pclGetItem()->eGetAnalysisType();
    const bool bNewNumeric = pclNew->pclGetItem()->bNumerical();
    const auto Zero = [&] { clValue.SetI4(0); };
    const auto TextOf = [&] {
        const char* pszText = "";
        if (!result::bFailed(clValue.nCastTo(type::Text))) clValue.nGetPCXSTR(&pszText);
        return CTString(pszText ? pszText : "");
    };
    const auto SetDateTime = [&](int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMilli) {
        CDateTimeBase clDateTime;
        clDateTime.Set(nYear, nMonth, nDay, nHour, nMinute, nSecond, nMilli);
        clValue.Set(type::DateTime, &clDateTime);
    };
    const auto Hours = [&] {
        CAny clCopy(clValue);
        int64_t llMilli = 0;
        if (!result::bFailed(clCopy.nCastTo(type::Duration))) llMilli = clCopy.Get<CDureeBase>().m_llMilli;
        return static_cast<int>((llMilli % calendar::MsPerDay) / calendar::MsPerHour);
    };

    switch (eOld) {
    case Time: {
        if (eNew == Duration) {
            const CTString s = TextOf();
            const CDureeBase clDuration{static_cast<int64_t>(nDigits(s.pszGet(), 0, 2)) * calendar::MsPerHour +
                                        nDigits(s.pszGet(), 2, 2) * calendar::MsPerMinute +
                                        nDigits(s.pszGet(), 4, 2) * calendar::MsPerSecond + nDigits(s.pszGet(), 6, 3)};
            clValue.Set(type::Duration, &clDuration);
        } else if (eNew == DateTime) {
            const CTString s = TextOf();
            SetDateTime(0, 0, 0, nDigits(s.pszGet(), 0, 2), nDigits(s.pszGet(), 2, 2), nDigits(s.pszGet(), 4, 2),
                        nDigits(s.pszGet(), 6, 3));
        } else if (eNew == Date8 || bNewNumeric) {
            Zero();
        }
        break;
    }
    case Date8:
        if (eNew == DateTime) {
            const CTString s = TextOf();
            SetDateTime(nDigits(s.pszGet(), 0, 4), nDigits(s.pszGet(), 4, 2), nDigits(s.pszGet(), 6, 2), 0, 0, 0, 0);
        } else if (eNew == Duration || eNew == Time || bNewNumeric) {
            Zero();
        }
        break;
    case DateTime:
        if (eNew == Duration || bNewNumeric) Zero();
        break;
    case Duration:
        if (eNew == DateTime) {
            SetDateTime(0, 0, 0, Hours(), 0, 0, 0);
        } else if (eNew == Time) {
            clValue.SetI4(Hours());
            clValue.nCastTo(type::Time);
        } else if (eNew == Date8 || bNewNumeric) {
            Zero();
        }
        break;
    default:
        if (bTextStorage(eOld)) {
            if (eNew == Duration)
                Zero();
            else if (eNew == DateTime)
                clValue.SetText("");
        } else if (pclOld->pclGetItem()->bNumerical()) {
            if (eNew == DateTime)
                clValue.SetText("");
            else if (eNew == Time || eNew == Date8)
                Zero();
        }
        break;
    }
    clValue.ClearFlags();
}

}  // namespace

// ---- The entry, on the new table

void CTableVX::xUpgrade(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    const CTString sNewData = __BuildFICName();
    m_pclDesc->xBuildUpgrade(pclPlan, pclOld->pclGetTableDesc(), sNewData.pszGet());
    if (pclPlan->bUpgradeRecord())
        __xUpgradeRecord(pclNew, pclOld, pclPlan, piGauge);
    else
        __xUpgradeOriginal(pclNew, pclOld, pclPlan, piGauge);
}

// ---- In place

void CTableVX::__xUpgradeOriginal(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan,
                                  IGaugeControl* piGauge) {
    // Locked first, so that no other writer changes the set while the backup is copied.
    pclOld->xVOuvre(eACCESS::ReadWrite, 0, nullptr);
    pclOld->xeVBloqueFichier(eLOCKTYPE::ReadWrite);
    bool bCopied = false;
    bool bChanging = false;
    try {
        if (pclPlan->bBackup()) {
            pclOld->xCopyFiles(m_sName.pszGet(), m_pclDesc->pszGetExtension());
            bCopied = true;
        }
        if (pclPlan->bUpgradeHeader()) {
            bChanging = true;
            static_cast<CTableVX*>(pclOld->pclGetTable())->xUpgradeOriginal(pclOld, pclPlan, m_pclDesc.get(), piGauge);
        }
    } catch (...) {
        try {
            pclOld->xVDebloqueFichier();
        } catch (...) {
        }
        // Once the live set has begun to change, its backup may be the only whole copy.
        if (bCopied && !bChanging) xDeleteFiles(pclNew);
        throw;
    }
    pclOld->xVDebloqueFichier();
}

void CTableVX::xUpgradeOriginal(CTableAccess* pclAccess, CUpgrade* pclPlan, CTableDesc* pclNewDesc,
                                IGaugeControl* piGauge) {
    const CCriticalScope clSection(*this);
    m_pclFic->SetGenerationVersion(pclNewDesc->nGetGenerationVersion());
    if (pclPlan->bUpgradeIndex()) m_pclFic->SetNdxCompatibleVersion();

    CRef<CTableDesc> pclPrevious =
        __xpclSwapTableDesc(pclAccess, pclNewDesc, pclPlan->bUpgradeIndex(), pclPlan->bUpgradeFTX());
    const ScopeExit clSwapBack([&] {
        // Back to the description that the accesses were made with; the files stay as the upgrade left them.
        m_pclFic->SetTableDesc(pclPrevious.get());
        m_pclDesc = pclPrevious;
    });
    __xUpgradeHeader(pclAccess, pclPlan, pclPrevious.get());

    _eVNDXMODE eMode = 0;
    const bool bIndex = pclPlan->bUpgradeIndex() && pclPlan->bNewTableWithIndex();
    const bool bFTIndex = pclPlan->bUpgradeFTX() && pclPlan->bNewTableWithFTIndex();
    if (bIndex) eMode |= reindex::Normal;
    if (bFTIndex) eMode |= reindex::FullText;
    if (eMode) __xVReindexeUpgrade(pclPlan, pclAccess, eMode, piGauge, nUpgradeFillRate);
}

CRef<CTableDesc> CTableVX::__xpclSwapTableDesc(CTableAccess* pclAccess, CTableDesc* pclDesc, bool bIndex,
                                               bool bFTIndex) {
    if (bIndex && pclDesc->nGetNumKeys() > 0) {
        __FreeBTree();
        m_pclNdx.reset();
    }
    if (bFTIndex && pclDesc->nGetNumFTIndex() > 0) {
        __FreeFTIndex();
        m_pclFtx.reset();
    }
    CRef<CTableDesc> pclPrevious = m_pclDesc;
    m_pclFic->SetTableDesc(pclDesc);
    m_pclDesc = CRef<CTableDesc>::Share(pclDesc);
    if (bIndex && pclDesc->nGetNumKeys() > 0) {
        m_pclNdx = std::make_unique<CFileNdx>(pclDesc->nGetNumKeys());
        __xOpenNdx(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    }
    if (bFTIndex && pclDesc->nGetNumFTIndex() > 0) {
        m_pclFtx = std::make_unique<CFileFTX>(pclDesc->nGetNumFTIndex());
        __xOpenFTX(pclAccess, eACCESS::ReadWrite, eSHARE::WriteLock, eCREATE::CreateAlways);
    }
    return pclPrevious;
}

void CTableVX::__xUpgradeHeader(CTableAccess* pclAccess, CUpgrade* pclPlan, CTableDesc* pclDesc) {
    m_pclFic->xUpgradeHeader(pclAccess, pclPlan, pclDesc);
    if (m_pclMmo && m_pclMmo->bIsOpen() && pclPlan->bNewTableWithMemo())
        m_pclMmo->xUpgradeVXFileHeader(pclPlan, m_pclFic->pclGetTableDesc());
}

void CTableVX::__xVReindexeUpgrade(CUpgrade* pclPlan, CTableAccess* pclAccess, _eVNDXMODE eMode, IGaugeControl* piGauge,
                                   uint32_t nFillRate) {
    CContext* pclContext = pclAccess->pclGetContext();
    const CTString sSaved = pclContext->pszGetReindexTempDirectory();
    const ScopeExit clRestore([&] { pclContext->SetReindexTempDirectory(sSaved.pszGet()); });
    if (const char* pszDirectory = pclPlan->pszGetBackupDirectory(); pszDirectory && *pszDirectory)
        pclContext->SetReindexTempDirectory(pszDirectory);
    xVReindexe(pclAccess, eMode, piGauge, nFillRate);
}

// ---- By a copy of every record

void CTableVX::__xUpgradeRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge) {
    pclOld->xVOuvre(eACCESS::Read, 0, nullptr);
    pclOld->xeVBloqueFichier(eLOCKTYPE::ReadWrite);
    const CRef<CTableDesc> pclOldDesc = CRef<CTableDesc>::Share(pclOld->pclGetTableDesc());
    auto* pclOldTable = static_cast<CTableVX*>(pclOld->pclGetTable());
    bool bCreated = false;
    bool bNewLocked = false;
    try {
        double dStep = 0;
        if (piGauge) {
            double dUnits = static_cast<double>(pclOld->xllVNbEnr(countstate::All, 0));
            if (pclPlan->bUpgradeIndex()) dUnits += dUnits * m_pclDesc->nGetNumKeys() * 0.1;
            const double dRemaining = piGauge->nGetMax() - piGauge->dGetCurrentValue();
            dStep = dUnits > 0 ? dRemaining / dUnits : dRemaining;
            piGauge->SetStep(dRemaining / 30);
        }

        m_pclFic->SetGenerationVersion(m_pclDesc->nGetGenerationVersion());
        bCreated = true;
        __xUpgradeCreateNew(pclNew, pclOld, pclPlan);

        // Memo references are kept as they are, but a new key or full-text index reads the memos themselves.
        if (!pclPlan->bUpgradeMemo() && pclOldDesc->nGetNumMemos() > 0 &&
            ((pclPlan->bUpgradeIndex() && m_pclDesc->bIndexMemo()) ||
             (pclPlan->bUpgradeFTX() && m_pclDesc->bFullTextMemo()))) {
            m_pclMmo->Close();
            const ScopeExit clReopen(
                [&] { __xOpenMmo(pclNew, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::OpenExisting, true); });
            CXError clError;
            if (!CDiskFile::bCopy(__BuildMMOName().pszGet(), pclOldTable->__BuildMMOName().pszGet(), &clError))
                xThrowWithSite(clError, SiteCopyMemo);
        }

        pclNew->xeVBloqueFichier(eLOCKTYPE::ReadWrite);
        bNewLocked = true;
        __xTransferRecord(pclNew, pclOld, pclPlan, piGauge, dStep);

        CFileFic* pclOldFic = pclOldTable->pclGetFileFic();
        if (pclPlan->bUpgradeIndex())
            m_pclFic->SetNdxCompatibleVersion();
        else
            m_pclFic->SetNdxVersion(pclOldFic->dwGetNdxGenerationVersion());
        if (pclPlan->bUpgradeMemo())
            m_pclFic->SetMmoCompatibleVersion();
        else
            m_pclFic->SetMmoVersion(pclOldFic->dwGetMmoGenerationVersion());
        m_pclFic->UpgradeGeneralHeaderInfo(pclOldFic, pclPlan);
        __xUpgradeHeader(pclOld, pclPlan, pclOldDesc.get());
        // The new data file goes on as the former set: so does its memo file, whether it is to stay or not.
        if (m_pclMmo && m_pclMmo->bIsOpenForWriting()) m_pclMmo->xBindToSet(nullptr, nullptr);

        _eVNDXMODE eMode = 0;
        if (pclPlan->bUpgradeIndex()) eMode |= reindex::Normal;
        if (pclPlan->bUpgradeFTX()) eMode |= reindex::FullText;
        if (eMode) __xVReindexeUpgrade(pclPlan, pclNew, eMode, piGauge, nUpgradeFillRate);
    } catch (...) {
        // Each lock is released whatever the other's release does.
        try {
            pclOld->xVDebloqueFichier();
        } catch (...) {
        }
        try {
            if (bNewLocked) pclNew->xVDebloqueFichier();
        } catch (...) {
        }
        if (bCreated) xDeleteFiles(pclNew);
        throw;
    }
    pclOld->xVDebloqueFichier();
    pclNew->xVDebloqueFichier();
}

void CTableVX::__xUpgradeCreateNew(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan) {
    CTableDesc* pclOldDesc = pclOld->pclGetTableDesc();
    m_pclDesc->InitLocaleForUpgrade(pclOldDesc, pclNew->pclGetContext());
    CFileFic* pclOldFic = static_cast<CTableVX*>(pclOld->pclGetTable())->pclGetFileFic();
    m_pclFic->SetCharset(pclOld->vxdwGetCharset());
    if (!pclPlan->bForcePassword() && !pclOldDesc->bGetSecure()) {
        m_pclFic->SetPasswordProtected(pclOldFic->bPasswordProtected());
        __xCreate(pclNew, eACCESS::ReadWrite, *pclOldFic->pGetCryptKey(), openopt::ForUpgrade);
        return;
    }
    pclNew->xVPasse(pclPlan->bForcePassword() ? pclPlan->pzGetNewPassword() : pclPlan->pzGetOldPassword());
    xVCreation(pclNew, eACCESS::ReadWrite, pclNew->pzGetPassword(), openopt::ForUpgrade);
}

void CTableVX::__xTransferRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan, IGaugeControl* piGauge,
                                 double dStep) {
    const uint32_t dwWrite = pclPlan->bNewTableWithNewIDAuto() ? opt::SetAutoId : opt::ForceAutoId;
    pclNew->xVRAZ("*", 0, nullptr);
    if (m_pclDesc->bGetSpace()) _SetSpace(pclNew, pclNew->pclGetCurrentRecord());
    for (int64_t llRecord = 1;; ++llRecord) {
        try {
            pclOld->xVLit(llRecord, 0, eLOCKTYPE::NoLock, true);
        } catch (const CXException_EOF&) {
            break;
        }
        if (pclOld->bGetVEnDehors()) break;
        __xUpgradeOneRecord(pclNew, pclOld, pclPlan);
        __xWrite(pclNew, llRecord, dwWrite);
        if (piGauge) piGauge->Increase(dStep);
    }
}

void CTableVX::__xUpgradeOneRecord(CTableAccess* pclNew, CTableAccess* pclOld, CUpgrade* pclPlan) {
    CRecord* pclNewRecord = pclNew->pclGetCurrentRecord();
    CRecord* pclOldRecord = pclOld->pclGetCurrentRecord();
    for (uint32_t i = 0; i < pclPlan->nGetNbItemToCopy(); ++i) {
        CItemData* pclOldItem = pclOld->pclGetNItemData(pclPlan->nGetOldItem(i));
        CItemData* pclNewItem = pclNew->pclGetNItemData(pclPlan->nGetNewItem(i));
        if (pclPlan->bUpgradeNullSupport()) pclNewRecord->vItemValueDefined(pclNewItem->pclGetItem(), true, -1);
        if (pclPlan->bUpgradeMemo() || !pclOldItem->bMemo_() || !pclNewItem->bMemo_()) {
            __xUpgradeItem(pclNewItem, pclOldItem, pclPlan);
        } else {
            const auto* pclOldMemo = static_cast<CItemDataMemo*>(pclOldItem);
            static_cast<CItemDataMemo*>(pclNewItem)
                ->SetOffsetInRecord(pclNewRecord, pclOldMemo->oGetOffsetInRecord(pclOldRecord));
        }
    }
    if (pclPlan->bNewTableWithNewIDAuto() && !pclOldRecord->bIsDeleted()) {
        pclNew->pclGetNItemData(static_cast<uint32_t>(pclPlan->nGetNewTableIDAutoRank()))
            ->xSetValue(pclPlan->pclGetIDAuto(), -1);
        pclPlan->IncIDAuto();
    }
    static_cast<CRecordVX*>(pclNewRecord)->CopyHeader(static_cast<const CRecordVX*>(pclOldRecord));
}

void CTableVX::__xUpgradeItem(CItemData* pclNew, CItemData* pclOld, CUpgrade* pclPlan) {
    if (pclNew->bComposed_()) return;
    const CItem* pclNewDesc = pclNew->pclGetItem();
    const CItem* pclOldDesc = pclOld->pclGetItem();
    const uint32_t nElements = std::min(pclNew->nGetDimension_(), pclOld->nGetDimension_());
    const uint32_t nNewSize = pclNewDesc->nGetItemSize();
    for (uint32_t i = 0; i < nElements; ++i) {
        CAny clValue;
        pclOld->xGetValue(&clValue, static_cast<int>(i));
        if (pclNew->eGetType() == eITEMTYPE::Text && (pclPlan->bAddSpace() || pclPlan->bDeleteSpace()) &&
            !result::bFailed(clValue.nCastTo(type::AnsiString))) {
            if (pclPlan->bAddSpace())
                clValue.clGetDSTR().nComplete(nNewSize > 0 ? nNewSize - 1 : 0, ' ');
            else
                clValue.clGetDSTR().SansEspace();
        }
        if (pclNewDesc->eGetAnalysisType() != pclOldDesc->eGetAnalysisType()) {
            UpgradeItemWithSpecialCast(clValue, pclOld, pclNew);
        } else if (pclNewDesc->eGetAnalysisType() == eVXTYPES::Time && nNewSize > pclOldDesc->nGetItemSize() &&
                   !result::bFailed(clValue.nCastTo(type::AnsiString))) {
            // More digits of a time: the new ones are zeros.
            CKLDSTRBase& clText = clValue.clGetDSTR();
            clText.SansEspace();
            clText.nComplete(nNewSize, '0');
        }
        pclNew->xSetValue(&clValue, static_cast<int>(i));
    }
    if (pclNew->eGetType() == eITEMTYPE::BinaryMemo && pclOld->eGetType() == eITEMTYPE::BinaryMemo) {
        pclNew->vxSetInfoAsAttachedFile(pclOld, true, true, nullptr);
        if (pclOldDesc->bThumbnail())
            static_cast<CItemDataMemo*>(pclNew)->xCopyThumb(static_cast<CItemDataMemo*>(pclOld),
                                                            pclOld->pclGetDataAccess()->pclGetCurrentRecord());
    }
}

// ---- The files

void CTableVX::xCopyFiles(const char* pszPath, const char* pszExtension) {
    const CCriticalScope clSection(*this);
    const CTString sData = s_sDataFileName(pszPath, pszExtension);
    const CTString sIndex = sWithExtension(pszPath, ".ndx");
    const CTString sMemo = sWithExtension(pszPath, ".mmo");
    const bool bIndex = m_pclDesc->nGetNumKeys() > 0;
    const bool bMemo = m_pclDesc->nGetNumMemos() > 0;
    const auto DeleteCopies = [&] {
        CDiskFile::bDelete(sData.pszGet());
        if (bIndex) CDiskFile::bDelete(sIndex.pszGet());
        if (bMemo) CDiskFile::bDelete(sMemo.pszGet());
    };
    // The copy may be the only whole set once the upgrade has begun to change this one: it is on disk first.
    const auto xCopy = [&](const CTString& sTarget, const CTString& sSource, uint32_t nSite) {
        CXError clError;
        if (!CDiskFile::bCopy(sTarget.pszGet(), sSource.pszGet(), &clError)) {
            DeleteCopies();
            xThrowWithSite(clError, nSite);
        }
        if (!bFlushFile(sTarget.pszGet())) {
            DeleteCopies();
            clError = clMakeError(family::LocalTable, nSite, err::CopyFailed, sTarget.pszGet(), sSource.pszGet());
            xThrowWithSite(clError, nSite);
        }
    };
    xCopy(sData, __BuildFICName(), SiteCopyData);
    if (bIndex) xCopy(sIndex, __BuildNDXName(), SiteCopyIndex);
    if (bMemo) xCopy(sMemo, __BuildMMOName(), SiteCopyMemoFile);
    bFlushDirectoryOf(sData.pszGet());
}

void CTableVX::xSwapFiles(CUpgrade* pclPlan) {
    __xExchangeSets(*pclPlan, true);
}

void CTableVX::xRenameFiles(CUpgrade* pclPlan) {
    __xExchangeSets(*pclPlan, false);
}

void CTableVX::__xExchangeSets(const CUpgrade& clPlan, bool bKeepFormer) {
    const std::string sNewData = s_sDataFileName(clPlan.pzGetNewName(), clPlan.pzGetNewExtension()).pszGet();
    const std::string sOldData = s_sDataFileName(clPlan.pzGetOldName(), clPlan.pzGetOldExtension()).pszGet();
    std::vector<stSETPLACE> astPlaces{{sOldData, sNewData, bKeepFormer ? sNewData : ""}};
    std::vector<uint32_t> anSites{SiteSwapData};
    std::vector<std::string> asRemoveAfter;
    struct stKIND {
        const char* pszExtension;
        bool bUpgraded, bOld, bNew;
        uint32_t nSite;
    };
    for (const stKIND& st : {stKIND{".ndx", clPlan.bUpgradeIndex(), clPlan.bOldTableWithIndex(),
                                    clPlan.bNewTableWithIndex(), SiteSwapIndex},
                             stKIND{".ftx", clPlan.bUpgradeFTX(), clPlan.bOldTableWithFTIndex(),
                                    clPlan.bNewTableWithFTIndex(), SiteSwapIndex},
                             stKIND{".mmo", clPlan.bUpgradeMemo(), clPlan.bOldTableWithMemo(),
                                    clPlan.bNewTableWithMemo(), SiteSwapMemo}}) {
        const std::string sNew = sWithExtension(clPlan.pzGetNewName(), st.pszExtension).pszGet();
        const std::string sOld = sWithExtension(clPlan.pzGetOldName(), st.pszExtension).pszGet();
        if (st.bUpgraded) {
            if (!st.bNew && !st.bOld) continue;
            astPlaces.push_back({sOld, st.bNew ? sNew : "", bKeepFormer ? sNew : ""});
            anSites.push_back(st.nSite);
        } else if (bKeepFormer && st.bOld) {
            // The set keeps that file: the backup gets a copy of it.
            CXError clError;
            if (!CDiskFile::bCopy(sNew.c_str(), sOld.c_str(), &clError)) xThrowWithSite(clError, st.nSite);
        } else if (!bKeepFormer && CDiskFile::bExist(sNew.c_str())) {
            asRemoveAfter.push_back(sNew);
        }
    }
    CSetExchange clExchange(std::move(astPlaces), asRemoveAfter);
    CXError clError;
    if (!clExchange.bRun(&clError)) xThrowWithSite(clError, anSites[clExchange.nGetFailedPlace()]);
}

void CTableVX::DeleteIndex(CUpgrade* pclPlan) {
    CDiskFile::bDelete(sWithExtension(pclPlan->pzGetOldName(), ".ndx").pszGet());
}

void CTableVX::DeleteFTIndex(CUpgrade* pclPlan) {
    CDiskFile::bDelete(sWithExtension(pclPlan->pzGetOldName(), ".ftx").pszGet());
}

void CTableVX::DeleteTempFiles(CUpgrade* pclPlan) {
    CDiskFile::bDelete(s_sDataFileName(pclPlan->pzGetNewName(), pclPlan->pzGetNewExtension()).pszGet());
    if (pclPlan->bNewTableWithIndex()) CDiskFile::bDelete(sWithExtension(pclPlan->pzGetNewName(), ".ndx").pszGet());
    if (pclPlan->bNewTableWithFTIndex()) CDiskFile::bDelete(sWithExtension(pclPlan->pzGetNewName(), ".ftx").pszGet());
    if (pclPlan->bNewTableWithMemo()) CDiskFile::bDelete(sWithExtension(pclPlan->pzGetNewName(), ".mmo").pszGet());
}

void CTableVX::xGetTempFiles(char* pszName, bool bWithIndex, bool bWithMemo) {
    char szDirectory[PathBufferSize];
    CXError clError;
    if (!CDiskFile::bGetTempDirectory(szDirectory, &clError)) xThrowWithSite(clError, SiteTempName);
    for (;;) {
        // The name is unique while its own file exists: that file becomes the data file, and the other files of the
        // set are made beside it, each exclusively. Nothing is left of the name once it has served.
        char szReserved[PathBufferSize];
        if (!CDiskFile::bGetTempName(szReserved, szDirectory, szTempPrefix, &clError))
            xThrowWithSite(clError, SiteTempName);
        std::vector<CTString> asMade;
        bool bCollision = false;
        int nError = 0;
        CTString sData = sWithExtension(szReserved, ".fic");
        if (CDiskFile::bRename(sData.pszGet(), szReserved)) {
            asMade.push_back(std::move(sData));
        } else {
            bCollision = errno == EEXIST;
            nError = errno;
            CDiskFile::bDelete(szReserved);
        }
        for (const char* pszExtension : {bWithIndex ? ".ndx" : nullptr, bWithMemo ? ".mmo" : nullptr}) {
            if (!pszExtension || asMade.empty()) continue;
            CTString sFile = sWithExtension(szReserved, pszExtension);
            const int hFile = open(sFile.pszGet(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (hFile == -1) {
                bCollision = errno == EEXIST;
                nError = errno;
                break;
            }
            close(hFile);
            asMade.push_back(std::move(sFile));
        }
        if (asMade.size() == (1u + bWithIndex + bWithMemo)) {
            STR_nCopy(pszName, PathBufferSize, szReserved);
            return;
        }
        for (const CTString& sFile : asMade) CDiskFile::bDelete(sFile.pszGet());
        if (!bCollision) {
            errno = nError;
            clError = clMakeError(family::LocalTable, SiteTempName, err::TempNameFailed, szDirectory, szTempPrefix);
            xThrowWithSite(clError, SiteTempName);
        }
    }
}
