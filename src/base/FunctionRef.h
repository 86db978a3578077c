#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

template <class Signature>
class CFunctionRef;

/// A parameter that stands for any callable, or for none, without allocating. It does not own the callable, and must
/// not outlive the call that it was made for.
template <class Result, class... Args>
class CFunctionRef<Result(Args...)> {
public:
    CFunctionRef() = default;
    template <class Callable>
    requires(!std::same_as<Callable, CFunctionRef> && std::is_invocable_r_v<Result, const Callable&, Args...>)
        CFunctionRef(const Callable& callable)
        : m_pCallable(&callable), m_pfnCall([](const void* pCallable, Args... args) -> Result {
              return (*static_cast<const Callable*>(pCallable))(std::forward<Args>(args)...);
          }) {}

    explicit operator bool() const { return m_pfnCall != nullptr; }
    Result operator()(Args... args) const { return m_pfnCall(m_pCallable, std::forward<Args>(args)...); }

private:
    const void* m_pCallable = nullptr;
    Result (*m_pfnCall)(const void*, Args...) = nullptr;
};
