-- The full-text file follows the records, and positions on keys follow the indexes.
require "support.cases"
require "support.files"

local function create_notes(properties)
    local file = New("FileDescription", properties)
    file.Name = "T"
    for _, item in ipairs {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Title", Type = vItemText, Size = 30}, {Name = "Note", Type = vItemTextMemo},
                           {Name = "Wide", Type = vItemUnicodeText, Size = 20},
                           {Name = "WideNote", Type = vItemUnicodeMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Title+Note+Wide+WideNote",
                                                              MinimumLength = 3})))
    assert(VDescribeFile(file))
    assert(VCreation("T"))
    return File("T")
end

case("the words of texts and memos follow every change, and a rebuild finds the same", function()
    local t = create_notes()
    assert(add("T", {Code = 1, Title = "Été à Nice", Note = "long story", Wide = "Ωμέγα", WideNote = "Łódź"}))
    assert(add("T", {Code = 2, Title = "nice", Note = "short story"}))
    equal(fulltext_entries("t.ftx"), "ETE:1 LONG:1 NICE:1 NICE:2 SHORT:2 STORY:1 STORY:2 ŁODZ:1 ΩΜΕΓΑ:1")

    assert(VClose("T"))
    assert(VRead("T", 1))
    fill("T", {Note = "tall story", Wide = "", WideNote = ""})
    assert(VModify("T"))
    local changed = "ETE:1 NICE:1 NICE:2 SHORT:2 STORY:1 STORY:2 TALL:1"
    equal(fulltext_entries("t.ftx"), changed)

    fill("T", {Code = 2, Note = "refused"})
    assert(not VModify("T"))
    equal(fulltext_entries("t.ftx"), changed)

    assert(VCross("T", 2))
    equal(fulltext_entries("t.ftx"), "ETE:1 NICE:1 STORY:1 TALL:1")
    assert(VRead("T", 2))
    assert(VModify("T"))
    equal(fulltext_entries("t.ftx"), changed)

    assert(VIndex("T"))
    equal(fulltext_entries("t.ftx"), changed)
    assert(VClose("T"))
    assert(os.remove(data_path("t.ftx")))
    assert(VDelete("T", 1))
    equal(fulltext_entries("t.ftx"), "NICE:2 SHORT:2 STORY:2")

    assert(VDeleteAll("T"))
    assert(add("T", {Code = 1, Note = "again"}))
    equal(fulltext_entries("t.ftx"), "AGAIN:1")
end)

case("reindexing, with and without compaction, keeps records, memos, keys and words, and mends lost index files",
     function()
    local file = New("FileDescription", {Name = "T"})
    for _, item in ipairs {{Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
                           {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey},
                           {Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey, SortType = vDecreasing},
                           {Name = "Pair", Type = vItemBinary, KeyExpression = "Name+Code", KeyType = vUniqueKey},
                           {Name = "Tag", Type = vItemText, Size = 12}, {Name = "Note", Type = vItemTextMemo},
                           {Name = "Blob", Type = vItemBinaryMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Tag+Note", MinimumLength = 3})))
    assert(VDescribeFile(file))
    assert(VCreation("T"))
    local t = File("T")

    -- Few records carry words, so that the full-text index stays in one leaf.
    local tags, live = {"alpha", "beta", "gamma", "delta"}, {}
    for n = 1, 400 do
        local record = {Name = ("n%02d"):format(n % 13), Code = n * 7 % 1009,
                        Blob = ("\0\255" .. string.char(n % 251)):rep(n % 97 + 1)}
        if n % 25 == 0 then record.Tag, record.Note = tags[n // 25 % 4 + 1], "story " .. ("x"):rep(n // 25 + 2) end
        assert(add("T", record))
        live[t.Id] = record
    end
    local crossed = {}
    for id in pairs(live) do
        if id % 3 == 0 then
            assert(VReadSeekFirst("T", "Id", id) and VDelete("T"))
            live[id] = nil
        elseif id % 10 == 1 then
            assert(VReadSeekFirst("T", "Id", id) and VCross("T"))
            crossed[id], live[id] = live[id], nil
        end
    end

    local function check(what)
        local names, codes, pairs_, words = {}, {}, {}, {}
        for _, record in pairs(live) do
            names[#names + 1], codes[#codes + 1] = record.Name, record.Code
            -- The code keeps its own decreasing order inside the composite key.
            pairs_[#pairs_ + 1] = record.Name .. ("%05d"):format(99999 - record.Code)
        end
        table.sort(names)
        table.sort(codes, function(a, b) return a > b end)
        table.sort(pairs_)
        equal(VNbRec("T"), #names, what)
        equal(column("T", "Name", "Name"), names, what)
        equal(column("T", "Code", "Code"), codes, what)
        local found = column("T", "Name", "Pair")
        for rank, code in ipairs(column("T", "Code", "Pair")) do found[rank] = found[rank] .. ("%05d"):format(99999 - code) end
        equal(found, pairs_, what)
        for id, record in pairs(live) do
            assert(VReadSeekFirst("T", "Id", id), what)
            equal({t.Name, t.Code, t.Note}, {record.Name, record.Code, record.Note or ""}, what)
            assert(VExtractMemo("T", "Blob", "blob.bin"))
            assert(io.open("blob.bin", "rb"):read("a") == record.Blob, what)
            if record.Tag then
                for _, word in ipairs {record.Tag:upper(), "STORY", record.Note:sub(7):upper()} do
                    words[#words + 1] = word .. ":" .. VRecNum("T")
                end
            end
        end
        table.sort(words)
        local stored = {}
        for entry in fulltext_entries("t.ftx"):gmatch("%S+") do stored[#stored + 1] = entry end
        table.sort(stored)
        equal(stored, words, what)
    end

    check("before")
    -- 0x200 alone rebuilds the words only.
    -- 0x40 checks the memos as it reads the records.
    for _, mode in ipairs {vNdxNormal, vNdxNormal + vNdxNoStat, vNdxNormal + 0x40, 0x200, vNdxCompact} do
        assert(VIndex("T", mode))
        -- The compaction drops the crossed records too.
        if mode == vNdxCompact then crossed = {} end
        local count = 0
        for _ in pairs(crossed) do count = count + 1 end
        equal(VNbRec("T", vStateCrossed), count, mode)
        equal(VNbRec("T", vStateDel), mode == vNdxCompact and 0 or 400 // 3, mode)
        check(mode)
    end

    assert(VClose("T") and os.remove(data_path("t.ndx")) and os.remove(data_path("t.ftx")))
    check("without index files")
    assert(VClose("T"))
    assert(os.execute("dd if=/dev/zero of='" .. data_path("t.ndx") .. "' bs=4096 seek=3 count=2 conv=notrunc status=none"))
    assert(VIndex("T"))
    check("after damage")
end)

case("a file without keys is compacted alone, and its words follow the records", function()
    local file = New("FileDescription", {Name = "T"})
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Note", Type = vItemTextMemo})))
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Note", MinimumLength = 3})))
    assert(VDescribeFile(file))
    assert(VCreation("T"))
    for _, word in ipairs {"alpha", "beta", "gamma", "delta", "omega"} do assert(add("T", {Note = word})) end
    assert(VDelete("T", 1) and VCross("T", 3))
    assert(VIndex("T"))
    equal(fulltext_entries("t.ftx"), "BETA:2 DELTA:4 OMEGA:5")
    assert(VIndex("T", vNdxCompact))
    equal(fulltext_entries("t.ftx"), "BETA:1 DELTA:2 OMEGA:3")
    equal({VNbRec("T", vStateAll), column("T", "Note")}, {3, {"beta", "delta", "omega"}})
end)

case("a compaction leaves alone a file that a transaction is changing, which its cancel then puts back", function()
    describe("Account", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Balance", vItemInteger4}})
    assert(VCreation("Account"))
    for id = 1, 6 do assert(add("Account", {Id = id, Balance = 100})) end
    assert(VDelete("Account", 2))
    assert(VTransactionStart())
    assert(VDelete("Account", 4) and add("Account", {Id = 7, Balance = 1}))
    assert(VIndex("Account", vNdxCompact))
    equal({column("Account", "Id", "Id"), VNbRec("Account", vStateAll), VCheckIndex("Account")},
          {{1, 3, 5, 6, 7}, 6, 0})
    assert(VReadSeekFirst("Account", "Id", 6))
    equal(VRecNum("Account"), 6)
    assert(VTransactionCancel())
    equal({column("Account", "Id", "Id"), VCheckIndex("Account")}, {{1, 3, 4, 5, 6}, 0})
end)

case("positions in thousandths, the index check and the statistics of a local file", function()
    local t = create("T", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 10,
                            KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    -- An empty file has no record to stand on; on a server, a browse that stands nowhere has no position at all.
    ok(VReadFirst("T", "N"))
    equal(ok(VGetCurrentPosition("T", "N")), require("support.server").wanted() and -1 or 0)
    for n = 1, 3 do assert(add("T", {Code = n * 10, Name = "x" .. n, N = n})) end
    assert(VReadFirst("T", "N"))
    equal(VGetCurrentPosition("T", "N"), 334)
    assert(VReadLast("T", "N"))
    equal(VGetCurrentPosition("T", "N"), 1000)
    for n = 4, 5 do assert(add("T", {Code = n * 10, Name = "x" .. n, N = n})) end
    assert(VReadFirst("T", "Code"))
    equal(VGetCurrentPosition("T", "Code"), 200)
    assert(VReadLast("T", "Code"))
    equal(VGetCurrentPosition("T", "Code"), 1000)

    -- By record numbers: a fifth of the file, then the active record closest to the target.
    ok(VSetPosition("T", "N", 100))
    assert(VOut("T"))
    assert(VSetPosition("T", "N", 999) and not VOut("T"))
    equal(t.N, 4)
    assert(VDelete("T", 4))
    assert(VSetPosition("T", "N", 999))
    equal(t.N, 5)
    fails(70412, VState("T", 6))
    equal(VState("T", 4), vStateDel)

    equal(VCheckIndex("T"), 0)
    -- A write changes no key, so the index no longer matches the record.
    assert(VRead("T", 2))
    t.Code = 999
    assert(VWrite("T", 2))
    equal({VCheckIndex("T"), VCheckIndex("T", "Code"), VCheckIndex("T", "Name")}, {1, 1, 0})
    assert(VStatCalculate("T") and VStatCalculate("T", "Code"))
    fails(71027, VStatCalculate("T", "N"))
    equal(VIndexingInProgress("T"), 0)
    assert(VIndex("T"))
    equal(VCheckIndex("T"), 0)
    assert(VReadSeekFirst("T", "Code", 999))
    equal(t.N, 2)
    -- Without a name, both work on the current file.
    equal({VCheckIndex(), VIndex(), VCheckIndex()}, {0, true, 0})
end)

case("a saved position comes back to its entry among equal keys, across splits and a rebuild", function()
    for _, kind in ipairs {vItemText, vItemUnicodeText} do
        local name = "K" .. kind
        local t = create(name, {{"Key", kind, Size = 100, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
        for n = 1, 5 do assert(add(name, {Key = "même", N = n})) end
        assert(VReadSeekFirst(name, "Key", "même"))
        assert(VReadNext(name, "Key"))
        local saved = VSavePosition(name, "Key")
        for n = 6, 200 do assert(add(name, {Key = n % 2 == 0 and "avant" or "suite", N = n})) end
        assert(VDelete(name, 3))
        assert(VIndex(name))
        assert(VRestorePosition(saved))
        equal(t.N, 2)
        assert(VReadNext(name, "Key"))
        equal(t.N, 4)
    end
end)

case("searches and filters on a Unicode key agree with its tree in both orders", function()
    for name, row in pairs {Up = {vIncreasing, {"ab", "abc", "abd"}, {"ab", "abc", "abd", "b"}},
                            Down = {vDecreasing, {"abd", "abc", "ab"}, {"b", "abd", "abc", "ab"}}} do
        local order, beginning, between = table.unpack(row)
        local t = create(name, {{"Key", vItemUnicodeText, Size = 10, KeyType = vDuplicatesKey, SortType = order}})
        for _, key in ipairs {"b", "ab", "abc", "abd", "a", "c", "", "Ω"} do assert(add(name, {Key = key})) end
        local function matches(seek, step, ...)
            local keys = {}
            ok(seek(name, "Key", "ab", ...))
            while VFound(name) do
                table.insert(keys, step == VReadNext and #keys + 1 or 1, t.Key)
                ok(step(name, "Key"))
            end
            return keys
        end
        equal(matches(VReadSeekFirst, VReadNext, vGeneric), beginning)
        equal(matches(VReadSeekLast, VReadPrevious, vGeneric), beginning)
        equal(matches(VReadSeekFirst, VReadNext), {"ab"})
        VFilter(name, "Key", between[1], between[#between])
        equal(column(name, "Key", "Key"), between)
    end
end)

return run()
