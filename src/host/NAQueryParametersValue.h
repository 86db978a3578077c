// The parameter values of one query, as a native-access driver reads and writes them. The order of the operations is
// fixed.
#pragma once

#include <cstdint>

class CAny;

class INAQueryParametersValue {
public:
    /// Bits 0 to 27 of a parameter's flags. Input parameters are those of kinds Input and Given.
    enum class eQP_TYPE : uint32_t { None = 0, Input = 1, Output = 2, Given = 3 };

    virtual int32_t nGetVersion() = 0;
    virtual int32_t nGetCompatSince() = 0;
    virtual int32_t nGetNAVersion() = 0;
    virtual int32_t nGetNACompatSince() = 0;
    virtual void NAQueryParametersValue_EmptySlot_4() {}
    virtual void ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual const char* pszGetQueryName() const = 0;
    virtual bool bQueryPrepared() const = 0;
    virtual bool bQueryExecuted() const = 0;
    virtual uint32_t dwGetNbParameter() const = 0;
    virtual bool bParameterExist(const char* pszName) const = 0;
    /// The next name in the table's order, from an iterator that starts at 0; null at the end.
    virtual const char* pszGetParameterName(uint32_t* pnIterator) const = 0;
    virtual void xSetParameterValue(const char* pszName, const CAny* pclValue) = 0;
    virtual CAny* xpclGetParameterValue(const char* pszName, bool bCreate) = 0;
    virtual eQP_TYPE xeParameterType(const char* pszName, bool bCreate, eQP_TYPE eType) = 0;
    virtual void NAQueryParametersValue_EmptySlot_16() {}
    virtual void NAQueryParametersValue_EmptySlot_17() {}
    virtual void NAQueryParametersValue_EmptySlot_18() {}
    virtual void NAQueryParametersValue_EmptySlot_19() {}
    virtual void NAQueryParametersValue_EmptySlot_20() {}
    virtual void NAQueryParametersValue_EmptySlot_21() {}

protected:
    ~INAQueryParametersValue() = default;
};
