// The 32-bit references by which the client names its own objects to a server, which quotes them back.
//
//     const CHandle clLent(handle::Library, pclClient, &clContent);        // sends clLent.dwGet()
//     const CHandleUse pclContent(handle::Library, pclClient, dwQuoted);   // on a worker; may be empty
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

class CDataAccess;
class CItemData;
class CLogDownLoad;
class CMemo;
class CNAVXConnection;
class CSimpleBuffer;
class CVXClient;
class IXStream;

/// What an object of the class `T` is lent for.
template <class T>
struct stHandleKind {
    uint8_t byValue;
};

namespace handle {
/// No reference has either value.
inline constexpr uint32_t None = 0;
inline constexpr uint32_t NoSession = 0xFFFFFFFF;

inline constexpr stHandleKind<IXStream> UploadStream{1};          ///< the server reads it
inline constexpr stHandleKind<IXStream> DownloadStream{2};        ///< the server writes it, at the path lent with it
inline constexpr stHandleKind<CNAVXConnection> SourceSession{3};  ///< of a copy, lent to the destination server
inline constexpr stHandleKind<CMemo> MemoToSend{4};
inline constexpr stHandleKind<CMemo> MemoToReceive{5};
inline constexpr stHandleKind<CMemo> ResultSetMemo{6};
inline constexpr stHandleKind<const CSimpleBuffer> Library{7};
inline constexpr stHandleKind<CLogDownLoad> LogDownload{8};
inline constexpr stHandleKind<CDataAccess> DataAccess{9};
inline constexpr stHandleKind<CItemData> ItemData{10};  ///< lent to no connection: a position names its item value
}  // namespace handle

/// Lends one object to one connection, until Reset or its own end. Numbers come from one counter for the process.
class CHandle {
public:
    CHandle() = default;
    /// A null object gives handle::None. The path is copied.
    template <class T>
    CHandle(stHandleKind<T> stKind, const CVXClient* pclClient, std::type_identity_t<T>* pclObject,
            const char* pszPath = nullptr)
        : m_dwNumber(s_dwLend(stKind.byValue, pclClient, pclObject, pszPath)) {}
    CHandle(CHandle&& clOther) noexcept : m_dwNumber(std::exchange(clOther.m_dwNumber, handle::None)) {}
    CHandle& operator=(CHandle&& clOther) noexcept {
        std::swap(m_dwNumber, clOther.m_dwNumber);
        clOther.Reset();
        return *this;
    }
    ~CHandle() { Reset(); }

    /// A number for what is never looked up here: a session, an identity that lasts for one request.
    static uint32_t s_dwNewNumber();

    uint32_t dwGet() const { return m_dwNumber; }
    explicit operator bool() const { return m_dwNumber != handle::None; }
    /// Takes the object back, and waits until no CHandleUse holds it. The caller holds no lock that a user needs.
    void Reset();

private:
    static uint32_t s_dwLend(uint8_t byKind, const CVXClient* pclClient, const void* pObject, const char* pszPath);

    uint32_t m_dwNumber = handle::None;
};

class CHandleUseBase {
public:
    CHandleUseBase(const CHandleUseBase&) = delete;
    CHandleUseBase& operator=(const CHandleUseBase&) = delete;

    explicit operator bool() const { return m_pObject != nullptr; }
    /// Empty when none was lent.
    const char* pszGetPath() const { return m_pszPath; }

protected:
    CHandleUseBase(uint8_t byKind, const CVXClient* pclClient, uint32_t dwNumber);
    ~CHandleUseBase();

    uint32_t m_dwNumber;
    void* m_pObject = nullptr;
    const char* m_pszPath = "";
};

/// The object that a server quotes, kept lent for this scope. Empty unless the number is that of an object lent for
/// this purpose to this connection.
template <class T>
class CHandleUse : public CHandleUseBase {
public:
    CHandleUse(stHandleKind<T> stKind, const CVXClient* pclClient, uint32_t dwNumber)
        : CHandleUseBase(stKind.byValue, pclClient, dwNumber) {}

    T* get() const { return static_cast<T*>(m_pObject); }
    T* operator->() const { return get(); }
};
