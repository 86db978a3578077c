#include "items/ItemNameExtractor.h"

#include <cstring>
#include <string>

#include "access/DataAccess.h"
#include "items/Item.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

constexpr char cQuote = '\'';

bool bIsStar(const char* pszName) {
    return std::strcmp(pszName, "*") == 0;
}

/// Walks a list of names.
class CListScanner {
public:
    explicit CListScanner(const char* pszList) : m_pszList(pszList), m_pc(pszList) {}

    /// Moves to the start of the next name; false at the end of the list.
    bool bFindName() {
        while (bAtBlank() || bAtSeparator()) m_pc += bAtLineEnd() ? 2 : 1;
        return *m_pc != '\0';
    }

    std::string xstrTakeName() { return *m_pc == cQuote ? xstrTakeQuoted() : xstrTakePlain(); }

private:
    bool bAtLineEnd() const { return m_pc[0] == '\r' && m_pc[1] == '\n'; }
    bool bAtSeparator() const { return *m_pc == ',' || bAtLineEnd(); }
    bool bAtEndOfName() const { return *m_pc == '\0' || bAtSeparator(); }
    bool bAtBlank() const { return *m_pc == ' ' || *m_pc == '\t' || (*m_pc == '\r' && !bAtLineEnd()); }

    [[noreturn]] void xFail(uint32_t nSite) const {
        xThrowError(family::ItemList, nSite, err::ListSyntax, static_cast<int32_t>(m_pc - m_pszList + 1));
    }

    std::string xstrTakePlain() {
        const char* pcStart = m_pc;
        const char* pcEnd = m_pc;
        for (; !bAtEndOfName(); ++m_pc) {
            if (*m_pc == cQuote) xFail(2);
            if (!bAtBlank()) pcEnd = m_pc + 1;
        }
        return {pcStart, pcEnd};
    }

    std::string xstrTakeQuoted() {
        std::string strName;
        for (++m_pc;; ++m_pc) {
            if (*m_pc == '\0') xFail(5);
            if (*m_pc == cQuote && *++m_pc != cQuote) break;
            strName += *m_pc;
        }
        const char* pcAfterQuote = m_pc;
        while (bAtBlank()) ++m_pc;
        if (!bAtEndOfName()) xFail(*m_pc == cQuote ? 1 : m_pc == pcAfterQuote ? 4 : 3);
        return strName;
    }

    const char* m_pszList;
    const char* m_pc;
};

void xAppend(CTSimpleArray<char*>* ptabNames, const char* pszName) {
    CHeapPtr<char> pszCopy(STR_xpszCreate(pszName));
    ptabNames->xAdd(nullptr);
    ptabNames->end()[-1] = pszCopy.release();
}

}  // namespace

void CItemNameExtractor::xExtraction(const char* pszList, CTSimpleArray<char*>* ptabNames, bool bCheck) {
    xExtraction(nullptr, pszList, ptabNames, false, true);
    if (!bCheck) return;
    for (const char* pszName : *ptabNames)
        if (!CItem::bValidItemNameSyntax(pszName)) xThrowError(family::ItemList, 9, err::InvalidItemName, pszName);
}

void CItemNameExtractor::xExtraction(const CDataAccess* pclAccess, const char* pszList, CTSimpleArray<char*>* ptabNames,
                                     bool bCheck, bool bRefuseDuplicates) {
    m_ptabNames = ptabNames;
    m_pclAccess = pclAccess;
    m_bRefuseDuplicates = bRefuseDuplicates;
    __xMakeItemNameList(pszList);
    if (!bCheck) return;

    __xExpandItemNameList();
    for (const char* pszName : *ptabNames) {
        if (!CItem::bValidItemNameSyntax(pszName)) xThrowError(family::ItemList, 8, err::InvalidItemName, pszName);
        if (!pclAccess->pclGetItemData(pszName)) xThrowError(family::ItemList, 10, err::ListedItemUnknown, pszName);
    }
}

void CItemNameExtractor::xExtraction(const CDataAccess* pclAccess, const char* pszList,
                                     CTSimpleArray<_stITEMNAMEORDERED>* ptabNames, bool bCheck) {
    CItemNameList<> tabSigned;
    xExtraction(pclAccess, pszList, &tabSigned, false, m_bRefuseDuplicates);
    __xSetItemAndOrderList(ptabNames, bCheck);
}

void CItemNameExtractor::FreeItemNameList(CTSimpleArray<char*>* ptabNames) {
    for (char* pszName : *ptabNames) STR_Delete(pszName);
    ptabNames->Delete();
}

void CItemNameExtractor::FreeItemNameList(CTSimpleArray<_stITEMNAMEORDERED>* ptabNames) {
    for (const _stITEMNAMEORDERED& stName : *ptabNames) STR_Delete(stName.pszName);
    ptabNames->Delete();
}

void CItemNameExtractor::__xMakeItemNameList(const char* pszList) {
    for (CListScanner clScanner(pszList ? pszList : ""); clScanner.bFindName();)
        __xKeepItemName(clScanner.xstrTakeName().c_str());
}

void CItemNameExtractor::__xKeepItemName(const char* pszName) {
    __xCheckDuplicatesItemName(pszName);
    xAppend(m_ptabNames, pszName);
}

void CItemNameExtractor::__xCheckDuplicatesItemName(const char* pszName) const {
    for (const char* pszKept : *m_ptabNames) {
        if (m_bRefuseDuplicates && std::strcmp(pszKept, pszName) == 0)
            xThrowError(family::ItemList, 6, err::NameListedTwice, pszName);
        if (bIsStar(pszKept) || bIsStar(pszName)) xThrowError(family::ItemList, 7, err::StarAmongNames);
    }
}

void CItemNameExtractor::__xExpandItemNameList() {
    if (m_ptabNames->nGetNumItems() > 0 && !bIsStar((*m_ptabNames)[0])) return;
    FreeItemNameList(m_ptabNames);
    for (uint32_t i = 0; i < m_pclAccess->nGetNumItemData(); ++i) xAppend(m_ptabNames, __pszGetItemName(i));
}

void CItemNameExtractor::__xSetItemAndOrderList(CTSimpleArray<_stITEMNAMEORDERED>* ptabOrdered, bool bCheck) const {
    for (const char* pszName : *m_ptabNames) {
        const _eVORDER eOrder = *pszName == '-' ? _eVORDER::Descending : _eVORDER::Ascending;
        if (*pszName == '-' || *pszName == '+') ++pszName;
        if (!CTableManager::bValidLogicalTableNameSyntax(pszName))
            xThrowError(family::ItemList, 11, err::InvalidLogicalName, pszName);
        if (bCheck && !m_pclAccess->pclGetItemData(pszName))
            xThrowError(family::ItemList, 12, err::ListedItemUnknown, pszName);

        ptabOrdered->xAdd({nullptr, eOrder});
        ptabOrdered->end()[-1].pszName = STR_xpszCreate(pszName);
    }
}
