#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/GaugeControl.h"
#include "base/ManipAUB.h"
#include "commands/KLLibrary.h"
#include "values/Any.h"
#include "values/KLBIN.h"
#include "values/KLDSTR.h"
#include "values/Money.h"
#include "values/TabAny.h"

class CBackupDesc;
class CContext;
class CFTDesc;
class CKLMemoImage;
class CKLTask;
class IVXDescription;
enum class _eVFILTERMODE : int32_t;

/// The engine's component object. Each command method runs one context operation on the context of the calling
/// thread; overloads that differ only by arguments left out at the end share a method with default arguments. A null
/// file is the last one used, and a null item that file's browse item.
///
/// A method reports failure through the component's error object and answers its neutral result; on a thread without
/// a context it answers the same and reports nothing. Truth values are int32_t because some carry a previous setting.
/// The wrappers of src/component/tables/commands.txt compile only against exactly these types.
class CComposanteVardex final : public CKLLibrary {
public:
    using Text = const char*;
    /// A progress window. An overload without one runs with no gauge at all, unlike one that is given a null window.
    using Window = std::optional<HWND>;

    CComposanteVardex();
    ~CComposanteVardex() override;

    /// Unbinds the contexts that are bound to this object.
    void TermKLL() override;
    void* pGetVariableAdresse(int32_t nVariable) override;
    void EcritVariable(int32_t nVariable, int32_t nInfo) override;

    // The values of the VInfoExecution variables, whose addresses the context hands to the machine.
    CKLDSTR m_sInfoLogin;
    CKLDSTR m_sInfoMachine;
    CKLDSTR m_sInfoApplication;
    CKLDSTR m_sInfoBase;

    // Errors, assistance and triggers.
    int32_t VErreur(int32_t nMode = nCurrentError);
    CKLDSTR VErreurInfo(int32_t nKind = nFullErrorText);
    int32_t VErreurBlocage();
    int32_t VErreurDoublon();
    int32_t VErreurIntegrite();
    int32_t VErreurMotDePasse();
    CAny VErreurModification(Text pszFile, Text pszItem, int32_t nKind);
    CAny VErreurModification(Text pszFile, Text pszItem, int32_t nIndex, int32_t nKind);
    int32_t VErreurEtatModification(Text pszFile, int32_t nKind);
    int32_t VSurErreur(Text pszFile, int32_t nKinds, Text pszElement = nullptr);
    int32_t VDecritTrigger(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition);
    int32_t VActiveTrigger(Text pszFiles = nullptr, Text pszCommands = nullptr, int32_t nPosition = 0);
    int32_t VActiveTrigger(int32_t nPosition);
    int32_t VDesactiveTrigger(Text pszFiles = nullptr, Text pszCommands = nullptr, int32_t nPosition = 0);
    int32_t VDesactiveTrigger(int32_t nPosition);
    int32_t VDetruitTrigger(Text pszFiles = nullptr, Text pszCommands = nullptr, int32_t nPosition = 0);
    int32_t VDetruitTrigger(int32_t nPosition);
    int32_t VDecritTrigger_55(Text pszFiles, Text pszCommands, Text pszProcedure, int32_t nPosition);
    int32_t VDecritTrigger_55(Text pszFiles, Text pszCommands, int32_t nPosition, int32_t bActivate);
    /// This form deletes the triggers.
    int32_t VDecritTrigger_55(Text pszFiles, Text pszCommands = nullptr, int32_t nPosition = 0);

    // Files, the analysis and declarations.
    int32_t VOuvre(Text pszFile = nullptr, Text pszPassword = nullptr, int32_t nAccess = nAutomaticAccess);
    int32_t VOuvre(Text pszFile, int32_t nAccess);
    int32_t VFerme(Text pszFile = nullptr);
    int32_t VCreation(Text pszFile, Text pszPassword = nullptr);
    int32_t VCreation(Text pszFile, int32_t nOptions);
    int32_t VCreation(Text pszFile, Text pszPassword, int32_t nOptions);
    int32_t VCreation(Text pszFile, Text pszPassword, Text pszJournalDir, int32_t nOptions);
    int32_t VCreation(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir = nullptr,
                      int32_t nOptions = 0);
    int32_t VCreationSiInexistant(Text pszFile = nullptr, Text pszPassword = nullptr);
    int32_t VCreationSiInexistant(Text pszFile, int32_t nOptions);
    int32_t VCreationSiInexistant(Text pszFile, Text pszPassword, int32_t nOptions);
    int32_t VCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir, int32_t nOptions);
    int32_t VCreationSiInexistant(Text pszFile, Text pszPassword, Text pszJournalDir, Text pszOperationDir = nullptr,
                                  int32_t nOptions = 0);
    int32_t VSupprimeTout(Text pszFile);
    int32_t VForceEcriture(Text pszFile = nullptr);
    int32_t VOuvreAnalyse(Text pszAnalysis, Text pszPassword = nullptr);
    int32_t VFermeAnalyse();
    int32_t VVersFichier(Text pszSource, Text pszDestination);
    int32_t VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword = nullptr, Text pszNewName = nullptr);
    int32_t VDeclare(Text pszFile, Text pszAnalysis, Text pszPassword, Text pszNewName, int32_t nOptions);
    int32_t VDeclareExterne(Text pszPath, Text pszName, Text pszPassword = nullptr);
    int32_t VDeclareExterne(Text pszFile, Text pszName, Text pszUser, Text pszPassword, Text pszSource,
                            Text pszProvider, int32_t nAccess = nReadWrite);
    int32_t VAnnuleDeclaration(Text pszFile = nullptr);
    int32_t VAlias(Text pszFile, Text pszAlias = nullptr);
    int32_t VAnnuleAlias(Text pszAlias);
    int32_t VAlias_55(Text pszFile, Text pszAlias = nullptr, Text pszAbbreviation = nullptr);
    int32_t VAliasExterne(Text pszFile, Text pszAnalysis, Text pszAlias = nullptr, Text pszAbbreviation = nullptr);
    int32_t VChangeRep(Text pszFile, Text pszDirectory);
    int32_t VAssigne(Text pszFile, Text pszDirectory);
    int32_t VSubstRep(Text pszDirectory, Text pszSubstitute);
    int32_t VChangeNom(Text pszFile, Text pszPhysicalName);
    int32_t VSubstNom(Text pszFile, Text pszPhysicalName);
    int32_t VChangeLocalisation(Text pszFile, int32_t nLocation);
    int32_t VMode(int32_t nMode, int32_t nMethod = nDirectMethod);
    int32_t VMode(Text pszFile, int32_t nMode, int32_t nMethod = nDirectMethod);

    // Connections.
    int32_t VOuvreConnexion(Text pszConnection);
    int32_t VOuvreConnexion(Text pszConnection, Text pszExtendedInfo, int32_t nAccess = nReadWrite);
    int32_t VOuvreConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                            int32_t nAccess = nReadWrite, Text pszExtendedInfo = nullptr, int32_t nOptions = 0);
    int32_t VOuvreConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                            Text pszProvider, int32_t nAccess = nReadWrite, Text pszExtendedInfo = nullptr,
                            int32_t nOptions = 0);
    int32_t VDecritConnexion(Text pszConnection, Text pszExtendedInfo, int32_t nAccess = nReadWrite);
    int32_t VDecritConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                             Text pszProvider, int32_t nAccess = nReadWrite, Text pszExtendedInfo = nullptr,
                             int32_t nOptions = 0);
    int32_t VFermeConnexion(Text pszConnection);
    int32_t VChangeConnexion(Text pszFile, Text pszConnection);
    CKLDSTR VDiagnostiqueConnexion(Text pszConnection, Text pszText = nullptr, int32_t nMode = 0);
    CKLDSTR VDiagnostiqueConnexion(Text pszConnection, int32_t nMode);
    int32_t VReconnecte();
    int32_t VConnecte(Text pszFile, Text pszUser = nullptr, Text pszPassword = nullptr, Text pszSource = nullptr,
                      Text pszProvider = nullptr, int32_t nAccess = nReadWrite, int32_t nTestOperation = 0);

    // Reading and browsing.
    int32_t VLit(Text pszFile = nullptr, int64_t llRecord = 0, int32_t nOptions = nNoOption);
    int32_t VLitBloque(Text pszFile, int64_t llRecord);
    int32_t VLitSansBloquer(Text pszFile, int64_t llRecord);
    int32_t VPremier(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VPremier(Text pszFile, int32_t nOptions);
    int32_t VLitPremier(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VLitPremier(Text pszFile, int32_t nOptions);
    int32_t VLitPremierBloque(Text pszFile, Text pszItem);
    int32_t VLitPremierSansBloquer(Text pszFile, Text pszItem);
    int32_t VDernier(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VDernier(Text pszFile, int32_t nOptions);
    int32_t VLitDernier(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VLitDernier(Text pszFile, int32_t nOptions);
    int32_t VLitDernierBloque(Text pszFile, Text pszItem);
    int32_t VLitDernierSansBloquer(Text pszFile, Text pszItem);
    int32_t VSuivant(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VSuivant(Text pszFile, int32_t nOptions);
    int32_t VLitSuivant(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VLitSuivant(Text pszFile, int32_t nOptions);
    int32_t VLitSuivantBloque(Text pszFile, Text pszItem);
    int32_t VLitSuivantSansBloquer(Text pszFile, Text pszItem);
    int32_t VPrecedent(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VPrecedent(Text pszFile, int32_t nOptions);
    int32_t VLitPrecedent(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VLitPrecedent(Text pszFile, int32_t nOptions);
    int32_t VLitPrecedentBloque(Text pszFile, Text pszItem);
    int32_t VLitPrecedentSansBloquer(Text pszFile, Text pszItem);
    int32_t VAvance(Text pszFile = nullptr, Text pszItem = nullptr, int64_t llCount = 1, int32_t nOptions = nNoOption);
    int32_t VAvance(Text pszFile, int64_t llCount, int32_t nOptions = nNoOption);
    int32_t VRecule(Text pszFile = nullptr, Text pszItem = nullptr, int64_t llCount = 1, int32_t nOptions = nNoOption);
    int32_t VRecule(Text pszFile, int64_t llCount, int32_t nOptions = nNoOption);
    int32_t VChangeCle(Text pszFile, Text pszItem = nullptr, int32_t nOptions = nNoOption);
    int32_t VChangeCle(Text pszFile, int32_t nOptions);

    // Searches, keys and counts.
    int32_t VRecherche(Text pszFile, Text pszItem, const CAny* pclValue);
    int32_t VRecherche(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions);
    int32_t VLitRecherche(Text pszFile, Text pszItem, const CAny* pclValue);
    int32_t VLitRecherche(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions);
    int32_t VRecherchePremier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions = nNoOption);
    int32_t VLitRecherchePremier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions = nNoOption);
    int32_t VRechercheDernier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions = nNoOption);
    int32_t VLitRechercheDernier(Text pszFile, Text pszItem, const CAny* pclValue, int32_t nOptions = nNoOption);
    int32_t VRecherche(Text pszFile, Text pszItem, STTabAny stValues);
    int32_t VRecherche(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions);
    int32_t VLitRecherche(Text pszFile, Text pszItem, STTabAny stValues);
    int32_t VLitRecherche(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions);
    int32_t VRecherchePremier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions = nNoOption);
    int32_t VLitRecherchePremier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions = nNoOption);
    int32_t VRechercheDernier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions = nNoOption);
    int32_t VLitRechercheDernier(Text pszFile, Text pszItem, STTabAny stValues, int32_t nOptions = nNoOption);
    int32_t VRechercheBloque(Text pszFile, Text pszItem, const CAny* pclValue);
    int32_t VLitRechercheBloque(Text pszFile, Text pszItem, const CAny* pclValue);
    int32_t VLitRechercheSansBloquer(Text pszFile, Text pszItem, const CAny* pclValue);
    int32_t VConvertE(CKLDSTR* psResult, int32_t nValue);
    int32_t VConvertU(CKLDSTR* psResult, int32_t nValue);
    int32_t VConvertC(CKLDSTR* psResult, int32_t nValue);
    int32_t VConvertL(CKLDSTR* psResult, int32_t nValue);
    int32_t VConvertV(CKLDSTR* psResult, int32_t nValue);
    int32_t VConvertR(CKLDSTR* psResult, float fValue);
    int32_t VConvertD(CKLDSTR* psResult, double dValue);
    int32_t VConvertP(CKLDSTR* psResult, double dValue);
    int32_t VConvertM(CKLDSTR* psResult, CMoney clValue);
    int32_t VAnnuleRecherche(Text pszFile = nullptr, Text pszItem = nullptr);
    CKLBIN VConstruitValCle(Text pszFile, Text pszItem);
    CKLBIN VConstruitValCleANSI(Text pszFile, Text pszItem);
    int32_t VMigreCleComposeeReliee(Text pszFile, Text pszItem, Text pszLinkedFile, Text pszLinkedItem,
                                    Window hGauge = {});
    int64_t VNbEnr(Text pszFile = nullptr, int32_t nStates = nActiveRecords);
    int64_t VNbEnr_55(Text pszFile = nullptr);
    int64_t VNbSup_55(Text pszFile = nullptr);
    int64_t VNumEnr(Text pszFile = nullptr);
    int32_t VInfoGene(Text pszFile);
    int32_t VDejaBloque();
    int32_t VDoublon();

    // Writes and locks.
    int32_t VAjoute(Text pszFile = nullptr, int32_t nOptions = nNoOption);
    int32_t VModifie(Text pszFile = nullptr, int64_t llRecord = 0, int32_t nOptions = nNoOption);
    int32_t VModifie_55(Text pszFile = nullptr);
    int32_t VEcrit(Text pszFile = nullptr, int64_t llRecord = 0, int32_t nOptions = nNoOption);
    int32_t VRaye(Text pszFile = nullptr, int64_t llRecord = 0, int32_t nOptions = nNoOption);
    int32_t VSupprime(Text pszFile = nullptr, int64_t llRecord = 0);
    int32_t VSupprime(Text pszFile, int64_t llRecord, int32_t nOptions);
    int32_t VLibere(Text pszFile = nullptr);
    int32_t VRAZ(Text pszFile = nullptr, Text pszItem = "*");
    int32_t VBloqueFichier(Text pszFile = nullptr, int32_t nMode = nNoOption);
    int32_t VBloqueFichier(int32_t nMode);
    int32_t VDebloqueFichier(Text pszFile = nullptr);
    int32_t VBloqueNumEnr(Text pszFile = nullptr, int64_t llRecord = 0, int32_t nMode = nNoOption);
    int32_t VBloqueNumEnr(int32_t nMode);
    int32_t VDebloqueNumEnr(Text pszFile = nullptr, int64_t llRecord = 0);
    int32_t VDebloqueNumEnr(int64_t llRecord);
    int32_t VInterditModif(Text pszFile);
    int32_t VFinInterditModif(Text pszFile);
    int32_t VDebutVerrou();
    int32_t VFinVerrou();
    int32_t VSecurite(int32_t nLevel);
    int32_t VSecurite(Text pszFile, int32_t nLevel);

    // Memos.
    int32_t VAttacheMemo(Text pszFile, Text pszItem, Text pszPath = nullptr, int32_t nType = nBinaryMemo,
                         Text pszInfo = nullptr);
    int32_t VExtraitMemo(Text pszFile, Text pszItem, Text pszPath = nullptr);
    int32_t VExtraitMemo(CKLMemoImage* pclMemo, Text pszPath);
    CKLDSTR VInfoMemo(Text pszFile, Text pszItem);
    CAny BinaireCharge(Text pszImage, Text pszFile = nullptr, Text pszItem = nullptr);
    int32_t BinaireSauve(CKLMemoImage* pclMemo, Text pszPath = nullptr);
    CKLDSTR BinaireInfo(CKLMemoImage* pclMemo);

    // Positions and states.
    int32_t VSauvePosition(Text pszFile = nullptr, Text pszItem = nullptr);
    int32_t VSauvePosition(Text pszFile, Text pszItem, int32_t nOptions);
    int32_t VSauvePosition(Text pszFile, int32_t nOptions);
    int32_t VRetourPosition(int32_t nPosition, int32_t nOptions = nDefaultRestore);
    int32_t VRetourPosition(Text pszFile = nullptr);
    int32_t VLiberePosition(int32_t nPosition);
    int32_t VPositionCourante(Text pszFile = nullptr, Text pszItem = nullptr, int32_t nPrecision = nMediumPrecision);
    int32_t VPositionCourante(Text pszFile, int32_t nPrecision);
    int32_t VPositionne(Text pszFile, Text pszItem, int32_t nPosition, int32_t nPrecision = nMediumPrecision);
    int32_t VPositionne(Text pszFile, int32_t nPosition, int32_t nPrecision = nMediumPrecision);
    int32_t VFichierExiste(Text pszFile = nullptr);
    int32_t VFichierExiste(Text pszConnection, Text pszFile);
    int32_t VEnDehors(Text pszFile = nullptr);
    int32_t VTrouve(Text pszFile = nullptr);
    CKLDSTR VDateEnreg(Text pszFile = nullptr, int64_t llRecord = 0);
    int32_t VEtat(Text pszFile = nullptr, int64_t llRecord = 0);

    // Maintenance, import, export and record copy.
    int32_t VReindexe(Text pszFile = nullptr, int32_t nMode = nNormalReindex, Window hGauge = {});
    int32_t VReindexe(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode = nNormalReindex,
                      Window hGauge = {});
    int32_t VReindexe(Text pszFile, int32_t nMode, Window hGauge, int32_t nFillRate);
    int32_t VReindexe(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode, Window hGauge,
                      int32_t nFillRate);
    int32_t VReindexe_55(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode = nNormalReindex,
                         Window hGauge = {});
    int32_t VReindexationEnCours(Text pszFile, Window hGauge = {});
    int32_t VVerifieIndex(Text pszFile = nullptr, Text pszItem = "*", Window hGauge = {});
    int32_t VVerifieIndex(Text pszFile, Window hGauge);
    int32_t VImporteTexte(Text pszFile, Text pszPath, int32_t nOptions, Window hGauge = {});
    int32_t VImporteTexte(Text pszFile, Text pszPath, Text pszItems, int32_t nOptions, Window hGauge = {});
    int32_t VImporteTexte(Text pszFile, Text pszPath, Text pszItems = "*", Text pszSeparators = szImportSeparators,
                          int32_t nOptions = nNormalImport, Window hGauge = {});
    int32_t VImporteTexte_55(Text pszFile, Text pszPath, Text pszItems = "*", Text pszSeparators = szImportSeparators,
                             int32_t nOptions = nNormalImport, Window hGauge = {});
    int32_t VExporteXML(Text pszFile, int32_t nOptions, Window hGauge = {});
    int32_t VExporteXML(Text pszFile, Text pszPath, int32_t nOptions, Window hGauge = {});
    int32_t VExporteXML(Text pszFile, Text pszPath = nullptr, Text pszItems = "*", int32_t nOptions = nNormalExport,
                        Window hGauge = {});
    int32_t VCopieEnreg(Text pszTarget, Text pszSource, int32_t nOptions);
    int32_t VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, int32_t nOptions);
    int32_t VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems = nullptr, Text pszOtherItems = nullptr,
                        int32_t nOptions = nDefaultCopy);
    int32_t VCopieEnreg_55(Text pszTarget, Text pszSource, int32_t bFlag = 0);

    // Transactions.
    int32_t VTransactionDebut(Text pszTransactionFile = nullptr, Text pszFiles = nullptr);
    int32_t VTransactionFin();
    int32_t VTransactionAnnule(Text pszFiles = nullptr);
    int32_t VTransactionAnnule(Text pszFiles, Text pszConnection);
    int32_t VTransactionAnnule(Text pszConnection, int32_t nTransaction);
    int32_t VTransactionInterrompue(Text pszFiles = nullptr);
    CKLDSTR VTransactionListe(Text pszConnection);
    int32_t VTransactionLibere(Text pszFile = nullptr);
    int32_t VTransactionLibere(Text pszFile, int64_t llRecord);
    int32_t VGereTransaction(int32_t bActive);
    int32_t VGereTransaction(Text pszFile, int32_t bActive);
    int32_t VPoste(int32_t nStation);
    int32_t VPoste(Text pszStation);

    // Management options, links and saved parameters.
    int32_t VGereDoublon(int32_t bActive);
    int32_t VGereDoublon(Text pszFile, int32_t bActive);
    int32_t VGereDoublon(Text pszFile, Text pszItem, int32_t bActive);
    int32_t EspaceSignificatif(int32_t bActive);
    int32_t EspaceSignificatif(Text pszFile, int32_t bActive);
    int32_t EspaceSignificatif(Text pszFile, Text pszItem, int32_t bActive);
    int32_t VGereMemo(int32_t nMode);
    int32_t VGereMemo(Text pszFile, int32_t nMode);
    int32_t VGereMemo(Text pszFile, Text pszItem, int32_t nMode);
    int32_t VGereIntegrite(int32_t bActive);
    int32_t VGereIntegrite(int32_t nKinds, int32_t bActive);
    int32_t VGereIntegrite(Text pszLink, int32_t bActive);
    int32_t VGereIntegrite(Text pszLink, int32_t nKinds, int32_t bActive);
    int32_t VGereIntegrite(Text pszLink, Text pszFile, int32_t bActive);
    int32_t VGereIntegrite(Text pszLink, Text pszFile, int32_t nKinds, int32_t bActive);
    int32_t VGereIntegrite(Text pszConnection, IVXDescription* piLink, int32_t bActive);
    int32_t VGereIntegrite(Text pszConnection, IVXDescription* piLink, int32_t nKinds, int32_t bActive);
    int32_t VGereIntegrite(Text pszConnection, Text pszSecond, IVXDescription* piLink, int32_t bActive);
    int32_t VGereIntegrite(Text pszConnection, Text pszSecond, IVXDescription* piLink, int32_t nKinds, int32_t bActive);
    int32_t VGereTrigger(int32_t bActive);
    int32_t VGereREP(int32_t bActive, Text pszDirectory = nullptr, Text pszAnalysis = nullptr);
    int32_t VGereCache(int32_t nKind, int32_t nSize);
    int32_t VGereCache(int32_t nKind, Text pszFile, int32_t nSize);
    int32_t VGereCache(int32_t nKind, Text pszFile, Text pszItem, int32_t nSize);
    int32_t VVerifieStructure(int32_t nMode);
    int32_t VVerifieStructure(Text pszFile, int32_t nMode);
    int32_t VVersion(Text pszFile = nullptr);
    int32_t VPasse(Text pszFile, Text pszPassword = nullptr);
    CAny VInfoFichier(Text pszFile, int32_t nFlags);
    CAny VInfoFichier(Text pszConnection, Text pszPath, int32_t nFlags);
    int32_t VAjouteLiaison(Text pszConnection, IVXDescription* piLink);
    int32_t VAjouteLiaison(Text pszConnection, Text pszSecond, IVXDescription* piLink);
    int32_t VAjouteLiaison(Text pszConnection, Text pszLink);
    int32_t VAjouteLiaison(Text pszConnection, Text pszSecond, Text pszLink);
    int32_t VSupprimeLiaison(Text pszConnection, IVXDescription* piLink);
    int32_t VSupprimeLiaison(Text pszConnection, Text pszSecond, IVXDescription* piLink);
    int32_t VSupprimeLiaison(Text pszConnection, Text pszLink);
    int32_t VSupprimeLiaison(Text pszConnection, Text pszSecond, Text pszLink);
    int32_t VSauveParametre(Text pszName, const CAny* pclValue);
    int32_t VSauveParametre(Text pszConnection, Text pszName, const CAny* pclValue);
    CAny VChargeParametre(Text pszName, const CAny* pclDefault = nullptr);
    CAny VChargeParametre(Text pszConnection, Text pszName, const CAny* pclDefault);
    int32_t VSupprimeParametre(Text pszName);
    int32_t VSupprimeParametre(Text pszConnection, Text pszName);
    CKLDSTR VListeParametre();
    CKLDSTR VListeParametre(Text pszConnection);

    // Journals, and whole files.
    int32_t VGereJournal(int32_t bActive);
    int32_t VGereJournal(Text pszFile, int32_t bActive);
    int32_t VJournalStop(Text pszFile);
    int32_t VJournalRedemarre(Text pszFile);
    int32_t VJournalInfo(Text pszInfo = nullptr);
    int32_t VJournalInfo(Text pszFile, Text pszInfo);
    int32_t VJournalRecree(Text pszFile, int32_t nKinds = 0);
    int32_t VChangeRepJnl(Text pszDirectory);
    int32_t VChangeRepJnl(Text pszFile, Text pszJournalDir, Text pszOperationDir = nullptr, int32_t nOption = 0);
    int32_t VChangeRepJnl(Text pszFile, Text pszJournalDir, Text pszOperationDir, Text pszBackupDir);
    int32_t VRegenereFichier(Text pszJournal, int32_t nOptions, Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, int32_t nOptions, Text pszDirectory, Window hGauge = {},
                             Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, Text pszStart, int32_t nOptions, Window hGauge = {},
                             Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, Text pszStart, int32_t nOptions, Text pszDirectory, Window hGauge = {},
                             Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, Text pszStart = nullptr, Text pszEnd = nullptr, int32_t nOptions = 0,
                             Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions, Text pszDirectory,
                             Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions, Text pszPassword,
                             Text pszDirectory, Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions = 0,
                             Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions,
                             Text pszPassword, Window hGauge = {}, Window hSecondGauge = {});
    int32_t VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions,
                             Text pszPassword, Text pszDirectory, Window hGauge = {}, Window hSecondGauge = {});
    int32_t VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                          int32_t nOptions = 0, Window hGauge = {});
    int32_t VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                          Window hGauge);
    int32_t VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                          int32_t nOptions, Window hGauge, Text pszPassword);
    int32_t VSupprimeFichier(Text pszConnection, Text pszFile);
    int32_t VSupprimeFichier(Text pszConnection, Text pszFile, int32_t nOptions);
    CKLDSTR VInfoBlocage(Text pszFileOrConnection, Text pszFile = nullptr, int64_t llRecord = -1);
    CKLDSTR VInfoBlocage(Text pszFile, int64_t llRecord);
    int32_t VSynchroniseFichier(Text pszFile);

    // Queries and filters.
    int32_t VExecuteRequeteSQL(Text pszQuery);
    int32_t VExecuteRequeteSQL(Text pszQuery, STManipAUB stSql);
    int32_t VExecuteRequeteSQL(Text pszQuery, int32_t nMode, STManipAUB stSql);
    int32_t VExecuteRequeteSQL(Text pszQuery, Text pszConnection, STManipAUB stSql);
    int32_t VExecuteRequeteSQL(Text pszQuery, Text pszConnection, int32_t nMode, STManipAUB stSql);
    int32_t VPrepareRequeteSQL(Text pszQuery, Text pszConnection, Text pszSql);
    int32_t VPrepareRequeteSQL(Text pszQuery, Text pszConnection, int32_t nMode, Text pszSql);
    int32_t VExecuteRequete(Text pszQuery, Text pszConnection = nullptr);
    int32_t VExecuteRequete(Text pszQuery, int32_t nOptions);
    int32_t VExecuteRequete(Text pszQuery, Text pszConnection, int32_t nOptions);
    CKLDSTR VFiltre(Text pszFile, STManipAUB stCondition);
    CKLDSTR VFiltre(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax = nullptr);
    CKLDSTR VFiltre(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax, STManipAUB stCondition);
    CKLDSTR VFiltre(Text pszFile, Text pszItem, STTabAny stValues);
    CKLDSTR VFiltre(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax);
    CKLDSTR VFiltre(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax, STManipAUB stCondition);
    // These three read all their values through the machine, the declared one included.
    CKLDSTR VFiltreCommencePar(Text pszFile, Text pszItem, const CAny*);
    CKLDSTR VFiltreComprisEntre(Text pszFile, Text pszItem, const CAny*);
    CKLDSTR VFiltreIdentique(Text pszFile, Text pszItem, const CAny*);
    int32_t VActiveFiltre(Text pszFile = nullptr);
    int32_t VDesactiveFiltre(Text pszFile = nullptr);
    int32_t VActiveFiltreAuto(Text pszFile, Text pszLinkedFile = nullptr);
    int32_t VDesactiveFiltreAuto(Text pszFile, Text pszLinkedFile = nullptr);

    // Views.
    int32_t VCreeVue(Text pszView, Text pszSource, int32_t nOptions, int32_t nPageSize = 0);
    int32_t VCreeVue(Text pszView, Text pszSource, Text pszItems, int32_t nOptions, int32_t nPageSize = 0);
    int32_t VCreeVue(Text pszView, Text pszSource, Text pszItems = "*", Text pszSort = nullptr, int32_t nOptions = 0,
                     int32_t nPageSize = 0);
    int32_t VCreeVue(Text pszView, Text pszSource, Text pszItems, Text pszSort, STManipAUB stCondition,
                     int32_t nOptions = 0, int32_t nPageSize = 0);
    int32_t VCreeVue_55(Text pszSource, Text pszItems = "*", Text pszSort = nullptr, Text pszCondition = nullptr,
                        int32_t nOptions = 0, int32_t nPageSize = 0);
    int32_t VCreeVue_55(int32_t nView1, int32_t nView2, int32_t nOptions, Text pszItem = nullptr);
    int32_t VFusionneVue(Text pszView, Text pszSource1, Text pszSource2, int32_t nOperation, Text pszItem1,
                         Text pszItem2 = nullptr, int32_t nOptions = 0, int32_t nPageSize = 0);
    int32_t VTrieVue(Text pszView = nullptr, Text pszSort = nullptr);
    int32_t VTrieVue(Text pszView, int32_t nItem, int32_t bAscending = 1);
    int32_t VDetruitVue(Text pszView = nullptr);
    int32_t VExecuteVue(Text pszView = nullptr);
    int32_t VExecuteVue(Text pszView, STManipAUB stCondition);
    int32_t VVueVersFichier(Text pszView);

    // Items by rank, records as text, and statistics.
    void VVersRubrique(Text pszFile, int32_t nRank, const CAny* pclValue);
    void VVersRubrique(Text pszFile, int32_t nRank, int32_t nIndex, const CAny* pclValue);
    void VVersRubrique(Text pszFile, int32_t nRank, Text pszSeparator, const CAny* pclValue);
    CAny VRecupereRubrique(Text pszFile, int32_t nRank, int32_t nIndex = -1);
    CAny VRecupereRubrique(Text pszFile, int32_t nRank, Text pszSeparator);
    /// Hands the record to the machine itself, since its type depends on the flags.
    void VRecupereEnregistrement(Text pszFile = nullptr, Text pszSeparator = nullptr,
                                 Text pszElementSeparator = nullptr, int32_t nFlags = 0);
    CKLDSTR VEnregistrementVersXML(Text pszFile = nullptr, Text pszItems = "*");
    int32_t VStatCalcule(Text pszFile = nullptr, Text pszItem = "*");
    CKLDSTR VStatDate(Text pszFile = nullptr, Text pszItem = nullptr);
    CKLDSTR VStatHeure(Text pszFile = nullptr, Text pszItem = nullptr);
    int64_t VStatNbDoublon(Text pszFile = nullptr, Text pszItem = nullptr);
    int64_t VStatNbEnr(Text pszFile = nullptr, Text pszItem = nullptr);
    int64_t VStatNbEnrIntervalle(const CAny* pclMin, const CAny* pclMax);
    int64_t VStatNbEnrIntervalle(Text pszFile, const CAny* pclMin, const CAny* pclMax);
    int64_t VStatNbEnrIntervalle(Text pszFile, Text pszItem, const CAny* pclMin, const CAny* pclMax);
    int64_t VStatNbEnrIntervalle(STTabAny stMin, STTabAny stMax);
    int64_t VStatNbEnrIntervalle(Text pszFile, STTabAny stMin, STTabAny stMax);
    int64_t VStatNbEnrIntervalle(Text pszFile, Text pszItem, STTabAny stMin, STTabAny stMax);
    CKLDSTR VRepTravailServeur();
    int32_t VPurgeRepTravail();

    // Lists and descriptions.
    CKLDSTR VListeAnalyse(Text pszDirectory, Text pszSeparator = nullptr);
    CKLDSTR VListeFichier(int32_t nOptions = nNormalList);
    CKLDSTR VListeFichier(Text pszName, int32_t nOptions);
    CKLDSTR VListeFichier(Text pszName, Text pszPassword = nullptr, int32_t nOptions = nNormalList);
    CKLDSTR VListeFichier(Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                          int32_t nAccess = nReadWrite, int32_t nOptions = nTableList);
    CKLDSTR VListeRubrique(Text pszFile, int32_t nOptions = nNormalList);
    CKLDSTR VListeRubrique(Text pszFile, Text pszAnalysis, int32_t nOptions);
    CKLDSTR VListeRubrique(Text pszFile, Text pszAnalysis, Text pszPassword = nullptr, int32_t nOptions = nNormalList);
    CKLDSTR VListeCle(Text pszFile, int32_t nOptions = nNormalList);
    CKLDSTR VListeCle(Text pszFile, Text pszAnalysis, int32_t nOptions);
    CKLDSTR VListeCle(Text pszFile, Text pszAnalysis, Text pszPassword = nullptr, int32_t nOptions = nNormalList);
    CKLDSTR VListeIndexFullText(Text pszFile, int32_t nOptions);
    CKLDSTR VListeIndexFullText(Text pszFile, Text pszAnalysis, int32_t nOptions);
    CKLDSTR VListeIndexFullText(Text pszFile, Text pszAnalysis, Text pszPassword, int32_t nOptions);
    CKLDSTR VListeLiaison(int32_t nOptions);
    CKLDSTR VListeLiaison(Text pszFile, int32_t nOptions);
    CKLDSTR VListeLiaison(Text pszFile, Text pszAnalysis, int32_t nOptions);
    CKLDSTR VListeLiaison(Text pszFile = nullptr, Text pszAnalysis = nullptr, Text pszPassword = nullptr,
                          int32_t nOptions = nNormalList);
    CKLDSTR VListeTrigger(int32_t nOptions);
    CKLDSTR VListeTrigger(Text pszFile, int32_t nOptions);
    CKLDSTR VListeTrigger(Text pszFile, Text pszAnalysis, int32_t nOptions);
    CKLDSTR VListeTrigger(Text pszFile = nullptr, Text pszAnalysis = nullptr, Text pszPassword = nullptr,
                          int32_t nOptions = nNormalList);
    CKLDSTR VListeREP(int32_t nOptions);
    CKLDSTR VListeREP(Text pszName, int32_t nOptions);
    CKLDSTR VListeREP(Text pszName, Text pszLogicalFilter, int32_t nOptions);
    CKLDSTR VListeREP(Text pszName = nullptr, Text pszLogicalFilter = nullptr, Text pszFileFilter = nullptr,
                      int32_t nOptions = 0);
    CKLDSTR VListeConnexion(int32_t nOptions = nNormalList);
    CKLDSTR VListeProvider();
    CKLDSTR VListeParamRequete(Text pszQuery);
    CKLDSTR VInfoRubrique(Text pszFile, Text pszItem);
    CKLDSTR VInfoRubrique(Text pszFile, int32_t nItem);
    int32_t VDecritFichier(IVXDescription* piFile);
    int32_t VDecritRubrique(IVXDescription* piFile, IVXDescription* piItem);
    int32_t VDecritIndex(IVXDescription* piFile, CFTDesc* pclIndex);
    int32_t VDecritLiaison(IVXDescription* piLink);
    int32_t VOptimise(Text pszFile = nullptr, Text pszItem = "*");
    int32_t VOptimiseRequete(Text pszQuery);

    // The SQL commands.
    void bSQLAssocie(Text pszQuery);
    int32_t bSQLAvance(Text pszQuery);
    int32_t bSQLBloque(Text pszQueryOrTable, Text pszCondition = nullptr);
    int32_t bSQLChangeConnexion(int32_t nConnection);
    CKLDSTR bSQLCol(Text pszQuery, int32_t nColumn);
    int32_t bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase = nullptr,
                         Text pszType = nullptr, Text pszProvider = nullptr);
    int32_t bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, Text pszDatabase, Text pszType,
                         Text pszProvider, Text pszExtendedInfo);
    int32_t bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, int32_t, Text pszType = nullptr,
                         Text pszProvider = nullptr);
    int32_t bSQLConnecte(Text pszSource, Text pszUser, Text pszPassword, int32_t, Text pszType, Text pszProvider,
                         Text pszExtendedInfo);
    int32_t bSQLDeconnecte();
    void bSQLDernier(Text pszQuery);
    int32_t bSQLExec(Text pszSql, Text pszQuery);
    int32_t bSQLExecRZR(Text pszQuery);
    int32_t bSQLFerme(Text pszQuery);
    CKLDSTR bSQLFormatColonne();
    CKLDSTR bSQLFormatColonne(Text pszConnection, int32_t nOptions = 0);
    void bSQLInfoGene(Text pszQuery = nullptr);
    CKLDSTR bSQLListeTables(int32_t bFirstFlag = 1, int32_t bSecondFlag = 0);
    CKLDSTR bSQLLitCol(Text pszQuery, int32_t nColumn);
    /// The machine takes over the reference.
    CKLMemoImage* bSQLLitMemo(Text pszQuery, int32_t nColumn);
    CKLDSTR bSQLLitMemoTexte(Text pszQuery, int32_t nColumn);
    int32_t bSQLModifie(Text pszQuery, int32_t nColumn, Text pszValue);
    void bSQLPositionne(Text pszQuery, int32_t nRow);
    void bSQLPrecedent(Text pszQuery);
    void bSQLPremier(Text pszQuery);
    void bSQLPremier(int32_t nRow, Text pszQuery);
    int32_t bSQLReqExiste(Text pszQuery);
    void bSQLSuivant(Text pszQuery);
    int32_t bSQLTransaction(int32_t nOperation, Text pszConnection = nullptr);
    CKLDSTR SQLListeSource(Text pszType = nullptr, Text pszProvider = nullptr);
    CKLDSTR SQLColonne(int32_t nConnection, Text pszTable, int32_t bDetailed = 1);
    CKLDSTR SQLColonne(Text pszQuery, int32_t bDetailed = 0);

    // Servers: databases, users and clients.
    CKLDSTR VListeBaseDeDonnees(Text pszConnection);
    CKLDSTR VListeBaseDeDonnees(Text pszConnection, int32_t nOptions);
    int32_t VSupprimeBaseDeDonnees(Text pszConnection, Text pszDatabase);
    int32_t VSupprimeBaseDeDonnees(Text pszConnection, Text pszDatabase, int32_t nOptions);
    int32_t VSupprimeBaseDeDonnees(Text pszConnection, int32_t nOptions);
    int32_t VInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase);
    int32_t VFinInterditAccesBaseDeDonnees(Text pszConnection, Text pszDatabase);
    int32_t VAjouteUtilisateur(Text pszConnection);
    int32_t VInfoUtilisateur(Text pszConnection, Text pszUser);
    int32_t VSupprimeUtilisateur(Text pszConnection, Text pszUser);
    int32_t VModifieUtilisateur(Text pszConnection, Text pszUser);
    CKLDSTR VListeUtilisateur(Text pszConnection);
    int32_t VRAZUtilisateur();
    int32_t VAjouteGroupe(Text pszConnection);
    int32_t VInfoGroupe(Text pszConnection, Text pszGroup);
    int32_t VSupprimeGroupe(Text pszConnection, Text pszGroup);
    int32_t VModifieGroupe(Text pszConnection, Text pszGroup);
    CKLDSTR VListeGroupe(Text pszConnection);
    int32_t VRAZGroupe();
    CKLDSTR VListeUtilisateurConnecte(Text pszName, Text pszDatabase, Text pszFile);
    int32_t VMessageClient(Text pszConnection, Text pszMessage, int32_t nValue);
    int32_t VDeconnecteClient(Text pszConnection, Text pszMessage, int32_t nValue);
    int32_t VSurAppelServeur(int32_t nKind, Text pszProcedure = nullptr);
    int32_t VRAZClient();

    // Servers: state, settings, rights and properties.
    int32_t VArreteServeur(Text pszConnection);
    int32_t VDemarreServeur(Text pszHost, Text pszServer);
    int32_t VEtatServeur(Text pszHost, Text pszServer);
    CKLDSTR VInfoServeur(Text pszConnection, int32_t nOptions);
    int64_t VDebitConnexion(Text pszConnection);
    CKLDSTR VGereServeur(Text pszConnection, int32_t nSetting, const CAny* pclValue = nullptr);
    CKLBIN VInfoPerformance(Text pszConnection, Text pszStart, Text pszEnd);
    CKLDSTR VInfoLog(Text pszConnection, int32_t nOptions);
    int32_t VRecupereLog(Text pszConnection, Text pszStart, Text pszEnd, Text pszDestination);
    int32_t VPriorite(Text pszConnection);
    int32_t VPriorite(Text pszConnection, int32_t nPriority);
    int32_t VPrioriteClient(Text pszConnection, int32_t nPriority);
    int32_t VModifieDroitServeur(Text pszConnection, Text pszUser, Text pszRights, Text pszValues);
    int32_t VModifieDroitBaseDeDonnees(Text pszConnection, Text pszUser, Text pszRights, Text pszValues,
                                       Text pszDatabase);
    int32_t VModifieDroitFichier(Text pszConnection, Text pszUser, Text pszRights, Text pszValues, Text pszDatabase,
                                 Text pszFile);
    CKLDSTR VInfoDroitServeur(Text pszConnection, Text pszUser, Text pszRights, int32_t nMode);
    CKLDSTR VInfoDroitBaseDeDonnees(Text pszConnection, Text pszUser, Text pszRights, Text pszDatabase, int32_t nMode);
    CKLDSTR VInfoDroitFichier(Text pszConnection, Text pszUser, Text pszRights, Text pszDatabase, Text pszFile,
                              int32_t nMode);
    CKLDSTR VInfoProprieteServeur(Text pszConnection, Text pszProperty);
    CKLDSTR VInfoProprieteBaseDeDonnees(Text pszConnection, Text pszProperty, Text pszDatabase);
    CKLDSTR VInfoProprieteFichier(Text pszConnection, Text pszProperty, Text pszDatabase, Text pszFile);
    int32_t VModifieProprieteServeur(Text pszConnection, Text pszProperty, Text pszValue);
    int32_t VModifieProprieteBaseDeDonnees(Text pszConnection, Text pszProperty, Text pszValue, Text pszDatabase);
    int32_t VModifieProprieteFichier(Text pszConnection, Text pszProperty, Text pszValue, Text pszDatabase,
                                     Text pszFile);

    // Servers: stored elements, triggers and history.
    CAny VExecuteProcedure(Text pszConnection, Text pszProcedure);
    int32_t VMiseAJourCollection(Text pszConnection, Text pszCollection, int32_t bForce);
    int32_t VMiseAJourRequete(Text pszConnection, Text pszQuery, int32_t bForce);
    int32_t VSupprimeCollection(Text pszConnection, Text pszCollection);
    int32_t VSupprimeRequete(Text pszConnection, Text pszQuery);
    CKLDSTR VListeElementStocke(Text pszConnection, int32_t nOptions);
    int32_t VDecritTriggerServeur(CKLDSTR sTrigger, CKLDSTR sProcedure, int32_t nKind, CKLDSTR sFiles,
                                  CKLDSTR sCommands);
    int32_t VDecritTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sProcedure, int32_t nKind,
                                  CKLDSTR sFiles, CKLDSTR sCommands);
    // The table manager shifts the arguments of these three when the first one names no connection.
    int32_t VActiveTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles);
    int32_t VDesactiveTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles);
    int32_t VDetruitTriggerServeur(CKLDSTR sConnection, CKLDSTR sTrigger, CKLDSTR sFiles);
    CKLDSTR VListeTriggerServeur(CKLDSTR sConnection, CKLDSTR sFiles);
    CKLDSTR VDerniereModification(Text pszFile, int64_t llRecord, Text pszItems, int32_t nOptions = 0);
    CKLDSTR VDerniereModification(Text pszFile, int64_t llRecord, Text pszItems, int32_t nOptions,
                                  Text pszFieldSeparator, Text pszLineSeparator = nullptr);
    CKLDSTR VDerniereModification(Text pszFile, Text pszKey, const CAny* pclValue, Text pszItems, int32_t nOptions = 0);
    CKLDSTR VDerniereModification(Text pszFile, Text pszKey, const CAny* pclValue, Text pszItems, int32_t nOptions,
                                  Text pszFieldSeparator, Text pszLineSeparator = nullptr);

    // Servers: backups and scheduled tasks.
    int32_t VSauvegarde(Text pszConnection, Text pszSource, Text pszDestination, int32_t bWithIndex,
                        Text pszDescription, HWND hGauge);
    int32_t VSauvegarde(Text pszConnection, CBackupDesc* pclBackup);
    int32_t VAnnuleSauvegarde(Text pszConnection, int32_t nBackup);
    CKLDSTR VInfoSauvegarde(Text pszConnection, int32_t nBackup = 0);
    int32_t VSupprimeSauvegarde(Text pszConnection, int32_t nBackup);
    int32_t VRestaureSauvegarde(Text pszConnection, int32_t nBackup, Window hGauge = {});
    int32_t VRestaureSauvegarde(Text pszConnection, Text pszBackup, Window hGauge = {});
    int32_t VRestaureSauvegarde(Text pszConnection, int32_t nBackup, Text pszSource, Text pszDestination,
                                Window hGauge = {});
    int32_t VRestaureSauvegarde(Text pszConnection, Text pszBackup, Text pszSource, Text pszDestination,
                                Window hGauge = {});
    int32_t VAjouteTache(Text pszConnection, Text pszProcedure);
    int32_t VAjouteTache(Text pszConnection, CKLTask* pclTask);
    int32_t VModifieTache(Text pszConnection, int32_t nTask, CKLTask* pclTask);
    /// The machine takes over the reference; null on failure.
    CKLTask* VInfoTache(Text pszConnection, int32_t nTask);
    CKLDSTR VListeTache(Text pszConnection);
    int32_t VSupprimeTache(Text pszConnection, int32_t nTask);
    int32_t VActiveTache(Text pszConnection, int32_t nTask);
    int32_t VActiveTache(Text pszConnection, int32_t nTask, int32_t bActive);

private:
    // What an overload supplies for an argument that it lacks.
    static constexpr int32_t nNoOption = 0x80;
    static constexpr int32_t nCurrentError = 2000;
    static constexpr int32_t nFullErrorText = 1081;
    static constexpr int32_t nAutomaticAccess = 2;
    static constexpr int32_t nReadWrite = 3;
    static constexpr int32_t nDirectMethod = 1020;
    static constexpr int32_t nActiveRecords = 1;
    static constexpr int32_t nBinaryMemo = 23;
    static constexpr int32_t nDefaultRestore = 4;
    static constexpr int32_t nMediumPrecision = 1041;
    static constexpr int32_t nNormalReindex = 4;
    static constexpr int32_t nNormalImport = 0x400;
    static constexpr int32_t nNormalExport = 2;
    static constexpr int32_t nDefaultCopy = 0x1000;
    static constexpr int32_t nNormalList = 0x100;
    static constexpr int32_t nTableList = 0x200;
    static constexpr char szImportSeparators[] = ",\x7F\"\x7F\r\n";

    /// Null when the running thread has no context.
    CContext* __pclGetContext();
    /// Copies the context's error, if it holds one, into the component's.
    void __CoordinateError();
    /// Copies a text that the context returned, and gives it back.
    static CKLDSTR __sTakeText(CContext& clContext, char* pszText);

    /// The shape of every command: `fnOperation(context)` answers false on failure, which is then relayed. An error
    /// that an operation throws is relayed the same way: nothing may unwind into the machine.
    template <class TOperation>
    bool __bRun(TOperation fnOperation) {
        CContext* pclContext = __pclGetContext();
        if (!pclContext) return false;
        try {
            if (fnOperation(*pclContext)) return true;
        } catch (const CXError& clError) {
            RaiseErrorCopy(&clError);
            return false;
        }
        __CoordinateError();
        return false;
    }

    /// For `fnOperation(context, &value)`: what the value holds afterwards, whether or not the operation succeeded.
    template <class TValue, class TOperation>
    TValue __RunForValue(TValue value, TOperation fnOperation) {
        __bRun([&](CContext& clContext) { return fnOperation(clContext, &value); });
        return value;
    }

    /// For `fnOperation(context, &text)`: the text, or an empty one on failure.
    template <class TOperation>
    CKLDSTR __sRunForText(TOperation fnOperation) {
        CKLDSTR sResult;
        __bRun([&](CContext& clContext) {
            char* pszText = nullptr;
            const bool bSuccess = fnOperation(clContext, &pszText);
            CKLDSTR sText = __sTakeText(clContext, pszText);
            if (bSuccess) sResult = std::move(sText);
            return bSuccess;
        });
        return sResult;
    }

    // The same three for an operation that has no overloads, and its result first. Each argument is cast to the type of
    // its parameter: a number to an enumeration, a description to its kind.
    template <class... Params, class... Args>
    bool __bCall(bool (CContext::*pfnOperation)(Params...), Args&&... args) {
        return __bRun([&](CContext& clContext) { return (clContext.*pfnOperation)(static_cast<Params>(args)...); });
    }
    template <class TInitial, class TValue, class... Params, class... Args>
    TValue __CallForValue(TInitial initial, bool (CContext::*pfnOperation)(TValue*, Params...), Args&&... args) {
        auto value = static_cast<TValue>(initial);
        __bCall(pfnOperation, &value, args...);
        return value;
    }
    template <class... Params, class... Args>
    CKLDSTR __sCallForText(bool (CContext::*pfnOperation)(char**, Params...), Args&&... args) {
        return __sRunForText([&](CContext& clContext, char** ppszText) {
            return (clContext.*pfnOperation)(ppszText, static_cast<Params>(args)...);
        });
    }

    /// For `fnOperation(context, &value)`: the value, or the empty one on failure.
    template <class TOperation>
    CAny __clRunForAny(TOperation fnOperation) {
        CAny clResult;
        if (!__bRun([&](CContext& clContext) { return fnOperation(clContext, &clResult); })) clResult.Vide();
        return clResult;
    }

    /// For `fnOperation(context, count, &values)`, with the arguments from number `nFirst` on.
    template <class TOperation>
    bool __bRunWithArguments(int32_t nFirst, TOperation fnOperation) {
        if (!__pclGetContext()) return false;
        std::optional<std::vector<CAny>> aclValues = __ReadArguments(nFirst);
        if (!aclValues) return false;
        CAny* pclValues = aclValues->data();
        const auto nValues = static_cast<uint32_t>(aclValues->size());
        return __bRun([&](CContext& clContext) { return fnOperation(clContext, nValues, &pclValues); });
    }

    /// The gauge of an overload, for the time of the call that it is an argument of.
    class CGauge {
    public:
        explicit CGauge(Window hWindow) {
            if (hWindow) m_clGauge.emplace(*hWindow, 0, 100, 1.0);
        }
        operator IGaugeControl*() { return m_clGauge ? &*m_clGauge : nullptr; }

    private:
        std::optional<CGaugeControl> m_clGauge;
    };

    /// Builds the value of a key from those of its components.
    bool __bBuildKey(CAny* pclKey, Text pszFile, Text pszItem, STTabAny stValues);
    CKLBIN __klbinVConstruitValCle(Text pszFile, Text pszItem, int32_t nFlags);
    template <class TValue, class TArgument>
    bool __bConvert(CKLDSTR* psResult, uint32_t dwSize, bool (CContext::*pfnConvert)(void*, TValue), TArgument value);
    bool __bVExecuteRequete(Text pszQuery, Text pszConnection, int32_t nOptions, int32_t nFirstParameter);
    CKLDSTR __kldstrVFiltreXXX(Text pszFile, Text pszItem, _eVFILTERMODE eMode);
    bool __bActOnClients(Text pszConnection, uint32_t dwAction, Text pszMessage, int32_t nValue);

    /// `pszText`, or null when the program passed Null as that argument.
    Text __pszUnlessNull(int32_t nArgument, Text pszText) {
        return nArgument <= wGetNbParam() && bParamNull(nArgument) ? nullptr : pszText;
    }

    /// The arguments from number `nFirst` on; nothing when the machine fails to give one, and has set the error.
    std::optional<std::vector<CAny>> __ReadArguments(int32_t nFirst);
    /// The same as variables, each with a reference. With `bOrValues`, an argument need not be a variable.
    std::optional<std::vector<IKLVariable*>> __ReadVariables(int32_t nFirst, bool bOrValues);
    static void __ReleaseVariables(const std::vector<IKLVariable*>& apiVariables);
};
