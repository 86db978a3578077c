-- Connections, described by the program, to local files and to servers that do not answer.
require "support.cases"
require "support.files"

local items = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vDuplicatesKey}}

case("every file changes connection at once, and the short forms open and close one", function()
    create("T", items)
    assert(add("T", {Name = "here"}))
    assert(os.execute("mkdir depot"))
    assert(VDescribeConnection("Depot", "", "", "depot", "", vAccessVX7))
    -- On a server, the connection that the frame gives the case is open too.
    local others = require("support.server").wanted() and "Srv" or nil
    assert(VConnectionOpen("Depot"))
    equal({VListConnection(vLstOpened), ok(VConnectionCheck("Depot"))}, {others and others .. "\r\nDepot" or "Depot", ""})
    assert(VConnectionClose("Depot"))
    equal(VListConnection(vLstOpened), others or "")
    assert(VChangeConnection("*", "Depot") and VCreationIfNotFound("T"))
    assert(io.open("depot/t.fic") and add("T", {Name = "there"}) and add("T", {Name = "again"}))
    equal(column("T", "Name", "Name"), {"again", "there"})
    fails(72901, VChangeConnection("T", "Nowhere"))
end)

case("connections that cannot be made", function()
    create("T", items)
    fails(72901, VOpenConnection("Nowhere"))
    -- Nothing listens on port 1: the failure is a warning, of the code of a lost server.
    assert(VDescribeConnection("Far", "user", "secret", "127.0.0.1:1", "base", vAccessVXClientServer))
    for _, open in ipairs {function() return VOpenConnection("Far") end, function() return VConnectionOpen("Far") end,
                           function() return VOpenConnection("Near", "u", "p", "127.0.0.1:1", "b", vAccessVXClientServer) end} do
        equal(select(2, fails(74000, open())), 2, "level")
    end
    fails(72814, VConnectionCheck("Far"))
    fails(72302, VConnectionCheck("Far", "", 99))
    fails(73226, VConnect("T", "user", "secret", "127.0.0.1:1", vAccessVXClientServer))
    fails(72117, NewContext():run(function() return VConnect("", "user", "secret", "source", "provider") end))
end)

return run()
