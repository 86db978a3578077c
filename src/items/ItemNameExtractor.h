#pragma once

#include "base/SimpleArray.h"
#include "host/ItemTypes.h"

class CDataAccess;

struct _stITEMNAMEORDERED {
    char* pszName;
    _eVORDER eOrder;
};

/// Splits a list that a program wrote into names. They are separated by commas or CR LF and may stand in single
/// quotes, inside which two quotes are one. A null list is empty, and "*" can only stand alone.
///
/// The names are appended to the caller's array and freed by FreeItemNameList, also after an error.
class CItemNameExtractor {
public:
    /// Refuses duplicates and, with `bCheck`, what is no item name.
    void xExtraction(const char* pszList, CTSimpleArray<char*>* ptabNames, bool bCheck);
    /// With `bCheck`, "*" or no name at all stands for every item of the access, which must have each one named.
    void xExtraction(const CDataAccess* pclAccess, const char* pszList, CTSimpleArray<char*>* ptabNames, bool bCheck,
                     bool bRefuseDuplicates);
    /// A sort list: each name may follow "+" or "-". Duplicates are treated as in the extraction before.
    void xExtraction(const CDataAccess* pclAccess, const char* pszList, CTSimpleArray<_stITEMNAMEORDERED>* ptabNames,
                     bool bCheck);

    static void FreeItemNameList(CTSimpleArray<char*>* ptabNames);
    static void FreeItemNameList(CTSimpleArray<_stITEMNAMEORDERED>* ptabNames);

private:
    void __xMakeItemNameList(const char* pszList);
    void __xKeepItemName(const char* pszName);
    void __xCheckDuplicatesItemName(const char* pszName) const;
    void __xExpandItemNameList();
    const char* __pszGetItemName(uint32_t nItem) const;
    void __xSetItemAndOrderList(CTSimpleArray<_stITEMNAMEORDERED>* ptabOrdered, bool bCheck) const;

    CTSimpleArray<char*>* m_ptabNames = nullptr;
    const CDataAccess* m_pclAccess = nullptr;
    bool m_bRefuseDuplicates = true;
};

/// An array of names that frees them when it ends.
template <class T = char*>
class CItemNameList : public CTSimpleArray<T> {
public:
    ~CItemNameList() override { CItemNameExtractor::FreeItemNameList(this); }
};
