// The fields of which the body of a frame is made (docs/formats/protocol.md).
#pragma once

#include <cstdint>
#include <span>

#include "base/LittleEndian.h"

class CAUStringManip;
class CSerialiseClientServeur;
class CSimpleBuffer;
struct GUID;

/// Writes fields, each in the form that its C++ type names. Without a target it only measures them.
class CFieldWriter {
public:
    explicit CFieldWriter(uint8_t* pbyTarget = nullptr) : m_pbyTarget(pbyTarget) {}

    /// On its own width: cast a truth value, and an enumeration that travels as a byte.
    template <StoredScalar T>
    void Put(T value) {
        __PutBytes(&value, sizeof value);
    }
    /// A length that counts the terminator, then the text; 0 for null.
    void Put(const char* pszText);
    /// A form byte, a byte count, then the text in 8-bit or 16-bit units.
    void Put(const CAUStringManip& clText);
    /// Blocks: a length, then the bytes.
    void Put(std::span<const uint8_t> abyBlock);
    void Put(const CSimpleBuffer* pclBlock);
    void Put(CSerialiseClientServeur* pclBody);
    void Put(const GUID* pstId);

    uint64_t llGetSize() const { return m_llSize; }

private:
    void __PutBytes(const void* pBytes, size_t nSize);

    uint8_t* m_pbyTarget;
    uint64_t m_llSize = 0;
};

/// Reads received fields, which stay where they are. Leaving the body throws err::ServerProtocolError.
class CFieldReader {
public:
    CFieldReader(std::span<const uint8_t> abyBody, const char* pszPeer) : m_clCursor(abyBody), m_pszPeer(pszPeer) {}

    template <StoredScalar T>
    T Read() {
        return LoadLE<T>(xabyTake(sizeof(T)).data());
    }
    std::span<const uint8_t> xabyTake(size_t nSize);
    std::span<const uint8_t> xabyBlock() { return xabyTake(Read<uint32_t>()); }
    /// Null for the length 0. Throws when there is no terminator within the length.
    const char* xpszText();
    /// A block, as the content of a message.
    void xReadBody(CSerialiseClientServeur* pclBody);

private:
    CByteReader m_clCursor;
    const char* m_pszPeer;
};
