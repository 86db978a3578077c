// The class interface, for programs that link against the engine and have no machine.
#pragma once

#include <cstdint>

#include "component/VXTabAssociation.h"
#include "host/VXContext.h"
#include "storage/Options.h"

/// One method for each command of a context. One thread uses it at a time, and it never throws: VErreur and
/// VErreurInfo say why a command failed.
///
/// The program keeps its records in buffers of its own, which it associates with file names. A buffer holds the items
/// in their order, without padding. It is copied into the engine before a write, and filled after a write that left
/// no error and after a read, a move or an assignment that succeeded. An empty file name is the file last used.
///
/// A `char*` result may be null, and goes back through DeleteString.
class [[gnu::visibility("default")]] CVVXContext {
public:
    using Text = const char*;

    // A new object holds a null context, so bInit or Init has to come before the first command.
    CVVXContext() = default;
    // The object holds a counted reference in a plain pointer. A memberwise copy would duplicate
    // that pointer without taking a second reference, so copying is ruled out here and in every
    // derived class.
    CVVXContext(const CVVXContext&) = delete;
    CVVXContext& operator=(const CVVXContext&) = delete;
    // Virtual, so that deleting a CVXContext through a CVVXContext pointer also destroys its
    // table. By the time this body runs the derived part is gone, so it must not call the three
    // pure methods below.
    virtual ~CVVXContext();

    // Where the buffers are kept is left to the derived class, which must supply this method and
    // the next two. The order of the virtual methods fixes their places in the table of virtual
    // functions. A new one inserted among them would break programs already built against this
    // header.
    virtual bool bAssociate(Text pszFile, void* pBuffer, unsigned nSize) = 0;
    // Const, because the record copies below are const and can call no other kind of method on
    // this object.
    virtual bool bGetAssociation(Text pszFile, void** ppBuffer, unsigned* pnSize) const = 0;
    virtual bool bDeleteAssociation(Text pszFile) = 0;
    // Takes the address of a `void*` variable. The address of a `char*` does not convert to
    // `void**`, so a key is best kept in a `void*` until it is given back.
    virtual void FreeMemory(void** ppMemory);
    virtual void DeleteString(char** ppszText);
    virtual bool bSetRZVX5Name(Text pszName);

    /// Takes a reference of its own on the context; false for null. Every command needs a context.
    bool bInit(IVXContext * piContext);
    // Gives no result. A program that must know whether its context was null calls bInit.
    void Init(IVXContext * piContext);
    IVXContext* piGetVXContext() const;

    /// Both do nothing for a file that has no buffer.
    void UpdateRecordToRZVX(Text pszFile) const;
    // Const although it changes the record: the bytes written are the program's, and this object
    // has no more than a way to find them.
    void UpdateRecordFromRZVX(Text pszFile) const;
    bool bSetMemoData(Text pszFile, Text pszItem, const void* pData, uint32_t nSize) const;
    bool bGetMemoData(Text pszFile, Text pszItem, const void** ppData, uint32_t* pnSize) const;

    // The commands

    bool VActiveFiltre(Text pszFile, Text pszItem);
    bool VAjoute(Text pszFile, uint32_t dwOptions);
    bool VAlias(Text pszFile, Text pszAlias, Text pszAbbreviation);
    bool VAnnuleAlias(Text pszAlias);
    bool VAnnuleDeclaration(Text pszFile);
    bool VAnnuleRecherche(Text pszFile, Text pszItem);
    bool VAttacheMemo(Text pszFile, Text pszItem, Text pszPath, _eVMEMOTYPE eType, Text pszInfo);
    bool VAvance(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions);
    bool VBloqueFichier(Text pszFile, _eVPARSEMODE eMode);
    bool VBloqueNumEnr(Text pszFile, int64_t llRecord, _eVPARSEMODE eMode);
    bool VChangeCle(Text pszFile, Text pszItem);
    bool VChangeNom(Text pszFile, Text pszPhysicalName);
    bool VChangeRep(Text pszFile, Text pszDirectory);
    /// Each component is a `const void*` and its `int32_t` size; `nullptr` ends them. The key goes back through
    /// FreeMemory.
    void* VConstruitValCle(Text pszFile, Text pszItem, ...);
    // The target comes before the source. Both are plain text, as are the two item lists, so
    // arguments in the wrong order still compile.
    bool VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, Text pszSourceItems, uint32_t dwOptions);
    bool VCreation(Text pszFile, Text pszPassword);
    bool VCreationSiInexistant(Text pszFile, Text pszPassword);
    bool VCreationSiInexistantOptimise(Text pszFile, Text pszPassword, uint32_t dwOptions);
    bool VCreeStructureExterne(Text pszOutput, Text pszAnalysis, Text pszPassword, _eVEXLANGTYPE eLanguage,
                               int32_t nOptions);
    bool VCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, Text pszCondition, uint32_t dwOptions,
                  uint32_t nPageSize);
    bool VDebloqueFichier(Text pszFile);
    bool VDebloqueNumEnr(Text pszFile, int64_t llRecord);
    bool VDernier(Text pszFile, Text pszItem, uint32_t dwOptions);
    bool VDesactiveFiltre(Text pszFile, Text pszItem);
    bool VDetruitVue(Text pszView);
    bool VEcrit(Text pszFile, int64_t llRecord, uint32_t dwOptions);
    bool VEffaceVue(Text pszView);
    bool VEffaceVueIndex(Text pszView);
    int32_t VEnDehors(Text pszFile);
    // A command with the full frame (shape::Full) clears the last error as it starts, so the code
    // has to be read before the next such command.
    int32_t VErreur(_eVERRORPARSE eMode);
    int32_t VErreurBlocage();
    int32_t VErreurDoublon();
    char* VErreurInfo(_eVERRORINFO eKind);
    int32_t VErreurIntegrite();
    int32_t VErreurMotDePasse();
    _eVRECORDSTATE VEtat(Text pszFile, int64_t llRecord);
    bool VExecuteVue(Text pszView, Text pszCondition);
    /// Afterwards, whatever the result, the file's buffer is copied into the engine.
    bool VExtraitMemo(Text pszFile, Text pszItem, Text pszPath);
    bool VFerme(Text pszFile);
    bool VFermeAnalyse();
    int32_t VFichierExiste(Text pszFile);
    // The name is written into the caller's own buffer of nSize, so there is nothing to hand to
    // DeleteString.
    bool VFichierPosition(char* pszName, uint32_t nSize, int32_t nPosition);
    // Each bound is raw memory with a size of its own, so the two may differ in length. The
    // shorter overload takes a condition alone; the number of arguments decides between them.
    char* VFiltre(Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize, const void* pMax, int32_t nMaxSize,
                  Text pszCondition);
    char* VFiltre(Text pszFile, Text pszCondition);
    int32_t VSecurite(Text pszFile, int32_t nLevel);
    // bActive is a 32-bit number, not a `bool`: a value such as 2 is passed on as 2 rather than
    // turned into 1.
    int32_t VGereDoublon(Text pszFile, Text pszItem, int32_t bActive);
    int32_t VGereIntegrite(Text pszLink, Text pszFile, uint32_t dwKinds, int32_t bActive);
    _eVMEMO VGereMemo(Text pszFile, Text pszItem, _eVMEMO eMode);
    int32_t VGereREP(int32_t nMode, Text pszDirectory, Text pszAnalysis);
    bool VImporteTexte(Text pszFile, Text pszPath, Text pszItems, Text pszSeparators, uint32_t dwOptions,
                       IGaugeControl * piGauge);
    bool VInfoIndex(Text pszPath, Text pszFile);
    char* VInfoMemo(Text pszFile, Text pszItem);
    bool VExecuteRequeteSQL(Text pszQuery, Text pszConnection, uint32_t dwOptions, Text pszSql);
    bool VLibere(Text pszFile);
    bool VLiberePosition(int32_t nPosition);
    char* VListeAnalyse(Text pszDirectory, Text pszSeparator);
    char* VListeCle(Text pszFile, uint32_t dwOptions);
    char* VListeCle(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions);
    char* VListeFichier(uint32_t dwOptions);
    char* VListeFichier(Text pszName, Text pszPassword, uint32_t dwOptions);
    char* VListeLiaison(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions);
    char* VListeREP(Text pszName, Text pszLogicalFilter, Text pszFileFilter, uint32_t dwOptions);
    char* VListeRubrique(Text pszFile, uint32_t dwOptions);
    char* VListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword, uint32_t dwOptions);
    // Where a command takes its record through CCommand::xclAccess, a negative llRecord is refused
    // before the file is looked up.
    bool VLit(Text pszFile, int64_t llRecord, uint32_t dwOptions);
    bool VLitDernier(Text pszFile, Text pszItem, uint32_t dwOptions);
    bool VLitPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions);
    bool VLitPremier(Text pszFile, Text pszItem, uint32_t dwOptions);
    // The search helper, xSearchValue in context/Browsing.h, turns a generic search for a value of
    // size 0 into a plain browse from the chosen end. opt::Identical prevents this, since
    // xdwSearchOptions then removes opt::Generic.
    bool VLitRecherchePremier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions);
    bool VLitRechercheDernier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions);
    bool VLitSuivant(Text pszFile, Text pszItem, uint32_t dwOptions);
    _eVMODE VMode(Text pszFile, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    bool VModifie(Text pszFile, int64_t llRecord, uint32_t dwOptions);
    int64_t VNbEnr(Text pszFile, uint32_t dwOptions);
    int64_t VNbEnr_55(Text pszFile);
    int64_t VNbSup_55(Text pszFile);
    int64_t VNumEnr(Text pszFile);
    int64_t VNumEnrPosition(int32_t nPosition);
    bool VOuvre(Text pszFile, Text pszPassword, _eVACCESS eAccess);
    bool VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName);
    bool VDeclareExterne(Text pszPath, Text pszName, Text pszConnection);
    bool VOuvreAnalyse(Text pszAnalysis, Text pszPassword);
    bool VPasse(Text pszFile, Text pszPassword);
    int32_t VPositionCourante(Text pszFile, Text pszItem, _eVPRECISION ePrecision);
    bool VPositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision);
    bool VPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions);
    // The two kinds of move accept different options in xdwBrowseOptions. A start at either end
    // accepts NoRefresh and KeepFilter but refuses Distinct; a step onward accepts Distinct but
    // refuses the other two.
    bool VPremier(Text pszFile, Text pszItem, uint32_t dwOptions);
    bool VRaye(Text pszFile, int64_t llRecord);
    bool VRAZ(Text pszFile, Text pszItem);
    bool VRecherchePremier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions);
    bool VRechercheDernier(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions);
    bool VRecule(Text pszFile, Text pszItem, int64_t llCount, uint32_t dwOptions);
    char* VRecupereEnregistrement(Text pszFile, Text pszSeparator, Text pszElementSeparator);
    char* VRecupereRubrique(Text pszFile, uint32_t nRank, Text pszSeparator);
    // The type of the third argument selects the overload. A literal 0 is an `int32_t` and comes
    // here, while `nullptr` goes to the separator form above.
    char* VRecupereRubrique(Text pszFile, uint32_t nRank, int32_t nIndex);
    bool VReindexe(Text pszFile, Text pszPhysicalName, Text pszDirectory, uint32_t dwMode, IGaugeControl * piGauge);
    bool VReindexe(Text pszFile, uint32_t dwMode, IGaugeControl * piGauge);
    bool VRetourPosition(int32_t nPosition, uint32_t dwOptions);
    // The result has the type of the nPosition that VRetourPosition, VNumEnrPosition and
    // VLiberePosition take, so it can be passed to them without conversion.
    int32_t VSauvePosition(Text pszFile, Text pszItem);
    bool VStatCalcule(Text pszFile, Text pszItem);
    // The return value reports success, so the text comes back through ppszResult.
    bool VStatDate(char** ppszResult, Text pszFile, Text pszItem);
    bool VStatHeure(char** ppszResult, Text pszFile, Text pszItem);
    int64_t VStatNbDoublon(Text pszFile, Text pszItem);
    int64_t VStatNbEnr(Text pszFile, Text pszItem);
    int64_t VStatNbEnrIntervalle(Text pszFile, Text pszItem, const void* pMin, int32_t nMinSize, const void* pMax,
                                 int32_t nMaxSize);
    bool VSubstRep(Text pszDirectory, Text pszSubstitute);
    bool VSuivant(Text pszFile, Text pszItem, uint32_t dwOptions);
    bool VSupprime(Text pszFile, int64_t llRecord);
    bool VTrieVue(Text pszView, Text pszSort);
    int32_t VTrouve(Text pszFile);
    int32_t VVerifieIndex(Text pszFile, Text pszItem, IGaugeControl * piGauge);
    _eVDESCRIPTION VVerifieStructure(Text pszFile, _eVDESCRIPTION eMode);
    int32_t VVersion(Text pszFile);
    bool VVersRubrique(Text pszFile, uint32_t nRank, Text pszValue);
    // With four arguments the third one decides: a number, a literal 0 included, is an index, and
    // a text or `nullptr` is a separator. With three arguments the call sets the value directly.
    bool VVersRubrique(Text pszFile, uint32_t nRank, int32_t nIndex, Text pszValue);
    bool VVersRubrique(Text pszFile, uint32_t nRank, Text pszSeparator, Text pszValue);
    bool VVueVersFichier(Text pszView);
    // The extras are counted by nExtras, unlike the components of VConstruitValCle, which end with
    // a `nullptr`.
    bool VConnecte(Text pszFile, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider, _eVACCESS eAccess,
                   _eVTESTOPERATION eTest, const char* const* ppszExtras, uint32_t nExtras);
    bool VGereTransaction(Text pszFile, int32_t bActive);
    bool VTransactionDebut(Text pszTransactionFile, Text pszFiles);
    bool VTransactionFin();
    bool VTransactionAnnule(Text pszFiles);
    bool VTransactionLibere(Text pszFile);
    bool bGetPathJnlSave(char* pszResult, Text pszPath);
    bool bBackupJnlSave(Text pszPath, Text pszDirectory);
    bool bDeleteJnlSave(Text pszPath);

private:
    // Null until bInit or Init, which lets an object that was never given a context be destroyed.
    // Programs compile the size of this class into their own code, so another field here means
    // rebuilding them.
    IVXContext* m_piContext = nullptr;
};

/// The class interface with a table of buffers of its own.
class [[gnu::visibility("default")]] CVXContext : public CVVXContext {
public:
    // The table starts without a block and allocates at the first association, so construction
    // cannot fail for want of memory. The context is still null afterwards.
    CVXContext() : m_clAssociations(ms_nGrowthStep) {}
    ~CVXContext() override;

    bool bAssociate(Text pszFile, void* pBuffer, unsigned nSize) override;
    bool bGetAssociation(Text pszFile, void** ppBuffer, unsigned* pnSize) const override;
    bool bDeleteAssociation(Text pszFile) override;

private:
    // The table grows by this fixed number of entries: the first association makes room for 16,
    // and the 17th raises that to 32.
    static constexpr unsigned ms_nGrowthStep = 16;

    // Destroyed before the base class destructor runs, which therefore can no longer look up a
    // buffer. The table frees its copies of the names and leaves the program's buffers alone.
    CVXTabAssociation m_clAssociations;
};
