-- Browses, searches, filters and positions, against a sorted list.
require "support.cases"
require "support.files"

local Words = {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4}}
local function describe_words() return describe("T", Words) end
local function create_words() return create("T", Words) end

local served = require("support.server").wanted()

local Letters = 4
local function random_word()
    local letters = {}
    for rank = 1, math.random(3) do letters[rank] = string.char(96 + math.random(Letters)) end
    return table.concat(letters)
end

-- Adds records, and gives them in the order of the key: by word, then by record number.
local function add_words(count)
    local rows = {}
    for n = 1, count do
        rows[n] = {word = random_word(), n = n}
        assert(add("T", {Word = rows[n].word, N = n}))
    end
    table.sort(rows, function(a, b) return a.word < b.word or a.word == b.word and a.n < b.n end)
    return rows
end

-- Random browses, searches, filters, saved positions and changes, against a model of sorted lists.
-- A browse position is a point in the order of its item: (word, record number) on the key, the record number on a
-- plain item. A record that is added, changed or deleted around it, through this access or another, moves nothing:
-- the next step takes the first record beyond the point. A step that finds nothing leaves the point where it was.
-- A browse on the key starts again under new bounds; one on a plain item keeps to them from its first step on
-- vKeepFilter until its next first step.

local Items = {"Word", "Tag", "N"}
local Key = "Word"

local function model(seed, steps)
    math.randomseed(seed)
    Letters = 2 + seed % 3 -- the fewer, the more duplicates
    local items = {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"Tag", vItemText, Size = 6}, {"N", vItemInteger4}}
    assert(VMode(vModeMulti))
    local t = create("T", items)
    local other = NewContext()
    other:run(function() assert(VMode(vModeMulti)); describe("T", items) end)

    local records, stamp = {}, 0 -- record number -> {rec, Word, Tag, N, stamp}
    local pos, search, keep = {}, {}, {} -- by item: the point, the search {value, generic}, keeps to the key's filter
    local filter -- {low, high, active}
    local saved = {}
    local buffer -- what the access's current record holds, or nil when the model cannot tell
    local found, out = false, true
    local known = true -- whether the model can tell found and out
    local trace = {} -- the last moves, for the message of a failure

    local function matches(item, record, s)
        local value = record[item]
        if s.generic then return tostring(value):sub(1, #s.value) == s.value end
        return value == s.value
    end
    local function in_filter(record)
        return not (filter and filter.active) or (record.Word >= filter.low and record.Word <= filter.high)
    end
    local function point(item, record) return item == Key and {record.Word, record.rec} or record.rec end
    -- Whether point a comes before point b.
    local function before(item, a, b)
        if item ~= Key then return a < b end
        return a[1] < b[1] or a[1] == b[1] and a[2] < b[2]
    end
    -- The records that a browse on the item meets, in its order; `all` ignores the filter of another item.
    local function visible(item, all)
        local list = {}
        for _, record in pairs(records) do
            local shown = true
            if item == Key or keep[item] and not all then shown = in_filter(record) end
            if item ~= Key and search[item] then shown = shown and matches(item, record, search[item]) end
            if shown then list[#list + 1] = record end
        end
        table.sort(list, function(a, b) return before(item, point(item, a), point(item, b)) end)
        return list
    end
    -- The first record beyond a point, forwards (step 1) or backwards (step -1); `skip` passes over that many first.
    local function beyond(item, from, step, skip, all)
        local list = visible(item, all)
        local first, last = 1, #list
        if step < 0 then first, last = #list, 1 end
        for index = first, last, step do
            local p = point(item, list[index])
            if from == nil or (step > 0 and before(item, from, p)) or (step < 0 and before(item, p, from)) then
                return list[index + step * (skip or 0)]
            end
        end
    end
    local function copy(record)
        return record and {rec = record.rec, Word = record.Word, Tag = record.Tag, N = record.N, stamp = record.stamp}
    end

    local function shows(what)
        if known then equal({VFound("T"), VOut("T")}, {found, out}, what .. ": found and out") end
        if buffer then equal({VRecNum("T"), t.Word, t.Tag, t.N}, {buffer.rec, buffer.Word, buffer.Tag, buffer.N}, what) end
    end
    -- The browse lands on a record, or meets nothing and leaves everything as it was but the two flags.
    local function lands(item, record, result, what)
        if record then
            pos[item], buffer, out = point(item, record), copy(record), false
            found = not (item == Key and search[item]) or matches(item, record, search[item])
        else
            found, out = false, true
        end
        known = true
        equal(result, found, what)
        shows(what)
    end
    local function forget(item) pos[item], search[item] = nil, nil end

    local function browse(item, direction, count)
        local step = (direction == "Next" or direction == "Forward") and 1 or -1
        local result
        if direction == "Next" then result = ok(VReadNext("T", item))
        elseif direction == "Previous" then result = ok(VReadPrevious("T", item))
        elseif direction == "Forward" then result = ok(VForward("T", item, count))
        else result = ok(VBackward("T", item, count)) end
        local record
        if count > 1 then
            local passed = beyond(item, pos[item], step, count - 2, true)
            record = passed and beyond(item, point(item, passed), step)
        else
            record = beyond(item, pos[item], step)
        end
        lands(item, record, result, direction .. " " .. item .. " " .. count)
    end

    local function seek(item, value, how)
        local s = {value = value, generic = how == "generic"}
        keep[item] = nil
        local result
        if how == "generic" then result = ok(VReadSeek("T", item, value))
        elseif how == "first" then result = ok(VReadSeekFirst("T", item, value))
        else result = ok(VReadSeekLast("T", item, value)) end
        local what = ("seek %s %s %s"):format(how, item, value)
        local step = how == "last" and -1 or 1
        if item == Key then
            -- The key stands on the nearest record when none has the value.
            local list, record = visible(item), nil
            for index = step > 0 and 1 or #list, step > 0 and #list or 1, step do
                local word = list[index].Word
                if matches(item, list[index], s) or (step > 0 and word > value) or (step < 0 and word < value) then
                    record = list[index]
                    break
                end
            end
            search[item] = s
            lands(item, record, result, what)
            if not record then forget(item) end
            return
        end
        search[item] = s
        local record = beyond(item, nil, step)
        if record then return lands(item, record, result, what) end
        -- A plain item then stands on the last record read, or out of the file when that one is deleted.
        equal({result, VFound("T")}, {false, false}, what)
        forget(item)
        buffer, known = nil, false
    end

    local function add_record(values, rec)
        stamp = stamp + 1
        records[rec] = {rec = rec, Word = values.Word, Tag = values.Tag, N = values.N, stamp = stamp}
        return records[rec]
    end
    local function random_values() return {Word = random_word(), Tag = random_word(), N = math.random(50)} end
    -- The current record, when this access may change it.
    local function changeable()
        local record = buffer and records[buffer.rec]
        return record and record.stamp == buffer.stamp and record
    end

    local moves = {
        function(item) -- first or last
            local last = math.random(2) == 1
            local kept = item ~= Key and filter and math.random(2) == 1
            local options = kept and vKeepFilter or 0
            local result = last and ok(VReadLast("T", item, options)) or ok(VReadFirst("T", item, options))
            search[item], keep[item] = nil, kept and true or nil
            pos[item] = nil
            local record = beyond(item, nil, last and -1 or 1)
            lands(item, record, result, (last and "last " or "first ") .. item)
        end,
        function(item) if pos[item] then browse(item, math.random(2) == 1 and "Next" or "Previous", 1) end end,
        function(item)
            if pos[item] then browse(item, math.random(2) == 1 and "Forward" or "Backward", math.random(6)) end
        end,
        function(item) -- searches, on no filter
            if item == Key and filter and filter.active then return end
            local value = item == "N" and math.random(50) or random_word()
            local hows = item == "N" and {"first", "last"} or {"first", "last", "generic"}
            seek(item, value, hows[math.random(#hows)])
        end,
        function(item)
            if not search[item] then return end
            assert(VCancelSeek("T", item))
            search[item] = nil
            if item ~= Key then pos[item] = nil end
        end,
        -- Saves the position of one item, or of all those under a browse; a return to one on the same filter keeps
        -- it or frees it.
        function(item)
            if #saved > 0 and math.random(2) == 1 then
                local index = math.random(#saved)
                local s = saved[index]
                local kept = math.random(2) == 1
                if not kept then table.remove(saved, index) end
                if s.filter ~= filter or filter and s.active ~= filter.active then
                    if not kept then assert(VFreePosition(s.id)) end
                    return
                end
                local result = ok(VRestorePosition(s.id, kept and vRPKeep or 0))
                local record = records[s.rec]
                if s.points then
                    -- Each item goes back to its place, and found stays as it was; a server connection reads the
                    -- record by its number, which finds it.
                    for _, each in ipairs(Items) do
                        pos[each], search[each], keep[each] = s.points[each], nil, s.keep[each]
                    end
                    equal(result, true, "return to all")
                    buffer, out = copy(record), false
                    if served then found = true end
                    return shows("return to all")
                end
                if record and (s.item ~= Key or record.Word == s.point[1] and in_filter(record)) then
                    equal(result, true, "return")
                    pos[s.item], search[s.item], keep[s.item] = s.point, nil, s.keep
                    buffer, found, out, known = copy(record), true, false, true
                    shows("return to " .. s.item)
                else
                    forget(s.item)
                    buffer, known = nil, false
                end
            elseif math.random(2) == 1 then
                if not buffer or next(search) then return end
                local points, kept = {}, {}
                for _, each in ipairs(Items) do points[each], kept[each] = pos[each], keep[each] end
                saved[#saved + 1] = {id = ok(VSavePosition("T")), points = points, keep = kept, rec = buffer.rec,
                                     filter = filter, active = filter and filter.active}
            elseif pos[item] and not search[item] and buffer and buffer.rec == (item == Key and pos[item][2] or pos[item]) then
                saved[#saved + 1] = {id = ok(VSavePosition("T", item)), item = item, point = pos[item], rec = buffer.rec,
                                     filter = filter, active = filter and filter.active, keep = keep[item]}
            end
        end,
        function() -- a filter on the key
            local r = math.random(3)
            if r == 1 or not filter then
                local low, high = random_word(), random_word()
                filter = {low = low, high = high, active = true}
                equal(ok(VFilter("T", Key, low, high)), Key, "filter")
                forget(Key) -- a browse between new bounds starts again
            elseif r == 2 then
                assert(filter.active and VDeactivateFilter("T") or VActivateFilter("T"))
                filter = {low = filter.low, high = filter.high, active = not filter.active}
                if filter.active then forget(Key) end
            else
                assert(VDeactivateFilter("T"))
                filter = nil
            end
        end,
        -- A change through this access; with vAffectBrowse, the browse on the key stands on the record written.
        function()
            local r = math.random(3)
            local record = changeable()
            local affects = math.random(2) == 1
            local options = affects and vAffectBrowse or 0
            if r == 1 then
                local values = random_values()
                assert(add("T", values, options))
                record = add_record(values, VRecNum("T"))
            elseif record and r == 2 then
                local values = random_values()
                fill("T", values)
                assert(VModify("T", 0, options))
                record = add_record(values, record.rec)
            elseif record then
                assert(VDelete("T"))
                records[record.rec], affects = nil, false
            end
            if r < 3 and record then
                buffer = copy(record)
                if affects then
                    out = false
                    -- Outside the bounds, no browse goes on from there. A browse that the model has lost may still
                    -- hold a search.
                    if pos[Key] then pos[Key] = in_filter(record) and point(Key, record) or nil end
                    -- A server names each page of the access with the place that it takes on the written record, for
                    -- it knows no other place of the client's: the browses on the other items go on from there too.
                    if served then
                        for _, each in ipairs(Items) do
                            if each ~= Key and pos[each] then pos[each] = point(each, record) end
                        end
                    end
                end
            end
            shows("change")
        end,
        function() -- a change through another context's access
            local numbers = {}
            for rec in pairs(records) do numbers[#numbers + 1] = rec end
            table.sort(numbers)
            local rec, r = numbers[math.random(math.max(#numbers, 1))], math.random(3)
            if r == 1 or not rec then
                local values = random_values()
                add_record(values, other:run(function(v) assert(add("T", v)); return VRecNum("T") end, values))
            elseif r == 2 then
                local values = random_values()
                other:run(function(n, v) assert(VRead("T", n)); fill("T", v); assert(VModify("T")) end, rec, values)
                add_record(values, rec)
            else
                other:run(function(n) assert(VDelete("T", n)) end, rec)
                records[rec] = nil
            end
            shows("change elsewhere")
        end,
    }
    -- Browses come more often than the rest.
    local Weights = {1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 9}
    for _ = 1, 40 do local v = random_values(); assert(add("T", v)); add_record(v, VRecNum("T")) end
    buffer = copy(records[VRecNum("T")])
    found, out, known = false, true, false
    for step = 1, steps do
        local item, move = Items[math.random(#Items)], Weights[math.random(#Weights)]
        trace[#trace + 1] = ("%d: move %d on %s"):format(step, move, item)
        if #trace > 10 then table.remove(trace, 1) end
        local succeeded, message = pcall(moves[move], item)
        if not succeeded then error(("%s\nafter %s"):format(message, table.concat(trace, ", ")), 0) end
    end
    other:close()
end

-- VX_LONG_TESTS=1 makes them longer, and more.
local long = os.getenv("VX_LONG_TESTS")
for seed = 1, long and 20 or 2 do
    case(("random browses, searches, filters, positions and changes agree with sorted lists (%d)"):format(seed),
         function() model(seed, long and 20000 or 1500) end)
end

case("moves and searches that only position, places in thousandths, and a change of key", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4, KeyType = vUniqueKey}})
    for n, word in ipairs {"c", "b", "d", "b"} do assert(add("T", {Word = word, N = n})) end
    -- A move that only positions reads nothing, and the browse goes on from where it stands.
    local function lands(moved, read, expected)
        assert(VReset("T"))
        assert(moved())
        equal(t.N, 0)
        assert(read("T", "Word"))
        equal(t.N, expected)
    end
    lands(function() return VFirst("T", "Word") end, VReadNext, 4)
    lands(function() return VNext("T", "Word") end, VReadNext, 3)
    lands(function() return VLast("T", "Word") end, VReadPrevious, 1)
    lands(function() return VPrevious("T", "Word") end, VReadPrevious, 2)
    lands(function() return VSeek("T", "Word", "b") end, VReadNext, 4)
    lands(function() return VSeekFirst("T", "Word", "b") end, VReadNext, 4)
    lands(function() return VSeekLast("T", "Word", "b") end, VReadPrevious, 2)
    equal({VSeekFirst("T", "N", 7), VFound("T")}, {false, false})
    fails(72302, VFirst("T", "Word", vDistinct))
    fails(72302, VNext("T", "Word", vNoRefresh))

    for _, place in ipairs {{0, "b"}, {501, "c"}, {999, "d"}} do
        assert(VSetPosition("T", "Word", place[1]))
        equal(t.Word, place[2])
    end
    fails(72303, VSetPosition("T", "Word", 1000))
    assert(VReadFirst("T", "Word"))
    local first = ok(VGetCurrentPosition("T", "Word"))
    assert(VReadLast("T", "Word"))
    assert(ok(VGetCurrentPosition("T", "Word")) > first)

    assert(VChangeKey("T", "N"))
    equal(column("T", "Word"), {"c", "b", "d", "b"})
    assert(VChangeKey("T", "Word"))
    equal(column("T", "Word"), {"b", "b", "c", "d"})
    fails(72302, VChangeKey("T", "N", vLockWrite))

    assert(VReadFirst("T", "Word"))
    local position = ok(VSavePosition("T", "Word"))
    assert(VFreePosition(position))
    assert(not VRestorePosition(position))
end)

case("a place in thousandths read on a key is gone back to, in the file and in its view", function()
    create("P", {{"Code", vItemInteger4, KeyType = vUniqueKey}})
    for n = 1, 10 do assert(add("P", {Code = n})) end
    ok(VCreateView("PV", "P", "*", "Code"))
    for _, name in ipairs {"P", "PV"} do
        for n = 1, 10 do
            ok(VReadSeekFirst(name, "Code", n))
            local place = ok(VGetCurrentPosition(name, "Code"))
            -- The last record's place, 1000, is not one that can be asked.
            assert(VSetPosition(name, "Code", math.min(place, 999)))
            equal(File(name).Code, n, name)
        end
    end
end)

case("a return to a saved position gives the record back its new-record mark of that time", function()
    create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}})
    for _, word in ipairs {"a", "b"} do assert(add("T", {Word = word})) end
    local properties = Properties("T")
    for _, reset in ipairs {true, false} do
        assert(VReadFirst("T", "Word"))
        if reset then assert(VReset("T")) end
        local position = ok(VSavePosition("T", "Word"))
        assert(VReadLast("T", "Word"))
        if not reset then assert(VReset("T")) end
        assert(VRestorePosition(position))
        equal(properties.NewRecord, reset, reset and "reset before the save" or "reset after it")
    end
end)

case("a position of every browse is returned to in a thread's copy of the context, where each browse goes on", function()
    local t = create("P", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4, KeyType = vUniqueKey}})
    for n, word in ipairs {"d", "b", "e", "a", "c"} do assert(add("P", {Word = word, N = n})) end
    assert(VReadFirst("P", "Word") and VReadNext("P", "Word"))
    assert(VReadFirst("P", "N") and VReadNext("P", "N") and VReadNext("P", "N"))
    local all = ok(VSavePosition("P"))
    -- On the current record, then after "b" by Word and after 3 by N.
    local function go_on()
        local seen = {t.N}
        assert(VReadNext("P", "Word"))
        seen[2] = t.N
        assert(VReadNext("P", "N"))
        seen[3] = t.N
        return seen
    end
    equal(Thread(function()
        assert(VRestorePosition(all, vRPKeep))
        return go_on()
    end):join(), {3, 5, 4})
    assert(VReadLast("P", "N"))
    assert(VRestorePosition(all))
    equal(go_on(), {3, 5, 4}, "the parent's own position")
end)

case("a search goes on among the records that match", function()
    local t = create_words()
    for n, word in ipairs {"b", "ab", "a", "ab", "c"} do assert(add("T", {Word = word, N = n})) end
    local seen = {}
    VReadSeek("T", "Word", "a")
    while VFound("T") do
        seen[#seen + 1] = t.N
        VReadNext("T", "Word")
    end
    equal(seen, {3, 2, 4})
    fails(72339, VReadSeek("T", "Word", nil))
    fails(72302, VReadFirst("T", "Word", vDistinct))
    fails(72305, VForward("T", "Word", -1))
end)

case("a browse goes on only where one started, and skips duplicates only on a key", function()
    create_words()
    assert(add("T", {Word = "a", N = 1}))
    fails(71025, VReadNext("T", "Word"))
    fails(71025, VReadPrevious("T", "N"))
    assert(VReadFirst("T", "N"))
    fails(71032, VReadNext("T", "N", vDistinct))
    -- Only a key can be searched without reading the record.
    fails(71027, VSeekFirst("T", "N", 1))
    assert(VReadSeekFirst("T", "N", 1))
end)

case("filters keep the records between their bounds", function()
    math.randomseed(2)
    create_words()
    local rows = add_words(200)
    local function shows(key, test)
        local expected = {}
        for _, row in ipairs(rows) do if test(row.word) then expected[#expected + 1] = row.n end end
        equal(column("T", "N", key), expected)
    end
    for _ = 1, 30 do
        local low, high = random_word(), random_word()
        local function between(word) return word >= low and word <= high end
        shows(ok(VFilter("T", "Word", low, high)), between)
        shows(ok(VFilterIncludedBetween("T", "Word", low, vBoundSeparator, high)), between)
        shows(ok(VFilterIdentical("T", "Word", low)), function(word) return word == low end)
        shows(ok(VFilterStartsWith("T", "Word", low)), function(word) return word:find(low) == 1 end)
        shows(ok(VFilter("T", "Word", low, vMaxVal)), function(word) return word >= low end)
    end
    -- A separator in first place leaves no bound on either side.
    shows(ok(VFilterIncludedBetween("T", "Word", vBoundSeparator, "c")), function() return true end)
    local function between(word) return word >= "b" and word <= "c" end
    shows(ok(VFilter("T", "Word", "b", "c")), between)
    assert(VDeactivateFilter("T"))
    shows("Word", function() return true end)
    assert(VActivateFilter("T"))
    shows("Word", between)
    -- Automatic filters belong to the connections of other engines.
    fails(72341, VActivateAutoFilter("T"))
    fails(72341, VDeactivateAutoFilter("*", "*"))
end)

case("a seek that keeps to a filter stands on the nearest record beyond its key that the filter lets through", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4, KeyType = vUniqueKey}})
    for n, word in ipairs {"a", "b", "b", "c", "d", "e"} do assert(add("T", {Word = word, N = n})) end
    -- Each seek: how, the word sought, then whether it is found and the N on which it stands (or "out"), with
    -- vKeepFilter and without. A filter on N binds a seek on Word only when it keeps to it.
    local seeks = {
        {{"Word", "b", "d"}, {{"first", "a", false, 2}, {"last", "b", true, 3}, {"generic", "c", true, 4},
                              {"last", "e", false, 5}, {"first", "e", false, "out"}, {"last", "a", false, "out"}}},
        {{"N > 2 AND N <> 4"}, {{"first", "b", true, 3, true, 2}, {"last", "b", true, 3, true, 3},
                                {"first", "c", false, 5, true, 4}, {"last", "c", false, 3, true, 4},
                                {"generic", "a", false, 3, true, 1}, {"last", "a", false, "out", true, 1},
                                {"first", "f", false, "out", false, "out"}}},
        {{"N", 3, 5}, {{"first", "b", true, 3, true, 2}, {"first", "a", false, 3, true, 1},
                        {"last", "e", false, 5, true, 6}, {"generic", "e", false, "out", true, 6}}},
    }
    for _, filter in ipairs(seeks) do
        local item = ok(VFilter("T", table.unpack(filter[1])))
        for _, seek in ipairs(filter[2]) do
            local how, word = seek[1], seek[2]
            local command = how == "last" and VReadSeekLast or VReadSeekFirst
            for _, kept in ipairs {true, false} do
                local options = (kept and vKeepFilter or 0) | (how == "generic" and vGeneric or 0)
                local found = ok(command("T", "Word", word, options))
                local expected = {table.unpack(seek, kept and 3 or item == "Word" and 3 or 5)}
                equal({found, VOut("T") and "out" or t.N}, {expected[1], expected[2]},
                      ("%s %s %s%s"):format(filter[1][1], how, word, kept and " kept" or ""))
            end
        end
        assert(VDeactivateFilter("T"))
    end
end)

case("a return to a position saved under a filter, with vRPFilter, puts the filter back on", function()
    local t = create_words()
    for n, word in ipairs {"a", "b", "c", "d", "e"} do assert(add("T", {Word = word, N = n})) end
    assert(VFilter("T", "Word", "b", "d"))
    assert(VReadFirst("T", "Word"))
    for _, item in ipairs {"Word", "*"} do
        local saved = ok(VSavePosition("T", item))
        assert(VDeactivateFilter("T"))
        equal(column("T", "N", "Word"), {1, 2, 3, 4, 5}, item)
        assert(VRestorePosition(saved, vRPFilter))
        equal(t.N, 2, item)
        equal(column("T", "N", "Word"), {2, 3, 4}, item)
        assert(VReadFirst("T", "Word"))
    end
end)

case("a locking browse leaves free the records that the filter passes over", function()
    assert(VMode(vModeMulti))
    local t = create_words()
    for n, word in ipairs {"b", "ab", "a", "ab", "c", "d"} do assert(add("T", {Word = word, N = n})) end
    local other = NewContext()
    local function locked()
        return other:run(function()
            local numbers = {}
            for n = 1, 6 do
                if VLockRecNum("T", n) then
                    assert(VUnlockRecNum("T", n))
                else
                    numbers[#numbers + 1] = n
                end
            end
            return numbers
        end)
    end
    other:run(function() assert(VMode(vModeMulti)); describe_words(); V.NbRetry = 1 end)
    assert(VFilter("T", "Word", "c", "d"))
    assert(VReadFirst("T", "N", vKeepFilter | vLockWrite))
    equal({t.N, locked()}, {5, {5}})
    assert(VReadNext("T", "N", vLockWrite))
    equal({t.N, locked()}, {6, {5, 6}})
end)

case("a browse survives changes around its position", function()
    local t = create_words()
    for n, word in ipairs {"a", "c", "e"} do assert(add("T", {Word = word, N = n})) end
    assert(VReadSeekFirst("T", "Word", "c") and VCancelSeek("T", "Word"))
    assert(VDelete("T"))
    assert(add("T", {Word = "d", N = 4}))
    assert(VReadNext("T", "Word"))
    equal(t.Word, "d")
    assert(VReadPrevious("T", "Word"))
    equal(t.Word, "a")
end)

case("a browse that runs out or loses its record goes on from where it stood", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"Tag", vItemText, Size = 6},
                           {"N", vItemInteger4}})
    for n, word in ipairs {"c", "b", "d", "b", "a"} do assert(add("T", {Word = word, Tag = word, N = n})) end
    -- On the key, in the order b2 b4 c1 d3 (a5 comes first), and on a plain item, in the order of the records.
    for _, browse in ipairs {{"Word", 3, 1, 2}, {"N", 5, 4, 2}} do
        local item, last, before, second = table.unpack(browse)
        assert(VReadLast("T", item))
        equal({VReadNext("T", item), VReadNext("T", item), VRecNum("T")}, {false, false, last})
        assert(VReadPrevious("T", item))
        equal(VRecNum("T"), before)
        assert(VReadFirst("T", item))
        equal({VReadPrevious("T", item), VReadNext("T", item), VRecNum("T")}, {false, true, second})
    end
    -- The record where the browse stands is deleted: the next step takes the one beyond its place, even after a run
    -- past the end, a filter on another item and a search on a plain item that is cancelled.
    assert(VReadFirst("T", "N") and VReadNext("T", "N") and VDelete("T"))
    assert(VReadNext("T", "N"))
    equal(t.N, 3)
    assert(VReadLast("T", "Tag") and VDelete("T"))
    equal(VReadNext("T", "Tag"), false)
    assert(VReadPrevious("T", "Tag"))
    equal(t.N, 4)
    assert(VReadSeekFirst("T", "Tag", "c") and VCancelSeek("T", "Tag"))
    equal(ok(VFilter("T", "Word", "c", "d")), "Word")
    assert(VReadNext("T", "Tag"))
    equal(t.N, 3)
    assert(VReadNext("T", "Tag"))
    equal(t.N, 4)
end)

case("a return to a saved position leaves a search behind, and so does a write that then moves the browse", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    for n, word in ipairs {"b", "a", "b", "c", "a"} do assert(add("T", {Word = word, N = n % 2})) end
    -- On a plain item and on the key (a2 a5 b1 b3 c4): the position is saved on the record that the search then finds
    -- again, so that a window of its answer can hold the return.
    for _, each in ipairs {{"N", 0, 4, 5}, {"Word", "b", 3, 4}} do
        local item, value, saved, beyond = table.unpack(each)
        assert(VReadFirst("T", item))
        while VRecNum("T") ~= saved do assert(VReadNext("T", item)) end
        local id = VSavePosition("T", item)
        assert(VReadSeekLast("T", item, value) and VRecNum("T") == saved)
        assert(VRestorePosition(id) and VRecNum("T") == saved)
        assert(VReadNext("T", item))
        equal({VRecNum("T"), VFound("T")}, {beyond, true}, item)
        assert(VReadPrevious("T", item) and VRecNum("T") == saved)
        id = VSavePosition("T", item)
        assert(VReadSeekLast("T", item, value) and VRestorePosition(id))
        fill("T", {N = t.N})
        assert(VModify("T", 0, vAffectBrowse) and VReadNext("T", item))
        equal({VRecNum("T"), VFound("T")}, {beyond, true}, item .. " after a write")
    end
end)

case("a return to a position saved in a search goes on with the search", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey},
                           {"N", vItemInteger4, KeyType = vUniqueKey}})
    for n, word in ipairs {"b", "a", "b", "c", "a"} do assert(add("T", {Word = word, N = n})) end
    -- A browse of the same item in between puts the saved record among those that it read (a2 a5 b1 b3 c4).
    for _, each in ipairs {{"N", 3, {4}}, {"Word", "b", {3, 4}}} do
        local item, value, beyond = table.unpack(each)
        assert(VReadSeekFirst("T", item, value))
        local saved = VRecNum("T")
        local id = VSavePosition("T", item)
        assert(VReadFirst("T", item) and VReadNext("T", item))
        assert(VRestorePosition(id))
        equal({VRecNum("T"), VFound("T")}, {saved, true}, item)
        for rank, record in ipairs(beyond) do
            local matches = rank < #beyond
            equal({VReadNext("T", item), t.N, VFound("T"), VOut("T")}, {matches, record, matches, false},
                  ("%s, read %d after the return"):format(item, rank))
        end
    end
end)

case("a return to a saved position finds its record, though a browse had run out when it was saved", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    for n, word in ipairs {"b", "a", "c"} do assert(add("T", {Word = word, N = n})) end
    assert(VReadFirst("T", "Word") and VReadNext("T", "Word"))
    equal(t.N, 1)
    assert(VReadLast("T", "N"))
    equal({VReadNext("T", "N"), VOut("T")}, {false, true})
    local id = VSavePosition("T", "Word")
    assert(VReadFirst("T", "N") and VRestorePosition(id))
    equal({VRecNum("T"), VFound("T"), VOut("T")}, {1, true, false})
    assert(VReadNext("T", "Word"))
    equal(t.N, 3)
    -- Past the end of its own item, the browse still stands on the last record that it read.
    equal(VReadNext("T", "Word"), false)
    id = VSavePosition("T", "Word")
    assert(VReadFirst("T", "N") and VRestorePosition(id))
    equal({VRecNum("T"), VFound("T"), VOut("T")}, {3, true, false})
    assert(VReadPrevious("T", "Word"))
    equal(t.N, 1)
end)

case("a return of every browse to a record that is gone goes on from its place, and one browse's from the next", function()
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    for n = 1, 9 do assert(add("T", {Word = string.char(string.byte("a") + n % 3), N = n})) end
    -- On the key (a3 a6 a9 b1 b4 b7 c2 c5 c8) and on a plain item, in the order of the records. Each step deletes
    -- the record that the browse stands on, in the middle or at the end (0), saves every browse and comes back.
    local steps = {{"N", 3, VForward, 1, 4}, {"N", 3, VBackward, 2, 1}, {"Word", 4, VForward, 1, 2},
                   {"Word", 4, VBackward, 2, 9}, {"N", 0, VBackward, 2, 6}}
    for _, step in ipairs(steps) do
        local item, standing, move, count, landing = table.unpack(step)
        if standing == 0 then assert(VReadLast("T", item)) else
            assert(VReadFirst("T", item) and VForward("T", item, standing - 1))
        end
        local gone = VRecNum("T")
        assert(VDelete("T"))
        local id = VSavePosition("T")
        assert(VReadFirst("T", "Word") and VRestorePosition(id))
        assert(move("T", item, count))
        equal(t.N, landing, ("%s from %d"):format(item, gone))
    end
    -- The return of one browse stands on the record that follows.
    assert(VReadFirst("T", "N") and VDelete("T"))
    local id = VSavePosition("T", "N")
    assert(VReadFirst("T", "Word") and VRestorePosition(id))
    equal(t.N, 5)
    assert(VReadNext("T", "N"))
    equal(t.N, 6)
end)

case("threads browse on from their parent's positions while it browses too", function()
    math.randomseed(3)
    assert(VMode(vModeMulti))
    local t = create_words()
    -- Long enough for the walks to overlap.
    local rows = add_words(1000)
    -- The parent stands on the 100th record of the key and on the 50th record of the file.
    assert(VReadFirst("T", "Word") and VForward("T", "Word", 99) and VReadFirst("T", "N") and VForward("T", "N", 49))
    local function expected(key, from, to, step)
        local values = {}
        for rank = from, to, step do values[#values + 1] = key and rows[rank].n or rank end
        return values
    end
    -- The threads and the parent walk away from there at the same time, in opposite directions.
    local function walk(along, back)
        local seen = {{}, {}}
        while VReadNext("T", along) do seen[1][#seen[1] + 1] = t.N end
        while VReadPrevious("T", back) do seen[2][#seen[2] + 1] = t.N end
        return seen
    end
    local threads = {Thread(walk, "Word", "N"), Thread(walk, "Word", "N")}
    local mine = {{}, {}}
    while VReadPrevious("T", "Word") do mine[1][#mine[1] + 1] = t.N end
    while VReadNext("T", "N") do mine[2][#mine[2] + 1] = t.N end
    equal(mine, {expected(true, 99, 1, -1), expected(false, 51, #rows, 1)}, "the parent")
    for _, thread in ipairs(threads) do
        equal(thread:join(), {expected(true, 101, #rows, 1), expected(false, 49, 1, -1)}, "a thread")
    end
end)

-- A server's file is read by pages of records of the size asked for the file or one of its items.
case("small and changed pages of records read every record in order both ways, and a thread goes on from the middle of one", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"W", vItemText, Size = 8, KeyType = vDuplicatesKey}})
    for n = 1, 60 do assert(add("T", {N = n, W = ("w%03d"):format((n * 37) % 60)})) end
    local function walk(item, first, step)
        local seen = {}
        ok(first("T", item))
        while not VOut("T") do seen[#seen + 1] = t.N; ok(step("T", item)) end
        return table.concat(seen, " ")
    end
    local function range(from, to, step)
        local numbers = {}
        for n = from, to, step or 1 do numbers[#numbers + 1] = n end
        return table.concat(numbers, " ")
    end
    for _, size in ipairs {1, 2, 3, 7, 4999} do
        ok(VSetCache(1, "T", size))
        equal(walk("N", VReadFirst, VReadNext), range(1, 60), "forward, pages of " .. size)
        equal(walk("N", VReadLast, VReadPrevious), range(60, 1, -1), "backward, pages of " .. size)
    end
    -- The page size changes under a browse, and another item's pages are its own.
    ok(VSetCache(1, "T", 4))
    ok(VReadFirst("T", "N") and VForward("T", "N", 9))
    ok(VSetCache(1, "T", 2))
    ok(VReadNext("T", "N"))
    equal(t.N, 11, "after a smaller page")
    ok(VSetCache(1, "T", 30))
    ok(VReadPrevious("T", "N") and VReadPrevious("T", "N"))
    equal(t.N, 9, "backward after a larger page")
    ok(VSetCache(1, "T", "W", 2))
    local words = {}
    ok(VReadFirst("T", "W"))
    while not VOut("T") do words[#words + 1] = t.W; ok(VReadNext("T", "W")) end
    equal(#words, 60, "by W in pages of 2")
    for rank = 2, #words do assert(words[rank - 1] <= words[rank], "the order of W at " .. rank) end
    ok(VSetCache(1, "T", 6))
    ok(VReadFirst("T", "N") and VForward("T", "N", 7))
    local function on()
        local seen = {t.N}
        for _ = 1, 5 do ok(VReadNext("T", "N")); seen[#seen + 1] = t.N end
        for _ = 1, 8 do ok(VReadPrevious("T", "N")); seen[#seen + 1] = t.N end
        return table.concat(seen, " ")
    end
    local threads = {Thread(on), Thread(on)}
    for _, thread in ipairs(threads) do equal(thread:join(), "8 9 10 11 12 13 12 11 10 9 8 7 6 5", "a thread") end
    equal(on(), "8 9 10 11 12 13 12 11 10 9 8 7 6 5", "the parent")
end)

return run()
