/*
 * Implements a stack and a queue as one linked chain in which each link and its element share an
 * allocation. Both remove from the head and differ only in where they insert.
 */
#include "base/BufferQueues.h"

#include <cstring>
#include <utility>

#include "base/XMalloc.h"

CBufferChain::~CBufferChain() {
    while (Pop()) {
    }
}

bool CBufferChain::Pop(void* pOut) {
    if (!m_pstHead) return false;
    if (pOut) std::memcpy(pOut, Next(), m_nElementSize);
    // The head moves on before its old link is freed.
    XMALLOC_Del_(std::exchange(m_pstHead, m_pstHead->pstNext));
    --m_nNbElement;
    return true;
}

CBufferChain::stLink* CBufferChain::pstInsert(stLink** ppstPlace, const void* pElement) {
    auto* pstNew = static_cast<stLink*>(XXMALLOC_pNew_(sizeof(stLink) + m_nElementSize));
    if (pElement)
        std::memcpy(pstNew + 1, pElement, m_nElementSize);
    else
        std::memset(pstNew + 1, 0, m_nElementSize);
    // The new link takes over whatever the place pointed to, null at the end of a queue.
    pstNew->pstNext = std::exchange(*ppstPlace, pstNew);
    ++m_nNbElement;
    return pstNew;
}

void* CBufferLIFO::Push(const void* pElement) {
    pstInsert(&m_pstHead, pElement);
    return Next();
}

void* CBufferLIFO::GetAt(int n) const {
    stLink* pstLink = m_pstHead;
    for (; n > 0; --n) pstLink = pstLink->pstNext;
    return pstLink + 1;
}

void* CBufferFIFO::Push(const void* pElement) {
    // With an empty chain the tail is stale, so the head is used as the place.
    m_pstTail = pstInsert(m_pstHead ? &m_pstTail->pstNext : &m_pstHead, pElement);
    return Next();
}
