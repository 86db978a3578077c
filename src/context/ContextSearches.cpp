// Searches by the value of an item, given as a value of the language or as the item's own bytes.
#include "context/Browsing.h"
#include "context/Context.h"
#include "items/ItemData.h"
#include "storage/VXError.h"

using enum ePARSEDIRECTION;

// Search by a value of the language. It refuses null, works out the options, opens the access for
// reading, searches, and returns whether a record was found. A search without a match therefore
// ends as false without any throw from this code.
bool CContext::__bSearch(Text pszFile, Text pszItem, const CAny* pclValue, eREAD eRead, uint32_t dwOptions,
                         ePARSEDIRECTION eEnd) {
    const bool bRead = eRead == eREAD::Yes;
    // A search that reads fills the record, so it uses the record shape; one that only positions
    // needs the current file and the record variables.
    const uint32_t dwShape = bRead ? shape::Record : shape::Current | shape::RecordVariables;
    return __bRunCommand(pszFile, dwShape, [&](CCommand& clCommand) {
        // __xRefuseNull always throws, so the search below can count on a value that is not null.
        if (pclValue->bIsNull()) __xRefuseNull(clCommand, pszItem, 86);
        uint32_t dwSearch = xdwSearchOptions(dwOptions);
        // ReadRecord is added after __dwReading has adjusted the options, so that step cannot
        // remove it.
        if (bRead) dwSearch = __dwReading(dwSearch) | opt::ReadRecord;
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        // The end to start from travels as an argument here; the form with bytes turns it into an
        // option bit.
        xSearchValue(clAccess, pszItem, *pclValue, dwSearch, eEnd);
        return clAccess.bGetVTrouve();
    });
}

// Search by the item's own bytes, with their length. There is no null test here, and the options
// are put together without __dwReading.
bool CContext::__bSearch(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, eREAD eRead, uint32_t dwOptions,
                         ePARSEDIRECTION eEnd) {
    const bool bRead = eRead == eREAD::Yes;
    return __bRunCommand(pszFile, shape::Current | (bRead ? shape::NotNewRecord : 0), [&](CCommand& clCommand) {
        // For bVLitRecherchePremier this adds FromProgram, ReadRecord and dwFirstMatch to the
        // caller's options; for bVRechercheDernier it adds FromProgram alone.
        const uint32_t dwSearch = xdwSearchOptions(dwOptions) | opt::FromProgram | (bRead ? opt::ReadRecord : 0) |
                                  (eEnd == First ? dwFirstMatch : 0);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        // The change of active search is confirmed only by Keep(), after xVRecherche has returned.
        // If the search throws, Keep() is skipped. Finding no record is not a throw, so the change
        // is kept in that case too.
        CActiveSearchChange clSearch(clAccess, First, true);
        clAccess.xVRecherche(pszItem, pValue, nSize, dwSearch);
        clSearch.Keep();
        return clAccess.bGetVTrouve();
    });
}

// Raises the error for a null search value and never returns normally. The message uses the names
// held by the item and the data access, not the texts that the program passed.
void CContext::__xRefuseNull(CCommand& clCommand, Text pszItem, uint32_t nSite) {
    // Naming the file and the item does not need the data, so the access is taken with
    // eOPENTIME::Never.
    const CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Never);
    xThrowError(family::Context, nSite, err::NullKeyValue, clAccess.xpclGetItemData(pszItem)->pszGetName(),
                clAccess.pszGetName());
}

bool CContext::bVAnnuleRecherche(Text pszFile, Text pszItem) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current, [&](CDataAccess& clAccess) {
        // The search is cancelled first; if that throws, the active search flag keeps its state.
        clAccess.xVAnnuleRecherche(pszItem);
        clAccess.vSetActiveKLSearch(false);
    });
}

// Each search exists in both forms.

// clang-format off
#define FIXED_SEARCH(name, read, options)                                                    \
    bool CContext::name(Text pszFile, Text pszItem, const CAny* pclValue) {                  \
        return __bSearch(pszFile, pszItem, pclValue, eREAD::read, options, First);           \
    }                                                                                        \
    bool CContext::name(Text pszFile, Text pszItem, const void* pValue, int32_t nSize) {     \
        return __bSearch(pszFile, pszItem, pValue, nSize, eREAD::read, options, First);      \
    }
// Unlike FIXED_SEARCH, this takes options from the caller. They are combined by OR, so the caller
// can add to the options of the table below but not take one away. The using enum above lets the
// table write First and Last without a qualifier.
#define SEARCH(name, read, added, end)                                                                       \
    bool CContext::name(Text pszFile, Text pszItem, const CAny* pclValue, uint32_t dwOptions) {              \
        return __bSearch(pszFile, pszItem, pclValue, eREAD::read, dwOptions | (added), end);                 \
    }                                                                                                        \
    bool CContext::name(Text pszFile, Text pszItem, const void* pValue, int32_t nSize, uint32_t dwOptions) { \
        return __bSearch(pszFile, pszItem, pValue, nSize, eREAD::read, dwOptions | (added), end);            \
    }

// Each line defines two overloads. The first one, for instance, gives bVRecherche for a CAny and
// for bytes, both with eREAD::No, opt::Generic and First. The Premier and Dernier lines add 0, so
// their search is generic only if the caller's options say so.
FIXED_SEARCH(bVRecherche,               No,  opt::Generic)
FIXED_SEARCH(bVRechercheBloque,         No,  opt::Generic | opt::LockWrite)
FIXED_SEARCH(bVRechercheSansBloquer,    No,  opt::Generic | opt::LockNo)
FIXED_SEARCH(bVLitRecherche,            Yes, opt::Generic)
FIXED_SEARCH(bVLitRechercheBloque,      Yes, opt::Generic | opt::LockWrite)
FIXED_SEARCH(bVLitRechercheSansBloquer, Yes, opt::Generic | opt::LockNo)
SEARCH(bVRechercheEx,         No,  opt::Generic, First)
SEARCH(bVLitRechercheEx,      Yes, opt::Generic, First)
SEARCH(bVRecherchePremier,    No,  0, First)
SEARCH(bVLitRecherchePremier, Yes, 0, First)
SEARCH(bVRechercheDernier,    No,  0, Last)
SEARCH(bVLitRechercheDernier, Yes, 0, Last)
// clang-format on
