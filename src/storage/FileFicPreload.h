#pragma once

#include "base/DiskFile.h"
#include "base/RZThread.h"

/// Brings a file into the system's cache from a thread of low priority, until it is done or destroyed.
class CFileFicPreload {
public:
    CFileFicPreload(CDiskFile* pclFile, int64_t oSize);

private:
    static void s_Run(void* pThread);

    const CRef<CDiskFile> m_pclFile;
    const int64_t m_oSize;
    CRZThread m_clThread;
};
