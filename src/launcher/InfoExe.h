#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr char gszStandardMachine[] = "rz140vm.so";
inline constexpr char gszUnfilledLibrary[] = "default.rzl";

/// The information record, which building an application patches in its copy of the program.
/// docs/launcher.md gives the layout.
struct _stINFOEXE {
    struct STField {
        size_t nOffset;
        size_t nWidth;
    };
    static constexpr STField MachineName{8, 260};
    static constexpr STField LibraryName{530, 261};
    static constexpr STField LibraryOffset{791, 8};
    static constexpr STField LocalMachineOnly{811, 4};
    static constexpr STField ProjectName{835, 281};
    static constexpr STField InternalLanguage{1116, 4};
    static constexpr STField UseCommonRuntime{1120, 4};
    static constexpr STField ActiveVersion{2226, 4};

    std::string sText(STField stField) const;
    /// Every number is signed.
    int64_t llNumber(STField stField) const;
    bool bFlag(STField stField) const { return llNumber(stField) != 0; }

    uint8_t abyBytes[2234];
};

/// Volatile, so that the compiler assumes nothing about its content.
extern volatile _stINFOEXE gstInfoExe;
