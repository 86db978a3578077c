-- Transactions on local files: commit, cancel, savepoints, and the undo of transactions whose process died.
require "support.cases"
require "support.files"

-- The logs of the working folder, with their permissions.
local function logs()
    local found = {}
    for line in io.popen("stat -c '%a %n' *.trs 2>/dev/null"):lines() do found[#found + 1] = line end
    return found
end

local function accounts()
    return describe("Account", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Balance", vItemInteger4},
                                {"Note", vItemTextMemo}})
end

case("a cancel puts back what the transaction changed, and a commit keeps it", function()
    local a = accounts()
    assert(VCreation("Account"))
    for id = 1, 3 do assert(add("Account", {Id = id, Balance = 100, Note = "n" .. id})) end

    assert(VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 1))
    a.Balance, a.Note = 50, "changed"
    assert(VModify("Account"))
    assert(VReadSeekFirst("Account", "Id", 2))
    assert(VDelete("Account"))
    assert(add("Account", {Id = 4, Balance = 7}))
    local kept = logs()
    equal({#kept, kept[1]:sub(1, 4)}, {1, "600 "})
    assert(VTransactionCancel())
    equal(logs(), {})
    equal(column("Account", "Balance", "Id"), {100, 100, 100})
    equal(column("Account", "Note", "Id"), {"n1", "n2", "n3"})
    equal(ok(VCheckIndex("Account")), 0)

    assert(VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 3))
    a.Balance = 1
    assert(VModify("Account"))
    assert(VTransactionEnd())
    equal(logs(), {})
    equal(column("Account", "Balance", "Id"), {100, 100, 1})
end)

return run()
