#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/RZUnknown.h"

/// All that the files and their locks know of a data access. Pass the access's pointer, or null, where one is asked:
/// it converts. It lasts no longer than the call.
class CFileUser {
public:
    CFileUser() = default;
    CFileUser(std::nullptr_t) {}
    template <class Access>
    CFileUser(Access* pclAccess) {
        if (!pclAccess) return;
        m_pAccess = pclAccess;
        m_nContext = static_cast<uint32_t>(pclAccess->nGetContextID());
        m_pfnName = [](const void* pAccess) -> const char* { return pclAs<Access>(pAccess)->pszGetName(); };
        if constexpr (std::is_polymorphic_v<Access>)
            m_pIdentity = dynamic_cast<const void*>(pclAccess);
        else
            m_pIdentity = pclAccess;
        if constexpr (std::is_convertible_v<Access*, const CRZUnknown*>) m_pclUnknown = pclAccess;
    }

    uint32_t nGetContextID() const { return m_nContext; }
    /// Null without an access.
    const char* pszGetName() const { return m_pfnName ? m_pfnName(m_pAccess) : nullptr; }
    /// The same whichever base the access is seen as.
    const void* pGetIdentity() const { return m_pIdentity; }
    /// What an error holds as EIT_DATAACCESS.
    const CRZUnknown* pclGetUnknown() const { return m_pclUnknown; }

private:
    template <class Access>
    static Access* pclAs(const void* pAccess) {
        return static_cast<Access*>(const_cast<void*>(pAccess));
    }

    const void* m_pAccess = nullptr;
    const void* m_pIdentity = nullptr;
    const CRZUnknown* m_pclUnknown = nullptr;
    const char* (*m_pfnName)(const void*) = nullptr;
    uint32_t m_nContext = 0;
};
