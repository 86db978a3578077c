/*
 * Asks the kernel to read the file ahead in steps of 128 KB, and tests before each step whether
 * the thread must stop.
 */
#include "storage/FileFicPreload.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

CFileFicPreload::CFileFicPreload(CDiskFile* pclFile, int64_t oSize)
    : m_pclFile(CRef<CDiskFile>::Share(pclFile)), m_oSize(oSize) {
    m_clThread.xbStart(s_Run, this);
}

void CFileFicPreload::s_Run(void* pThread) {
    constexpr int64_t Step = 128 << 10;
    constexpr int LowestPriority = 19;
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    const auto& clPreload = *static_cast<const CFileFicPreload*>(clThread.pGetParam());
    clThread.Started();
    // On Linux the thread's own id makes this apply to the one thread, not to the whole process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LowestPriority);
    for (int64_t oOffset = 0; oOffset < clPreload.m_oSize && !clThread.bMustStop(); oOffset += Step)
        posix_fadvise(clPreload.m_pclFile->hGetDescriptor(), oOffset, Step, POSIX_FADV_WILLNEED);
    clThread.Stopped();
}
