#pragma once

#include "storage/Options.h"

class CDataAccessParameters;
class CIndexMemory;
class CLink;
class CNAVXConnection;
class CRZDInfoLiaison;
class CTable;

/// A context's descriptions, open accesses, connections and aliases.
class CTableManager {
public:
    /// With `bKeep`, the held link of that name, made if need be. Adds no reference for the caller.
    CLink* xpclGetLink(const CRZDInfoLiaison* pclRelation, bool bKeep);
    /// Null for a table that is not on a server.
    CNAVXConnection* xpclGetVXServer(const char* pszName, bool bOpen);

    // The passwords of the two journals; null when they have none.
    const char* pszGetPwdJnlIdentification();
    const char* pszGetPwdJnlOperation();

    CDataAccessParameters* xpclGetDataAccessParameters(const char* pszName, const char* pszAbbreviation, bool bCreate,
                                                       bool bKeep);

    /// The name that an alias stands for; any other name as it is.
    const char* pszGetOriginalName(const char* pszName);
    /// Sets the mode of a table that one of this manager's accesses has open, and gives the former one.
    _eVMODE xeSetTableMode(uint32_t nContext, CTable* pclTable, _eVMODE eMode, _eVLOCKMETHOD eMethod);
    /// Corrects the saved positions on that index after an entry came or went at a rank.
    void UpdatePositionMemory(CIndexMemory* pclIndex, int64_t oRank, bool bInserted);
};
