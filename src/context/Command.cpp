/*
 * Finds the access a command works on and remembers it, so that the frame can use it after the
 * body, and turns refused options into errors of the options family.
 */
#include "context/Command.h"

#include "base/XStream.h"
#include "context/Context.h"
#include "storage/VXError.h"

CDataAccess& CCommand::xclAccess(eOPENTIME eOpen) {
    m_pclAccess = m_clContext.xpclGetUserDataAccess(m_pszFile, eOpen);
    return *m_pclAccess;
}

CDataAccess& CCommand::xclAccess(eOPENTIME eOpen, int64_t& llRecord) {
    // Checked first, so a refused number is never remembered for a retry.
    CContext::__xCheckRecNum(llRecord);
    m_pllRecord = &llRecord;
    return xclAccess(eOpen);
}

void xRefuseOption(uint32_t nSite) {
    xThrowError(family::Options, nSite, err::InvalidOption);
}

void xRefuseCombination(uint32_t nSite) {
    xThrowError(family::Options, nSite, err::IncompatibleOptions);
}

eACCESS xeStreamAccess(_eVACCESS eAccess) {
    switch (eAccess) {
    case _eVACCESS::Read: return eACCESS::Read;
    case _eVACCESS::Automatic: return eACCESS::None;
    case _eVACCESS::ReadWrite: return eACCESS::ReadWrite;
    }
    // Reached by a value outside the enumeration; the call does not return.
    xRefuseOption(4);
}
