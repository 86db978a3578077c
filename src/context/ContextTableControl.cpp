// The moves of a table control, which browses a file beside the program and never waits for a result set to fill.
#include "access/DataAccess.h"
#include "context/Context.h"

namespace {

// For the moves that set a position afresh: first, last, the two searches and the change of key.
// KeepFilter is what sets them apart from dwOnward, so a table control that goes back to the top
// asks for its filter to be kept.
constexpr uint32_t dwStarting = opt::NotLocking | opt::KeepFilter;
// For steps to a neighbouring record, which pass NotLocking without KeepFilter.
constexpr uint32_t dwOnward = opt::NotLocking;

}  // namespace

// The caller's options are combined with OR, so they can add to the table control's own flags but
// cannot take one away.
bool CContext::bVTablePremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVPremier(pszFile, pszItem, dwOptions | dwStarting);
}

bool CContext::bVTableLitPremier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVLitPremier(pszFile, pszItem, dwOptions | dwStarting);
}

bool CContext::bVTableDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVDernier(pszFile, pszItem, dwOptions | dwStarting);
}

bool CContext::bVTableLitDernier(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVLitDernier(pszFile, pszItem, dwOptions | dwStarting);
}

bool CContext::bVTableSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVSuivant(pszFile, pszItem, dwOptions | dwOnward);
}

bool CContext::bVTableLitSuivant(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVLitSuivant(pszFile, pszItem, dwOptions | dwOnward);
}

bool CContext::bVTablePrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVPrecedent(pszFile, pszItem, dwOptions | dwOnward);
}

bool CContext::bVTableLitPrecedent(Text pszFile, Text pszItem, uint32_t dwOptions) {
    return bVLitPrecedent(pszFile, pszItem, dwOptions | dwOnward);
}

bool CContext::bVTableLitRecherchePremier(Text pszFile, Text pszItem, const CAny* pclValue, uint32_t dwOptions) {
    return bVLitRecherchePremier(pszFile, pszItem, pclValue, dwOptions | dwStarting);
}

bool CContext::bVTableLitRechercheDernier(Text pszFile, Text pszItem, const CAny* pclValue, uint32_t dwOptions) {
    return bVLitRechercheDernier(pszFile, pszItem, pclValue, dwOptions | dwStarting);
}

bool CContext::bVTableChangeCle(Text pszFile, Text pszItem) {
    return bVChangeCle(pszFile, pszItem, dwStarting);
}

// Takes no options from the caller: NotLocking is passed outright, as in the two methods below.
bool CContext::bVTablePositionCourante(int32_t* pnPosition, Text pszFile, Text pszItem, _eVPRECISION ePrecision) {
    return _bVPositionCourante(pnPosition, pszFile, pszItem, ePrecision, opt::NotLocking);
}

bool CContext::bVTablePositionne(Text pszFile, Text pszItem, uint32_t nPosition, _eVPRECISION ePrecision) {
    return _bVPositionne(pszFile, pszItem, nPosition, ePrecision, opt::NotLocking);
}

bool CContext::bVTableNbEnr(int64_t* pllCount, Text pszFile, uint32_t dwOptions) {
    return _bVNbEnr(pllCount, pszFile, dwOptions, opt::NotLocking);
}

// Reads neither argument and runs no command, so it answers true even for a file that does not
// exist and leaves the context's error as it was.
bool CContext::bVTableTimeOut(Text, uint32_t) {
    return true;
}

// Works on the access itself under shape::Current. The count goes through as a pointer, so the
// access can write to it.
bool CContext::bVTableVirtualMove(Text pszFile, Text pszItem, int64_t* pllCount, uint32_t dwOptions) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.vxTableVirtualMove(pszItem, pllCount, dwOptions, nullptr);
    });
}

// The lambda hands its answer to __bRunOnAccess, whereas the one in bVTableVirtualMove gives
// nothing back.
bool CContext::bTableVirtualMoveSupported(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Full,
                          [](CDataAccess& clAccess) { return clAccess.vbTableVirtualMoveSupported(); });
}
