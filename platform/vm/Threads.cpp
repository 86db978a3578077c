/*
 * Lets a script run a function in a thread of its own, run one under another context, and sleep.
 * Each thread gets a separate machine with its own Lua state, so nothing is shared through Lua
 * tables: CTransfer copies the globals, the function and its arguments over before the thread
 * starts, and copies the results back after it has ended. Both copies are made while the child
 * state is idle, which is what lets them go without locks. A context, by contrast, is exchanged
 * inside the calling machine and put back when the run ends.
 */
#include "Threads.h"

#include <chrono>
#include <thread>

#include "Machine.h"
#include "base/Scope.h"

namespace vm {

namespace {

/// Copies values, with all that they reach, between two Lua states of which neither is running elsewhere. An object
/// that cannot be copied (an open file, a description, a thread) arrives as nil.
class CTransfer {
public:
    /// Leaves a table of its own on the target's stack, below the copies.
    CTransfer(lua_State* pFrom, lua_State* pTo) : m_pFrom(pFrom), m_pTo(pTo) {
        lua_newtable(pTo);
        m_nSeen = lua_gettop(pTo);
        lua_pushglobaltable(pFrom);
        lua_pushglobaltable(pTo);
        // The source's global table is entered as already copied, with the target's own global
        // table as its copy. Functions that reach their globals through an upvalue thus use those
        // of the new state.
        lua_rawsetp(pTo, m_nSeen, lua_topointer(pFrom, -1));
        lua_pop(pFrom, 1);
    }

    // Leaves exactly one value on the target's stack, nil for what cannot be copied, and the
    // source's stack as it was. CopyFields and the loops over arguments and results count on that.
    void Push(int nIndex) {
        if (!lua_checkstack(m_pFrom, 8) || !lua_checkstack(m_pTo, 8)) throw std::bad_alloc();
        // Made absolute because the steps below push onto the source's stack, which would shift a
        // relative index.
        nIndex = lua_absindex(m_pFrom, nIndex);
        switch (lua_type(m_pFrom, nIndex)) {
        case LUA_TBOOLEAN: return lua_pushboolean(m_pTo, lua_toboolean(m_pFrom, nIndex));
        case LUA_TLIGHTUSERDATA: return lua_pushlightuserdata(m_pTo, lua_touserdata(m_pFrom, nIndex));
        case LUA_TSTRING: return PushBytes(m_pTo, svCheckBytes(m_pFrom, nIndex));
        case LUA_TNUMBER:
            // Integers and floats are told apart so that 1 does not arrive as 1.0.
            if (lua_isinteger(m_pFrom, nIndex)) return lua_pushinteger(m_pTo, lua_tointeger(m_pFrom, nIndex));
            return lua_pushnumber(m_pTo, lua_tonumber(m_pFrom, nIndex));
        case LUA_TUSERDATA: return PushObject(nIndex);
        case LUA_TTABLE:
        case LUA_TFUNCTION:
            // A table or function met before is taken from the list of copies. This keeps two
            // references to one table equal on the other side and ends the recursion on cycles.
            if (lua_rawgetp(m_pTo, m_nSeen, lua_topointer(m_pFrom, nIndex)) != LUA_TNIL) return;
            lua_pop(m_pTo, 1);
            return lua_istable(m_pFrom, nIndex) ? PushTable(nIndex) : PushFunction(nIndex);
        default: return lua_pushnil(m_pTo);
        }
    }

    /// Gives the target's table on top of its stack the fields that it lacks.
    void CopyFields(int nIndex) {
        nIndex = lua_absindex(m_pFrom, nIndex);
        // The loop's own pop removes the value and leaves the key, which lua_next needs for the
        // next step; the continue below passes through it as well.
        for (lua_pushnil(m_pFrom); lua_next(m_pFrom, nIndex); lua_pop(m_pFrom, 1)) {
            Push(-2);
            lua_pushvalue(m_pTo, -1);
            // Skips fields that the target already has, so the libraries and functions of a new
            // state are not replaced by those of the old one. A key whose copy is nil is skipped
            // too, as a table cannot take it.
            if (lua_rawget(m_pTo, -3) != LUA_TNIL || lua_isnil(m_pTo, -2)) {
                lua_pop(m_pTo, 2);
                continue;
            }
            lua_pop(m_pTo, 1);
            Push(-1);
            lua_rawset(m_pTo, -3);
        }
    }

private:
    // Enters the value on top of the target's stack as the copy of the source object, under that
    // object's address.
    void Remember(int nIndex) {
        lua_pushvalue(m_pTo, -1);
        lua_rawsetp(m_pTo, m_nSeen, lua_topointer(m_pFrom, nIndex));
    }

    void PushObject(int nIndex) {
        // An object's type offers copying by a C++ function pointer, kept as light userdata under
        // "copy" in its metatable. That function has to leave one value on the target's stack.
        if (luaL_getmetafield(m_pFrom, nIndex, "copy") == LUA_TNIL) return lua_pushnil(m_pTo);
        const auto pfCopy = reinterpret_cast<PFNCopyObject>(lua_touserdata(m_pFrom, -1));
        lua_pop(m_pFrom, 1);
        pfCopy(lua_touserdata(m_pFrom, nIndex), m_pTo);
    }

    void PushTable(int nIndex) {
        lua_newtable(m_pTo);
        // Entered before its fields are copied, so that a table that contains itself finds its
        // copy instead of recursing without end.
        Remember(nIndex);
        CopyFields(nIndex);
        if (!lua_getmetatable(m_pFrom, nIndex)) return;
        Push(-1);
        lua_pop(m_pFrom, 1);
        lua_setmetatable(m_pTo, -2);
    }

    void PushFunction(int nIndex) {
        int nUpvalues = 0;
        // Counts the upvalues by asking until there are none; each successful call pushes a value
        // that has to go again.
        for (; lua_getupvalue(m_pFrom, nIndex, nUpvalues + 1); ++nUpvalues) lua_pop(m_pFrom, 1);
        if (const lua_CFunction pfFunction = lua_tocfunction(m_pFrom, nIndex)) {
            if (!lua_checkstack(m_pTo, nUpvalues)) throw std::bad_alloc();
            // Raising the top fills the new slots with nil, and the closure takes them as
            // placeholders until the loop below sets the real values.
            lua_settop(m_pTo, lua_gettop(m_pTo) + nUpvalues);
            lua_pushcclosure(m_pTo, pfFunction, nUpvalues);
        } else {
            std::string sCode;
            const lua_Writer pfAppend = [](lua_State*, const void* pBytes, size_t nSize, void* psCode) {
                static_cast<std::string*>(psCode)->append(static_cast<const char*>(pBytes), nSize);
                return 0;
            };
            lua_pushvalue(m_pFrom, nIndex);
            // The function travels as bytecode without its upvalues. Debug information is kept, so
            // errors in the thread still name lines.
            lua_dump(m_pFrom, pfAppend, &sCode, false);
            lua_pop(m_pFrom, 1);
            if (luaL_loadbuffer(m_pTo, sCode.data(), sCode.size(), "thread") != LUA_OK) throw std::bad_alloc();
        }
        // Comes before the upvalues, since a recursive local function has itself as one. Each copy
        // gets upvalues of its own: two functions that shared a local variable share it no longer,
        // though a table held in it stays common to both copies.
        Remember(nIndex);
        for (int n = 1; n <= nUpvalues; ++n) {
            lua_getupvalue(m_pFrom, nIndex, n);
            Push(-1);
            lua_pop(m_pFrom, 1);
            lua_setupvalue(m_pTo, -2, n);
        }
    }

    lua_State* m_pFrom;
    lua_State* m_pTo;
    int m_nSeen;
};

/// A thread that the script drops is waited for when it is collected.
struct stThread {
    static constexpr const char* pszLuaType = "Thread";
    static const luaL_Reg astMethods[];

    std::unique_ptr<CMachine> pclMachine;
    bool bSucceeded = false;
    // Has to stay the last member. Members are destroyed in reverse order, so the jthread joins
    // before the machine that it runs on goes away.
    std::jthread clThread{};
};

int nThread(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Taken before anything else is pushed; the global table pushed later stays on the stack and
    // must not count as an argument.
    const int nValues = lua_gettop(L);
    auto pclMachine = std::make_unique<CMachine>(CMachine::s_clOf(L).piCopyContext());
    pclMachine->iContext();

    lua_State* const pChild = pclMachine->pGetState();
    CTransfer clTransfer(L, pChild);
    lua_pushglobaltable(L);
    lua_pushglobaltable(pChild);
    clTransfer.CopyFields(-1);
    lua_pop(pChild, 1);
    for (int nIndex = 1; nIndex <= nValues; ++nIndex) clTransfer.Push(nIndex);
    // Drops the table of copies, which lies at the bottom because the child's stack was empty.
    // What is left is the function and its arguments, as a call needs them.
    lua_remove(pChild, 1);

    stThread& stNew = stPushObject<stThread>(L, std::move(pclMachine));
    // Started last, when both states are done with copying. The object stays at one address inside
    // Lua, so the thread may hold a reference to it.
    stNew.clThread = std::jthread(
        [&stNew, pChild, nValues] { stNew.bSucceeded = stNew.pclMachine->bCall(pChild, nValues - 1, LUA_MULTRET); });
    return 1;
}

int nJoin(lua_State* L) {
    stThread& stJoined = stCheckObject<stThread>(L, 1);
    if (!stJoined.pclMachine) throw CScriptError("the thread has been joined already");
    // The success flag is written by the thread without a lock, so it may be read only after this
    // join.
    stJoined.clThread.join();
    // Moving the machine out marks the object as joined and ends the machine's life on return or
    // on an error, after the results have been copied.
    const std::unique_ptr<CMachine> pclMachine = std::move(stJoined.pclMachine);
    lua_State* const pChild = pclMachine->pGetState();
    if (!stJoined.bSucceeded) throw CScriptError(std::string("in a thread: ") + lua_tostring(pChild, -1));

    const int nResults = lua_gettop(pChild);
    CTransfer clTransfer(pChild, L);
    for (int nIndex = 1; nIndex <= nResults; ++nIndex) clTransfer.Push(nIndex);
    return nResults;
}

/// Finds the methods of an object in its metatable.
int nFindMethod(lua_State* L) {
    // The comparison doubles as the number of results: 1 when the method was pushed, 0 when there
    // is none, which the script sees as nil.
    return luaL_getmetafield(L, 1, luaL_checkstring(L, 2)) != LUA_TNIL;
}

const luaL_Reg stThread::astMethods[] = {{"__index", nFindMethod}, {"join", nGuard<nJoin>}, {}};

struct stContext {
    static constexpr const char* pszLuaType = "Context";
    static const luaL_Reg astMethods[];
    ContextPtr piContext;
    // A counter rather than a flag, since a function may run another one in the same context;
    // after the inner run it falls from 2 to 1 and the context still counts as in use.
    int nRunning = 0;
};

int nNewContext(lua_State* L) {
    stPushObject<stContext>(L, CMachine::s_clOf(L).piNewContext());
    return 1;
}

int nRun(lua_State* L) {
    stContext& stUsed = stCheckObject<stContext>(L, 1);
    if (!stUsed.piContext) throw CScriptError("the context is closed");
    luaL_checktype(L, 2, LUA_TFUNCTION);
    CMachine& clMachine = CMachine::s_clOf(L);
    ++stUsed.nRunning;
    // The exchange takes place while the capture is set up, so the outer context is known before
    // the function is called. The machine gets a bare pointer, which stays valid because nClose
    // refuses while a run is counted.
    const ScopeExit clRestore([&, piOuter = clMachine.piExchangeContext(stUsed.piContext.get())] {
        clMachine.piExchangeContext(piOuter);
        --stUsed.nRunning;
    });
    lua_call(L, lua_gettop(L) - 2, LUA_MULTRET);
    // The context object stays at index 1 and so cannot be collected during the run. What lies
    // above it are the results.
    return lua_gettop(L) - 1;
}

int nClose(lua_State* L) {
    stContext& stUsed = stCheckObject<stContext>(L, 1);
    if (stUsed.nRunning > 0) throw CScriptError("the context is in use");
    stUsed.piContext.reset();
    return 0;
}

const luaL_Reg stContext::astMethods[] = {
    {"__index", nFindMethod}, {"run", nGuard<nRun>}, {"close", nGuard<nClose>}, {}};

int nSleep(lua_State* L) {
    using namespace std::chrono;
    const auto clEnd = steady_clock::now() + milliseconds(luaL_checkinteger(L, 1));
    // Sleeps in slices of at most 10 ms so that a stop request and waiting actions are noticed in
    // between. Sleep(25) wakes at about 10, 20 and 25 ms; Sleep(0) still makes one pass and runs
    // the waiting actions.
    do {
        if (CMachine::s_bStopRequested()) throw CScriptError("the application is being stopped");
        CMachine::s_clOf(L).RunWaitingActions(L);
        std::this_thread::sleep_until(std::min(clEnd, steady_clock::now() + 10ms));
    } while (steady_clock::now() < clEnd);
    return 0;
}

}  // namespace

void OpenThreads(lua_State* L) {
    lua_register(L, "Thread", nGuard<nThread>);
    lua_register(L, "NewContext", nGuard<nNewContext>);
    lua_register(L, "Sleep", nGuard<nSleep>);
}

}  // namespace vm
