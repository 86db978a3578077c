-- The SQL functions of the language: on the engine's own files, and on ODBC sources through the driver manager.
require "support.cases"
require "support.files"
local odbc = require "support.odbc"

local rows = require("support.sql").rows

local function shop()
    WriteAnalysis("shop.rzd", {Name = "Shop", Files = {{Name = "Customer", Items = {
        {Name = "Id", Type = vItemInteger4, KeyType = vUniqueKey}, {Name = "Name", Type = vItemText, Size = 20}}}}})
end

case("own files: connect, run, browse, read columns and list the files", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    equal(SQL.Connexion, 0)
    SQLInfoGene()
    equal({SQL.Connexion, SQL.Base}, {-1, "Vardex"})
    assert(VCreation("Customer"))
    for id, name in ipairs {"ann", "bob", "cid"} do assert(add("Customer", {Id = id, Name = name})) end

    equal(SQLExec("SELECT Id, Name FROM Customer WHERE Id >= 2 ORDER BY Id", "Q"), 1)
    equal(SQL.NbCol, 2)
    equal(rows("Q"), {"2|bob", "3|cid"})
    equal(Thread(function()
        SQLPositionne("Q", 2)
        return {SQL.EnCours, SQLCol("Q", 2)}
    end):join(), {2, "cid"})
    equal(SQL.NbLig, 2)
    SQLPositionne("Q", 1)
    equal({SQL.EnDehors, SQL.EnCours, SQLCol("Q", 2)}, {false, 1, "bob"})
    SQLPositionne("Q", 3)
    equal(SQL.EnDehors, true)
    equal(SQLReqExiste("q"), 1)
    equal(SQLModifie("Q", 2, "9\tzed"), 1)
    SQLPositionne("Q", 2)
    equal({SQLCol("Q", 1), SQLCol("Q", 2)}, {"9", "zed"})
    fails(72005, SQLModifie("Q", 5, "x"))

    equal(SQLListeTable(true), "Customer\t\t\tTABLE")
    equal(SQLColonne(-1, "Customer", true), "Id\tN\t12\t4\r\nName\tT\t9\t20")
    equal(select(2, SQLFormatColonne():gsub("\r\n", "")), 10)
    equal(SQLFerme("Q"), 1)
    equal(SQLReqExiste("Q"), 0)
    fails(72002, SQLCol("Q", 1))
    equal(SQLDisconnect(), 0)
    fails(72001, SQLExec("SELECT Id FROM Customer", "Q"))
end)

case("own files: a transaction is committed or rolled back", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    equal(SQLTransaction(sqlStart), 1)
    assert(add("Customer", {Id = 1, Name = "ann"}))
    equal(SQLTransaction(sqlRollBack), 1)
    equal(VNbRec("Customer"), 0)
    equal(SQLTransaction(sqlStart), 1)
    assert(add("Customer", {Id = 2, Name = "bob"}))
    equal(SQLTransaction(sqlCommit), 1)
    equal(VNbRec("Customer"), 1)
    fails(72302, SQLTransaction(7))
end)

case("own files: a statement that would put a duplicate into a unique key fails, opens no window, changes nothing",
     function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    for id, name in ipairs {"ann", "bob"} do assert(add("Customer", {Id = id, Name = name})) end
    for _, text in ipairs {
        "INSERT INTO Customer (Id, Name) VALUES (1, 'dup')",
        "UPDATE Customer SET Id = 2 WHERE Name = 'ann'",
    } do
        LastWindow = nil
        fails(70010, SQLExec(text, "W"))
        equal({LastWindow, VErrorDuplicates()}, {nil, true}, text)
    end
    equal(SQLExec("SELECT Id, Name FROM Customer ORDER BY Id", "Q"), 1)
    equal(rows("Q"), {"1|ann", "2|bob"})
end)

case("own files: bound variables take the columns of each row, a text losing only its trailing spaces", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    assert(add("Customer", {Id = 1, Name = "  ann"}))
    assert(add("Customer", {Id = 2, Name = "bob"}))
    equal(SQLExec("SELECT Id, Name FROM Customer ORDER BY Id", "Q"), 1)
    local id, name = Ref(), Ref()
    SQLAssocie("Q", id, name)
    SQLPremier("Q")
    equal({id.value, name.value}, {"1", "  ann"})
    SQLSuivant("Q")
    equal({id.value, name.value}, {"2", "bob"})
end)

case("own files: a query reaches a table control only once marked for it, and not after a browse", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    assert(add("Customer", {Id = 1, Name = "ann"}))
    local done, _, code, level = Context.bInitSQLTable("Q")
    equal({done, code, level}, {false, 72002, 2})

    equal(SQLExec("SELECT Id, Name FROM Customer", "Q"), 1)
    equal({Context.piExternalGetSQLDataSourceDescription("Q"), Context.piExternalGetSQLItemData("Q", "Name")},
          {false, false})
    equal(Context.bInitSQLTable("Q"), true)
    equal({Context.piExternalGetSQLDataSourceDescription("Q"), Context.piExternalGetSQLItemData("Q", "Name")},
          {true, true})

    equal(SQLExec("SELECT Id FROM Customer", "R"), 1)
    SQLPremier("R")
    done, _, code = Context.bInitSQLTable("R")
    equal({done, code}, {false, 72004})
end)

case("own files: SQLLitMemo gives the bytes of a binary memo and an empty image for any other column", function()
    WriteAnalysis("pics.rzd", {Name = "Pics", Files = {{Name = "Pic", Items = {
        {Name = "Id", Type = vItemInteger4, KeyType = vUniqueKey}, {Name = "Bytes", Type = vItemBinary, Size = 4},
        {Name = "Photo", Type = vItemBinaryMemo}}}}})
    equal(SQLConnecte("pics.rzd", "", ""), -1)
    assert(VCreation("Pic"))
    assert(add("Pic", {Id = 1, Bytes = Binary("ab\0c"), Photo = 7}))
    equal(SQLExec("SELECT Id, Bytes, Photo FROM Pic", "Q"), 1)
    SQLPremier("Q")
    local function extracted(column)
        os.remove("out.bin")
        assert(VExtractMemo(SQLGetMemo("Q", column), "out.bin"))
        local file <close> = io.open("out.bin", "rb")
        return file and file:read("a") or ""
    end
    equal({extracted(2), extracted(3)}, {"", ("<i4"):pack(7)})
end)

role("failed_connection", function()
    local file <close> = assert(io.open("plain.txt", "w"))
    file:write("not an analysis")
    file:close()
    -- A source whose header cannot be read is taken for the name of an ODBC source, which does not exist.
    equal(SQLConnecte("plain.txt", "", ""), 0)
    SQLInfoGene()
    equal(SQL.Base, "ODBC")
    assert(SQL.Erreur ~= "00000" and SQL.Erreur ~= "", SQL.Erreur)
    equal(SQLDisconnect(), 0)
    fails(72001, SQLExec("SELECT 1", "Q"))
end)

case("a failed connection stays current until it is disconnected", function()
    odbc.run("failed_connection", {})
end)

case("a database name with a semicolon adds no keyword to a native-access connection", function()
    equal(SQLConnecte("server", "user", "pw", "sales;Initial Catalog=other", "SQL Server"), 0)
    SQLInfoGene()
    equal({SQL.Base, SQL.Erreur}, {"SQL Server", "73235"})
    assert(SQL.MesErreur:find("sales;Initial Catalog=other", 1, true), SQL.MesErreur)
    equal(SQLDisconnect(), 0)
end)

case("a native-access connection that failed to open runs no statement on the engine's own files", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    assert(add("Customer", {Id = 1, Name = "ann"}))
    equal(SQLConnecte("server", "user", "pw", "sales;x", "SQL Server"), 0)
    equal(SQLExec("SELECT Id FROM Customer", "Q"), 0)
    SQLPremier("Q")
    equal(SQLCol("Q", 1), "")
    SQLInfoGene()
    assert(SQL.Connexion > 0, SQL.Connexion)
    equal({SQLColonne(SQL.Connexion, "Customer"), SQLFormatColonne(), SQLBloque("Customer", "TABLE")}, {"", "", 0})
end)

case("a native-driver connection whose library is absent fails with an error that names it", function()
    equal(SQLConnecte("server", "user", "pw", "sales", "MySQL"), 0)
    SQLInfoGene()
    equal(SQL.Base, "MySQL")
    assert(SQL.Erreur ~= "00000" and SQL.MesErreur:find("rz140msql.so", 1, true), SQL.MesErreur)
    equal(SQLDisconnect(), 0)
end)

local function with_odbc(role_name)
    odbc.run(role_name, {vxlite = {Driver = "sqlite", Database = odbc.folder() .. "/lite.db"}})
end

local function exec(text, query)
    equal(SQLExec(text, query or "X"), 1, text)
end

role("odbc_browse", function()
    local id = SQLConnecte("vxlite", "", "")
    assert(id > 0, "no connection")
    SQLInfoGene()
    equal({SQL.Connexion, SQL.Base, SQL.Erreur}, {id, "ODBC", "00000"})
    assert(SQLListeSource():find("vxlite", 1, true))
    -- With one argument: the kinds of connection that can be made here.
    equal(SQLListeSource("kinds"), "ODBC\r\nPostgreSQL\r\nVardex")
    exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, memo BLOB)")
    exec("INSERT INTO t VALUES (1, 'it''s; {x}', NULL)")
    exec("INSERT INTO t VALUES (2, 'tab\there', NULL)")
    local blob = {}
    for n = 0, 9999 do blob[#blob + 1] = string.char(n % 251) end
    local file <close> = assert(io.open("blob.bin", "wb"))
    file:write(table.concat(blob))
    file:close()
    exec("INSERT INTO t VALUES (3, {RZMemoBinaire('blob.bin', 'TextFile')}, {RZMemoBinaire('blob.bin')})")

    exec("SELECT id, name FROM t WHERE id < 3 ORDER BY id", "Q")
    equal(SQL.NbCol, 2)
    equal(rows("Q"), {"1|it's; {x}", "2|tab\there"})
    equal(SQL.NbLig, 2)
    SQLPositionne("Q", 2)
    equal({SQL.EnCours, SQLCol("Q", 2)}, {2, "tab\there"})
    -- A thread's copy of the context has the browsed query, with its rows and its own connection.
    equal(Thread(function()
        SQLPositionne("Q", 1)
        local first = SQLCol("Q", 2)
        exec("SELECT count(*) FROM t", "N")
        SQLPremier("N")
        return {first, SQLCol("N", 1), SQL.Connexion}
    end):join(), {"it's; {x}", "3", id})
    local columns = {}
    for line in (SQLColonne(id, "t") .. "\r\n"):gmatch("(.-)\r\n") do
        columns[#columns + 1] = line:match("^(%S+)%s*\t(%a)\t")
    end
    equal(columns, {"id", "name", "memo"})
    assert(SQLListeTable():find("t", 1, true))

    exec("SELECT memo, length(name) FROM t WHERE id = 3", "M")
    equal(SQLAvance("M"), 0)
    equal(SQLLitCol("M", 2), "10000")
    assert(VExtractMemo(SQLGetMemo("M", 1), "back.bin"))
    local back <close> = assert(io.open("back.bin", "rb"))
    equal(back:read("a") == table.concat(blob), true, "the memo read back")
    equal(SQLAvance("M"), 1)
    equal(SQLFerme("M"), 1)

    for n = 10, 21 do exec(("INSERT INTO t VALUES (%d, 'n%d', NULL)"):format(n, n)) end
    exec("SELECT id FROM t WHERE id >= 10 ORDER BY id", "L")
    SQLPremier(5, "L")
    equal({SQL.NbLig, SQLCol("L", 1)}, {5, "10"})
    SQLDernier("L")
    equal({SQL.EnCours, SQLCol("L", 1)}, {5, "14"})

    fails(72002, SQLCol("nowhere", 1))
    equal(SQLExec("SELECT * FROM nowhere", "E"), 0)
    -- The failure is kept by the query and by its connection.
    for _, name in ipairs {"E", ""} do
        SQLInfoGene(name)
        assert(SQL.Erreur ~= "00000" and SQL.MesErreur:find("nowhere", 1, true), name .. ": " .. SQL.MesErreur)
    end
    equal(SQLDisconnect(), 0)
end)

role("odbc_transactions", function()
    assert(SQLConnecte("vxlite", "", "") > 0)
    exec("CREATE TABLE n (v INTEGER)")
    equal(SQLTransaction(sqlStart), 1)
    exec("INSERT INTO n VALUES (1)")
    equal(SQLTransaction(sqlRollBack), 1)
    equal(SQLTransaction(sqlStart), 1)
    exec("INSERT INTO n VALUES (2)")
    equal(SQLTransaction(sqlCommit), 1)
    exec("SELECT v FROM n", "Q")
    equal(rows("Q"), {"2"})

    -- The database refuses the commit: a deferred reference to nothing.
    exec("PRAGMA foreign_keys = ON")
    exec("CREATE TABLE p (id INTEGER PRIMARY KEY)")
    exec("CREATE TABLE c (pid INTEGER REFERENCES p (id) DEFERRABLE INITIALLY DEFERRED)")
    equal(SQLTransaction(sqlStart), 1)
    exec("INSERT INTO c VALUES (5)")
    equal(SQLTransaction(sqlCommit), 0)
    SQLInfoGene()
    assert(SQL.Erreur ~= "00000", "the failed commit left no error")
    equal(SQLTransaction(sqlRollBack), 1)
end)

role("odbc_connect", function()
    -- With a database, the values go into a connect string, where quotes and braces stay part of their value. This
    -- driver reads a ';' as the end of a value even between braces: the PostgreSQL cases show one kept.
    local folder = odbc.folder()
    local id = SQLConnecte("vxlite", "us'er{1}", "p'w}{x}", folder .. "/lite.db")
    SQLInfoGene()
    assert(id > 0, SQL.MesErreur)
    exec("SELECT file FROM pragma_database_list WHERE name = 'main'", "Q")
    equal(rows("Q"), {folder .. "/lite.db"})
    equal(SQLDisconnect(), 0)
    assert(SQLConnecte("vxlite", "us'er", "p'w;{}") > 0)
    equal(SQLDisconnect(), 0)
end)

case("ODBC: connect, run, browse, read long columns and list tables and columns", function()
    with_odbc("odbc_browse")
end)

case("ODBC: commit and roll back, and a commit that the database refuses fails", function()
    with_odbc("odbc_transactions")
end)

case("ODBC: quotes, semicolons and braces in a value change no connect string", function()
    with_odbc("odbc_connect")
end)

case("own files: a query that failed or wrote no rows is out at once when browsed", function()
    shop()
    equal(SQLConnecte("shop.rzd", "", ""), -1)
    assert(VCreation("Customer"))
    assert(add("Customer", {Id = 1, Name = "ann"}))
    for _, statement in ipairs {"SELECT Id FROM Nowhere", "UPDATE Customer SET Name = 'bob' WHERE Id = 1"} do
        equal(SQLExec("SELECT Id, Name FROM Customer", "Q"), 1)
        SQLPremier("Q")
        equal(SQL.EnDehors, false)
        SQLExec(statement, "R")
        SQLPremier("R")
        equal(SQL.EnDehors, true)
        SQLSuivant("R")
        equal(SQL.EnDehors, true)
        SQLDernier("R")
        equal(SQL.EnDehors, true)
    end
end)

return run()
