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

return run()
