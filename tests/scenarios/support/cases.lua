-- The frame of a scenario:
--
--     require "support.cases"
--     case("a duplicate is refused", function() ... end)
--     return run()
--
-- Each case runs in a process and an empty folder of its own. With VX_SERVER set, its files live on a server
-- (support/server.lua), and a case marked by waits_on_server or local_only is left out.

local cases, roles = {}, {}
local waiting -- what the next case waits for on a server
local unserved -- why the next case cannot run on a server at all
local settings -- what the next case configures

function case(name, body)
    cases[#cases + 1] = {name = name, body = body, waits = waiting, unserved = unserved, settings = settings}
    waiting, unserved, settings = nil, nil, nil
end

-- Gives the machine settings for the next case: Configure runs before anything else of the case, also before its
-- connection to a server.
function configured(chosen) settings = chosen end

-- Marks the next case as one that a server connection cannot run yet, for want of what it names: with VX_SERVER set
-- it is left out, unless VX_SERVER_WITH lists that label. The list separates labels by commas, and a label may hold
-- spaces: VX_SERVER_WITH="first label, second label".
function waits_on_server(what) waiting = what end

-- Marks the next case as one whose road does not exist on a server connection, for the reason given: with VX_SERVER
-- set it is always left out.
function local_only(why) unserved = why end

local function left_out(each)
    if not require("support.server").wanted() then return false end
    if each.unserved then return true end
    if not each.waits then return false end
    for label in (os.getenv("VX_SERVER_WITH") or ""):gmatch("[^,]+") do
        if label:match("^%s*(.-)%s*$") == each.waits then return false end
    end
    return true
end

-- Defines what a further process does; start() runs it.
function role(name, body) roles[name] = body end

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end

-- Starts a role in another process, in the same folder, with texts as arguments. Returns the file of its output, on
-- which `assert(process:close())` waits for it to succeed, and its process number.
function start(name, ...)
    local words = {"echo $$; exec", quoted(arg[0]), "--role", quoted(name)}
    for _, word in ipairs {...} do words[#words + 1] = quoted(word) end
    local process = assert(io.popen(table.concat(words, " ")))
    return process, tonumber(process:read("l"))
end

local function traced(body, ...)
    local ok, message = xpcall(body, debug.traceback, ...)
    if not ok then io.stderr:write(tostring(message), "\n") end
    return ok and 0 or 1
end

local function served(body)
    local server = require "support.server"
    if not server.wanted() then return body end
    return function(...)
        server.attach()
        return body(...)
    end
end

function run()
    io.stdout:setvbuf("line")
    if arg[1] == "--role" then return traced(served(roles[arg[2]]), table.unpack(arg, 3)) end
    if arg[1] == "--case" then
        local each = cases[tonumber(arg[2])]
        if each.settings then Configure(each.settings) end
        return traced(served(each.body))
    end
    local server = require "support.server"
    local stop = server.wanted() and server.start()
    local ran, failed = 0, 0
    for number, each in ipairs(cases) do
        if each.name:find(arg[1] or "") and left_out(each) then
            if each.unserved then
                print(("LEFT OUT on the server, where %s: %s"):format(each.unserved, each.name))
            else
                print(("LEFT OUT on the server, which waits for %s: %s"):format(each.waits, each.name))
            end
        elseif each.name:find(arg[1] or "") then
            ran = ran + 1
            local ok, how, status = os.execute(("mkdir %d && cd %d && exec %s --case %d"):format(
                number, number, quoted(arg[0]), number))
            if not ok then
                failed = failed + 1
                print(("FAILED (%s %d): %s"):format(how, status, each.name))
            end
        end
    end
    if stop then stop() end
    print(("%d cases, %d failed"):format(ran, failed))
    return (ran == 0 or failed > 0) and 1 or 0
end

local function shown(value)
    if type(value) == "string" then return ("%q"):format(value) end
    if type(value) ~= "table" then return tostring(value) end
    local parts = {}
    for key, element in pairs(value) do
        parts[#parts + 1] = (math.type(key) and "" or tostring(key) .. " = ") .. shown(element)
    end
    return "{" .. table.concat(parts, ", ") .. "}"
end

local function same(a, b)
    if type(a) ~= "table" or type(b) ~= "table" then return a == b end
    for key, element in pairs(a) do if not same(element, b[key]) then return false end end
    for key in pairs(b) do if a[key] == nil then return false end end
    return true
end

-- What `look` answers once two reads a little apart agree. On a server, another context's changes reach a client's cache
-- by notifications, which come in their own time; on local files the first read stands.
function settled(look)
    local last = look()
    if not require("support.server").wanted() then return last end
    for _ = 1, 100 do
        os.execute("sleep 0.02")
        local now = look()
        if same(now, last) then return now end
        last = now
    end
    return last
end

-- What `look` answers once it answers `expected`, or at last. On a server, the client's cache learns of a change by a
-- notification, which comes in its own time, even for a change that the program's own command made on the server in
-- cascade: a read of a record by its number may still find the page's former copy. On local files the first read
-- stands.
function awaited(look, expected)
    local now = look()
    if not require("support.server").wanted() then return now end
    local deadline = os.time() + 20
    while not same(now, expected) and os.time() <= deadline do
        os.execute("sleep 0.01")
        now = look()
    end
    return now
end

-- Tables are compared by their contents.
function equal(actual, expected, what)
    if same(actual, expected) then return end
    error(("%sexpected %s, got %s"):format(what and what .. ": " or "", shown(expected), shown(actual)), 2)
end

-- `fails(70010, VAdd(f))`: the command left an error with that user code. Returns its message and level.
function fails(code, result, message, actual, level)
    if actual ~= code then
        error(("expected error %d, got %s"):format(code, actual and actual .. ": " .. message or shown(result)), 2)
    end
    return message, level
end

-- `ok(VCount(f))`: the command left no error, whatever its result, which this returns.
function ok(result, message, code)
    if code then error(("%s (error %d)"):format(message, code), 2) end
    return result
end

-- The function raises a Lua error with that user code, or whose message holds that text.
function raises(expected, body, ...)
    local succeeded, message = pcall(body, ...)
    local text = math.type(expected) and ("(error %d)"):format(expected) or expected
    if succeeded or not message:find(text, 1, true) then
        error(("expected %s, got %s"):format(text, succeeded and "no error" or message), 2)
    end
end
