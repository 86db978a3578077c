/*
 * Builds the description of an analysis from a Lua table and hands it to the writer. The work is
 * done by overloads of Read, one per kind of value: ReadField puts a field on top of the stack and
 * calls the overload for its target, which calls ReadField again for nested tables. A field that
 * is absent leaves the structure's own default in place. Each step leaves the stack as it found
 * it, which the relative index -1 used throughout depends on.
 */
#include "WriteAnalysis.h"

#include "ScriptValues.h"
#include "analysis/RZDInfo.h"
#include "platform/analysis/AnalysisWriter.h"

namespace vm {

namespace {

// The first values of the language's constants for kinds of key and for integrity rules.
constexpr int nNotAKey = 2060;
// Rules count on from here: 2020 is no rule, 2021 forbids, 2022 cascades and 2023 sets the
// default.
constexpr int nNoIntegrity = 2020;

// Each Read takes the value on top of the stack.
void Read(lua_State* L, std::string& sText);
// The overloads are declared ahead of the templates that call them. For a type such as
// std::string, one declared later would not be found when the template is instantiated.
void Read(lua_State* L, stAnalysisComponent& stComponent);
void Read(lua_State* L, stAnalysisItem& stItem);
void Read(lua_State* L, stAnalysisFullTextIndex& stIndex);
void Read(lua_State* L, stAnalysisFile& stFile);
void Read(lua_State* L, stAnalysisLink& stLink);
void Read(lua_State* L, stAnalysisConnection& stConnection);
void Read(lua_State* L, stAnalysisGroup& stGroup);

template <class T>
requires std::is_scalar_v<T>
void Read(lua_State* L, T& value) {
    // Takes true and false as 1 and 0, and otherwise requires an integer. Enumerations and flags
    // come through here too.
    value = static_cast<T>(lua_isboolean(L, -1) ? lua_toboolean(L, -1) : luaL_checkinteger(L, -1));
}

template <class T>
void Read(lua_State* L, std::vector<T>& aValues) {
    // Reads from rank 1 up to the first nil, so a gap ends the list: of {a, nil, c} only a is
    // read. New elements are added behind those already there, and each starts with its defaults.
    for (lua_Integer nRank = 1; lua_geti(L, -1, nRank) != LUA_TNIL; ++nRank, lua_pop(L, 1))
        Read(L, aValues.emplace_back());
    // Removes the nil that ended the loop.
    lua_pop(L, 1);
}

/// Leaves the target as it is when the table has no such field.
template <class T>
void ReadField(lua_State* L, const char* pszName, T& value) {
    if (lua_getfield(L, -1, pszName) != LUA_TNIL) Read(L, value);
    // The nil of an absent field is on the stack as well, so the pop is needed in both cases.
    lua_pop(L, 1);
}

template <class T>
T FieldOr(lua_State* L, const char* pszName, T value) {
    // The parameter is the function's own copy, so the default survives when the field is absent.
    ReadField(L, pszName, value);
    return value;
}

/// The bits that stand for the language's constant in that field.
uint32_t dwChoice(lua_State* L, const char* pszName, int nFirst, int nDefault, std::span<const uint32_t> adwBits) {
    // A value below the first constant gives a negative difference, which becomes a huge number in
    // size_t, so the single test below catches both ends. With 2060 as the first, 2061 gives rank
    // 1, while 2059 is refused.
    const auto nRank = static_cast<size_t>(FieldOr(L, pszName, nDefault) - nFirst);
    if (nRank >= adwBits.size()) throw CScriptError(std::string(pszName) + " has a value that it does not take");
    return adwBits[nRank];
}

void Read(lua_State* L, std::string& sText) {
    sText = sCheckAnsi(L, -1);
}

void Read(lua_State* L, stAnalysisComponent& stComponent) {
    // A component is given as a plain name in the list, not as a table.
    Read(L, stComponent.sName);
}

void Read(lua_State* L, stAnalysisItem& stItem) {
    // The order follows the constants: 2060 is no key, 2061 a unique key, 2062 a key with
    // duplicates. Both kinds of key are ascending.
    constexpr uint32_t adwKinds[] = {0, keyword::Unique | keyword::Ascending, keyword::Duplicates | keyword::Ascending};
    ReadField(L, "Name", stItem.sName);
    ReadField(L, "Type", stItem.eType);
    ReadField(L, "Size", stItem.nSize);
    ReadField(L, "NbArrayElement", stItem.nDimension);
    ReadField(L, "Caption", stItem.sCaption);
    ReadField(L, "Components", stItem.astComponents);
    // Without the field the default gives rank 0, so the item is no key.
    stItem.wKeyWord = static_cast<uint16_t>(dwChoice(L, "KeyType", nNotAKey, nNotAKey, adwKinds));
    // Only adds the bit; a false or absent field leaves the flags as they were.
    if (FieldOr(L, "Journaled", false)) stItem.byFlags |= rzd::Journaled;
    // An empty default value counts as none, so the list stays empty.
    if (const auto sDefault = FieldOr(L, "DefaultValue", std::string()); !sDefault.empty())
        stItem.asDefaultValues.emplace_back(sDefault);
}

void Read(lua_State* L, stAnalysisFullTextIndex& stIndex) {
    ReadField(L, "Name", stIndex.sName);
    ReadField(L, "Items", stIndex.sItems);
    ReadField(L, "MinimumLength", stIndex.nMinimalLength);
    ReadField(L, "CaseSensitive", stIndex.bCaseSensitive);
    ReadField(L, "AccentSensitive", stIndex.bAccentSensitive);
    ReadField(L, "HTML", stIndex.bHTML);
    ReadField(L, "RTF", stIndex.bRTF);
}

void Read(lua_State* L, stAnalysisFile& stFile) {
    ReadField(L, "Name", stFile.sName);
    ReadField(L, "Abbreviation", stFile.sAbbreviation);
    ReadField(L, "PhysicalName", stFile.sPhysicalName);
    ReadField(L, "Directory", stFile.sDirectory);
    ReadField(L, "Connection", stFile.sConnection);
    ReadField(L, "GUID", stFile.sGUID);
    ReadField(L, "Generation", stFile.nGeneration);
    // Items and indexes are lists of tables, read one by one through the overloads above.
    ReadField(L, "Items", stFile.astItems);
    ReadField(L, "FullTextIndexes", stFile.astFullTextIndexes);
    if (FieldOr(L, "NullSupported", false)) stFile.dwFlags |= tableflag::NullSupported;
    ReadField(L, "LogMethod", stFile.dwLogMethod);
    ReadField(L, "JournalDirectory", stFile.sJournalDirectory);
    ReadField(L, "OperationJournalDirectory", stFile.sOperationJournalDirectory);
}

void Read(lua_State* L, stAnalysisLink& stLink) {
    using namespace linkrule;
    constexpr uint32_t adwOnDelete[] = {0, DeleteForbidden, DeleteCascade, DeleteDefault};
    constexpr uint32_t adwOnUpdate[] = {0, UpdateForbidden, UpdateCascade, UpdateDefault};
    ReadField(L, "Name", stLink.sName);
    ReadField(L, "SourceFile", stLink.sSourceFile);
    ReadField(L, "SourceKey", stLink.sSourceKey);
    ReadField(L, "LinkedFile", stLink.sLinkedFile);
    ReadField(L, "LinkedKey", stLink.sLinkedKey);
    // Without the field a link gets nNoIntegrity + 1, rank 1, so deletion and modification are
    // both forbidden; a script that wants no rule has to pass 2020. The bits of the two rules are
    // joined in one byte.
    stLink.byRules = static_cast<uint8_t>(dwChoice(L, "DeletionRule", nNoIntegrity, nNoIntegrity + 1, adwOnDelete) |
                                          dwChoice(L, "ModificationRule", nNoIntegrity, nNoIntegrity + 1, adwOnUpdate));
}

void Read(lua_State* L, stAnalysisConnection& stConnection) {
    ReadField(L, "Name", stConnection.sName);
    ReadField(L, "Provider", stConnection.sProvider);
    ReadField(L, "Source", stConnection.sSource);
    ReadField(L, "Database", stConnection.sDatabase);
    ReadField(L, "User", stConnection.sUser);
    ReadField(L, "Password", stConnection.sPassword);
}

void Read(lua_State* L, stAnalysisGroup& stGroup) {
    ReadField(L, "Name", stGroup.sName);
    ReadField(L, "Files", stGroup.asFiles);
}

int nWriteAnalysis(lua_State* L) {
    luaL_checktype(L, 2, LUA_TTABLE);
    // Drops further arguments so that the table is on top, where ReadField looks for it.
    lua_settop(L, 2);
    stAnalysis stContent;
    ReadField(L, "Name", stContent.sName);
    ReadField(L, "GUID", stContent.sGUID);
    ReadField(L, "Password", stContent.sPassword);
    ReadField(L, "Files", stContent.astFiles);
    ReadField(L, "Links", stContent.astLinks);
    ReadField(L, "Connections", stContent.astConnections);
    ReadField(L, "Groups", stContent.astGroups);
    ReadField(L, "Version", stContent.wVersion);
    // Called after the whole table has been read, so a field with a wrong type raises its error
    // before the writer starts. The path is checked here, last of all.
    xWriteAnalysis(sCheckAnsi(L, 1).c_str(), stContent);
    return 0;
}

}  // namespace

void OpenAnalysisWriter(lua_State* L) {
    lua_register(L, "WriteAnalysis", nGuard<nWriteAnalysis>);
}

}  // namespace vm
