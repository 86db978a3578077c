-- A disk that fills up: every write that needs room fails with the write error, and nothing that was acknowledged is
-- lost once there is room again. The files lie on a small file system of their own, mounted in a mount namespace of
-- the case (in a user namespace, which needs no rights); a machine that allows neither fails the case.
require "support.cases"
require "support.files"

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end

-- Runs each role, a list of its name and arguments, in a process of its own after the one before has succeeded, in the
-- folder "small", on a file system of `size` that only these processes see.
local function on_small_disk(size, ...)
    assert(os.execute("mkdir small"))
    local commands = {("mount -t tmpfs -o size=%s tmpfs small && cd small"):format(size)}
    for _, each in ipairs {...} do
        local words = {quoted(arg[0]), "--role"}
        for _, word in ipairs(each) do words[#words + 1] = quoted(word) end
        commands[#commands + 1] = table.concat(words, " ")
    end
    local inner = table.concat(commands, " && ")
    local ok, how, status = os.execute(("unshare --user --map-root-user --mount sh -c %s"):format(quoted(inner)))
    if not ok then error(("a role on the small disk failed (%s %d)"):format(how, status), 2) end
end

-- Fills the file system but for about `slack` bytes; the filler goes with `free`.
local function fill_disk(slack)
    local kept = assert(io.open("slack.bin", "wb"))
    assert(kept:write(("s"):rep(slack)) and kept:close())
    local filler = assert(io.open("filler.bin", "wb"))
    filler:setvbuf("no")
    for _, chunk in ipairs {65536, 4096, 512} do
        local block = ("f"):rep(chunk)
        while filler:write(block) do end
    end
    filler:close()
    assert(os.remove("slack.bin"))
end
local function free() assert(os.remove("filler.bin")) end

-- A note of a few pages at most, which tells its record and its version.
local function note(n, version)
    local unit = ("%d-%d;"):format(n, version)
    local length = (n * 7919 + version * 104729) % 9000 + 1
    return unit:rep(length // #unit + 1):sub(1, length)
end

-- A command that failed must have failed for want of room, with the write error.
local function written(what, result, message, code)
    if not code then return true end
    if code ~= 70401 or not tostring(message):find("Cannot write to the file", 1, true) then
        error(("%s: expected the write error, got %s: %s"):format(what, tostring(code), tostring(message)), 2)
    end
    return false
end

local function describe_notes()
    describe("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 40, KeyType = vDuplicatesKey},
                   {"Note", vItemTextMemo}})
end

-- The changes acknowledged and those refused go to a log beside the small disk, which a full disk cannot stop.
local function logger()
    local log = assert(io.open("../changes.txt", "a"))
    return function(kind, n, version)
        assert(log:write(("%s %d %d\n"):format(kind, n, version)) and log:flush())
    end
end

role("write until full", function(slack)
    describe_notes()
    assert(VCreation("T"))
    local t = File("T")
    local logged = logger()
    for n = 1, 40 do
        assert(add("T", {N = n, Name = "name" .. n, Note = note(n, 0)}))
        logged("done", n, 0)
    end
    fill_disk(tonumber(slack))

    -- Adds, until several have failed.
    local refused, n = 0, 40
    while refused < 4 do
        n = n + 1
        if written("an add", add("T", {N = n, Name = "name" .. n, Note = note(n, 0)})) then
            logged("done", n, 0)
        else
            logged("refused", n, 0)
            refused = refused + 1
        end
    end
    -- Memos that grow, in place of others.
    for m = 1, 40, 3 do
        assert(VReadSeekFirst("T", "N", m) and VFound("T"))
        t.Note = note(m, 1) .. note(m, 2)
        logged(written("a memo", VModify("T")) and "done" or "refused", m, 1)
    end
    -- A transaction: its log, and the before-images of its changes in it, need room.
    if written("the start of a transaction", VTransactionStart()) then
        local changed = {}
        for m = 2, 40, 3 do
            assert(VReadSeekFirst("T", "N", m) and VFound("T"))
            t.Note = note(m, 3)
            if not written("a change in a transaction", VModify("T")) then break end
            changed[#changed + 1] = m
        end
        -- Cancelled, whether or not it had room: none of its changes stands.
        local cancelled = written("the cancel", VTransactionCancel())
        for _, m in ipairs(changed) do logged(cancelled and "cancelled" or "refused", m, 3) end
    end
    written("a reindexation", VIndex("T"))
    -- A new file filled by an import, which cannot all fit.
    local lines = {}
    for k = 1, 2000 do lines[k] = ('"import%d",%d,"%s"'):format(k, k, ("x"):rep(200)) end
    write_file("../import.txt", table.concat(lines, "\r\n"))
    describe("I", {{"Name", vItemText, Size = 40, KeyType = vDuplicatesKey}, {"K", vItemInteger4, KeyType = vUniqueKey},
                   {"Text", vItemText, Size = 250}})
    written("an import", VImportText("I", "../import.txt", "Name,K,Text", "", vImpCreation))
    -- A view and a query still read what the files hold.
    local count = 0
    if written("a view", VCreateView("V", "T", "*", "Name")) then
        ok(VReadFirst("V", "Name"))
        while not VOut("V") do count = count + 1; ok(VReadNext("V", "Name")) end
        equal(count, ok(VNbRec("T")), "the view")
    end
    if written("a query", VExecuteSQLQuery("Q", "SELECT N, Note FROM T ORDER BY N DESC")) then
        count = 0
        ok(VReadFirst("Q"))
        while not VOut("Q") do count = count + 1; ok(VReadNext("Q")) end
        equal(count, ok(VNbRec("T")), "the query")
    end
    free()
end)

-- In the next process, once there is room again: every acknowledged change is there, a refused one is whole or absent.
role("read after", function()
    describe_notes()
    local last, refused = {}, {}
    for line in io.lines("../changes.txt") do
        local kind, n, version = line:match("^(%a+) (%d+) (%d+)$")
        n, version = tonumber(n), tonumber(version)
        if kind == "done" then
            last[n] = version
        elseif kind == "refused" then
            refused[n] = refused[n] or {}
            refused[n][version] = true
        end
    end
    local t = File("T")
    local function expected(n, version) return version == 1 and note(n, 1) .. note(n, 2) or note(n, version) end
    for n, version in pairs(last) do
        ok(VReadSeekFirst("T", "N", n))
        assert(VFound("T"), "record " .. n .. " is lost")
        local found = t.Note
        if found ~= expected(n, version) then
            local whole = false
            for other in pairs(refused[n] or {}) do whole = whole or found == expected(n, other) end
            assert(whole, ("record %d: its note is neither version %d nor a refused one"):format(n, version))
        end
        equal(t.Name, "name" .. n)
    end
    -- A refused add is whole or absent.
    ok(VReadFirst("T", "N"))
    while not VOut("T") do
        local n = t.N
        assert(last[n] or (refused[n] and refused[n][0] and t.Note == note(n, 0)), "record " .. n .. " is foreign")
        ok(VReadNext("T", "N"))
    end
    equal(ok(VCheckIndex("T")), 0)
end)

for _, slack in ipairs {0, 3000, 20000, 150000} do
    case(("writes with %d bytes left on the disk fail with the write error and lose nothing acknowledged"):format(slack),
         function() on_small_disk("4m", {"write until full", slack}, {"read after"}) end)
end

return run()
