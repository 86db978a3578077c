-- A lost database server: commands fail with the code of a lost link, and VReconnect brings the files back where they
-- were, with their saved positions and their locks.
require "support.cases"
require "support.files"
local server = require "support.server"

local function open_customers()
    assert(VMode(vModeMulti))
    V.NbRetry = 1
    return describe("Customer", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8}})
end

case("VReconnect brings back the files, positions and locks of a restarted server", function()
    local customer = open_customers()
    assert(VCreation("Customer"))
    for id, name in ipairs {"Ann", "Bob", "Cid", "Dan", "Eve"} do assert(add("Customer", {Id = id, Name = name})) end
    assert(VReadFirst("Customer", "Id") and VReadNext("Customer", "Id"))
    local saved = ok(VSavePosition("Customer", "Id"))
    assert(VReadNext("Customer", "Id"))
    equal(customer.Name, "Cid")
    assert(VLockRecNum("Customer", 4, vLockWrite))

    if server.wanted() then
        server.restart()
        -- A lock is always asked of the server, which the lost link cannot reach.
        fails(74000, VRead("Customer", 5, vLockWrite))
    end
    assert(VReconnect())

    -- The browse goes on from where it stood, and the saved position still leads where it did.
    assert(VReadNext("Customer", "Id"))
    equal(customer.Name, "Dan")
    assert(VRestorePosition(saved))
    equal(customer.Name, "Bob")

    -- The lock holds again: another context is refused that record, not the one beside it.
    local other = NewContext()
    other:run(function()
        open_customers()
        fails(70100, VLockRecNum("Customer", 4, vLockReadWrite))
        assert(VLockRecNum("Customer", 3, vLockReadWrite))
    end)
    -- And a change goes through the new link.
    assert(add("Customer", {Id = 6, Name = "Fay"}))
    other:run(function()
        assert(VRead("Customer", 6))
        equal(File("Customer").Name, "Fay")
    end)
end)

case("a query result that writes through to its file is made again by VReconnect, also a thread's copy of it", function()
    describe("K", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Age", vItemInteger4}})
    assert(VCreation("K"))
    for id = 1, 4 do assert(add("K", {Id = id, Age = 20 + id})) end
    ok(VExecuteSQLQuery("Q", vModifyFile, "SELECT Id, Age FROM K WHERE Age > 21 ORDER BY Id"))
    local function change(id, age)
        local q = File("Q")
        ok(VReadFirst("Q"))
        while not VOut("Q") and q.Id ~= id do ok(VReadNext("Q")) end
        equal(q.Id, id)
        q.Age = age
        ok(VModify("Q"))
    end
    local function age_of(id)
        ok(VReadSeek("K", "Id", id))
        return File("K").Age
    end

    if server.wanted() then server.restart() end
    assert(VReconnect())
    change(2, 90)
    equal(age_of(2), 90)
    equal(Thread(function()
        if server.wanted() then server.restart() end
        assert(VReconnect())
        change(3, 91)
        return age_of(3)
    end):join(), 91)
end)

return run()
