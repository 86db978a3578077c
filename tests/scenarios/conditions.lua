-- Filters on conditions: the records that a condition keeps, on keys and on plain items, against a model in Lua.
require "support.cases"
require "support.files"

local cities = {"Paris", "Lyon", "Nice", "Lille"}
local names = {"ann", "bob", "cid", "dan", "eve", "cat", "abe", "bea"}

-- Rows with keys on Id, Name and Age, and plain items; every third City is left empty, and null on a file that
-- takes nulls.
local function create_people(nulls)
    create("P", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vDuplicatesKey},
                 {"Age", vItemInteger4, KeyType = vDuplicatesKey}, {"City", vItemText, Size = 10},
                 {"Score", vItemReal8}, {"Tags", vItemText, Size = 4, NbArrayElement = 2}},
           {NullSupported = nulls})
    local rows = {}
    for n = 1, 40 do
        local row = {Id = n, Name = names[n % #names + 1], Age = 18 + (n * 7) % 40, Score = (n * 13) % 97 + 0.5,
                     City = n % 3 ~= 0 and cities[n % #cities + 1] or nil, Tag2 = n % 2 == 0 and "even" or "odd"}
        rows[n] = row
        assert(add("P", {Name = row.Name, Age = row.Age, Score = row.Score, City = row.City or (nulls and nil or ""),
                         ["Tags[2]"] = row.Tag2}))
        if nulls and not row.City then
            assert(VRead("P", n))
            Properties("P.City").Null = true
            assert(VModify("P"))
        end
    end
    return rows
end

-- The Ids that the filter keeps, read forwards and then backwards.
local function kept(condition)
    local item = ok(VFilter("P", condition))
    local forwards, backwards = {}, {}
    local p = File("P")
    ok(VReadFirst("P", item))
    while not VOut("P") do forwards[#forwards + 1] = p.Id; ok(VReadNext("P", item)) end
    ok(VReadLast("P", item))
    while not VOut("P") do table.insert(backwards, 1, p.Id); ok(VReadPrevious("P", item)) end
    table.sort(forwards)
    table.sort(backwards)
    equal(backwards, forwards, condition .. " backwards")
    assert(VDeactivateFilter("P"))
    return forwards, item
end

local function expected(rows, keep)
    local ids = {}
    for _, row in ipairs(rows) do if keep(row) then ids[#ids + 1] = row.Id end end
    return ids
end

-- Each condition with the model of what it keeps; a nil City is empty, or null where the file takes nulls.
local conditions = {
    {"Age = 25", function(r) return r.Age == 25 end},
    {"Age > 40 AND City = 'Paris'", function(r) return r.Age > 40 and r.City == "Paris" end},
    {"Age BETWEEN 20 AND 30", function(r) return r.Age >= 20 and r.Age <= 30 end},
    {"Age NOT BETWEEN 20 AND 30", function(r) return r.Age < 20 or r.Age > 30 end},
    {"Name IN ('ann', 'bob')", function(r) return r.Name == "ann" or r.Name == "bob" end},
    {"Age IN (20, 27, 34) and Score > 20", function(r) return (r.Age == 20 or r.Age == 27 or r.Age == 34) and r.Score > 20 end},
    {"Name LIKE 'b%'", function(r) return r.Name:sub(1, 1) == "b" end},
    {"Name LIKE '_a%' OR Name LIKE '%E'", function(r) return r.Name:sub(2, 2) == "a" or r.Name:sub(-1) == "e" end},
    {"Name NOT LIKE '%a%'", function(r) return not r.Name:find("a") end},
    {"Age = 25 OR Age = 39 OR Id < 3", function(r) return r.Age == 25 or r.Age == 39 or r.Id < 3 end},
    {"Age = 25 OR City = 'Lyon'", function(r) return r.Age == 25 or r.City == "Lyon" end},
    {"NOT (Age < 30) OU City = 'Lyon'", function(r) return r.Age >= 30 or r.City == "Lyon" end},
    {"((Age >= 30 ET (Name = 'cat' OU Name = 'dan'))) ET NON Id = 12", function(r)
        return r.Age >= 30 and (r.Name == "cat" or r.Name == "dan") and r.Id ~= 12 end},
    {"Score * 2 > 100 and Age - 18 < 20", function(r) return r.Score * 2 > 100 and r.Age - 18 < 20 end},
    {"Name || '-' || City = 'bob-Lyon'", function(r) return r.City and r.Name .. "-" .. r.City == "bob-Lyon" end},
    {"Tags[2] = 'even' AND Id <= 10", function(r) return r.Tag2 == "even" and r.Id <= 10 end},
    {"P.Age < 20", function(r) return r.Age < 20 end},
    {"Id > 35 OR Id < 2", function(r) return r.Id > 35 or r.Id < 2 end},
    {"Age = 'x'", function() return false end},
}

case("a condition keeps the records that satisfy it, on keys and on plain items", function()
    local rows = create_people(false)
    for _, row in ipairs(conditions) do
        local ids = kept(row[1])
        equal(ids, expected(rows, row[2]), row[1])
    end
    -- An empty City is a value, not null.
    equal(kept("City = ''"), expected(rows, function(r) return r.City == nil end))
    equal(kept("City IS NULL"), {})
    equal(#kept("City IS NOT NULL"), 40)
end)

case("nulls satisfy only the tests of null, and unknown is never kept", function()
    local rows = create_people(true)
    local hasCity = function(r) return r.City ~= nil end
    equal(kept("City IS NULL"), expected(rows, function(r) return r.City == nil end))
    equal(kept("City IS NOT NULL"), expected(rows, hasCity))
    equal(kept("City <> 'Paris'"), expected(rows, function(r) return r.City and r.City ~= "Paris" end))
    equal(kept("NOT (City = 'Paris')"), expected(rows, function(r) return r.City and r.City ~= "Paris" end))
    equal(kept("City = 'Lyon' OR Age = 25"), expected(rows, function(r) return r.City == "Lyon" or r.Age == 25 end))
    equal(kept("City IN ('Nice', NULL)"), expected(rows, function(r) return r.City == "Nice" end))
    equal(kept("City NOT IN ('Nice', NULL)"), {})
end)

case("a condition on a key browses that key within its bounds", function()
    create_people(false)
    local ids, item = kept("Age = 25 AND Score > 0")
    equal(item, "Age")
    assert(#ids > 0)
    equal(select(2, kept("Score > 10")), "Id")
    equal(select(2, kept("Name = 'ann' OR Name = 'bob'")), "Name")
    -- An OR whose one side bounds no key is read whole.
    equal(select(2, kept("Name = 'ann' OR Score > 90")), "Id")
end)

case("a condition with bounds keeps the records between them that satisfy it", function()
    local rows = create_people(false)
    local p = File("P")
    equal(ok(VFilter("P", "Age", 20, 30, "City = 'Paris'")), "Age")
    local ids = {}
    ok(VReadFirst("P", "Age"))
    while not VOut("P") do ids[#ids + 1] = p.Id; ok(VReadNext("P", "Age")) end
    table.sort(ids)
    equal(ids, expected(rows, function(r) return r.Age >= 20 and r.Age <= 30 and r.City == "Paris" end))
end)

case("a wrong condition is refused with its position, and leaves the file unfiltered", function()
    create_people(false)
    local rows = {
        {"Age >", 71720, "character 6"},
        {"Age = 'unclosed", 71720, "character 7"},
        {"(Age = 1", 71720, "character 9"},
        {"Age = 1 Name = 2", 71720, "character 9"},
        {"Nobody = 1", 71721, "Nobody"},
        {"Q.Age = 1", 71721, "Q.Age"},
        {"COUNT(*) > 1", 71722, "aggregate"},
        {"Age = {p}", 71723, "<p>"},
        {"Age = 1; DELETE FROM P", 71720, "character 8"},
    }
    for _, row in ipairs(rows) do
        local message = fails(row[2], VFilter("P", row[1]))
        assert(message:find(row[3], 1, true), row[1] .. ": " .. message)
        equal(Properties("P").FilterCondition, "", row[1])
    end
    equal(VNbRec("P"), 40)
end)

case("a full-text search is a condition of a filter", function()
    local t = create_texts()

    local function codes(condition)
        local item = ok(VFilter("T", condition))
        local found = {}
        ok(VReadFirst("T", item))
        while not VOut("T") do found[#found + 1] = t.Code; ok(VReadNext("T", item)) end
        table.sort(found)
        return found
    end
    if require("support.server").wanted() then
        -- A server browses the results of a search under a name that only its own access knows, which the file here
        -- cannot browse: the answer is refused, and the file stays unfiltered.
        fails(74000, VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
        equal(Properties("T").FilterCondition, "")
        local found = {}
        ok(VReadFirst("T", "Code"))
        while not VOut("T") do found[#found + 1] = t.Code; ok(VReadNext("T", "Code")) end
        equal(found, {1, 2, 3, 4})
    else
        equal(codes("MATCH(Title, Note) AGAINST('fruit')"), {2, 3, 4})
        equal(codes("MATCH(Title, Note) AGAINST('apple') AND Code > 1"), {2})
        equal(codes("Code < 4 AND MATCH(Title, Note) AGAINST('fruit')"), {2, 3})
        equal(codes("MATCH(Title) AGAINST('apple')"), {1, 2})
    end
    fails(71722, VFilter("T", "MATCH(Title, Note) AGAINST('fruit') OR Code = 1"))
    fails(73504, VFilter("T", "MATCH(Title, Code) AGAINST('fruit')"))
end)

-- A search's results are a list that a browse leaves at either end, as it leaves a file.
local_only("a full-text search is no filter of a file on a server")
case("a full-text search is browsed both ways and by counts, past both ends and without error", function()
    local t = create_texts()
    local function walk(search, first, step)
        local codes = {}
        ok(first("T", search))
        while not VOut("T") do codes[#codes + 1] = t.Code; ok(step("T", search)) end
        return codes
    end
    local function out() return {VOut("T"), VFound("T")} end
    for _, condition in ipairs {"MATCH(Title, Note) AGAINST('fruit')", "MATCH(Title, Note) AGAINST('fruit') AND Code <> 3"} do
        local search = ok(VFilter("T", condition))
        local forward = walk(search, VReadFirst, VReadNext)
        local backward = walk(search, VReadLast, VReadPrevious)
        equal(#backward, #forward, condition)
        for rank, code in ipairs(forward) do equal(backward[#forward + 1 - rank], code, condition .. ", backward") end
        equal(out(), {true, false}, condition .. ", before the first")
        ok(VReadPrevious("T", search))
        equal(out(), {true, false}, condition .. ", a second step before the first")
        ok(VReadNext("T", search))
        equal({t.Code, VOut("T")}, {forward[1], false}, condition .. ", on again from before the first")
        ok(VReadLast("T", search))
        ok(VReadNext("T", search))
        ok(VReadNext("T", search))
        equal(out(), {true, false}, condition .. ", two steps past the last")
        -- A count skips results of the search before the condition sees them, so it is tried without one.
        if not condition:find("AND") then
            ok(VReadFirst("T", search))
            ok(VForward("T", search, #forward - 1))
            equal({t.Code, VOut("T")}, {forward[#forward], false}, "forward to the last")
            ok(VBackward("T", search, #forward - 1))
            equal(t.Code, forward[1], "backward to the first")
            ok(VForward("T", search, #forward))
            equal(out(), {true, false}, "forward past the last")
            ok(VReadLast("T", search))
            ok(VBackward("T", search, #forward))
            equal(out(), {true, false}, "backward past the first")
        end
        ok(VDeactivateFilter("T"))
    end
    -- One that finds nothing is out at once, and a search's name is compared as it was given.
    local none = ok(VFilter("T", "MATCH(Title, Note) AGAINST('zebra')"))
    for _, first in ipairs {VReadFirst, VReadLast} do
        ok(first("T", none))
        equal(out(), {true, false}, "a search that finds nothing")
    end
    ok(VDeactivateFilter("T"))
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    ok(VDeactivateFilter("T"))
    equal(ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')")), search, "the same search asked again")
    fails(71036, VReadFirst("T", search:lower()))
end)

-- A search gives the records as its index held them when it ran: a record that the file changed since is looked at
-- again for the words, and one that lost them is passed over.
local_only("a full-text search is no filter of a file on a server")
case("a full-text filter passes over a record that lost its words after the search", function()
    local t = create_texts()
    local function reword(code, note)
        ok(VReadSeekFirst("T", "Code", code))
        t.Note = note
        ok(VModify("T"))
    end
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    equal(found_codes(search), {2, 3, 4})
    -- A change elsewhere in the file leaves every record found.
    reword(1, "still sweet")
    equal(found_codes(search), {2, 3, 4})
    reword(3, "small berry")
    equal(found_codes(search), {2, 4})
end)

-- The access outlives the closing of its files, and so do the searches that it keeps: their results hold for the files
-- that they were found in, and a file put in the place of one while the set was closed is read as it is.
local_only("a full-text search is no filter of a file on a server")
case("a full-text search asked again once its files were closed finds what they hold now", function()
    create_texts()
    local function search()
        local codes = found_codes(ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')")))
        VDeactivateFilter("T")
        return codes
    end
    equal(search(), {2, 3, 4})
    assert(VClose("*"))
    assert(os.execute(("cp '%s' '%s'"):format(data_path("t.ftx"), data_path("older.ftx"))))
    assert(add("T", {Code = 5, Title = "melon", Note = "ripe fruit"}))
    assert(VClose("*"))
    equal(search(), {2, 3, 4, 5}, "the set reopened")
    -- An older full-text file is rebuilt at the opening.
    assert(VClose("*"))
    assert(os.execute(("cp '%s' '%s'"):format(data_path("older.ftx"), data_path("t.ftx"))))
    equal(search(), {2, 3, 4, 5}, "an older full-text file")
end)

return run()
