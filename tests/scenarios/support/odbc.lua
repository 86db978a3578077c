-- Private ODBC sources for a case: the driver manager reads the case folder's odbcinst.ini and odbc.ini instead of
-- the system's, in a process of the case's role that is started with them.
--
--     odbc.run("role name", {vxlite = {Driver = "sqlite"}, vxpg = {Driver = "postgresql", Servername = ...}})

local odbc = {}

local drivers = {sqlite = "libsqlite3odbc.so", postgresql = "psqlodbca.so"}

local function driver_path(file)
    local pipe <close> = assert(io.popen("ls /usr/lib/*/odbc/" .. file .. " 2>/dev/null"))
    return assert(pipe:read("l"), "the ODBC driver " .. file .. " is not installed")
end

local function write(name, text)
    local file <close> = assert(io.open(name, "w"))
    file:write(text)
end

function odbc.folder()
    local pipe <close> = assert(io.popen("pwd"))
    return pipe:read("l")
end

function odbc.run(role_name, sources)
    local folder = odbc.folder()
    local installed, declared = {}, {}
    for name, source in pairs(sources) do
        local kind = source.Driver
        installed[#installed + 1] = ("[%s]\nDriver=%s\n"):format(kind, driver_path(drivers[kind]))
        declared[#declared + 1] = ("[%s]\n"):format(name)
        for key, value in pairs(source) do declared[#declared + 1] = ("%s=%s\n"):format(key, value) end
    end
    write("odbcinst.ini", table.concat(installed, "\n"))
    write("odbc.ini", table.concat(declared, "\n"))
    assert(os.execute(("ODBCSYSINI='%s' ODBCINI='%s/odbc.ini' exec '%s' --role '%s'"):format(folder, folder, arg[0],
                                                                                           role_name)))
end

return odbc
