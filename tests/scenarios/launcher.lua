-- The launcher and the C interface on the real machine. tests/launcher has their own roads.
require "support.cases"
require "support.files"

local deployed = arg[0]:match("(.*)/")

-- Installs the application "app" in the current folder.
local function deploy(script)
    assert(os.execute(("cp %s app && cp -P %s/rz140*.so ."):format(arg[0], deployed)))
    if script then write_file("app.RZL", script) end
end

local function shell(command)
    local process = io.popen(command .. " 2>&1")
    local output = process:read("a")
    return output, select(3, process:close())
end

local function wait_until(condition)
    for _ = 1, 3000 do
        if condition() then return end
        Sleep(10)
    end
    error("timed out", 2)
end

case("a script gets its arguments and gives the exit code", function()
    deploy("print(#arg, table.concat(arg, '|'), ...) return 7")
    equal({shell("./app one 'two words' Zoé")}, {"3\tone|two words|Zoé\tone\ttwo words\tZoé\n", 7})
end)

case("a failure gives its message and a failing code", function()
    deploy()
    local output, code = shell("./app")
    assert(output:find("app.RZL", 1, true) and code == 255, output)
    write_file("app.RZL", "\nerror('no luck')")
    equal({shell("./app")}, {"app.RZL:2: no luck\n", 1})
    os.remove("rz140vx.so")
    output, code = shell("./app")
    assert(output:find("cannot load the engine", 1, true) and code == 255, output)
end)

case("a service runs until SIGTERM or its own end", function()
    local folder = shell("pwd"):match("[^\n]*")
    local name = "vardex-test-" .. folder:gsub("%W", "")
    local pid_file = "/var/run/" .. name .. ".pid"
    assert(os.execute("test -w /var/run/"), "a service's PID file needs write access to /var/run")
    deploy(([[
        local folder = %q
        assert(VReadFirst("Nothing") == false)
        io.open(folder .. "/started", "w"):close()
        while not io.open(folder .. "/leave") do Sleep(10) end
    ]]):format(folder))
    for _, stop in ipairs {
        function() assert(os.execute("kill " .. read_file(pid_file))) end,
        function() write_file("leave", "") end,
    } do
        os.remove("started")
        equal({shell("./app -SERVICE " .. name)}, {"", 0})
        wait_until(function() return read_file("started") and (read_file(pid_file) or ""):find("\n") end)
        stop()
        wait_until(function() return not read_file(pid_file) end)
    end
end)

return run()
