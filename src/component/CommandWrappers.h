// What the command wrappers are made of. The wrappers themselves are derived from tables/commands.txt.
#pragma once

#include <concepts>
#include <cstring>
#include <type_traits>

#include "client/KLTask.h"
#include "commands/ComposanteVardex.h"
#include "component/Exports.h"

#define VX_COMMAND_WRAPPER(name)                                                                                     \
    extern "C" VX_EXPORT int32_t name([[maybe_unused]] STKLAppel* pstCall, [[maybe_unused]] IKLLibrary* piComponent, \
                                      [[maybe_unused]] void** p)

namespace wrapper {

/// An argument that converts to nothing but its own type, so that a wrapper does not compile against a method whose
/// parameters are merely compatible with the declared ones.
template <class T>
struct Exactly {
    T value;

    template <std::same_as<T> U>
    operator U() const {
        return value;
    }
};

inline CComposanteVardex& Component(IKLLibrary* piComponent) {
    return *static_cast<CComposanteVardex*>(piComponent);
}

/// The machine's slots need not be aligned.
template <class T>
Exactly<T> Value(const void* pSlot) {
    static_assert(std::is_trivially_copyable_v<T>);
    Exactly<T> stArgument;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
    std::memcpy(static_cast<void*>(&stArgument.value), pSlot, sizeof(T));
    return stArgument;
}

template <class T>
Exactly<T*> Itself(void* pSlot) {
    return {static_cast<T*>(pSlot)};
}

inline Exactly<HWND> Window(const void* pSlot) {
    return {hWindowFromNumber(Value<uint32_t>(pSlot).value)};
}

inline Exactly<CKLDSTR> String(const void* pSlot) {
    return {CKLDSTR(Value<const char*>(pSlot).value)};
}

/// Gives the machine a method's result, which must be of the declared type.
template <class TDeclared, std::same_as<TDeclared> TResult>
void HandBack(STKLAppel* pstCall, const TResult& result, uint32_t dwType) {
    if constexpr (std::is_convertible_v<TResult, IObjetComposante*>) {
        IObjetComposante* const piObject = result;
        pstCall->piVM->RenvoieValeur(pstCall->dwCallWord, &piObject, dwType);
    } else {
        pstCall->piVM->RenvoieValeur(pstCall->dwCallWord, &result, dwType);
    }
}

}  // namespace wrapper
