-- The queries that the project keeps (StoredPick.sql and StoredBad.sql beside this script), the preload of a file,
-- and what the other libraries ask of a context about its files.
require "support.cases"
require "support.files"

local function people()
    local k = create("K", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vDuplicatesKey},
                           {"Age", vItemInteger4}})
    for n = 1, 5 do assert(add("K", {Id = n, Name = ("p%d"):format(n), Age = 20 + n})) end
    return k
end

case("a stored query lists its parameters in the order of the text, and one without any lists nothing", function()
    people()
    equal(ok(VListQueryParameter("StoredPick")), "who\r\nage")
    equal(ok(VListQueryParameter("StoredBad")), "")
    -- A directory before the name names the same query.
    equal(ok(VListQueryParameter("somewhere/StoredPick")), "who\r\nage")
    local text, code = VListQueryParameter("NoSuchQuery")
    equal(text, "")
    assert(code ~= nil, "an unknown query is an error")
end)

local function rows(query)
    local found = {}
    SQLPremier(query)
    while not SQL.EnDehors and #found < 10 do
        found[#found + 1] = SQLCol(query, 1) .. "|" .. SQLCol(query, 2)
        SQLSuivant(query)
    end
    return found
end

case("a stored query runs with its values, each of which stays one text whatever it holds", function()
    WriteAnalysis("people.rzd", {Name = "People", Files = {{Name = "K", Items = {
        {Name = "Id", Type = vItemInteger4, KeyType = vUniqueKey},
        {Name = "Name", Type = vItemText, Size = 8, KeyType = vDuplicatesKey}, {Name = "Age", Type = vItemInteger4}}}}})
    equal(SQLConnecte("people.rzd", "", ""), -1)
    assert(VCreation("K"))
    for n = 1, 5 do assert(add("K", {Id = n, Name = ("p%d"):format(n), Age = 20 + n})) end
    equal(SQLExecRZR("StoredPick", "p2", 25), 1)
    equal(rows("StoredPick"), {"2|p2", "5|p5"})
    -- The query is known by its short name, and runs again with other values.
    equal(SQLExecRZR("somewhere/StoredPick", "p1", 0), 1)
    equal(rows("StoredPick"), {"1|p1"})
    for _, who in ipairs {"x' OR '1'='1", "{age}", "p3' --"} do
        equal(SQLExecRZR("StoredPick", who, 0), 1, who)
        equal(rows("StoredPick"), {}, who)
    end
    -- A value that is not given is the empty text.
    equal(SQLExecRZR("StoredPick", "p4"), 1)
    equal(rows("StoredPick"), {"4|p4"})
    equal(SQLExecRZR("NoSuchQuery"), 0)
end)

case("a stored query is kept under its bare name, and the values that the program set serve one run", function()
    people()
    ok(VExecuteQuery("somewhere/StoredPick", 0, "p2", 25))
    equal(column("StoredPick", "Id"), {2, 5})
    assert(not VExecuteQuery("NoSuchQuery", 0), "a query that the project lacks")

    ok(Context.bSetQueryParameterValue("StoredPick", "who", "p3"))
    ok(Context.bSetQueryParameterValue("StoredPick", "age", 24))
    equal({Context.bGetQueryParameterValue("StoredPick", "who")}, {true, "p3"})
    ok(VExecuteQuery("StoredPick", 0))
    equal(column("StoredPick", "Id"), {3, 4})
    -- Consumed by that run: the next one without values has none.
    ok(VExecuteQuery("StoredPick", 0))
    equal(column("StoredPick", "Id"), {})

    -- A preload consumes them as well.
    ok(Context.bSetQueryParameterValue("StoredPick", "who", "p1"))
    ok(VOptimizeQuery("StoredPick"))
    ok(VExecuteQuery("StoredPick", 0))
    equal(column("StoredPick", "Id"), {})
end)

case("a preload of a file or of a query succeeds and leaves the records as they are", function()
    people()
    ok(VOptimize("K"))
    ok(VOptimize("K", "Name"))
    ok(VExecuteSQLQuery("Q", "SELECT Id FROM K WHERE Age > 22"))
    -- On a query there is nothing to preload.
    ok(VOptimize("Q"))
    ok(VOptimizeQuery("StoredPick", "p2", 25))
    equal(column("K", "Id", "Id"), {1, 2, 3, 4, 5})
end)

case("a library learns which items sort and filter a file, and which one its browse used", function()
    people()
    equal({Context.bSortableItem("K", "Name")}, {true, 1})
    equal({Context.bSortableItem("K", "Age")}, {true, 0})
    equal({Context.bSortableItem("K", "Nothing")}, {false, 0})
    ok(VExecuteSQLQuery("Q", "SELECT Id FROM K"))
    -- Any column of a query can be sorted, even one it lacks: it is not looked up.
    equal({Context.bSortableItem("Q", "Anything")}, {true, 1})

    ok(VClose("K"))
    equal({Context.bFilteredItem("K")}, {true, nil})
    ok(VFilter("K", "Name", "p2", "p4"))
    equal({Context.bFilteredItem("K")}, {true, "Name"})
    equal({Context.bNewFilterOnTable("K", true)}, {true, 1})
    equal({Context.bNewFilterOnTable("K", true)}, {true, 0})
    ok(VReadFirst("K", "Id"))
    equal(Context.pszGetNameOfLastParsedItem("K"), "Id")
    equal(Context.pszGetTriggerFileName(), nil)
end)

return run()
