/*
 * Walks a node tree breadth-first from a low-priority background thread and hands the nodes that
 * pass their checks to the shared block cache. The constructor copies what it needs from the
 * store, except the write counter, which stays a live reference. xLoad feeds a queue of offsets to
 * xpclRead, then offers each good node together with the counter and its value before the read.
 */
#include "index/TreePreloader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <deque>

#include "base/DiskFile.h"
#include "index/BlockCache.h"
#include "index/NodeStore.h"
#include "storage/FileNdx.h"

namespace {

constexpr int LowPriority = 10;

}  // namespace

CTreePreloader::CTreePreloader(const CNodeStore& clStore)
    : m_sPath(clStore.clGetFile().pszGetName()),
      m_stLayout(clStore.stGetLayout()),
      m_oRoot(clStore.oGetRoot()),
      m_llCacheKey(clStore.llGetCacheKey()),
      m_nWrites(clStore.nGetWrites()),
      m_clCipher(clStore.clGetFile().pclGetBuffer()->eGetCryptMethod(), eBUFFER_PACKMETHOD::None, 0,
                 CRZBuffer::DefaultGrowthStep, clStore.clGetFile().pGetCryptKey()) {
    // The first PlainHeaderSize bytes are not coded, which lets xpclRead check the header before
    // it decodes anything.
    m_clCipher.DefineFirstCodedByte(CNode::PlainHeaderSize);
    // Comes last, since the thread uses the members set above.
    m_clThread.xbStart(s_Run, this);
}

CTreePreloader::~CTreePreloader() {
    m_clThread.Stop();
}

void CTreePreloader::s_Run(void* pThread) {
    CRZThread& clThread = *static_cast<CRZThread*>(pThread);
    clThread.Started();
    // On Linux a thread id here lowers this thread alone, not the process.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), LowPriority);
    try {
        static_cast<CTreePreloader*>(clThread.pGetParam())->xLoad();
    } catch (...) {
        // Only speed is lost: a file inside a library, for one, has no path to open.
    }
    clThread.Stopped();
}

CRef<CNode> CTreePreloader::xpclRead(CDiskFile& clFile, int64_t oOffset) {
    auto pclNode = MakeRef<CNode>(m_stLayout, oOffset);
    uint8_t* pbyImage = pclNode->pbyGetImage();
    clFile.xRead(oOffset, pbyImage, m_stLayout.nNodeSize);
    // Must precede the decoding: the used size that bounds both copies comes from this header.
    if (!pclNode->bAcceptHeader()) return nullptr;

    const uint32_t nUsed = pclNode->nGetUsedSize();
    m_clCipher.SetCodedSize(nUsed);
    std::memcpy(m_clCipher.pbyGetCodedBuffer(), pbyImage, nUsed);
    std::memcpy(pbyImage, m_clCipher.pbyGetUncodedBuffer(), nUsed);
    return pclNode->bChecksumHolds() ? pclNode : nullptr;
}

void CTreePreloader::xLoad() {
    CDiskFile clFile;
    clFile.xOpen(m_sPath.c_str(), eACCESS::Read);

    CBlockCache& clCache = CBlockCache::s_clGet();
    // Caps the children queued, not the root: a budget of 1,048,576 bytes and nodes of 4,096 allow
    // 256.
    size_t nNodesLeft = clCache.nGetBudget() / m_stLayout.nNodeSize;
    for (std::deque<int64_t> aoWaiting{m_oRoot}; !aoWaiting.empty() && !m_clThread.bMustStop(); aoWaiting.pop_front()) {
        // Taken before the read, so that a write during it shows as a difference from the live
        // counter.
        const uint64_t nWritesBeforeRead = m_nWrites;
        const CRef<CNode> pclNode = xpclRead(clFile, aoWaiting.front());
        if (!pclNode) continue;

        // Once offered, the node is the tree's to edit.
        if (!pclNode->bIsLeaf())
            for (uint32_t nEntry = 0; nEntry < pclNode->nGetCount() && nNodesLeft > 0; ++nEntry, --nNodesLeft)
                aoWaiting.push_back(pclNode->oGetChild(nEntry));
        if (!clCache.bOffer(m_llCacheKey, *pclNode, m_nWrites, nWritesBeforeRead)) return;
    }
}
