#pragma once

#include <array>
#include <initializer_list>

#include "base/ManipAUB.h"
#include "values/KLDSTR.h"

class CKLDSTRArray;

/// Brings ANSI strings, Unicode strings and binaries to one type: binary when one of them is, else Unicode when one
/// of them is. Each form returns that type, and throws `CXExceptionMemory` when a copy cannot be made.
class CHarmoniseAUB {
public:
    /// `pstB` may be null.
    uint16_t nHarmonise(const STManipAUB* pstA, const STManipAUB* pstB);
    uint16_t nHarmonise(const STManipAUB* pstA, const STManipAUB* pstB, const STManipAUB* pstC);
    /// The elements of another type are replaced by their converted copies.
    uint16_t nHarmonise(const STManipAUB* pstA, CKLDSTRArray* pclArray);

    /// The data of argument `i` in the common type: the argument's own, or a copy that lives until the next
    /// harmonisation. Null when the argument is absent or empty, or could not be converted.
    uint8_t* pbyGetResult(int i) const { return m_apbyResults[i]; }

private:
    uint16_t __nHarmonise(std::initializer_list<const STManipAUB*> apstInputs, CKLDSTRArray* pclArray);

    std::array<uint8_t*, 3> m_apbyResults = {};
    std::array<CKLDSTR, 3> m_aclCopies;
};
