-- With VX_SERVER set in the environment, a scenario keeps its files on the stand-in server instead of the disk: the
-- parent process starts the server in a temporary folder before the cases and stops it after them, each case has a
-- database of its own, named after its folder, and every context of a case or of its roles reaches it through the
-- connection "Srv". VX_SERVER may list the server's capabilities; "1" takes its own. VX_SERVER_INFO gives the
-- connection its extended information, such as "COMPRESSION=TRUE;ENCRYPTION=RC5_16".

local server = {}

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end

local function sh(command) assert(os.execute(command), "failed: " .. command) end

local function read(command)
    local pipe <close> = assert(io.popen(command))
    return (pipe:read("a"):gsub("%s+$", ""))
end

server.user, server.password = "ann", "open sesame"

function server.wanted() return (os.getenv("VX_SERVER") or "") ~= "" end

-- The folder of the server's program, which lies beside the engine that the application links to.
local function bin() return read("dirname \"$(readlink -f " .. quoted(arg[0]:match("(.*)/") .. "/rz140vx.so") .. ")\"") end

-- The command that runs the server on the data of that folder, on that port.
local function command(folder, port)
    local capabilities = os.getenv("VX_SERVER")
    return ("exec %s --data %s --port %s --users %s%s"):format(
        quoted(bin() .. "/vardex-test-server"), quoted(folder .. "/data"), port, quoted(folder .. "/users"),
        capabilities == "1" and "" or " --capabilities " .. quoted(capabilities))
end

-- Where the parent and the cases find the server: its folder, its port and its process.
local function record(folder, port, pid)
    local out <close> = assert(io.open("server", "w"))
    out:write(folder, "\n", port, "\n", pid, "\n")
end

-- In the parent: starts the server and returns what stops it, wherever a case has started it again.
function server.start()
    local folder = read("mktemp -d /tmp/vxsrv.XXXXXX")
    local process, pid
    local function stop()
        local file = io.open("server")
        if file then
            pid = select(3, file:read("l", "l", "l"))
            file:close()
        end
        if pid then os.execute("kill " .. pid) end
        if process then process:close() end
        os.execute("rm -rf " .. quoted(folder))
    end
    local started, why = pcall(function()
        sh("mkdir " .. quoted(folder .. "/data"))
        sh(("umask 077; printf '%%s\\n' %s | %s --user-entry %s > %s"):format(
            quoted(server.password), quoted(bin() .. "/vardex-test-server"), quoted(server.user),
            quoted(folder .. "/users")))
        -- The port lies below the system's range of ephemeral ports, so that no connection that another test opens
        -- meanwhile can take it as its own end before a restart listens on it again. A server that could not listen
        -- there, where another one may be, is started again on another.
        math.randomseed(os.time(), tonumber(read("echo $$")))
        for _ = 1, 20 do
            process = assert(io.popen("echo $$; " .. command(folder, math.random(20000, 32000))))
            pid = assert(tonumber(process:read("l")))
            local port = process:read("l")
            if port then
                record(folder, port, pid)
                return
            end
            process:close()
            process, pid = nil, nil
        end
        error("the server did not start")
    end)
    if not started then
        stop()
        error("the server could not start: " .. tostring(why))
    end
    return stop
end

-- The server's folder and port, and the case's database; the case runs one folder below the parent.
local function placed()
    local file <close> = assert(io.open("../server"))
    local folder, port = file:read("l", "l")
    return folder, port, read("basename \"$PWD\"")
end

-- In a case: kills the server at once, as a crash would, and starts it again on the same port and data. The links of
-- every context are then lost.
function server.restart()
    local folder, port = placed()
    local file <close> = assert(io.open("../server"))
    local pid = select(3, file:read("l", "l", "l"))
    -- Its port is free once it is gone, or a zombie that its parent has not waited for yet.
    sh(("kill -9 %s; while [ -e /proc/%s ] && ! grep -q '^State:.*Z' /proc/%s/status 2>/dev/null; do sleep 0.01; done")
        :format(pid, pid, pid))
    -- The leader of a killed process can be a zombie while its other threads, which share its listening socket, are
    -- still on their way out: a start that finds the port still taken tries again a moment later.
    local output = folder .. "/restarted"
    for _ = 1, 100 do
        os.remove(output)
        local started <close> = assert(io.popen(("(%s) > %s 2>&1 < /dev/null & echo $!"):format(command(folder, port),
                                                                                                   quoted(output))))
        local new = assert(started:read("l"))
        -- The server writes its port once it listens.
        local line
        for _ = 1, 3000 do
            local written = io.open(output)
            line = written and written:read("l")
            if written then written:close() end
            if line then break end
            os.execute("sleep 0.01")
        end
        if line == port then
            local here <close> = assert(io.open("../server", "w"))
            here:write(folder, "\n", port, "\n", new, "\n")
            return
        end
        assert(line and line:match("cannot listen"), "the server did not start again: " .. tostring(line))
        os.execute("sleep 0.1")
    end
    error("the server did not start again")
end

-- The path of a file of the case's data: on the disk, or in the case's database on the server, which the case may read
-- as the server's own files.
function server.path(name)
    if not server.wanted() then return name end
    local folder, _, database = placed()
    return folder .. "/data/" .. database .. "/" .. name
end

-- The connection of the current context to the case's database.
local function attach()
    local folder, port, database = placed()
    os.execute("mkdir -p " .. quoted(folder .. "/data/" .. database))
    assert(VDescribeConnection("Srv", server.user, server.password, "127.0.0.1:" .. port, database,
                               vAccessVXClientServer, vOReadWrite, os.getenv("VX_SERVER_INFO") or ""))
    assert(VChangeConnection("*", "Srv"))
end

-- In a case or a role: sends the files of this context, and of every context that it makes, to the server.
function server.attach()
    attach()
    local make = NewContext
    NewContext = function(...)
        local context = make(...)
        context:run(attach)
        return context
    end
end

return server
