// The bytes of keys and of numbers.
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "context/Context.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"
#include "values/Any.h"

namespace {

/// The engine runs on little-endian machines only, so a number's own bytes are the ones wanted.
bool _VConvert(void* pBuffer, const void* pValue, uint16_t wType) {
    std::memcpy(pBuffer, pValue, klTabSizeType[wType]);
    return true;
}

}  // namespace

bool CContext::bVConstruitValCle(CAny* pclResult, Text pszFile, Text pszItem, uint32_t nValues, CAny** ppclValues) {
    return bVConstruitValCleEx(pclResult, pszFile, pszItem, nValues, ppclValues, 0);
}

bool CContext::bVConstruitValCleEx(CAny* pclResult, Text pszFile, Text pszItem, uint32_t nValues, CAny** ppclValues,
                                   int32_t nFlags) {
    const bool bBuilt = __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current, [&](CDataAccess& clAccess) {
        clAccess.xVConstruitValCleEx(pclResult, pszItem, nValues, ppclValues, nFlags);
    });
    if (!bBuilt) pclResult->Set(type::AnsiString, "", 0);
    return bBuilt;
}

bool CContext::bVConstruitValCle(void** ppKey, Text pszFile, Text pszItem, void* pComponents) {
    return __bRunOnAccess(pszFile, eOPENTIME::Never, shape::Current,
                          [&](CDataAccess& clAccess) { clAccess.xVConstruitValCle(ppKey, pszItem, pComponents); });
}

bool CContext::bVMigreCleComposeeReliee(Text pszFile, Text pszItem, Text pszLinkedFile, Text pszLinkedItem,
                                        IGaugeControl* piGauge) {
    return __bRunOnAccess(pszLinkedFile, eOPENTIME::Write, shape::Full, [&](CDataAccess& clLinked) {
        const auto pclDesc = m_clTableManager.xpclGetTableDesc(pszFile);
        CItem* const pclKey = pclDesc->pclGetItem(pszItem);
        if (!pclKey) xThrowError(family::Context, 11, err::ItemUnknown, pszItem, pszFile);
        __StartGauge(piGauge);
        clLinked.xVMigreCleComposeeReliee(pclKey, pszLinkedItem, piGauge);
    });
}

bool CContext::bVConvertC(void* pBuffer, uint8_t byValue) {
    return _VConvert(pBuffer, &byValue, type::UI1);
}

bool CContext::bVConvertV(void* pBuffer, int8_t nValue) {
    return _VConvert(pBuffer, &nValue, type::I1);
}

bool CContext::bVConvertE(void* pBuffer, int16_t nValue) {
    return _VConvert(pBuffer, &nValue, type::I2);
}

bool CContext::bVConvertU(void* pBuffer, uint16_t wValue) {
    return _VConvert(pBuffer, &wValue, type::UI2);
}

bool CContext::bVConvertL(void* pBuffer, int32_t nValue) {
    return _VConvert(pBuffer, &nValue, type::I4);
}

bool CContext::bVConvertR(void* pBuffer, float fValue) {
    return _VConvert(pBuffer, &fValue, type::R4);
}

bool CContext::bVConvertD(void* pBuffer, double dValue) {
    return _VConvert(pBuffer, &dValue, type::R8);
}

bool CContext::bVConvertP(void* pBuffer, const void* pValue) {
    return _VConvert(pBuffer, pValue, type::R8);
}

bool CContext::bVConvertM(void* pBuffer, const CMoney* pclValue) {
    return _VConvert(pBuffer, pclValue, type::Currency);
}
