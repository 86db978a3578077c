#include "ContextCalls.h"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "Machine.h"
#include "ScriptValues.h"
#include "host/DataSourceDescription.h"
#include "host/VXContext.h"
#include "host/VXItemData.h"
#include "values/Any.h"

namespace vm {

namespace {

// How each kind of parameter is taken from the script, and what it gives back after the call. A parameter that the
// script gives takes one argument; an out parameter takes none and is pushed after the operation's result.

template <class T>
struct stParam;

template <class T>
requires std::is_integral_v<T> || std::is_enum_v<T>
struct stParam<T> {
    static constexpr int nTaken = 1;
    T value{};
    void Take(lua_State* L, int nIndex) {
        if constexpr (std::is_same_v<T, bool>)
            value = lua_toboolean(L, nIndex);
        else
            value = static_cast<T>(luaL_checkinteger(L, nIndex));
    }
    T Get() { return value; }
    void Give(lua_State*, IVXContextExtended&) {}
    const CXError* pclGetError() const { return nullptr; }
};

template <>
struct stParam<const char*> {
    static constexpr int nTaken = 1;
    std::optional<std::string> sText;
    void Take(lua_State* L, int nIndex) {
        if (!lua_isnoneornil(L, nIndex)) sText = sCheckAnsi(L, nIndex);
    }
    const char* Get() { return sText ? sText->c_str() : nullptr; }
    void Give(lua_State*, IVXContextExtended&) {}
    const CXError* pclGetError() const { return nullptr; }
};

template <>
struct stParam<const CAny*> {
    static constexpr int nTaken = 1;
    CAny clValue;
    void Take(lua_State* L, int nIndex) { clValue = clCheckValue(L, nIndex); }
    const CAny* Get() { return &clValue; }
    void Give(lua_State*, IVXContextExtended&) {}
    const CXError* pclGetError() const { return nullptr; }
};

/// A number or a truth value that the operation writes.
template <class T>
requires std::is_integral_v<T>
struct stParam<T*> {
    static constexpr int nTaken = 0;
    T value{};
    void Take(lua_State*, int) {}
    T* Get() { return &value; }
    void Give(lua_State* L, IVXContextExtended&) {
        if constexpr (std::is_same_v<T, bool>)
            lua_pushboolean(L, value);
        else
            lua_pushinteger(L, static_cast<lua_Integer>(value));
    }
    const CXError* pclGetError() const { return nullptr; }
};

template <>
struct stParam<CAny*> {
    static constexpr int nTaken = 0;
    CAny clValue;
    void Take(lua_State*, int) {}
    CAny* Get() { return &clValue; }
    void Give(lua_State* L, IVXContextExtended&) { PushValue(L, clValue); }
    const CXError* pclGetError() const { return nullptr; }
};

/// A text that the context allocates, and takes back once it is copied.
template <>
struct stParam<char**> {
    static constexpr int nTaken = 0;
    char* pszText = nullptr;
    void Take(lua_State*, int) {}
    char** Get() { return &pszText; }
    void Give(lua_State* L, IVXContextExtended& iContext) {
        if (pszText) {
            PushAnsi(L, pszText);
        } else {
            lua_pushnil(L);
        }
        void* pText = pszText;
        iContext.FreeMemory(&pText);
    }
    const CXError* pclGetError() const { return nullptr; }
};

/// A loop or a walk that the context keeps between calls: the script holds it as an opaque value, nil before the
/// first call. An operation that answers false has freed it.
template <>
struct stParam<void**> {
    static constexpr int nTaken = 1;
    void* pHandle = nullptr;
    void Take(lua_State* L, int nIndex) {
        if (!lua_isnoneornil(L, nIndex)) {
            luaL_checktype(L, nIndex, LUA_TLIGHTUSERDATA);
            pHandle = lua_touserdata(L, nIndex);
        }
    }
    void** Get() { return &pHandle; }
    void Give(lua_State* L, IVXContextExtended&) {
        if (pHandle) {
            lua_pushlightuserdata(L, pHandle);
        } else {
            lua_pushnil(L);
        }
    }
    const CXError* pclGetError() const { return nullptr; }
};

/// An error object of the caller's: what it holds follows the results like the context's own error.
template <>
struct stParam<CXError*> {
    static constexpr int nTaken = 0;
    CXError clError;
    void Take(lua_State*, int) {}
    CXError* Get() { return &clError; }
    void Give(lua_State*, IVXContextExtended&) {}
    const CXError* pclGetError() const { return &clError; }
};

template <class R>
void PushResult(lua_State* L, const R& result) {
    if constexpr (std::is_same_v<R, bool>) {
        lua_pushboolean(L, result);
    } else if constexpr (std::is_same_v<R, const char*>) {
        if (result) {
            PushAnsi(L, result);
        } else {
            lua_pushnil(L);
        }
    } else if constexpr (std::is_pointer_v<R>) {
        // A description lent with an outside reference: the script learns whether there was one, and it goes back.
        lua_pushboolean(L, result != nullptr);
        if (result) result->nExternalRelease();
    } else {
        static_assert(std::is_integral_v<R>, "an operation with that result cannot be called");
        lua_pushinteger(L, static_cast<lua_Integer>(result));
    }
}

void PushError(lua_State* L, const CXError& clError) {
    PushAnsi(L, clError.pszGetUserMessage());
    lua_pushinteger(L, clError.nGetUserErrorCode());
    lua_pushinteger(L, static_cast<lua_Integer>(clError.eGetErrorLevel()));
}

/// Returns the operation's result, then its out parameters, then the message, the user code and the level of the
/// error that it left, if any.
template <class R, class... P>
int nCall(lua_State* L, R (IVXContextExtended::*pfnOperation)(P...)) {
    std::tuple<stParam<std::remove_cv_t<P>>...> tParams;
    std::apply(
        [&](auto&... stParams) {
            [[maybe_unused]] int nIndex = 1;
            ((stParams.Take(L, nIndex), nIndex += stParams.nTaken), ...);
        },
        tParams);
    const int nTop = lua_gettop(L);

    const CMachine::CCall clCall(L);
    IVXContextExtended& iContext = clCall.clMachine.iContext();
    iContext.pclGetError()->RAZ();
    // An operation that is not built throws its error rather than leaving it.
    CXError clThrown;
    try {
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&... stParams) { (iContext.*pfnOperation)(stParams.Get()...); }, tParams);
        } else {
            const R result =
                std::apply([&](auto&... stParams) { return (iContext.*pfnOperation)(stParams.Get()...); }, tParams);
            PushResult(L, result);
        }
    } catch (const CXError& clError) {
        clThrown.Copy(&clError);
        if constexpr (!std::is_void_v<R>) PushResult(L, R{});
    }
    std::apply([&](auto&... stParams) { (stParams.Give(L, iContext), ...); }, tParams);

    const CXError* pclError = clThrown.bIsError() ? &clThrown : iContext.pclGetError();
    std::apply(
        [&](auto&... stParams) {
            ((stParams.pclGetError() && stParams.pclGetError()->bIsError() ? pclError = stParams.pclGetError()
                                                                           : nullptr),
             ...);
        },
        tParams);
    if (pclError->bIsError()) PushError(L, *pclError);
    return lua_gettop(L) - nTop;
}

template <auto pfnOperation>
int nOperation(lua_State* L) {
    return nCall(L, pfnOperation);
}

#define VX_CALL(name) \
    { #name, nGuard < nOperation < &IVXContextExtended::name>> }

const luaL_Reg astOperations[] = {
    // The loops of the language.
    VX_CALL(bKL_VLitPremier),
    VX_CALL(bKL_VLitSuivant),
    VX_CALL(bKL_VLitDernier),
    VX_CALL(bKL_VLitPrecedent),
    VX_CALL(bKL_VSauvePosition),
    VX_CALL(bKL_VRetourPosition),
    VX_CALL(KL_FreeParseCtx),
    // The browse of a table control.
    VX_CALL(bVTablePositionCourante),
    VX_CALL(bVTablePositionne),
    VX_CALL(bVTableNbEnr),
    VX_CALL(bVTableLitRechercheDernier),
    VX_CALL(bVTableLitRecherchePremier),
    VX_CALL(bVTableLitDernier),
    VX_CALL(bVTableLitPrecedent),
    VX_CALL(bVTableLitPremier),
    VX_CALL(bVTableLitSuivant),
    VX_CALL(bVTablePrecedent),
    VX_CALL(bVTableSuivant),
    VX_CALL(bVTableDernier),
    VX_CALL(bVTablePremier),
    VX_CALL(bVTableTimeOut),
    VX_CALL(bVTableChangeCle),
    // Data files and their structure.
    VX_CALL(bFICBelongToRZD),
    VX_CALL(bNbEnrNeedParse),
    VX_CALL(bGetPasswordProtected),
    // The values of a query's parameters, which the language sets as properties of the query.
    VX_CALL(bSetQueryParameterValue),
    VX_CALL(bGetQueryParameterValue),
    // The services for the other libraries.
    VX_CALL(bSortableItem),
    VX_CALL(bFilteredItem),
    VX_CALL(bNewFilterOnTable),
    VX_CALL(pszGetNameOfLastParsedItem),
    VX_CALL(bInitSQLTable),
    VX_CALL(piExternalGetSQLDataSourceDescription),
    VX_CALL(piExternalGetSQLItemData),
    VX_CALL(bSQLLitColForSQLTableODBC),
    VX_CALL(bSQLEnDehors),
    VX_CALL(pszGetTriggerFileName),
    {},
};

#undef VX_CALL

}  // namespace

void OpenContextCalls(lua_State* L) {
    luaL_newlib(L, astOperations);
    lua_setglobal(L, "Context");
}

}  // namespace vm
