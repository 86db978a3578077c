#pragma once

#include <exception>
#include <utility>

/// Runs an action when the scope is left, unless it was dismissed. The action must not throw.
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : m_action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        if (m_bArmed) m_action();
    }

    void Dismiss() { m_bArmed = false; }

private:
    Action m_action;
    bool m_bArmed = true;
};

/// Runs an undo step when an exception leaves the scope, unless it was dismissed.
/// Whatever the step itself throws is dropped: the caller hears of the first failure.
template <class Action>
class [[nodiscard]] ScopeFail {
public:
    explicit ScopeFail(Action action) : m_action(std::move(action)) {}
    ScopeFail(const ScopeFail&) = delete;
    ScopeFail& operator=(const ScopeFail&) = delete;
    ~ScopeFail() {
        if (!m_bArmed || std::uncaught_exceptions() <= m_nExceptionsAtEntry) return;
        try {
            m_action();
        } catch (...) {
        }
    }

    void Dismiss() { m_bArmed = false; }

private:
    Action m_action;
    int m_nExceptionsAtEntry = std::uncaught_exceptions();
    bool m_bArmed = true;
};
