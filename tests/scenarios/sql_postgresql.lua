-- The SQL functions on PostgreSQL through its ODBC driver, on a private cluster that this script starts and stops.
require "support.cases"
local cluster = require "support.cluster"
local odbc = require "support.odbc"

-- Quotes, semicolons and braces must reach the server as the password they are.
local password = "pa'ss;w}o{rd=1"

local function with_postgresql(role_name)
    odbc.run(role_name, {vxpg = {Driver = "postgresql", Servername = cluster.socket(), Port = 5432, Database = "shop"}})
end

local function exec(text, query)
    equal(SQLExec(text, query or "X"), 1, text)
end

local rows = require("support.sql").rows

-- The ODBC source, or the native driver on the same database.
local function odbc_connect() return SQLConnecte("vxpg", cluster.user, password) end
local function native_connect() return SQLConnecte(cluster.socket(), cluster.user, password, "shop", "PostgreSQL") end

local function browse(connect, date)
    local id = connect()
    SQLInfoGene()
    assert(id > 0, SQL.MesErreur)
    exec([[DROP TABLE IF EXISTS "Pet"]])
    exec([[CREATE TABLE "Pet" (id integer PRIMARY KEY, name text, photo bytea, born date)]])
    exec([[INSERT INTO "Pet" VALUES (1, 'it''s; {x}', NULL, '2021-05-04'), (2, E'tab\there', NULL, NULL)]])
    local file <close> = assert(io.open("photo.bin", "wb"))
    local bytes = {}
    for n = 0, 20000 do bytes[#bytes + 1] = string.char(n % 256) end
    file:write(table.concat(bytes))
    file:close()
    exec([[INSERT INTO "Pet" VALUES (3, 'img', {RZMemoBinaire('photo.bin')}, NULL)]])

    exec([[SELECT id, name, born FROM "Pet" WHERE id < 3 ORDER BY id]], "Q")
    equal(rows("Q"), {"1|it's; {x}|" .. date, "2|tab\there|"})
    equal(SQL.NbLig, 2)
    exec([[SELECT photo FROM "Pet" WHERE id = 3]], "M")
    equal(SQLAvance("M"), 0)
    assert(VExtractMemo(SQLGetMemo("M", 1), "back.bin"))
    local back <close> = assert(io.open("back.bin", "rb"))
    equal(back:read("a") == table.concat(bytes), true, "the memo read back")
    assert(SQLListeTable():find("Pet", 1, true))
    local columns = {}
    for line in (SQLColonne(id, "Pet", false) .. "\r\n"):gmatch("(.-)\r\n") do columns[#columns + 1] = line end
    equal(columns, {"id", "name", "photo", "born"})
    equal(cluster.psql(password, "shop", [[SELECT count(*) FROM "Pet"]]), {"3"})
end

local function transactions(connect)
    assert(connect() > 0)
    exec([[DROP TABLE IF EXISTS "Ledger", "Child", "Parent"]])
    exec([[CREATE TABLE "Ledger" (v integer)]])
    equal(SQLTransaction(sqlStart), 1)
    exec([[INSERT INTO "Ledger" VALUES (1)]])
    equal(SQLTransaction(sqlRollBack), 1)
    equal(SQLTransaction(sqlStart), 1)
    exec([[INSERT INTO "Ledger" VALUES (2)]])
    equal(SQLTransaction(sqlCommit), 1)
    equal(cluster.psql(password, "shop", [[SELECT v FROM "Ledger"]]), {"2"})

    -- A deferred constraint that the commit finds broken: the database rolls the transaction back.
    exec([[CREATE TABLE "Parent" (id integer PRIMARY KEY)]])
    exec([[CREATE TABLE "Child" (pid integer REFERENCES "Parent" (id) DEFERRABLE INITIALLY DEFERRED)]])
    equal(SQLTransaction(sqlStart), 1)
    exec([[INSERT INTO "Child" VALUES (5)]])
    equal(SQLTransaction(sqlCommit), 0)
    SQLInfoGene()
    assert(SQL.Erreur ~= "00000", "the refused commit left no error")
    equal(cluster.psql(password, "shop", [[SELECT count(*) FROM "Child"]]), {"0"})
end

role("pg_browse", function() browse(odbc_connect, "20210504") end)
role("pg_transactions", function() transactions(odbc_connect) end)

role("pg_gone", function()
    -- With a database name the values go into a connect string, where the password stays the one value it is.
    local id = SQLConnecte("vxpg", cluster.user, password, "shop")
    SQLInfoGene()
    assert(id > 0, SQL.MesErreur)
    exec("SELECT 1", "Q")
    equal(SQLDisconnect(), 0)
    equal(SQLConnecte("vxpg", cluster.user, "wrong';x"), 0)
    SQLInfoGene()
    assert(SQL.Erreur ~= "00000" and not SQL.MesErreur:find("wrong", 1, true), SQL.MesErreur)
    equal(SQLDisconnect(), 0)

    assert(SQLConnecte("vxpg", cluster.user, password) > 0)
    exec("SELECT 1", "Q")
    -- The server ends this connection, as a database that goes away does.
    cluster.psql(password, "shop",
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'shop' AND pid <> pg_backend_pid()")
    equal(SQLExec("SELECT 2", "Q"), 0)
    SQLInfoGene("Q")
    assert(SQL.Erreur ~= "00000" and SQL.Erreur ~= "", "a lost database left no error")
end)

case("PostgreSQL: connect, run, browse, read long columns and list tables and columns", function()
    with_postgresql("pg_browse")
end)

case("PostgreSQL: commit and roll back, and a commit that the database refuses fails", function()
    with_postgresql("pg_transactions")
end)

case("PostgreSQL: a password that a connect string carries, a refused password, and a database that goes away", function()
    with_postgresql("pg_gone")
end)

case("PostgreSQL's native driver: connect, run, browse, read long columns and list tables and columns", function()
    browse(native_connect, "2021-05-04")
    -- The detail names each column's kind and size, from the table or from the rows of a statement.
    local id = native_connect()
    exec([[CREATE TABLE "Kinds" (code varchar(12), n integer, big bigint, ratio double precision, ok boolean, ]] ..
         [[note text, blob bytea)]])
    exec([[INSERT INTO "Kinds" VALUES ('abc', 1, 2, 0.5, true, 'a note', NULL)]])
    exec([[SELECT code, note FROM "Kinds"]], "K")
    -- A text without a length is a memo, whose size is that of its reference.
    equal(SQLColonne(id, "Kinds", true), table.concat({"code\tT\t9\t12", "n\tN\t12\t4", "big\tN\t3\t8",
                                                        "ratio\tN\t15\t8", "ok\tN\t1\t1", "note\tT\t7\t8",
                                                        "blob\tN\t6\t8"}, "\r\n"))
    -- The rows of a statement measure a text without a length by its longest value.
    equal(SQLColonne("K", true), "code\tT\t9\t12\r\nnote\tT\t9\t6")
    equal(SQLColonne("K", false), "code\r\nnote")
    local formats = SQLFormatColonne()
    SQLInfoGene()
    equal(SQL.Erreur, "00000", SQL.MesErreur)
    assert(formats:find("bytea\t4\r\n", 1, true), formats)
    equal(SQLColonne(id, "Missing", true), "")
end)

case("PostgreSQL's native driver: commit and roll back, and a commit that the database refuses fails", function()
    transactions(native_connect)
    -- The driver quotes the table's name; the locks last until the end of the transaction.
    exec([[CREATE TABLE "Odd"";name" (v integer)]])
    equal(SQLTransaction(sqlStart), 1)
    equal(SQLBloque('Odd";name', "TABLE"), 1)
    equal(SQLBloque([[SELECT v FROM "Ledger"]]), 1)
    equal(cluster.psql(password, "shop", [[SELECT l.mode FROM pg_locks l JOIN pg_class c ON c.oid = l.relation WHERE ]] ..
                                             [[c.relname IN ('Odd";name', 'Ledger') ORDER BY c.relname]]),
          {"RowShareLock", "ExclusiveLock"})
    equal(SQLBloque("Missing", "TABLE"), 0)
    equal(SQLTransaction(sqlRollBack), 1)
end)

case("PostgreSQL's native driver: a wrong password and a database that goes away give errors", function()
    equal(SQLConnecte(cluster.socket(), cluster.user, "wrong';x", "shop", "PostgreSQL"), 0)
    SQLInfoGene()
    assert(SQL.Erreur ~= "00000" and not SQL.MesErreur:find("wrong", 1, true), SQL.MesErreur)
    equal(SQLDisconnect(), 0)
    assert(native_connect() > 0)
    exec("SELECT 1", "Q")
    equal(rows("Q"), {"1"})
    cluster.psql(password, "shop",
                 "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = 'shop' AND pid <> pg_backend_pid()")
    equal(SQLExec("SELECT 2", "Q"), 0)
    SQLInfoGene("Q")
    assert(SQL.Erreur ~= "00000" and SQL.Erreur ~= "", "a lost database left no error")
end)

cluster.start(password, "shop")
return run()
