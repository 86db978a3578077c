-- check.lua MODE KIND REPORT ACTION FIRED [CALL FILE [growing]]: reopens the file after a writer was killed or saw a call fail, and compares
-- it with what the writer was told. Every change reported done is there; the change in flight is there whole or not
-- at all; the keys, the record order and the memos agree; a failed call was reported by the command that made it.
-- Prints what it found, and gives 1 for a fault.
local model = require "model"
local mode, kind, report_path, action, fired = arg[1], arg[2], arg[3], arg[4], tonumber(arg[5]) or 0
local fired_file = arg[7] or ""
local fired_growing, fired_bytes = false, nil
for i = 8, #arg do
    if arg[i] == "growing" then fired_growing = true end
    fired_bytes = arg[i]:match("^bytes=(.*)$") or fired_bytes
end

local faults = {}
local function fault(text, ...) faults[#faults + 1] = text:format(...) end

-- What the writer reported.
local done, begun, failed, closed, failures = {}, nil, nil, false, {}
for line in io.lines(report_path) do
    local word, k = line:match("^(%a+) (%d+)")
    if word == "begin" then begun = tonumber(k) end
    if word == "done" then done[#done + 1] = tonumber(k); begun = nil end
    if word == "failed" then
        failed = line
        if k then failures[k] = (failures[k] or 0) + 1 end
        -- Only one allocation fails: the change made again after it must succeed.
        if action == "memory" and failures[k] == 2 then fault("change %s failed again once memory was back: %s", k, line) end
    end
    if line == "closed" then closed = true end
end

-- The records that the files must hold, before the change in flight.
local expected = model.initial(kind)
for _, k in ipairs(done) do
    for n, record in pairs(model.change(kind, k)) do expected[n] = record or nil end
end

local t = model.describe(mode, kind)
local recovered = false
local linked = model.linked(kind)

-- A transaction that the writer left open is undone first, as the program that opens the files after it would.
local interrupted = VTransactionInterrupted()
if interrupted then
    local ok, why, number = VTransactionCancel()
    if not ok then fault("the interrupted transaction cannot be cancelled: %s (%s)", why, number) end
end

-- The records in the order of a key, or of the file without one: N -> {Name, Note}, and the count read.
local function scan(key)
    local found, count = {}, 0
    local ok, message, code
    if key then ok, message, code = VReadFirst("T", key) else ok, message, code = VReadFirst("T") end
    while not VOut("T") do
        if code and code ~= 0 then return nil, message, code end
        count = count + 1
        if found[t.N] then return nil, ("record %d read twice in the order of %s"):format(t.N, key or "the file") end
        found[t.N] = {Name = t.Name, Note = t.Note, Up = linked and t.Up or nil}
        if key then ok, message, code = VReadNext("T", key) else ok, message, code = VReadNext("T") end
    end
    if code and code ~= 0 and not ok then return nil, message, code end
    return found, count
end

local function scans()
    local orders = {}
    for _, key in ipairs {false, "N", "Name", linked and "Up" or nil} do
        local found, message, code = scan(key or nil)
        if not found then return nil, message, code end
        orders[#orders + 1] = found
    end
    return orders
end

local orders, message, code = scans()
if not orders then
    -- A change cut short leaves the index to be rebuilt: that is the engine's own recovery, and it must then read.
    recovered = true
    local ok, why, number = VIndex("T")
    if not ok then fault("reindexation after %s (%s) failed: %s (%s)", message, code, why, number) end
    orders, message, code = scans()
end

local function same(a, b)
    if (a == nil) ~= (b == nil) then return false end
    return a == nil or (a.Name == b.Name and a.Note == b.Note and a.Up == b.Up)
end

local function describe_record(record)
    if not record then return "none" end
    return ("%s, memo of %d bytes%s"):format(record.Name, #record.Note, record.Up and ", up " .. record.Up or "")
end

if not orders then
    fault("the file cannot be read: %s (%s)", message, code)
else
    local actual = orders[1]
    for index, order in ipairs(orders) do
        for n, record in pairs(order) do
            if not same(record, actual[n]) then fault("record %d differs between the orders (%d)", n, index) end
        end
        for n in pairs(actual) do
            if not order[n] then fault("record %d is missing from order %d", n, index) end
        end
    end
    -- Each record is as acknowledged, or as the change in flight made it whole.
    local flight = begun and model.change(kind, begun) or {}
    local seen = {}
    for n, record in pairs(actual) do seen[n] = true end
    for n in pairs(expected) do seen[n] = true end
    for n in pairs(flight) do seen[n] = true end
    local outcome = {}
    for n in pairs(seen) do
        local before, after = expected[n], flight[n]
        if same(actual[n], before) then
            outcome[n] = flight[n] ~= nil and "before" or "kept"
        elseif flight[n] ~= nil and same(actual[n], after or nil) then
            outcome[n] = "after"
        else
            fault("record %d is %s, expected %s", n, describe_record(actual[n]), describe_record(before))
        end
        -- A seek by the unique key finds what the scans found.
        if actual[n] then
            local found = VReadSeekFirst("T", "N", n)
            if not found or not same({Name = t.Name, Note = t.Note, Up = linked and t.Up or nil}, actual[n]) then
                fault("record %d is not found by its key", n)
            end
        end
    end
    -- The change in flight is one change: all of its records before it, or all after. A cascade outside a
    -- transaction is a change of each record that it reaches: a process killed on the way leaves some of them made,
    -- each whole, which only a transaction would undo; and a write of the data file that fails leaves the files as
    -- a kill would. Any other failure undoes them all.
    local as_killed = action == "kill" or ((action == "nospace" or action == "io") and fired_file:match("%.fic$"))
    local before, after = 0, 0
    for n in pairs(flight) do
        if outcome[n] == "before" then before = before + 1 end
        if outcome[n] == "after" then after = after + 1 end
    end
    if before > 0 and after > 0 and not (kind == "cascade" and as_killed) then
        fault("change %d is half made", begun)
    end
end

-- A call that failed must be reported by a command, unless the engine made up for it: a short write is finished; the
-- blocks of a memo that a change replaced or removed are freed once the change stands, so that a failure there
-- costs only their room; an index that finds no room to grow ahead of its blocks grows by the block alone; and a
-- process whose withdrawal of its announced locks fails (the 24 bytes at 216 of the header) leaves the count high,
-- which only keeps the readers on the system's test of each lock. Its announcement itself fails the lock that needed
-- it, which a command reports, or the opening for writing, which an automatic opening then makes for reading.
local made_up = fired_file:match("%.mmo$") or (action == "nospace" and fired_growing and fired_file:match("%.ndx$")) or
    fired_bytes == "216+24"
if fired > 0 and (action == "nospace" or action == "io") and not failed and not made_up then
    fault("call %d failed with %s and every command reported success", fired, action)
end
if action ~= "kill" and fired == 0 and not closed then fault("the writer stopped without a fault: %s", failed or "") end

VClose("T")
if #faults > 0 then
    print(("FAULT %s %s %s at %d: %s"):format(mode, kind, action, fired, table.concat(faults, "; ")))
    return 1
end
print(("ok %s %s %s at %d%s"):format(mode, kind, action, fired, recovered and " (reindexed)" or ""))
return 0
