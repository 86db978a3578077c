// The history of one record: its images in the backup file and in the dated copies that upgrades left, newest first.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "access/SnapShot.h"
#include "access/TableAccess.h"
#include "analysis/TableDesc.h"
#include "base/AUString.h"
#include "base/DiskFile.h"
#include "base/Scope.h"
#include "base/UUEncode.h"
#include "base/XMalloc.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/Options.h"
#include "tablemanager/TableManager.h"
#include "tables/JournalSaveTable.h"
#include "tables/Table.h"
#include "tables/TableVX.h"
#include "values/Any.h"

namespace {

constexpr const char* gpszRecordNumber = "Numero_Enregistrement";
constexpr const char* gpszTime = "Heure_Poste_Client";
constexpr const char* gpszCommand = "ID_FonctionKL";
constexpr const char* gpszFixedItems =
    "Poste_Nom,Poste_AdresseIP,Application,VPosteID,VJournalInfoMsg,Heure_Poste_Client,ID_FonctionKL";
/// The items that close each line, in their order; an empty name is an empty field.
constexpr const char* gapszTrailer[] = {gpszTime,      "VPosteID",       "", "Poste_Nom", "Poste_AdresseIP",
                                        "Application", "VJournalInfoMsg"};
constexpr uint32_t ReadView = opt::FromProgram | opt::ReadRecord;

/// A small number for the running thread, so that the names of its aliases and views stay short and its own.
uint32_t nThreadNumber() {
    static std::atomic<uint32_t> s_nNext{0};
    thread_local const uint32_t tl_nNumber = ++s_nNext;
    return tl_nNumber;
}

std::atomic<uint32_t> gnAliasCounter{0};

bool bTextItem(eITEMTYPE eType) {
    switch (eType) {
    case eITEMTYPE::Text:
    case eITEMTYPE::Char:
    case eITEMTYPE::UnicodeText:
    case eITEMTYPE::TextMemo:
    case eITEMTYPE::UnicodeMemo: return true;
    default: return false;
    }
}

bool bBinaryItem(eITEMTYPE eType) {
    return eType == eITEMTYPE::Binary || eType == eITEMTYPE::BinaryMemo;
}

std::vector<std::string> aSplit(const char* pszItems) {
    std::vector<std::string> asNames;
    std::string sName;
    for (const char* p = pszItems;; ++p) {
        if (!*p || *p == ',') {
            sName.erase(0, sName.find_first_not_of(" \t"));
            sName.erase(sName.find_last_not_of(" \t") + 1);
            if (!sName.empty()) asNames.push_back(sName);
            sName.clear();
            if (!*p) break;
        } else {
            sName += *p;
        }
    }
    return asNames;
}

std::string sValueText(CItemData* pclItem, const CRecord* pclRecord) {
    if (bBinaryItem(pclItem->eGetType())) {
        CAny clValue;
        pclItem->vxGetValue(&clValue, pclRecord, -1, copyflag::Ansi);
        const std::string_view svBytes = clValue.svGetUtilData();
        char* pszEncoded = nullptr;
        CUUEncode::nEncodeEtAlloue(reinterpret_cast<const uint8_t*>(svBytes.data()),
                                   static_cast<uint32_t>(svBytes.size()), CUUEncode::NoLineBreak, pszEncoded);
        const CHeapPtr<char> pszOwned(pszEncoded);
        return pszOwned.get() ? pszOwned.get() : "";
    }
    CTString sText;
    pclItem->xGetStringValue(&sText, pclRecord, nullptr);
    return sText.pszGet() ? sText.pszGet() : "";
}

int nCommandOf(CDataAccess* pclView) {
    CAny clCode;
    pclView->xpclGetItemData(gpszCommand)->xGetValue(&clCode, 0);
    int nCode = 0;
    clCode.nGetINT(&nCode);
    return nCode;
}

/// A write read from a view: the listed items with their states, and its history line.
struct stEntry {
    std::vector<std::pair<char, std::string>> aValues;
    std::string sLine;
};

/// The line gives the listed items with their states, then who made the change, when and by what command. An item
/// that the file lacks is "I", one without value "N".
stEntry stReadEntry(CDataAccess* pclView, const std::vector<std::string>& asItems, const char* pszField,
                    const char* pszLine) {
    const CRecord* pclRecord = pclView->pclGetCurrentRecord();
    stEntry st;
    for (const std::string& sName : asItems) {
        CItemData* pclItem = pclView->pclGetItemData(sName.c_str());
        if (!pclItem)
            st.aValues.emplace_back('I', std::string());
        else if (!pclItem->bItemValueDefined(pclRecord))
            st.aValues.emplace_back('N', std::string());
        else
            st.aValues.emplace_back('D', sValueText(pclItem, pclRecord));
        const auto& [cState, sText] = st.aValues.back();
        (((st.sLine += sText) += pszField) += cState) += pszField;
    }
    for (const char* pszName : gapszTrailer) {
        if (*pszName) st.sLine += sValueText(pclView->xpclGetItemData(pszName), pclRecord);
        st.sLine += pszField;
    }
    (st.sLine += std::to_string(nCommandOf(pclView))) += pszLine;
    return st;
}

}  // namespace

void CJournalSaveTable::xSearchHistory(CTString* pclResult, CDataAccess* pclSource, const char* pszItem,
                                       const CAny* pclValue, const char* pszItems, uint32_t nCount,
                                       const char* pszFieldSeparator, const char* pszLineSeparator) {
    // Without images there is no backup file, and so no history.
    *pclResult = "";
    if (!m_bImages || !m_pclAccess) return;
    CTableManager* pclManager = m_pclContext->pclGetTableManager();
    const CTableDesc* pclDataDesc = m_pclSource->pclGetTable()->pclGetTableDesc();
    const char* pszField = pszFieldSeparator ? pszFieldSeparator : "";
    const char* pszLine = pszLineSeparator ? pszLineSeparator : "";

    // The condition: a text is quoted with its apostrophes doubled, anything else is written as the item's own type
    // writes it, so that no value can change what the condition says.
    const char* pszSearch = pszItem && *pszItem ? pszItem : gpszRecordNumber;
    if (pszSearch != gpszRecordNumber) pclSource->xpclGetItemData(pszSearch);
    CItemData* pclSearch = m_pclAccess->xpclGetItemData(pszSearch);
    CAny clValue;
    if (pclValue) clValue = *pclValue;
    std::string sCondition = std::string(pszSearch) + " = ";
    m_pclAccess->xVRAZ("*", 0, nullptr);
    if (bTextItem(pclSearch->eGetType())) {
        std::string sText;
        if (!clValue.bIsNull() && !result::bFailed(clValue.nCastTo(type::AnsiString)))
            sText = clValue.clGetDSTR().pszGetString();
        sCondition += '\'';
        for (const char c : sText) (sCondition += c) += c == '\'' ? "'" : "";
        sCondition += '\'';
    } else {
        pclSearch->xSetValue(&clValue, 0);
        CTString sText;
        pclSearch->xGetStringValue(&sText, nullptr);
        sCondition += sText.bEstVide() ? "0" : sText.pszGet();
    }
    m_pclAccess->xVRAZ("*", 0, nullptr);

    // The items: "*" is every journaled item of the data file.
    std::vector<std::string> asItems;
    if (!pszItems || !*pszItems || std::string_view(pszItems) == "*") {
        for (uint32_t i = 0; i < pclDataDesc->nGetNumItems(); ++i)
            if (const CItem* pclItem = pclDataDesc->pclGetItem(i);
                pclItem && pclItem->bGetLog() && !pclItem->bIsComposedKey())
                asItems.emplace_back(pclItem->pszGetName());
    } else {
        asItems = aSplit(pszItems);
    }

    // The files: the backup file, then its dated copies, the newest name first.
    const CTString sBackup = CTableVX::s_sDataFileName(m_sFullPath.pszGet(), pclDataDesc->pszGetExtension());
    std::vector<std::string> asFiles{sBackup.pszGet()};
    {
        char szDirectory[PathBufferSize], szName[PathBufferSize], szExtension[PathBufferSize];
        CTableManager::sGetLogBackupFullPath(szDirectory, pclDataDesc->pszGetLogBackupPath(),
                                             m_pclSource->pclGetTable()->pszGetName());
        CDiskFile::SplitPath(sBackup.pszGet(), nullptr, szName, szExtension);
        const std::string sMask = std::string(szDirectory) + szName + "_*" + szExtension;
        std::vector<std::string> asCopies;
        _stXFINDDATA stFind;
        for (bool bFound = CDiskFile::bFindFirst(sMask.c_str(), &stFind, 0, fileattr::Directory); bFound;
             bFound = CDiskFile::bFindNext(&stFind))
            asCopies.push_back(std::string(szDirectory) + stFind.szName);
        CDiskFile::bFindClose(&stFind);
        std::sort(asCopies.begin(), asCopies.end(),
                  [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) > 0; });
        asFiles.insert(asFiles.end(), asCopies.begin(), asCopies.end());
    }

    const uint32_t nThread = nThreadNumber();
    char szView[64];
    std::snprintf(szView, sizeof szView, "###HistorySnapShotDataAccess_%u", nThread);
    const bool bAll = nCount == 0;
    std::string sHistory;
    // The newer write kept so far; it compares by the texts of its values, since its file may be closed already.
    std::optional<stEntry> stKept;

    for (const std::string& sFile : asFiles) {
        if (!bAll && nCount == 0) break;
        char szAlias[PathBufferSize];
        std::snprintf(szAlias, sizeof szAlias, "%s_%u_%u", m_pclAccess->pszGetName(), nThread, ++gnAliasCounter);
        CDataAccess* pclCopy =
            pclManager->xpclGetDataAccessFromExternalTableDesc(sFile.c_str(), szAlias, _vpszGetPassword(), true);
        const ScopeExit clUndeclare([&] {
            pclManager->__bCloseDataAccess(szAlias);
            pclManager->bCancelDescription(szAlias);
        });
        // A copy made before an upgrade may lack an item: its lines say so.
        std::string sViewItems = gpszFixedItems;
        for (const std::string& sName : asItems)
            if (pclCopy->pclGetItemData(sName.c_str())) (sViewItems += ',') += sName;
        CDataAccess* pclView =
            m_pclContext->xpclVcreeVueLocal(szView, szAlias, sViewItems.c_str(), gpszTime,
                                            CAUStringManip(sCondition.c_str()), viewopt::Synchronous, 0, false);
        const ScopeExit clClose([&] {
            pclManager->CloseDataAccess(pclView);
            pclManager->bCancelDescription(szView);
        });

        for (pclView->xVLitxxx(nullptr, ePARSEDIRECTION::Last, 1, ReadView); !pclView->bGetVEnDehors();
             pclView->xVLitxxx(nullptr, ePARSEDIRECTION::Previous, 1, ReadView)) {
            if (!bWriteAction(static_cast<uint32_t>(nCommandOf(pclView)))) continue;
            stEntry stRead = stReadEntry(pclView, asItems, pszField, pszLine);
            if (stKept && stKept->aValues != stRead.aValues) {
                sHistory += stKept->sLine;
                if (!bAll && --nCount == 0) break;
            }
            stKept = std::move(stRead);
        }
    }
    // The oldest change kept closes the history, when it is still wanted.
    if (stKept && (bAll || nCount > 0)) sHistory += stKept->sLine;

    const size_t nLine = std::strlen(pszLine);
    if (nLine && sHistory.size() >= nLine && sHistory.compare(sHistory.size() - nLine, nLine, pszLine) == 0)
        sHistory.resize(sHistory.size() - nLine);
    *pclResult = sHistory.c_str();
}
