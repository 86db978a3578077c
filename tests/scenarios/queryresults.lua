-- The result of a query as the program changes it: through to the file when the query was run for that.
require "support.cases"
require "support.files"

local function people()
    create("K", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}, {"Age", vItemInteger4}})
    for n = 1, 4 do assert(add("K", {Id = n, Name = ("p%d"):format(n), Age = 20 + n})) end
end

local function age_of(id)
    local k = File("K")
    ok(VReadSeek("K", "Id", id))
    return VFound("K") and k.Age or nil
end

case("a sorted result of a query run to change its file writes each change through", function()
    people()
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Age FROM K WHERE Age > 21 ORDER BY Id DESC"))
    local q = File("Q")
    ok(VReadFirst("Q"))
    equal(q.Id, 4)
    q.Age = 99
    ok(VModify("Q"))
    equal(age_of(4), 99)
    ok(VReadNext("Q"))
    equal(q.Id, 3)
    ok(VDelete("Q"))
    equal(age_of(3), nil)
    equal(age_of(2), 22)
end)

case("a record added to such a result is added to the file, and the result's record is the file's new one", function()
    create("A", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}})
    for n = 1, 2 do assert(add("A", {Name = "a" .. n})) end
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Name FROM A ORDER BY Id"))
    local q = File("Q")
    ok(VReset("Q"))
    q.Name = "a3"
    ok(VAdd("Q"))
    -- The result's record carries the identifier that the file gave, and its origin: a change goes to that record.
    equal(q.Id, 3)
    q.Name = "b3"
    ok(VModify("Q"))
    local a = File("A")
    ok(VReadSeek("A", "Id", 3))
    equal(a.Name, "b3")
    equal(#column("A", "Id"), 3)
end)

case("a change through a join's result shows in every row of that result that comes from the same record", function()
    people()
    create("O", {{"Num", vItemInteger4, KeyType = vUniqueKey}, {"KId", vItemInteger4, KeyType = vDuplicatesKey}})
    for num, id in ipairs {1, 2, 1, 3} do assert(add("O", {Num = num, KId = id})) end
    ok(VExecuteSQLQuery("Q", vModifyFile,
                        "SELECT O.Num, K.Name, K.Age, K.Age * 2 AS Twice FROM O JOIN K ON O.KId = K.Id ORDER BY O.Num"))
    local q = File("Q")
    ok(VReadFirst("Q"))
    equal(q.Num, 1)
    q.Name = "new"
    q.Age = 30
    ok(VModify("Q"))
    -- What the query computes from the changed record is computed again, in the changed row too.
    equal(q.Twice, 60)
    -- A server gives back the changed row alone: the rows that the client holds of the same record keep their values.
    local served = require("support.server").wanted()
    equal(table.concat(column("Q", "Name", "Num"), " "), served and "new p2 p1 p3" or "new p2 new p3")
    equal(table.concat(column("Q", "Twice", "Num"), " "), served and "60 44 42 46" or "60 44 60 46")
    -- The result goes on from the row that was changed.
    ok(VReadFirst("Q"))
    ok(VReadNext("Q"))
    equal(q.Num, 2)
    local k = File("K")
    ok(VReadSeek("K", "Id", 1))
    equal(k.Name, "new")
end)

case("without that option a change stays in the result, and a grouped result refuses to write through", function()
    people()
    ok(VExecuteSQLQuery("Q", "SELECT Id, Age FROM K ORDER BY Id DESC"))
    local q = File("Q")
    ok(VReadFirst("Q"))
    q.Age = 99
    ok(VModify("Q"))
    equal(age_of(4), 24)
    ok(VExecuteSQLQuery("G", vModifyFile, "SELECT Age, COUNT(*) AS N FROM K GROUP BY Age"))
    ok(VReadFirst("G"))
    -- A server is sent a change only: an unchanged row is no request to refuse.
    if require("support.server").wanted() then
        ok(VModify("G"))
        File("G").N = 7
    end
    fails(71708, VModify("G"))
end)

case("a change to a column that the query computes is refused, and nothing of the row is written", function()
    people()
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Age, Age * 2 AS Twice FROM K ORDER BY Id"))
    local q = File("Q")
    ok(VReadFirst("Q"))
    equal(q.Twice, 42)
    q.Age = 50
    q.Twice = 7
    fails(71709, VModify("Q"))
    equal(age_of(1), 21)
    ok(VReadFirst("Q"))
    q.Age = 50
    ok(VModify("Q"))
    equal(age_of(1), 50)
    equal(q.Twice, 100)
    equal(table.concat(column("Q", "Twice", "Id"), " "), "100 44 46 48")
end)


case("the version of a query's result is that of its file", function()
    people()
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Age FROM K ORDER BY Id DESC"))
    local version = ok(VVersion("K"))
    equal(ok(VVersion("Q")), version)
    assert(add("K", {Id = 9, Name = "p9", Age = 30}))
    assert(VVersion("K") ~= version)
    equal(VVersion("Q"), VVersion("K"))
end)

case("a thread's copy of a result that writes through changes its file as the thread, in the thread's transaction", function()
    people()
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Age FROM K ORDER BY Id"))
    Thread(function()
        local q = File("Q")
        assert(VTransactionStart())
        ok(VReadFirst("Q"))
        q.Age = 50
        ok(VModify("Q"))
        assert(VTransactionCancel())
        ok(VReadLast("Q"))
        q.Age = 60
        ok(VModify("Q"))
    end):join()
    equal({age_of(1), age_of(4)}, {21, 60})
end)

return run()
