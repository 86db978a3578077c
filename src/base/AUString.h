#pragma once

#include <cstddef>
#include <cstdint>

class CAUString;
class CTString;

enum class eAUKind : int32_t { Ansi = 0, Wide = 1 };

/// A view of a text that is either 8-bit or wide, or of no text. It owns nothing.
class CAUStringManip {
public:
    CAUStringManip() = default;
    CAUStringManip(std::nullptr_t) {}
    CAUStringManip(const char* psz) : m_pText(psz) {}
    CAUStringManip(const wchar_t* psz) : m_eKind(eAUKind::Wide), m_pText(psz) {}
    CAUStringManip(const CAUString& clText);

    void Set(const CAUStringManip& clText) { *this = clText; }

    eAUKind eGetKind() const { return m_eKind; }
    bool bIsWide() const { return m_eKind == eAUKind::Wide; }
    bool bIsNull() const { return !m_pText; }
    /// Null when there is no text or when it is of the other kind.
    const char* pszGetAnsi() const { return bIsWide() ? nullptr : static_cast<const char*>(m_pText); }
    const wchar_t* pszGetWide() const { return bIsWide() ? static_cast<const wchar_t*>(m_pText) : nullptr; }

    /// Wide text goes to code page 1252, with "?" for a character that it lacks.
    void Get(CTString* pclOut) const;
    /// A new 8-bit copy, never null, that the caller frees with `STR_Delete`. Throws `CXExceptionMemory`.
    char* pszCreateNatif() const;
    bool bNullOrEmpty() const;
    /// True also for a text of spaces and tabs.
    bool bNullOrEmptyOrSpace() const;

private:
    friend class CAUString;

    eAUKind m_eKind = eAUKind::Ansi;
    const void* m_pText = nullptr;
};

/// An owned text that is either 8-bit or wide, or no text. It may be given a view of itself. Whatever copies
/// throws `CXExceptionMemory`.
class CAUString {
public:
    CAUString() = default;
    explicit CAUString(const char* psz) { Set(psz); }
    explicit CAUString(const wchar_t* psz) { Set(psz); }
    explicit CAUString(const CAUStringManip& clText) { Set(clText); }
    CAUString(const CAUString& clOther) { Set(clOther); }
    ~CAUString() { Clear(); }

    CAUString& operator=(const CAUString& clOther) { return *this = CAUStringManip(clOther); }
    CAUString& operator=(const CAUStringManip& clText) {
        Set(clText);
        return *this;
    }
    /// The result is wide as soon as either side is; 8-bit text is then read in the current code page.
    CAUString& operator+=(const CAUStringManip& clText);

    /// Copies the text in its own kind.
    void Set(const CAUStringManip& clText);
    /// No text, of the 8-bit kind.
    void Clear() noexcept;

    eAUKind eGetKind() const { return m_clText.eGetKind(); }
    bool bIsWide() const { return m_clText.bIsWide(); }
    const char* pszGetAnsi() const { return m_clText.pszGetAnsi(); }
    const wchar_t* pszGetWide() const { return m_clText.pszGetWide(); }
    void Get(CTString* pclOut) const { m_clText.Get(pclOut); }
    bool bNullOrEmpty() const { return m_clText.bNullOrEmpty(); }
    bool bNullOrEmptyOrSpace() const { return m_clText.bNullOrEmptyOrSpace(); }

private:
    friend class CAUStringManip;

    void __Adopt(const CAUStringManip& clText) noexcept;

    CAUStringManip m_clText;  ///< Its text is ours, on the C heap.
};

inline CAUStringManip::CAUStringManip(const CAUString& clText) : CAUStringManip(clText.m_clText) {}
