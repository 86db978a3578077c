#pragma once

#include <cstdint>

class CAny;
class CXError;

/// A variable of the running program. With a reference it outlives the command that received it.
class IKLVariable {
public:
    /// The kind of a variable that the program passed by reference.
    static constexpr int32_t nByReference = 13;

    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool bSetValue(const CAny* pclValue, CXError* pclError) = 0;
    virtual int32_t nGetKind() = 0;
    virtual bool bGetValue(CAny* pclValue, CXError* pclError) = 0;
    /// False when nothing of the program stands behind the variable, so that a write would be lost.
    virtual bool bIsBound() = 0;

protected:
    ~IKLVariable() = default;
};
