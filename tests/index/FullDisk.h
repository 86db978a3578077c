#pragma once

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

/// While it lives, no file of the process can grow past the present size of the given one.
class CFullDisk {
public:
    explicit CFullDisk(const std::filesystem::path& clFile) : m_pfFormerHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_stFormerLimit);
        const rlimit stLimit{std::filesystem::file_size(clFile), m_stFormerLimit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &stLimit);
    }
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;
    ~CFullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_stFormerLimit);
        std::signal(SIGXFSZ, m_pfFormerHandler);
    }

private:
    void (*m_pfFormerHandler)(int);
    rlimit m_stFormerLimit{};
};
