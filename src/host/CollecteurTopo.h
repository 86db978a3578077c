#pragma once

#include <cstdint>

struct STElementRequest;

/// What a report to the topology collector is about.
namespace topology {
inline constexpr int32_t File = 1;
inline constexpr int32_t DataFile = 2;
inline constexpr int32_t Server = 3;
inline constexpr int32_t NativeAccess = 4;
inline constexpr int32_t Analysis = 10;
inline constexpr int32_t Query = 11;
}  // namespace topology

/// Records what a program uses. `nProgram` is IVM::nGetTopologyValue(), or 0 without a machine.
class ICollecteurTopo {
public:
    virtual void Report(uintptr_t nProgram, int32_t nKind, const char* pszText) = 0;
    virtual void ReportElement(uintptr_t nProgram, int32_t nKind, const STElementRequest* pstRequest) = 0;

protected:
    ~ICollecteurTopo() = default;
};
