// The operations of the base library on a date-time value. They are here so that the base library links on its own.
#include "base/RZBuffer.h"
#include "base/WinTypes.h"
#include "base/XTime.h"
#include "values/DateTimeBase.h"

CRZBuffer& CRZBuffer::operator<<(const CDateTime& clDateTime) {
    return *this << clDateTime.m_byJour << clDateTime.m_byMois << clDateTime.m_wAnnee << clDateTime.m_dwMilli;
}

CRZBuffer& CRZBuffer::operator>>(CDateTime& clDateTime) {
    __xRequire(2 * sizeof(uint32_t));
    return *this >> clDateTime.m_byJour >> clDateTime.m_byMois >> clDateTime.m_wAnnee >> clDateTime.m_dwMilli;
}

void CXTime::SetTime(const CDateTime& clDateTime) {
    SetTime(clDateTime.nGetAnnee(), clDateTime.nGetMois(), clDateTime.nGetJour(), clDateTime.nGetHeure(),
            clDateTime.nGetMinute(), clDateTime.nGetSeconde(), m_stTime.tm_isdst);
    SetMilliSecond(clDateTime.nGetMilli());
}

void CXTime::GetKLDateTime(CDateTime* pclDateTime) const {
    SYSTEMTIME stFields;
    bGetAsSystemTime(stFields);
    pclDateTime->InitDate(&stFields);
}
