#include "launcher/RZExe.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "base/Compresseur.h"
#include "base/LittleEndian.h"
#include "base/SharedLibrary.h"
#include "base/SimpleBuffer.h"
#include "base/WinProcess.h"
#include "base/XError.h"
#include "launcher/ParametreExecution.h"
#include "launcher/RechercheVM.h"
#include "launcher/VMLoad.h"

namespace fs = std::filesystem;

namespace {

// These go straight to a terminal or to the system log, and so stay UTF-8.
constexpr char InvalidProgramText[] =
    "Le fichier exécutable n'est pas valide.\r\nLes informations sont erronée.\r\n"
    "Invalid program file.\r\nBad information.";
constexpr char NoMachineText[] =
    "Impossible de trouver la librairie rz140vm.so.\r\n"
    "Verifiez que les librairies nécessaires au fonctionnement de l'exécutable soient accessibles par le PATH.\r\n"
    "Unable to find rz140vm.so librairie.\r\n"
    "Check whether librairies used to operate the executable can be accessed by PATH.";

/// Set only in a launcher that is built as nothing but a service.
constexpr bool gbService = false;

}  // namespace

CRZExe::CRZExe(HINSTANCE hModule, HINSTANCE hModule2, const char* pszCommandLine)
    : m_hModule(hModule), m_hModule2(hModule2), m_clCommandLine(pszCommandLine) {
    char szPath[PATH_MAX];
    if (GetModuleFileName(hModule, szPath, sizeof szPath)) m_clProgramPath = szPath;

    STRechercheFramework& stSearch = *pstRechercheFramework();
    stSearch.hModule = hModule;
    stSearch.pstInfo = &m_stInfo;
    stSearch.bService = gbService;
    stSearch.clProgramDirectory = fs::path(m_clProgramPath.pszGet()).parent_path().c_str();
}

CRZExe::~CRZExe() {
    pstRechercheFramework()->pstInfo = nullptr;
}

bool CRZExe::bInit(int* pnExitCode) {
    m_bVMInitialised = false;
    __VerifModeDebogage();
    if (!_bChargeInfoExe(pnExitCode) || !_bCheckMonoInstance(pnExitCode) || !_bVerifMajReseau(pnExitCode)) return false;
    _InitElementIntegre();

    if (!_bInitFramework() || !_bInitRZL()) {
        *pnExitCode = nExitFailure;
        bTerm();
        return false;
    }
    _InitParamVX();
    SetLangueInterne(static_cast<int32_t>(m_stInfo.llNumber(_stINFOEXE::InternalLanguage)));
    SetVersionActive(static_cast<int32_t>(m_stInfo.llNumber(_stINFOEXE::ActiveVersion)));
    return true;
}

int CRZExe::nRun() {
    const std::string sProject = sGetProject();
    int nResult = 0;
    if (bRunExec(eMODEVM::Executable, sProject.c_str(), pszGetCommandLine(), &nResult)) return nResult;
    _vAfficheErreur(CTStringFormat("<%s> execution failed, return code = %d\n", sProject.c_str(), nResult).pszGet());
    return nExitFailure;
}

bool CRZExe::bTerm() {
    if (std::exchange(m_bVMInitialised, false)) TermVM(false);
    if (const PFNTermLibrary pfTermLibrary = std::exchange(m_pfTermLibrary, nullptr)) pfTermLibrary();
    bFreeLibrary(std::exchange(m_hMachine, nullptr));
    return true;
}

void CRZExe::__VerifModeDebogage() {
    ms_bModeDebogage = false;
    pstRechercheFramework()->bModeDebogage = ms_bModeDebogage;
}

bool CRZExe::s_bChargeInfoExe(HINSTANCE /*hModule*/, _stINFOEXE* pstInfo) {
    if (!pstInfo) return false;
    for (size_t n = 0; n < sizeof pstInfo->abyBytes; ++n) pstInfo->abyBytes[n] = gstInfoExe.abyBytes[n];
    return true;
}

bool CRZExe::_bChargeInfoExe(int* pnExitCode) {
    if (s_bChargeInfoExe(m_hModule, &m_stInfo)) return true;
    _vAfficheErreur(InvalidProgramText);
    *pnExitCode = nExitFailure;
    return false;
}

bool CRZExe::_bInitFramework() {
    CParametreExecution clParameters;
    clParameters.Initialise(m_clProgramPath.pszGet());
    char szMachinePath[PATH_MAX] = "";
    clParameters.nLitChaineSection("FRAMEWORK", "VMPATH", "", szMachinePath, sizeof szMachinePath);

    m_hMachine = hTrouveEtChargeVM(m_stInfo.sText(_stINFOEXE::MachineName).c_str(), szMachinePath);
    if (!m_hMachine) {
        _vAfficheErreur(NoMachineText);
        return false;
    }
    m_bVMInitialised = bInitVM(m_hMachine);

    PFNQueryProxy pfQueryProxy = nullptr;
    if (!bBindLibraryEntry(m_hMachine, "pQueryProxy", pfQueryProxy)) return false;
    auto* piMachine = static_cast<IVMLauncher*>(pfQueryProxy(nLauncherProxy));
    if (!piMachine) return false;
    piMachine->SetErrorCallback(_CallBackErreurVM, 0, 0);
    bBindLibraryEntry(m_hMachine, "TermLibrary", m_pfTermLibrary);
    return true;
}

bool CRZExe::_bInitRZL() {
    std::string sLibrary = m_stInfo.sText(_stINFOEXE::LibraryName);
    std::ranges::replace(sLibrary, '\\', '/');
    if (sLibrary.empty() || sLibrary == gszUnfilledLibrary)
        sLibrary = fs::path(m_clProgramPath.pszGet()).replace_extension(".RZL");
    return bDonneRZL(fs::path(sLibrary).filename().c_str(), m_stInfo.llNumber(_stINFOEXE::LibraryOffset));
}

void CRZExe::_InitParamVX() {
    DonneRepVX(".");
}

void CRZExe::_vAfficheErreur(const char* pszText) {
    fprintf(stderr, "%s\n", pszText);
}

int CRZExe::_CallBackErreurVM(const CXError* pclError, uintptr_t /*nParameter*/, uint32_t /*dwOptions*/) {
    if (pclError) fprintf(stderr, "%s\n", pclError->StringDump().pszGet());
    return 0;
}

bool CRZExe::bChargeBlock(int64_t llOffset, unsigned nSize, void* pOut) const {
    std::ifstream clProgram(m_clProgramPath.pszGet(), std::ios::binary);
    return clProgram.seekg(llOffset).read(static_cast<char*>(pOut), nSize).good();
}

bool CRZExe::__bDecompresseDLL(int64_t llOffset, const _stINFODLL& stLibrary, CSimpleBuffer* pclOut,
                               unsigned* pnSize) const {
    const auto dwPackedSize = LoadLE<uint32_t>(stLibrary.abyBytes + _stINFODLL::CompressedSizeOffset);
    std::error_code clError;
    const uintmax_t nProgramSize = fs::file_size(m_clProgramPath.pszGet(), clError);
    if (clError || static_cast<uintmax_t>(llOffset) > nProgramSize || dwPackedSize > nProgramSize) return false;
    CSimpleBuffer clPacked;
    clPacked.SetSize(dwPackedSize);
    if (!bChargeBlock(llOffset + int64_t{sizeof stLibrary}, dwPackedSize, clPacked.pGetBuffer())) return false;

    CCompresseur clCoder(static_cast<uint8_t>(eCOMPRESSEURTYPE::ZLW));
    clCoder.ChangeSource(clPacked.pGetConstBuffer(), dwPackedSize);
    const uint32_t dwSize = clCoder.dwTailleDecompression();
    if (dwSize == CCompresseurBase::InvalidSize) return false;
    pclOut->SetSize(dwSize);
    clCoder.ChangeDestination(pclOut->pGetBuffer(), pclOut->dwLng());
    *pnSize = clCoder.dwDecompression();
    return *pnSize == dwSize;
}
