-- A private PostgreSQL cluster for a scenario: the parent process starts it before the cases, on a Unix socket in a
-- temporary folder, and stops it after them. Each case runs one folder below the parent, and finds the socket folder
-- through cluster.socket().
--
--     local cluster = require "support.cluster"
--     cluster.start(password, "shop")   -- in the parent only; a cluster that cannot start is an error
--     return run()

local cluster = {}

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end

local function sh(command)
    assert(os.execute(command), "failed: " .. command)
end

local function read(command)
    local pipe <close> = assert(io.popen(command))
    return pipe:read("a")
end

cluster.quoted = quoted
cluster.user = "vx"

function cluster.socket() return assert(io.open("../cluster")):read("l") end

-- The lines that psql prints for a query, each row's columns joined by "|".
function cluster.psql(password, database, query)
    local output = read(("PGPASSWORD=%s psql -X -q -At -h %s -U %s -d %s -c %s 2>&1"):format(
        quoted(password), quoted(cluster.socket()), cluster.user, quoted(database), quoted(query)))
    local rows = {}
    for line in output:gmatch("[^\n]+") do rows[#rows + 1] = line end
    return rows
end

function cluster.start(password, database)
    if arg[1] == "--case" or arg[1] == "--role" then return end
    local folder = read("mktemp -d /tmp/vxpg.XXXXXX"):gsub("%s+$", "")
    local bin = read("pg_config --bindir"):gsub("%s+$", "")
    -- The server refuses to run as root.
    local as = read("id -u"):match("^0") and "cd / && runuser -u postgres -- " or ""
    if as ~= "" then sh("chown postgres " .. quoted(folder)) end
    local function stop()
        os.execute(("%s%s/pg_ctl -D %s/data -m immediate stop >/dev/null 2>&1"):format(as, bin, quoted(folder)))
        os.execute("rm -rf " .. quoted(folder))
    end
    local started, why = pcall(function()
        local pwfile = folder .. "/pw"
        local file <close> = assert(io.open(pwfile, "w"))
        file:write(password, "\n")
        file:close()
        if as ~= "" then sh("chown postgres " .. quoted(pwfile)) end
        sh(("%s%s/initdb -D %s/data -U %s --pwfile=%s --auth=scram-sha-256 --no-sync --locale=C -E UTF8 >%s/init.log 2>&1")
               :format(as, bin, quoted(folder), cluster.user, quoted(pwfile), quoted(folder)))
        sh(("%s%s/pg_ctl -D %s/data -o %s -l %s/log -w start >/dev/null"):format(
            as, bin, quoted(folder), quoted("-k " .. folder .. " -c listen_addresses= -F"), quoted(folder)))
        sh(("PGPASSWORD=%s psql -X -q -h %s -U %s -d postgres -c %s >/dev/null"):format(
            quoted(password), quoted(folder), cluster.user, quoted("CREATE DATABASE " .. database)))
        local out <close> = assert(io.open("cluster", "w"))
        out:write(folder, "\n")
    end)
    if not started then
        stop()
        error("the cluster could not start: " .. tostring(why))
    end
    local cases_run = run
    run = function()
        local status = cases_run()
        stop()
        return status
    end
end

return cluster
