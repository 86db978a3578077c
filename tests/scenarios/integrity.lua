-- The integrity rules of links: what they count, what they refuse, what they change in cascade, and what they undo.
require "support.cases"
require "support.files"

local child_items = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
                     {"Tag", vItemText, Size = 8}}

-- Parent.Code is the source of a link to Child.Code for each of `links`, a map from the child's name to the link's
-- properties beyond its ends.
local function family(links)
    describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}})
    for child, properties in pairs(links) do
        describe(child, child_items)
        local fields = {Name = "To" .. child, SourceFile = "Parent", SourceKey = "Code", LinkedFile = child,
                        LinkedKey = "Code", MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality,
                        MinLinkedCardinality = 0, MaxLinkedCardinality = 1}
        for key, value in pairs(properties) do fields[key] = value end
        assert(VDescribeLink(New("LinkDescription", fields)))
    end
end

local function create_family(links)
    family(links)
    assert(VCreation("Parent"))
    for child in pairs(links) do assert(VCreation(child)) end
end

local function codes(file) return column(file, "Code", file == "Parent" and "Code" or "Id") end

local function refused(pattern, done, message, code)
    equal({done, code}, {false, 70015})
    assert(message:find(pattern), message)
end

case("cardinalities count the record that is added and leave out the one that is deleted", function()
    create_family{Child = {MaxSourceCardinality = 2, MinLinkedCardinality = 1, DeletionRule = vIntegrityNone}}
    refused("linked record is missing", add("Child", {Code = 1}))
    assert(add("Parent", {Code = 1}))
    assert(add("Child", {Code = 1}) and add("Child", {Code = 1}))
    refused("cardinality %(0, 2%)", add("Child", {Code = 1}))
    equal(codes("Child"), {1, 1})
    assert(VReadSeekFirst("Parent", "Code", 1))
    refused("cannot be deleted", VDelete("Parent"))
    equal(VNbRec("Parent"), 1)
end)

case("a source that needs linked records keeps its last one", function()
    create_family{Child = {MinSourceCardinality = 1}}
    refused("cardinality %(1, %-1%)", add("Parent", {Code = 1}))
    assert(add("Child", {Code = 1}) and add("Child", {Code = 1}) and add("Parent", {Code = 1}))
    assert(VReadSeekFirst("Child", "Code", 1) and VDelete("Child"))
    assert(VReadSeekFirst("Child", "Code", 1))
    refused("cardinality %(1, %-1%)", VDelete("Child"))
    equal(codes("Child"), {1})
end)

case("rules refuse, cascade or give the default, and the option to ignore them leaves the cascades", function()
    create_family{Kept = {DeletionRule = vIntegrityForbidden, ModificationRule = vIntegrityForbidden},
                  Moved = {DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade},
                  Reset = {DeletionRule = vIntegrityDefaultValue, ModificationRule = vIntegrityDefaultValue}}
    for code = 1, 3 do
        assert(add("Parent", {Code = code}))
        for _, child in ipairs {"Kept", "Moved", "Reset"} do assert(add(child, {Code = code, Tag = child})) end
    end
    local p = File("Parent")
    assert(VReadSeekFirst("Parent", "Code", 1))
    p.Code = 4
    refused("cannot be changed", VModify("Parent"))
    refused("cannot be changed", VDelete("Parent"))
    equal({codes("Kept"), codes("Moved"), codes("Reset"), codes("Parent")}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}})

    assert(VReadSeekFirst("Parent", "Code", 1))
    p.Code = 4
    assert(VModify("Parent", VRecNum("Parent"), vIgnoreIntegrity))
    assert(VReadSeekFirst("Parent", "Code", 2) and VDelete("Parent", VRecNum("Parent"), vIgnoreIntegrity))
    equal({codes("Kept"), codes("Moved"), codes("Reset"), column("Parent", "Code", "Code")},
          {{1, 2, 3}, {4, 3}, {0, 0, 3}, {3, 4}})
    equal(column("Reset", "Tag", "Id"), {"Reset", "Reset", "Reset"})
end)

case("a table that refers to itself cascades the new value", function()
    describe("Node", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Up", vItemInteger4, KeyType = vDuplicatesKey}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "Tree", SourceFile = "Node", SourceKey = "Id", LinkedFile = "Node", LinkedKey = "Up",
        MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 0,
        MaxLinkedCardinality = 1, DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade})))
    assert(VCreation("Node"))
    for _, node in ipairs {{1, 0}, {2, 1}, {3, 1}, {4, 2}} do assert(add("Node", {Id = node[1], Up = node[2]})) end
    assert(VReadSeekFirst("Node", "Id", 1))
    File("Node").Id = 10
    assert(VModify("Node"))
    equal({column("Node", "Id", "Id"), column("Node", "Up", "Id")}, {{2, 3, 4, 10}, {10, 10, 2, 0}})
    assert(VReadSeekFirst("Node", "Id", 2) and VDelete("Node"))
    equal(column("Node", "Id", "Id"), {3, 10})

    -- In a circle, the cascade stops at the records that it has already reached.
    for _, node in ipairs {{5, 7}, {6, 5}, {7, 6}, {8, 5}} do assert(add("Node", {Id = node[1], Up = node[2]})) end
    assert(VReadSeekFirst("Node", "Id", 6) and VDelete("Node"))
    equal(column("Node", "Id", "Id"), {3, 10})
end)

case("a cascade that fails is undone record by record, and one that succeeds leaves no lock", function()
    create_family{Child = {DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade}}
    assert(add("Parent", {Code = 1}))
    for _, tag in ipairs {"a", "b", "c"} do assert(add("Child", {Code = 1, Tag = tag})) end
    assert(VClose("*"))
    local other = NewContext()
    other:run(function()
        family{Child = {DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade}}
        assert(VLockRecNum("Child", 3))
    end)
    V.NbRetry = 0

    local p = File("Parent")
    assert(VReadSeekFirst("Parent", "Code", 1))
    p.Code = 2
    local done, message, code = VModify("Parent")
    equal({done, code}, {false, 70100})
    assert(not message:find("could not be restored"), message)
    equal({codes("Child"), codes("Parent")}, {{1, 1, 1}, {1}})
    assert(VReadSeekFirst("Parent", "Code", 1))
    equal({VDelete("Parent")}, {false, message, code, 2})
    equal({codes("Child"), codes("Parent")}, {{1, 1, 1}, {1}})

    other:run(function() assert(VUnlockRecNum("Child", 3)) end)
    assert(VReadSeekFirst("Parent", "Code", 1))
    p.Code = 2
    assert(VModify("Parent"))
    equal(codes("Child"), {2, 2, 2})
    other:run(function()
        for record = 1, 3 do assert(VReadLock("Child", record) and VUnlockRecNum("Child", record)) end
    end)
    assert(VReadSeekFirst("Parent", "Code", 2) and VDelete("Parent"))
    equal({VNbRec("Child"), VNbRec("Parent")}, {0, 0})
    local deleted = {vStateDel, vStateDel, vStateDel}
    equal(awaited(function() return {VState("Child", 1), VState("Child", 2), VState("Child", 3)} end, deleted), deleted)
    other:close()
end)

-- Each linked record is locked as the cascade reaches it; the one that refuses is not yet in the cascade's journal.
-- Grand refers to Child by the item that the change of Parent reaches: Id for a delete or a cross; for a modify, Code,
-- which then has to be a unique key of Child, so that Parent has one child.
for _, road in ipairs {
    {"a delete", "Id", 2, function() return VDelete("Parent") end},
    {"a cross", "Id", 2, function() return VCross("Parent") end},
    {"a modify", "Code", 1, function()
        File("Parent").Code = 2
        return VModify("Parent")
    end},
} do
    local kind, key, children, change = table.unpack(road)
    case(kind .. " refused further down gives back the lock of every record that its cascade reached", function()
        assert(VMode(vModeMulti))
        local function files()
            describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey}})
            describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey},
                               {"Code", vItemInteger4, KeyType = key == "Code" and vUniqueKey or vDuplicatesKey}})
            describe("Grand", {{"Id", vItemIdAuto, KeyType = vUniqueKey},
                               {"Up", key == "Id" and vItemInteger8 or vItemInteger4, KeyType = vDuplicatesKey}})
            local function link(name, source, source_key, linked, linked_key, rule)
                assert(VDescribeLink(New("LinkDescription", {
                    Name = name, SourceFile = source, SourceKey = source_key, LinkedFile = linked, LinkedKey = linked_key,
                    MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 0,
                    MaxLinkedCardinality = 1, DeletionRule = rule, ModificationRule = rule})))
            end
            link("ToChild", "Parent", "Code", "Child", "Code", vIntegrityCascade)
            link("ToGrand", "Child", key, "Grand", "Up", vIntegrityForbidden)
        end
        files()
        assert(VCreation("Parent") and VCreation("Child") and VCreation("Grand"))
        assert(add("Parent", {Code = 1}))
        for _ = 1, children do assert(add("Child", {Code = 1})) end
        -- Grand holds to the last child.
        assert(add("Grand", {Up = key == "Id" and children or 1}))
        local other = NewContext()
        other:run(files)
        V.NbRetry = 0

        assert(VReadSeekFirst("Parent", "Code", 1))
        refused("records of <Grand.Up> are linked to it", change())
        local ones, free = {}, {}
        for record = 1, children do ones[record], free[record] = 1, true end
        equal({codes("Parent"), codes("Child")}, {{1}, ones})
        equal(other:run(function()
            local unlocked = {}
            for record = 1, children do
                unlocked[record] = VReadLock("Child", record) and VUnlockRecNum("Child", record)
            end
            return unlocked
        end), free)
        other:close()
    end)
end

case("crossing a source out crosses its linked records out and leaves them unlocked", function()
    local rules = {Child = {DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade}}
    create_family(rules)
    assert(add("Parent", {Code = 1}) and add("Child", {Code = 1}) and add("Child", {Code = 1}))
    local other = NewContext()
    other:run(function() family(rules) end)
    assert(VReadSeekFirst("Parent", "Code", 1) and VCross("Parent"))
    local crossed = {vStateCrossed, vStateCrossed, vStateCrossed}
    equal(awaited(function() return {VState("Child", 1), VState("Child", 2), VState("Parent", 1)} end, crossed), crossed)
    equal(other:run(function()
        return {VLockRecNum("Child", 1) and VUnlockRecNum("Child", 1), VLockRecNum("Child", 2)}
    end), {true, true})
    other:close()
end)

case("inside a transaction the records that a cascade changed stay locked until it ends", function()
    local rules = {Child = {DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade}}
    create_family(rules)
    assert(add("Parent", {Code = 1}) and add("Child", {Code = 1}) and add("Child", {Code = 1}))
    local other = NewContext()
    other:run(function() family(rules) end)
    local function free_in_other()
        return other:run(function()
            local free = {}
            for record = 1, 2 do free[record] = VLockRecNum("Child", record) and VUnlockRecNum("Child", record) end
            return free
        end)
    end
    V.NbRetry = 0
    assert(VTransactionStart())
    assert(VReadSeekFirst("Parent", "Code", 1))
    File("Parent").Code = 2
    assert(VModify("Parent"))
    equal(free_in_other(), {false, false})
    assert(VTransactionEnd())
    equal({free_in_other(), codes("Child")}, {{true, true}, {2, 2}})
    other:close()
end)

-- The files of a process are shared by its contexts, and are first opened by one that knows no link between them.
case("a context checks the links that it knows on files that another context opened without them", function()
    local other = NewContext()
    other:run(function()
        family{}
        describe("Child", child_items)
        assert(VCreation("Parent") and VCreation("Child"))
        assert(add("Parent", {Code = 1}) and add("Child", {Code = 1}))
    end)
    family{Child = {MinLinkedCardinality = 1, DeletionRule = vIntegrityForbidden}}
    refused("linked record is missing", add("Child", {Code = 2}))
    assert(VReadSeekFirst("Parent", "Code", 1))
    refused("cannot be changed", VDelete("Parent"))
    equal({codes("Parent"), codes("Child")}, {{1}, {1}})
    other:close()
end)

-- On a server, a thread's context there is a copy of its parent's, which knows the files and links that the parent
-- described even where neither of them has opened the files yet.
case("a thread checks the links that its parent described, whoever holds the files", function()
    assert(VMode(vModeMulti))
    local links = {Child = {MinLinkedCardinality = 1, DeletionRule = vIntegrityForbidden}}
    local setup = NewContext()
    setup:run(function()
        create_family(links)
        assert(add("Parent", {Code = 1}) and add("Parent", {Code = 2}) and add("Parent", {Code = 3}))
        assert(add("Child", {Code = 1}))
    end)
    setup:close()
    -- Each thread adds a child of a parent, then an orphan, and deletes a parent with a child, then one without.
    local function changes(code)
        local results = {}
        local function try(done, _, error) results[#results + 1] = done or error end
        local function delete(parent)
            assert(VReadSeekFirst("Parent", "Code", parent))
            return VDelete("Parent")
        end
        try(add("Child", {Code = code}))
        try(add("Child", {Code = 90 + code}))
        try(delete(code))
        try(add("Parent", {Code = 10 + code}))
        try(delete(10 + code))
        return results
    end
    local expected = {true, 70015, 70015, true, true}
    family(links)
    equal(Thread(changes, 1):join(), expected, "with the files only described")
    local other = NewContext()
    other:run(function()
        family(links)
        assert(add("Child", {Code = 3}))
    end)
    equal(Thread(changes, 2):join(), expected, "while another context holds them")
    equal({codes("Parent"), codes("Child")}, {{1, 2, 3}, {1, 1, 3, 2}})
    other:close()
end)

-- A process that adds a child checks its parent while it changes the children, and one that deletes a parent checks
-- its children while it changes the parents: each waits for what the other holds, and one must give way.
role("refuse", function(kind)
    assert(VMode(vModeMulti))
    family{Child = {MinLinkedCardinality = 1, DeletionRule = vIntegrityForbidden}}
    local p, c = File("Parent"), File("Child")
    while not io.open("go") do Sleep(1) end
    for step = 1, 300 do
        local done, _, code
        if kind == "add" then
            assert(VReset("Child"))
            c.Code = 99
            done, _, code = VAdd("Child")
        else
            assert(VReadSeekFirst("Parent", "Code", 1 + step % 3))
            done, _, code = VDelete("Parent")
        end
        if done or (code ~= 70015 and code ~= 70100) then error(("step %d of %s: %s"):format(step, kind, code)) end
        local progress <close> = assert(io.open(kind, "w"))
        progress:write(step)
    end
end)

case("processes whose changes check each other's file give way instead of waiting for ever", function()
    assert(VMode(vModeMulti))
    create_family{Child = {MinLinkedCardinality = 1, DeletionRule = vIntegrityForbidden}}
    for code = 1, 3 do assert(add("Parent", {Code = code}) and add("Child", {Code = code})) end
    assert(VClose("*"))
    local adder, adder_pid = start("refuse", "add")
    local deleter, deleter_pid = start("refuse", "delete")
    assert(io.open("go", "w")):close()
    -- Each needs a few seconds alone; two that waited for each other would stall for a minute.
    local function steps(kind)
        local progress = io.open(kind)
        local step = progress and tonumber(progress:read("a")) or 0
        if progress then progress:close() end
        return step
    end
    local deadline = os.time() + 30
    while (steps("add") < 300 or steps("delete") < 300) and os.time() < deadline do Sleep(50) end
    if os.time() >= deadline then os.execute(("kill %d %d"):format(adder_pid, deleter_pid)) end
    equal({steps("add"), steps("delete")}, {300, 300})
    assert(adder:close() and deleter:close())
    equal({codes("Parent"), codes("Child")}, {{1, 2, 3}, {1, 2, 3}})
end)

return run()
