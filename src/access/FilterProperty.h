#pragma once

#include <cstdint>

#include "base/AUString.h"
#include "base/RZUnknown.h"
#include "base/TString.h"
#include "values/Any.h"

class CContext;
class CHashTableBounce;
class ICopyContextInfo;

/// A filter as the program gave it, for the properties that describe it. Not changed while it has several holders.
class CFilterProperty : public CRZUnknown {
public:
    virtual void vxCopyContext(CContext* pclContext, CFilterProperty* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);
    virtual CFilterProperty* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                              uint32_t dwOptions);

    CAUString m_clCondition;
    bool m_bWithBounds = false;
    CAny m_clLowerBound;
    CAny m_clUpperBound;
    CTString m_clItemName;
};
