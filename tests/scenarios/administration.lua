-- Administration commands on a server that each case starts: what the server does not offer is refused before
-- anything is sent, and what the server refuses comes back to the program as its error.
require "support.cases"
require "support.files"

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end

local function read(command)
    local pipe <close> = assert(io.popen(command))
    return (pipe:read("a"):gsub("\n$", ""))
end

-- The programs lie beside the engine that the application links to.
local bin = read("dirname \"$(readlink -f " .. quoted(arg[0]:match("(.*)/") .. "/rz140vx.so") .. ")\"")

-- The engine's digest of "secret", as the server keeps it.
local users = "ann\ta59e04e6c565e63216a80d8a561c8aaa36c0a7ac\n"

-- A server that announces these functions, and a connection "Srv" to it; returns what stops it.
local function server(capabilities)
    assert(os.execute("mkdir -p data/shop"))
    local file = assert(io.open("users", "w"))
    file:write(users)
    file:close()
    assert(os.execute("chmod 600 users"))
    local process = assert(io.popen(("echo $$; exec %s --data data --port 0 --users users --capabilities %s"):format(
        quoted(bin .. "/vardex-test-server"), capabilities)))
    local pid = process:read("l")
    local port = assert(process:read("l"), "the server did not start")
    assert(VDescribeConnection("Srv", "ann", "secret", "127.0.0.1:" .. port, "shop", vAccessVXClientServer))
    return function()
        VCloseConnection("Srv")
        os.execute("kill " .. pid)
        process:close()
    end
end

case("a function that the server does not announce is refused here", function()
    local stop <close> = setmetatable({}, {__close = server("1")})
    fails(73234, VSaveParameter("Srv", "Colour", "blue"))
    fails(73234, VSetServer("Srv", 1))
    local message = fails(73234, VListDatabase("Srv", 0x200))
    assert(not message:find("reported"), message)
end)

case("a request that reaches the server comes back with the server's refusal", function()
    local stop <close> = setmetatable({}, {__close = server("5,39,69")})
    for _, attempt in ipairs {{VSaveParameter("Srv", "Colour", "blue")}, {VSetServer("Srv", 1)}} do
        local _, message, code = table.unpack(attempt)
        assert(code and message:find("reported an error", 1, true), message)
    end
    -- The password travels as its digest, and the server's refusal does not show it.
    VUser.Login = "bob"
    VUser.Password = "hunter2"
    local _, message, code = VAddUser("Srv")
    assert(code and message:find("reported an error", 1, true), message)
    assert(not message:find("hunter2"), message)
end)

case("a function that the server does not serve comes back as its refusal, whatever the shape of its reply", function()
    local stop <close> = setmetatable({}, {__close = server("5,39,57,59,69,77")})
    -- Each reply carries its own fields before the error: a text, a block and a time, or a user's ten fields.
    for name, attempt in pairs {
        users = {VListUser("Srv")},
        groups = {VListGroup("Srv")},
        user = {VInfoUser("Srv", "bob")},
        group = {VInfoGroup("Srv", "staff")},
        server = {VInfoServer("Srv", 0x7F)},
        connected = {VListConnectedUser("Srv", "shop", "")},
        backup = {VInfoBackup("Srv", 0)},
        tasks = {VListTask("Srv")},
        parameters = {VListParameter("Srv")},
        throughput = {VConnectionQuality("Srv")},
    } do
        local message = fails(73234, table.unpack(attempt, 1, 3))
        assert(message:find("reported an error", 1, true), name .. ": " .. message)
    end
end)

case("the task that a failed request for its information made is handed back with the error", function()
    local stop <close> = setmetatable({}, {__close = server("5,39,69")})
    -- An unknown connection, and a server without the function.
    for connection, expected in pairs {Nowhere = 72901, Srv = 73234} do
        local task, message, code = VInfoTask(connection, 1)
        equal(code, expected, message)
        equal({type(task), task and task.Procedure, task and task.Parameter}, {"userdata", "", {}}, connection)
    end
end)

case("checks of the text come before the connection", function()
    fails(72302, VListDatabase("Nowhere", 0x300))
    fails(73247, (function() VUser.Login = ("u"):rep(51); return VAddUser("Nowhere") end)())
end)

case("a host without a server manager has no state", function()
    local state, message = VServerStatus("127.0.0." .. (math.random(2, 250)))
    assert(message and message:find("cannot be reached", 1, true), message)
    equal(state, 0)
end)

case("the size of a local file is that of its files on disk", function()
    create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Notes", vItemTextMemo}})
    for _ = 1, 3 do assert(add("T", {Notes = ("x"):rep(100)})) end
    local function size(path)
        local file <close> = assert(io.open(path, "rb"))
        return file:seek("end")
    end
    -- A server measures its files only when it offers the function, which the stand-in does not announce.
    if require("support.server").wanted() then return fails(73229, VInfoFile("T", 1)) end
    equal(ok(VInfoFile("T", 1)), size("t.fic"))
    equal(ok(VInfoFile("T", 1 + 2 + 4)), size("t.fic") + size("t.ndx") + size("t.mmo"))
end)

case("the server writes the users-file line of a password read on its input", function()
    local program = quoted(bin .. "/vardex-test-server")
    equal(read("printf 'secret\\n' | " .. program .. " --user-entry ann") .. "\n", users)
    -- A name that would break the line, or no password at all, writes nothing and fails.
    for _, refused in ipairs {{"printf 'secret\\n' | " .. program .. " --user-entry " .. quoted("a\tb"), 2},
                              {program .. " --user-entry ann < /dev/null", 1}} do
        equal(read(refused[1] .. " 2>/dev/null; echo \" $?\""), " " .. refused[2])
    end
end)

case("the server refuses a users file that others may read, and says how to mend it", function()
    assert(os.execute("mkdir -p data"))
    local file = assert(io.open("users", "w"))
    file:write(users)
    file:close()
    -- An old server would serve: it is given ten seconds.
    local start = ("timeout 10 %s --data data --port 0 --users users 2>&1 < /dev/null; echo \" $?\""):format(
        quoted(bin .. "/vardex-test-server"))
    for _, mode in ipairs {"644", "640", "604", "660"} do
        assert(os.execute("chmod " .. mode .. " users"))
        local said = read(start)
        assert(said:find("mode 0" .. mode, 1, true) and said:find("chmod 600 users", 1, true), said)
        equal(said:match(" (%d+)$"), "1", mode)
    end
    -- Private, it is read: the server starts and writes its port.
    assert(os.execute("chmod 600 users"))
    local process = assert(io.popen(("echo $$; exec %s --data data --port 0 --users users"):format(
        quoted(bin .. "/vardex-test-server"))))
    local pid = process:read("l")
    assert(tonumber(process:read("l")), "the server did not start")
    os.execute("kill " .. pid)
    process:close()
end)

return run()
