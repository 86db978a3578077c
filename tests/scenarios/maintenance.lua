-- The check of a file's indexes against its records, and the statistics of its keys.
require "support.cases"
require "support.files"

local function count_by_browsing(name, key)
    local seen = 0
    ok(VReadFirst(name, key))
    while not VOut(name) do seen = seen + 1; ok(VReadNext(name, key)) end
    return seen
end

case("the check finds the record that VWrite left out of the keys, and a rebuild mends it", function()
    local t = create("T", {{"Name", vItemText, Size = 10, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    for n, name in ipairs {"pear", "apple", "pear", "fig"} do assert(add("T", {Name = name, N = n})) end
    equal(ok(VCheckIndex("T")), 0)

    assert(VReset("T"))
    t.Name, t.N = "zed", 5
    assert(VWrite("T", 5))
    equal(ok(VCheckIndex("T")), 1)
    assert(#tostring(V.Comment) > 0, "the check names what it found")
    equal(count_by_browsing("T", "Name"), 4)

    assert(VIndex("T"))
    equal(ok(VCheckIndex("T")), 0)
    equal(count_by_browsing("T", "Name"), 5)
    assert(VStatCalculate("T"))
    equal(ok(VStatNbRec("T", "Name")), count_by_browsing("T", "Name"))
    equal(ok(VStatNbDuplicates("T", "Name")), 1)
end)

return run()
