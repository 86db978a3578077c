/*
 * Finds the description of a component by scanning a constant table for its number, and hands out
 * a pointer into that table, which stays valid for the whole run.
 */
#include "launcher/TableComposante.h"

namespace {

// clang-format off
constexpr STComposanteDesc Components[] = {
    {"rz140com.so",   10,  1},
    {"rz140cpl.so",   26,  0},
    {"rz140img.so",   25,  1},
    {"rz140jav.so",   11,  1},
    {"rz140mat.so",   3,   1},
    {"rz140msql.so",  32,  0},
    {"rz140page.so",  31,  0x40000001},
    {"rz140pdf.so",   37,  0},
    {"rz140prn.so",   9,   1},
    {"rz140sql.so",   28,  0},
    {"rz140std.so",   8,   1},
    {"rz140trs.so",   14,  0},
    {"rz140vm.so",    0,   33},
    {"rz140xml.so",   4,   1},
    {"rz140zip.so",   42,  1},
    // The AS/400 access.
    {"qmc1400as.so",  100, 1},
    {"qmc1400as.so",  101, 0},
};
// clang-format on

}  // namespace

const STComposanteDesc* pstGetStdDesc(int nNumber) {
    // The number is the key, not the file: qmc1400as.so stands under both 100 and 101.
    for (const STComposanteDesc& stComponent : Components)
        if (stComponent.nNumber == nNumber) return &stComponent;
    return nullptr;
}
