// What the class wrappers are made of. The wrappers themselves are derived from tables/classes.txt.
#pragma once

#include <concepts>

#include "client/BackupDesc.h"
#include "client/KLTask.h"
#include "component/Exports.h"
#include "host/VM.h"
#include "index/FTDesc.h"

/// The type, copy and constructor wrappers of a class.
#define VX_CLASS_WRAPPERS(Class)                                                                                \
    extern "C" VX_EXPORT ITypeDescription** KLL_##Class##_T(ITypeDescription* piType) {                         \
        Class::ms_piType = piType;                                                                              \
        return &Class::ms_piType;                                                                               \
    }                                                                                                           \
    extern "C" VX_EXPORT bool KLL_##Class##_C(void* pTarget, const void* pSource, CCtxInfo* pclInfo,            \
                                              CXError* pclError) {                                              \
        return static_cast<Class*>(pTarget)->CopieObjet(pclInfo, pclError, static_cast<const Class*>(pSource)); \
    }                                                                                                           \
    extern "C" VX_EXPORT IObjetComposante* KLL_##Class##_C_0(void**, CCtxInfo* pclInfo, CXError* pclError) {    \
        return Class::s_pclCreeObjet(pclInfo, pclError);                                                        \
    }

// Each of these two is followed by a body that sees the object under its own type.
#define VX_GETTER(name, Class)                                                            \
    static void name##_Body(Class*, CCtxInfo*, CXError*);                                 \
    extern "C" VX_EXPORT void name(void* pObject, CCtxInfo* pclInfo, CXError* pclError) { \
        name##_Body(static_cast<Class*>(pObject), pclInfo, pclError);                     \
    }                                                                                     \
    static void name##_Body(Class* pclObject, CCtxInfo* pclInfo, [[maybe_unused]] CXError* pclError)

// The static body is declared first so that the exported function can call it; the macro then ends
// on the head of its definition, and the braces written after the macro complete it. p is passed
// on untouched, and the body reads the new value from its slots with Load or Assign.
#define VX_SETTER(name, Class)                                                                      \
    static void name##_Body(Class*, void**, CCtxInfo*, CXError*);                                   \
    extern "C" VX_EXPORT void name(void* pObject, void** p, CCtxInfo* pclInfo, CXError* pclError) { \
        name##_Body(static_cast<Class*>(pObject), p, pclInfo, pclError);                            \
    }                                                                                               \
    static void name##_Body(Class* pclObject, void** p, [[maybe_unused]] CCtxInfo* pclInfo,         \
                            [[maybe_unused]] CXError* pclError)

namespace wrapper {

// The slot holds the value itself, and T must be the type that was put there, since nothing checks
// it. The result refers into the slot and lasts no longer than it does.
template <class T>
const T& Load(const void* pSlot) {
    return *static_cast<const T*>(pSlot);
}

// T comes from the member alone, so the member's width decides how much is read: 2 bytes for a
// uint16_t, 8 for an int64_t. An enumeration is not std::integral and does not compile here.
template <std::integral T>
void Assign(T& nMember, const void* pSlot) {
    nMember = Load<T>(pSlot);
}

inline void Assign(CKLDSTR& sMember, const void* pSlot) {
    // For a text the slot holds a pointer to the characters, not the characters themselves.
    sMember = CKLDSTR(Load<const char*>(pSlot));
}

/// Integers and truth values go to the machine on 32 bits.
inline void HandProperty(CCtxInfo* pclInfo, uint32_t dwValue, uint32_t dwType) {
    // What the machine gets is the address of this parameter, valid during the call only. The
    // conversion to uint32_t has already taken place: true arrives as 1, -1 as 0xFFFFFFFF, and a
    // 64-bit value loses its upper half.
    pclInfo->m_piVM->RenvoieValeurPropriete(pclInfo, &dwValue, dwType);
}

// Hands over the address of the CKLDSTR object, where HandText gives that of a character pointer.
// dwType has to agree with the form chosen.
inline void HandProperty(CCtxInfo* pclInfo, const CKLDSTR& sValue, uint32_t dwType) {
    pclInfo->m_piVM->RenvoieValeurPropriete(pclInfo, &sValue, dwType);
}

inline void HandText(CCtxInfo* pclInfo, const CKLDSTR& sValue, uint32_t dwType) {
    // The machine takes the address of a value, so the pointer needs a variable of its own. The
    // characters still belong to sValue, which must live until the call returns.
    const char* const pszText = sValue.pszGetString();
    pclInfo->m_piVM->RenvoieValeurPropriete(pclInfo, &pszText, dwType);
}

inline void HandArray(CCtxInfo* pclInfo, const CBaseTableauKL& clArray, uint32_t dwType) {
    // The interface pointer is the value to hand over, so the conversion is made explicitly;
    // &clArray would give the address of the array object instead.
    auto* const piArray = static_cast<IKLTableau*>(clArray);
    pclInfo->m_piVM->RenvoieValeurPropriete(pclInfo, &piArray, dwType);
}

}  // namespace wrapper
