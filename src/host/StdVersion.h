#pragma once

#include <cstdint>

/// The library number of the database engine, which all its versioned interfaces answer.
inline constexpr int32_t nVardexLibrary = 7;

/// The root of the interfaces that cross a library boundary. It has no virtual destructor: each interface says how
/// its objects end.
class IStdVersion {
public:
    virtual int32_t nGetVersion() = 0;
    /// The oldest version whose callers this one still serves.
    virtual int32_t nGetCompatSince() = 0;
    /// The number of the library that implements the interface.
    virtual int32_t nGetDllNum() = 0;

    virtual void StdVersion_EmptySlot_1() {}
    virtual void StdVersion_EmptySlot_2() {}
    virtual void StdVersion_EmptySlot_3() {}

protected:
    ~IStdVersion() = default;
};
