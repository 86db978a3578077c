-- Files on a PostgreSQL connection, through the native driver, on a private cluster that this script starts and stops.
-- What the program writes, psql reads back.
require "support.cases"
require "support.files"
local cluster = require "support.cluster"

-- Quotes, semicolons and braces must reach the server as the password they are, and nothing else.
local password = "pa'ss;w}o{rd=1"

local socket = cluster.socket

local function psql(query) return cluster.psql(password, "shop", query) end

local customer = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 60, KeyType = vDuplicatesKey},
                  {"Age", vItemInteger4, KeyType = vDuplicatesKey}, {"Notes", vItemTextMemo}}

local function connect(name)
    assert(VDescribeConnection(name or "Pg", "vx", password, socket(), "shop", vNativeAccessPostgreSQL))
end

-- Customer on the connection, created empty, with three rows.
local function customers()
    connect()
    local c = describe("Customer", customer)
    assert(VChangeConnection("Customer", "Pg"))
    assert(VCreation("Customer"))
    for _, row in ipairs {{"Zoé", 31}, {"Adam", 45}, {"Mia", 27}} do assert(add("Customer", {Name = row[1], Age = row[2]})) end
    return c
end

case("a created file is browsed in the order of each key, and psql sees its rows", function()
    local c = customers()
    equal(column("Customer", "Name", "Name"), {"Adam", "Mia", "Zoé"})
    equal(column("Customer", "Age", "Age"), {27, 31, 45})
    equal(column("Customer", "Id", "Id"), {1, 2, 3})
    assert(VReadLast("Customer", "Name"))
    equal(c.Name, "Zoé")
    assert(VReadPrevious("Customer", "Name"))
    equal(c.Name, "Mia")
    equal(VNbRec("Customer"), 3)
    equal(psql('SELECT "Id", "Name", "Age" FROM "Customer" ORDER BY "Id"'), {"1|Zoé|31", "2|Adam|45", "3|Mia|27"})
    -- The record number lies in a column that the program does not see.
    equal(psql([[SELECT count(*) FROM information_schema.columns WHERE table_name = 'Customer']]), {"5"})
end)

case("a search stands on the matches, exact or by prefix, and says when there is none", function()
    local c = customers()
    assert(add("Customer", {Name = "Adamo", Age = 50}))
    assert(VReadSeekFirst("Customer", "Name", "Adam"))
    equal({VFound("Customer"), c.Name}, {true, "Adam"})
    ok(VReadNext("Customer", "Name"))
    equal(VOut("Customer"), true, "an exact search keeps to its value")
    assert(VReadSeek("Customer", "Name", "Ada"))
    equal({VFound("Customer"), c.Name}, {true, "Adam"})
    assert(VReadNext("Customer", "Name"))
    equal(c.Name, "Adamo")
    ok(VReadSeekFirst("Customer", "Name", "Bob"))
    equal(VFound("Customer"), false)
    assert(VReadSeekFirst("Customer", "Age", 27))
    equal(c.Name, "Mia")
end)

case("a filter by bounds keeps the browse within them", function()
    local c = customers()
    equal(VFilter("Customer", "Age", 30, 50), "Age")
    equal(column("Customer", "Name", "Age"), {"Zoé", "Adam"})
    assert(VDeactivateFilter("Customer"))
    equal(#column("Customer", "Name", "Age"), 3)
    -- The engine evaluates a condition on each record that the browse reads.
    equal(VFilter("Customer", "Age > 30 AND Name <> 'Adam'"), "Age")
    equal(column("Customer", "Name"), {"Zoé"})
    ok(c)
end)

case("changes and deletions reach the table, and a value with quotes is only a value", function()
    local c = customers()
    assert(VReadSeekFirst("Customer", "Name", "Mia"))
    c.Name = "O'Brien; DROP TABLE \"Customer\"; {x}"
    c.Age = 28
    assert(VModify("Customer"))
    assert(VReadSeekFirst("Customer", "Name", "Adam") and VDelete("Customer"))
    equal(psql('SELECT "Name", "Age" FROM "Customer" ORDER BY "Id"'), {"Zoé|31", "O'Brien; DROP TABLE \"Customer\"; {x}|28"})
    assert(VReadSeekFirst("Customer", "Name", "O'Brien; DROP TABLE \"Customer\"; {x}"))
    equal(c.Age, 28)
    assert(VDeleteAll("Customer"))
    equal(psql('SELECT count(*) FROM "Customer"'), {"0"})
end)

case("a record that another user deleted is a modification conflict that names no item", function()
    local c = customers()
    assert(VReadSeekFirst("Customer", "Name", "Adam"))
    psql([[DELETE FROM "Customer" WHERE "Name" = 'Adam']])
    c.Age = 46
    fails(70700, VModify("Customer"))
    equal(VErrorInfo(vErrItem), "")
    equal(VErrorStatusModification("Customer", vRecFile), vStateDel, "the record in the table")
    equal({VErrorModification("Customer", "Age", vRecRead), VErrorModification("Customer", "Age", vRecUser)},
          {"45", "46"}, "the record read and the program's")
    equal(psql('SELECT count(*) FROM "Customer"'), {"2"})
end)

-- The write sends every item of the record, so that an item that another user changed since the read is a conflict
-- unless both wrote the same value there.
case("a record that another user changed is a modification conflict that names the items the write would undo", function()
    local c = customers()
    -- Each step: the other user's change, the program's, the items of the conflict (none when the write goes
    -- through) and the row afterwards.
    local steps = {{"Adam", [["Age" = 50]], {Age = 46}, "Age", "Adam|50"},
                   {"Mia", [["Age" = 28, "Name" = 'Mina']], {Age = 29, Name = "Mira"}, "Name\r\nAge", "Mina|28"},
                   {"Zoé", [["Name" = 'Zoe']], {Age = 32}, "Name", "Zoe|31"},
                   {"Adam", [["Age" = 40]], {Age = 40}, nil, "Adam|40"}}
    for _, step in ipairs(steps) do
        local name, theirs, mine, conflict, row = table.unpack(step)
        assert(VReadSeekFirst("Customer", "Name", name))
        local id = c.Id
        psql(([[UPDATE "Customer" SET %s WHERE "Id" = %d]]):format(theirs, id))
        fill("Customer", mine)
        if conflict then
            fails(70700, VModify("Customer"))
            equal(VErrorInfo(vErrItem), conflict, name)
            local age = tostring(mine.Age)
            equal(VErrorModification("Customer", "Age", vRecUser), age, name .. ", the program's record")
        else
            assert(VModify("Customer"))
        end
        equal(psql(([[SELECT "Name", "Age" FROM "Customer" WHERE "Id" = %d]]):format(id)), {row}, name)
    end
end)

case("a composite key orders by its components, and a duplicate of a unique key is refused", function()
    WriteAnalysis("shop.rzd", {Name = "Shop", Files = {{Name = "Store", Items = {
        {Name = "Sign", Type = vItemText, Size = 9, KeyType = vDuplicatesKey},
        {Name = "City", Type = vItemInteger4, KeyType = vDuplicatesKey},
        {Name = "Place", KeyType = vUniqueKey, Components = {"City", "Sign"}}}}}})
    assert(VOpenAnalysis("shop.rzd"))
    connect()
    assert(VChangeConnection("Store", "Pg"))
    assert(VCreation("Store"))
    for _, row in ipairs {{"b", 2}, {"a", 2}, {"c", 1}} do assert(add("Store", {Sign = row[1], City = row[2]})) end
    equal(column("Store", "Sign", "Place"), {"c", "a", "b"})
    assert(VReadLast("Store", "Place") and VReadPrevious("Store", "Place"))
    equal(File("Store").Sign, "a")
    fails(70010, add("Store", {Sign = "a", City = 2}))
    equal(psql('SELECT count(*) FROM "Store"'), {"3"})
end)

case("a text memo is written and read back", function()
    local c = customers()
    assert(VReadSeekFirst("Customer", "Name", "Mia"))
    c.Notes = string.rep("long notes; ", 200)
    assert(VModify("Customer"))
    assert(VReadFirst("Customer", "Id"))
    assert(VReadSeekFirst("Customer", "Name", "Mia"))
    equal(c.Notes, string.rep("long notes; ", 200))
    equal(psql([[SELECT length("Notes") FROM "Customer" WHERE "Name" = 'Mia']]), {"2400"})
end)

case("a record locked by one context is refused to another", function()
    customers()
    assert(VReadSeekFirst("Customer", "Name", "Adam", vLockWrite))
    local other = NewContext()
    other:run(function()
        connect()
        describe("Customer", customer)
        assert(VChangeConnection("Customer", "Pg"))
        V.NbRetry = 1
        local c = File("Customer")
        assert(VReadSeekFirst("Customer", "Name", "Adam"))
        c.Age = 1
        fails(70100, VModify("Customer"))
        fails(70100, VReadSeekFirst("Customer", "Name", "Adam", vLockWrite))
    end)
    assert(VUnlockRecNum("Customer", 2))
    equal(psql([[SELECT "Age" FROM "Customer" WHERE "Name" = 'Adam']]), {"45"})
end)

case("a binary memo and a null value go and come back as they were", function()
    connect()
    local t = describe("Doc", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Label", vItemText, Size = 10},
                               {"Blob", vItemBinaryMemo}}, {NullSupported = true})
    assert(VChangeConnection("Doc", "Pg"))
    assert(VCreation("Doc"))
    local content = ("\0\255bytes;'"):rep(40)
    local file <close> = assert(io.open("blob.bin", "wb"))
    file:write(content)
    file:close()
    assert(VReset("Doc"))
    t.N = 1
    assert(VLinkMemo("Doc", "Blob", "blob.bin"))
    assert(VAdd("Doc"))
    assert(VReset("Doc"))
    t.N = 2
    Properties("Doc.Label").Null = true
    assert(VAdd("Doc"))
    assert(VReadSeekFirst("Doc", "N", 1))
    assert(VExtractMemo("Doc", "Blob", "copy.bin"))
    local copy <close> = assert(io.open("copy.bin", "rb"))
    equal(copy:read("a") == content, true, "the bytes come back")
    equal(psql([[SELECT "N", length("Blob"), "Label" IS NULL FROM "Doc" ORDER BY "N"]]), {"1|360|f", "2||t"})
end)

case("a transaction of the program reaches the table: psql sees its rows after the end, none after a cancel", function()
    local c = customers()
    assert(VTransactionStart())
    assert(add("Customer", {Name = "Lea", Age = 33}))
    assert(VReadSeekFirst("Customer", "Name", "Adam"))
    c.Age = 46
    assert(VModify("Customer"))
    assert(VTransactionCancel())
    equal(psql('SELECT "Name", "Age" FROM "Customer" ORDER BY "Id"'), {"Zoé|31", "Adam|45", "Mia|27"})
    assert(VTransactionStart())
    assert(add("Customer", {Name = "Lea", Age = 33}))
    equal(psql([[SELECT count(*) FROM "Customer" WHERE "Name" = 'Lea']]), {"0"}, "nothing shows before the end")
    assert(VTransactionEnd())
    equal(psql([[SELECT "Age" FROM "Customer" WHERE "Name" = 'Lea']]), {"33"})
    -- Each connection takes part, on its own session.
    describe("Other", {{"N", vItemInteger4, KeyType = vUniqueKey}})
    connect("Pg2")
    assert(VChangeConnection("Other", "Pg2"))
    assert(VCreation("Other"))
    assert(VClose("Other"))
    -- The file opens again inside the transaction, and takes part in it.
    assert(VTransactionStart())
    assert(add("Customer", {Name = "Max", Age = 60}))
    assert(add("Other", {N = 7}))
    assert(VTransactionCancel())
    equal(psql([[SELECT (SELECT count(*) FROM "Other") + (SELECT count(*) FROM "Customer" WHERE "Name" = 'Max')]]), {"0"})
end)

case("a transaction that the program runs on the connection by its name holds the file's changes", function()
    customers()
    local function count(name) return psql(([[SELECT count(*) FROM "Customer" WHERE "Name" = '%s']]):format(name))[1] end
    equal(SQLTransaction(sqlStart, "Pg"), 1)
    assert(add("Customer", {Name = "Lea", Age = 33}))
    equal(count("Lea"), "0", "nothing shows before the end")
    equal(SQLTransaction(sqlRollBack, "Pg"), 1)
    equal(count("Lea"), "0")
    equal(SQLTransaction(sqlStart, "Pg"), 1)
    assert(add("Customer", {Name = "Max", Age = 60}))
    equal(SQLTransaction(sqlCommit, "Pg"), 1)
    equal(count("Max"), "1")
end)

case("a saved position is returned to, and a thread's copy browses on from its parent's record", function()
    local c = customers()
    assert(VReadFirst("Customer", "Name"))
    local position = VSavePosition("Customer")
    assert(VReadLast("Customer", "Name"))
    assert(VRestorePosition(position))
    equal(c.Name, "Adam")
    assert(VReadNext("Customer", "Name"))
    equal(c.Name, "Mia")
    equal(Thread(function()
        local seen = {c.Name}
        while VReadNext("Customer", "Name") do seen[#seen + 1] = c.Name end
        return seen
    end):join(), {"Mia", "Zoé"})
end)

case("an existing table numbers its records by its integer key, or is refused", function()
    psql([[CREATE TABLE "Old" ("Code" integer PRIMARY KEY, "Label" text)]])
    psql([[INSERT INTO "Old" VALUES (10, 'ten'), (20, 'twenty')]])
    psql([[CREATE TABLE "Loose" ("Label" text)]])
    connect()
    local old = describe("Old", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Label", vItemText, Size = 10}})
    assert(VChangeConnection("Old", "Pg"))
    equal(column("Old", "Label", "Code"), {"ten", "twenty"})
    assert(VReadSeekFirst("Old", "Code", 20))
    equal(VRecNum("Old"), 20)
    -- A row added through the program takes its key as it was given, and numbers the record by it.
    assert(add("Old", {Code = 30, Label = "thirty"}))
    equal(VRecNum("Old"), 30)
    equal(psql([[SELECT "Code", "Label" FROM "Old" ORDER BY "Code"]]), {"10|ten", "20|twenty", "30|thirty"})
    psql([[CREATE TABLE "Numbered" ("N" integer PRIMARY KEY, "Label" text)]])
    describe("Numbered", {{"N", vItemIdAuto, KeyType = vUniqueKey}, {"Label", vItemText, Size = 10}})
    assert(VChangeConnection("Numbered", "Pg"))
    assert(add("Numbered", {Label = "one"}) and add("Numbered", {Label = "two"}))
    equal(psql([[SELECT "N", "Label" FROM "Numbered" ORDER BY "N"]]), {"1|one", "2|two"})
    describe("Loose", {{"Label", vItemText, Size = 10}})
    assert(VChangeConnection("Loose", "Pg"))
    local message = select(1, fails(72815, VReadFirst("Loose")))
    equal(tostring(message):find("no single integer primary key") ~= nil, true, message)
    ok(old)
end)

-- The rows of a query on the connection, as "Name|Age", read forward.
local function query_rows(name)
    local q, rows = File(name), {}
    ok(VReadFirst(name))
    while not VOut(name) do
        rows[#rows + 1] = q.Name .. "|" .. tostring(q.Age)
        ok(VReadNext(name))
    end
    return rows
end

case("a query on the connection runs on the server, and its rows are browsed both ways", function()
    customers()
    local statement = [[SELECT "Name", "Age" FROM "Customer" WHERE "Age" > 28 ORDER BY "Age" DESC]]
    assert(VExecuteSQLQuery("Q", "Pg", 0, statement))
    equal(query_rows("Q"), {"Adam|45", "Zoé|31"})
    equal(psql(statement), {"Adam|45", "Zoé|31"})
    equal(VNbRec("Q"), 2)
    local q = File("Q")
    assert(VReadLast("Q"))
    equal(q.Name, "Zoé")
    assert(VReadPrevious("Q"))
    equal(q.Name, "Adam")
    ok(VReadPrevious("Q"))
    equal(VOut("Q"), true)
    -- The rows are the server's answer: they take no change.
    assert(VReadFirst("Q"))
    q.Age = 1
    fails(72815, VModify("Q"))
    -- A thread's copy of the context reads on from its parent's row.
    assert(VReadFirst("Q"))
    equal(Thread(function()
        local seen = {}
        while ok(VReadNext("Q")) do seen[#seen + 1] = q.Name end
        return seen
    end):join(), {"Zoé"})
    -- Running the name again replaces the rows.
    assert(VExecuteSQLQuery("Q", "Pg", 0, [[SELECT "Name", "Age" FROM "Customer" WHERE "Age" < 28]]))
    equal(query_rows("Q"), {"Mia|27"})
end)

case("a query's texts, nulls and memos come back as the server holds them", function()
    connect()
    psql([[CREATE TABLE "Pet" ("Name" varchar(20), "Age" integer, "Notes" text, "Photo" bytea)]])
    psql([[INSERT INTO "Pet" VALUES ('it''s; {x}', 3, 'long ' || repeat('n', 500), '\x00ff41'), ('Rex', NULL, NULL, NULL)]])
    assert(VExecuteSQLQuery("P", "Pg", 0, [[SELECT "Name", "Age", "Notes", "Photo" FROM "Pet" ORDER BY "Name"]]))
    local p = File("P")
    assert(VReadFirst("P"))
    equal(p.Name, "Rex")
    equal({Properties("P.Age").Null, Properties("P.Notes").Null, Properties("P.Name").Null}, {true, true, false})
    assert(VReadNext("P"))
    equal({p.Name, p.Age, p.Notes}, {"it's; {x}", 3, "long " .. ("n"):rep(500)})
    assert(VExtractMemo("P", "Photo", "photo.bin"))
    local photo <close> = assert(io.open("photo.bin", "rb"))
    equal(photo:read("a"), "\0\255A")
end)

case("a statement without rows changes the table, and gives no rows", function()
    customers()
    assert(VExecuteSQLQuery("U", "Pg", 0, [[UPDATE "Customer" SET "Age" = "Age" + 1 WHERE "Name" <> 'Mia']]))
    equal(psql([[SELECT "Name", "Age" FROM "Customer" ORDER BY "Id"]]), {"Zoé|32", "Adam|46", "Mia|27"})
    -- The server's refusal is the program's error, and nothing is changed.
    local message = select(1, fails(72807, VExecuteSQLQuery("U", "Pg", 0, [[UPDATE "Nowhere" SET x = 1]])))
    equal(tostring(message):find("Nowhere", 1, true) ~= nil, true, message)
end)

case("a prepared statement runs each time that its name is run without text", function()
    customers()
    assert(VPrepareSQLQuery("Older", "Pg", [[UPDATE "Customer" SET "Age" = "Age" + 1 WHERE "Name" = 'Mia']]))
    equal(psql([[SELECT "Age" FROM "Customer" WHERE "Name" = 'Mia']]), {"27"}, "preparing runs nothing")
    assert(VExecuteSQLQuery("Older"))
    assert(VExecuteSQLQuery("Older"))
    equal(psql([[SELECT "Age" FROM "Customer" WHERE "Name" = 'Mia']]), {"29"})
    -- A name that was never prepared nor run has nothing to run.
    fails(71711, VExecuteSQLQuery("Never"))
end)

case("a stored query on the connection takes its values as values, whatever they hold", function()
    customers()
    assert(VExecuteQuery("StoredCustomer", "Pg", 0, "Adam", 27))
    equal(query_rows("StoredCustomer"), {"Adam|45", "Mia|27"})
    assert(VExecuteQuery("StoredCustomer", "Pg", 0, [[x' OR 'a' = 'a'; DROP TABLE "Customer"; --]], -1))
    equal(query_rows("StoredCustomer"), {})
    equal(psql([[SELECT count(*) FROM "Customer"]]), {"3"})
end)

case("a statement on files of the connection alone is run by the server, in its own names", function()
    customers()
    assert(VExecuteSQLQuery("L", [[SELECT Name, Age FROM Customer WHERE Age > 28 AND Name <> 'it''s' ORDER BY Age DESC]]))
    equal(query_rows("L"), {"Adam|45", "Zoé|31"})
    assert(VExecuteSQLQuery("U", [[UPDATE Customer SET Age = Age + 1 WHERE Name = 'Mia']]))
    equal(psql([[SELECT "Age" FROM "Customer" WHERE "Name" = 'Mia']]), {"28"})
    assert(VExecuteQuery("StoredNative", 0, [[Mia' OR 'a' = 'a]], 45))
    equal(query_rows("StoredNative"), {"Adam|45"})
    -- A file of the engine's own beside them: the engine runs the statement itself.
    describe("Local", {{"N", vItemInteger4, KeyType = vUniqueKey}})
    assert(VCreation("Local"))
    fails(71722, VExecuteSQLQuery("J", [[SELECT Name FROM Customer, Local WHERE Age = N]]))
end)

case("a wrong password is refused, and names no password", function()
    assert(VDescribeConnection("Bad", "vx", "wrong';x", socket(), "shop", vNativeAccessPostgreSQL))
    describe("Customer", customer)
    assert(VChangeConnection("Customer", "Bad"))
    local message = select(1, fails(70022, VCreationIfNotFound("Customer")))
    equal(tostring(message):find("wrong", 1, true), nil, message)
end)

case("a provider whose driver is not installed gives an error that names its library", function()
    assert(VDescribeConnection("Ora", "vx", password, socket(), "shop", vNativeAccessMySQL))
    describe("Customer", customer)
    assert(VChangeConnection("Customer", "Ora"))
    local message = select(1, fails(72701, VCreationIfNotFound("Customer")))
    equal(tostring(message):find("rz140msql.so", 1, true) ~= nil, true, message)
    -- A connection that nothing uses keeps no transaction from starting.
    assert(VTransactionStart())
    assert(VTransactionCancel())
end)

-- The parent process starts the cluster for every case, and stops it at the end.
cluster.start(password, "shop")

return run()
