#pragma once

#include <exception>
#include <utility>

/// Runs an action that may throw when the scope is left. Its failure is reported unless another is on its way.
template <class Action>
class [[nodiscard]] CFinally {
public:
    explicit CFinally(Action action) : m_action(std::move(action)) {}
    CFinally(const CFinally&) = delete;
    CFinally& operator=(const CFinally&) = delete;
    ~CFinally() noexcept(false) {
        const bool bFailing = std::uncaught_exceptions() > m_nExceptionsAtEntry;
        try {
            m_action();
        } catch (...) {
            if (!bFailing) throw;
        }
    }

private:
    Action m_action;
    int m_nExceptionsAtEntry = std::uncaught_exceptions();
};
