#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/RZBuffer.h"
#include "base/RZThread.h"
#include "index/Node.h"

class CDiskFile;
class CNodeStore;

/// A thread that offers the nodes of a tree to the block cache, level by level, until the cache is full. It takes no
/// lock and reads through a file object and a cipher of its own; a node that does not check out is passed over.
class CTreePreloader {
public:
    /// Starts at once. The store outlives this object.
    explicit CTreePreloader(const CNodeStore& clStore);
    /// Stops the thread and waits for it.
    ~CTreePreloader();

    bool bIsRunning() const { return m_clThread.bThreadRunning(); }

private:
    static void s_Run(void* pThread);
    void xLoad();
    CRef<CNode> xpclRead(CDiskFile& clFile, int64_t oOffset);

    const std::string m_sPath;
    const stNodeLayout m_stLayout;
    const int64_t m_oRoot;
    const uint64_t m_llCacheKey;
    const std::atomic<uint64_t>& m_nWrites;
    CRZBuffer m_clCipher;
    CRZThread m_clThread;
};
