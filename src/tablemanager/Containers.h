// The table manager's own containers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/HashTableBounce.h"
#include "base/IndexedBag.h"
#include "base/TemplateHashTable.h"

class CContext;
class CHashInfoCpyCtx;
class CNAVXConnection;
class CRecordedPosition;
class ICopyContextInfo;

/// Saved positions under their identifiers less 1. Its owner holds a reference on each.
class CIndexedBagRecordedPosition : public CTIndexedBagPointer<CRecordedPosition> {
public:
    using CTIndexedBag::CTIndexedBag;

    /// Every position keeps its identifier.
    void vxCopyContext(CContext* pclContext, CIndexedBagRecordedPosition* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// A new bag, which the caller owns.
    CIndexedBagRecordedPosition* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                  ICopyContextInfo* piInfo, uint32_t dwOptions);
    void vxPatchCopyContext(CHashTableBounce* pclMap, CHashInfoCpyCtx* pclNewReferences, bool bRegistered);

    /// Calls `visit(index, position)` for each position. It may delete positions.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (int nIndex = 0; nIndex < nGetIndexLimit(); ++nIndex)
            if (bValid(nIndex) && GetAt(nIndex)) visit(nIndex, *GetAt(nIndex));
    }
};

/// For each connection, the references on its server of the accesses to end. Each of them stands for one reference on
/// the connection, which CNAVXConnection::TerminateCS gives back.
class CHashTerminateDataAccess : public CTemplateHashTable<CNAVXConnection*, std::vector<uint32_t>> {
public:
    CHashTerminateDataAccess() : CTemplateHashTable(1) {}
};

/// Links, each the key of its own entry. A link that is looked up says what is compared (CLink::operator==).
class CHashLink : public CHashTableBounce {
public:
    CHashLink() : CHashTableBounce(19, nCompare, dwHashVal) {}

    static uint32_t dwHashVal(const void* pKey);
    static int nCompare(const void* pKey, const void* pStored);
};
