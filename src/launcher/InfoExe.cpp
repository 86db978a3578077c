#include "launcher/InfoExe.h"

#include <algorithm>

#include "base/LittleEndian.h"

namespace {

constexpr _stINFOEXE stUnfilledRecord() {
    _stINFOEXE stInfo{};
    const auto SetText = [&](_stINFOEXE::STField stField, std::string_view svText) {
        std::ranges::copy(svText, stInfo.abyBytes + stField.nOffset);
    };
    SetText(_stINFOEXE::MachineName, gszStandardMachine);
    SetText(_stINFOEXE::LibraryName, gszUnfilledLibrary);
    SetText(_stINFOEXE::ProjectName, "default.rzp");
    SetText(_stINFOEXE::InternalLanguage, "\xFF\xFF\xFF\xFF");
    return stInfo;
}

}  // namespace

[[gnu::used, gnu::section(".rzinfo")]] constinit volatile _stINFOEXE gstInfoExe = stUnfilledRecord();

std::string _stINFOEXE::sText(STField stField) const {
    const uint8_t* pbyText = abyBytes + stField.nOffset;
    return {pbyText, std::find(pbyText, pbyText + stField.nWidth, 0)};
}

int64_t _stINFOEXE::llNumber(STField stField) const {
    const uint8_t* pbyNumber = abyBytes + stField.nOffset;
    return stField.nWidth == sizeof(int64_t) ? LoadLE<int64_t>(pbyNumber) : LoadLE<int32_t>(pbyNumber);
}
