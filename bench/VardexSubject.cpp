/*
 * Runs the benchmark's phases on the engine and checks what they read against the values in
 * stWork, throwing CCheckFailure on a difference. bStart must succeed first: it makes a local
 * context and a server context, and stEngineOf picks between them. The files and views of a
 * context are bound to its one stBuffer, where a read lands and CheckRecord looks; the SQL queries
 * get row buffers of their own. The phases build on each other: Create comes before Prepare and
 * Add, Reindex before ModifyDelete, Import and ModifyDelete before Join, and Close ends the round.
 */
#include "VardexSubject.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/SharedLibrary.h"
#include "base/XError.h"
#include "component/Exports.h"
#include "component/VVXContext.h"
#include "host/ComponentTables.h"
#include "host/DataSourceDescription.h"
#include "host/ObjetComposante.h"
#include "host/PropertyNumbers.h"
#include "host/VM.h"
#include "host/VXItemDescription.h"
#include "values/Any.h"
#include "values/KLDSTR.h"
#include "values/MachineEntries.h"

namespace {

/// The record as the program holds it: the items in their order, texts with their terminating zero.
struct [[gnu::packed]] stRecord {
    // Set by the engine on an add. Add relies on the numbers running from 1 in a new file.
    int64_t llId;
    int32_t nKey;
    char szName[nNameLength + 1];
    char szData[nDataLength + 1];
};

// One deleter serves the context and the descriptions, since it accepts any type that has
// nExternalRelease.
struct stRelease {
    void operator()(auto* piObject) const { piObject->nExternalRelease(); }
};

template <class Interface>
std::unique_ptr<Interface, stRelease> piNewDescription(int32_t nProxy) {
    // The reference taken here is the one that stRelease gives back when the returned pointer is
    // destroyed.
    auto* const piDescription = static_cast<Interface*>(pQueryProxy(nProxy));
    piDescription->ExternalAddRef();
    return std::unique_ptr<Interface, stRelease>(piDescription);
}

// Members are destroyed in reverse order, so clBase, which was initialised with piContext, goes
// before the context is released. Keep piContext first.
struct stEngine {
    std::unique_ptr<IVXContextExtended, stRelease> piContext;
    CVXContext clBase;
    stRecord stBuffer{};
};

/// The file on the server has a context of its own, which the queries of the local files leave alone.
std::unique_ptr<stEngine> g_pstEngine, g_pstServerEngine;

// Dereferences without a test, so it may be called only between a successful bStart and Stop.
stEngine& stEngineOf(bool bOnServer) {
    return bOnServer ? *g_pstServerEngine : *g_pstEngine;
}

// The structure lies on the heap and does not move, so the address of stBuffer that MakeFile gives
// to the engine stays valid until Stop.
bool bMakeEngine(std::unique_ptr<stEngine>& pstEngine) {
    pstEngine = std::make_unique<stEngine>();
    pstEngine->piContext.reset(static_cast<IVXContextExtended*>(pQueryProxy(proxy::ExtendedContext)));
    return pstEngine->clBase.bInit(pstEngine->piContext.get());
}

/// The description of a full-text index is an object of the language's class of it: the benchmark makes it as the
/// machine does, from the class table that the engine gives its host, and sets its properties through that table.
class CFullTextDescription {
public:
    // Finds the class, registers its token, constructs the object, then sets both properties. When
    // one of these steps yields nothing, m_piObject ends up null, and pclGet reports that to the
    // caller.
    CFullTextDescription(const char* pszName, const char* pszItems) {
        const auto* const apstClasses =
            reinterpret_cast<const STClass* const*>(InfoComposante(componentinfo::Classes, 0));
        const auto nClasses = static_cast<size_t>(InfoComposante(componentinfo::ClassCount, 0));
        // Stops at the first match. The comma in the prefix makes the whole first name count:
        // "FullTextIndex,X" matches, "FullTextIndexes,X" does not.
        for (size_t n = 0; n < nClasses && !m_pstClass; ++n)
            if (std::string_view(apstClasses[n]->pszEnglishNames).starts_with("FullTextIndex,"))
                m_pstClass = apstClasses[n];
        if (!m_pstClass) return;
        // The machine's token for a class is the address of its row.
        m_pstClass->pfSetType(reinterpret_cast<ITypeDescription*>(const_cast<STClass*>(m_pstClass)));
        CXError clError;
        m_piObject = m_pstClass->pstConstructors[0].pfWrapper(nullptr, &m_clInfo, &clError);
        // A half-set description is not kept: a refused property releases the object at once, and
        // Items is not tried after Name has failed.
        if (m_piObject && !(bSet("Name", pszName) && bSet("Items", pszItems))) Release();
    }
    ~CFullTextDescription() { Release(); }

    /// Null when the engine has no such class, or refused a property.
    CFTDesc* pclGet() const { return m_piObject ? static_cast<CFTDesc*>(m_piObject->vpGetObjetC()) : nullptr; }

private:
    // Finds the property by its English name and calls its setter on the object inside m_piObject.
    // False when no property of that name has a setter, or when the setter reports an error.
    bool bSet(std::string_view svProperty, const char* pszValue) {
        for (const STClassProperty& stP : std::span(m_pstClass->pstProperties, m_pstClass->dwPropertyCount)) {
            if (stP.pszEnglish != svProperty || !stP.pfSet) continue;
            // A string property takes the data of a string of the language, which the setter references.
            const CKLDSTR sValue(pszValue);
            const uint8_t* pbyData = sValue.pbyGetData();
            // The setter receives an array of pointers to its arguments, hence the address of
            // pbyData and not pbyData itself. sValue must stay in scope until the call is over.
            void* apArguments[] = {&pbyData};
            CXError clError;
            stP.pfSet(m_piObject->vpGetObjetC(), apArguments, &m_clInfo, &clError);
            return !clError.bIsError();
        }
        return false;
    }
    // Nulling the pointer allows a second call: the destructor runs this again after the
    // constructor has released a refused object.
    void Release() {
        if (m_piObject) m_piObject->vRelease();
        m_piObject = nullptr;
    }

    // Points into the engine's class table; not owned here.
    const STClass* m_pstClass = nullptr;
    CCtxInfo m_clInfo;
    IObjetComposante* m_piObject = nullptr;
};

/// With `pszFullText`, the file also has a full-text index of that item.
bool bDescribe(IVXContextExtended& iContext, const char* pszFile, int32_t nData = nDataLength, bool bHuge = false,
               const char* pszFullText = nullptr) {
    // The smart pointers drop this function's references on the early returns too. Items and index
    // are attached to piFile first; bVDecritFichier comes last, when the description is complete.
    const auto piFile = piNewDescription<IVXDataSourceDescription>(proxy::FileDescription);
    CAny clFileName;
    clFileName.SetText(pszFile);
    if (!piFile->bSetProperty(-1, prop::Name, &clFileName, nullptr)) return false;
    CAny clHuge;
    clHuge.SetBool(bHuge);
    if (!piFile->bSetProperty(-1, prop::HugeFile, &clHuge, nullptr)) return false;
    // A zero nSize or a false flag means that the setter is not called, so the item keeps the
    // engine's default.
    struct stItem {
        const char* pszName;
        _eVITEMTYPE eType;
        int32_t nSize;
        bool bUnique, bDuplicates;
    };
    // Order and types must follow stRecord, which MakeFile binds to the file: an 8-byte
    // identifier, a 4-byte key, then two texts. They agree only while nData is nDataLength; a
    // caller of bDescribeFile with another length needs a buffer of its own.
    for (const stItem& stI :
         {stItem{"Id", _eVITEMTYPE::AutoId8, 0, true, false}, stItem{"Key", _eVITEMTYPE::I4, 0, true, false},
          stItem{"Name", _eVITEMTYPE::Text, nNameLength, false, true},
          stItem{"Data", _eVITEMTYPE::Text, nData, false, false}}) {
        const auto piItem = piNewDescription<IVXItemDescription>(proxy::ItemDescription);
        // Evaluation stops at the first refusal. For Key the calls are bSetName, bSetType,
        // bSetUnique and bVDecritRubrique; size and duplicates are skipped.
        if (!piItem->bSetName(stI.pszName, nullptr) || !piItem->bSetType(stI.eType, nullptr) ||
            (stI.nSize && !piItem->bSetLogicalSize(stI.nSize, nullptr)) ||
            (stI.bUnique && !piItem->bSetUnique(true, nullptr)) ||
            (stI.bDuplicates && !piItem->bSetDuplicates(true, nullptr)) ||
            !iContext.bVDecritRubrique(piFile.get(), piItem.get()))
            return false;
    }
    if (pszFullText) {
        // clIndex owns the object behind pclGet, so it has to live until bVDecritIndex has
        // returned.
        const CFullTextDescription clIndex("Words", pszFullText);
        if (!clIndex.pclGet() || !iContext.bVDecritIndex(piFile.get(), clIndex.pclGet())) return false;
    }
    return iContext.bVDecritFichier(piFile.get());
}

/// The engine takes its value conversions from the machine, which its SQL library needs; a program without the
/// machine binds them itself, from the machine's library beside it. The engine's entry is asked of the engine's own
/// library, since this program holds a copy of the values code of its own.
bool bBindMachine() {
    std::error_code clError;
    // The machine's library is looked for beside the executable, whatever the current directory
    // is; Create changes that directory later.
    const std::filesystem::path clProgram = std::filesystem::read_symlink("/proc/self/exe", clError);
    if (clError) return false;
    const std::string sMachine = (clProgram.parent_path() / "rz140vm.so").string();
    void* const hMachine = dlopen(sMachine.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOLOAD gives a handle only to a library that is already in the process, so this cannot
    // bring in a second engine. The handle is null when the engine is not loaded.
    void* const hEngine = dlopen("rz140vx.so", RTLD_NOW | RTLD_NOLOAD);
    if (!hMachine || !hEngine) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    bool (*pfConversions)(void*, int, int) = nullptr;
    bool (*pfCalculations)(void*, int, int) = nullptr;
    // Both entries are looked up before either is called, so when one is missing neither runs.
    const bool bBound = bBindLibraryEntry(hEngine, "bInitKLConvFromVM", pfConversions) &&
                        bBindLibraryEntry(hEngine, "bInitKLCalcFromVM", pfCalculations) &&
                        pfConversions(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion) &&
                        pfCalculations(hMachine, gnMachineEntriesVersion, gnMachineEntriesVersion);
    // The engine keeps its own reference for as long as it runs.
    dlclose(hEngine);
    // hMachine is not closed: the engine was given that handle to bind from, so the machine's
    // library stays loaded.
    if (!bBound) std::fprintf(stderr, "%s lacks an entry that the engine needs\n", sMachine.c_str());
    return bBound;
}

}  // namespace

// The reference is good until Stop, which destroys the context.
CVXContext& clEngine() {
    return g_pstEngine->clBase;
}

bool bDescribeFile(const char* pszFile, int32_t nData, bool bHuge) {
    return bDescribe(*g_pstEngine->piContext, pszFile, nData, bHuge);
}

std::string sEngineError() {
    // The string goes back to the engine through DeleteString, so its text is copied first. A null
    // message becomes "?".
    char* pszMessage = clEngine().VErreurInfo(_eVERRORINFO::FullMessage);
    std::string sMessage = pszMessage ? pszMessage : "?";
    clEngine().DeleteString(&pszMessage);
    return sMessage;
}

CVardexSubject::CVardexSubject(_eVMODE eMode, bool bOnServer) : m_eMode(eMode), m_bOnServer(bOnServer) {}
CVardexSubject::~CVardexSubject() = default;

// The order matters, and a false step stops the rest: the contexts are made last, once the library
// is initialised and its conversions are bound.
bool CVardexSubject::bStart() {
    return bInitLibrary(nullptr) && bBindMachine() && bMakeEngine(g_pstEngine) && bMakeEngine(g_pstServerEngine);
}

// The contexts must go before TermLibrary, since destroying them still calls into the engine.
void CVardexSubject::Stop() {
    g_pstEngine.reset();
    g_pstServerEngine.reset();
    TermLibrary();
}

const char* CVardexSubject::pszName() const {
    if (m_bOnServer) return "engine, on the server";
    return m_eMode == _eVMODE::SingleUser ? "engine, single-user" : "engine, multi-user";
}

// The message is copied and the engine's string given back before the throw, which would otherwise
// skip DeleteString. For a failed add to the file Multi2 the text begins "VAjoute on Multi2: ".
void CVardexSubject::CheckCommand(bool bDone, const char* pszCommand) const {
    if (bDone) return;
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    char* pszMessage = clBase.VErreurInfo(_eVERRORINFO::FullMessage);
    const std::string sMessage = std::string(pszCommand) + " on " + m_sFile + ": " + (pszMessage ? pszMessage : "?");
    clBase.DeleteString(&pszMessage);
    throw CCheckFailure(sMessage);
}

// Reads the error state of the context and not the command's result, so call it straight after the
// command, before another engine call can change that state.
void CVardexSubject::CheckNoError(const char* pszCommand) const {
    CheckCommand(!stEngineOf(m_bOnServer).clBase.piGetVXContext()->bError(), pszCommand);
}

// Looks at what the last read left in stBuffer. Name and data follow from the key, so a caller may
// pass the key just read, as Browse and Sort do, to test that the three belong together. The
// identifier depends on the order of the adds, so it only has to be positive.
void CVardexSubject::CheckRecord(const stWork& stW, int32_t nKey, const char* pszCommand) const {
    const stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    if (!(stR.nKey == nKey && stR.szName == stW.sName(nKey) && stR.szData == stW.sData(nKey) && stR.llId > 0))
        Fail(std::string(pszCommand) + " read another record than key " + std::to_string(nKey));
}

// Relies on the order of ePHASE: multi-user has the phases before Import, single-user those before
// Count. A phase placed before Import in the enumeration therefore belongs to both local modes.
bool CVardexSubject::bHas(ePHASE ePhase) const {
    if (m_bOnServer) return ePhase == ePHASE::Add || ePhase == ePHASE::Browse;
    return ePhase < (m_eMode == _eVMODE::SingleUser ? ePHASE::Count : ePHASE::Import);
}

// VCreation comes last, since it makes the file from what the calls before it have set.
void CVardexSubject::MakeFile(const std::string& sFile, const char* pszFullText) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    CheckCommand(bDescribe(*stEngineOf(m_bOnServer).piContext, sFile.c_str(), nDataLength, false, pszFullText),
                 "the description");
    // Files of one context share this buffer: reading from one overwrites the record read from
    // another.
    CheckCommand(clBase.bAssociate(sFile.c_str(), &stEngineOf(m_bOnServer).stBuffer, sizeof(stRecord)),
                 "the association");
    // The file is tied to the connection before VCreation, so that it is made on the server.
    if (m_bOnServer)
        CheckCommand(clBase.piGetVXContext()->bVChangeConnexion(sFile.c_str(), "BenchServer"), "VChangeConnexion");
    CheckCommand(clBase.VCreation(sFile.c_str(), ""), "VCreation");
}

void CVardexSubject::Create(const std::string& sFolder, uint32_t nRound) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    m_nRound = nRound;
    // The local modes share one context, so the prefix keeps their files apart: round 2 gives
    // Single2 or Multi2, and Server2 on the server.
    m_sFile = (m_bOnServer ? "Server" : m_eMode == _eVMODE::SingleUser ? "Single" : "Multi") + std::to_string(nRound);
    // The engine makes a described file in the current directory.
    std::filesystem::current_path(sFolder);
    // Set before MakeFile, so that the file is created under this mode. The outcome is read from
    // the context's error state.
    clBase.VMode("*", m_eMode, _eVLOCKMETHOD::Direct);
    CheckCommand(!clBase.piGetVXContext()->bError(), "VMode");
    if (m_bOnServer) {
        // The server is started before its address is asked for, and the connection is described
        // before MakeFile refers to it by name.
        m_clServer.Start(sFolder + "/server");
        CheckCommand(
            clBase.piGetVXContext()->bVDecritConnexion(
                "BenchServer", CServerProcess::pszUser, CServerProcess::pszPassword, m_clServer.sAddress().c_str(),
                CServerProcess::pszDatabase, "TavrinClientServeurVX", _eVACCESS::ReadWrite, "", 0),
            "VDecritConnexion");
    }
    MakeFile(m_sFile);
    m_sFolder = sFolder;
}

void CVardexSubject::Prepare(const stWork& stW) {
    // Needs the round and the folder that Create stored. In the other modes the names of the extra
    // files stay empty, and Close skips them.
    if (m_eMode != _eVMODE::SingleUser) return;
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const uint32_t nRound = m_nRound;
    const std::string& sFolder = m_sFolder;

    // The text to import, written before the timing: the same records, in the same order, as the adds.
    m_sImport = "Import" + std::to_string(nRound);
    m_sText = sFolder + "/import.txt";
    WriteImportText(m_sText, stW.anAddOrder, stW.nRecords);
    // Left empty here, because Import expects exactly nRecords records once it has filled the
    // file.
    MakeFile(m_sImport);
    // The same records in a file that a full-text index of the text key covers.
    m_sWords = "Words" + std::to_string(nRound);
    MakeFile(m_sWords, "Name");
    // Id is not among the columns, so the numbering is left to the engine.
    CheckCommand(clBase.VImporteTexte(m_sWords.c_str(), m_sText.c_str(), "Key,Name,Data", "", 0, nullptr),
                 "VImporteTexte");

    m_sSmall = "Small" + std::to_string(nRound);
    MakeFile(m_sSmall);
    stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    // Keys go in as 0, 1, 2 and so on, because View expects to read them back in that order.
    for (int32_t nKey = 0; nKey < static_cast<int32_t>(nViewRecords); ++nKey) {
        // Clears the identifier that the previous add left in the buffer, and the tails of longer
        // old texts, which strcpy would leave behind the new terminator.
        stR = {};
        stR.nKey = nKey;
        std::strcpy(stR.szName, stW.sName(nKey).c_str());
        std::strcpy(stR.szData, stW.sData(nKey).c_str());
        CheckCommand(clBase.VAjoute(m_sSmall.c_str(), opt::Default), "VAjoute");
    }
}

void CVardexSubject::Add(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anAddOrder) {
        stR = {};
        stR.nKey = nKey;
        std::strcpy(stR.szName, stW.sName(nKey).c_str());
        std::strcpy(stR.szData, stW.sData(nKey).c_str());
        CheckCommand(clBase.VAjoute(pszFile, opt::Default), "VAjoute");
    }
    // A new file numbers its records from 1 without gaps, so after 1000 adds the last identifier
    // must be 1000. One test after the loop covers them all.
    if (stR.llId != stW.nRecords) Fail("the last automatic identifier is " + std::to_string(stR.llId));
}

void CVardexSubject::Seek(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anSeekOrder) {
        // The key is passed by address and size, so the variable must have the item's own type, a
        // 4-byte integer.
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default),
                     "VLitRecherchePremier");
        // Tested before CheckRecord, because the buffer means nothing for this key unless a record
        // was found.
        if (!clBase.VTrouve(pszFile)) Fail("no record has the key " + std::to_string(nKey));
        CheckRecord(stW, nKey, "VLitRecherchePremier");
    }
}

void CVardexSubject::Browse(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    const char* const pszFile = m_sFile.c_str();
    uint32_t nRead = 0;
    COrderCheck clOrder;
    // Names repeat, so the loop cannot foretell the next key. It takes the key from the buffer,
    // checks the record against it and leaves the order of the names to clOrder.
    clBase.VLitPremier(pszFile, "Name", opt::Default);
    CheckNoError("VLitPremier");
    while (!clBase.VEnDehors(pszFile)) {
        CheckRecord(stW, stR.nKey, "the browse");
        clOrder.Next(stR.szName, std::strlen(stR.szName));
        ++nRead;
        clBase.VLitSuivant(pszFile, "Name", opt::Default);
        CheckNoError("VLitSuivant");
    }
    // The records passed their checks one by one; the count shows whether some were left out or
    // read twice.
    if (nRead != stW.nRecords) Fail("the browse read " + std::to_string(nRead) + " records");
}

void CVardexSubject::Reindex(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const char* const pszFile = m_sFile.c_str();
    CheckCommand(clBase.VReindexe(pszFile, 0, nullptr), "VReindexe");
    // The full number of records is expected, so this phase must come before ModifyDelete.
    Check(clBase.VNbEnr(pszFile, 0) == stW.nRecords, "the count after the reindexation");
    const int32_t nKey = stW.anSeekOrder.front();
    CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default), "VLitRecherchePremier");
    CheckRecord(stW, nKey, "a seek after the reindexation");
}

void CVardexSubject::ModifyDelete(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    const char* const pszFile = m_sFile.c_str();
    for (const int32_t nKey : stW.anChangeOrder) {
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default),
                     "VLitRecherchePremier");
        CheckRecord(stW, nKey, "the seek before a change");
        // Only the key changes. Name and data go back as the seek read them, and the second pass
        // looks for that old name.
        stR.nKey = stW.nChangedKey(nKey);
        CheckCommand(clBase.VModifie(pszFile, recnum::Current, opt::Default), "VModifie");
    }
    // Deleting in a second pass means that the seeks by changed key run after all the changes are
    // done.
    for (const int32_t nKey : stW.anChangeOrder) {
        const int32_t nChanged = stW.nChangedKey(nKey);
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nChanged, sizeof nChanged, opt::Default),
                     "VLitRecherchePremier");
        // CheckRecord cannot serve here: it would expect the name that belongs to nChanged, while
        // the record kept the name of nKey.
        if (!(clBase.VTrouve(pszFile) && stR.nKey == nChanged && stR.szName == stW.sName(nKey)))
            Fail("the changed key " + std::to_string(nChanged) + " is not found");
        CheckCommand(clBase.VSupprime(pszFile, recnum::Current), "VSupprime");
    }
    // Half of the records, rounded down, were chosen: of 1001, 500 are deleted and 501 must
    // remain.
    Check(clBase.VNbEnr(pszFile, 0) == static_cast<int64_t>(stW.nRecords - stW.anChangeOrder.size()),
          "the count after the deletions");
}

void CVardexSubject::Import(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const char* const pszFile = m_sImport.c_str();
    CheckCommand(clBase.VImporteTexte(pszFile, m_sText.c_str(), "Key,Name,Data", "", 0, nullptr), "VImporteTexte");
    Check(clBase.VNbEnr(pszFile, 0) == stW.nRecords, "the count after the import");
    // The count says nothing of the contents, so two records are read as well, the first and the
    // last of the seek order.
    for (const int32_t nKey : {stW.anSeekOrder.front(), stW.anSeekOrder.back()}) {
        CheckCommand(clBase.VLitRecherchePremier(pszFile, "Key", &nKey, sizeof nKey, opt::Default),
                     "VLitRecherchePremier");
        if (!clBase.VTrouve(pszFile)) Fail("the import has no key " + std::to_string(nKey));
        CheckRecord(stW, nKey, "a seek after the import");
    }
}

void CVardexSubject::FullText(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    // Packed, with members in the order of the SELECT list: bAssociate gets just an address and a
    // size, so the layout has to match by itself.
    struct [[gnu::packed]] {
        int32_t nKey;
        char szName[nNameLength + 1];
    } stRow{};
    const std::string sQuery = "Found" + std::to_string(m_nRound);
    const std::string sStart = "SELECT Key, Name FROM " + m_sWords + " WHERE MATCH(Name) AGAINST('";
    for (const auto& [sWord, nCount] : stW.astWords) {
        // The word goes into the SQL without escaping, which suits names of letters and digits as
        // sMakeName builds them.
        Query(sQuery.c_str(), sStart + sWord + "')", &stRow, sizeof stRow);
        uint32_t nFound = 0;
        while (!clBase.VEnDehors(sQuery.c_str())) {
            const auto nKey = static_cast<size_t>(stRow.nKey);
            // The range test comes first. The cast turns a negative key into a huge number, -1
            // into the largest size_t, so it fails there and does not index asNames.
            if (!(nKey < stW.nRecords && stW.asNames[nKey] == sWord && stRow.szName == sWord))
                Fail("the full-text search gave a wrong row of key " + std::to_string(stRow.nKey));
            ++nFound;
            clBase.VLitSuivant(sQuery.c_str(), "", opt::Default);
            CheckNoError("VLitSuivant on a query");
        }
        // The test in the loop finds wrong rows, this count finds missing ones.
        if (nFound != nCount) Fail("the full-text search found " + std::to_string(nFound) + " records of " + sWord);
        // The next word uses the same query name again, and stRow ends with this method, so its
        // address must not stay bound.
        clBase.bDeleteAssociation(sQuery.c_str());
    }
}

// Leaves the first row in pBuffer, or VEnDehors true when there is none. The caller reads on from
// there and calls bDeleteAssociation before its buffer goes out of scope.
void CVardexSubject::Query(const char* pszQuery, const std::string& sSql, void* pBuffer, unsigned nSize) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    CheckCommand(clBase.VExecuteRequeteSQL(pszQuery, "", 0, sSql.c_str()), "VExecuteRequeteSQL");
    CheckCommand(clBase.bAssociate(pszQuery, pBuffer, nSize), "the association of a query");
    clBase.VLitPremier(pszQuery, "", opt::Default);
    CheckNoError("VLitPremier on a query");
}

void CVardexSubject::Join(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    struct [[gnu::packed]] {
        int32_t nKey;
        char szName[nNameLength + 1];
    } stRow{};
    const std::string sQuery = "Joined" + std::to_string(m_nRound);
    // Key comes from one file and Name from the other, so a right pair shows that the rows were
    // matched.
    Query(sQuery.c_str(),
          "SELECT " + m_sFile + ".Key, " + m_sImport + ".Name FROM " + m_sFile + " INNER JOIN " + m_sImport + " ON " +
              m_sFile + ".Key = " + m_sImport + ".Key",
          &stRow, sizeof stRow);
    uint32_t nRead = 0;
    while (!clBase.VEnDehors(sQuery.c_str())) {
        const auto nKey = static_cast<size_t>(stRow.nKey);
        // ModifyDelete has removed the changed keys from m_sFile, while m_sImport still has them,
        // so a changed key in the result is wrong. Of 1000 records, 500 rows must come out.
        if (!(nKey < stW.nRecords && !stW.abChanged[nKey] && stRow.szName == stW.asNames[nKey]))
            Fail("the join gave a wrong row of key " + std::to_string(stRow.nKey));
        ++nRead;
        clBase.VLitSuivant(sQuery.c_str(), "", opt::Default);
        CheckNoError("VLitSuivant on a query");
    }
    if (nRead != stW.nRecords - stW.anChangeOrder.size()) Fail("the join gave " + std::to_string(nRead) + " rows");
    clBase.bDeleteAssociation(sQuery.c_str());
}

void CVardexSubject::Group(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    // Packed, so that llCount follows szName at once, without padding.
    struct [[gnu::packed]] {
        char szName[nNameLength + 1];
        int64_t llCount;
    } stRow{};
    const std::string sQuery = "Grouped" + std::to_string(m_nRound);
    Query(sQuery.c_str(), "SELECT Name, COUNT(*) AS N FROM " + m_sImport + " GROUP BY Name", &stRow, sizeof stRow);
    uint32_t nGroups = 0;
    int64_t llSum = 0;
    while (!clBase.VEnDehors(sQuery.c_str())) {
        Check(std::strncmp(stRow.szName, "name", 4) == 0 && stRow.llCount > 0, "a wrong group");
        ++nGroups;
        llSum += stRow.llCount;
        clBase.VLitSuivant(sQuery.c_str(), "", opt::Default);
        CheckNoError("VLitSuivant on a query");
    }
    // The two totals complement each other: a split group raises nGroups, a lost record lowers
    // llSum.
    if (!(nGroups == stW.nNames && llSum == stW.nRecords))
        Fail("the grouping gave " + std::to_string(nGroups) + " groups of " + std::to_string(llSum) + " records");
    clBase.bDeleteAssociation(sQuery.c_str());
}

void CVardexSubject::Sort(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    const std::string sView = "Sorted" + std::to_string(m_nRound);
    const char* const pszView = sView.c_str();
    // Sorts the import file, which still has all its records, since ModifyDelete works on m_sFile.
    CheckCommand(clBase.VCreeVue(pszView, m_sImport.c_str(), "*", "Data", "", 0, 0), "VCreeVue");
    CheckCommand(clBase.bAssociate(pszView, &stEngineOf(m_bOnServer).stBuffer, sizeof(stRecord)), "the association");
    uint32_t nRead = 0;
    std::string_view sFormer;
    clBase.VLitPremier(pszView, "", opt::Default);
    CheckNoError("VLitPremier on a view");
    while (!clBase.VEnDehors(pszView)) {
        CheckRecord(stW, stR.nKey, "the sorted view");
        const std::string& sData = stW.sData(stR.nKey);
        // Data starts with the key's digits, so the order is that of text: keys 1, 9 and 10 begin
        // "1b", "9j" and "10k" and must come as 10, 1, 9. Equal texts would pass.
        if (sData < sFormer) Fail("the sorted view is out of order at key " + std::to_string(stR.nKey));
        // A view and not a copy: the text behind sData has to outlive this iteration.
        sFormer = sData;
        ++nRead;
        clBase.VLitSuivant(pszView, "", opt::Default);
        CheckNoError("VLitSuivant on a view");
    }
    if (nRead != stW.nRecords) Fail("the sorted view read " + std::to_string(nRead) + " records");
    CheckCommand(clBase.VDetruitVue(pszView), "VDetruitVue");
    clBase.bDeleteAssociation(pszView);
}

void CVardexSubject::View(const stWork& stW) {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    const stRecord& stR = stEngineOf(m_bOnServer).stBuffer;
    const std::string sView = "View" + std::to_string(m_nRound);
    const char* const pszView = sView.c_str();
    for (uint32_t nRepeat = 0; nRepeat < nViewRepeats; ++nRepeat) {
        CheckCommand(clBase.VCreeVue(pszView, m_sSmall.c_str(), "*", "", "", 0, 0), "VCreeVue");
        // Made once and kept through the repeats: the next view of the same name is read into the
        // same buffer without a new association.
        if (nRepeat == 0)
            CheckCommand(clBase.bAssociate(pszView, &stEngineOf(m_bOnServer).stBuffer, sizeof(stRecord)),
                         "the association");
        uint32_t nRead = 0;
        clBase.VLitPremier(pszView, "", opt::Default);
        CheckNoError("VLitPremier on a view");
        while (!clBase.VEnDehors(pszView)) {
            // No sort was asked for, so the records must come as Prepare added them, and the
            // number read so far is the expected key.
            if (stR.nKey != static_cast<int32_t>(nRead)) Fail("the view read key " + std::to_string(stR.nKey));
            CheckRecord(stW, stR.nKey, "the view");
            ++nRead;
            clBase.VLitSuivant(pszView, "", opt::Default);
            CheckNoError("VLitSuivant on a view");
        }
        if (nRead != nViewRecords) Fail("the view read " + std::to_string(nRead) + " records");
        CheckCommand(clBase.VDetruitVue(pszView), "VDetruitVue");
    }
    clBase.bDeleteAssociation(pszView);
}

void CVardexSubject::Close() {
    CVXContext& clBase = stEngineOf(m_bOnServer).clBase;
    for (const std::string& sFile : {m_sFile, m_sImport, m_sWords, m_sSmall}) {
        // Empty when Prepare has made no such file, as in multi-user mode and on the server.
        if (sFile.empty()) continue;
        CheckCommand(clBase.VFerme(sFile.c_str()), "VFerme");
        clBase.bDeleteAssociation(sFile.c_str());
    }
    // Cleared so that a later Close does not take up these files again unless Prepare has named
    // new ones.
    m_sImport.clear();
    m_sWords.clear();
    m_sSmall.clear();
    // Comes after the files are closed, since a file on the server needs it until then. Local
    // subjects call it too, though Create started no server for them.
    m_clServer.Stop();
}
