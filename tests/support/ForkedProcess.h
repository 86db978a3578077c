#pragma once

#include <functional>

/// A second process, for what only shows between processes, such as locks. It runs a function, and then stays alive
/// with whatever the function left open until it is killed or the object ends. Test assertions belong in the parent.
class CForkedProcess {
public:
    /// Returns at once.
    explicit CForkedProcess(const std::function<int()>& fnBody);
    CForkedProcess(const CForkedProcess&) = delete;
    CForkedProcess& operator=(const CForkedProcess&) = delete;
    ~CForkedProcess() { Kill(); }

    /// Waits for the function's result. Throws when the function threw or the process died.
    int nResult();
    /// Whether the function ends within that time.
    bool bEndsWithin(int nMilliseconds) const;
    /// Sends SIGKILL and waits until the process is gone.
    void Kill();

private:
    int m_nProcess = -1;
    int m_hChannel = -1;
};
