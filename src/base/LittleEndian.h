#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "LoadLE and StoreLE would have to swap bytes");

template <class T>
concept StoredScalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

/// Reads a little-endian value at any alignment. The caller has checked the bounds.
template <StoredScalar T>
T LoadLE(const void* pSource) {
    T value;
    std::memcpy(&value, pSource, sizeof value);
    return value;
}

/// Writes a little-endian value at any alignment; the caller names its width. The caller has checked the bounds.
template <StoredScalar T>
void StoreLE(void* pTarget, std::type_identity_t<T> value) {
    std::memcpy(pTarget, &value, sizeof value);
}

/// A cursor over bytes that never leaves them. A step past the end yields nothing and fails the cursor for good, so a
/// caller handles a whole layout, tests `bFailed` once, and raises the error that suits its file or peer.
template <class Byte>
class CByteCursor {
public:
    explicit CByteCursor(std::span<Byte> abyData) : m_abyData(abyData) {}

    /// Steps over the next `nSize` bytes and gives them; empty when they are not there.
    std::span<Byte> abyTake(std::size_t nSize) {
        if (m_bFailed || nSize > nRemaining()) {
            m_bFailed = true;
            return {};
        }
        m_nPosition += nSize;
        return m_abyData.subspan(m_nPosition - nSize, nSize);
    }

    void Skip(std::size_t nSize) { abyTake(nSize); }
    std::size_t nPosition() const { return m_nPosition; }
    std::size_t nRemaining() const { return m_abyData.size() - m_nPosition; }
    bool bFailed() const { return m_bFailed; }

private:
    std::span<Byte> m_abyData;
    std::size_t m_nPosition = 0;
    bool m_bFailed = false;
};

class CByteReader : public CByteCursor<const uint8_t> {
public:
    using CByteCursor::CByteCursor;

    /// Zero past the end.
    template <StoredScalar T>
    T Read() {
        const auto abyValue = abyTake(sizeof(T));
        return abyValue.empty() ? T{} : LoadLE<T>(abyValue.data());
    }

    /// Leaves the target as it is past the end.
    void ReadBytes(void* pTarget, std::size_t nSize) {
        if (const auto abyValue = abyTake(nSize); !abyValue.empty()) std::memcpy(pTarget, abyValue.data(), nSize);
    }
};

class CByteWriter : public CByteCursor<uint8_t> {
public:
    using CByteCursor::CByteCursor;

    template <StoredScalar T>
    void Write(std::type_identity_t<T> value) {
        WriteBytes(&value, sizeof value);
    }

    void WriteBytes(const void* pSource, std::size_t nSize) {
        if (const auto abyValue = abyTake(nSize); !abyValue.empty()) std::memcpy(abyValue.data(), pSource, nSize);
    }
};
