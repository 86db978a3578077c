#pragma once

#include <concepts>
#include <cstddef>
#include <utility>

/// Holds one reference to an object that has `dwAddRef` and `dwRelease`.
template <class T>
class CRef {
public:
    CRef() = default;
    CRef(std::nullptr_t) {}
    CRef(const CRef& clOther) : CRef(Share(clOther.m_pclObject)) {}
    CRef(CRef&& clOther) noexcept : m_pclObject(clOther.pclDetach()) {}
    template <class U>
    requires std::convertible_to<U*, T*> CRef(CRef<U> clOther)
    noexcept : m_pclObject(clOther.pclDetach()) {}
    ~CRef() { Reset(); }

    CRef& operator=(CRef clOther) noexcept {
        std::swap(m_pclObject, clOther.m_pclObject);
        return *this;
    }

    /// Takes over a reference that the caller holds, such as the first one of a new object.
    static CRef Adopt(T* pclObject) {
        CRef clRef;
        clRef.m_pclObject = pclObject;
        return clRef;
    }

    /// Takes a reference of its own.
    static CRef Share(T* pclObject) {
        if (pclObject) pclObject->dwAddRef();
        return Adopt(pclObject);
    }

    void Reset() {
        if (T* pclObject = pclDetach()) pclObject->dwRelease();
    }

    /// Hands the reference to the caller.
    [[nodiscard]] T* pclDetach() { return std::exchange(m_pclObject, nullptr); }

    T* get() const { return m_pclObject; }
    T* operator->() const { return m_pclObject; }
    T& operator*() const { return *m_pclObject; }
    explicit operator bool() const { return m_pclObject != nullptr; }
    bool operator==(const CRef&) const = default;
    bool operator==(const T* pclObject) const { return m_pclObject == pclObject; }

private:
    T* m_pclObject = nullptr;
};

/// Makes an object and holds its first reference.
template <class T, class... Args>
CRef<T> MakeRef(Args&&... args) {
    return CRef<T>::Share(new T(std::forward<Args>(args)...));
}
