-- Browses, searches, filters and positions, against a sorted list.
require "support.cases"
require "support.files"

local function create_words()
    return create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
end

local function random_word()
    local letters = {}
    for rank = 1, math.random(3) do letters[rank] = string.char(96 + math.random(4)) end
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

case("random moves and searches agree with a sorted list", function()
    math.randomseed(1)
    local t = create_words()
    local rows = add_words(300)
    local rank
    local function stands(found, expected)
        rank = rows[expected or 0] and expected
        equal({found, VFound("T")}, {rank ~= nil, rank ~= nil})
        if rank then equal(t.N, rows[rank].n) end
    end
    local function find(test, from, to, step)
        for index = from, to, step do if test(rows[index].word) then return index end end
    end
    for _ = 1, 2000 do
        local move, word, count = math.random(rank and 9 or 5), random_word(), math.random(20)
        if move == 1 then
            stands(ok(VReadFirst("T", "Word")), 1)
        elseif move == 2 then
            stands(ok(VReadLast("T", "Word")), #rows)
        elseif move == 3 then
            stands(ok(VReadSeekFirst("T", "Word", word)), find(function(w) return w == word end, 1, #rows, 1))
        elseif move == 4 then
            stands(ok(VReadSeekLast("T", "Word", word)), find(function(w) return w == word end, #rows, 1, -1))
        elseif move == 5 then
            stands(ok(VReadSeek("T", "Word", word)), find(function(w) return w:find(word) == 1 end, 1, #rows, 1))
        elseif move == 6 then
            stands(ok(VForward("T", "Word", count)), rank + count)
        elseif move == 7 then
            stands(ok(VBackward("T", "Word", count)), rank - count)
        elseif move == 8 then
            local position = ok(VSavePosition("T", "Word"))
            ok(VReadLast("T", "Word"))
            assert(VRestorePosition(position))
            stands(ok(VReadNext("T", "Word")), rank + 1)
        else
            stands(ok(VReadPrevious("T", "Word")), rank - 1)
        end
        if move >= 3 and move <= 5 then assert(VCancelSeek("T", "Word")) end
    end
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
    assert(VDeactivateFilter("T"))
    shows("Word", function() return true end)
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

case("a thread browses on from its parent's position without disturbing it", function()
    assert(VMode(vModeMulti))
    local t = create_words()
    for n = 1, 5 do assert(add("T", {Word = "w" .. n, N = n})) end
    assert(VReadFirst("T", "Word") and VReadNext("T", "Word"))
    equal(Thread(function()
        local seen = {t.N}
        while VReadNext("T", "Word") do seen[#seen + 1] = t.N end
        return seen
    end):join(), {2, 3, 4, 5})
    assert(VReadNext("T", "Word"))
    equal(t.N, 3)
end)

return run()
