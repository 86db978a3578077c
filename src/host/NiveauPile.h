#pragma once

#include <cstdint>

class CAny;
class CXError;

/// How a raw value is stored in a record.
namespace rawvalue {
inline constexpr uint32_t PadWithBlanks = 1;
inline constexpr uint32_t TrimBlanks = 2;
inline constexpr uint32_t Store = 4;  ///< The machine converts, cuts and terminates the value that it writes.
inline constexpr uint32_t Utf16 = 8;
}  // namespace rawvalue

/// One value on the machine's stack, exchanged with a record without an intermediate copy. `wSize` is the size of
/// the element, or for a decimal its precision << 8 | its scale.
class INiveauPile {
public:
    /// Gives the machine the value stored at `pValue`. For type::Buffer that is an stCountedPointer, and for a
    /// text memo a terminated text; both come with the size 0.
    virtual bool bSetRawValue(const void* pValue, uint16_t wType, uint32_t dwFlags, uint16_t wSize,
                              CXError* pclError) = 0;
    /// Has the machine write its value at `pValue`, in the stored form.
    virtual bool bGetRawValue(void* pValue, uint16_t wType, uint32_t dwFlags, uint16_t wSize, CXError* pclError) = 0;
    virtual void NiveauPile_EmptySlot_3() {}
    virtual bool bGetValue(CAny* pclValue, CXError* pclError) = 0;
    virtual void NiveauPile_EmptySlot_5() {}
    virtual void NiveauPile_EmptySlot_6() {}
    virtual void NiveauPile_EmptySlot_7() {}
    virtual bool bSetValue(const CAny* pclValue, CXError* pclError) = 0;

protected:
    ~INiveauPile() = default;
};
