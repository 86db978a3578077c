#include "VardexSubject.h"

#include <cstring>
#include <filesystem>

#include "component/Exports.h"
#include "component/VVXContext.h"
#include "host/ComponentTables.h"
#include "host/DataSourceDescription.h"
#include "host/PropertyNumbers.h"
#include "host/VXItemDescription.h"
#include "values/Any.h"

namespace {

/// The record as the program holds it: the items in their order, texts with their terminating zero.
struct [[gnu::packed]] stRecord {
    int64_t llId;
    int32_t nKey;
    char szName[nNameLength + 1];
    char szData[nDataLength + 1];
};

struct stRelease {
    void operator()(auto* piObject) const { piObject->nExternalRelease(); }
};

template <class Interface>
std::unique_ptr<Interface, stRelease> piNewDescription(int32_t nProxy) {
    auto* const piDescription = static_cast<Interface*>(pQueryProxy(nProxy));
    piDescription->ExternalAddRef();
    return std::unique_ptr<Interface, stRelease>(piDescription);
}

struct stEngine {
    std::unique_ptr<IVXContextExtended, stRelease> piContext;
    CVXContext clBase;
    stRecord stBuffer{};
};

std::unique_ptr<stEngine> g_pstEngine;

bool bDescribe(IVXContextExtended& iContext, const char* pszFile) {
    const auto piFile = piNewDescription<IVXDataSourceDescription>(proxy::FileDescription);
    CAny clFileName;
    clFileName.SetText(pszFile);
    if (!piFile->bSetProperty(-1, prop::Name, &clFileName, nullptr)) return false;
    struct stItem {
        const char* pszName;
        _eVITEMTYPE eType;
        int32_t nSize;
        bool bUnique, bDuplicates;
    };
    for (const stItem& stI :
         {stItem{"Id", _eVITEMTYPE::AutoId8, 0, true, false}, stItem{"Key", _eVITEMTYPE::I4, 0, true, false},
          stItem{"Name", _eVITEMTYPE::Text, nNameLength, false, true},
          stItem{"Data", _eVITEMTYPE::Text, nDataLength, false, false}}) {
        const auto piItem = piNewDescription<IVXItemDescription>(proxy::ItemDescription);
        if (!piItem->bSetName(stI.pszName, nullptr) || !piItem->bSetType(stI.eType, nullptr) ||
            (stI.nSize && !piItem->bSetLogicalSize(stI.nSize, nullptr)) ||
            (stI.bUnique && !piItem->bSetUnique(true, nullptr)) ||
            (stI.bDuplicates && !piItem->bSetDuplicates(true, nullptr)) ||
            !iContext.bVDecritRubrique(piFile.get(), piItem.get()))
            return false;
    }
    return iContext.bVDecritFichier(piFile.get());
}

}  // namespace

CVardexSubject::CVardexSubject(_eVMODE eMode) : m_eMode(eMode) {}
CVardexSubject::~CVardexSubject() = default;

bool CVardexSubject::bStart() {
    if (!bInitLibrary(nullptr)) return false;
    g_pstEngine = std::make_unique<stEngine>();
    g_pstEngine->piContext.reset(static_cast<IVXContextExtended*>(pQueryProxy(proxy::ExtendedContext)));
    return g_pstEngine->clBase.bInit(g_pstEngine->piContext.get());
}

void CVardexSubject::Stop() {
    g_pstEngine.reset();
    TermLibrary();
}

const char* CVardexSubject::pszName() const {
    return m_eMode == _eVMODE::SingleUser ? "engine, single-user" : "engine, multi-user";
}

void CVardexSubject::CheckCommand(bool bDone, const char* pszCommand) const {
    if (bDone) return;
    CVXContext& clBase = g_pstEngine->clBase;
    char* pszMessage = clBase.VErreurInfo(_eVERRORINFO::Message);
    const std::string sMessage = std::string(pszCommand) + " on " + m_sFile + ": " + (pszMessage ? pszMessage : "?");
    clBase.DeleteString(&pszMessage);
    throw CCheckFailure(sMessage);
}

void CVardexSubject::CheckNoError(const char* pszCommand) const {
    CheckCommand(!g_pstEngine->clBase.piGetVXContext()->bError(), pszCommand);
}

void CVardexSubject::CheckRecord(const stWork& stW, int32_t nKey, const char* pszCommand) const {
    const stRecord& stR = g_pstEngine->stBuffer;
    if (!(stR.nKey == nKey && stR.szName == stW.sName(nKey) && stR.szData == stW.sData(nKey) && stR.llId > 0))
        Fail(std::string(pszCommand) + " read another record than key " + std::to_string(nKey));
}

void CVardexSubject::Create(const std::string& sFolder, uint32_t nRound) {
    CVXContext& clBase = g_pstEngine->clBase;
    m_sFile = (m_eMode == _eVMODE::SingleUser ? "Single" : "Multi") + std::to_string(nRound);
    // The engine makes a described file in the current directory.
    std::filesystem::current_path(sFolder);
    clBase.VMode("*", m_eMode, _eVLOCKMETHOD::Direct);
    CheckCommand(!clBase.piGetVXContext()->bError(), "VMode");
    CheckCommand(bDescribe(*g_pstEngine->piContext, m_sFile.c_str()), "the description");
    CheckCommand(clBase.bAssociate(m_sFile.c_str(), &g_pstEngine->stBuffer, sizeof(stRecord)), "the association");
    CheckCommand(clBase.VCreation(m_sFile.c_str(), ""), "VCreation");
}

void CVardexSubject::Add(const stWork& stW) {
    CVXContext& clBase = g_pstEngine->clBase;
    stRecord& stR = g_pstEngine->stBuffer;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anAddOrder) {
        stR = {};
        stR.nKey = nKey;
        std::strcpy(stR.szName, stW.sName(nKey).c_str());
        std::strcpy(stR.szData, stW.sData(nKey).c_str());
        CheckCommand(clBase.VAjoute(pszFile, opt::Default), "VAjoute");
    }
    if (stR.llId != stW.nRecords) Fail("the last automatic identifier is " + std::to_string(stR.llId));
}

void CVardexSubject::Seek(const stWork& stW) {
    CVXContext& clBase = g_pstEngine->clBase;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anSeekOrder) {
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default),
                     "VLitRecherchePremier");
        if (!clBase.VTrouve(pszFile)) Fail("no record has the key " + std::to_string(nKey));
        CheckRecord(stW, nKey, "VLitRecherchePremier");
    }
}

void CVardexSubject::Browse(const stWork& stW) {
    CVXContext& clBase = g_pstEngine->clBase;
    const stRecord& stR = g_pstEngine->stBuffer;
    const char* const pszFile = m_sFile.c_str();
    uint32_t nRead = 0;
    COrderCheck clOrder;
    clBase.VLitPremier(pszFile, "Name", opt::Default);
    CheckNoError("VLitPremier");
    while (!clBase.VEnDehors(pszFile)) {
        CheckRecord(stW, stR.nKey, "the browse");
        clOrder.Next(stR.szName, std::strlen(stR.szName));
        ++nRead;
        clBase.VLitSuivant(pszFile, "Name", opt::Default);
        CheckNoError("VLitSuivant");
    }
    if (nRead != stW.nRecords) Fail("the browse read " + std::to_string(nRead) + " records");
}

void CVardexSubject::Reindex(const stWork& stW) {
    CVXContext& clBase = g_pstEngine->clBase;
    const char* const pszFile = m_sFile.c_str();
    CheckCommand(clBase.VReindexe(pszFile, 0, nullptr), "VReindexe");
    Check(clBase.VNbEnr(pszFile, 0) == stW.nRecords, "the count after the reindexation");
    const int32_t nKey = stW.anSeekOrder.front();
    CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default), "VLitRecherchePremier");
    CheckRecord(stW, nKey, "a seek after the reindexation");
}

void CVardexSubject::ModifyDelete(const stWork& stW) {
    CVXContext& clBase = g_pstEngine->clBase;
    stRecord& stR = g_pstEngine->stBuffer;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anChangeOrder) {
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default),
                     "VLitRecherchePremier");
        CheckRecord(stW, nKey, "the seek before a change");
        stR.nKey = stW.nChangedKey(nKey);
        CheckCommand(clBase.VModifie(pszFile, recnum::Current, opt::Default), "VModifie");
    }
    for (const int32_t nKey : stW.anChangeOrder) {
        const int32_t nChanged = stW.nChangedKey(nKey);
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nChanged, sizeof nChanged, opt::Default),
                     "VLitRecherchePremier");
        if (!(clBase.VTrouve(pszFile) && stR.nKey == nChanged && stR.szName == stW.sName(nKey)))
            Fail("the changed key " + std::to_string(nChanged) + " is not found");
        CheckCommand(clBase.VSupprime(pszFile, recnum::Current), "VSupprime");
    }
    Check(clBase.VNbEnr(pszFile, 0) == static_cast<int64_t>(stW.nRecords - stW.anChangeOrder.size()),
          "the count after the deletions");
}

void CVardexSubject::Close() {
    CVXContext& clBase = g_pstEngine->clBase;
    CheckCommand(clBase.VFerme(m_sFile.c_str()), "VFerme");
    clBase.bDeleteAssociation(m_sFile.c_str());
}
