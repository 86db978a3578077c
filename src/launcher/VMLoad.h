// The launcher's calls to the machine (host/LauncherEntries.h says what each means). Every one does nothing and
// answers 0 or false while no machine is bound, or when the machine lacks the entry.
#pragma once

#include "host/LauncherEntries.h"

/// Binds the entries of a loaded machine library. Always true.
bool bInitVM(void* hMachine);
/// Ends the bound machine and forgets its entries.
void TermVM(bool bUnload);

bool bRunExec(eMODEVM eMode, const char* pszProject, const char* pszCommandLine, int* pnResult);
bool bRunService(const char* pszProject, const char* pszCommandLine, PFNStopService pfStop);
bool bTermService();
bool bRunTest(eMODEVM eMode, const char* pszName);

bool bDonneRZL(const char* pszName, int64_t llOffset);
void DonneRepVX(const char* pszDirectory);
void DonneRepGPU(const char* pszDirectory, const char* pszDirectory2);
void DonneFinInit(PFNFinInit pfCallback, void* pArgument);
void InitGoRequete(void* pArgument);

bool bListeDLL(CSimpleBuffer* pclList, const char* pszName);
bool bListeRZL(CSimpleBuffer* pclList, const char* pszName);
bool bListeDLLCorvin(CSimpleBuffer* pclList, const char* pszDirectory, const char* pszName);
void* piInitDLL(const char* pszName);

void SetLangueInterne(int32_t nLanguage);
void SetVersionActive(int32_t nVersion);
void SetModeExecution(int32_t nMode);
void SetInfoLDAP(void* pInformation);
void DonneHistoConnexion(void* pHistory);
uint32_t dwGetInformationVM(int32_t nFact);
