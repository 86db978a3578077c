-- SELECT on one file, against SQLite on the same rows, on a file with keys and on one without.
require "support.cases"
require "support.files"

local names = {"ann", "bob", "cid", "dan", "eve", "cat", "abe", "bea"}
local cities = {"Paris", "Lyon", "Nice", ""}

local function people()
    local rows = {}
    for n = 1, 30 do
        rows[n] = {Id = n, Name = names[n % #names + 1], Age = 18 + (n * 7) % 23, City = cities[n % #cities + 1],
                   Score = (n * 13) % 97}
    end
    return rows
end

local function quoted(value)
    return type(value) == "string" and "'" .. value:gsub("'", "''") .. "'" or tostring(value)
end

-- The same rows in the engine, in K with keys and in N without, and in SQLite under the same names.
local function load(rows)
    local items = function(keys)
        return {{"Id", vItemInteger4, KeyType = keys and vUniqueKey or nil},
                {"Name", vItemText, Size = 8, KeyType = keys and vDuplicatesKey or nil},
                {"Age", vItemInteger4, KeyType = keys and vDuplicatesKey or nil}, {"City", vItemText, Size = 10},
                {"Score", vItemInteger4}}
    end
    create("K", items(true))
    create("N", items(false))
    local script = {}
    for _, file in ipairs {"K", "N"} do
        script[#script + 1] = ("CREATE TABLE %s (Id INTEGER, Name TEXT, Age INTEGER, City TEXT, Score INTEGER);"):format(file)
        for _, row in ipairs(rows) do
            assert(add(file, row))
            script[#script + 1] = ("INSERT INTO %s VALUES (%d, %s, %d, %s, %d);"):format(
                file, row.Id, quoted(row.Name), row.Age, quoted(row.City), row.Score)
        end
    end
    local sqlite <close> = assert(io.popen("sqlite3 same.db", "w"))
    sqlite:write(table.concat(script, "\n"), "\n")
end

local function sqlite_rows(query)
    local file <close> = assert(io.open("query.sql", "w"))
    file:write(".mode list\n.separator |\n", query, ";\n")
    file:close()
    local output <close> = assert(io.popen("sqlite3 same.db < query.sql"))
    local rows = {}
    for line in output:lines() do rows[#rows + 1] = line end
    return rows
end

local function engine_rows(query, columns)
    ok(VExecuteSQLQuery("Q", query))
    local q, rows = File("Q"), {}
    ok(VReadFirst("Q"))
    while not VOut("Q") do
        local values = {}
        -- SQLite writes a null as nothing.
        for i, column in ipairs(columns) do values[i] = q[column] == nil and "" or tostring(q[column]) end
        rows[#rows + 1] = table.concat(values, "|")
        ok(VReadNext("Q"))
    end
    return rows
end

-- The rows of a stored query run with these values, as "Id|Name".
function engine_rows_of(name, ...)
    ok(VExecuteQuery(name, 0, ...))
    local q, rows = File(name), {}
    ok(VReadFirst(name))
    while not VOut(name) do
        rows[#rows + 1] = tostring(q.Id) .. "|" .. tostring(q.Name)
        ok(VReadNext(name))
    end
    return rows
end

local function sorted(rows)
    local copy = {table.unpack(rows)}
    table.sort(copy)
    return copy
end

-- Each row: the columns read back, the statement of the engine, SQLite's where it differs, and whether the order
-- of the rows is given by a unique column.
local queries = {
    {{"Id", "Name"}, "SELECT Id, Name FROM T WHERE Age = 25"},
    {{"Id", "Name", "City"}, "SELECT Id, Name, City FROM T WHERE Age > 30 AND City = 'Paris'"},
    {{"Id"}, "SELECT Id FROM T WHERE Age BETWEEN 20 AND 30 OR Name IN ('ann', 'bob')"},
    {{"Id"}, "SELECT Id FROM T WHERE Name LIKE 'b%' AND NOT (Age < 25)"},
    {{"Id", "Age"}, "SELECT Id, Age FROM T WHERE (Score * 2 > 100 OR Age <= 20) AND City <> ''"},
    {{"Id"}, "SELECT Id FROM T WHERE City = '' OR Id IN (3, 5, 7)"},
    {{"Id", "Name", "Age", "City", "Score"}, "SELECT * FROM T WHERE Name || City = 'annNice'"},
    {{"Id"}, "SELECT Id FROM T T2 WHERE T2.Age >= 35 ET T2.Score < 50", "SELECT Id FROM T T2 WHERE T2.Age >= 35 AND T2.Score < 50"},
    {{"City"}, "SELECT DISTINCT City FROM T"},
    {{"Id"}, "SELECT Id FROM T WHERE Age = 'x'"},
    {{"Id"}, "SELECT Id FROM T ORDER BY Id DESC", nil, true},
    {{"Id", "Age"}, "SELECT Id, Age FROM T WHERE Age > 25 ORDER BY Id", nil, true},
    {{"Id"}, "SELECT TOP 5 Id FROM T ORDER BY Id", "SELECT Id FROM T ORDER BY Id LIMIT 5", true},
    {{"Id"}, "SELECT BOTTOM 3 Id FROM T ORDER BY Id", "SELECT Id FROM (SELECT Id FROM T ORDER BY Id DESC LIMIT 3) ORDER BY Id", true},
    {{"Id"}, "SELECT Id FROM T ORDER BY Id LIMIT 3, 4", nil, true},
    {{"Id", "Name"}, "SELECT Id, Name FROM T WHERE Age < 30 ORDER BY 1 DESC LIMIT 2", nil, true},
}

case("a SELECT on one file gives the rows that SQLite gives, with keys and without", function()
    load(people())
    for _, file in ipairs {"K", "N"} do
        for _, row in ipairs(queries) do
            local query = row[2]:gsub("FROM T", "FROM " .. file)
            local theirs = (row[3] or row[2]):gsub("FROM T", "FROM " .. file)
            local mine, expected = engine_rows(query, row[1]), sqlite_rows(theirs)
            if row[4] then equal(mine, expected, query) else equal(sorted(mine), sorted(expected), query) end
        end
    end
end)

-- The pets of the people, in PK with keys and in PN without: some people have none, and some pets no owner.
local function load_pets()
    local items = function(keys)
        return {{"Id", vItemInteger4, KeyType = keys and vUniqueKey or nil},
                {"Owner", vItemInteger4, KeyType = keys and vDuplicatesKey or nil},
                {"Kind", vItemText, Size = 6}, {"Weight", vItemInteger4}}
    end
    local kinds = {"cat", "dog", "fish"}
    local script = {}
    for _, file in ipairs {"PK", "PN"} do
        create(file, items(file == "PK"))
        script[#script + 1] = ("CREATE TABLE %s (Id INTEGER, Owner INTEGER, Kind TEXT, Weight INTEGER);"):format(file)
        for n = 1, 25 do
            local row = {Id = n, Owner = (n * 11) % 37, Kind = kinds[n % #kinds + 1], Weight = (n * 5) % 13}
            assert(add(file, row))
            script[#script + 1] = ("INSERT INTO %s VALUES (%d, %d, '%s', %d);"):format(file, row.Id, row.Owner,
                row.Kind, row.Weight)
        end
    end
    local sqlite <close> = assert(io.popen("sqlite3 same.db", "w"))
    sqlite:write(table.concat(script, "\n"), "\n")
end

-- T stands for K or N, P for PK or PN. The columns, the statement, SQLite's where it differs, and whether the order
-- of the rows is given.
local combined = {
    {{"Id", "Name", "Kind"}, "SELECT T.Id, T.Name, P.Kind FROM T, P WHERE T.Id = P.Owner"},
    {{"Name", "Weight"}, "SELECT T.Name, P.Weight FROM T INNER JOIN P ON P.Owner = T.Id WHERE P.Weight > 5 AND T.Age < 30"},
    {{"Id", "Kind"}, "SELECT T.Id, P.Kind FROM T LEFT JOIN P ON T.Id = P.Owner WHERE T.Age > 25"},
    {{"Name", "Pet"}, "SELECT T.Name, P.Id AS Pet FROM T RIGHT JOIN P ON T.Id = P.Owner WHERE P.Weight < 9"},
    {{"Id", "Kind"}, "SELECT T.Id, P.Kind FROM T FULL JOIN P ON P.Owner = T.Id"},
    {{"A", "B"}, "SELECT a.Id AS A, b.Id AS B FROM T a, T b WHERE a.Age = b.Age AND a.Id < b.Id"},
    {{"Id", "Pet"}, "SELECT T.Id, P.Id AS Pet FROM T, P WHERE T.Id < 3 AND P.Id < 4"},
    -- The files are joined in the order that reaches the keyed one through its key; * keeps the order of FROM.
    {{"Id", "Owner", "Kind", "Weight", "Id2", "Name", "Age", "City", "Score"}, "SELECT * FROM P, T WHERE P.Owner = T.Id AND P.Weight > 3"},
    {{"City", "N", "S", "Lo", "Hi"}, "SELECT City, COUNT(*) AS N, SUM(Score) AS S, MIN(Age) AS Lo, MAX(Age) AS Hi FROM T GROUP BY City"},
    {{"Name", "N"}, "SELECT Name, COUNT(*) AS N FROM T GROUP BY Name HAVING COUNT(*) > 3 OR MAX(Age) = 40"},
    {{"N", "C"}, "SELECT COUNT(*) AS N, COUNT(DISTINCT City) AS C FROM T"},
    {{"Name", "N", "C"}, "SELECT Name, COUNT(*) AS N, COUNT(DISTINCT City) AS C FROM T GROUP BY Name"},
    {{"Name", "W"}, "SELECT T.Name, SUM(P.Weight) AS W FROM T, P WHERE T.Id = P.Owner GROUP BY T.Name"},
    {{"Kind", "N"}, "SELECT Kind, COUNT(*) AS N FROM P GROUP BY Kind ORDER BY Kind DESC", nil, true},
    {{"Name"}, "SELECT Name FROM T WHERE Age < 25 UNION SELECT Kind FROM P"},
    {{"Id"}, "SELECT Id FROM T WHERE Age < 25 UNION ALL SELECT Owner FROM P"},
    {{"Id"}, "SELECT Id FROM T UNION SELECT Owner FROM P ORDER BY 1 DESC LIMIT 5", nil, true},
    {{"Id", "X", "L"}, "SELECT Id, Score * 2 + 1 AS X, Name || '-' || City AS L FROM T WHERE Age > 30"},
}

local function on_files(statement, keys)
    return (statement:gsub("FROM T", "FROM " .. (keys and "K" or "N")):gsub("JOIN P", "JOIN " .. (keys and "PK" or "PN"))
        :gsub(", P ", ", " .. (keys and "PK" or "PN") .. " "):gsub(", P$", ", " .. (keys and "PK" or "PN"))
        :gsub("FROM P", "FROM " .. (keys and "PK" or "PN")):gsub("JOIN T", "JOIN " .. (keys and "K" or "N"))
        :gsub(", T ", ", " .. (keys and "K" or "N") .. " "):gsub("([%s(])T%.", "%1" .. (keys and "K" or "N") .. ".")
        :gsub("([%s(])P%.", "%1" .. (keys and "PK" or "PN") .. "."))
end

-- Each row of `statements` (columns, statement, SQLite's statement if another, in order) gives SQLite's rows, on files
-- with keys and without.
local function same_rows_as_sqlite(statements)
    for _, keys in ipairs {true, false} do
        for _, row in ipairs(statements) do
            local query, theirs = on_files(row[2], keys), on_files(row[3] or row[2], keys)
            local mine, expected = engine_rows(query, row[1]), sqlite_rows(theirs)
            if row[4] then equal(mine, expected, query) else equal(sorted(mine), sorted(expected), query) end
        end
    end
end

case("joins, groups and unions give the rows that SQLite gives, with keys and without", function()
    load(people())
    load_pets()
    same_rows_as_sqlite(combined)
end)

case("with vWithFilter a join is browsed as it is read, and a thread reads its own copy of each query", function()
    load(people())
    load_pets()
    local statement = "SELECT K.Name, PK.Kind FROM K, PK WHERE K.Id = PK.Owner"
    local expected = sorted(sqlite_rows(statement))
    ok(VExecuteSQLQuery("L", vWithFilter, statement))
    ok(VExecuteSQLQuery("G", "SELECT Kind, COUNT(*) AS N FROM PK GROUP BY Kind"))
    local union = "SELECT Id FROM K WHERE Age < 25 UNION ALL SELECT Owner FROM PK"
    ok(VExecuteSQLQuery("U", vWithFilter, union))
    local function rows(name, columns)
        local q, found = File(name), {}
        ok(VReadFirst(name))
        while not VOut(name) do
            local values = {}
            for i, column in ipairs(columns) do values[i] = tostring(q[column]) end
            found[#found + 1] = table.concat(values, "|")
            ok(VReadNext(name))
        end
        return sorted(found)
    end
    equal(rows("L", {"Name", "Kind"}), expected)
    local live, grouped, unioned = Thread(function()
        local function count(name)
            local n = 0
            VReadFirst(name)
            while not VOut(name) do n = n + 1; VReadNext(name) end
            return n
        end
        return count("L"), count("G"), count("U")
    end):join()
    equal(live, #expected)
    equal(grouped, 3)
    equal(unioned, #sqlite_rows(union))
end)

case("with vWithFilter a UNION ALL is browsed as it is read", function()
    load(people())
    load_pets()
    local union = "SELECT Id, Age FROM K WHERE Age < 25 UNION ALL SELECT Id, Weight FROM PK"
    ok(VExecuteSQLQuery("U", vWithFilter, union))
    local expected = sorted(sqlite_rows(union))
    local function rows()
        local u, found = File("U"), {}
        ok(VReadFirst("U"))
        while not VOut("U") do
            found[#found + 1] = tostring(u.Id) .. "|" .. tostring(u.Age)
            ok(VReadNext("U"))
        end
        return sorted(found)
    end
    equal(rows(), expected)
    -- A server sends the rows of its query in a result set, which keeps those that the query found.
    if require("support.server").wanted() then return end
    assert(add("K", {Id = 31, Name = "new", Age = 19, City = "", Score = 0}))
    expected[#expected + 1] = "31|19"
    equal(rows(), sorted(expected))
end)

case("a position saved in a query brings its browse back to that row, in a join and a union too", function()
    load(people())
    load_pets()
    local statements = {
        {"SELECT Id, Name FROM K WHERE Age < 30", "Id", "Name"},
        {"SELECT K.Id, PK.Kind FROM K, PK WHERE K.Id = PK.Owner", "Id", "Kind"},
        {"SELECT Id, Name FROM K WHERE Age < 25 UNION ALL SELECT Owner, Kind FROM PK", "Id", "Name"},
    }
    for _, each in ipairs(statements) do
        local statement, first, second = table.unpack(each)
        for _, form in ipairs {vWithFilter, 0} do
            local where = ("%s (%d)"):format(statement, form)
            ok(VExecuteSQLQuery("Q", form, statement))
            local q = File("Q")
            local function row() return tostring(q[first]) .. "|" .. tostring(q[second]) end
            local function next_rows(count)
                local rows = {}
                for n = 1, count do
                    assert(VReadNext("Q") and not VOut("Q"), where)
                    rows[n] = row()
                end
                return rows
            end
            assert(VReadFirst("Q"), where)
            next_rows(2)
            local saved, kept = row(), ok(VSavePosition("Q"))
            local following = next_rows(3)
            -- A thread's copy of the context has the position, in its own copy of the query.
            equal(Thread(function()
                assert(VRestorePosition(kept, vRPKeep), where)
                return {row(), next_rows(1)[1]}
            end):join(), {saved, following[1]}, where)
            assert(VReadLast("Q"), where)
            assert(VRestorePosition(kept, vRPKeep), where)
            equal(row(), saved, where)
            equal(next_rows(3), following, where)
            assert(VRestorePosition(kept), where)
            equal(row(), saved, where)
            assert(not VRestorePosition(kept), "a position given back without being kept is gone")
            local freed = ok(VSavePosition("Q"))
            assert(VFreePosition(freed) and not VRestorePosition(freed), where)
        end
    end
end)

-- A join or a union has no key of its own to seek on.
local_only("a statement on the files of a server is answered with a result set, which the client browses as a view")
case("a seek in a query browsed as it is read that joins or unites files finds nothing", function()
    load(people())
    load_pets()
    for _, statement in ipairs {"SELECT K.Id, PK.Kind FROM K, PK WHERE K.Id = PK.Owner",
                                "SELECT K.Id, PK.Kind FROM K, PK WHERE K.Age < 22",
                                "SELECT Id, Name AS Kind FROM K WHERE Age < 25 UNION ALL SELECT Owner, Kind FROM PK"} do
        ok(VExecuteSQLQuery("Q", vWithFilter, statement))
        assert(VReadFirst("Q"))
        assert(not ok(VReadSeekFirst("Q", "Id", 999)) and not VFound("Q"), statement)
        assert(VReadNext("Q") and VFound("Q"), statement)
    end
end)

case("a position saved on any row of a left join, one without partner too, brings back that row and those after it", function()
    load(people())
    load_pets()
    for _, statement in ipairs {"SELECT K.Id, PK.Kind FROM K LEFT JOIN PK ON K.Id = PK.Owner",
                                "SELECT N.Id, PN.Kind FROM N LEFT JOIN PN ON N.Id = PN.Owner"} do
        ok(VExecuteSQLQuery("Q", vWithFilter, statement))
        local q = File("Q")
        local function rows(count)
            local found = {}
            while #found < count and not VOut("Q") do
                found[#found + 1] = tostring(q.Id) .. "|" .. (q.Kind or "")
                ok(VReadNext("Q"))
            end
            return found
        end
        assert(VReadFirst("Q"))
        local all = rows(100)
        equal(sorted(all), sorted(sqlite_rows(statement)), statement)
        for n = 1, 12 do
            assert(VReadFirst("Q"))
            for _ = 2, n do ok(VReadNext("Q")) end
            local kept = ok(VSavePosition("Q"))
            assert(VReadLast("Q"))
            assert(VRestorePosition(kept), statement)
            equal(rows(3), {all[n], all[n + 1], all[n + 2]}, statement .. ", row " .. n)
        end
        assert(VReadFirst("Q"))
        equal(rows(100), all, statement)
    end
end)

-- Each row: the query's WHERE and the program's filter on one key of the query.
local live_filters = {
    {"Id > 1", "Age", 22, 30},
    {"Age < 30", "Id", 5, 20},
    {"Score > 40 OR City = 'Nice'", "Age", 20, 35},
    {"Id IN (3, 8, 12, 20, 25, 27)", "Age", 25, 40},
    {"Id > 0", "Id", 10, 12},
}

-- A statement on the files of a server runs there, and the server answers it with a result set, which the client holds
-- and browses as any view, whatever the query's mode: there is no query browsed as it is read. A read without an item
-- then goes in the order of the result's records, which a filter does not narrow (it narrows a browse along its item,
-- as on a view), so that the filtered rows below come back whole. Neither this case nor the locking one below holds
-- there.
local_only("a statement on the files of a server is answered with a result set, which the client browses as a view")
case("a program's filter on a query browsed as it is read keeps the query's WHERE, which comes back as it was", function()
    load(people())
    -- In the order read.
    local function rows()
        local q, found = File("Q"), {}
        ok(VReadFirst("Q"))
        while not VOut("Q") do
            found[#found + 1] = tostring(q.Id) .. "|" .. tostring(q.Age)
            ok(VReadNext("Q"))
        end
        return found
    end
    for _, row in ipairs(live_filters) do
        local where, item, low, high = table.unpack(row)
        local statement = "SELECT Id, Age FROM K WHERE " .. where
        local filtered = ("SELECT Id, Age FROM K WHERE (%s) AND %s BETWEEN %d AND %d"):format(where, item, low, high)
        ok(VExecuteSQLQuery("Q", vWithFilter, statement))
        local before = rows()
        equal(sorted(before), sorted(sqlite_rows(statement)), statement)
        equal(VFilter("Q", item, low, high), item, where)
        equal(sorted(rows()), sorted(sqlite_rows(filtered)), filtered)
        assert(VDeactivateFilter("Q"))
        equal(rows(), before, statement)
        assert(VActivateFilter("Q"))
        equal(sorted(rows()), sorted(sqlite_rows(filtered)), filtered)
    end
    -- Without a WHERE the filter alone chooses the rows.
    ok(VExecuteSQLQuery("Q", vWithFilter, "SELECT Id, Age FROM K"))
    equal(VFilter("Q", "Age", 22, 24), "Age")
    equal(sorted(rows()), sorted(sqlite_rows("SELECT Id, Age FROM K WHERE Age BETWEEN 22 AND 24")))
    assert(VDeactivateFilter("Q"))
    equal(#rows(), 30)
end)

case("a statement reads the queries that the program ran before, grouped ones too", function()
    load(people())
    load_pets()
    ok(VExecuteSQLQuery("Young", "SELECT Id, Name FROM K WHERE Age < 25"))
    ok(VExecuteSQLQuery("Weights", "SELECT Owner, SUM(Weight) AS W FROM PK GROUP BY Owner"))
    equal(sorted(engine_rows("SELECT Young.Name, PK.Kind FROM Young, PK WHERE Young.Id = PK.Owner", {"Name", "Kind"})),
          sorted(sqlite_rows("SELECT K.Name, PK.Kind FROM K, PK WHERE K.Id = PK.Owner AND K.Age < 25")))
    equal(sorted(engine_rows("SELECT K.Name, Weights.W FROM K, Weights WHERE K.Id = Weights.Owner", {"Name", "W"})),
          sorted(sqlite_rows("SELECT K.Name, SUM(PK.Weight) FROM K, PK WHERE K.Id = PK.Owner GROUP BY K.Id")))
    -- A query browsed as it is read has no records of its own: the conditions of a statement still choose its rows.
    ok(VExecuteSQLQuery("Live", vWithFilter, "SELECT Id, Name, Age FROM K WHERE Age > 28"))
    local live = "(SELECT Id, Name, Age FROM K WHERE Age > 28)"
    for _, row in ipairs {
        {{"Id"}, "SELECT Id FROM Live WHERE Age < 33", "SELECT Id FROM %s WHERE Age < 33"},
        {{"Id", "Kind"}, "SELECT Live.Id, PK.Kind FROM Live, PK WHERE Live.Id = PK.Owner AND Live.Age < 33",
         "SELECT L.Id, PK.Kind FROM %s L, PK WHERE L.Id = PK.Owner AND L.Age < 33"},
        {{"Id", "Name"}, "SELECT PK.Id, Live.Name FROM PK INNER JOIN Live ON Live.Id = PK.Owner",
         "SELECT PK.Id, L.Name FROM PK, %s L WHERE L.Id = PK.Owner"},
        {{"Name", "N"}, "SELECT Name, COUNT(*) AS N FROM Live WHERE Age < 35 GROUP BY Name",
         "SELECT Name, COUNT(*) FROM %s WHERE Age < 35 GROUP BY Name"},
    } do
        equal(sorted(engine_rows(row[2], row[1])), sorted(sqlite_rows(row[3]:format(live))), row[2])
    end
end)

case("UPDATE, DELETE and INSERT change the file as SQLite changes its table", function()
    load(people())
    local statements = {
        "UPDATE T SET Score = Score + 100, City = 'Rome' WHERE Age > 35",
        "DELETE FROM T WHERE City = 'Nice' OR Id = 4",
        "INSERT INTO T (Id, Name, Age, City, Score) VALUES (100, 'zed', 50, 'Oslo', 1)",
        "INSERT INTO T VALUES (101, 'yan', 51, 'Oslo', 2)",
        "INSERT INTO T SELECT Id + 200, Name, Age, City, Score FROM T WHERE Age < 22",
        "UPDATE T SET Age = Score, Score = Age WHERE Id > 200",
    }
    for _, keys in ipairs {true, false} do
        local file = keys and "K" or "N"
        local script = {}
        for _, statement in ipairs(statements) do
            local text = statement:gsub(" T ", " " .. file .. " "):gsub(" T$", " " .. file)
            ok(VExecuteSQLQuery("W", text), text)
            script[#script + 1] = text .. ";"
        end
        local sqlite <close> = assert(io.popen("sqlite3 same.db", "w"))
        sqlite:write(table.concat(script, "\n"), "\n")
        sqlite:close()
        local all = ("SELECT Id, Name, Age, City, Score FROM %s"):format(file)
        equal(sorted(engine_rows(all, {"Id", "Name", "Age", "City", "Score"})), sorted(sqlite_rows(all)), file)
    end
    -- A write names files and items that exist, and changes nothing otherwise.
    fails(70114, VExecuteSQLQuery("W", "DELETE FROM Nowhere"))
    fails(71721, VExecuteSQLQuery("W", "UPDATE K SET Nobody = 1"))
    equal(VNbRec("K"), #sqlite_rows("SELECT Id FROM K"))
end)

case("an INSERT makes its last row the program's current record, and one that adds nothing changes nothing", function()
    create("P", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vDuplicatesKey}})
    ok(VExecuteSQLQuery("W", "INSERT INTO P (Name) VALUES ('ann')"))
    ok(VExecuteSQLQuery("W", "INSERT INTO P (Name) VALUES ('bob')"))
    -- A server runs the statement by itself, and gives back only its identifier.
    local here = not require("support.server").wanted()
    local p = File("P")
    equal({SQL.IdAuto, here and p.Name}, {2, here and "bob"})
    ok(VReadFirst("P", "Id"))
    ok(VExecuteSQLQuery("W", "INSERT INTO P (Name) SELECT Name FROM P WHERE Id > 5"))
    equal({SQL.IdAuto, p.Id, p.Name, VNbRec("P")}, {2, 1, "ann", 2})
end)

case("a wrong statement is refused with its position, and a query of that name goes", function()
    load(people())
    local rows = {
        {"SELECT Id FROM", 71720, "character 15"},
        {"SELECT Id FROM K WHERE (Age = 1", 71720, "character 32"},
        {"SELECT Id FROM K; DROP TABLE K", 71720, "character 19"},
        {"SELECT Id, FROM K", 71720, "character 12"},
        {"SELECT Nobody FROM K", 71905, "Nobody"},
        {"SELECT Id FROM K WHERE Nobody = 1", 71721, "Nobody"},
        {"SELECT Id FROM Nowhere", 70114, "Nowhere"},
        {"SELECT Id FROM K WHERE Id = {p}", 71723, "<p>"},
        {"SELECT Id FROM K ORDER BY 3", 71720, "character 27"},
        {"SELECT Name, Age FROM K GROUP BY Name", 71722, "neither grouped nor aggregated"},
        {"SELECT Id FROM K ORDER BY Id, Name", 71722, "several columns"},
        {"SELECT Id FROM K UNION SELECT Id FROM N UNION ALL SELECT Id FROM K", 71722, "UNION ALL after a UNION"},
        {"SELECT K.Id FROM K LEFT JOIN N ON K.Id = N.Id WHERE N.Age = 1", 71722, "may be empty"},
        {"INSERT INTO K (Id, Name) VALUES (1)", 71722, "as many as its items"},
    }
    for _, row in ipairs(rows) do
        local message = fails(row[2], VExecuteSQLQuery("Q", row[1]))
        assert(message:find(row[3], 1, true), row[1] .. ": " .. message)
    end
    equal(VNbRec("K"), 30)
    -- Run again without text, a query fails and stays as it was.
    ok(VExecuteSQLQuery("Q", "SELECT Id FROM K WHERE Id < 4"))
    fails(71711, VExecuteSQLQuery("Q"))
    equal(VNbRec("Q"), 3)
    -- The same on a connection of the local engine.
    assert(VDescribeConnection("Here", "", "", ".", "", vAccessVX7))
    fails(71711, VExecuteSQLQuery("Q", "Here", ""))
    equal(VNbRec("Q"), 3)
end)

case("a statement or a stored query under the name of a view is refused, and the view stays", function()
    load(people())
    for _, run in ipairs {
        {"V", function() return VExecuteSQLQuery("V", "SELECT Id FROM K WHERE Id < 4") end},
        {"StoredPick", function() return VExecuteQuery("StoredPick", 0, "bob", 25) end},
    } do
        local name, query = table.unpack(run)
        ok(VCreateView(name, "K"))
        fails(70112, query())
        equal(#column(name, "Id"), 30, name)
    end
end)

case("a preparation needs a native connection and takes two options only", function()
    load(people())
    fails(72302, VPrepareSQLQuery("P", "", 2, "SELECT Id FROM K"))
    fails(71702, VPrepareSQLQuery("P", "", "SELECT Id FROM K"))
    -- Nothing was prepared, so there is nothing to run without text.
    fails(71711, VExecuteSQLQuery("P"))
    fails(72302, VExecuteSQLQuery("P", 1, "SELECT Id FROM K"))
end)

case("a query searches a full-text index as a filter does", function()
    create_texts()
    local function codes(query) return table.concat(engine_rows(query, {"Code"}), " ") end
    equal(codes("SELECT Code FROM T WHERE MATCH(Title, Note) AGAINST('fruit') ORDER BY Code"), "2 3 4")
    equal(codes("SELECT Code, Title FROM T WHERE MATCH(Title, Note) AGAINST('apple') AND Code > 1"), "2")
    equal(codes("SELECT Code FROM T WHERE MATCH(Title) AGAINST('apple') ORDER BY Code DESC"), "2 1")
    fails(71722, VExecuteSQLQuery("Q", "SELECT Code FROM T WHERE MATCH(Title) AGAINST('apple') OR Code = 4"))
    fails(73504, VExecuteSQLQuery("Q", "SELECT Code FROM T WHERE MATCH(Title, Code) AGAINST('fruit')"))
end)

case("a statement on a file leaves the program's filter and place on it, and runs again under the same name", function()
    local t = create_texts()
    local function codes(query) return table.concat(engine_rows(query, {"Code"}), " ") end
    local item = ok(VFilter("T", "Code > 1"))
    ok(VReadFirst("T", item))
    equal(t.Code, 2)
    equal(codes("SELECT Code FROM T WHERE MATCH(Title, Note) AGAINST('fruit') ORDER BY Code"), "2 3 4")
    equal(codes("SELECT Code FROM T WHERE Code >= 3 ORDER BY Code"), "3 4")
    ok(VReadNext("T", item))
    equal({t.Code, Properties("T").FilterCondition}, {3, "Code > 1"})
    local other = NewContext()
    other:run(function()
        local o = describe_texts()
        assert(VReadSeekFirst("T", "Code", 3))
        o.Note = "small berry"
        assert(VModify("T"))
    end)
    equal(codes("SELECT Code FROM T WHERE MATCH(Title, Note) AGAINST('fruit') ORDER BY Code"), "2 4")
    equal(codes("SELECT Code FROM T WHERE Code >= 3 ORDER BY Code"), "3 4")
    ok(VReadNext("T", item))
    equal(t.Code, 4)
    other:run(function() assert(VClose("*")) end)
end)

-- On a server the rows are the client's copies in a result set: its reads are of those copies, and none of its requests
-- locks a record of the file, so that another context can still lock the row read with a lock.
local_only("a statement on the files of a server is answered with a result set, which the client browses as a view")
case("a query browsed as it is read locks the records that the program asks it to lock", function()
    local items = {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Age", vItemInteger4}}
    assert(VMode(vModeMulti))
    create("L", items)
    for n = 1, 3 do assert(add("L", {Id = n, Age = 20 + n})) end
    V.NbRetry = 1
    local other = NewContext()
    other:run(function() assert(VMode(vModeMulti)); describe("L", items) end)
    local function locked(id)
        return other:run(function()
            local result, _, code = VRead("L", id, vLockWrite)
            VUnlockRecNum("L")
            return not result and code == 70100
        end)
    end
    ok(VExecuteSQLQuery("Q", vWithFilter, "SELECT Id, Age FROM L WHERE Age > 21"))
    ok(VReadFirst("Q", "Id"))
    equal({File("Q").Id, locked(2)}, {2, false})
    ok(VReadNextLock("Q", "Id"))
    equal({File("Q").Id, locked(3)}, {3, true})
end)

-- The stored queries are the files StoredPick.sql and StoredBad.sql beside this script.
case("a stored query takes its parameters as values, which never change the statement", function()
    load(people())
    equal(sorted(engine_rows_of("StoredPick", "bob", 25)), sorted(sqlite_rows("SELECT Id, Name FROM K WHERE Name = 'bob' OR Age = 25")))
    -- A value that looks like SQL is a value.
    for _, value in ipairs {"x' OR 'a' = 'a", "bob' --", "x\" OR 1 = 1 OR \"", "{age}"} do
        equal(engine_rows_of("StoredPick", value, -1), {}, value)
    end
    equal(engine_rows_of("StoredPick", "O'Neil", 19), sqlite_rows("SELECT Id, Name FROM K WHERE Age = 19"))
    -- A parameter that is given no value is the empty text.
    equal(engine_rows_of("StoredPick"), {})
    fails(71720, VExecuteQuery("StoredBad", 0))
end)

case("a grouping of counts alone gives the counts of one that also sums, over nulls and empty values", function()
    create("P", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vDuplicatesKey},
                 {"City", vItemText, Size = 10}, {"Age", vItemInteger4}}, {NullSupported = true})
    -- Every third City is null and every fifth empty; "dan" has only null cities; "eve" has one row.
    local model = {}
    for n = 1, 60 do
        local name = n == 1 and "eve" or n % 7 == 0 and "dan" or names[n % 4 + 1]
        local city = n % 5 == 0 and "" or cities[n % 3 + 1]
        if n % 3 == 0 or name == "dan" then city = nil end
        assert(add("P", {Id = n, Name = name, City = city or "", Age = n}))
        if not city then
            assert(VRead("P", n))
            Properties("P.City").Null = true
            assert(VModify("P"))
        end
        model[name] = model[name] or {0, 0}
        model[name][1] = model[name][1] + 1
        if city then model[name][2] = model[name][2] + 1 end
    end
    local expected = {}
    for name, counts in pairs(model) do
        if counts[1] > 1 then expected[#expected + 1] = name .. "|" .. counts[1] .. "|" .. counts[2] end
    end
    local having = " FROM P GROUP BY Name HAVING COUNT(Age) > 1"
    local counts = engine_rows("SELECT Name, COUNT(*) AS N, COUNT(City) AS C" .. having, {"Name", "N", "C"})
    equal(counts, engine_rows("SELECT Name, COUNT(*) AS N, COUNT(City) AS C, SUM(Age) AS S" .. having,
                              {"Name", "N", "C"}))
    equal(sorted(counts), sorted(expected))
end)

-- Groupings whose columns are grouped items and counts only, each with SQLite's statement where it differs.
local counting = {
    {{"City", "Name", "N", "A", "S"}, "SELECT City, Name, COUNT(*) AS N, COUNT(Age) AS A, COUNT(Score) AS S FROM T GROUP BY City, Name"},
    {{"City", "N"}, "SELECT City, COUNT(*) AS N FROM T GROUP BY City HAVING COUNT(Score) > 7"},
    {{"Name", "N"}, "SELECT TOP 3 Name, COUNT(*) AS N FROM T GROUP BY Name ORDER BY Name", "SELECT Name, COUNT(*) AS N FROM T GROUP BY Name ORDER BY Name LIMIT 3", true},
    {{"Name", "N"}, "SELECT Name, COUNT(*) AS N FROM T GROUP BY Name ORDER BY Name DESC LIMIT 2, 3", nil, true},
    {{"Name", "N"}, "SELECT Name, COUNT(*) AS N FROM T WHERE Id < 0 GROUP BY Name"},
    {{"N"}, "SELECT COUNT(*) AS N FROM T WHERE Id < 0"},
    {{"Name", "N"}, "SELECT Name, COUNT(*) AS N FROM T WHERE Age > 30 GROUP BY Name UNION ALL SELECT Kind, COUNT(*) AS N FROM P GROUP BY Kind"},
    {{"Owner", "N"}, "SELECT Owner, COUNT(*) AS N FROM P GROUP BY Owner UNION SELECT Age, COUNT(Id) AS N FROM T GROUP BY Age"},
}

case("a grouping of counts alone gives SQLite's rows, sorted, cut, in a union, and as the source of others", function()
    load(people())
    load_pets()
    same_rows_as_sqlite(counting)
    -- Its records hold the counts for whatever reads them afterwards: a count, a join, a view, an INSERT.
    local theirs = "SELECT Weight, COUNT(*) FROM PK GROUP BY Weight"
    ok(VExecuteSQLQuery("Pets", "SELECT Weight, COUNT(*) AS N FROM PK GROUP BY Weight"))
    equal(VNbRec("Pets"), #sqlite_rows(theirs))
    equal(sorted(engine_rows("SELECT K.Name, Pets.N FROM K, Pets WHERE K.Id = Pets.Weight", {"Name", "N"})),
          sorted(sqlite_rows("SELECT K.Name, COUNT(*) FROM K, PK WHERE K.Id = PK.Weight GROUP BY K.Id")))
    ok(VCreateView("V", "Pets", "*", "-N"))
    ok(VReadFirst("V"))
    equal(File("V").N, tonumber(sqlite_rows("SELECT MAX(N) FROM (SELECT COUNT(*) AS N FROM PK GROUP BY Weight)")[1]))
    create("G", {{"Weight", vItemInteger4}, {"N", vItemInteger8}})
    ok(VExecuteSQLQuery("W", "INSERT INTO G SELECT Weight, COUNT(*) AS N FROM PK GROUP BY Weight"))
    equal(sorted(engine_rows("SELECT Weight, N FROM G", {"Weight", "N"})), sorted(sqlite_rows(theirs)))
end)

local_only("a statement on the files of a server is answered with a result set, which the client browses as a view")
case("a program's filter on a grouping of counts reads the counts of its records", function()
    load(people())
    ok(VExecuteSQLQuery("Names", "SELECT Name, COUNT(*) AS N FROM K GROUP BY Name"))
    ok(VFilter("Names", "N >= 4"))
    local rows = {}
    ok(VReadFirst("Names"))
    while not VOut("Names") do
        rows[#rows + 1] = File("Names").Name .. "|" .. File("Names").N
        ok(VReadNext("Names"))
    end
    equal(sorted(rows), sorted(sqlite_rows("SELECT Name, COUNT(*) FROM K GROUP BY Name HAVING COUNT(*) >= 4")))
end)

case("texts of a group key around the length that a group's slot holds, and texts that a key holds equal", function()
    -- A group's key holds five bytes before the key form of the text: at most 48 bytes for Short, 49 for Long.
    create("L", {{"Id", vItemInteger4}, {"Short", vItemText, Size = 43}, {"Long", vItemText, Size = 44},
                 {"Folded", vItemText, Size = 50, KeyType = vDuplicatesKey, CaseSensitive = false}})
    local expected = {Short = {}, Long = {}}
    for id, last in ipairs {"a", "b", "a", "c", "b", "a", "", "b"} do
        local short, long = ("s"):rep(42) .. last, ("l"):rep(43) .. last
        assert(add("L", {Id = id, Short = short, Long = long, Folded = id % 2 == 0 and long:upper() or long}))
        expected.Short[short] = (expected.Short[short] or 0) + 1
        expected.Long[long] = (expected.Long[long] or 0) + 1
    end
    local function rows(counts)
        local list = {}
        for word, count in pairs(counts) do list[#list + 1] = word .. "|" .. count end
        return sorted(list)
    end
    for _, item in ipairs {"Short", "Long"} do
        equal(sorted(engine_rows(("SELECT %s, COUNT(*) AS N FROM L GROUP BY %s"):format(item, item), {item, "N"})),
              rows(expected[item]), item)
    end
    local folded = {}
    for _, row in ipairs(engine_rows("SELECT Folded, COUNT(Id) AS N FROM L GROUP BY Folded", {"Folded", "N"})) do
        folded[#folded + 1] = row:lower()
    end
    equal(sorted(folded), rows(expected.Long))
end)



-- A grouping on a text key whose columns are that item and counts of rows counts the runs of the key's entries, each
-- group showing the value of its first row's record. A condition that every row passes keeps the records' road, and
-- both must give the same groups, in the same records, with the same values and counts.
local function groups(file, item, condition)
    ok(VExecuteSQLQuery("Q", ("SELECT %s, COUNT(*) AS N FROM %s %s GROUP BY %s"):format(item, file, condition or "",
                                                                                       item)))
    local q, rows = File("Q"), {}
    for n = 1, VNbRec("Q") do
        assert(VRead("Q", n))
        rows[#rows + 1] = tostring(q[item]) .. "|" .. tostring(q.N)
    end
    return rows
end

local function same_groups(file, items, condition, what)
    for _, item in ipairs(items) do
        equal(groups(file, item), groups(file, item, condition), (what or "") .. " " .. file .. "." .. item)
    end
end

case("a grouping counted along the grouped item's index gives the groups of the records, in their order", function()
    local items = {"Name", "Folded", "Plain", "Long", "Other"}
    create("L", {{"Id", vItemInteger4, KeyType = vUniqueKey},
                 {"Name", vItemText, Size = 12, KeyType = vDuplicatesKey},
                 {"Folded", vItemText, Size = 12, KeyType = vDuplicatesKey, CaseSensitive = false},
                 {"Plain", vItemText, Size = 12, KeyType = vDuplicatesKey, AccentuationSensitive = false},
                 {"Long", vItemText, Size = 200, KeyType = vDuplicatesKey}, {"Other", vItemText, Size = 12}})
    -- The same words in S, whose only key is the grouped item, so that the rows are read along it.
    create("S", {{"Id", vItemInteger4}, {"Name", vItemText, Size = 12, KeyType = vDuplicatesKey}})
    local words = {"cab", "Cab", "abc", "émile", "", "emile", "abc", "Émile", "cab ", "b", "CAB", "", "b", "Emile",
                   "abc", "cab"}
    local long = ("x"):rep(198)
    -- The identifiers do not follow the records, so that the order of the first rows is not that of their records.
    for n, word in ipairs(words) do
        local id = (n * 7) % 17
        assert(add("L", {Id = id, Name = word, Folded = word, Plain = word, Long = long .. word, Other = word}))
        assert(add("S", {Id = id, Name = word}))
    end
    -- A server answers with a result set that the client browses as a view, in another order than its records': there
    -- only the two roads are compared.
    local here = not require("support.server").wanted()
    same_groups("S", {"Name"}, "WHERE Id > -1")
    if here then
        equal(groups("S", "Name"), {"|2", "CAB|1", "Cab|1", "Emile|1", "abc|3", "b|2", "cab|2", "cab |1", "emile|1",
                                    "Émile|1", "émile|1"})
    end
    -- A deleted record and a crossed one leave the groups.
    assert(VReadSeekFirst("L", "Id", (3 * 7) % 17) and VDelete("L"))
    assert(VReadSeekFirst("L", "Id", (11 * 7) % 17) and VCross("L"))
    same_groups("L", items, "WHERE Id > -1")
    -- The groups by the order of their first rows along Id, each with that row's value.
    if here then
        equal(groups("L", "Folded"), {"|2", "b|2", "abc|2", "Émile|2", "cab|3", "emile|2", "cab |1"})
        equal(groups("L", "Plain"), {"|2", "b|2", "abc|2", "Émile|2", "cab|2", "emile|2", "cab |1", "Cab|1"})
        equal(groups("L", "Name"), {"|2", "b|2", "abc|2", "Émile|1", "cab|2", "emile|1", "émile|1", "cab |1",
                                    "Emile|1", "Cab|1"})
    end

    -- Within a transaction, and after its cancel.
    assert(VTransactionStart())
    assert(VReadSeekFirst("L", "Id", 1))
    fill("L", {Name = "b", Folded = "B", Plain = "b"})
    assert(VModify("L"))
    assert(VReadSeekFirst("L", "Id", 2) and VDelete("L"))
    assert(add("L", {Id = 40, Name = "zed", Folded = "ZED", Plain = "zèd", Long = "z", Other = "z"}))
    same_groups("L", items, "WHERE Id > -1", "in the transaction:")
    if here then equal(groups("L", "Name")[1], "b|2") end
    assert(VTransactionCancel())
    same_groups("L", items, "WHERE Id > -1", "after the cancel:")
    if here then equal(groups("L", "Name")[1], "|2") end
end)

return run()
