// Reindexing, import and export, journals, and whole files.
#include "commands/ComposanteVardex.h"
#include "context/Context.h"

namespace {

// What a command answers when the context has given no status.
constexpr int32_t nReindexFailed = 7;
constexpr int32_t nNotVerified = 2;
constexpr int32_t nImportFailed = 2;
constexpr int32_t nCopyFailed = 7;

}  // namespace

int32_t CComposanteVardex::VReindexe(Text pszFile, int32_t nMode, Window hGauge) {
    return VReindexe(pszFile, nullptr, nullptr, nMode, hGauge);
}

int32_t CComposanteVardex::VReindexe(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode,
                                     Window hGauge) {
    return __bCall(&CContext::bVReindexe, pszFile, pszDirectory, pszPhysicalName, nMode, CGauge(hGauge));
}

int32_t CComposanteVardex::VReindexe(Text pszFile, int32_t nMode, Window hGauge, int32_t nFillRate) {
    return VReindexe(pszFile, nullptr, nullptr, nMode, hGauge, nFillRate);
}

int32_t CComposanteVardex::VReindexe(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode,
                                     Window hGauge, int32_t nFillRate) {
    return __bCall(&CContext::bVReindexeEx, pszFile, pszDirectory, pszPhysicalName, nMode, CGauge(hGauge), nFillRate);
}

int32_t CComposanteVardex::VReindexe_55(Text pszFile, Text pszDirectory, Text pszPhysicalName, int32_t nMode,
                                        Window hGauge) {
    return __CallForValue(nReindexFailed, &CContext::bVReindexe_55, pszFile, pszDirectory, pszPhysicalName, nMode,
                          CGauge(hGauge));
}

int32_t CComposanteVardex::VReindexationEnCours(Text pszFile, Window hGauge) {
    return __CallForValue(0, &CContext::bVReindexationEnCours, pszFile, CGauge(hGauge));
}

int32_t CComposanteVardex::VVerifieIndex(Text pszFile, Text pszItem, Window hGauge) {
    return __CallForValue(nNotVerified, &CContext::bVVerifieIndex, pszFile, pszItem, CGauge(hGauge));
}

int32_t CComposanteVardex::VVerifieIndex(Text pszFile, Window hGauge) {
    return VVerifieIndex(pszFile, "*", hGauge);
}

int32_t CComposanteVardex::VImporteTexte(Text pszFile, Text pszPath, int32_t nOptions, Window hGauge) {
    return VImporteTexte(pszFile, pszPath, "*", nOptions, hGauge);
}

int32_t CComposanteVardex::VImporteTexte(Text pszFile, Text pszPath, Text pszItems, int32_t nOptions, Window hGauge) {
    return VImporteTexte(pszFile, pszPath, pszItems, szImportSeparators, nOptions, hGauge);
}

int32_t CComposanteVardex::VImporteTexte(Text pszFile, Text pszPath, Text pszItems, Text pszSeparators,
                                         int32_t nOptions, Window hGauge) {
    return __bCall(&CContext::bVImporteTexte, pszFile, pszPath, pszItems, pszSeparators, nOptions, CGauge(hGauge));
}

int32_t CComposanteVardex::VImporteTexte_55(Text pszFile, Text pszPath, Text pszItems, Text pszSeparators,
                                            int32_t nOptions, Window hGauge) {
    return __CallForValue(nImportFailed, &CContext::bVImporteTexte_55, pszFile, pszPath, pszItems, pszSeparators,
                          nOptions, CGauge(hGauge));
}

int32_t CComposanteVardex::VExporteXML(Text pszFile, int32_t nOptions, Window hGauge) {
    return VExporteXML(pszFile, nullptr, nOptions, hGauge);
}

int32_t CComposanteVardex::VExporteXML(Text pszFile, Text pszPath, int32_t nOptions, Window hGauge) {
    return VExporteXML(pszFile, pszPath, "*", nOptions, hGauge);
}

int32_t CComposanteVardex::VExporteXML(Text pszFile, Text pszPath, Text pszItems, int32_t nOptions, Window hGauge) {
    return __bCall(&CContext::bVExporteXML, pszFile, pszPath, pszItems, nOptions, CGauge(hGauge));
}

int32_t CComposanteVardex::VCopieEnreg(Text pszTarget, Text pszSource, int32_t nOptions) {
    return VCopieEnreg(pszTarget, pszSource, nullptr, nullptr, nOptions);
}

int32_t CComposanteVardex::VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, int32_t nOptions) {
    return VCopieEnreg(pszTarget, pszSource, pszItems, nullptr, nOptions);
}

int32_t CComposanteVardex::VCopieEnreg(Text pszTarget, Text pszSource, Text pszItems, Text pszOtherItems,
                                       int32_t nOptions) {
    return __bCall(&CContext::bVCopieEnreg, pszTarget, pszSource, pszItems, pszOtherItems, nOptions);
}

int32_t CComposanteVardex::VCopieEnreg_55(Text pszTarget, Text pszSource, int32_t bFlag) {
    return __CallForValue(nCopyFailed, &CContext::bVCopieEnreg_55, pszTarget, pszSource, bFlag);
}

int32_t CComposanteVardex::VGereJournal(int32_t bActive) {
    return VGereJournal("*", bActive);
}

int32_t CComposanteVardex::VGereJournal(Text pszFile, int32_t bActive) {
    return __CallForValue(1, &CContext::bVGereJournal, bActive, pszFile);
}

int32_t CComposanteVardex::VJournalStop(Text pszFile) {
    return VGereJournal(pszFile, 0);
}

int32_t CComposanteVardex::VJournalRedemarre(Text pszFile) {
    return VGereJournal(pszFile, 1);
}

int32_t CComposanteVardex::VJournalInfo(Text pszInfo) {
    return __bCall(&CContext::bVJournalInfo, pszInfo);
}

int32_t CComposanteVardex::VJournalInfo(Text pszFile, Text pszInfo) {
    return __bCall(&CContext::bVJournalInfoEx, pszFile, pszInfo);
}

int32_t CComposanteVardex::VJournalRecree(Text pszFile, int32_t nKinds) {
    return __bCall(&CContext::bVJournalRecree, pszFile, nKinds);
}

int32_t CComposanteVardex::VChangeRepJnl(Text pszDirectory) {
    return __bCall(&CContext::bVChangeRepJournal, pszDirectory, 0);
}

int32_t CComposanteVardex::VChangeRepJnl(Text pszFile, Text pszJournalDir, Text pszOperationDir, int32_t nOption) {
    return __bCall(&CContext::bVChangeRepJournalEx, pszFile, pszJournalDir, pszOperationDir, nOption);
}

int32_t CComposanteVardex::VChangeRepJnl(Text pszFile, Text pszJournalDir, Text pszOperationDir, Text pszBackupDir) {
    return __bCall(&CContext::bVChangeRepJournalEx2, pszFile, pszJournalDir, pszOperationDir, pszBackupDir, 0);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, int32_t nOptions, Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszJournal, nullptr, nullptr, nOptions, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, int32_t nOptions, Text pszDirectory, Window hGauge,
                                            Window hSecondGauge) {
    return VRegenereFichier(pszJournal, nullptr, nullptr, nOptions, pszDirectory, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, Text pszStart, int32_t nOptions, Window hGauge,
                                            Window hSecondGauge) {
    return VRegenereFichier(pszJournal, pszStart, nullptr, nOptions, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, Text pszStart, int32_t nOptions, Text pszDirectory,
                                            Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszJournal, pszStart, nullptr, nOptions, pszDirectory, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions,
                                            Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszJournal, pszStart, pszEnd, nOptions, nullptr, nullptr, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions,
                                            Text pszDirectory, Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszJournal, pszStart, pszEnd, nOptions, nullptr, pszDirectory, hGauge, hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszJournal, Text pszStart, Text pszEnd, int32_t nOptions,
                                            Text pszPassword, Text pszDirectory, Window hGauge, Window hSecondGauge) {
    return __bCall(&CContext::bVRegenereFichier, pszJournal, pszStart, pszEnd, nOptions, pszPassword, pszDirectory,
                   CGauge(hGauge), CGauge(hSecondGauge));
}

int32_t CComposanteVardex::VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd,
                                            int32_t nOptions, Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszConnection, pszJournal, pszStart, pszEnd, nOptions, nullptr, nullptr, hGauge,
                            hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd,
                                            int32_t nOptions, Text pszPassword, Window hGauge, Window hSecondGauge) {
    return VRegenereFichier(pszConnection, pszJournal, pszStart, pszEnd, nOptions, pszPassword, nullptr, hGauge,
                            hSecondGauge);
}

int32_t CComposanteVardex::VRegenereFichier(Text pszConnection, Text pszJournal, Text pszStart, Text pszEnd,
                                            int32_t nOptions, Text pszPassword, Text pszDirectory, Window hGauge,
                                            Window hSecondGauge) {
    return __bCall(&CContext::bVRegenereFichierCS, pszConnection, pszJournal, pszStart, pszEnd, nOptions, pszPassword,
                   pszDirectory, CGauge(hGauge), CGauge(hSecondGauge));
}

int32_t CComposanteVardex::VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                                         int32_t nOptions, Window hGauge) {
    return __bCall(&CContext::bVCopieFichier, pszToConnection, pszToFile, pszFromConnection, pszFromFile, nOptions,
                   CGauge(hGauge));
}

int32_t CComposanteVardex::VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                                         Window hGauge) {
    return VCopieFichier(pszToConnection, pszToFile, pszFromConnection, pszFromFile, 0, hGauge);
}

int32_t CComposanteVardex::VCopieFichier(Text pszToConnection, Text pszToFile, Text pszFromConnection, Text pszFromFile,
                                         int32_t nOptions, Window hGauge, Text pszPassword) {
    return __bCall(&CContext::bVCopieFichier2, pszToConnection, pszToFile, pszFromConnection, pszFromFile, nOptions,
                   CGauge(hGauge), pszPassword);
}

int32_t CComposanteVardex::VSupprimeFichier(Text pszConnection, Text pszFile) {
    return __bCall(&CContext::bVSupprimeFichier, pszConnection, pszFile);
}

int32_t CComposanteVardex::VSupprimeFichier(Text pszConnection, Text pszFile, int32_t nOptions) {
    return __bCall(&CContext::bVSupprimeFichierEx, pszConnection, pszFile, nOptions);
}

CKLDSTR CComposanteVardex::VInfoBlocage(Text pszFileOrConnection, Text pszFile, int64_t llRecord) {
    return __sCallForText(&CContext::bVInfoBlocage, pszFileOrConnection, pszFile, llRecord);
}

CKLDSTR CComposanteVardex::VInfoBlocage(Text pszFile, int64_t llRecord) {
    return VInfoBlocage(pszFile, nullptr, llRecord);
}

int32_t CComposanteVardex::VSynchroniseFichier(Text) {
    return false;
}
