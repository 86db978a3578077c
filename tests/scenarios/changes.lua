-- Changes to linked files, against a model of what they should hold.
require "support.cases"
require "support.files"

local function describe_shop(rule)
    describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey},
                        {"Kind", vItemText, Size = 4, KeyType = vDuplicatesKey}, {"Note", vItemTextMemo}})
    describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "Has", SourceFile = "Parent", SourceKey = "Code", LinkedFile = "Child", LinkedKey = "Code",
        MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
        MaxLinkedCardinality = 1, DeletionRule = rule, ModificationRule = rule})))
    assert(VCreation("Parent"))
    assert(VCreation("Child"))
end

local function check(parents, children)
    local found, p, c = {}, File("Parent"), File("Child")
    ok(VReadFirst("Parent", "Kind"))
    while not VOut("Parent") do
        found[p.Code] = {Kind = p.Kind, Note = p.Note}
        ok(VReadNext("Parent", "Kind"))
    end
    equal(found, parents)
    found = {}
    ok(VReadFirst("Child", "Code"))
    while not VOut("Child") do
        found[c.Id] = c.Code
        ok(VReadNext("Child", "Code"))
    end
    equal(found, children)
end

for _, rule in ipairs {vIntegrityCascade, vIntegrityForbidden} do
    case("random changes agree with a model, under rule " .. rule, function()
        math.randomseed(rule)
        describe_shop(rule)
        local parents, children = {}, {}
        local function has_children(code)
            for _, owner in pairs(children) do if owner == code then return true end end
        end
        local function move_children(code, new_code)
            for id, owner in pairs(children) do if owner == code then children[id] = new_code end end
        end
        for step = 1, 3000 do
            local action, code, other = math.random(6), math.random(40), math.random(40)
            local values = {Kind = ("k%d"):format(math.random(5)), Note = ("n" .. step):rep(math.random(0, 300))}
            local blocked = rule == vIntegrityForbidden and has_children(code)
            if action <= 2 then
                local row = {Code = code, Kind = values.Kind, Note = values.Note}
                if parents[code] then fails(70010, add("Parent", row)) else assert(add("Parent", row)) end
                parents[code] = parents[code] or values
            elseif action == 3 and step % 2 == 0 then
                if parents[code] then
                    assert(add("Child", {Code = code}))
                    children[File("Child").Id] = code
                else
                    fails(70015, add("Child", {Code = code}))
                end
            elseif not ok(VReadSeekFirst("Parent", "Code", code)) then
                equal(parents[code], nil)
            elseif action <= 4 then
                fill("Parent", {Code = other, Kind = values.Kind, Note = values.Note})
                if other ~= code and (parents[other] or blocked) then
                    local done, _, refusal = VModify("Parent")
                    assert(not done and (refusal == 70010 and parents[other] or refusal == 70015 and blocked), refusal)
                else
                    assert(VModify("Parent"))
                    parents[code] = nil
                    parents[other] = values
                    move_children(code, other)
                end
            elseif blocked then
                fails(70015, VDelete("Parent"))
            else
                assert((action == 5 and VDelete or VCross)("Parent"))
                parents[code] = nil
                move_children(code, nil)
            end
            if step % 500 == 0 then
                assert(VClose("*"))
                check(parents, children)
                equal({ok(VCheckIndex("Parent")), ok(VCheckIndex("Child"))}, {0, 0})
            end
        end
    end)
end

case("options and record numbers are checked before anything changes", function()
    create("T", {{"N", vItemInteger4}})
    fails(72302, VAdd("T", vRecalculateIdAuto))
    fails(72312, VAdd("T", vSetIdAuto | vForceIdAuto))
    fails(72304, VDelete("T", -1))
    fails(70403, VModify("T"))
    equal(VNbRec("T"), 0)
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

return run()
