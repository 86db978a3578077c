-- damage.lua make SET STAGE: makes that set (1, or 2 for the foreign one) in the current folder up to that stage.
-- damage.lua check REPORT: opens the set of the current folder, which may be damaged, as a program would: browses it in
-- the order of the file and of each key, reading every memo, seeks every record by each key, searches the full-text
-- index for the words of some, checks its index and rebuilds it, then reads it all again. Writes to REPORT one line: "unchanged" when every read gave what the set
-- holds, "error CODE MESSAGE" when a command reported a failure and no read before it gave a wrong value, or "wrong
-- WHAT" for a read that gave a wrong value, or missed a record, with no error before it.
local set = require "damage_set"
local phase = arg[1]

if phase == "make" then
    set.make(tonumber(arg[2]), tonumber(arg[3]))
    return 0
end

local report_path = arg[2]
local expected = set.model(1, 2)
local t = set.describe()

local wrongs, errors = {}, {}
-- Whether a repair, the automatic one of a command or one that the program asked for, has said that it gave up
-- records: from then on they may be missing.
local told = false
-- The memos of the first stage and of the other set, by value, once a memo file refused as an older one or another
-- set's has been taken over by the check of the memos: the check keeps each memo that names the record of its number,
-- so a memo may read as one of them.
local adopted = nil
local function wrong(text, ...) wrongs[#wrongs + 1] = text:format(...) end
local function failed(what, message, code)
    errors[#errors + 1] = ("%s %s: %s"):format(tostring(code), what, message)
    if code == 70415 or code == 70416 then told = true end
end

-- The values of the current record. The binary memo is read through a file, as a program extracts it. A value that
-- cannot be read raises the engine's error.
local function values_of(with_blob)
    local values = {Id = t.Id, Code = t.Code, Name = t.Name, Note = t.Note}
    if with_blob then
        -- An empty information is no memo only when it comes without an error.
        local info, why, number = VInfoMemo("T", "Blob")
        if number then return nil, why, number end
        if info == "" then
            values.Blob = ""
        else
            local ok, message, code = VExtractMemo("T", "Blob", "blob.bin")
            if not ok then return nil, message, code end
            local file = assert(io.open("blob.bin", "rb"))
            values.Blob = file:read("a")
            file:close()
        end
    end
    return values
end

local function current(with_blob)
    local ran, values, message, code = pcall(values_of, with_blob)
    if not ran then return nil, tostring(values), "raised" end
    return values, message, code
end

-- Whether the values read are those of the active record of that identifier; otherwise what differs.
local function differs(values, with_blob)
    local record = expected[values.Id]
    if not record then return ("an identifier that the set never had (%s)"):format(tostring(values.Id)) end
    if record.state ~= "active" then return ("record %d, which is %s"):format(values.Id, record.state) end
    for _, item in ipairs {"Code", "Name", "Note", with_blob and "Blob" or nil} do
        if values[item] ~= record.values[item] then
            local function shown(value)
                value = tostring(value)
                return #value > 24 and ("%d bytes"):format(#value) or ("%q"):format(value)
            end
            return ("record %d with a wrong %s: %s, where %s"):format(values.Id, item, shown(values[item]),
                                                                    shown(record.values[item]))
        end
    end
end

-- What a repair may have dropped once it said so: a whole record, or a memo that reads empty, or one of a memo file
-- taken over.
local function dropped(values)
    local record = expected[values.Id]
    if not record or record.state ~= "active" then return false end
    for _, item in ipairs {"Code", "Name"} do
        if values[item] ~= record.values[item] then return false end
    end
    local function kept(value, right)
        return value == nil or value == right or value == "" or (adopted and adopted[value])
    end
    return kept(values.Note, record.values.Note) and kept(values.Blob, record.values.Blob)
end

local function lenient(tolerant) return tolerant or told end

-- `tolerant` once a repair has reported what it dropped.
local function browse(key, round, tolerant)
    local what = ("%s, in the order of %s"):format(round, key or "the file")
    local seen, count, last = {}, 0, nil
    local ok, message, code
    if key then ok, message, code = VReadFirst("T", key) else ok, message, code = VReadFirst("T") end
    while true do
        if code and code ~= 0 then return failed(what, message, code) end
        if VOut("T") then break end
        local values, why, number = current(key == nil)
        if not values then return failed(what .. ", the binary memo", why, number) end
        local problem = differs(values, key == nil)
        if problem and not (lenient(tolerant) and dropped(values)) then return wrong("%s: %s", what, problem) end
        if seen[values.Id] then return wrong("%s: record %d read twice", what, values.Id) end
        seen[values.Id] = true
        count = count + 1
        -- The order of the file is that of its places, in which an add may take a deleted record's place.
        if key and last and values[key] < last then return wrong("%s: record %d out of order", what, values.Id) end
        if key then last = values[key] end
        if key then ok, message, code = VReadNext("T", key) else ok, message, code = VReadNext("T") end
    end
    local missing = 0
    for id, record in pairs(expected) do
        if record.state == "active" and not seen[id] then missing = missing + 1 end
    end
    if missing > 0 and not lenient(tolerant) then
        wrong("%s: %d of %d records missed", what, missing, count + missing)
    end
end

local function seek(round, tolerant)
    local names = {}
    for id, record in pairs(expected) do
        local live = record.state == "active"
        if live then names[record.values.Name] = true end
        for _, key in ipairs {"Id", "Code"} do
            local value = key == "Id" and id or record.values.Code
            local what = ("%s, a seek of record %d by %s"):format(round, id, key)
            local found, message, code = VReadSeekFirst("T", key, value)
            if code and code ~= 0 then return failed(what, message, code) end
            if V.Found and not live then return wrong("%s: found the %s record", what, record.state) end
            if V.Found then
                local values, why, number = current(false)
                if not values then return failed(what, why, number) end
                local problem = differs(values, false)
                if problem and not (lenient(tolerant) and dropped(values)) then
                    return wrong("%s: %s", what, problem)
                end
            elseif live and not lenient(tolerant) then
                return wrong("%s: not found", what)
            end
        end
    end
    for name in pairs(names) do
        local what = ("%s, a seek of %s by Name"):format(round, name)
        local found, message, code = VReadSeekFirst("T", "Name", name)
        if code and code ~= 0 then return failed(what, message, code) end
        if V.Found then
            local values, why, number = current(false)
            if not values then return failed(what, why, number) end
            if values.Name ~= name then return wrong("%s: found %s", what, tostring(values.Name)) end
        elseif not lenient(tolerant) then
            return wrong("%s: not found", what)
        end
    end
end

-- Searches the full-text index for the words of some records, each version's: only the record whose text holds the
-- word now must be found.
local function search(round, tolerant)
    local ids = {}
    for id in pairs(expected) do ids[#ids + 1] = id end
    table.sort(ids)
    for rank = 1, #ids, math.max(1, #ids // 40) do
        local id = ids[rank]
        local record = expected[id]
        for version = 0, 1 do
            local word = set.word(1, id, version)
            local holds = record.state == "active" and record.version == version and #record.values.Note > 0
            local what = ("%s, a search of the word of record %d at version %d"):format(round, id, version)
            local item, message, code = VFilter("T", ("MATCH(Note) AGAINST('%s')"):format(word))
            -- A filter that failed gives an empty item, which would browse the whole file.
            if not item or item == "" or (code and code ~= 0) then return failed(what, message, code) end
            local found = 0
            local ok
            ok, message, code = VReadFirst("T", item)
            while true do
                if code and code ~= 0 then
                    VDeactivateFilter("T")
                    return failed(what, message, code)
                end
                if VOut("T") then break end
                local values, why, number = current(false)
                if not values then
                    VDeactivateFilter("T")
                    return failed(what, why, number)
                end
                -- A memo taken over holds the word of the record that it was written for.
                local taken = adopted and adopted[values.Note] and values.Note:find(word, 1, true)
                if (values.Id ~= id or not holds) and not (lenient(tolerant) and taken) then
                    VDeactivateFilter("T")
                    return wrong("%s: found record %s, %s", what, tostring(values.Id),
                                 values.Id == id and "which does not hold it" or "another")
                end
                local problem = differs(values, false)
                if problem and not (lenient(tolerant) and dropped(values)) then
                    VDeactivateFilter("T")
                    return wrong("%s: %s", what, problem)
                end
                found = found + 1
                ok, message, code = VReadNext("T", item)
            end
            VDeactivateFilter("T")
            if holds and found == 0 and not lenient(tolerant) then return wrong("%s: not found", what) end
        end
    end
end

local function reads(round, tolerant)
    for _, key in ipairs {false, "Id", "Code", "Name"} do browse(key or nil, round, tolerant) end
    seek(round, tolerant)
    search(round, tolerant)
end

local opened, message, code = VOpen("T")
if not opened then failed("opening", message, code) end
reads("first")

-- The check of the index, then its rebuild: with the check of the memos when a plain one is refused.
-- Only the repair itself, or a check after it, may tell of what the repair dropped.
local reported = false
local checked, why, number = VCheckIndex("T")
if checked ~= 0 then failed("index check", why or ("answered " .. tostring(checked)), number or 0) end
local rebuilt
rebuilt, why, number = VIndex("T")
if not rebuilt then
    failed("rebuild", why, number)
    reported = true
    if number == 72103 then
        adopted = {}
        for _, s in ipairs {1, 2} do
            for _, record in pairs((set.model(s, 1))) do
                adopted[record.values.Note], adopted[record.values.Blob] = true, true
            end
        end
    end
    rebuilt, why, number = VIndex("T", vNdxNormal + 0x40)
    if not rebuilt then failed("rebuild with the memos' check", why, number) end
end
checked, why, number = VCheckIndex("T")
if checked ~= 0 then
    failed("index check after the rebuild", why or ("answered " .. tostring(checked)), number or 0)
    reported = true
end
-- A repair that reported nothing must have kept every record whole.
reads("after the rebuild", reported)
VClose("T")

local outcome
if #wrongs > 0 then
    outcome = "wrong " .. wrongs[1]
elseif #errors > 0 then
    outcome = "error " .. errors[1]
else
    outcome = "unchanged"
end
local report = assert(io.open(report_path, "w"))
report:write((outcome:gsub("%s+", " ")), "\n")
for _, line in ipairs(wrongs) do report:write("  wrong: ", (line:gsub("%s+", " ")), "\n") end
for _, line in ipairs(errors) do report:write("  error: ", (line:gsub("%s+", " ")), "\n") end
report:close()
return 0
