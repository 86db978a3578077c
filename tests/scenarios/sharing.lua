-- Several contexts and processes on the same files.
require "support.cases"
require "support.files"

local function open_counters()
    assert(VMode(vModeMulti))
    return describe("Counter", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Count", vItemInteger4}})
end

-- With a single try, a record that another process holds is refused at once, and the step is tried again.
local function persist(command)
    while true do
        local result, message, code = command()
        if result then return end
        if code ~= 70100 then error(("%s (error %s)"):format(message, code)) end
    end
end

role("count", function(first)
    local counter = open_counters()
    V.NbRetry = 1
    while not io.open("go") do end
    for step = 1, 100 do
        persist(function() return VReadSeekFirst("Counter", "Id", 1 + step % 2, vLockWrite) end)
        local count = counter.Count
        for _ = 1, 100000 do end -- long enough for the others to meet the lock
        counter.Count = count + 1
        assert(VModify("Counter") and VUnlockRecNum("Counter"))
        persist(function() return add("Counter", {Id = first + step}) end)
    end
end)

case("processes that count under locks lose no update", function()
    open_counters()
    assert(VCreation("Counter"))
    assert(add("Counter", {Id = 1}) and add("Counter", {Id = 2}))
    local processes = {}
    for number = 1, 4 do processes[number] = start("count", number * 1000) end
    assert(io.open("go", "w")):close()
    for _, process in ipairs(processes) do assert(process:close()) end
    local counts = column("Counter", "Count", "Id")
    equal({counts[1], counts[2], #counts, VNbRec("Counter")}, {200, 200, 402, 402})
    equal(ok(VCheckIndex("Counter")), 0)
end)

case("a lock and a lost race are reported to the other context", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    assert(add("Counter", {Id = 1}))
    local other = NewContext()
    other:run(open_counters)

    assert(VRead("Counter", 1, vLockWrite))
    other:run(function()
        assert(VRead("Counter", 1))
        counter.Count = 5
        fails(70100, VModify("Counter"))
    end)
    counter.Count = 7
    assert(VModify("Counter") and VUnlockRecNum("Counter"))
    other:run(function() fails(70700, VModify("Counter")) end)
    equal(column("Counter", "Count"), {7})
end)

return run()
