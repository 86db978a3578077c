// The copy of a context for a new thread. Every object of the data layer takes part, in two passes:
//
//     T* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo, uint32_t
//     dwOptions); void vxCopyContext(CContext* pclContext, T* pclSource, CHashTableBounce* pclMap, ICopyContextInfo*
//     piInfo,
//                        uint32_t dwOptions);
//     void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);
//
// In the first, the map leads from each source object to its copy. The second has a new map, of the objects already
// patched, and runs once the servers have said which references their own copies have. Use the map only through the
// functions below: they find an object whichever of its bases it is seen as.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/HashTableBounce.h"
#include "base/TemplateHashTable.h"

class CContext;
class CVXClient;

namespace copycontext {
/// The options of the copy for a new thread.
inline constexpr uint32_t All = 0x1F;
}  // namespace copycontext

/// Collects the objects on servers that a copy refers to. An object of a null server is declared to every server.
class ICopyContextInfo {
public:
    /// Every call adds a pair, even for a reference that has one.
    virtual void AddInfo(CVXClient* pclServer, uint32_t dwReference, uint32_t dwValue) = 0;
    /// Declares an object, and counts one more holder of it.
    virtual void AddRequestAndRef(const CVXClient* pclServer, uint32_t dwReference) = 0;
    virtual void AddRequestNoRef(const CVXClient* pclServer, uint32_t dwReference) = 0;
    /// Counts one use of a saved position of a filter. Ignores a negative position.
    virtual void AddRefFilterPos(const CVXClient* pclServer, uint32_t dwFilter, int32_t nPosition) = 0;
    /// A flag that the copying objects keep here for each other; false at first.
    virtual bool bCopyReqInNoeud() = 0;
    virtual void CopyReqInNoeud(bool bCopy) = 0;
    /// Has the server take part even when none of its objects is declared.
    virtual void AddSrv(CVXClient* pclServer) = 0;

protected:
    ~ICopyContextInfo() = default;
};

/// An object on a server.
class CCpyCtxInfoOriginal {
public:
    CCpyCtxInfoOriginal() = default;
    CCpyCtxInfoOriginal(const CVXClient* pclServer, uint32_t dwReference)
        : m_pclServer(pclServer), m_dwReference(dwReference) {}
    bool operator==(const CCpyCtxInfoOriginal&) const = default;

    static int nCompare(CCpyCtxInfoOriginal clFirst, CCpyCtxInfoOriginal clSecond) { return !(clFirst == clSecond); }
    static uint32_t dwHashVal(CCpyCtxInfoOriginal clKey) {
        return dwTemplatePtrHashVal(clKey.m_pclServer) + clKey.m_dwReference;
    }

    const CVXClient* m_pclServer = nullptr;
    uint32_t m_dwReference = 0;
};

/// A number for each object on a server: in the second pass, the reference of its copy.
class CHashInfoCpyCtx : public CTemplateHashTable<CCpyCtxInfoOriginal, uint32_t> {
public:
    CHashInfoCpyCtx()
        : CTemplateHashTable(hashtable::DefaultSize, CCpyCtxInfoOriginal::nCompare, CCpyCtxInfoOriginal::dwHashVal) {}

    /// The reference of the copy, or `dwReference` itself when the server made none.
    uint32_t dwGetNewReference(const CVXClient* pclServer, uint32_t dwReference) const {
        const uint32_t* pdwNew = pFindElement({pclServer, dwReference});
        return pdwNew ? *pdwNew : dwReference;
    }
};

/// The address of the complete object that `pclObject` is a base of.
template <class T>
char* pWholeObject(const T* pclObject) {
    const void* pWhole = pclObject;
    if constexpr (std::is_polymorphic_v<T>) pWhole = dynamic_cast<const void*>(pclObject);
    return static_cast<char*>(const_cast<void*>(pWhole));
}

/// Enters the copy of a source, unless the source has one. Both are objects of the same class.
template <class TSource, class TCopy>
void xRegisterCopy(CHashTableBounce* pclMap, const TSource* pclSource, TCopy* pclCopy) {
    const void* pKey = pWholeObject(pclSource);
    if (!pclMap->bGetElement(pKey)) pclMap->xAddElement(pKey, pWholeObject(pclCopy));
}

/// The copy already made of a source; null when there is none, or no source.
template <class T>
T* pclFindCopy(const CHashTableBounce* pclMap, const T* pclSource) {
    if (!pclSource) return nullptr;
    const char* pWholeSource = pWholeObject(pclSource);
    char* pWholeCopy = static_cast<char*>(pclMap->pGetElement(pWholeSource));
    if (!pWholeCopy) return nullptr;
    return reinterpret_cast<T*>(pWholeCopy + (reinterpret_cast<const char*>(pclSource) - pWholeSource));
}

/// The copy of a source, made now if need be; null for no source. Adds no reference.
template <class T>
T* xpclCopyOf(T* pclSource, CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
              uint32_t dwOptions) {
    if (!pclSource) return nullptr;
    if (T* pclCopy = pclFindCopy(pclMap, pclSource)) return pclCopy;
    return static_cast<T*>(pclSource->vxpclCopyContext(pclContext, pclMap, piInfo, dwOptions));
}

/// Opens a vxPatchCopyContext: false when the object has been patched already. `bRegistered` says that the operation
/// of a derived class has just done so.
template <class T>
bool xbBeginPatch(CHashTableBounce* pclMap, T* pclObject, bool bRegistered) {
    if (bRegistered) return true;
    if (pclFindCopy(pclMap, pclObject)) return false;
    xRegisterCopy(pclMap, pclObject, pclObject);
    return true;
}
