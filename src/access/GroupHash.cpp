/*
 * Finds a key's rank by open addressing: the hash picks a slot, and the search walks on, wrapping
 * round, to the key or a free slot. Adding first makes room, then fills the free slot that the
 * same search returns. Ranks count up from 0 and survive growth, since whole slots move.
 */
#include "access/GroupHash.h"

#include <cstring>
#include <functional>

namespace {

constexpr size_t FirstSlots = 64;

}  // namespace

uint64_t CGroupHash::ullHashOf(std::string_view svKey) {
    return std::hash<std::string_view>{}(svKey);
}

std::string_view CGroupHash::svKeyOf(const stSlot& stAt) const {
    if (stAt.nLength <= InlineKeyBytes) return {stAt.acKey, stAt.nLength};
    return {m_sKeys.data() + stAt.oKey, stAt.nLength};
}

// Needs a table that is not empty. The loop ends because nAdd keeps at least half the slots free.
size_t CGroupHash::nSlotOf(std::string_view svKey, uint64_t ullHash) const {
    const size_t nMask = m_astSlots.size() - 1;
    for (size_t nSlot = ullHash & nMask;; nSlot = (nSlot + 1) & nMask) {
        const stSlot& stAt = m_astSlots[nSlot];
        if (stAt.nLength == FreeSlot ||
            (stAt.ullHash == ullHash && stAt.nLength == svKey.size() && svKeyOf(stAt) == svKey))
            return nSlot;
    }
}

int64_t CGroupHash::llFind(std::string_view svKey) const {
    if (m_astSlots.empty()) return -1;
    const stSlot& stAt = m_astSlots[nSlotOf(svKey, ullHashOf(svKey))];
    return stAt.nLength != FreeSlot ? int64_t{stAt.nRank} : -1;
}

void CGroupHash::Grow() {
    std::vector<stSlot> astFormer(m_astSlots.empty() ? FirstSlots : 2 * m_astSlots.size());
    astFormer.swap(m_astSlots);
    const size_t nMask = m_astSlots.size() - 1;
    for (const stSlot& stEntry : astFormer) {
        if (stEntry.nLength == FreeSlot) continue;
        // The former keys all differ, so the stored hash is enough and no key is compared.
        size_t nSlot = stEntry.ullHash & nMask;
        while (m_astSlots[nSlot].nLength != FreeSlot) nSlot = (nSlot + 1) & nMask;
        m_astSlots[nSlot] = stEntry;
    }
}

uint32_t CGroupHash::nAdd(std::string_view svKey) {
    // With 64 slots, the 32nd key still fits (64 > 64 is false); the 33rd doubles the table to
    // 128.
    if (2 * (size_t{m_nCount} + 1) > m_astSlots.size()) Grow();
    const uint64_t ullHash = ullHashOf(svKey);
    stSlot& stAt = m_astSlots[nSlotOf(svKey, ullHash)];
    stAt.ullHash = ullHash;
    stAt.nRank = m_nCount;
    stAt.nLength = static_cast<uint32_t>(svKey.size());
    if (svKey.size() <= InlineKeyBytes) {
        std::memcpy(stAt.acKey, svKey.data(), svKey.size());
    } else {
        // An offset stays right when the append moves the string's bytes.
        stAt.oKey = m_sKeys.size();
        m_sKeys.append(svKey);
    }
    return m_nCount++;
}

void CGroupHash::Clear() {
    m_astSlots.clear();
    m_sKeys.clear();
    m_nCount = 0;
}
