-- Several contexts and processes on the same files.
require "support.cases"
require "support.files"

local function open_counters()
    assert(VMode(vModeMulti))
    return describe("Counter", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Count", vItemInteger4}})
end

role("count", function(first)
    local counter = open_counters()
    V.NbRetry = 10000
    for step = 1, 100 do
        assert(VReadSeekFirst("Counter", "Id", 1 + step % 2, vLockWrite))
        counter.Count = counter.Count + 1
        assert(VModify("Counter") and VUnlockRecNum("Counter"))
        assert(add("Counter", {Id = first + step}))
    end
end)

case("processes that count under locks lose no update", function()
    open_counters()
    assert(VCreation("Counter"))
    assert(add("Counter", {Id = 1}) and add("Counter", {Id = 2}))
    local processes = {}
    for number = 1, 4 do processes[number] = start("count", number * 1000) end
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
