-- Changes to linked files, against a model of what they should hold.
require "support.cases"
require "support.files"

-- Parent -Has-> Child -Holds-> Grand. Has follows the rule under test; Holds forbids every change that would orphan a
-- Grand. Parents carry a memo and a full-text index, children a unique text key and a memo.
local function describe_shop(rule)
    local parent = New("FileDescription", {Name = "Parent"})
    for _, item in ipairs {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Kind", Type = vItemText, Size = 8, KeyType = vDuplicatesKey},
                           {Name = "Note", Type = vItemTextMemo}} do
        assert(VDescribeItem(parent, New("ItemDescription", item)))
    end
    assert(VDescribeFullTextIndex(parent, New("FullTextIndex", {Name = "Words", Items = "Kind+Note", MinimumLength = 3})))
    assert(VDescribeFile(parent))
    describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
                       {"Tag", vItemText, Size = 6, KeyType = vUniqueKey}, {"Remark", vItemTextMemo}})
    describe("Grand", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Owner", vItemInteger8, KeyType = vDuplicatesKey}})
    local function link(name, source, key, linked, linked_key, how)
        assert(VDescribeLink(New("LinkDescription", {
            Name = name, SourceFile = source, SourceKey = key, LinkedFile = linked, LinkedKey = linked_key,
            MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
            MaxLinkedCardinality = 1, DeletionRule = how, ModificationRule = how})))
    end
    link("Has", "Parent", "Code", "Child", "Code", rule)
    link("Holds", "Child", "Id", "Grand", "Owner", vIntegrityForbidden)
end

-- The entries "WORD:record" of the only full-text index, from the leaves of its tree.
local function words_in_file()
    local file <close> = assert(io.open(data_path("parent.ftx"), "rb"))
    local bytes, found = file:read("a"), {}
    for at = 4097, #bytes - 4095, 4096 do
        local place, count, level = string.unpack("<I4I2B", bytes, at + 8)
        if bytes:sub(at, at + 3) ~= "FREE" and place == at // 4096 and level == 0 then
            for entry = at + 36, at + 36 + 76 * (count - 1), 76 do
                local word, number = string.unpack("<c64I4", bytes, entry)
                found[word:gsub("%z+$", "") .. ":" .. number] = true
            end
        end
    end
    return found
end

local block_sizes = {64, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072, 4096, 6144, 8192, 12288, 16384, 24576,
                     32768, 49152, 65536}

-- The record number of every memo in a memo file, walking its blocks from the first.
local function memos_in_file(name)
    local file <close> = assert(io.open(data_path(name), "rb"))
    local bytes, found, at = file:read("a"), {}, 769
    while at + 47 <= #bytes do
        local kind, size = string.unpack("BB", bytes, at + 4)
        if kind == 0 then break end
        if kind == 1 then
            local number = string.unpack("<i8", bytes, at + 24)
            found[#found + 1] = number
        end
        at = at + block_sizes[size + 1]
    end
    table.sort(found)
    return found
end

-- A record per number, with its state; "active" records are also found by their unique keys.
local Model = {}
Model.__index = Model

local function new_model() return setmetatable({parents = {}, children = {}, grands = {}}, Model) end

local function find(records, item, value)
    for number, record in pairs(records) do
        if record.state == "active" and record[item] == value then return number, record end
    end
end

function Model:copy()
    local copy = new_model()
    for _, kind in ipairs {"parents", "children", "grands"} do
        for number, record in pairs(self[kind]) do
            local row = {}
            for item, value in pairs(record) do row[item] = value end
            copy[kind][number] = row
        end
    end
    return copy
end

function Model:parent(code) return find(self.parents, "Code", code) end
function Model:child_by_tag(tag) return find(self.children, "Tag", tag) end
function Model:child_by_id(id) return find(self.children, "Id", id) end

function Model:children_of(code)
    local found = {}
    for number, child in pairs(self.children) do
        if child.state == "active" and child.Code == code then found[#found + 1] = number end
    end
    return found
end

function Model:holds_grands(child_number)
    return find(self.grands, "Owner", self.children[child_number].Id) ~= nil
end

function Model:any(records, state)
    local numbers = {}
    for number, record in pairs(records) do if record.state == state then numbers[#numbers + 1] = number end end
    table.sort(numbers)
    if #numbers > 0 then return numbers[math.random(#numbers)] end
end

function Model:words()
    local found = {}
    for number, parent in pairs(self.parents) do
        if parent.state == "active" then
            for word in (parent.Kind .. " " .. parent.Note):gmatch("%w+") do
                if #word >= 3 then found[word:upper():sub(1, 64) .. ":" .. number] = true end
            end
        end
    end
    return found
end

local function read_file(name, key, items)
    local found, record = {}, File(name)
    ok(VReadFirst(name, key))
    while not VOut(name) do
        local row = {state = "active"}
        for _, item in ipairs(items) do row[item] = record[item] end
        found[VRecNum(name)] = row
        ok(VReadNext(name, key))
    end
    return found
end

-- The record numbers in the order of a key, forwards or backwards.
local function key_order(name, key, backwards)
    local order = {}
    ok((backwards and VReadLast or VReadFirst)(name, key))
    while not VOut(name) do
        order[#order + 1] = VRecNum(name)
        ok((backwards and VReadPrevious or VReadNext)(name, key))
    end
    return order
end

local items = {Parent = {"Code", "Kind", "Note"}, Child = {"Id", "Code", "Tag", "Remark"}, Grand = {"Id", "Owner"}}
local keys = {Parent = {"Code", "Kind"}, Child = {"Id", "Code", "Tag"}, Grand = {"Id", "Owner"}}

-- What the files hold, against the model: records and their order in each key, both ways, memo blocks, crossed
-- records, full-text entries, and the index check.
local function check(model)
    for name, item in pairs {Parent = "Note", Child = "Remark"} do
        local expected = {}
        for number, record in pairs(name == "Parent" and model.parents or model.children) do
            if record[item] ~= "" then expected[#expected + 1] = number end
        end
        table.sort(expected)
        equal(memos_in_file(name:lower() .. ".mmo"), expected, name .. " memos")
    end
    for name, records in pairs {Parent = model.parents, Child = model.children, Grand = model.grands} do
        local found, expected = read_file(name, keys[name][2], items[name]), {}
        for number, record in pairs(records) do
            if record.state == "active" then expected[number] = record end
        end
        equal(found, expected, name)
        for number, record in pairs(records) do
            if record.state == "crossed" then
                local function state() return ok(VState(name, number)) end
                equal(awaited(state, vStateCrossed), vStateCrossed, name .. " " .. number)
            end
        end
        equal(ok(VCheckIndex(name)), 0, name .. " index check")
        for _, key in ipairs(keys[name]) do
            local order = {}
            for number in pairs(expected) do order[#order + 1] = number end
            table.sort(order, function(a, b)
                local x, y = expected[a][key], expected[b][key]
                if x ~= y then return x < y end
                return a < b
            end)
            equal(key_order(name, key), order, name .. " by " .. key)
            local backwards = {}
            for at = #order, 1, -1 do backwards[#backwards + 1] = order[at] end
            equal(key_order(name, key, true), backwards, name .. " backwards by " .. key)
        end
    end
    local found, expected, wrong = words_in_file(), model:words(), {}
    for entry in pairs(found) do if not expected[entry] then wrong[#wrong + 1] = "extra " .. entry end end
    for entry in pairs(expected) do if not found[entry] then wrong[#wrong + 1] = "missing " .. entry end end
    table.sort(wrong)
    equal(wrong, {}, "full-text entries")
end

local vocabulary = {"apple", "berry", "cherry", "fig", "grape", "lemon", "mango", "ab"}

local function some_words(limit)
    local words = {}
    for n = 1, math.random(0, limit) do words[n] = vocabulary[math.random(#vocabulary)] end
    -- A long word crosses memo blocks and is cut in the full-text key.
    if math.random(4) == 1 then words[#words + 1] = ("w"):rep(math.random(1, 900)) end
    return table.concat(words, " ")
end

-- All that the files hold: each record that is not deleted, with its state, the record numbers in the order of each key,
-- and the full-text entries. A deleted place counts as no place.
local function contents()
    local found = {words = words_in_file()}
    for name in pairs(items) do
        local places, record = {}, File(name)
        for number = 1, ok(VNbRec(name, vStateAll)) do
            local state = ok(VState(name, number))
            if state ~= vStateDel then
                assert(VRead(name, number))
                local row = {state = state}
                for _, item in ipairs(items[name]) do row[item] = record[item] end
                places[number] = row
            end
        end
        found[name] = places
        for _, key in ipairs(keys[name]) do found[name .. "." .. key] = key_order(name, key) end
    end
    return found
end

local steps = os.getenv("VX_LONG_TESTS") and 20000 or 600
local codes = 16

for _, rule in ipairs {vIntegrityCascade, vIntegrityForbidden} do
    case("random changes agree with a model, under rule " .. rule, function()
        math.randomseed(rule)
        describe_shop(rule)
        V.NbRetry = 1
        for _, name in ipairs {"Parent", "Child", "Grand"} do assert(VCreation(name)) end
        -- The other context reads memos only when they are asked for, and its changes leave them as they are.
        local other = NewContext()
        other:run(function()
            describe_shop(rule)
            for _, name in ipairs {"Parent", "Child"} do assert(VSetMemo(name, vMemoAuto)) end
        end)
        local model = new_model()
        local saved -- The model as it was when the running transaction began.
        local parent, child = File("Parent"), File("Child")
        local cascade = rule == vIntegrityCascade

        -- A change that the model says is refused fails with that code and leaves the files as they were. The other
        -- context looks, so that the current record of this one stays as the change needs it.
        local function refused(code, command, ...)
            local before = settled(function() return other:run(contents) end)
            fails(code, command(...))
            equal(other:run(contents), before, "after refusal " .. code)
        end

        -- Brings a crossed record back, unless its key is taken again or its parent is gone.
        local function revives(file, rows, duplicate, orphan)
            local number = model:any(rows, "crossed")
            if not number then return end
            local row = rows[number]
            assert(VRead(file, number))
            if duplicate(row) then return refused(70010, VModify, file) end
            if orphan and orphan(row) then return refused(70015, VModify, file) end
            assert(VModify(file))
            row.state = "active"
        end

        -- Removes a parent and what follows it, or returns false when something on the way is refused.
        local function takes_out(code, state)
            local dependants = model:children_of(code)
            if #dependants > 0 and not cascade then return false end
            for _, number in ipairs(dependants) do if model:holds_grands(number) then return false end end
            for _, number in ipairs(dependants) do
                model.children[number].state = state
                if state == "deleted" then model.children[number] = nil end
            end
            return true
        end

        local actions = {
            function() -- add a parent
                local code = math.random(codes)
                local row = {Code = code, Kind = "kind" .. math.random(5), Note = some_words(6)}
                if model:parent(code) then return refused(70010, add, "Parent", row) end
                assert(add("Parent", row))
                row.state = "active"
                model.parents[VRecNum("Parent")] = row
            end,
            function() -- modify a parent, moving or refusing its children
                local code, new_code = math.random(codes), math.random(codes)
                local number, row = model:parent(code)
                if not ok(VReadSeekFirst("Parent", "Code", code)) then return equal(number, nil) end
                local values = {Code = new_code, Kind = "kind" .. math.random(5), Note = some_words(6)}
                fill("Parent", values)
                if new_code ~= code and model:parent(new_code) then return refused(70010, VModify, "Parent") end
                local moved = new_code ~= code and model:children_of(code) or {}
                if #moved > 0 and not cascade then return refused(70015, VModify, "Parent") end
                assert(VModify("Parent"))
                for item, value in pairs(values) do row[item] = value end
                for _, each in ipairs(moved) do model.children[each].Code = new_code end
            end,
            function() -- delete or cross a parent
                local code, state = math.random(codes), math.random(2) == 1 and "deleted" or "crossed"
                local command = state == "deleted" and VDelete or VCross
                local number, row = model:parent(code)
                if not ok(VReadSeekFirst("Parent", "Code", code)) then return equal(number, nil) end
                if not takes_out(code, state) then return refused(70015, command, "Parent") end
                assert(command("Parent"))
                row.state = state
                if state == "deleted" then model.parents[number] = nil end
            end,
            function() -- bring a crossed parent back
                revives("Parent", model.parents, function(row) return model:parent(row.Code) end)
            end,
            function() -- add a child
                local row = {Code = math.random(codes), Tag = "t" .. math.random(40), Remark = some_words(3)}
                if model:child_by_tag(row.Tag) then return refused(70010, add, "Child", row) end
                if not model:parent(row.Code) then return refused(70015, add, "Child", row) end
                assert(add("Child", row))
                row.state, row.Id = "active", child.Id
                model.children[VRecNum("Child")] = row
            end,
            function() -- modify a child
                local tag = "t" .. math.random(40)
                local number, row = model:child_by_tag(tag)
                if not ok(VReadSeekFirst("Child", "Tag", tag)) then return equal(number, nil) end
                local values = {Code = math.random(3) == 1 and math.random(codes) or row.Code,
                                Tag = math.random(2) == 1 and "t" .. math.random(40) or tag, Remark = some_words(3)}
                fill("Child", values)
                if values.Tag ~= tag and model:child_by_tag(values.Tag) then return refused(70010, VModify, "Child") end
                if not model:parent(values.Code) then return refused(70015, VModify, "Child") end
                assert(VModify("Child"))
                for item, value in pairs(values) do row[item] = value end
            end,
            function() -- write a changed child over another, active or crossed, which keeps its identifier
                local tag = "t" .. math.random(40)
                local number = model:child_by_tag(tag)
                if not ok(VReadSeekFirst("Child", "Tag", tag)) then return equal(number, nil) end
                local target = model:any(model.children, math.random(3) == 1 and "crossed" or "active")
                if not target or target == number then return end
                local values = {Code = math.random(codes), Tag = "t" .. math.random(40), Remark = some_words(3)}
                fill("Child", values)
                local holder = model:child_by_tag(values.Tag)
                if holder and holder ~= target then return refused(70010, VModify, "Child", target) end
                if not model:parent(values.Code) then return refused(70015, VModify, "Child", target) end
                assert(VModify("Child", target))
                local row = model.children[target]
                for item, value in pairs(values) do row[item] = value end
                row.state = "active"
            end,
            function() -- delete or cross a child
                local tag, state = "t" .. math.random(40), math.random(2) == 1 and "deleted" or "crossed"
                local command = state == "deleted" and VDelete or VCross
                local number, row = model:child_by_tag(tag)
                if not ok(VReadSeekFirst("Child", "Tag", tag)) then return equal(number, nil) end
                if model:holds_grands(number) then return refused(70015, command, "Child") end
                assert(command("Child"))
                row.state = state
                if state == "deleted" then model.children[number] = nil end
            end,
            function() -- bring a crossed child back
                revives("Child", model.children, function(row) return model:child_by_tag(row.Tag) end,
                        function(row) return not model:parent(row.Code) end)
            end,
            function() -- add a grand, to a child that may be gone
                local number = model:any(model.children, math.random(3) == 1 and "crossed" or "active")
                local owner = number and model.children[number].Id or math.random(100)
                local row = {Owner = owner}
                if not model:child_by_id(owner) then return refused(70015, add, "Grand", row) end
                assert(add("Grand", row))
                row.state, row.Id = "active", File("Grand").Id
                model.grands[VRecNum("Grand")] = row
            end,
            function() -- delete a grand
                local number = model:any(model.grands, "active")
                if not number then return end
                assert(VDelete("Grand", number))
                model.grands[number] = nil
            end,
            function() -- lose a race: the other context changes the parent that this one is changing
                if saved then return end -- The locks of the transaction would stop the other context.
                local code = math.random(codes)
                local number, row = model:parent(code)
                if not number then return end
                assert(VReadSeekFirst("Parent", "Code", code))
                local theirs = row.Kind == "other1" and "other2" or "other1"
                other:run(function()
                    assert(VReadSeekFirst("Parent", "Code", code))
                    parent.Kind = theirs
                    assert(VModify("Parent"))
                end)
                row.Kind = theirs
                parent.Kind = "mine"
                refused(70700, VModify, "Parent")
            end,
            function() -- a child that this context locks stops the other's change of it, or the cascade that reaches it
                if saved then return end
                local tag = "t" .. math.random(40)
                local number, row = model:child_by_tag(tag)
                if not number then return end
                assert(VReadSeekFirst("Child", "Tag", tag, vLockWrite))
                local dependants, held = model:children_of(row.Code), false
                for _, each in ipairs(dependants) do held = held or model:holds_grands(each) end
                if cascade and not held and math.random(2) == 1 then
                    refused(70100, other.run, other, function()
                        assert(VReadSeekFirst("Parent", "Code", row.Code))
                        return (math.random(2) == 1 and VDelete or VCross)("Parent")
                    end)
                else
                    refused(70100, other.run, other, function()
                        assert(VRead("Child", number))
                        child.Remark = "theirs"
                        return VModify("Child")
                    end)
                end
                assert(VUnlockRecNum("Child", number))
            end,
            function() -- free the crossed records of a file
                if saved then return end -- Freeing is no part of a transaction, which cannot bring the records back.
                if math.random(10) > 1 then return end
                local name = math.random(2) == 1 and "Parent" or "Child"
                assert(VFree(name))
                local records = name == "Parent" and model.parents or model.children
                for number, record in pairs(records) do if record.state == "crossed" then records[number] = nil end end
            end,
        }
        local weights = {4, 3, 3, 1, 5, 3, 2, 2, 1, 2, 2, 1, 3, 1} -- How often each action above comes, in its order.
        local wheel = {}
        for action, weight in ipairs(weights) do for _ = 1, weight do wheel[#wheel + 1] = actions[action] end end

        -- Some of the changes run in transactions, half of which are cancelled.
        local function end_transaction(cancel)
            if cancel then
                assert(VTransactionCancel())
                model = saved
            else
                assert(VTransactionEnd())
            end
            saved = nil
        end
        for step = 1, steps do
            if not saved and math.random(30) == 1 then
                assert(VTransactionStart())
                saved = model:copy()
            elseif saved and math.random(20) == 1 then
                end_transaction(math.random(2) == 1)
            end
            wheel[math.random(#wheel)]()
            if step % 250 == 0 then
                if saved then end_transaction(false) end
                assert(VClose("*"))
                check(model)
            end
        end
        if saved then end_transaction(true) end
        check(model)
    end)
end

case("a cascade that meets a locked record is undone, and leaves no lock behind", function()
    V.NbRetry = 1
    describe_shop(vIntegrityCascade)
    for _, name in ipairs {"Parent", "Child", "Grand"} do assert(VCreation(name)) end
    local other = NewContext()
    other:run(describe_shop, vIntegrityCascade)
    assert(add("Parent", {Code = 1}))
    for n = 1, 3 do assert(add("Child", {Code = 1, Tag = "t" .. n})) end
    assert(VRead("Child", 3, vLockWrite))
    other:run(function()
        assert(VReadSeekFirst("Parent", "Code", 1))
        fails(70100, VDelete("Parent"))
    end)
    equal(column("Child", "Tag", "Tag"), {"t1", "t2", "t3"})
    for _, tag in ipairs {"t1", "t2"} do
        assert(VReadSeekFirst("Child", "Tag", tag))
        File("Child").Remark = "mine"
        assert(VModify("Child"))
    end
    assert(VUnlockRecNum("Child", 3))
    other:run(function()
        assert(VReadSeekFirst("Parent", "Code", 1))
        assert(VDelete("Parent"))
    end)
    equal(VNbRec("Child"), 0)
end)

case("a transaction ends after a refused add, and its cancel crosses out again the record that it revived", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"M", vItemTextMemo}})
    for n = 1, 3 do assert(add("T", {N = n, M = "m" .. n})) end
    assert(VTransactionStart())
    fails(70010, add("T", {N = 3}))
    assert(VTransactionEnd())
    assert(VCross("T", 1))
    assert(VTransactionStart())
    assert(VRead("T", 1))
    t.M = "back"
    assert(VModify("T"))
    assert(VTransactionCancel())
    equal({ok(VState("T", 1)), column("T", "M", "N"), ok(VCheckIndex("T"))}, {vStateCrossed, {"m2", "m3"}, 0})
end)

case("a record written over another takes its memos, an emptied one included, and frees the other's", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"M", vItemTextMemo}})
    for n, text in ipairs {"one", "two", "three"} do assert(add("T", {N = n, M = text})) end
    for target, text in pairs {[2] = "copy", [3] = ""} do
        assert(VRead("T", 1))
        fill("T", {N = 10 + target, M = text})
        assert(VModify("T", target))
    end
    equal(column("T", "M", "N"), {"one", "copy", ""})
    equal(memos_in_file("t.mmo"), {1, 2})
end)

case("an add that sets its own identifier raises the counter, and a forced one leaves it", function()
    create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"N", vItemInteger4}})
    assert(add("T", {N = 1}))
    assert(add("T", {Id = 40, N = 2}, vSetIdAuto))
    assert(add("T", {N = 3}))
    assert(add("T", {Id = 90, N = 4}, vForceIdAuto))
    assert(add("T", {N = 5}))
    equal(column("T", "Id", "N"), {1, 40, 41, 90, 42})
end)

case("options and record numbers are checked before anything changes", function()
    create("T", {{"N", vItemInteger4}})
    fails(72302, VAdd("T", vRecalculateIdAuto))
    fails(72312, VAdd("T", vSetIdAuto | vForceIdAuto))
    fails(72304, VDelete("T", -1))
    fails(70403, VModify("T"))
    equal(VNbRec("T"), 0)
end)

case("writes at a number, crossed-out records and their states", function()
    local t = create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"N", vItemInteger4, KeyType = vDuplicatesKey}})
    for n = 1, 4 do assert(add("T", {N = n})) end
    t.N = 20
    assert(VWrite("T", 2))
    assert(VRead("T", 1))
    t.N = 10
    assert(VWrite("T"))
    fails(72304, VWrite("T", -1))
    -- A write leaves the keys alone until the file is reindexed.
    equal(column("T", "N", "N"), {10, 20, 3, 4})
    assert(VIndex("T"))
    equal(column("T", "N", "N"), {3, 4, 10, 20})

    assert(VCross("T", 2) and VDelete("T", 3))
    equal({VState("T", 1), VState("T", 2), VState("T", 3)}, {vStateActive, vStateCrossed, vStateDel})
    equal(column("T", "N", "N"), {4, 10})
    assert(VFree("T"))
    equal({VState("T", 2), VNbRec("T", vStateCrossed), VNbRec("T", vStateDel)}, {vStateDel, 0, 2})
    fails(72304, VState("T", -1))
    equal(select(2, fails(70412, VState("T", 99))), 3, "level")
    equal(VState("T", 99), vStateInvalid)
end)

case("a browse goes on from its own record after an earlier record is deleted or crossed out", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}})
    for n = 1, 6 do assert(add("T", {N = n})) end
    assert(VReadFirst("T", "N") and VReadNext("T", "N") and VReadNext("T", "N"))
    equal(t.N, 3)
    assert(VDelete("T", 1))
    assert(VReadNext("T", "N"))
    equal(t.N, 4)
    assert(VCross("T", 2))
    assert(VReadPrevious("T", "N"))
    equal(t.N, 3)
    assert(VReadNext("T", "N") and VReadNext("T", "N"))
    equal(t.N, 5)
end)

case("triggers run around a change and can stop it", function()
    local t = create("T", {{"N", vItemInteger4}})
    local seen = {}
    function Before()
        seen[#seen + 1] = V.FileName .. " " .. VNbRec("T")
        if t.N == 2 then V.ToDo = "A" elseif t.N == 3 then V.ToDo = "E" end
    end
    function After() seen[#seen + 1] = "after " .. VNbRec("T") end
    assert(VDescribeTrigger("T", "VAdd", "Before", vTriggerBefore))
    assert(VDescribeTrigger("T", "VAdd", "After", vTriggerAfter))
    assert(add("T", {N = 1}))
    assert(add("T", {N = 2}))
    fails(72606, add("T", {N = 3}))
    equal(seen, {"T 0", "after 1", "T 1", "T 1"})
    fails(72604, VDescribeTrigger("T", "VAdd", "Nobody", vTriggerBefore))
    equal({VSetTrigger(0), VSetTrigger(0)}, {1, 0})
    assert(add("T", {N = 3}))
    equal({VSetTrigger(1), #seen, VNbRec("T")}, {0, 4, 2})
    -- What an after trigger leaves in V.ToDo stops no later change; what the program sets there stops the next.
    function After() if t.N == 4 then V.ToDo = "A" end end
    assert(add("T", {N = 4}) and add("T", {N = 5}))
    equal(VNbRec("T"), 4)
    V.ToDo = "A"
    assert(add("T", {N = 6}) and add("T", {N = 7}))
    equal(column("T", "N"), {1, 3, 4, 5, 7})
    -- A cross-out runs whatever its trigger answers, and what that leaves stops no later change either.
    function Skip() V.ToDo = "A" end
    assert(VDescribeTrigger("T", "VCross", "Skip", vTriggerBefore))
    assert(VCross("T", 1))
    assert(add("T", {N = 8}))
    equal({VState("T", 1), column("T", "N")}, {vStateCrossed, {3, 4, 5, 7, 8}})
end)

case("a handler can mend a duplicate and have the command retried", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}})
    assert(add("T", {N = 1}))
    fails(70010, add("T", {N = 1}))
    equal({LastWindow, VErrorDuplicates()}, {"Doublon", true})
    function Mend()
        t.N = t.N + 1
        return -0x80000000
    end
    assert(VOnError("T", vErrDuplicates, "Mend"))
    assert(add("T", {N = 1}))
    equal(column("T", "N", "N"), {1, 2})
end)

case("a change or a lock beyond the end of the file, or a forced negative identifier, is refused", function()
    local t = create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"N", vItemInteger4}})
    assert(add("T", {N = 1}))
    fails(70412, VDelete("T", 9))
    fails(70412, VCross("T", 9))
    fails(70412, VLockRecNum("T", 9))
    fails(70412, VModify("T", 9))
    equal(VNbRec("T", vStateAll), 1)
    assert(VReset("T"))
    t.Id = -5
    fails(72114, VAdd("T", vForceIdAuto))
    equal(column("T", "N"), {1})
end)

return run()
