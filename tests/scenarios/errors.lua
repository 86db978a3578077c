-- What a failed command leaves to the program, what the engine mends by itself, and what a thread starts with.
require "support.cases"
require "support.files"

local function create_codes()
    return create("T", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"N", vItemInteger4}})
end

case("the state variables tell what the last record command met", function()
    create_codes()
    for n = 1, 3 do assert(add("T", {Code = n, N = n})) end
    local function state() return {V.Error, V.Found, V.Out, V.NumRec, V.Duplicates} end
    assert(VRead("T", 2))
    -- A read by number on a server sets V.Found, which a local one leaves false.
    equal(state(), {0, require("support.server").wanted(), false, 2, false})
    fails(72304, VRead("T", -4))
    equal(state(), {2304, false, true, -1, false}, "a refused record number")
    fails(70114, VRead("Nope", 1))
    equal(state(), {114, false, true, -1, false}, "an unknown file")
    assert(VReadSeekFirst("T", "Code", 3))
    equal(state(), {0, true, false, 3, false})
    fails(70010, add("T", {Code = 1}))
    equal(state(), {10, true, false, 3, true}, "a duplicate")
    -- The default window ran commands of its own; what the program reads is still the failure.
    equal(LastWindow, "Doublon")
    Windows = {Doublon = function()
        assert(VReadFirst("T", "Code"))
        return 0x80000001
    end}
    fails(70010, add("T", {Code = 2}))
    equal(state(), {10, true, false, 1, true}, "after a window")
    equal({VError(), V.Integrity}, {70010, 0})
end)

case("an error that the program does not test fails the next command only", function()
    local t = create_codes()
    assert(add("T", {Code = 1}))
    -- No assistance, which would count as a test.
    assert(VOnError("T", vErrDuplicates, ""))
    fails(70010, add("T", {Code = 1}))
    fails(70800, VReadFirst("T", "Code"))
    assert(VReadFirst("T", "Code"))
    fails(70010, add("T", {Code = 1}))
    equal(VErrorDuplicates(), true)
    assert(VReadFirst("T", "Code"))
    -- A thread starts with its parent's untested error, and each of them meets it once.
    fails(70010, add("T", {Code = 1}))
    V.NbRetry, VUser.Login = 3, "ann"
    local seen = Thread(function()
        local first = {select(3, VReadFirst("T", "Code"))}
        return {first[1], VReadFirst("T", "Code"), V.NbRetry, VUser.Login, t.Code}
    end):join()
    equal(seen, {70800, true, 3, "ann", 1})
    fails(70800, VReadFirst("T", "Code"))
    assert(VReadFirst("T", "Code"))
end)

case("a damaged or lost index is rebuilt when the file is small enough, and only then", function()
    local t = create_codes()
    for n = 1, 300 do assert(add("T", {Code = n, N = n})) end
    assert(VClose("T"))
    assert(os.execute("dd if=/dev/zero of='" .. data_path("t.ndx") .. "' bs=4096 seek=1 count=2 conv=notrunc status=none"))
    V.AutoIndexingLimit = 0
    fails(70012, VReadSeekFirst("T", "Code", 150))
    V.AutoIndexingLimit = 100000
    assert(VReadSeekFirst("T", "Code", 150))
    equal({t.N, VCheckIndex("T")}, {150, 0})

    assert(VClose("T") and os.remove(data_path("t.ndx")))
    V.AutoIndexingLimit = 299
    fails(70052, VReadSeekFirst("T", "Code", 150))
    V.AutoIndexingLimit = 300
    assert(VReadSeekFirst("T", "Code", 20))
    equal({t.N, VCheckIndex("T"), V.Error}, {20, 0, 0})
end)

local function describe_codes(name)
    describe(name, {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"N", vItemInteger4}})
end

role("make codes", function(name)
    describe_codes(name)
    assert(VCreation(name))
    for n = 1, 20 do assert(add(name, {Code = n, N = n})) end
    assert(VClose(name))
end)

-- The damage is met by the first command that uses the file in this process, which has no access to it yet.
case("a file made elsewhere whose index is lost or damaged is rebuilt by its first command, which runs once", function()
    local function index(name) return "'" .. data_path(name:lower() .. ".ndx") .. "'" end
    for _, each in ipairs {
        {"Lost", function(name) assert(os.remove(data_path(name:lower() .. ".ndx"))) end},
        {"Cut", function(name) assert(os.execute("truncate -s 1000 " .. index(name))) end},
        {"Zeroed", function(name)
            assert(os.execute("dd if=/dev/zero of=" .. index(name) .. " bs=4096 count=1 conv=notrunc status=none"))
        end},
    } do
        local name, damage = table.unpack(each)
        assert(start("make codes", name):close())
        damage(name)
        describe_codes(name)
        local file = File(name)
        assert(add(name, {Code = 21, N = 21}), name)
        equal({VNbRec(name), #column(name, "Code", "Code")}, {21, 21}, name)
        assert(VReadSeekFirst(name, "Code", 15), name)
        equal({file.N, ok(VCheckIndex(name))}, {15, 0}, name)
    end
end)

case("an index or full-text file whose header is gone is a damaged one, rebuilt when the file is small enough",
     function()
    local search = "MATCH(Title, Note) AGAINST('fruit')"
    -- Zeroed, cut within it, and a data file in the index's place.
    local damages = {"dd if=/dev/zero of=%s bs=4096 count=1 conv=notrunc status=none", "truncate -s 12 %s",
                     "cp '" .. data_path("t.fic") .. "' %s"}
    for _, file in ipairs {"t.ndx", "t.ftx"} do
        for _, damage in ipairs(damages) do
            local what = file .. ": " .. damage
            create_texts()
            assert(VClose("T"))
            assert(os.execute(damage:format("'" .. data_path(file) .. "'")))
            V.AutoIndexingLimit = 0
            fails(70012, VReadSeekFirst("T", "Code", 3))
            V.AutoIndexingLimit = 100000
            assert(VReadSeekFirst("T", "Code", 3), what)
            equal({File("T").Title, ok(VCheckIndex("T"))}, {"red cherry", 0}, what)
            if not require("support.server").wanted() then
                equal(found_codes(ok(VFilter("T", search))), {2, 3, 4}, what)
            end
            assert(VClose("T") and VCancelDeclaration("T"))
            for _, each in ipairs {"t.fic", "t.ndx", "t.ftx", "t.mmo"} do os.remove(data_path(each)) end
        end
    end
end)

case("a statement on a file whose index is damaged fails with the index's error, or runs on it rebuilt", function()
    WriteAnalysis("set.rzd", {Name = "Set", Files = {{Name = "T", Items = {
        {Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
        {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey}, {Name = "N", Type = vItemInteger4}}},
        {Name = "U", Items = {{Name = "Id", Type = vItemInteger4, KeyType = vUniqueKey},
                              {Name = "Code", Type = vItemInteger4}}}}})
    equal(SQLConnecte("set.rzd", "", ""), -1)
    assert(VCreation("T") and VCreation("U"))
    local stale
    for n = 1, 3000 do
        if n == 1001 then
            assert(VClose("T"))
            stale = read_file(data_path("t.ndx"))
        end
        assert(add("T", {Code = n, Name = "n" .. n, N = n}))
    end
    for id = 1, 3 do assert(add("U", {Id = id, Code = id * 10})) end
    assert(VClose("*"))
    local whole = read_file(data_path("t.ndx"))
    local zeroed = whole:sub(1, 4096) .. ("\0"):rep(#whole - 4096)

    local function column(item)
        local found = {}
        ok(VReadFirst("Q"))
        while not VOut("Q") do
            found[#found + 1] = File("Q")[item]
            ok(VReadNext("Q"))
        end
        return found
    end
    local function n_of(code)
        ok(VReadSeekFirst("T", "Code", code))
        return V.Found and File("T").N or "none"
    end
    local select = "SELECT Code, N FROM T WHERE Code BETWEEN 1999 AND 2001"
    -- The header page left whole and the rest zeroed, the second half cut, or an older copy; and the file on the
    -- inner side of a join, and under each write, which opens it through its own access.
    local runs = {
        {"zeroed", zeroed, select, function() return column("N") end, {1999, 2000, 2001}},
        {"cut", whole:sub(1, #whole // 2), select, function() return column("N") end, {1999, 2000, 2001}},
        {"stale", stale, select, function() return column("N") end, {1999, 2000, 2001}},
        {"join", zeroed, "SELECT U.Id, T.N FROM U JOIN T ON T.Code = U.Code", function() return column("N") end,
         {10, 20, 30}},
        {"update", zeroed, "UPDATE T SET N = 0 WHERE Code = 5", function() return n_of(5) end, 0},
        {"delete", zeroed, "DELETE FROM T WHERE Code = 6", function() return n_of(6) end, "none"},
        {"insert", zeroed, "INSERT INTO T (Code, Name, N) VALUES (5000, 'x', 7)", function() return n_of(5000) end, 7},
    }
    for _, run in ipairs(runs) do
        local name, bytes, statement, result, expected = table.unpack(run)
        write_file(data_path("t.ndx"), bytes)
        V.AutoIndexingLimit = 0
        fails(70012, VExecuteSQLQuery("Q", statement))
        -- The language's SQL functions say that the statement did not run.
        local done, message, code = SQLExec(statement, "S")
        equal({done, code}, {0, 70012}, name)
        assert(message:find("t.ndx", 1, true), message)
        assert(VClose("*"))

        -- On a server the statement runs beside its files, and fails with the index's error whatever the setting.
        if not require("support.server").wanted() then
            V.AutoIndexingLimit = 100000
            ok(VExecuteSQLQuery("Q", statement))
            equal({result(), ok(VCheckIndex("T"))}, {expected, 0}, name)
            assert(VClose("*"))
        end
    end
end)

local_only("a full-text search is no filter of a server's file")
case("the check of a file's indexes finds the damage that the next read of them meets", function()
    local search = "MATCH(Title, Note) AGAINST('fruit')"
    for _, damaged in ipairs {{"t.ndx", function() return VReadSeekFirst("T", "Code", 3) end},
                              {"t.ftx", function() return VFilter("T", search) end}} do
        local file, read = damaged[1], damaged[2]
        create_texts()
        assert(VClose("T"))
        local bytes = read_file(data_path(file))
        write_file(data_path(file), bytes:sub(1, 1024) .. ("\0"):rep(#bytes - 1024))
        V.AutoIndexingLimit = 0
        equal(ok(VCheckIndex("T")), 1, file)
        fails(70012, read())
        V.AutoIndexingLimit = 100000
        ok(read())
        equal(ok(VCheckIndex("T")), 0, file)
        equal(found_codes(ok(VFilter("T", search))), {2, 3, 4}, file)
        assert(VClose("T") and VCancelDeclaration("T"))
        for _, each in ipairs {"t.fic", "t.ndx", "t.ftx", "t.mmo"} do os.remove(data_path(each)) end
    end
end)

case("the error commands read the last error and leave it as it was", function()
    create_codes()
    assert(add("T", {Code = 1}))
    assert(VOnError("*", vErrAll + vErrIndex, ""))
    fails(70010, add("T", {Code = 1}))
    equal({VErrorLock(), VErrorIntegrity(), VErrorPassword(), VErrorDuplicates()}, {false, 0, false, true})
    equal({VErrorInfo(vErrFile), VErrorInfo(vErrItem), VError(vErrMain), VError()}, {"T", "Code", 70010, 70010})
    -- An entry that the error lacks is a failure that records nothing.
    fails(70010, VErrorInfo(vErrRecNum))
    fails(72302, VErrorInfo(9999))
    equal({VError(), V.Error}, {72302, 2302})
    fails(72302, VOnError("T", 0x800))
end)

case("the counts and the general information of version 5.5 leave crossed and deleted records apart", function()
    create("T", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}})
    for n = 1, 5 do assert(add("T", {Code = n})) end
    assert(VDelete("T", 2) and VCross("T", 3))
    assert(VInfoGene("T"))
    equal({V.NbRec, V.NbDel, V.Dir, V.Ext, V.Memo, V.log, V.Gen, V.NumRec}, {3, 2, "", ".fic", 1, 0, 0, 5})
    equal({VNbRec_55("T"), VNbDel_55("T")}, {3, 2})
    equal({VNbRec("T"), VNbRec("T", vStateAll), VNbRec("T", vStateCrossed), VNbRec("T", vStateDel)}, {3, 5, 1, 1})
    fails(72302, VNbRec("T", 0x10))
    fails(70114, VInfoGene("Nope"))
    equal({V.Error, V.NumRec, V.NbRec}, {114, -1, 3})
end)

case("a window that a thread's failure asks for opens on the main thread, on the thread's context", function()
    local t = create_codes()
    assert(add("T", {Code = 1}))
    Windows = {Doublon = function()
        t.Code = t.Code + 1
        return -0x80000000
    end}
    equal(Thread(function() return {add("T", {Code = 1}), t.Code} end):join(), {true, 2})
    equal({t.Code, VNbRec("T")}, {1, 2})
end)

case("after a lost race the program reads the three records of the conflict, and the error stays", function()
    local function open_counters()
        assert(VMode(vModeMulti))
        return describe("Counter", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Count", vItemInteger4}})
    end
    local counter = open_counters()
    assert(VCreation("Counter") and add("Counter", {Id = 1, Count = 1}))
    local other = NewContext()
    other:run(function()
        open_counters()
        assert(VRead("Counter", 1))
    end)
    counter.Count = 7
    assert(VModify("Counter"))
    other:run(function()
        counter.Count = 5
        fails(70700, VModify("Counter"))
        local function value(kind) return VErrorModification("Counter", "Count", kind) end
        equal({value(vRecRead), value(vRecFile), value(vRecUser)}, {"1", "7", "5"})
        equal({VErrorStatusModification("Counter", vRecFile), VError()}, {vStateActive, 70700})
        fails(72302, VErrorModification("Counter", "Count", 7))
        equal(select(1, VErrorStatusModification("Nope", vRecFile)), vStateInvalid)
    end)
end)

case("a conflict names the items changed on both sides; one elsewhere to others or to the same value is none", function()
    local items = {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"A", vItemInteger4}, {"B", vItemText, Size = 5},
                   {"K", vItemText, KeyExpression = "A+B", KeyType = vDuplicatesKey}, {"M", vItemTextMemo},
                   {"C", vItemInteger4}}
    assert(VMode(vModeMulti))
    local t = create("T", items)
    assert(add("T", {Id = 1, A = 1, B = "b", M = "m", C = 0}))
    local other = NewContext()
    other:run(function() assert(VMode(vModeMulti)); describe("T", items) end)
    -- Each step: what the other context writes, what this one then writes over the record that it read before, and
    -- the items of the conflict, or none when the write goes through.
    local steps = {{{A = 2, B = "c", M = "m2"}, {A = 3, B = "d", M = "m3", C = 9}, "A\r\nB"},
                   {{A = 5, C = 1}, {A = 5, C = 2}, "C"},
                   {{A = 6, M = "m4"}, {A = 6, B = "e"}, nil}}
    for rank, step in ipairs(steps) do
        local elsewhere, here, conflict = table.unpack(step)
        assert(VRead("T", 1))
        other:run(function(values) assert(VRead("T", 1)); fill("T", values); assert(VModify("T")) end, elsewhere)
        fill("T", here)
        if conflict then
            fails(70700, VModify("T"))
            equal(VErrorInfo(vErrItem), conflict, ("the items of conflict %d"):format(rank))
        else
            assert(VModify("T"))
            assert(VRead("T", 1))
            equal({t.A, t.B, t.C}, {6, "e", 1}, "the write that crosses no change")
        end
    end
    other:close()
end)

case("a record that another context deleted or crossed out since it was read is a conflict that names no item", function()
    local items = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vUniqueKey},
                   {"N", vItemInteger4}}
    assert(VMode(vModeMulti))
    local t = create("T", items)
    for code = 1, 3 do assert(add("T", {Code = code, N = code})) end
    local other = NewContext()
    other:run(function() assert(VMode(vModeMulti)); describe("T", items) end)
    -- Each step: the record, what this context does to it before it reads it, what the other then does, and the
    -- record's state in the file afterwards.
    local steps = {{1, nil, "VDelete", vStateDel}, {2, nil, "VCross", vStateCrossed}, {3, "VCross", "VDelete", vStateDel}}
    for _, step in ipairs(steps) do
        local n, before, theirs, state = table.unpack(step)
        if before then assert(_G[before]("T", n)) end
        assert(VRead("T", n))
        other:run(function(command, record) assert(_G[command]("T", record)) end, theirs, n)
        t.N = 50
        fails(70700, VModify("T"))
        equal({VErrorInfo(vErrItem), VErrorStatusModification("T", vRecFile)}, {"", state}, theirs .. " " .. n)
        equal(settled(function() return VState("T", n) end), state, "the record stays as the other left it")
    end
    equal({VNbRec("T"), VNbRec("T", vStateAll)}, {0, 3})
    other:close()
end)

return run()
