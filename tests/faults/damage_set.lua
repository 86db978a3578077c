-- The set that the damage harness damages, and what every one of its records must read as. One file T: an automatic
-- identifier, a unique integer key, a text key with duplicates, a text memo and a binary memo. Its records are added,
-- then some deleted, some crossed out and some modified in a second stage, and more are added. A second set of the
-- same layout, with other values, gives the foreign companions.
local set = {}

-- The records of the first stage (VX_DAMAGE_RECORDS, at most 17,000); the second stage adds a tenth more.
set.records = math.min(17000, math.max(20, tonumber(os.getenv("VX_DAMAGE_RECORDS") or "") or 3000))

function set.describe()
    local file = New("FileDescription", {Name = "T"})
    for _, item in ipairs {{Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
                           {Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey},
                           {Name = "Note", Type = vItemTextMemo}, {Name = "Blob", Type = vItemBinaryMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Note", MinimumLength = 3})))
    assert(VDescribeFile(file))
    return File("T")
end

-- The word of record `n` at version `v` of set `s`, which its text memo repeats and no other holds: six letters.
function set.word(s, n, v)
    local function letter(x) return string.char(97 + x % 26) end
    return "w" .. letter(s) .. letter(n // 676) .. letter(n // 26) .. letter(n) .. letter(v)
end

-- The values of record `n` at version `v` of set `s`. The memos span from nothing to a few pages, so that a page of the
-- memo file holds parts of several and one memo crosses several.
function set.values(s, n, v)
    local length = (n * 397 + v * 1231 + s * 71) % 6000
    local word = set.word(s, n, v) .. " "
    local note = n % 17 == 0 and "" or word:rep(length // #word + 1):sub(1, length)
    local bytes = "\0\255" .. string.char(n % 251, v, s)
    local size = (n * 131 + v * 977 + s * 13) % 3000
    local blob = n % 19 == 0 and "" or bytes:rep(size // #bytes + 1):sub(1, size)
    return {Code = n * 100 + v * 10 + s, Name = ("name%03d"):format((n * 37 + v * 11) % 211), Note = note, Blob = blob}
end

-- What the second stage does to record `n` of the first.
local function fate(n)
    if n % 11 == 3 then return "deleted" end
    if n % 13 == 5 then return "crossed" end
    if n % 7 == 2 then return "modified" end
    return "kept"
end

-- The records of set `s` after `stage` (1 or 2), by identifier: {values, state, version}, the state "active",
-- "deleted" or "crossed".
-- The identifiers are given in the order of the adds.
function set.model(s, stage)
    local records = {}
    local first = s == 1 and set.records or set.records - set.records // 7
    for n = 1, first do
        local state, version = "active", 0
        if stage == 2 then
            local what = fate(n)
            if what == "deleted" or what == "crossed" then state = what end
            if what == "modified" then version = 1 end
        end
        records[n] = {values = set.values(s, n, version), state = state, version = version}
    end
    if stage == 2 then
        for n = first + 1, first + first // 10 do records[n] = {values = set.values(s, n, 0), state = "active", version = 0} end
    end
    return records, stage == 2 and first + first // 10 or first
end

-- Sets the values of the current record: of a new one when `fresh`, of the one read otherwise.
local function put(t, values, fresh)
    if fresh then assert(VReset("T")) end
    t.Code, t.Name, t.Note = values.Code, values.Name, values.Note
    t.Blob = values.Blob
end

-- Makes set `s` in the current folder up to `stage`, and closes it.
function set.make(s, stage)
    local t = set.describe()
    local first = s == 1 and set.records or set.records - set.records // 7
    if stage == 1 then
        assert(VCreation("T"))
        for n = 1, first do
            put(t, set.values(s, n, 0), true)
            assert(VAdd("T"))
            assert(t.Id == n, ("record %d was given the identifier %s"):format(n, tostring(t.Id)))
        end
    else
        for n = 1, first do
            local what = fate(n)
            if what ~= "kept" then
                assert(VReadSeekFirst("T", "Id", n) and V.Found, "record " .. n)
                if what == "deleted" then assert(VDelete("T")) end
                if what == "crossed" then assert(VCross("T")) end
                if what == "modified" then
                    put(t, set.values(s, n, 1))
                    assert(VModify("T"))
                end
            end
        end
        for n = first + 1, first + first // 10 do
            put(t, set.values(s, n, 0), true)
            assert(VAdd("T"))
            assert(t.Id == n, ("record %d was given the identifier %s"):format(n, tostring(t.Id)))
        end
    end
    assert(VClose("T"))
end

return set
