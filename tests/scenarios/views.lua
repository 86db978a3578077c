-- Views of one file: created, filled in the background and read while they fill, sorted, written back, destroyed.
require "support.cases"
require "support.files"

local Items = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 12, KeyType = vDuplicatesKey},
    {"N", vItemInteger4}}

-- A file of `count` records whose names do not come in the order of the records.
local function people(count)
    create("T", Items)
    for n = 1, count do assert(add("T", {Name = ("p%03d"):format((n * 7) % count), N = n})) end
end

-- The values of an item of the view, in record-number order or in the order of `key`.
local function view_column(view, item, key)
    return column(view, item, key)
end

case("a 10-record view, created and read", function()
    people(10)
    ok(VCreateView("V", "T"))
    local numbers = view_column("V", "N")
    assert(#numbers == 10, #numbers)
    for n = 1, 10 do assert(numbers[n] == n, ("record %d holds %s"):format(n, numbers[n])) end
    -- Its items are those of the file, and the file keeps its own position.
    local v = File("V")
    ok(VReadFirst("V"))
    assert(v.Name == "p007" and v.Id == 1, v.Name)
    -- Past the last record the browse stands after it, and steps back onto it.
    for _ = 1, 10 do ok(VReadNext("V")) end
    assert(VOut("V"))
    ok(VReadPrevious("V"))
    assert(not VOut("V") and v.N == 10, v.N)
end)

case("a view sorted on an item is read in its order, and a browse by number must start first", function()
    people(10)
    ok(VCreateView("S", "T", "*", "Name"))
    local names = view_column("S", "Name")
    for n = 2, #names do assert(names[n - 1] <= names[n], names[n]) end
    assert(#names == 10)

    ok(VCreateView("U", "T"))
    fails(71041, VReadNext("U"))
    ok(VSortView("U", "-N"))
    local numbers = view_column("U", "N")
    assert(numbers[1] == 10 and numbers[10] == 1, numbers[1])
end)

case("a view sorted on several items that no key of the file follows makes a key of its own", function()
    create("T", Items)
    for n = 1, 9 do assert(add("T", {Name = "n" .. (n % 3), N = n})) end
    ok(VCreateView("C", "T", "*", "Name,-N"))
    local v, rows = File("C"), {}
    ok(VReadFirst("C"))
    while not VOut("C") do
        rows[#rows + 1] = v.Name .. ":" .. v.N
        ok(VReadNext("C"))
    end
    equal(table.concat(rows, " "), "n0:9 n0:6 n0:3 n1:7 n1:4 n1:1 n2:8 n2:5 n2:2")
    -- Once filled, a view is counted by a browse.
    equal({Context.bNbEnrNeedParse("C", "")}, {true, 1})
    ok(VSortView("C", "-Name,N"))
    ok(VReadFirst("C"))
    equal(v.Name .. ":" .. v.N, "n2:2")
    -- A position without an item is one on the sort key.
    assert(VSetPosition("C", 999))
    equal(v.Name .. ":" .. v.N, "n0:9")
    assert(VSetPosition("C", 0))
    equal(v.Name .. ":" .. v.N, "n2:2")
    fails(71905, VSortView("C", "Name,Nothing"))
    -- A browse begun on such a key goes on on it, after a sort on one item too.
    ok(VSortView("C", "N"))
    ok(VSortView("C", "-Name,N"))
    rows = {}
    ok(VReadFirst("C"))
    while not VOut("C") do
        rows[#rows + 1] = v.Name .. ":" .. v.N
        ok(VReadNext("C"))
    end
    equal(table.concat(rows, " "), "n2:2 n2:5 n2:8 n1:1 n1:4 n1:7 n0:3 n0:6 n0:9")

    -- Bounds on an item that the view sorts in decreasing order are browsed from either end.
    ok(VSortView("C", "-N"))
    ok(VFilter("C", "N", 3, 6))
    equal(column("C", "N", "N"), {6, 5, 4, 3})
    local back = {}
    ok(VReadLast("C", "N"))
    while not VOut("C") do
        back[#back + 1] = v.N
        ok(VReadPrevious("C", "N"))
    end
    equal(back, {3, 4, 5, 6})
end)

case("wrong options and names are refused", function()
    people(3)
    fails(72302, VCreateView("V", "T", 0x2000))
    fails(71907, VCreateView("V", "T", "*", "", vViewDistinct))
    -- A refused view leaves nothing of that name.
    fails(72119, VExecuteView("V"))
    fails(72119, VSortView("T", "Name"))
    -- Destroying what is no view succeeds and changes nothing.
    ok(VDeleteView("T"))
    ok(VReadFirst("T"))
    assert(not VOut("T"))
end)

case("a distinct view keeps one record for each value of its sort item", function()
    create("T", Items)
    for n = 1, 9 do assert(add("T", {Name = "n" .. (n % 3), N = n})) end
    ok(VCreateView("D", "T", "*", "Name", vViewDistinct))
    local names = view_column("D", "Name", "Name")
    assert(#names == 3 and names[1] == "n0" and names[3] == "n2", #names)
end)

case("a postponed view is filled by its execution, and the add mode adds to it", function()
    people(5)
    ok(VCreateView("P", "T", "*", "", vViewPostponed))
    ok(VReadFirst("P"))
    assert(VOut("P"))
    ok(VExecuteView("P"))
    assert(#view_column("P", "N") == 5)

    ok(VCreateView("A", "T", "*", "", vViewAdd))
    ok(VExecuteView("A"))
    assert(#view_column("A", "N") == 10)
end)

case("a locked view is written back to its file", function()
    people(5)
    -- A view that a server computes stays there: it is never written back.
    if require("support.server").wanted() then
        ok(VCreateView("L", "T", "*", "", vViewLocking))
        fails(73234, VViewToFile("L"))
        return
    end
    fails(71908, (function()
        ok(VCreateView("Free", "T"))
        return VViewToFile("Free")
    end)())

    ok(VCreateView("L", "T", "*", "", vViewLocking))
    local v = File("L")
    ok(VReadFirst("L"))
    v.N = 100
    ok(VModify("L"))
    ok(VReadNext("L"))
    ok(VDelete("L"))
    ok(VReset("L"))
    v.Name = "new"
    v.N = 200
    ok(VAdd("L"))
    ok(VViewToFile("L"))

    local t = File("T")
    ok(VRead("T", 1))
    assert(t.N == 100, t.N)
    -- The deleted record is gone from the file, whose freed place may hold the new one.
    for _, n in ipairs(column("T", "N")) do assert(n ~= 2) end
    ok(VReadSeekFirst("T", "Name", "new"))
    assert(VFound("T") and t.N == 200)
    assert(VNbRec("T") == 5, VNbRec("T"))
end)

case("a large view is read while it fills, and can be destroyed in the middle of its fill", function()
    local count = 20000
    create("T", Items)
    for n = 1, count do assert(add("T", {Name = ("q%05d"):format(n), N = n})) end

    ok(VCreateView("Big", "T"))
    local v, seen = File("Big"), 0
    ok(VReadFirst("Big"))
    while not VOut("Big") do
        seen = seen + 1
        assert(v.N == seen, v.N)
        ok(VReadNext("Big"))
    end
    assert(seen == count, seen)

    for round = 1, 5 do
        ok(VCreateView("Gone", "T"))
        ok(VReadFirst("Gone"))
        ok(VDeleteView("Gone"))
    end
    -- A name in use by a view is refused while that view fills.
    ok(VCreateView("Again", "T"))
    fails(70112, VCreateView("Again", "T"))
    assert(#view_column("Again", "N") == count)
end)

case("a view sorted in no order of its file holds equal values in the order of the file, as a view filled into an index it has already", function()
    -- N repeats, and its values come in no order of any key of the file.
    local count = 4000
    create("T", Items)
    for n = 1, count do assert(add("T", {Name = ("r%05d"):format(n), N = (n * 37) % 50})) end
    local function rows(view)
        local v, found = File(view), {}
        ok(VReadFirst(view))
        while not VOut(view) do
            found[#found + 1] = v.N .. ":" .. v.Id
            ok(VReadNext(view))
        end
        return found
    end
    for _, sort in ipairs {"N", "-N"} do
        -- A view filled on its own, and one whose fill adds to a record that it holds already: the second's records
        -- go into its index one by one.
        ok(VCreateView("Own", "T", "*", sort))
        ok(VCreateView("Added", "T", "*", sort, "Id = 1", vViewAdd))
        ok(VExecuteView("Added", "Id > 0"))
        local own, added = rows("Own"), rows("Added")
        equal(#own, count)
        equal(#added, count + 1)
        local first = File("T")
        ok(VReadSeek("T", "Id", 1))
        local kept = {}
        local skipped = false
        for _, row in ipairs(added) do
            -- The record of the first fill comes before every record of its value that the second one added.
            if not skipped and row == first.N .. ":1" then skipped = true else kept[#kept + 1] = row end
        end
        equal(table.concat(own, " "), table.concat(kept, " "))
        -- A search while the view fills finds the first record of the value.
        ok(VCreateView("Sought", "T", "*", sort))
        ok(VReadSeekFirst("Sought", "N", 13))
        equal(File("Sought").N .. ":" .. File("Sought").Id, own[sort == "N" and 1 + 13 * count // 50 or
            1 + (49 - 13) * count // 50])
        equal(table.concat(rows("Sought"), " "), table.concat(own, " "))
        for _, view in ipairs {"Own", "Added", "Sought"} do ok(VDeleteView(view)) end
    end
end)

case("a view keeps the records that meet its condition, and those of the program's filter", function()
    people(10)
    ok(VCreateView("C", "T", "*", "", "N > 4 AND N <= 8"))
    assert(table.concat(view_column("C", "N"), " ") == "5 6 7 8")
    -- A postponed view runs with its own condition, or with the one given to its execution.
    ok(VCreateView("P", "T", "*", "", "N < 3", vViewPostponed))
    ok(VExecuteView("P"))
    assert(table.concat(view_column("P", "N"), " ") == "1 2")
    ok(VExecuteView("P", "N = 10"))
    assert(table.concat(view_column("P", "N"), " ") == "10")

    -- The program's own filter on the file applies too.
    ok(VFilter("T", "N >= 7"))
    ok(VCreateView("F", "T", "*", "", "N <> 8"))
    assert(table.concat(view_column("F", "N"), " ") == "7 9 10")
    -- And so do the bounds of a filter on a key.
    ok(VFilterIdentical("T", "Name", "p004"))
    ok(VCreateView("B", "T"))
    assert(table.concat(view_column("B", "N"), " ") == "2")
    ok(VCreateView("BC", "T", "*", "", "N > 2"))
    assert(#view_column("BC", "N") == 0)
end)

-- Fifty people, of whom another context holds the twentieth locked, and a locking view "L" of them that has begun to
-- fill; gives that context.
local function locking_view_of_a_held_record()
    assert(VMode(vModeMulti))
    people(50)
    V.NbRetry = 1
    local other = NewContext()
    other:run(function()
        V.NbRetry = 1
        assert(VMode(vModeMulti))
        describe("T", Items)
        assert(VRead("T", 20, vLockWrite))
    end)
    ok(VCreateView("L", "T", "*", "", vViewLocking))
    return other
end

case("a record that the fill cannot lock is the program's error, and the view can still be destroyed", function()
    local other = locking_view_of_a_held_record()
    -- The fill stops at the locked record; the program meets its error on its next command on the view, which
    -- may be a read or the test of the end: VOut then answers true with the error.
    local reads = 0
    local result, _, code = VReadFirst("L")
    while result and reads < 100 do
        local out, _, failure = VOut("L")
        code = failure
        if out then break end
        reads = reads + 1
        result, _, code = VReadNext("L")
    end
    -- The stand-in server fills a view whole in the request that executes it, as a fill in the command does: it passes
    -- over the record that it cannot lock, and the error that names that record comes after the others, as 71910.
    local served = require("support.server").wanted()
    assert(code == (served and 71910 or 70100), ("after %d reads: %s"):format(reads, tostring(code)))
    assert(served or reads < 20, reads)
    ok(VDeleteView("L"))
    other:run(function() assert(VUnlockRecNum("T", 20)) end)
end)

case("an item of a view read while its fill waits with an error leaves that error to the next command", function()
    -- The stand-in server fills a view whole in the request that executes it: no fill waits there.
    if require("support.server").wanted() then return end
    local other = locking_view_of_a_held_record()
    -- Time for the fill to stop at the locked record; the item is no command, and must not take its error away.
    Sleep(500)
    local _ = File("L").N
    fails(70100, VReadFirst("L"))
    ok(VDeleteView("L"))
    other:run(function() assert(VUnlockRecNum("T", 20)) end)
end)

case("the rows of a view are copies, whose keys check no duplicates", function()
    people(3)
    ok(VCreateView("V", "T", "*", "Id"))
    local v = File("V")
    ok(VReadFirst("V", "Id"))
    v.Id = 2
    ok(VModify("V"))
    ok(VAdd("V"))
    equal(VNbRec("V"), 4)
    equal(VNbRec("T"), 3)
end)

case("numbered views, and the forms that name no view", function()
    people(4)
    local number = VCreateView_55("T")
    assert(number > 0, number)
    assert(#view_column(tostring(number), "N") == 4)
    -- The sort of this form sorts nothing, and leaves no current file.
    ok(VSortView_55(tostring(number), 1))
    -- Without a name, the last file used: a view is destroyed, a data file is left alone.
    ok(VReadFirst(tostring(number)))
    ok(VDeleteView())
    fails(72119, VExecuteView(tostring(number)))
    ok(VReadFirst("T"))
    ok(VDeleteView())
    ok(VReadFirst("T"))
    assert(not VOut("T"))
end)

case("a thread of the program reads the views of its parent", function()
    people(2000)
    ok(VCreateView("V", "T", "*", "Name"))
    local seen = Thread(function() return #column("V", "N") end):join()
    assert(seen == 2000, seen)
    assert(#view_column("V", "N") == 2000)
end)

case("positions saved along a sorted view with equal values stay on their records through random adds and deletes", function()
    create("T", Items)
    for n = 1, 200 do assert(add("T", {Name = ("k%02d"):format((n * 13) % 40), N = n})) end
    for _, order in ipairs {"Name", "-Name"} do
        ok(VCreateView("S", "T", "*", order))
        local s = File("S")
        math.randomseed(29)
        -- Every 17th record of the view's order keeps a position; the deletes spare those.
        local saved, spared, rank = {}, {}, 0
        ok(VReadFirst("S", "Name"))
        while not VOut("S") do
            rank = rank + 1
            if rank % 17 == 0 then
                saved[#saved + 1] = {ok(VSavePosition("S", "Name")), s.N, s.Name}
                spared[s.N] = true
            end
            ok(VReadNext("S", "Name"))
        end
        for step = 1, 150 do
            if math.random() < 0.5 then
                ok(VReset("S"))
                s.Name, s.N = ("k%02d"):format(math.random(0, 40)), 1000 + step
                ok(VAdd("S"))
            else
                local target
                repeat target = math.random(1, 200) until not spared[target]
                spared[target] = true
                ok(VReadFirst("S", "Name"))
                while not VOut("S") and s.N ~= target do ok(VReadNext("S", "Name")) end
                if not VOut("S") then ok(VDelete("S")) end
            end
            if step % 30 == 0 then
                for _, each in ipairs(saved) do
                    assert(VRestorePosition(each[1], vRPKeep))
                    equal({s.N, s.Name}, {each[2], each[3]}, ("%s, the position on %d after step %d"):format(order, each[2], step))
                end
            end
        end
        assert(VDeleteView("S"))
    end
end)

case("a thread's adds and deletes in its parent's sorted view leave the parent's browse and saved position on their records", function()
    local words = {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4, KeyType = vUniqueKey}}
    -- Each step: what the thread does to the view, then the parent's next record and previous one after that.
    local steps = {{function(v)
        ok(VReset("V")); v.Word, v.N = "a0", 50; ok(VAdd("V"))
        ok(VReset("V")); v.Word, v.N = "a1", 51; ok(VAdd("V"))
    end, "d", "b"},
                   {function() ok(VReadFirst("V", "Word")); ok(VDelete("V")) end, "d", "b"},
                   {function() ok(VReadSeekFirst("V", "Word", "c")); ok(VDelete("V")) end, "d", "a"}}
    create("T", words)
    for rank, step in ipairs(steps) do
        local change, after, before = table.unpack(step)
        assert(VCreation("T"))
        for n, word in ipairs {"d", "b", "e", "a", "c", "f"} do assert(add("T", {Word = word, N = n})) end
        ok(VCreateView("V", "T", "*", "Word"))
        local v = File("V")
        ok(VReadSeekFirst("V", "Word", "c"))
        local kept = ok(VSavePosition("V", "Word"))
        Thread(change, v):join()
        local label = ("step %d"):format(rank)
        ok(VReadNext("V", "Word"))
        equal(v.Word, after, label .. ", the next record")
        ok(VReadPrevious("V", "Word")); ok(VReadPrevious("V", "Word"))
        equal(v.Word, before, label .. ", the previous one")
        if rank < 3 then
            assert(VRestorePosition(kept))
            equal(v.Word, "c", label .. ", the saved position")
        end
        assert(VDeleteView("V"))
    end
end)

-- Two files of one structure, with the codes 1 to 4 and 3 to 6.
local Codes = {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}}
local function two_files()
    create("A", Codes)
    create("B", Codes)
    for code = 1, 4 do assert(add("A", {Code = code, Name = "a" .. code})) end
    for code = 3, 6 do assert(add("B", {Code = code, Name = "b" .. code})) end
end

local function sorted_codes(view)
    local codes = column(view, "Code")
    table.sort(codes)
    return table.concat(codes, " ")
end

case("two views are merged by union, union-ex, intersection and subtraction", function()
    two_files()
    for _, row in ipairs {{vViewUnion, "1 2 3 3 4 4 5 6"}, {vViewUnionEx, "1 2 5 6"}, {vViewIntersection, "3 4"},
        {vViewSubtraction, "1 2"}} do
        local name = "M" .. row[1]
        ok(VMergeView(name, "A", "B", row[1], "Code"))
        local got = sorted_codes(name)
        assert(got == row[2], ("%d gives %s"):format(row[1], got))
    end
    -- A merged record knows its file.
    ok(VMergeView("Mine", "A", "B", vViewSubtraction, "Code"))
    ok(VReadFirst("Mine"))
    assert(File("Mine").Name == "a1")
    equal(Thread(function()
        assert(VExecuteView("Mine"))
        return #column("Mine", "Code")
    end):join(), 2)

    fails(71917, VMergeView("Bad", "A", "B", vViewUnion + vViewIntersection, "Code"))
    fails(71918, VMergeView("Self", "A", "A", vViewJoin, "Code"))
    local message = fails(71913, VMergeView("Lost", "A", "Nowhere", vViewUnion, "Code"))
    assert(message:find("Nowhere", 1, true), message)
    ok(VMergeView("SelfUnion", "A", "A", vViewUnion, "Code"))
    assert(#column("SelfUnion", "Code") == 8)
    create("Other", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Label", vItemText, Size = 20}})
    fails(70120, VMergeView("Differ", "A", "Other", vViewUnion, "Code"))
end)

case("a merged view written back sends each record to the file it came from", function()
    if require("support.server").wanted() then return end
    two_files()
    ok(VMergeView("U", "A", "B", vViewUnion, "Code"))
    local u = File("U")
    -- A merge has no one file of its own: reading it leaves the program's records of both files alone.
    ok(VReadSeek("A", "Code", 2))
    ok(VReadFirst("U"))
    assert(u.Name == "a1", u.Name)
    assert(File("A").Name == "a2", File("A").Name)
    -- Code 3 is in both files: only the copy that came from B changes B.
    ok(VReadFirst("U"))
    while not VOut("U") do
        if u.Name == "b3" then
            u.Name = "b3new"
            ok(VModify("U"))
        elseif u.Name == "a1" then
            ok(VDelete("U"))
        end
        ok(VReadNext("U"))
    end
    ok(VViewToFile("U"))
    local a, b = File("A"), File("B")
    ok(VReadSeek("B", "Code", 3))
    assert(VFound("B") and b.Name == "b3new", b.Name)
    ok(VReadSeek("A", "Code", 3))
    assert(VFound("A") and a.Name == "a3", a.Name)
    ok(VReadSeek("A", "Code", 1))
    assert(not VFound("A"))
    equal(VNbRec("A"), 3)
    equal(VNbRec("B"), 4)
end)

case("the program's record of a file and its view: a read shows there, and a numbered view writes it", function()
    people(4)
    local t = File("T")
    ok(VCreateView("V", "T", "*", "N"))
    ok(VReadLast("V"))
    assert(t.N == 4 and t.Name == File("V").Name, t.N)

    local number = tostring(VCreateView_55("T"))
    ok(VReset("T"))
    t.Name = "fromfile"
    t.N = 77
    ok(VAdd(number))
    local v = File(number)
    ok(VRead(number, 5))
    assert(v.Name == "fromfile" and v.N == 77, v.Name)
    -- The read showed the record in the file's, which a change of the view takes in turn.
    equal(t.N, 77)
    t.N = 78
    ok(VModify(number))
    ok(VRead(number, 5))
    equal({v.Name, v.N}, {"fromfile", 78})
    equal(VNbRec("T"), 4)
end)

case("a join pairs every record of the first file with each partner of the second", function()
    create("Customer", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}})
    create("Order", {{"Num", vItemInteger4, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
        {"Name", vItemText, Size = 8}})
    for code = 1, 3 do assert(add("Customer", {Code = code, Name = "c" .. code})) end
    -- Customer 1 has three orders, 2 none, 3 one.
    for num, code in ipairs {1, 3, 1, 1} do assert(add("Order", {Num = num, Code = code, Name = "o" .. num})) end

    ok(VMergeView("J", "Customer", "Order", vViewJoin, "Code", "Code"))
    local j, rows = File("J"), {}
    ok(VReadFirst("J"))
    while not VOut("J") do
        rows[#rows + 1] = ("%d:%s:%d:%s"):format(j.Code, j.Name, j.Num, j.Order_Name)
        ok(VReadNext("J"))
    end
    table.sort(rows)
    local got = table.concat(rows, " ")
    assert(got == "1:c1:1:o1 1:c1:3:o3 1:c1:4:o4 3:c3:2:o2", got)
    -- A thread of the program has the same join, on its own copies of the two files: it fills it again as well.
    local again = Thread(function()
        assert(VExecuteView("J"))
        return #column("J", "Num")
    end):join()
    equal(again, 4)
    -- Each item answers to its source's name too, and the first join item to the second one's.
    ok(VReadFirst("J"))
    assert(j.Customer_Name == j.Name and j.Order_Code == j.Code, j.Customer_Name)
    assert(j.Order_Num == j.Num, j.Order_Num)
end)

case("a composite key of a join is made of the join's items that hold its components", function()
    -- Both files have a Name, so that the second one's is Order_Name in the join, and the names run in another order
    -- in each file.
    create("Customer", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8},
        {"CN", vItemText, KeyExpression = "Code+Name", KeyType = vDuplicatesKey}})
    create("Order", {{"Num", vItemInteger4, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
        {"Name", vItemText, Size = 8}, {"NK", vItemText, KeyExpression = "Name+Num", KeyType = vDuplicatesKey},
        {"CK", vItemText, KeyExpression = "Code+Num", KeyType = vDuplicatesKey}})
    assert(add("Customer", {Code = 1, Name = "zed"}) and add("Customer", {Code = 2, Name = "amy"}))
    for num, row in ipairs {{1, "b"}, {1, "a"}, {2, "c"}, {2, "a"}} do
        assert(add("Order", {Num = num, Code = row[1], Name = row[2]}))
    end
    ok(VMergeView("J", "Customer", "Order", vViewJoin, "Code", "Code"))
    for key, row in pairs {NK = {"Order_Name+Num", {2, 4, 1, 3}}, CK = {"Code+Num", {1, 2, 3, 4}},
                           CN = {"Code+Name", {1, 2, 3, 4}}} do
        equal(Properties("J." .. key).KeyExpression, row[1], key)
        equal(column("J", "Num", key), row[2], key)
    end
end)

case("a view of a join and a view of a query's result hold its records, and are sorted on their own", function()
    two_files()
    ok(VMergeView("J", "A", "B", vViewJoin, "Code", "Code"))
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Code, Name FROM A WHERE Code > 1 ORDER BY Code DESC"))
    -- Unsorted, a view holds the records in the order in which its source gives them: the query's, its ORDER BY, also
    -- when a server computed the query.
    for source, row in pairs {J = {"3 4", "-Code", "4 3"}, Q = {"4 3 2", "+Code", "2 3 4"}} do
        local given, sort, sorted = table.unpack(row)
        ok(VCreateView("V" .. source, source))
        equal(table.concat(column("V" .. source, "Code"), " "), given)
        ok(VCreateView("S" .. source, source, "*", sort))
        equal(table.concat(column("S" .. source, "Code"), " "), sorted)
    end
end)

case("a view sorted on its own is read whole and in its order, by every road, while it fills", function()
    -- The names run against the codes, so that the index of one goes the other way from the other's.
    local count = 5000
    create("A", Codes)
    create("B", Codes)
    for code = 1, count do
        assert(add("A", {Code = code, Name = ("n%05d"):format(count + 1 - code)}))
        assert(add("B", {Code = code, Name = "b"}))
    end
    local function runs(values, first, step, size)
        equal(#values, size or count)
        for n, value in ipairs(values) do
            if value ~= first + (n - 1) * step then error(("value %d is %s"):format(n, value), 2) end
        end
    end
    -- A query's result, and one of a join, sorted the other way from their keys: the view reads them down their
    -- indexes, first to last and last to first.
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Code, Name FROM A ORDER BY Code DESC"))
    ok(VExecuteSQLQuery("QJ", vModifyFile,
        "SELECT A.Code, B.Name FROM A INNER JOIN B ON A.Code = B.Code ORDER BY A.Code DESC"))
    for _, source in ipairs {"Q", "QJ"} do
        ok(VCreateView("S" .. source, source, "*", "-Code"))
        runs(column("S" .. source, "Code"), count, -1)
    end
    ok(VCreateView("L", "Q", "*", "-Code"))
    local l, backwards = File("L"), {}
    ok(VReadLast("L"))
    while not VOut("L") do
        backwards[#backwards + 1] = l.Code
        ok(VReadPrevious("L"))
    end
    runs(backwards, 1, 1)

    -- Positions in thousandths count every record that the fill is to give, in a view of the file or of the result.
    for view, row in pairs {FA = {"A", "Code", 1, 2496}, FQ = {"Q", "-Code", 1, 2505}} do
        ok(VCreateView(view, row[1], "*", row[2]))
        ok(VReadFirst(view, "Code"))
        equal(VGetCurrentPosition(view, "Code"), row[3])
        ok(VSetPosition(view, "Code", 500))
        equal(File(view).Code, row[4])
    end

    -- A fill that adds to a view puts its records among those of any index that the view already has.
    ok(VCreateView("V", "A", "*", "Code", "Code < 0", vViewAdd))
    runs(column("V", "Code", "Name"), 0, 0, 0)
    ok(VExecuteView("V", "Code > 0"))
    runs(column("V", "Code", "Name"), count, -1)
    ok(VExecuteView("V"))
    local twice = column("V", "Code")
    equal(#twice, 2 * count)
    for n = 2, #twice do assert(twice[n - 1] <= twice[n], n) end
end)

case("a view sorted along the file's composite key in no order of its own is read whole while it fills", function()
    -- The file's only key is Name+Code, and the names run against the records. A view sorted on Name reads Name as it
    -- lies in the file, and one that turns Code round reads the key in the order of neither; those that follow the
    -- key, either way, read it in their own order.
    local count = 5000
    create("P", {{"Name", vItemText, Size = 8}, {"Code", vItemInteger4},
                 {"NameCode", vItemText, KeyExpression = "Name+Code", KeyType = vDuplicatesKey}})
    local rows = {}
    for n = 1, count do
        local name = ("n%04d"):format((count - n) // 10)
        assert(add("P", {Name = name, Code = n}))
        rows[n] = {name, n}
    end
    for _, sort in ipairs {"Name,-Code", "Name", "-Name", "Name,Code", "-Name,-Code"} do
        local names = {}
        for direction, item in sort:gmatch("(-?)(%a+)") do names[#names + 1] = {item == "Name" and 1 or 2, direction} end
        local wanted = {}
        for n, row in ipairs(rows) do wanted[n] = row end
        -- Equal values stay in the order of the file.
        table.sort(wanted, function(a, b)
            for _, by in ipairs(names) do
                if a[by[1]] ~= b[by[1]] then return (a[by[1]] < b[by[1]]) == (by[2] == "") end
            end
            return a[2] < b[2]
        end)
        local expected = {}
        for n, row in ipairs(wanted) do expected[n] = row[1] .. ":" .. row[2] end
        ok(VCreateView("S", "P", "*", sort))
        local v, found = File("S"), {}
        ok(VReadFirst("S"))
        while not VOut("S") do
            found[#found + 1] = v.Name .. ":" .. v.Code
            ok(VReadNext("S"))
        end
        equal(#found, count, sort)
        equal(table.concat(found, " "), table.concat(expected, " "), sort)
        ok(VDeleteView("S"))
    end
end)

case("an exclusive view of a view, and an exclusive merge or join of two views, fill them and give the files back their locks", function()
    two_files()
    -- Views held in memory take no file lock. (The views of a server are not merged here.)
    if not require("support.server").wanted() then
        ok(VCreateView("VA", "A"))
        ok(VCreateView("VB", "B"))
        ok(VMergeView("XU", "VA", "VB", vViewUnion, "Code", "Code", vViewExclusive))
        equal(sorted_codes("XU"), "1 2 3 3 4 4 5 6")
        ok(VMergeView("XJ", "VA", "VB", vViewJoin, "Code", "Code", vViewExclusive))
        equal(sorted_codes("XJ"), "3 4")
        ok(VCreateView("XV", "VA", "*", "", vViewExclusive))
        equal(sorted_codes("XV"), "1 2 3 4")
    end
    ok(VMergeView("XF", "A", "B", vViewIntersection, "Code", "Code", vViewExclusive))
    equal(sorted_codes("XF"), "3 4")
    assert(add("A", {Code = 9, Name = "a9"}))
    assert(add("B", {Code = 9, Name = "b9"}))
end)

case("a view of a view is read while it fills, by number and in its sort order, and gives each record once", function()
    local count = 3000
    people(count)
    ok(VCreateView("VA", "T"))
    for round = 1, 3 do
        local numbered, sorted = "XV" .. round, "XS" .. round
        ok(VCreateView(numbered, "VA"))
        local numbers = column(numbered, "N")
        assert(#numbers == count, #numbers)
        for n = 1, count do assert(numbers[n] == n, ("record %d holds %s"):format(n, numbers[n])) end
        ok(VCreateView(sorted, "VA", "*", "Name"))
        local names = column(sorted, "Name")
        assert(#names == count, #names)
        for n = 2, count do assert(names[n - 1] < names[n], names[n]) end
    end
    -- What the program reads in the view of a view still shows in its record of the file. A view that a server
    -- computes moves no record of the client's file.
    if require("support.server").wanted() then return end
    ok(VReadFirst("XV1"))
    assert(File("T").N == 1, File("T").N)
    ok(VReadLast("XS1"))
    equal(File("T").Name, File("XS1").Name)
end)

case("views are created, sorted, merged, joined, written back and read while they fill, and closed in the middle of a fill, on several threads at once", function()
    local count = 3000
    create("T", Items)
    for n = 1, count do assert(add("T", {Name = ("q%05d"):format((n * 7) % count), N = n})) end
    create("R", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Label", vItemText, Size = 8}})
    for n = 1, count, 10 do assert(add("R", {N = n, Label = "r" .. n})) end
    for k = 1, 3 do
        create("W" .. k, Items)
        for n = 1, 50 do assert(add("W" .. k, {Name = ("w%02d"):format(n), N = n})) end
    end

    local function work(k)
        -- Read by record number while the fill runs.
        ok(VCreateView("Big", "T"))
        local v, seen = File("Big"), 0
        ok(VReadFirst("Big"))
        while not VOut("Big") do
            seen = seen + 1
            assert(v.N == seen, v.N)
            ok(VReadNext("Big"))
        end
        assert(seen == count, seen)
        -- Read in the order of its sort item while the fill runs.
        ok(VCreateView("S", "T", "*", "Name"))
        local names = column("S", "Name")
        assert(#names == count, #names)
        for n = 2, #names do assert(names[n - 1] <= names[n], names[n]) end
        -- Sorted again before its fill has ended.
        ok(VCreateView("U", "T"))
        ok(VSortView("U", "-N"))
        local numbers = column("U", "N")
        assert(#numbers == count and numbers[1] == count and numbers[count] == 1, numbers[1])
        -- Merged and joined while other views fill.
        ok(VCreateView("Busy", "T"))
        ok(VMergeView("M", "T", "T", vViewUnion, "N"))
        assert(#column("M", "N") == 2 * count)
        ok(VMergeView("J", "T", "R", vViewJoin, "N", "N"))
        assert(#column("J", "Label") == #column("R", "N"))
        -- Written back once its fill has ended.
        local file = "W" .. k
        ok(VCreateView("L", file, "*", "", vViewLocking))
        local l = File("L")
        ok(VReadFirst("L"))
        while not VOut("L") do
            l.N = l.N + 1000
            ok(VModify("L"))
            ok(VReadNext("L"))
        end
        if require("support.server").wanted() then
            fails(73234, VViewToFile("L"))
        else
            ok(VViewToFile("L"))
            for _, n in ipairs(column(file, "N")) do assert(n > 1000, n) end
        end
        -- Closed in the middle of a fill, and while one waits for its next records.
        for _ = 1, 5 do
            ok(VCreateView("Gone", "T"))
            ok(VReadFirst("Gone"))
            ok(VDeleteView("Gone"))
        end
        ok(VDeleteView("Busy"))
        return k
    end

    local others = {Thread(work, 1), Thread(work, 2)}
    equal(work(3), 3)
    for k, thread in ipairs(others) do equal(thread:join(), k) end
end)

return run()
