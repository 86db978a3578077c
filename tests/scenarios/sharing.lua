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

-- Seeks records under a lock while one process deletes them and adds them again: a record found may be gone before
-- it is locked, and is then not found, as one deleted before the seek.
role("churn", function(kind)
    local counter = open_counters()
    V.NbRetry = 1
    while not io.open("go") do end
    for step = 1, 1500 do
        local id = 1 + step % 3
        local found, message, code = VReadSeekFirst("Counter", "Id", id, vLockWrite)
        if found and kind == "delete" then
            assert(VDelete("Counter"))
        elseif found then
            counter.Count = counter.Count + 1
            assert(VModify("Counter"))
        elseif kind == "delete" and not code then
            assert(add("Counter", {Id = id}))
        elseif code and code ~= 70100 then
            error(("step %d of %s: %s (error %s)"):format(step, kind, message, code))
        end
        if found then assert(VUnlockRecNum("Counter")) end
    end
end)

local function churn()
    open_counters()
    assert(VCreation("Counter"))
    for id = 1, 3 do assert(add("Counter", {Id = id})) end
    assert(VClose("*"))
    local processes = {(start("churn", "delete"))}
    for number = 2, 4 do processes[number] = start("churn", "seek") end
    assert(io.open("go", "w")):close()
    for _, process in ipairs(processes) do assert(process:close()) end
    equal(ok(VCheckIndex("Counter")), 0)
end
case("a record that another process deletes while it is sought under a lock is not found", churn)

-- Holds the record of Id 1 and, once the other process waits for it, changes what stands at its number: the record's
-- key, or the record itself, deleted and replaced by a new one. The delete lets the record go: a seek that meets it
-- then holds the deleted place for a moment, and the add passes over it to another number. The file "placed" gives
-- the number of the record of Id 5.
role("replace", function(how)
    local counter = open_counters()
    assert(VReadSeekLock("Counter", "Id", 1))
    assert(io.open("held", "w")):close()
    while not io.open("waiting") do end
    os.execute("sleep 0.3")
    if how == "key" then
        counter.Id, counter.Count = 5, 50
        assert(VModify("Counter") and VUnlockRecNum("Counter"))
    else
        assert(VDelete("Counter") and add("Counter", {Id = 5, Count = 50}))
    end
    local placed <close> = assert(io.open("placed", "w"))
    placed:write(VRecNum("Counter"))
end)

case("a locked read that waits for a record reads it as it stands once the lock is held", function()
    local counter = open_counters()
    V.NbRetry = 100
    local other = NewContext()
    other:run(open_counters)
    -- A seek for a value that is gone finds nothing, along a key or not; a browse goes on to the next record.
    local reads = {
        {"VReadSeekLock", "Counter", "Id", 1, found = false},
        {"VReadSeekLock", "Counter", "Count", 10, found = false},
        {"VReadFirstLock", "Counter", "Id", found = 2},
    }
    for _, read in ipairs(reads) do
        for _, how in ipairs {"key", "record"} do
            local what = ("%s on %s after a change of the %s"):format(read[1], read[3], how)
            for _, path in ipairs {"held", "waiting", "placed"} do os.remove(path) end
            assert(VClose("*") and VCreation("Counter"))
            for id = 1, 3 do assert(add("Counter", {Id = id, Count = 10 * id})) end
            local process = start("replace", how)
            while not io.open("held") do end
            assert(io.open("waiting", "w")):close()
            local found, message, code = _G[read[1]](table.unpack(read, 2))
            equal({found and counter.Id or found, code}, {read.found, nil}, what)
            if found then assert(VUnlockRecNum("Counter")) end
            assert(process:close())
            -- What stands at the number is free: another context of the process would be refused at once. So is the
            -- record on which a seek that finds nothing stands, and the deleted place that the seek held for a moment.
            local placed = tonumber(read_file("placed"))
            local expected = read.found and {5} or {5, 2}
            if placed ~= 1 then expected[#expected + 1] = "free" end
            equal(other:run(function()
                local met = {}
                for index, number in ipairs(read.found and {placed} or {placed, 2}) do
                    local _, _, code = VReadLock("Counter", number)
                    VUnlockRecNum("Counter")
                    met[index] = code or File("Counter").Id
                end
                if placed ~= 1 then
                    local _, _, code = VLockRecNum("Counter", 1)
                    VUnlockRecNum("Counter", 1)
                    met[#met + 1] = code or "free"
                end
                return met
            end), expected, what)
            other:run(function() assert(VClose("*")) end)
        end
    end
end)

-- Holds the record of Id 2 under a read-and-write lock, or the whole file, until the file "release" appears; lets it go
-- 0.3 s later. A case that failed before it released them is not waited for beyond two minutes.
role("hold for reads", function(what)
    open_counters()
    if what == "file" then
        assert(VLockFile("Counter", vLockReadWrite))
    else
        assert(VReadSeekFirst("Counter", "Id", 2, vLockReadWrite))
    end
    assert(io.open("held", "w")):close()
    local deadline = os.time() + 120
    while not io.open("release") and os.time() < deadline do Sleep(10) end
    os.execute("sleep 0.3")
    if what == "file" then
        assert(VUnlockFile("Counter"))
    else
        assert(VUnlockRecNum("Counter"))
    end
end)

-- The reads that ask for no lock, which a shared file makes first without the system's locks, meet another process's
-- read-and-write lock as any read does: refused after their tries, or waiting for it while they have tries left.
case("a seek and a browse without a lock meet another process's read-and-write lock", function()
    local counter = open_counters()
    for _, what in ipairs {"record", "file"} do
        for _, path in ipairs {"held", "release"} do os.remove(path) end
        assert(VClose("*") and VCreation("Counter"))
        for id = 1, 3 do assert(add("Counter", {Id = id, Count = 10 * id})) end
        local process = start("hold for reads", what)
        while not io.open("held") do end
        V.NbRetry = 1
        for _ = 1, 2 do
            fails(70100, VReadSeekFirst("Counter", "Id", 2))
            if what == "record" then
                -- A seek of a record beside the one held, from either side and under a lock of its own, reads it.
                for _, seek in ipairs {{"VReadSeekFirst", 3}, {"VReadSeekLast", 1}, {"VReadSeekFirst", 3, vLockWrite}} do
                    assert(_G[seek[1]]("Counter", "Id", table.unpack(seek, 2)))
                    equal(counter.Count, 10 * seek[2], seek[1])
                end
                -- So does one that keeps to a filter of bounds or of a condition, and one that finds nothing beyond
                -- its value along the filter, which reads no record before the value: each seek, its value and the
                -- Count of the record found.
                local beyond = {{"VReadSeekFirst", 3, 30}, {"VReadSeekLast", 1, 10}, {"VReadSeekFirst", 4},
                                {"VReadSeekLast", 0}}
                for _, filter in ipairs {{{"Id", 1, 3}, beyond}, {{"Count > 0"}, beyond},
                                         {{"Count > 25"}, {{"VReadSeekLast", 1}}}} do
                    equal(VFilter("Counter", table.unpack(filter[1])), "Id")
                    for _, seek in ipairs(filter[2]) do
                        local found, _, code = _G[seek[1]]("Counter", "Id", seek[2], vKeepFilter)
                        equal({found, code, VOut("Counter") and "out" or counter.Count},
                              {seek[3] ~= nil, nil, seek[3] or "out"},
                              ("%s %d %s"):format(seek[1], seek[2], filter[1][1]))
                    end
                    assert(VDeactivateFilter("Counter"))
                end
                assert(VUnlockRecNum("Counter"))
                assert(VReadFirst("Counter", "Id"))
                equal(counter.Id, 1, what)
                fails(70100, VReadNext("Counter", "Id"))
                assert(VReadLast("Counter", "Id"))
                equal(counter.Id, 3, what)
                fails(70100, VReadPrevious("Counter", "Id"))
            else
                fails(70100, VReadSeekFirst("Counter", "Id", 3))
                fails(70100, VReadFirst("Counter", "Id"))
            end
        end
        -- With tries enough, the read waits for the lock to go.
        V.NbRetry = 100
        assert(io.open("release", "w")):close()
        assert(VReadSeekFirst("Counter", "Id", 2))
        equal(counter.Count, 20, what)
        assert(process:close())
        assert(VReadFirst("Counter", "Id") and VReadNext("Counter", "Id") and VReadNext("Counter", "Id"))
        equal(counter.Id, 3, what)
    end
end)

role("reword", function()
    assert(VMode(vModeMulti))
    local texts = describe_texts()
    assert(VReadSeekLock("T", "Code", 2))
    assert(io.open("held", "w")):close()
    while not io.open("waiting") do end
    os.execute("sleep 0.3")
    texts.Note = "no more"
    assert(VModify("T") and VUnlockRecNum("T"))
end)

-- The results of a search are numbers: the record at one may have lost its words while the browse waited for it.
local_only("a full-text search is no filter of a file on a server")
case("a locked browse of a full-text search passes over a record that lost its words while it waited", function()
    assert(VMode(vModeMulti))
    local texts = create_texts()
    V.NbRetry = 100
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    local process = start("reword")
    while not io.open("held") do end
    assert(io.open("waiting", "w")):close()
    assert(VReadFirstLock("T", search))
    equal(texts.Code, 3)
    assert(process:close())
end)

role("reword at once", function(code, note)
    assert(VMode(vModeMulti))
    local texts = describe_texts()
    assert(VReadSeekFirst("T", "Code", tonumber(code)))
    texts.Note = note
    assert(VModify("T"))
end)

-- A search keeps the records that held its words when it ran: one that another context or process rewords afterwards
-- is looked at again, and passed over once its words are gone; one that gains them is not added.
local_only("a full-text search is no filter of a file on a server")
case("a browse of a full-text search sees the words that another context or process changed after it ran", function()
    assert(VMode(vModeMulti))
    local texts = create_texts()
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    equal(found_codes(search), {2, 3, 4})
    local process = start("reword at once", 4, "blue again")
    assert(process:close())
    equal(found_codes(search), {2, 3})
    local other = NewContext()
    other:run(function()
        assert(VMode(vModeMulti))
        local t = describe_texts()
        assert(VReadSeekFirst("T", "Code", 3))
        t.Note = "small berry"
        assert(VModify("T"))
        assert(VReadSeekFirst("T", "Code", 1))
        t.Note = "a fruit now"
        assert(VModify("T"))
    end)
    equal(found_codes(search), {2})
    other:run(function() assert(VClose("*")) end)
end)

-- A file set made again starts its version again: the same version some changes later is of other records.
local_only("a full-text search is no filter of a file on a server")
case("a browse of a full-text search looks again at the records of a file that another context made again", function()
    local texts = create_texts()
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    local version = VVersion("T")
    local other = NewContext()
    other:run(function()
        local t = describe_texts()
        assert(VCreation("T"))
        for code, note in ipairs {"sweet", "sour fruit", "small berry", "no fruit here"} do
            assert(add("T", {Code = code, Title = "fruitless", Note = note}))
        end
        while VVersion("T") < version do
            assert(VReadSeekFirst("T", "Code", 1))
            assert(VModify("T"))
        end
        equal(VVersion("T"), version)
    end)
    equal(found_codes(search), {2, 4})
    other:run(function() assert(VClose("*")) end)
end)

-- A thread that waits for a record holds nothing that the thread holding it needs to let it go: on a server, a wait
-- there once held the file's cached records until the lock gave up, seconds later, at nearly every meeting.
case("threads that count under locks lose no update, and wait only while the record is held", function()
    open_counters()
    assert(VCreation("Counter"))
    assert(add("Counter", {Id = 1}) and add("Counter", {Id = 2}))
    local function count()
        local counter = File("Counter")
        for step = 1, 50 do
            persist(function() return VReadSeekFirst("Counter", "Id", 1 + step % 2, vLockWrite) end)
            counter.Count = counter.Count + 1
            assert(VModify("Counter") and VUnlockRecNum("Counter"))
        end
    end
    local started = os.time()
    local threads = {}
    for number = 1, 3 do threads[number] = Thread(count) end
    count()
    for _, thread in ipairs(threads) do thread:join() end
    assert(os.time() - started < 20, "the threads waited for each other")
    equal(column("Counter", "Count", "Id"), {100, 100})
end)

case("reads, records, files and a lock block keep the other context out", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 3 do assert(add("Counter", {Id = id})) end
    local other = NewContext()
    other:run(function()
        V.NbRetry = 1
        open_counters()
    end)
    -- What the other context meets: 70100 for a lock, else what it read.
    local function meets(command, ...)
        local arguments = table.pack(...)
        return other:run(function()
            local result, _, code = _G[command](table.unpack(arguments, 1, arguments.n))
            if code then return code end
            VUnlockRecNum("Counter")
            return result and File("Counter").Id
        end)
    end

    for _, read in ipairs {{"VReadLock", "Counter", 2}, {"VReadSeekLock", "Counter", "Id", 2}} do
        assert(_G[read[1]](table.unpack(read, 2)))
        equal({meets("VReadLock", "Counter", 2), meets("VReadNoLock", "Counter", 2), meets("VRead", "Counter", 2)},
              {70100, 2, 2}, read[1])
        equal(meets("VReadSeekNoLock", "Counter", "Id", 2), 2)
        assert(VUnlockRecNum("Counter", 2))
        equal(meets("VReadLock", "Counter", 2), 2)
    end
    for _, browse in ipairs {{"VReadFirstLock", 1}, {"VReadLastLock", 3}} do
        assert(_G[browse[1]]("Counter", "Id"))
        equal({meets("VReadFirstLock", "Counter", "Id"), meets("VReadLastLock", "Counter", "Id")},
              {browse[2] == 1 and 70100 or 1, browse[2] == 3 and 70100 or 3}, browse[1])
        assert(VUnlockRecNum("Counter"))
    end
    local function held() return {meets("VReadLock", "Counter", 1), meets("VReadLock", "Counter", 2)} end
    assert(VReadFirstNoLock("Counter", "Id") and VReadNextLock("Counter", "Id"))
    equal(held(), {1, 70100})
    assert(VReadPreviousLock("Counter", "Id"))
    equal(held(), {70100, 70100})
    assert(VUnlockRecNum("Counter", 1) and VUnlockRecNum("Counter", 2))
    assert(VReadLastNoLock("Counter", "Id") and VReadPreviousNoLock("Counter", "Id") and VReadNextNoLock("Counter", "Id"))
    equal({held(), counter.Id}, {{1, 2}, 3})

    assert(VLockRecNum("Counter", 3))
    equal({meets("VReadLock", "Counter", 3), meets("VModify", "Counter", 3)}, {70100, 70100})
    -- Not waiting for a result set is no leave to pass over a locked record.
    equal(meets("VReadLast", "Counter", "Id", vLockWrite | vNotLocking), 70100)
    assert(VUnlockRecNum("Counter", 3))

    assert(VLockFile("Counter"))
    equal({meets("VRead", "Counter", 1), meets("VModify", "Counter", 1), meets("VLockFile", "Counter")}, {1, 70100, 70100})
    assert(VUnlockFile("Counter"))
    equal(meets("VModify", "Counter", 1), 1)

    assert(VNoModif("Counter"))
    equal({meets("VAdd", "Counter"), meets("VRead", "Counter", 1)}, {70100, 1})
    assert(add("Counter", {Id = 4}) and VEndNoModif("Counter"))
    assert(other:run(function() return VDelete("Counter", 4) end))
    equal(VNbRec("Counter"), 3)

    -- Inside a lock block every read locks, and its end closes the files and so frees them.
    assert(VStartLock())
    assert(VReadFirst("Counter", "Id") and VReadNoLock("Counter", 2))
    equal({meets("VReadLock", "Counter", 1), meets("VReadLock", "Counter", 2)}, {70100, 2})
    assert(VEndLock())
    equal(meets("VReadLock", "Counter", 1), 1)
    assert(VReadFirst("Counter", "Id"))
    equal(meets("VReadLock", "Counter", 1), 1)
    equal(counter.Id, 1)
end)

-- Tries to lock each record of the numbers given, once, and writes what each try met into the file "tried".
role("try to lock", function(...)
    open_counters()
    V.NbRetry = 1
    local met = {}
    for _, number in ipairs {...} do
        local result, _, code = VLockRecNum("Counter", tonumber(number))
        met[#met + 1] = result and "free" or code
        if result then assert(VUnlockRecNum("Counter", tonumber(number))) end
    end
    write_file("tried", table.concat(met, " "))
end)

-- A read without a lock, a plain read and a move only leave alone the locks that the context holds on other records,
-- those that a server reads beside the one asked for to fill the page of the browse among them.
case("the reads that follow a locking read keep its lock", function()
    open_counters()
    assert(VCreation("Counter"))
    for id = 1, 4 do assert(add("Counter", {Id = id})) end
    local function tried(...)
        os.remove("tried")
        assert(start("try to lock", ...):close())
        return read_file("tried")
    end
    for _, reads in ipairs {{"VReadLastNoLock"}, {"VReadLast"}, {"VLast"}, {"VReadLastNoLock", "VReadPreviousNoLock"}} do
        assert(VReadFirstLock("Counter", "Id") and VReadNextLock("Counter", "Id"))
        for _, read in ipairs(reads) do assert(_G[read]("Counter", "Id"), read) end
        equal(tried(1, 2, 3), "70100 70100 free", table.concat(reads, ", "))
        assert(VUnlockRecNum("Counter", 1) and VUnlockRecNum("Counter", 2))
    end
    -- So inside a lock block, where a plain read locks.
    assert(VStartLock())
    assert(VReadFirst("Counter", "Id") and VReadLastNoLock("Counter", "Id"))
    equal(tried(1, 4), "70100 free", "in a lock block")
    assert(VEndLock())
    equal(tried(1), "free", "after the lock block")
end)

-- Holds the records of the numbers given under a read-and-write lock until the file "done" appears.
role("hold records", function(...)
    open_counters()
    for _, number in ipairs {...} do assert(VLockRecNum("Counter", tonumber(number), vLockReadWrite)) end
    write_file("held", "")
    -- A case that failed before it let them go is not waited for beyond two minutes.
    local deadline = os.time() + 120
    while not read_file("done") and os.time() < deadline do Sleep(10) end
end)

-- The loop of the language steps over the records that another holds, and reads none of them, whichever end it starts
-- from and however many follow one another.
case("a loop steps over a held first record and a run of held records, and reads none of them", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 5 do assert(add("Counter", {Id = id})) end
    local process = start("hold records", 1, 3, 4)
    while not read_file("held") do Sleep(10) end
    local function loop(first, step)
        local ids, found, context = {}, Context[first](nil, "Counter", "Id", 0)
        while found do
            ids[#ids + 1] = counter.Id
            found, context = Context[step](context, 0)
        end
        return {ids, context}
    end
    equal(loop("bKL_VLitPremier", "bKL_VLitSuivant"), {{2, 5}, nil}, "forward")
    equal(loop("bKL_VLitDernier", "bKL_VLitPrecedent"), {{5, 2}, nil}, "backward")
    write_file("done", "")
    assert(process:close())
end)

-- A search that finds nothing stands on the nearest record: another that holds that record against reads makes it
-- neither fail nor read it. One that finds the held record meets the lock.
case("a search that finds nothing raises nothing for the nearest record, which another holds", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 3 do assert(add("Counter", {Id = 10 * id, Count = id})) end
    local process = start("hold records", 1, 3)
    while not read_file("held") do Sleep(10) end
    -- Each seek: the value, and what it answers, its error and its found state.
    for _, seek in ipairs {{"VReadSeekFirst", 20, true, nil, true}, {"VReadSeekFirst", 25, false, nil, false},
                           {"VReadSeekFirst", 5, false, nil, false}, {"VReadSeekLast", 15, false, nil, false},
                           {"VSeekFirst", 25, false, nil, false}, {"VReadSeekFirst", 30, false, 70100}} do
        local found, _, code = _G[seek[1]]("Counter", "Id", seek[2])
        local what = seek[1] .. " " .. seek[2]
        equal({found, code}, {seek[3], seek[4]}, what)
        if seek[5] ~= nil then equal(VFound("Counter"), seek[5], what) end
        equal(counter.Count, 2, what .. ": the record in the buffer")
    end
    write_file("done", "")
    assert(process:close())
end)

-- The order of a Unicode key is that of its collation, in which a seek of a whole key still finds its place among the
-- entries of the index: along a filter it reads from there, and not the records before it.
case("a seek along a filter of a collated key reads no record before its value", function()
    assert(VMode(vModeMulti))
    local words = create("W", {{"Word", vItemUnicodeText, Size = 6, KeyType = vUniqueKey}, {"N", vItemInteger4}})
    V.NbRetry = 1
    for n, word in ipairs {"a", "b", "c"} do assert(add("W", {Word = word, N = n})) end
    local other = NewContext()
    other:run(function()
        V.NbRetry = 1
        assert(VMode(vModeMulti))
        describe("W", {{"Word", vItemUnicodeText, Size = 6, KeyType = vUniqueKey}, {"N", vItemInteger4}})
    end)
    equal(VFilter("W", "N > 0"), "Word")
    -- Each seek, the record that the other context holds, the value sought and the N found.
    for _, seek in ipairs {{VReadSeekFirst, 1, "c", 3}, {VReadSeekLast, 3, "a", 1}, {VReadSeekFirst, 2, "d"},
                           {VReadSeekLast, 2, ""}} do
        other:run(function() assert(VLockRecNum("W", seek[2], vLockReadWrite)) end)
        local found, _, code = seek[1]("W", "Word", seek[3], vKeepFilter)
        equal({found, code, VOut("W") and "out" or words.N}, {seek[4] ~= nil, nil, seek[4] or "out"}, seek[3])
        other:run(function() assert(VUnlockRecNum("W", seek[2])) end)
    end
end)

-- A record that another process came to hold against reads after the browse read it ahead is refused once the lock is
-- known, as a read by number refuses it, and the browse stays on the record before it; a read without a lock passes.
case("a browse refuses a record that another came to hold against reads after it was read ahead", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 4 do assert(add("Counter", {Id = id})) end
    assert(VReadFirst("Counter", "Id"))
    local process = start("hold records", 3)
    while not read_file("held") do Sleep(10) end
    equal(awaited(function() return select(3, VRead("Counter", 3)) end, 70100), 70100, "the read by number")
    local function step(command)
        local result, _, code = command("Counter", "Id")
        return code or result and counter.Id
    end
    equal({step(VReadNext), step(VReadNext), counter.Id}, {2, 70100, 2})
    equal(step(VReadNextNoLock), 3)
    write_file("done", "")
    assert(process:close())
end)

-- Holds the record of the number given by a read that locks it for reading and writing, changes it when the file
-- "change" appears, and puts it back and lets it go when the file "done" appears.
role("hold by a locking read", function(number)
    local counter = open_counters()
    assert(VReadSeekFirst("Counter", "Id", tonumber(number), vLockReadWrite))
    write_file("held", "")
    local deadline = os.time() + 120
    while not read_file("change") and os.time() < deadline do Sleep(10) end
    counter.Count = -1
    assert(VModify("Counter"))
    write_file("changed", "")
    while not read_file("done") and os.time() < deadline do Sleep(10) end
    counter.Count = tonumber(number)
    assert(VModify("Counter") and VUnlockRecNum("Counter", tonumber(number)))
end)

-- A record that another context, thread or process holds by a read that locks it against reads is refused to the reads that
-- ask for no lock type, before and after the holder changes it, as it is once the holder locks it by the lock command:
-- by a read by number of the copy that the browse brought, by the browse that read it ahead and by a second browse.
-- Only a read without a lock passes. Once it is free, the read finds the record as it was put back.
case("a record that another holds by a locking read is refused to plain reads, before and after it changes", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 4 do assert(add("Counter", {Id = id, Count = id})) end
    local other = NewContext()
    other:run(function() open_counters() end)
    local process
    local holders = {
        context = {
            take = function() other:run(function() assert(VReadSeekFirst("Counter", "Id", 3, vLockReadWrite)) end) end,
            change = function()
                other:run(function()
                    File("Counter").Count = -1
                    assert(VModify("Counter"))
                end)
            end,
            free = function()
                other:run(function()
                    File("Counter").Count = 3
                    assert(VModify("Counter") and VUnlockRecNum("Counter", 3))
                end)
            end,
        },
        -- A thread works on a copy of the context, with its files.
        thread = {
            take = function()
                for _, name in ipairs {"held", "change", "changed", "done"} do os.remove(name) end
                process = Thread(function()
                    local deadline = os.time() + 120
                    assert(VReadSeekFirst("Counter", "Id", 3, vLockReadWrite))
                    write_file("held", "")
                    while not read_file("change") and os.time() < deadline do Sleep(10) end
                    File("Counter").Count = -1
                    assert(VModify("Counter"))
                    write_file("changed", "")
                    while not read_file("done") and os.time() < deadline do Sleep(10) end
                    File("Counter").Count = 3
                    assert(VModify("Counter") and VUnlockRecNum("Counter", 3))
                end)
                while not read_file("held") do Sleep(10) end
            end,
            change = function()
                write_file("change", "")
                while not read_file("changed") do Sleep(10) end
            end,
            free = function()
                write_file("change", "")
                write_file("done", "")
                process:join()
            end,
        },
        process = {
            take = function()
                for _, name in ipairs {"held", "change", "changed", "done"} do os.remove(name) end
                process = start("hold by a locking read", 3)
                while not read_file("held") do Sleep(10) end
            end,
            change = function()
                write_file("change", "")
                while not read_file("changed") do Sleep(10) end
            end,
            free = function()
                write_file("change", "")
                write_file("done", "")
                assert(process:close())
            end,
        },
    }
    local function step(command)
        local result, _, code = command("Counter", "Id")
        return code or result and counter.Id
    end
    local function by_number() return select(3, VRead("Counter", 3)) or counter.Count end
    for _, name in ipairs {"context", "thread", "process"} do
        local holder = holders[name]
        for _, changed in ipairs {false, true} do
            local what = name .. (changed and ", changed" or "")
            -- The browse stands on the record, whose copy it keeps while the holder changes it.
            equal({step(VReadFirst), step(VReadNext), step(VReadNext)}, {1, 2, 3}, what)
            holder.take()
            if changed then holder.change() end
            -- Another process's lock is announced in its own time; a lock of this process is known at once.
            local first = by_number()
            if name == "process" then first = awaited(by_number, 70100) end
            equal(first, 70100, what .. ": the read by number")
            equal({step(VReadPrevious), step(VReadNext), counter.Id}, {2, 70100, 2}, what .. ": the browse")
            equal({step(VReadFirst), step(VReadNext), step(VReadNext)}, {1, 2, 70100}, what .. ": a second browse")
            equal(step(VReadNextNoLock), 3, what .. ": a read without a lock")
            holder.free()
            equal(awaited(by_number, 3), 3, what .. ": the read once it is free")
        end
    end
end)

-- A browse of a thread that meets a record that this process holds, which its window read ahead, is refused it or
-- reads it once it is free, as it was put back: the holder's change of it, which asked nothing of the locks, kept the
-- lock, and the reader never sees what it was changed to meanwhile.
case("a browse that meets a record that another thread holds and changes never reads it changed", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    -- The reader tries for seconds, well beyond the time the record is held.
    V.NbRetry, V.NbRetryRead = 2000, 2000
    for id = 1, 4 do assert(add("Counter", {Id = id, Count = id})) end
    for _, name in ipairs {"ahead", "held", "reading"} do os.remove(name) end
    local reader = Thread(function()
        local read = File("Counter")
        assert(VReadFirst("Counter", "Id") and VReadNext("Counter", "Id"))
        write_file("ahead", "")
        while not read_file("held") do Sleep(10) end
        write_file("reading", "")
        local found, _, code = VReadNext("Counter", "Id")
        return found and {read.Id, read.Count} or code
    end)
    while not read_file("ahead") do Sleep(10) end
    assert(VReadSeekFirst("Counter", "Id", 3, vLockReadWrite))
    write_file("held", "")
    while not read_file("reading") do Sleep(10) end
    Sleep(200)
    for _, count in ipairs {-1, 3} do
        counter.Count = count
        assert(VModify("Counter"))
        Sleep(300)
    end
    assert(VUnlockRecNum("Counter", 3))
    -- A local file refuses the lock of another context of the process at once; a server's client waits for it.
    local met = reader:join()
    if met ~= 70100 then equal(met, {3, 3}) end
end)

case("a browse reads up to a record that another context holds for reading, from either end", function()
    local counter = open_counters()
    assert(VCreation("Counter"))
    V.NbRetry = 1
    for id = 1, 4 do assert(add("Counter", {Id = id})) end
    local other = NewContext()
    other:run(function()
        V.NbRetry = 1
        open_counters()
        assert(VLockRecNum("Counter", 2, vLockReadWrite) and VLockRecNum("Counter", 3, vLockWrite))
    end)
    local function step(command)
        local result, _, code = command("Counter", "Id")
        return code or result and counter.Id
    end
    equal({step(VReadFirst), step(VReadNext)}, {1, 70100})
    equal({step(VReadLast), step(VReadPrevious), step(VReadPrevious)}, {4, 3, 70100})
    -- It goes on from the record on which it stands, which the other context may hold since, and tells where it stands:
    -- that record is not read again. So it does under a filter of a condition, which is tested on the records that the
    -- browse reads.
    local function hold(free, held)
        other:run(function()
            for _, number in ipairs(free) do assert(VUnlockRecNum("Counter", number)) end
            assert(VLockRecNum("Counter", held, vLockReadWrite))
        end)
    end
    for _, condition in ipairs {false, "Count >= 0"} do
        if condition then
            hold({4}, 2)
            equal(VFilter("Counter", condition), "Id")
        end
        local what = condition or "no filter"
        equal(step(VReadFirst), 1, what)
        hold({2}, 1)
        equal(VGetCurrentPosition("Counter", "Id"), 250, what)
        -- A write of the other context empties the page, and the position saved then is still that of the record.
        other:run(function()
            assert(VRead("Counter", 4))
            File("Counter").Count = File("Counter").Count + 40
            assert(VModify("Counter"))
        end)
        local saved = ok(VSavePosition("Counter", "Id"))
        equal({step(VReadNext), step(VReadNext)}, {2, 3}, what)
        hold({1, 3}, 3)
        assert(VRestorePosition(saved))
        equal({counter.Id, step(VReadNext)}, {1, 2}, what)
        equal(step(VReadLast), 4, what)
        hold({3}, 4)
        equal({step(VReadPrevious), step(VReadPrevious)}, {3, 2}, what)
    end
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

role("lock a record", function(number)
    open_counters()
    assert(VLockRecNum("Counter", tonumber(number)))
    assert(io.open("held", "w")):close()
    while not io.open("done") do Sleep(10) end
end)

-- A deleted record that another holds locked is theirs still: an add that took its number would hand them the new
-- record, and one asking for a lock would wait for them.
case("an add takes no deleted record that another context or process holds locked", function()
    open_counters()
    V.NbRetry = 1
    local other = NewContext()
    for _, holder in ipairs {"context", "process"} do
        os.remove("held")
        os.remove("done")
        assert(VClose("*") and VCreation("Counter"))
        for id = 1, 3 do assert(add("Counter", {Id = id})) end
        assert(VDelete("Counter", 2))
        local process
        if holder == "context" then
            other:run(function() assert(open_counters() and VLockRecNum("Counter", 2)) end)
        else
            process = start("lock a record", 2)
            while not io.open("held") do Sleep(10) end
        end
        assert(add("Counter", {Id = 4}))
        local numbers = {VRecNum("Counter")}
        assert(add("Counter", {Id = 5}, vLockWrite) and VUnlockRecNum("Counter"))
        numbers[2] = VRecNum("Counter")
        if process then
            assert(io.open("done", "w")):close()
            assert(process:close())
        else
            other:run(function() assert(VClose("*")) end)
        end
        assert(add("Counter", {Id = 6}))
        numbers[3] = VRecNum("Counter")
        equal(numbers, {4, 5, 2}, holder)
        equal(column("Counter", "Id", "Id"), {1, 3, 4, 5, 6}, holder)
    end
end)

-- The add takes the deleted record that its own context holds; refused, it leaves that record held as before.
case("a refused add leaves its context's lock on the deleted record that it chose", function()
    open_counters()
    V.NbRetry = 1
    assert(VCreation("Counter"))
    for id = 1, 3 do assert(add("Counter", {Id = id})) end
    assert(VDelete("Counter", 2) and VLockRecNum("Counter", 2))
    local other = NewContext()
    other:run(open_counters)
    for _, lock in ipairs {false, vLockWrite} do
        fails(70010, add("Counter", {Id = 1}, lock or nil))
        other:run(function() fails(70100, VLockRecNum("Counter", 2)) end)
    end
    assert(VUnlockRecNum("Counter", 2))
    other:run(function() assert(VLockRecNum("Counter", 2) and VUnlockRecNum("Counter", 2) and VClose("*")) end)
end)

role("hold", function()
    open_counters()
    assert(VReadSeekFirst("Counter", "Id", 2, vLockWrite))
    assert(io.open("held", "w")):close()
    while not io.open("done") do Sleep(10) end
end)

case("a file that another process holds refuses the mono-user mode, which is then not half taken", function()
    open_counters()
    assert(VCreation("Counter"))
    for id = 1, 3 do assert(add("Counter", {Id = id})) end
    V.NbRetry = 1
    local holder = start("hold")
    while not io.open("held") do Sleep(10) end
    -- A server is sent the mode without an answer being read, so it cannot refuse it: only the local file does.
    if not require("support.server").wanted() then
        for _ = 1, 2 do fails(70100, VMode("Counter", vModeMono)) end
    end
    assert(io.open("done", "w")):close()
    assert(holder:close())
    equal(VMode("Counter", vModeMono), vModeMulti)
    equal(VMode("Counter", vModeMulti), vModeMono)
end)

local function open_rebuilt()
    assert(VMode(vModeMulti))
    return describe("Rebuilt", {{"Id", vItemInteger4, KeyType = vUniqueKey},
                                {"Name", vItemText, Size = 20, KeyType = vDuplicatesKey},
                                {"Rank", vItemInteger8, KeyType = vDuplicatesKey}})
end

role("rebuild", function()
    open_rebuilt()
    assert(io.open("rebuilding", "w")):close()
    -- On a server the clients' commands meet in the server's one table, which a rebuild holds from its start to its
    -- end: a read waits for it there instead of being refused, so a short rest between rebuilds lets reads in.
    local rest = require("support.server").wanted() and 20 or 0
    repeat
        assert(VIndex("Rebuilt"))
        if rest > 0 then Sleep(rest) end
    until io.open("stop")
end)

case("a process sees another's rebuild in progress and waits for its end", function()
    open_rebuilt()
    assert(VCreation("Rebuilt"))
    for n = 1, 5000 do assert(add("Rebuilt", {Id = n, Name = "n" .. n % 977, Rank = n * 7})) end
    assert(VClose("Rebuilt"))
    local rebuilder = start("rebuild")
    while not io.open("rebuilding") do Sleep(5) end
    -- A rebuild publishes at least 1 from its start, and its process holds the zone, so this is no abandoned one.
    local progress = 0
    repeat
        progress = VIndexingInProgress("Rebuilt")
        Sleep(1)
    until progress > 0
    assert(progress <= 100)
    assert(io.open("stop", "w")):close()
    equal(VIndexingInProgress("Rebuilt", Window(1)), 0)
    assert(rebuilder:close())
    equal(VIndexingInProgress("Rebuilt"), 0)
    equal(VCheckIndex("Rebuilt"), 0)
end)

-- A read and an add of another process meet the rebuild at any point of its passes over the records: each gets the
-- record that it asked for or is told of the rebuild or of the lock, and no add is lost or left out of the keys.
case("a process reads and adds while another rebuilds, and gets what it asked for or is refused", function()
    open_rebuilt()
    assert(VCreation("Rebuilt"))
    local count = 3000
    for n = 1, count do assert(add("Rebuilt", {Id = n, Name = "n" .. n % 977, Rank = n * 7})) end
    assert(VClose("Rebuilt"))
    local rebuilder = start("rebuild")
    while not io.open("rebuilding") do Sleep(5) end
    V.NbRetry = 1
    local refused = {[70100] = true, [70720] = true}
    local kept, read = 0, 0
    -- On a server each read may wait for a whole rebuild: there a sample of the records is read in each round.
    local stride = require("support.server").wanted() and 61 or 7
    local worked, failure = pcall(function()
        for round = 1, 20 do
            for n = 1 + round % stride, count, stride do
                local found, message, code = VRead("Rebuilt", n)
                if found then
                    read = read + 1
                    if File("Rebuilt").Id ~= n then error(("record %d holds %d"):format(n, File("Rebuilt").Id)) end
                elseif not refused[code] then
                    error(("%s (error %s)"):format(message, code))
                end
            end
            -- A refused opening leaves the files closed, and the reset opens them again: it may meet the rebuild too.
            local added, message, code = VReset("Rebuilt")
            if added then
                fill("Rebuilt", {Id = count + round, Name = "new", Rank = 0})
                added, message, code = VAdd("Rebuilt")
            end
            if added then
                kept = kept + 1
            elseif not refused[code] then
                error(("%s (error %s)"):format(message, code))
            end
        end
    end)
    assert(io.open("stop", "w")):close()
    assert(rebuilder:close())
    assert(worked, failure)
    equal(VNbRec("Rebuilt"), count + kept)
    equal(VCheckIndex("Rebuilt"), 0)
    for id = count + 1, count + 20 do
        if VReadSeekFirst("Rebuilt", "Id", id) then kept = kept - 1 end
    end
    equal(kept, 0)
end)

-- An opening reads the headers of the index without the header lock, under which another process's rebuild makes its
-- new index: one that meets that index before its header is written, or that reads the former index's headers and then
-- finds its state wiped, is refused as at any other moment of the rebuild. A loaded machine, where the rebuild is held
-- up in the midst of making the index, shows the second.
local_only("on a server the opening and the rebuild meet in its one table, which a rebuild holds to its end")
case("a process opens the files again and again while another rebuilds them, and is refused or reads", function()
    open_rebuilt()
    assert(VCreation("Rebuilt"))
    for n = 1, 20 do assert(add("Rebuilt", {Id = n, Name = "n" .. n, Rank = n})) end
    assert(VClose("Rebuilt"))
    local rebuilder = start("rebuild")
    while not io.open("rebuilding") do Sleep(5) end
    V.NbRetry = 1
    local refused = {[70100] = true, [70720] = true}
    local worked, failure = pcall(function()
        for _ = 1, 1000 do
            assert(VClose("Rebuilt"))
            local found, message, code = VRead("Rebuilt", 1)
            if not found and not refused[code] then error(("%s (error %s)"):format(message, code)) end
            if found and File("Rebuilt").Id ~= 1 then error(("record 1 holds %d"):format(File("Rebuilt").Id)) end
        end
    end)
    assert(io.open("stop", "w")):close()
    assert(rebuilder:close())
    assert(worked, failure)
    equal(VCheckIndex("Rebuilt"), 0)
end)

return run()
