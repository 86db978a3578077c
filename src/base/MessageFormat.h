#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Formats are written as for printf, with or without positions ("%s", "%2$08x"). The arguments carry their own types,
// so size prefixes are accepted and ignored, and no format can read what it was not given.

enum class eMESSAGEARG : uint8_t { Integer, Real, Text, Pointer };

template <class T>
concept HasPszGet = requires(const T& value) {
    { value.pszGet() } -> std::convertible_to<const char*>;
};

/// A C string, a CTString or anything that converts to a string_view.
template <class T>
concept MessageText =
    std::is_convertible_v<const T&, const char*> || HasPszGet<T> || std::is_convertible_v<const T&, std::string_view>;

template <class T>
concept MessageArgument = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || MessageText<T>;

template <MessageArgument T>
constexpr eMESSAGEARG eMessageArgKind() {
    if (MessageText<T>) return eMESSAGEARG::Text;
    if (std::is_pointer_v<T>) return eMESSAGEARG::Pointer;
    return std::is_floating_point_v<T> ? eMESSAGEARG::Real : eMESSAGEARG::Integer;
}

/// One argument of a format. A text is referred to, not copied; a null text counts as empty.
struct stMessageArg {
    template <MessageArgument T>
    stMessageArg(const T& value) : eKind(eMessageArgKind<T>()) {
        if constexpr (std::is_convertible_v<const T&, const char*>) {
            if (const char* pszText = value) svText = pszText;
        } else if constexpr (HasPszGet<T>) {
            svText = value.pszGet();
        } else if constexpr (MessageText<T>) {
            svText = value;
        } else if constexpr (std::is_pointer_v<T>) {
            SetInteger(reinterpret_cast<uintptr_t>(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            dReal = static_cast<double>(value);
        } else if constexpr (std::is_enum_v<T>) {
            SetInteger(static_cast<std::underlying_type_t<T>>(value));
        } else {
            SetInteger(value);
        }
    }

    eMESSAGEARG eKind;
    bool bSigned = false;
    uint8_t nBytes = 0;       ///< the size of the integer that was passed
    uint64_t ullInteger = 0;  ///< sign-extended when bSigned
    double dReal = 0;
    std::string_view svText;

private:
    template <class T>
    void SetInteger(T nValue) {
        bSigned = std::is_signed_v<T>;
        nBytes = sizeof(T);
        ullInteger = static_cast<uint64_t>(nValue);
    }
};

using MessageArgs = std::span<const stMessageArg>;

/// Packs arguments for a MessageArgs parameter. The result must not outlive the texts among them.
template <MessageArgument... Args>
std::array<stMessageArg, sizeof...(Args)> MakeMessageArgs(const Args&... args) {
    return {stMessageArg(args)...};
}

/// One conversion of a format.
struct stConversion {
    static constexpr int Absent = -1;
    static constexpr int FromArgument = -2;  ///< '*'
    static constexpr int Largest = 9999;     ///< bounds positions, widths and precisions

    int nPosition = 0;  ///< from 1; 0 takes the next argument
    bool bLeft = false, bPlus = false, bSpace = false, bZero = false, bAlternate = false;
    int nWidth = Absent;
    int nPrecision = Absent;
    char cType = 0;

    /// Reads the conversion that follows a '%' and moves `psz` past it. False, with `psz` unmoved, when malformed.
    constexpr bool bParse(const char*& psz) {
        const char* p = psz;
        if (const int nNumber = nReadNumber(p); nNumber > 0 && *p == '$') {
            nPosition = nNumber;
            ++p;
        } else {
            p = psz;
        }
        while (bReadFlag(*p)) ++p;
        nWidth = nReadNumber(p);
        if (*p == '.') {
            nPrecision = nReadNumber(++p);
            if (nPrecision == Absent) nPrecision = 0;
        }
        if (p[0] == 'I' && ((p[1] == '6' && p[2] == '4') || (p[1] == '3' && p[2] == '2'))) p += 3;
        while (bIsOneOf(*p, "hlLqjzt")) ++p;
        if (!bIsOneOf(*p, "diuxXocspfFeEgG")) return false;
        cType = *p;
        psz = p + 1;
        return true;
    }

    constexpr bool bIsReal() const { return bIsOneOf(cType, "fFeEgG"); }

    constexpr bool bAccepts(eMESSAGEARG eKind) const {
        if (cType == 's') return eKind == eMESSAGEARG::Text;
        if (cType == 'p') return eKind == eMESSAGEARG::Pointer;
        return eKind == eMESSAGEARG::Integer || (eKind == eMESSAGEARG::Real && bIsReal());
    }

private:
    static constexpr bool bIsOneOf(char c, const char* pszSet) {
        for (; *pszSet; ++pszSet)
            if (*pszSet == c) return true;
        return false;
    }

    static constexpr int nReadNumber(const char*& p) {
        if (*p == '*') {
            ++p;
            return FromArgument;
        }
        if (*p < '0' || *p > '9') return Absent;
        int nNumber = 0;
        for (; *p >= '0' && *p <= '9'; ++p) nNumber = nNumber > Largest / 10 ? Largest : nNumber * 10 + (*p - '0');
        return nNumber;
    }

    constexpr bool bReadFlag(char c) {
        switch (c) {
        case '-': return bLeft = true;
        case '+': return bPlus = true;
        case ' ': return bSpace = true;
        case '0': return bZero = true;
        case '#': return bAlternate = true;
        default: return false;
        }
    }
};

/// True when the format is well formed and each of its conversions finds an argument of a kind that it takes.
constexpr bool bFormatAccepts(const char* pszFormat, std::span<const eMESSAGEARG> aeKinds) {
    std::size_t nNext = 0;
    for (const char* p = pszFormat; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        stConversion stFound;
        if (!stFound.bParse(p)) return false;
        for (const int nSize : {stFound.nWidth, stFound.nPrecision})
            if (nSize == stConversion::FromArgument &&
                (nNext >= aeKinds.size() || aeKinds[nNext++] != eMESSAGEARG::Integer))
                return false;
        const std::size_t nIndex = stFound.nPosition ? stFound.nPosition - 1 : nNext++;
        if (nIndex >= aeKinds.size() || !stFound.bAccepts(aeKinds[nIndex])) return false;
    }
    return true;
}

/// Formats without regard to the host's locale. An argument of the wrong kind is printed in its own natural form, a
/// missing one as "?", and a malformed conversion as it stands. "%d" and "%u" both print an integer's true value.
std::string sFormatMessage(const char* pszFormat, MessageArgs args);
