#pragma once

#include "host/ItemTypes.h"

/// What follows from a storage type.
struct stStorageType {
    eITEMTYPE eCategory = eITEMTYPE::None;
    _eVITEMTYPE eVisibleType = _eVITEMTYPE::Invalid;
    uint16_t wKLType = 0;         ///< The `type::` code of its values in the language.
    uint16_t wDefaultLength = 0;  ///< As a program describes it: without terminator or length prefix.
    uint8_t byFixedSize = 0;      ///< Bytes in a record; 0 when they follow from the described size or the digits.
    uint8_t byIntegerDigits = 0;
    uint8_t byDecimalDigits = 0;
};

/// The empty row for a code that has no type.
const stStorageType& stGetStorageType(eVXTYPES eType);
/// eVXTYPES::None for a value that is no visible type.
eVXTYPES eStorageTypeOf(_eVITEMTYPE eVisibleType);
