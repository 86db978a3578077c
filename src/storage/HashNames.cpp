/*
 * Maps names to names, for substitutes and for aliases, through keys that sLogicalKey normalises
 * unless a substitute table asks for exact matching. The alias entries belong to a vector that
 * keeps their insertion order, while m_mapByKey holds bare pointers to them. Each change must
 * therefore keep the two in step: an insertion indexes its entry, and a removal rebuilds the
 * index.
 */
#include "storage/HashNames.h"

#include <algorithm>

#include "base/StringFunctions.h"

namespace {

std::string sMapName(const char* pszName, uint32_t dwMode) {
    std::string_view svName = pszName ? pszName : "";
    // For a name that is empty or all blanks, find_last_not_of gives npos, and adding 1 wraps to
    // 0, so the result is empty. "AB  " gives 1 + 1 = 2 characters.
    svName = svName.substr(0, svName.find_last_not_of(' ') + 1);
    std::string sMapped(svName.size() + 1, '\0');
    STR_nMapStringEx(dwMode, sMapped.data(), sMapped.size(), svName.data(), static_cast<int32_t>(svName.size()), true);
    sMapped.resize(svName.size());
    return sMapped;
}

}  // namespace

std::string sStandardName(const char* pszName) {
    return sMapName(pszName, strmode::IgnoreAccents);
}

std::string sLogicalKey(const char* pszName) {
    return sMapName(pszName, strmode::IgnoreCaseAndAccents);
}

std::string CHashFileName::__sKey(const char* pszName) const {
    // A null name takes the logical path even in exact mode, since a std::string cannot be built
    // from a null pointer.
    return m_bLogical || !pszName ? sLogicalKey(pszName) : pszName;
}

void CHashFileName::xInsert(const char* pszName, const char* pszSubstitute) {
    m_mapSubstitutes[__sKey(pszName)] = pszSubstitute ? pszSubstitute : "";
}

void CHashFileName::xCancel(const char* pszName) {
    m_mapSubstitutes.erase(__sKey(pszName));
}

const char* CHashFileName::pzSearch(const char* pszName, const char* pszDefault) const {
    const auto itEntry = m_mapSubstitutes.find(__sKey(pszName));
    return itEntry == m_mapSubstitutes.end() ? pszDefault : itEntry->second.c_str();
}

void CHashAliasName::__Index(const stAlias& stEntry) {
    // An alias wins over another entry's abbreviation.
    m_mapByKey[sLogicalKey(stEntry.sAlias.c_str())] = &stEntry;
    // try_emplace leaves a key that is already taken, so of two equal abbreviations the earlier
    // entry keeps it.
    if (!stEntry.sAbbreviation.empty()) m_mapByKey.try_emplace(sLogicalKey(stEntry.sAbbreviation.c_str()), &stEntry);
}

template <class Predicate>
void CHashAliasName::__RemoveIf(Predicate bRemove) {
    // The erasure may free entries that the index still points to, so nothing may look a name up
    // before the index is rebuilt.
    if (std::erase_if(m_apstAliases, [&](const auto& pstEntry) { return bRemove(*pstEntry); }) == 0) return;
    m_mapByKey.clear();
    // Indexing everything again, rather than dropping the lost keys, lets an abbreviation that the
    // removed alias had hidden be found once more.
    for (const auto& pstEntry : m_apstAliases) __Index(*pstEntry);
}

void CHashAliasName::xInsert(const char* pszAlias, const char* pszAbbreviation, const char* pszOriginal) {
    // The entry and the key are both made before the removal, because the arguments may point into
    // the very entry that it frees.
    auto pstNew = std::make_shared<const stAlias>(
        stAlias{sStandardName(pszOriginal), sStandardName(pszAlias), sStandardName(pszAbbreviation)});
    const std::string sKey = sLogicalKey(pszAlias);
    __RemoveIf([&](const stAlias& stEntry) { return sLogicalKey(stEntry.sAlias.c_str()) == sKey; });
    __Index(*m_apstAliases.emplace_back(std::move(pstNew)));
}

bool CHashAliasName::xCancel(const char* pszAlias, std::string* psOriginal) {
    const stAlias* pstFound = pstGetAlias(pszAlias);
    if (!pstFound) return false;
    // Copied out first: the removal may free the entry.
    if (psOriginal) *psOriginal = pstFound->sOriginal;
    __RemoveIf([&](const stAlias& stEntry) { return &stEntry == pstFound; });
    return true;
}

void CHashAliasName::CancelValue(const char* pszOriginal) {
    const std::string sKey = sLogicalKey(pszOriginal);
    __RemoveIf([&](const stAlias& stEntry) { return sLogicalKey(stEntry.sOriginal.c_str()) == sKey; });
}

void CHashAliasName::CancelAll() {
    m_mapByKey.clear();
    m_apstAliases.clear();
}

// The copied index stays valid because both tables share the entries, which live on here even
// after the source removes them. The copy is complete before the old content goes, so a failed
// allocation changes nothing.
void CHashAliasName::xDuplicate(const CHashAliasName* pclSource) {
    *this = CHashAliasName(*pclSource);
}

const CHashAliasName::stAlias* CHashAliasName::pstGetAlias(const char* pszName) const {
    if (bIsEmpty()) return nullptr;
    const auto itEntry = m_mapByKey.find(sLogicalKey(pszName));
    return itEntry == m_mapByKey.end() ? nullptr : itEntry->second;
}

const char* CHashAliasName::pzSearch(const char* pszAlias, const char* pszDefault) const {
    const stAlias* pstEntry = pstGetAlias(pszAlias);
    return pstEntry ? pstEntry->sOriginal.c_str() : pszDefault;
}

// With B made on A and C made on B, C leads to B and then to A. A chain without a circle uses an
// entry at most once, so as many steps as there are entries reach its end. A name that is no alias
// gives the default.
const char* CHashAliasName::pzSearchOriginal(const char* pszAlias, const char* pszDefault) const {
    const char* pszOriginal = pszDefault;
    // Cancelling an alias and making it again on its own alias closes a circle, hence the bound.
    for (size_t nSteps = 0; nSteps < m_apstAliases.size(); ++nSteps) {
        const stAlias* pstEntry = pstGetAlias(pszAlias);
        if (!pstEntry) break;
        pszAlias = pszOriginal = pstEntry->sOriginal.c_str();
    }
    return pszOriginal;
}

std::vector<CHashAliasName::stAlias> CHashAliasName::astGetAliases() const {
    std::vector<stAlias> astAliases;
    for (const auto& pstEntry : m_apstAliases) astAliases.push_back(*pstEntry);
    return astAliases;
}

std::vector<std::string> CHashAliasName::asGetKeys() const {
    std::vector<std::string> asKeys;
    for (const auto& pstEntry : m_apstAliases) {
        asKeys.push_back(pstEntry->sAlias);
        if (!pstEntry->sAbbreviation.empty()) asKeys.push_back(pstEntry->sAbbreviation);
    }
    return asKeys;
}
