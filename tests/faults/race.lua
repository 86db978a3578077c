-- race.lua PHASE ...: the program of the race harness, on two linked files that many workers change at once.
--
--     setup REPORTS                               creates the files
--     work FIRST THREADS SECONDS SEED REPORTS     runs THREADS workers from number FIRST (one in this thread, the
--                                                 others on threads of the program, each with a copy of the context)
--     check WORKERS REPORTS                       compares the files with what the workers reported
--
-- Parent records hold counters, which workers increment under a record lock, and balances, between which they transfer
-- inside transactions. Each transfer also adds a child on each side, so that a parent's balance is always its first
-- balance plus the amounts of its children. A child needs its parent, which cannot be deleted while it has one. Workers
-- also read views of both files while the others write, seek and browse the parents without a lock, try what the
-- integrity rule must refuse, and the first worker reindexes now and then. A worker also holds a parent under a
-- read-and-write lock for a while, named apart from its count, which no other may read. Every wait is bounded: one that lasts longer than `patience` seconds is reported as a
-- deadlock.
--
-- Each worker writes REPORTS/NUMBER: its process ("pid P"), and at its end what it did ("done increments ...
-- transfers T"), or the fault that stopped it ("fault ..."). With VX_RACE_SERVER set to HOST:PORT, the files are in
-- the database "races" of that server.
local phase = arg[1]

local parents = 8
local first_balance = 1000
local patience = tonumber(os.getenv("VX_RACE_PATIENCE") or "") or 60
-- The errors that a worker waits out: a record or a file held by another, and another's reindexation.
local busy = {[70100] = true, [70720] = true}

local function attach()
    local server = os.getenv("VX_RACE_SERVER")
    if not server or server == "" then return end
    assert(VDescribeConnection("Srv", os.getenv("VX_RACE_USER"), os.getenv("VX_RACE_PASSWORD"), server, "races",
                               vAccessVXClientServer, vOReadWrite, ""))
    assert(VChangeConnection("*", "Srv"))
end

local function describe(name, items)
    local file = New("FileDescription", {Name = name})
    for _, item in ipairs(items) do assert(VDescribeItem(file, New("ItemDescription", item))) end
    assert(VDescribeFile(file))
    return File(name)
end

local function open_files()
    assert(VMode(vModeMulti))
    attach()
    local p = describe("Parent", {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
                                  {Name = "Count", Type = vItemInteger4},
                                  {Name = "Balance", Type = vItemInteger4},
                                  {Name = "Name", Type = vItemText, Size = 12, KeyType = vDuplicatesKey}})
    local c = describe("Child", {{Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
                                 {Name = "Code", Type = vItemInteger4, KeyType = vDuplicatesKey},
                                 {Name = "Amount", Type = vItemInteger4},
                                 {Name = "Tag", Type = vItemText, Size = 12, KeyType = vDuplicatesKey},
                                 {Name = "Note", Type = vItemTextMemo}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "Owns", SourceFile = "Parent", SourceKey = "Code", LinkedFile = "Child", LinkedKey = "Code",
        MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
        MaxLinkedCardinality = 1, DeletionRule = vIntegrityForbidden, ModificationRule = vIntegrityForbidden})))
    return p, c
end

local function report_file(folder, number, mode)
    local file = assert(io.open(("%s/%d"):format(folder, number), mode))
    file:setvbuf("line")
    return file
end

local function pid()
    local stat <close> = assert(io.open("/proc/self/stat"))
    return stat:read("n")
end

-- A worker's failure: the text, with the command's message and code.
local function failure(what, message, code)
    error({fault = ("%s: %s (%s)"):format(what, tostring(message):gsub("%s+", " "), tostring(code))}, 0)
end

-- Runs `command` until it succeeds, waiting out the busy errors for at most `patience` seconds. Returns its result,
-- or false with the message and code of an error that `accepted` lists, or false when it fails without an error and
-- `quiet` is set (a read past the end).
local function persist(what, command, accepted, quiet)
    local since = os.time()
    while true do
        local result, message, code = command()
        if result then return result end
        if quiet and not code then return false end
        if accepted and accepted[code] then return false, message, code end
        if not busy[code] then failure(what, message, code) end
        if os.time() - since > patience then failure(what .. ": waited more than " .. patience .. " s, a deadlock", message, code) end
        Sleep(math.random(0, 2))
    end
end

local function work(number, seconds, seed, folder)
    local report = report_file(folder, number, "a")
    local p, c = File("Parent"), File("Child")
    V.NbRetry = 1
    math.randomseed(seed * 1000 + number)
    local tag = "w" .. number
    local increments, transfers, cancelled, views, reads, refusals, reindexations, holds = {}, 0, 0, 0, 0, 0, 0, 0
    for code = 1, parents do increments[code] = 0 end

    local function seek(code, what)
        persist(what, function()
            local found, message, code_ = VReadSeekFirst("Parent", "Code", code, vLockWrite)
            if not found and not code_ then failure(what .. ": parent " .. code .. " not found", message, code_) end
            return found, message, code_
        end)
    end

    local function increment()
        local code = math.random(parents)
        seek(code, "increment of " .. code)
        local count = p.Count
        p.Count, p.Name = count + 1, "n" .. (count + 1) % 37
        persist("modification of counter " .. code, function() return VModify("Parent") end)
        persist("unlock of counter " .. code, function() return VUnlockRecNum("Parent") end)
        increments[code] = increments[code] + 1
    end

    local function add_child(code, amount)
        assert(VReset("Child"))
        c.Code, c.Amount, c.Tag, c.Note = code, amount, tag, ("%s moved %d "):format(tag, amount):rep(math.random(1, 60))
        persist("add of a child of " .. code, function() return VAdd("Child") end)
    end

    -- A lock refused inside a transaction cancels it, which frees what it holds; the transfer then starts again.
    local function transfer()
        local from, to = math.random(parents), math.random(parents - 1)
        if to >= from then to = to + 1 end
        local amount = math.random(1, 50)
        local since = os.time()
        while true do
            persist("start of a transaction", function() return VTransactionStart() end)
            local refused
            -- In the order of the codes, so that two transfers do not hold each other's first record.
            for _, side in ipairs(from < to and {{from, -amount}, {to, amount}} or {{to, amount}, {from, -amount}}) do
                local found, message, code = VReadSeekFirst("Parent", "Code", side[1], vLockWrite)
                if not found then
                    if not busy[code] then failure("transfer: lock of " .. side[1], message, code) end
                    refused = {message, code}
                    break
                end
                p.Balance = p.Balance + side[2]
                persist("transfer: modification of " .. side[1], function() return VModify("Parent") end)
            end
            if not refused then
                add_child(from, -amount)
                add_child(to, amount)
                if math.random(5) == 1 then
                    persist("cancel of a transfer", function() return VTransactionCancel() end)
                    cancelled = cancelled + 1
                else
                    persist("end of a transfer", function() return VTransactionEnd() end)
                    transfers = transfers + 1
                end
                VUnlockRecNum("Parent")
                return
            end
            persist("cancel of a refused transfer", function() return VTransactionCancel() end)
            VUnlockRecNum("Parent")
            if os.time() - since > patience then
                failure("transfer: waited more than " .. patience .. " s, a deadlock", refused[1], refused[2])
            end
            Sleep(math.random(0, 3))
        end
    end

    -- A view of the parents has each of them once, and a view of the children only children of known parents. A read
    -- that meets another's lock or reindexation reports the error of the view's fill, which then stops: such a view
    -- holds only what it had read, and is made again. A server fills it whole, past a record held under a
    -- read-and-write lock, and reports that it could not read them all.
    local function view()
        local name = "V" .. number
        local file, items = table.unpack(math.random(2) == 1 and {"Parent", "Code,Balance,Count"} or {"Child", "Id,Code,Amount"})
        local since = os.time()
        while true do
            persist("creation of a view of " .. file, function() return VCreateView(name, file, items) end)
            local v = File(name)
            local seen, count = {}, 0
            local read, message, code = VReadFirst(name)
            while read do
                -- The end of what the fill gave may be where it met an error, which the test of the end then reports.
                local out, failure_message, failure_code = VOut(name)
                if failure_code then read, message, code = false, failure_message, failure_code end
                if out or failure_code then break end
                count = count + 1
                local value = v.Code
                if type(value) ~= "number" or value < 1 or value > parents then failure("view of " .. file, "code " .. tostring(value), 0) end
                if file == "Parent" then
                    if seen[value] then failure("view of the parents", "parent " .. value .. " twice", 0) end
                    seen[value] = true
                end
                read, message, code = VReadNext(name)
            end
            if not read and code and not busy[code] and code ~= 71910 then
                failure("read of a view of " .. file, message, code)
            end
            persist("deletion of a view", function() return VDeleteView(name) end)
            if read or not code then
                if file == "Parent" and count ~= parents then failure("view of the parents", count .. " records", 0) end
                views = views + 1
                return
            end
            if os.time() - since > patience then
                failure("view of " .. file .. ": waited more than " .. patience .. " s, a deadlock", message, code)
            end
            Sleep(math.random(0, 2))
        end
    end

    -- A seek and a browse along the code that ask for no lock, beside the others' changes: each parent is found, the
    -- browse meets each once and in order, and every record read is whole, its name the one its count was given with.
    -- A read that meets another's lock or reindexation reports it, and is made again.
    local function read()
        local function check_whole(what)
            if p.Name ~= "n" .. p.Count % 37 then
                failure(what, ("parent %d read with count %d and name %s"):format(p.Code, p.Count, p.Name), 0)
            end
        end
        local code = math.random(parents)
        persist("seek of " .. code .. " without a lock", function()
            local found, message, code_ = VReadSeekFirst("Parent", "Code", code)
            if not found and not code_ then failure("seek of " .. code .. " without a lock: not found", message, code_) end
            return found, message, code_
        end)
        if p.Code ~= code then failure("seek of " .. code .. " without a lock", "parent " .. p.Code .. " read", 0) end
        check_whole("seek of " .. code .. " without a lock")
        local since = os.time()
        while true do
            local expected = 1
            local found, message, code_ = VReadFirst("Parent", "Code")
            while found and not VOut("Parent") do
                if p.Code ~= expected then
                    failure("browse of the parents", ("parent %d where %d was due"):format(p.Code, expected), 0)
                end
                check_whole("browse of the parents")
                expected = expected + 1
                found, message, code_ = VReadNext("Parent", "Code")
            end
            if found or not code_ then
                if expected ~= parents + 1 then failure("browse of the parents", (expected - 1) .. " records", 0) end
                reads = reads + 1
                return
            end
            if not busy[code_] then failure("browse of the parents", message, code_) end
            if os.time() - since > patience then
                failure("browse of the parents: waited more than " .. patience .. " s, a deadlock", message, code_)
            end
            Sleep(math.random(0, 2))
        end
    end

    -- A parent under a read-and-write lock bears a name that does not go with its count, until it is put back just
    -- before the lock goes: a read of another worker, which the lock refuses, would find the record not whole.
    local function hold()
        local code = math.random(parents)
        persist("read-and-write lock of " .. code, function()
            local found, message, code_ = VReadSeekFirst("Parent", "Code", code, vLockReadWrite)
            if not found and not code_ then failure("read-and-write lock of " .. code .. ": not found", message, code_) end
            return found, message, code_
        end)
        local name = p.Name
        p.Name = "held"
        persist("modification of held parent " .. code, function() return VModify("Parent") end)
        Sleep(math.random(0, 3))
        p.Name = name
        persist("modification of held parent " .. code .. " back", function() return VModify("Parent") end)
        persist("unlock of held parent " .. code, function() return VUnlockRecNum("Parent") end)
        holds = holds + 1
    end

    -- A child without a parent, and a parent that has children, are refused.
    local function refuse()
        assert(VReset("Child"))
        c.Code, c.Amount, c.Tag = parents + 1, 1, tag
        local added, message, code = persist("add of an orphan", function() return VAdd("Child") end, {[70015] = true})
        if added then failure("an orphan child was added", message, code) end
        local parent = math.random(parents)
        seek(parent, "lock of a parent to delete")
        local deleted
        deleted, message, code = persist("deletion of parent " .. parent, function() return VDelete("Parent") end,
                                         {[70015] = true})
        VUnlockRecNum("Parent")
        if deleted then failure("parent " .. parent .. " was deleted with its children", message, code) end
        refusals = refusals + 1
    end

    local function reindex()
        local file = math.random(2) == 1 and "Parent" or "Child"
        persist("reindexation of " .. file, function() return VIndex(file) end)
        reindexations = reindexations + 1
    end

    -- The operations and their weights; VX_RACE_OPERATIONS may keep only some of them, to narrow a fault down.
    local operations = {{increment, 45, "increment"}, {transfer, 35, "transfer"}, {view, 12, "view"},
                        {read, 12, "read"}, {refuse, 6, "refuse"}, {hold, 8, "hold"},
                        {reindex, number == 1 and 2 or 0, "reindex"}}
    local kept = os.getenv("VX_RACE_OPERATIONS")
    if kept == "" then kept = nil end
    local weights = 0
    for _, operation in ipairs(operations) do
        if kept and not (" " .. kept .. " "):find(" " .. operation[3] .. " ", 1, true) then operation[2] = 0 end
        weights = weights + operation[2]
    end
    local done, why = pcall(function()
        local deadline = os.time() + seconds
        while weights > 0 and os.time() < deadline do
            local draw = math.random(weights)
            for _, operation in ipairs(operations) do
                draw = draw - operation[2]
                if draw <= 0 then
                    operation[1]()
                    break
                end
            end
        end
    end)
    if not done then
        report:write("fault ", type(why) == "table" and why.fault or tostring(why), "\n")
        return
    end
    report:write(("done increments %s transfers %d cancelled %d views %d reads %d refusals %d reindexations %d holds %d\n")
        :format(table.concat(increments, ","), transfers, cancelled, views, reads, refusals, reindexations, holds))
end

if phase == "setup" then
    local p, c = open_files()
    assert(VCreation("Parent"))
    assert(VCreation("Child"))
    for code = 1, parents do
        assert(VReset("Parent"))
        p.Code, p.Count, p.Balance, p.Name = code, 0, first_balance, "n0"
        assert(VAdd("Parent"))
        -- Its first child keeps it from being deleted.
        assert(VReset("Child"))
        c.Code, c.Amount, c.Tag, c.Note = code, 0, "setup", "first"
        assert(VAdd("Child"))
    end
    assert(VClose("*"))
    return 0
end

if phase == "work" then
    local first, threads, seconds, seed, folder = tonumber(arg[2]), tonumber(arg[3]), tonumber(arg[4]),
                                                  tonumber(arg[5]), arg[6]
    for number = first, first + threads - 1 do report_file(folder, number, "w"):write("pid ", pid(), "\n") end
    -- The threads copy this context, with its files described and its connection made.
    open_files()
    local others = {}
    for number = first + 1, first + threads - 1 do others[#others + 1] = Thread(work, number, seconds, seed, folder) end
    work(first, seconds, seed, folder)
    for _, thread in ipairs(others) do thread:join() end
    return 0
end

assert(phase == "check", "unknown phase " .. tostring(phase))
local workers, folder = tonumber(arg[2]), arg[3]
local faults = {}
local function fault(text, ...) faults[#faults + 1] = text:format(...) end

-- What the workers did.
local increments, transfers, incomplete = {}, {}, false
local totals = {transfers = 0, cancelled = 0, views = 0, reads = 0, refusals = 0, reindexations = 0, holds = 0}
for code = 1, parents do increments[code] = 0 end
for number = 1, workers do
    local ended = false
    for line in io.lines(("%s/%d"):format(folder, number)) do
        local counts, moved = line:match("^done increments ([%d,]+) transfers (%d+)")
        if counts then
            ended = true
            local code = 0
            for count in counts:gmatch("%d+") do
                code = code + 1
                increments[code] = increments[code] + tonumber(count)
            end
            transfers["w" .. number] = tonumber(moved)
            for word, count in line:gmatch("(%a+) (%d+)") do
                if totals[word] then totals[word] = totals[word] + tonumber(count) end
            end
        elseif line:match("^fault") then
            ended, incomplete = true, true
            fault("worker %d: %s", number, line)
        end
    end
    if not ended then
        incomplete = true
        fault("worker %d did not end", number)
    end
end

local p, c = open_files()

-- The records in the order of the file and of each key, checked for that order: identity -> values.
local function scan(file, identity, keys, values)
    local orders = {}
    for _, key in ipairs {false, table.unpack(keys)} do
        local found, count, last = {}, 0, nil
        local record = File(file)
        local ok, message, code
        if key then ok, message, code = VReadFirst(file, key) else ok, message, code = VReadFirst(file) end
        while not VOut(file) do
            if code and code ~= 0 then
                fault("%s in the order of %s: %s (%s)", file, key or "the file", message, code)
                break
            end
            count = count + 1
            local id = record[identity]
            if found[id] then fault("%s %s read twice in the order of %s", file, id, key or "the file") end
            local row = {}
            for _, item in ipairs(values) do row[item] = record[item] end
            found[id] = row
            if key and last ~= nil and record[key] < last then
                fault("%s is out of the order of %s at %s", file, key, id)
            end
            if key then last = record[key] end
            if key then ok, message, code = VReadNext(file, key) else ok, message, code = VReadNext(file) end
        end
        orders[#orders + 1] = found
    end
    local records = orders[1]
    for index = 2, #orders do
        for id, row in pairs(orders[index]) do
            if not records[id] then fault("%s %s is only in the index %s", file, id, keys[index - 1])
            else
                for item, value in pairs(row) do
                    if records[id][item] ~= value then fault("%s %s differs in the index %s", file, id, keys[index - 1]) end
                end
            end
        end
        for id in pairs(records) do
            if not orders[index][id] then fault("%s %s is missing from the index %s", file, id, keys[index - 1]) end
        end
    end
    local count = 0
    for id in pairs(records) do
        count = count + 1
        if not VReadSeekFirst(file, identity, id) then fault("%s %s is not found by its key", file, id) end
    end
    if VNbRec(file) ~= count then fault("%s counts %d records, and %d are read", file, VNbRec(file), count) end
    local checked = VCheckIndex(file)
    if checked ~= 0 then fault("the index check of %s gives %s", file, tostring(checked)) end
    return records
end

local parent_rows = scan("Parent", "Code", {"Code", "Name"}, {"Count", "Balance", "Name"})
local child_rows = scan("Child", "Id", {"Id", "Code", "Tag"}, {"Code", "Amount", "Tag", "Note"})

local moved, tags, total, number_of_parents = {}, {}, 0, 0
for id, row in pairs(child_rows) do
    if not parent_rows[row.Code] then fault("child %d has no parent %s", id, row.Code) end
    moved[row.Code] = (moved[row.Code] or 0) + row.Amount
    tags[row.Tag] = (tags[row.Tag] or 0) + 1
end
for code, row in pairs(parent_rows) do
    number_of_parents = number_of_parents + 1
    total = total + row.Balance
    -- What a worker that stopped short did is not known.
    if not incomplete and row.Count ~= increments[code] then
        fault("parent %d counts %d, and %d increments were made: an update was lost", code, row.Count, increments[code])
    end
    if row.Balance ~= first_balance + (moved[code] or 0) then
        fault("parent %d has a balance of %d, and its children moved %d", code, row.Balance, moved[code] or 0)
    end
    if row.Name ~= "n" .. row.Count % 37 then fault("parent %d is named %s for a count of %d", code, row.Name, row.Count) end
end
if number_of_parents ~= parents then fault("%d parents instead of %d", number_of_parents, parents) end
if total ~= parents * first_balance then fault("the balances sum to %d instead of %d", total, parents * first_balance) end
if (tags.setup or 0) ~= parents then fault("%d first children instead of %d", tags.setup or 0, parents) end
for tag, count in pairs(transfers) do
    if not incomplete and (tags[tag] or 0) ~= 2 * count then fault("%s made %d transfers, and has %d children", tag, count, tags[tag] or 0) end
end
VClose("*")

if #faults > 0 then
    for _, text in ipairs(faults) do print("FAULT " .. text) end
    return 1
end
local children = 0
for _ in pairs(child_rows) do children = children + 1 end
local made = 0
for _, count in ipairs(increments) do made = made + count end
print(("ok: %d workers, %d increments, %d transfers, %d cancelled, %d views, %d reads, %d refusals, %d reindexations, %d holds, %d children")
    :format(workers, made, totals.transfers, totals.cancelled, totals.views, totals.reads, totals.refusals,
            totals.reindexations, totals.holds, children))
return 0
