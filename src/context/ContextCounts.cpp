// Record numbers and counts.
#include "access/DataAccess.h"
#include "context/Context.h"

namespace {

constexpr auto dwActive = static_cast<uint32_t>(_eVRECORDSTATE::Active);
// These four bits are the states that _bVNbEnr accepts. dwRecords55 and dwDeleted55 lie outside
// this mask, so the methods that use them call xllVNbEnr directly, without that check.
constexpr uint32_t dwStates = 0xF;
// The two counts of version 5.5, which depend on whether the file has an index.
constexpr uint32_t dwRecords55 = 0x10;
constexpr uint32_t dwDeleted55 = 0x20;

}  // namespace

bool CContext::bVNumEnr(int64_t* pllRecord, Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current,
                          [&](CDataAccess& clAccess) { *pllRecord = clAccess.llVNumEnr(); });
}

bool CContext::bVNbEnr(int64_t* pllCount, Text pszFile, uint32_t dwOptions) {
    return _bVNbEnr(pllCount, pszFile, dwOptions, 0);
}

bool CContext::_bVNbEnr(int64_t* pllCount, Text pszFile, uint32_t dwOptions, uint32_t dwFlags) {
    // A call that names no state counts the active records: 0 becomes dwActive, and NotLocking
    // alone becomes NotLocking | dwActive. A call that names other bits is left as it is, and the
    // check below then judges it.
    if (!(dwOptions & ~opt::NotLocking)) dwOptions |= dwActive;
    return __bRunCommand(pszFile, shape::Current, [&](CCommand& clCommand) {
        xCheckOptions(dwOptions, dwStates | opt::NotLocking, 20);
        CDataAccess& clAccess = clCommand.xclAccess(eOPENTIME::Read);
        bool bComplete = false;
        // Without NotLocking the full count is made whatever the state of the filling. With it,
        // that count is made only once the filling has ended; until then the caller gets the count
        // so far, for active records on an access that can tell, or 0. A 0 obtained with
        // NotLocking therefore does not prove that there are no records.
        if (!(dwOptions & opt::NotLocking) || clAccess.vbFillTerminated())
            *pllCount = clAccess.xllVNbEnr(dwOptions, dwFlags);
        else if ((dwOptions & dwActive) && clAccess.vbCanGiveNbEnrWhileFilling())
            *pllCount = clAccess.vxllNbEnrWhileFilling(&bComplete);
        else
            *pllCount = 0;
    });
}

bool CContext::bVNbEnr_55(int64_t* pllCount, Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { *pllCount = clAccess.xllVNbEnr(dwRecords55, 0); });
}

bool CContext::bVNbSup_55(int64_t* pllCount, Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current,
                          [&](CDataAccess& clAccess) { *pllCount = clAccess.xllVNbEnr(dwDeleted55, 0); });
}

bool CContext::bVInfoGene(Text pszFile) {
    return __bRunOnAccess(pszFile, eOPENTIME::Read, shape::Current | shape::RecordVariables,
                          [&](CDataAccess& clAccess) {
                              // Each member is written as soon as its count is known, so if the
                              // second count throws, the first has already changed.
                              m_llVNbEnr = clAccess.xllVNbEnr(dwRecords55, 0);
                              m_llVNbSup = clAccess.xllVNbEnr(dwDeleted55, 0);
                              SetVX55Var(&clAccess);
                          });
}
