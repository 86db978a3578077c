#include "Objects.h"

#include <algorithm>
#include <charconv>

#include "Catalogue.h"
#include "Encoding.h"
#include "Engine.h"
#include "Machine.h"
#include "Operand.h"
#include "ScriptValues.h"
#include "TypeWords.h"
#include "base/Scope.h"
#include "host/Link.h"
#include "host/ObjetComposante.h"
#include "host/VXContext.h"
#include "host/VXDescription.h"
#include "host/VXItemData.h"
#include "host/VXLinkDescription.h"
#include "values/KLDSTR.h"

namespace vm {

namespace {

constexpr int nNoIndex = -1;

template <class T>
struct stExternalRelease {
    void operator()(T* piObject) const { piObject->nExternalRelease(); }
};
template <class T>
using ExternalPtr = std::unique_ptr<T, stExternalRelease<T>>;

/// The key of a field: a name, and the number of an element when it has the form "Name[2]".
struct stField {
    explicit stField(std::string_view svKey) : sName(svKey) {
        const size_t nBracket = svKey.find('[');
        if (nBracket == std::string_view::npos || !svKey.ends_with(']')) return;
        if (std::from_chars(&svKey[nBracket + 1], &svKey.back(), nIndex).ptr == &svKey.back()) sName.resize(nBracket);
    }

    std::string sName;
    int nIndex = nNoIndex;
};

const STProperty& stCheckProperty(const std::string& sName) {
    const STProperty* const pstProperty = clEngine().clCatalogue().m_clProperties.pstFind(sName);
    if (!pstProperty) throw CScriptError("there is no property '" + sName + "'");
    return *pstProperty;
}

// Properties, of whatever `TOwner` stands for.

template <class TOwner>
int nGetProperty(lua_State* L) {
    const stField stKey(svCheckBytes(L, 2));
    const int nProperty = stCheckProperty(stKey.sName).nGetNumber();
    CAny clValue;
    CXError clError;
    if (!stCheckObject<TOwner>(L, 1).bGet(L, stKey.nIndex, nProperty, &clValue, &clError)) throw clError;
    PushValue(L, clValue);
    return 1;
}

template <class TOwner>
int nSetProperty(lua_State* L) {
    const stField stKey(svCheckBytes(L, 2));
    const STProperty& stProperty = stCheckProperty(stKey.sName);
    const auto wType = static_cast<uint16_t>(stProperty.dwType & typeword::CodeMask);
    const CAny clValue = wType == word::Any ? clCheckValue(L, 3) : clCheckValue(L, 3, wType);
    CXError clError;
    if (!stCheckObject<TOwner>(L, 1).bSet(L, stKey.nIndex, stProperty.nGetNumber(), &clValue, &clError)) throw clError;
    return 0;
}

/// A file, an item, a link or a connection of the context.
struct stProperties {
    static constexpr const char* pszLuaType = "Properties";
    static const luaL_Reg astMethods[];

    bool bGet(lua_State* L, int nIndex, int nProperty, CAny* pclValue, CXError* pclError) const {
        const CMachine::CCall clCall(L);
        return clCall.clMachine.iContext().bGetProperty(sName.c_str(), nIndex, nProperty, pclValue, pclError);
    }
    bool bSet(lua_State* L, int nIndex, int nProperty, const CAny* pclValue, CXError* pclError) const {
        const CMachine::CCall clCall(L);
        return clCall.clMachine.iContext().bSetProperty(sName.c_str(), nIndex, nProperty, pclValue, pclError);
    }

    std::string sName;
};

const luaL_Reg stProperties::astMethods[] = {
    {"__index", nGuard<nGetProperty<stProperties>>}, {"__newindex", nGuard<nSetProperty<stProperties>>}, {}};

struct stDescription {
    static constexpr const char* pszLuaType = "description";
    static const luaL_Reg astMethods[];

    bool bGet(lua_State*, int nIndex, int nProperty, CAny* pclValue, CXError* pclError) const {
        return piDescription->bGetProperty(nIndex, nProperty, pclValue, pclError);
    }
    bool bSet(lua_State*, int nIndex, int nProperty, const CAny* pclValue, CXError* pclError) const {
        return piDescription->bSetProperty(nIndex, nProperty, pclValue, pclError);
    }

    ExternalPtr<IVXDescription> piDescription;
    uint32_t dwCode;
};

const luaL_Reg stDescription::astMethods[] = {
    {"__index", nGuard<nGetProperty<stDescription>>}, {"__newindex", nGuard<nSetProperty<stDescription>>}, {}};

// The current record of a file.

struct stFile {
    static constexpr const char* pszLuaType = "File";
    static const luaL_Reg astMethods[];
    std::string sName;
};

/// The item that the field at the top of a metamethod's stack names.
class CItemField {
public:
    explicit CItemField(lua_State* L) : m_clCall(L), m_stKey(sCheckAnsi(L, 2)) {
        IVXContextExtended& iContext = m_clCall.clMachine.iContext();
        const char* const pszFile = stCheckObject<stFile>(L, 1).sName.c_str();
        // The second form runs as a command: it clears the context's error, but it says why it fails.
        m_piItem.reset(iContext.piExternalGetItemDataTable(pszFile, m_stKey.sName.c_str()));
        if (!m_piItem) m_piItem.reset(iContext.piExternalGetItemData(pszFile, m_stKey.sName.c_str()));
        if (m_piItem) return;
        if (iContext.pclGetError()->bIsError()) throw CXError(*iContext.pclGetError());
        throw CScriptError("there is no item '" + sAnsiToUtf8(m_stKey.sName) + "' in " + sAnsiToUtf8(pszFile));
    }

    CAny clGet() {
        CAny clValue;
        CXError clError;
        if (!m_piItem->bGetValue(&clValue, m_stKey.nIndex, &clError)) throw clError;
        return clValue;
    }

    void Set(CAny clValue) {
        CXError clError;
        if (!m_piItem->bSetValue(&clValue, m_stKey.nIndex, &clError)) throw clError;
    }

    /// A file without null support refuses the question.
    bool bIsNull() {
        CAny clNull;
        CXError clError;
        return m_piItem->bGetProperty(m_stKey.nIndex, s_nNull(), &clNull, &clError) && clNull.Get<int32_t>() != 0;
    }

    void SetNull() {
        CAny clNull;
        clNull.SetBool(true);
        CXError clError;
        if (!m_piItem->bSetProperty(m_stKey.nIndex, s_nNull(), &clNull, &clError)) throw clError;
    }

private:
    static int s_nNull() { return stCheckProperty("Null").nGetNumber(); }

    CMachine::CCall m_clCall;
    stField m_stKey;
    ExternalPtr<IVXItemData> m_piItem;
};

int nGetItem(lua_State* L) {
    CItemField clItem(L);
    if (clItem.bIsNull()) return 0;
    PushValue(L, clItem.clGet());
    return 1;
}

int nSetItem(lua_State* L) {
    CItemField clItem(L);
    if (lua_isnil(L, 3)) {
        clItem.SetNull();
        return 0;
    }
    // Only the item can tell whether a string that is not ASCII is a text or raw bytes.
    bool bRaw = lua_type(L, 3) == LUA_TSTRING && !bIsAscii(svCheckBytes(L, 3));
    if (bRaw) {
        const uint16_t wType = clItem.clGet().wGetType();
        bRaw = bIsBytes(wType) || wType == type::MemoImage;
    }
    clItem.Set(bRaw ? clCheckValue(L, 3, type::Binary) : clCheckValue(L, 3));
    return 0;
}

const luaL_Reg stFile::astMethods[] = {{"__index", nGuard<nGetItem>}, {"__newindex", nGuard<nSetItem>}, {}};

// Objects of the engine's classes.

struct stClassObject {
    static constexpr const char* pszLuaType = "object";
    static const luaL_Reg astMethods[];

    struct stRelease {
        void operator()(IObjetComposante* piHeld) const { piHeld->vRelease(); }
    };
    std::unique_ptr<IObjetComposante, stRelease> piObject;
};

const STClassProperty& stCheckClassProperty(lua_State* L) {
    const auto* pstClass = reinterpret_cast<STClass*>(stCheckObject<stClassObject>(L, 1).piObject->vpiGetTypeReel());
    const std::string sName = sUnaccented(sCheckAnsi(L, 2));
    for (const STClassProperty& stProperty : std::span(pstClass->pstProperties, pstClass->dwPropertyCount))
        if (sUnaccented(stProperty.pszFrench) == sName || stProperty.pszEnglish == sName) return stProperty;
    throw CScriptError("the object has no property '" + sAnsiToUtf8(sName) + "'");
}

/// Pushes the property's value, an array as an stArray.
void PushClassProperty(lua_State* L, const STClassProperty& stProperty) {
    const CMachine::CCall clCall(L);
    CCtxInfo clInfo{.m_piVM = &clCall.clMachine};
    CXError clError;
    stProperty.pfGet(stCheckObject<stClassObject>(L, 1).piObject->vpGetObjetC(), &clInfo, &clError);
    if (clError.bIsError()) throw clError;
}

int nGetClassProperty(lua_State* L) {
    PushClassProperty(L, stCheckClassProperty(L));
    if (const auto* pstArray = pstTestObject<stArray>(L, -1)) PushValues(L, pstArray->pclArray->m_aclElements);
    return 1;
}

int nSetClassProperty(lua_State* L) {
    const STClassProperty& stProperty = stCheckClassProperty(L);
    const uint32_t dwCode = stProperty.dwType & typeword::CodeMask;
    if (dwCode == word::Array) {
        PushClassProperty(L, stProperty);
        stCheckObject<stArray>(L, -1).pclArray->m_aclElements = aclCheckValues(L, 3);
        return 0;
    }
    if (!stProperty.pfSet) throw CScriptError("this property cannot be written");
    const bool bText = dwCode == word::Text || dwCode == word::String;
    const CKLDSTR sText = bText ? CKLDSTR(sCheckAnsi(L, 3).c_str()) : CKLDSTR();
    stValueArea stSlot;
    if (dwCode == word::String) {
        stSlot.Store(sText.pbyGetData());
    } else if (bText) {
        stSlot.Store(sText.pszGetString());
    } else {
        stSlot = clCheckValue(L, 3, type::I4).stGetArea();
    }
    void* apArguments[] = {&stSlot};
    CCtxInfo clInfo{.m_piVM = &CMachine::s_clOf(L)};
    CXError clError;
    stProperty.pfSet(stCheckObject<stClassObject>(L, 1).piObject->vpGetObjetC(), apArguments, &clInfo, &clError);
    if (clError.bIsError()) throw clError;
    return 0;
}

const luaL_Reg stClassObject::astMethods[] = {
    {"__index", nGuard<nGetClassProperty>}, {"__newindex", nGuard<nSetClassProperty>}, {}};

// New.

void PushNew(lua_State* L, std::string_view svKind) {
    constexpr struct {
        std::string_view svName;
        int32_t nProxy;
        uint32_t dwCode;
    } astDescriptions[] = {{"FileDescription", proxy::FileDescription, word::FileDescription},
                           {"ItemDescription", proxy::ItemDescription, word::ItemDescription},
                           {"LinkDescription", proxy::LinkDescription, word::LinkDescription}};
    for (const auto& stKind : astDescriptions) {
        if (stKind.svName != svKind) continue;
        IVXDescription* const piDescription = stKind.nProxy == proxy::LinkDescription
                                                  ? clEngine().piQuery<ILink>(stKind.nProxy)->piGetLinkDescription()
                                                  : clEngine().piQuery<IVXDescription>(stKind.nProxy);
        piDescription->ExternalAddRef();
        stPushObject<stDescription>(L, ExternalPtr<IVXDescription>(piDescription), stKind.dwCode);
        return;
    }
    const STClass* const pstClass = clEngine().clCatalogue().m_clClasses.pstFind(svKind);
    if (!pstClass) throw CScriptError("there is no kind of object '" + std::string(svKind) + "'");
    CCtxInfo clInfo{.m_piVM = &CMachine::s_clOf(L)};
    CXError clError;
    IObjetComposante* const piObject = pstClass->pstConstructors->pfWrapper(nullptr, &clInfo, &clError);
    if (!piObject) throw clError;
    PushClassObject(L, piObject);
}

/// What an item accepts depends on its type, its size and its components, so those come first and its default last.
int nSettingRank(const std::string& sKey) {
    constexpr std::string_view asvFirst[] = {"Name", "Type", "Size", "NbArrayElement", "KeyExpression", "KeyType"};
    const STProperty* const pstProperty = clEngine().clCatalogue().m_clProperties.pstFind(stField(sKey).sName);
    const std::string_view svName = pstProperty ? pstProperty->pszEnglish : "";
    return static_cast<int>(std::ranges::find(asvFirst, svName) - asvFirst) + (svName == "DefaultValue");
}

int nNew(lua_State* L) {
    lua_settop(L, 2);
    PushNew(L, svCheckBytes(L, 1));
    if (lua_isnil(L, 2)) return 1;

    luaL_checktype(L, 2, LUA_TTABLE);
    std::vector<std::pair<int, std::string>> aKeys;
    for (lua_pushnil(L); lua_next(L, 2); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING) throw CScriptError("the fields of New must have names");
        aKeys.emplace_back(nSettingRank(lua_tostring(L, -2)), lua_tostring(L, -2));
    }
    std::ranges::sort(aKeys);
    for (const auto& [nRank, sKey] : aKeys) {
        lua_getfield(L, 2, sKey.c_str());
        lua_setfield(L, 3, sKey.c_str());
    }
    return 1;
}

template <class TNamed>
int nNamed(lua_State* L) {
    stPushObject<TNamed>(L, sCheckAnsi(L, 1));
    return 1;
}

}  // namespace

IVXDescription* piTestDescription(lua_State* L, int nIndex, uint32_t dwCode) {
    const auto* const pstDescription = pstTestObject<stDescription>(L, nIndex);
    return pstDescription && pstDescription->dwCode == dwCode ? pstDescription->piDescription.get() : nullptr;
}

void* pTestClassObject(lua_State* L, int nIndex, ITypeDescription* piType) {
    const auto* const pstObject = pstTestObject<stClassObject>(L, nIndex);
    return pstObject ? pstObject->piObject->vpGetSafeObjetC(piType) : nullptr;
}

void PushClassObject(lua_State* L, IObjetComposante* piObject) {
    if (piObject) {
        stPushObject<stClassObject>(L).piObject.reset(piObject);
    } else {
        lua_pushnil(L);
    }
}

void OpenObjects(lua_State* L) {
    lua_register(L, "File", nGuard<nNamed<stFile>>);
    lua_register(L, "Properties", nGuard<nNamed<stProperties>>);
    lua_register(L, "New", nGuard<nNew>);
}

}  // namespace vm
