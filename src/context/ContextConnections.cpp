// Connections, and the binding of files to them.
#include <algorithm>

#include "access/DataAccess.h"
#include "context/Context.h"
#include "native/NAVXConnectionDescription.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "tablemanager/TableManager.h"

namespace {

// Within each group of cursor options, one excludes the others.
constexpr uint32_t dwCursorLocations = 0x1 | 0x2;
constexpr uint32_t dwCursorTypes = 0x4 | 0x8 | 0x10 | 0x100;
constexpr uint32_t dwCursorLocks = 0x20 | 0x40 | 0x80;
// Same bits as the cursor locks, but they belong to the separate dwMode parameter of
// bVDiagnostiqueConnexion.
constexpr uint32_t dwDiagnosticModes = 0x20 | 0x40 | 0x80;

void xCheckCursorOptions(uint32_t dwOptions) {
    const auto xCheckGroup = [dwOptions](uint32_t dwGroup, uint32_t nSite) {
        const uint32_t dwGiven = dwOptions & dwGroup;
        // Removing the lowest set bit leaves something only if two or more were given. 0x4 | 0x10
        // is 0x14, and 0x14 & 0x13 leaves 0x10, so it is refused; a single option or none gives 0
        // and passes.
        if (dwGiven & (dwGiven - 1)) xRefuseOption(nSite);
    };
    xCheckGroup(dwCursorLocations, 49);
    xCheckGroup(dwCursorTypes, 50);
    xCheckGroup(dwCursorLocks, 62);
}

/// A server that cannot be reached is something that the program may deal with.
void xOpenSoftly(CFunctionRef<void()> fnOpen) {
    // Only these codes are softened; any other failure keeps its level.
    constexpr uint32_t anLinkErrors[] = {err::ServerUnreachable, err::ServerLinkFailed, err::NotAServer,
                                         err::ServerProofWrong,  err::ServerTimeout,    err::ServerLinkClosed};
    try {
        fnOpen();
    } catch (CXError& clError) {
        // The exception is caught by reference and rethrown with a bare throw, so the changed
        // level travels with the same object.
        if (std::ranges::count(anLinkErrors, clError.nGetUserErrorCode())) clError.SetErrorLevel(eERRORLEVEL::NonFatal);
        throw;
    }
}

const char* pszNullIfEmpty(const char* pszText) {
    return pszText && *pszText ? pszText : nullptr;
}

}  // namespace

bool CContext::bVOuvreConnexion(Text pszConnection) {
    return __bRunCommand([&] { xOpenSoftly([&] { m_clTableManager.xOpenConnection(pszConnection, false); }); });
}

bool CContext::bVOuvreNouvelleConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource,
                                        Text pszDatabase, Text pszProvider, _eVACCESS eAccess, Text pszExtendedInfo,
                                        uint32_t dwOptions) {
    return __bRunCommand([&] {
        // Contradictory options are refused before any attempt to reach the server.
        xCheckCursorOptions(dwOptions);
        xOpenSoftly([&] {
            m_clTableManager.xOpenConnection(pszConnection, pszUser, pszPassword, pszSource, pszDatabase, pszProvider,
                                             xeStreamAccess(eAccess), pszExtendedInfo, dwOptions);
        });
    });
}

bool CContext::bVDecritConnexion(Text pszConnection, Text pszUser, Text pszPassword, Text pszSource, Text pszDatabase,
                                 Text pszProvider, _eVACCESS eAccess, Text pszExtendedInfo, uint32_t dwOptions) {
    return __bRunCommand([&] {
        // Same option rules as for opening, but without xOpenSoftly, so errors keep their level
        // here.
        xCheckCursorOptions(dwOptions);
        m_clTableManager.xDescribeConnection(pszConnection, pszUser, pszPassword, pszSource, pszDatabase, pszProvider,
                                             xeStreamAccess(eAccess), pszExtendedInfo, dwOptions);
    });
}

bool CContext::bVFermeConnexion(Text pszConnection) {
    return __bRunCommand([&] { m_clTableManager.xCloseConnection(pszConnection); });
}

bool CContext::bVDiagnostiqueConnexion(char** ppszResult, Text pszConnection, Text pszText, uint32_t dwMode) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        // Accepts no mode or exactly one. 0x60 is refused because 0x60 & 0x5F leaves 0x40, and 0x1
        // because it lies outside the mask.
        if ((dwMode & ~dwDiagnosticModes) || (dwMode & (dwMode - 1))) xRefuseOption(63);
        m_clTableManager.xConnexionDiagnostic(ppszResult, pszConnection, pszNullIfEmpty(pszText), dwMode);
    });
}

bool CContext::bVReconnecte() {
    return __bRunCommand([] {
        try {
            gpclVXManager->xReconnecte();
        } catch (CXError& clError) {
            // Only a disconnection error is made non-fatal, after its internal code has been
            // translated to the user code that the test expects.
            if (__bDeconnectError(__nGetUserErrorCodeFromInternalUserErrorCode(&clError)))
                clError.SetErrorLevel(eERRORLEVEL::NonFatal);
            throw;
        }
    });
}

bool CContext::bVChangeConnexion(Text pszFile, Text pszConnection) {
    return __bRunCommand(pszFile, shape::Full, [&] {
        __xForFileOrGroup(pszFile, [&](Text pszName) { __xVChangeConnexion(pszName, pszConnection); });
    });
}

void CContext::__xVChangeConnexion(Text pszFile, Text pszConnection) {
    // The name of the current file does not outlive its access.
    const CTString sName(pszNullIfEmpty(pszFile) ? pszFile
                                                 : m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName());
    // Closing comes before the change, so that no access stays open on the former connection;
    // files in a transaction are the exception.
    __xCloseTableForConnectionChange(sName.pszGet());
    m_clTableManager.xVChangeConnexion(sName.pszGet(), pszConnection);
}

void CContext::__xCloseTableForConnectionChange(Text pszFile) {
    const auto xClose = [this](CDataAccess* pclAccess) {
        // Null is accepted because a name may have no open access, or may have lost it while an
        // earlier one was closed.
        if (!pclAccess || __bIsTransactionFile(*pclAccess)) return;
        // The file is closed first, then its access is given up; pclAccess must not be used after
        // that.
        pclAccess->xVFerme(true);
        m_clTableManager.CloseDataAccess(pclAccess);
    };
    if (!bIsAllName(pszFile)) return xClose(xpclGetUserDataAccessIfOpened(pszFile));

    // By name, since closing one access may end others.
    std::vector<CTString> asNames;
    for (const CDataAccess* pclAccess : m_clTableManager.apclGetOpenedDataAccesses())
        asNames.emplace_back(pclAccess->pszGetName());
    // Each name is looked up again, and one whose access has gone in the meantime gives null,
    // which xClose skips.
    for (const CTString& sName : asNames) xClose(m_clTableManager.pclGetUserDataAccessIfOpened(sName.pszGet()));
}

bool CContext::bVConnecte(Text pszFile, Text pszUser, Text pszPassword, Text pszSource, Text pszProvider,
                          _eVACCESS eMode, _eVTESTOPERATION eTest, const char* const* ppszExtras, uint32_t nExtras) {
    using enum _eVTESTOPERATION;
    // Lives outside the lambda because the name resolved inside it is needed again for the opening
    // at the end.
    CTString sName(pszFile);
    const bool bBound = __bRunCommand(pszFile, shape::Full, [&] {
        if (CNAVXConnectionDescription::eGetMatchingProvider(pszProvider) == ePROVIDER::Server)
            xThrowError(family::Context, 88, err::ServerProviderRefused);
        // An empty file name means the last used file; its name is copied, since the access may be
        // closed below.
        if (sName.bEstVide()) sName = m_clTableManager.xpclGetLastUsedDataAccess()->pszGetName();
        if (eTest != Default && eTest != CreateIfNotFound && eTest != Open) xRefuseOption(47);
        const eACCESS eAccess = xeStreamAccess(eMode);
        // A read-only file cannot be created when missing, so the pair is refused before the
        // binding.
        if (eMode == _eVACCESS::Read && eTest == CreateIfNotFound)
            xThrowError(family::Context, 31, err::IncompatibleOptions);

        // The binding comes first: if it throws, the access that is already open is not closed.
        m_clTableManager.xVConnecteNA(sName.pszGet(), pszUser, pszPassword, pszNullIfEmpty(pszSource),
                                      pszNullIfEmpty(pszProvider), eAccess, ppszExtras, static_cast<int32_t>(nExtras));
        __xCloseTableForConnectionChange(sName.pszGet());
    });
    if (!bBound) return false;
    // Runs as a second command, only after a successful binding. Open or a read mode just opens
    // the file; Default with a writing mode also creates it if it is missing. The access mode was
    // already given to the binding, hence Automatic here.
    if (eTest == Open || eMode == _eVACCESS::Read) return bVOuvre(sName.pszGet(), nullptr, _eVACCESS::Automatic);
    return bVCreationSiInexistant(sName.pszGet(), nullptr);
}
