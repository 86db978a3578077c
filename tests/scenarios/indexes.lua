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

-- The entries of an index that fits in one leaf, as "WORD:record".
local function entries()
    local file <close> = assert(io.open("t.ftx", "rb"))
    local bytes, found = file:read("a"), {}
    for at = 1, #bytes - 4095, 4096 do
        local place, count = string.unpack("<I4I2", bytes, at + 8)
        if place == at // 4096 and place > 0 then
            for entry = at + 36, at + 36 + 76 * (count - 1), 76 do
                found[#found + 1] = string.unpack("z", bytes, entry) .. ":" .. string.unpack("<I4", bytes, entry + 64)
            end
        end
    end
    return table.concat(found, " ")
end

case("the words of texts and memos follow every change, and a rebuild finds the same", function()
    local t = create_notes()
    assert(add("T", {Code = 1, Title = "Été à Nice", Note = "long story", Wide = "Ωμέγα", WideNote = "Łódź"}))
    assert(add("T", {Code = 2, Title = "nice", Note = "short story"}))
    equal(entries(), "ETE:1 LONG:1 NICE:1 NICE:2 SHORT:2 STORY:1 STORY:2 ŁODZ:1 ΩΜΕΓΑ:1")

    assert(VClose("T"))
    assert(VRead("T", 1))
    fill("T", {Note = "tall story", Wide = "", WideNote = ""})
    assert(VModify("T"))
    local changed = "ETE:1 NICE:1 NICE:2 SHORT:2 STORY:1 STORY:2 TALL:1"
    equal(entries(), changed)

    fill("T", {Code = 2, Note = "refused"})
    assert(not VModify("T"))
    equal(entries(), changed)

    assert(VCross("T", 2))
    equal(entries(), "ETE:1 NICE:1 STORY:1 TALL:1")
    assert(VRead("T", 2))
    assert(VModify("T"))
    equal(entries(), changed)

    assert(VIndex("T"))
    equal(entries(), changed)
    assert(VClose("T"))
    assert(os.remove("t.ftx"))
    assert(VDelete("T", 1))
    equal(entries(), "NICE:2 SHORT:2 STORY:2")

    assert(VDeleteAll("T"))
    assert(add("T", {Code = 1, Note = "again"}))
    equal(entries(), "AGAIN:1")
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
