#pragma once

#include "values/KLBlock.h"

class CKLBIN;

/// Dynamic bytes, with no terminator after them. See CKLBlock and CKLBlockOf for what they share with strings.
class CKLBINBase : public CKLBlockOf<false> {
public:
    CKLBINBase() = default;
    /// A copy that cannot be made gives the empty value.
    CKLBINBase(const void* pBytes, uint32_t dwLength) { nAssignInit(pBytes, dwLength); }

    /// The first occurrence at or after `dwStart`; -1 when there is none, or the pattern is empty.
    int32_t nPos(const void* pPattern, uint32_t dwLength, uint32_t dwStart = 0) const;
    /// As nMilieu; empty on failure.
    CKLBIN clMilieu(uint32_t dwStart, int32_t nCount = -1) const;

    // These three work on the block in place: the caller must be its only holder.

    /// Makes room for `dwSize` bytes, which becomes the length. The bytes added are not initialised.
    int nSetSize(uint32_t dwSize);
    /// Makes room for `dwSize` bytes and keeps the length.
    int nSetMemorySize(uint32_t dwSize);
    /// Sets the length, within the capacity.
    void SetUtilSize(uint32_t dwLength);
};

/// The language's binary string.
class CKLBIN : public CKLBINBase {
public:
    using CKLBINBase::CKLBINBase;
    CKLBIN() = default;
    CKLBIN(const CKLBINBase& clOther) : CKLBINBase(clOther) {}
};
static_assert(sizeof(CKLBIN) == sizeof(void*));
