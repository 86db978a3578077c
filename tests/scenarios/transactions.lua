-- Transactions on local files: commit, cancel, savepoints, and the undo of transactions whose process died.
require "support.cases"
require "support.files"
local server = require "support.server"

-- The logs of the working folder, with their permissions.
local function logs()
    local found = {}
    for line in io.popen("stat -c '%a %n' *.trs 2>/dev/null"):lines() do found[#found + 1] = line end
    return found
end

-- On a server, the transaction of a client whose link is lost is rolled back by the server, which then releases its
-- locks: a read that waits for the lock of a record it changed sees it undone.
local function undone_by_server(file, key, ids)
    for _, id in ipairs(ids) do
        assert(VReadSeekFirst(file, key, id, vLockWrite))
        assert(VUnlockRecNum(file, VRecNum(file)))
    end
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

case("the commands check their state and their options", function()
    local a = accounts()
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}))
    equal({ok(VTransactionEnd()), ok(VTransactionCancel()), ok(VTransactionInterrupted())}, {true, true, false})
    equal({V.TrsInternalID, V.TrsPost}, {-1, ""})
    fails(72302, VSetTransaction("Account", 2))

    assert(VTransactionStart("", "Account"))
    fails(72501, VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 1))
    a.Balance = 6
    assert(VModify("Account"))
    fails(72515, VDeleteAll("Account"))
    assert(VTransactionCancel())
    equal(column("Account", "Balance"), {5})
    assert(VDeleteAll("Account"))
end)

case("only the listed files and those that take part are undone", function()
    local a = accounts()
    local other = describe("Other", {{"N", vItemInteger4}})
    local kept = describe("Kept", {{"N", vItemInteger4}})
    assert(VCreation("Account") and VCreation("Other") and VCreation("Kept"))
    assert(VSetTransaction("Kept", false))
    assert(VTransactionStart("", "'account' , Kept"))
    assert(add("Account", {Id = 1}) and add("Other", {N = 1}) and add("Kept", {N = 1}))
    assert(VTransactionCancel())
    equal({VNbRec("Account"), VNbRec("Other"), VNbRec("Kept")}, {0, 1, 1})
end)

case("a file closed and opened again in a transaction keeps its marked records", function()
    local a = accounts()
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5, Note = "before"}))
    assert(VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 1))
    a.Balance, a.Note = 6, "during"
    assert(VModify("Account"))
    assert(VClose("Account"))
    assert(VReadSeekFirst("Account", "Id", 1))
    equal({a.Balance, a.Note}, {6, "during"})
    assert(VTransactionCancel())
    equal(column("Account", "Note"), {"before"})
end)

-- Tries the records of a transaction that runs in another context or process: what VTransactionInterrupted answers,
-- then, after a VTransactionFree, the error of a change to each account.
local function try_held_accounts()
    local a = accounts()
    assert(VMode(vModeMulti))
    V.NbRetry = 1
    local found = {tostring(ok(VTransactionInterrupted()))}
    VTransactionFree("Account")
    -- The first modified, the second added, the third no part of the transaction.
    for _, number in ipairs {1, 4, 3} do
        assert(VRead("Account", number, vLockNo))
        a.Balance = 0
        local _, _, code = VModify("Account")
        found[#found + 1] = code or "done"
    end
    return table.concat(found, " ")
end

role("try held", function() write_file("tried", try_held_accounts()) end)

-- Closing its files ends none of a transaction's hold on its records, which stay its own to undo.
for _, how in ipairs {{"VClose", "process"}, {"VEndLock", "context"}} do
    case(("a transaction keeps its records after %s, against another %s"):format(how[1], how[2]), function()
        local a = accounts()
        assert(VMode(vModeMulti))
        assert(VCreation("Account"))
        for id = 1, 3 do assert(add("Account", {Id = id, Balance = 5, Note = "n" .. id})) end
        assert(VTransactionStart())
        assert(VReadSeekFirst("Account", "Id", 1))
        a.Balance = 6
        assert(VModify("Account"))
        assert(VDelete("Account", 2))
        assert(add("Account", {Id = 4, Balance = 7}))
        if how[1] == "VClose" then assert(VClose("Account")) else assert(VStartLock() and VEndLock()) end
        local tried
        if how[2] == "process" then
            assert(start("try held"):close())
            tried = read_file("tried")
        else
            local other = NewContext()
            tried = other:run(try_held_accounts)
            other:close()
        end
        equal(tried, "false 70100 70100 done")
        assert(VTransactionCancel())
        equal(column("Account", "Balance", "Id"), {5, 5, 0})
        equal(column("Account", "Note", "Id"), {"n1", "n2", "n3"})
        equal(ok(VCheckIndex("Account")), 0)
    end)
end

-- Lets go of the unique key 3 of the accounts inside a transaction: by deleting its record, or by giving it key 7.
local function give_up_key(how)
    local a = File("Account")
    assert(VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 3))
    if how == "delete" then
        assert(VDelete("Account"))
    else
        a.Id = 7
        assert(VModify("Account"))
    end
end

role("give up a key", function(how)
    accounts()
    assert(VMode(vModeMulti))
    give_up_key(how)
end)

-- A cancel brings back no unique key that another record has taken meanwhile: it stops, and goes on once the key is
-- free again.
for _, how in ipairs {"delete", "recode"} do
    for _, holder in ipairs {"context", "process"} do
        if holder == "process" then local_only("a server rolls back the transaction of a lost link at once") end
        case(("a cancel refuses a unique key taken since a transaction's %s (%s)"):format(how, holder), function()
            accounts()
            assert(VMode(vModeMulti))
            assert(VCreation("Account"))
            for id = 1, 3 do assert(add("Account", {Id = id, Balance = id})) end
            if holder == "process" then
                assert(start("give up a key", how):close())
            else
                give_up_key(how)
            end
            local other = NewContext()
            equal(other:run(function()
                accounts()
                assert(VMode(vModeMulti))
                return ok(add("Account", {Id = 3, Balance = 30}))
            end), true, "another's add of key 3")
            fails(70010, VTransactionCancel())
            if holder == "context" then
                local kept = how == "delete" and {1, 2, 30} or {1, 2, 30, 3}
                equal(settled(function() return column("Account", "Balance", "Id") end), kept)
            else
                -- The record stays out of reach until the undo is done.
                fails(72502, VRead("Account", 3))
                equal(ok(VTransactionInterrupted()), true)
            end
            other:run(function() assert(VReadSeekFirst("Account", "Id", 3) and VDelete("Account")) end)
            other:close()
            assert(VTransactionCancel())
            equal(settled(function() return column("Account", "Balance", "Id") end), {1, 2, 3})
            equal({ok(VTransactionInterrupted()), ok(VCheckIndex("Account"))}, {false, 0})
        end)
    end
end

case("a cancel gives a crossed or deleted record back its state", function()
    local t = create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"N", vItemInteger4, KeyType = vUniqueKey}})
    for n = 1, 3 do assert(add("T", {N = n})) end
    -- A crossed record holds no key: another may take its value, which the crossed record's undo leaves to it.
    assert(VCross("T", 2) and add("T", {N = 2}) and VDelete("T", 3))
    assert(VTransactionStart())
    assert(VDelete("T", 2))
    t.Id, t.N = 3, 30
    assert(VWrite("T", 3))
    equal({VState("T", 2), VState("T", 3)}, {vStateDel, vStateActive})
    assert(VTransactionCancel())
    equal({VState("T", 1), VState("T", 2), VState("T", 3), column("T", "N", "N")},
          {vStateActive, vStateCrossed, vStateDel, {1, 2}})
    equal(ok(VCheckIndex("T")), 0)
end)

-- A search made before the transaction reads the records as the transaction leaves them, and as the cancel gives them
-- back.
local_only("a full-text search is no filter of a file on a server")
case("a browse of a full-text search follows a transaction's changes and their cancel", function()
    local t = create_texts()
    local search = ok(VFilter("T", "MATCH(Title, Note) AGAINST('fruit')"))
    equal(found_codes(search), {2, 3, 4})
    assert(VTransactionStart())
    assert(VReadSeekFirst("T", "Code", 3))
    t.Note = "small berry"
    assert(VModify("T"))
    assert(VReadSeekFirst("T", "Code", 2))
    assert(VCross("T"))
    equal(found_codes(search), {4})
    assert(VTransactionCancel())
    equal(found_codes(search), {2, 3, 4})
end)

case("a cancel gives a binary memo back its bytes and its header", function()
    create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Photo", vItemBinaryMemo}})
    local function write(name, bytes) assert(io.open(name, "wb"):write(bytes):close()) end
    write("one.bin", "\0\1")
    assert(VLinkMemo("T", "Photo", "one.bin"))
    assert(VAdd("T"))
    assert(VTransactionStart())
    write("two.bin", "\2\3\4")
    assert(VReadFirst("T", "Id") and VLinkMemo("T", "Photo", "two.bin") and VModify("T"))
    assert(VTransactionCancel())
    os.remove("one.bin")
    os.remove("two.bin")
    assert(VReadFirst("T", "Id") and VExtractMemo("T", "Photo"))
    equal({io.open("one.bin", "rb"):read("a"), (io.open("two.bin"))}, {"\0\1", nil})
end)

case("the log holds no image of an enciphered file in the clear", function()
    for method, ciphered in pairs {[vCryptNo] = false, [vCryptRC5_12] = true} do
        local name = "Secret" .. method
        local secret = describe(name, {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Text", vItemText, Size = 40},
                                       {"Note", vItemTextMemo}},
                                {FicCryptMethod = method, MmoCryptMethod = method})
        assert(VCreation(name))
        assert(add(name, {Id = 1, Text = "plain-" .. method, Note = "memo-" .. method}))
        assert(VTransactionStart())
        assert(VReadSeekFirst(name, "Id", 1))
        secret.Text, secret.Note = "changed", "changed"
        assert(VModify(name))
        -- On a server the log lies in the database.
        local log = server.wanted() and io.popen("cat " .. server.path("*.trs")):read("a")
                    or io.open(logs()[1]:sub(5)):read("a")
        equal({log:find("plain-" .. method, 1, true) ~= nil, log:find("memo-" .. method, 1, true) ~= nil},
              {not ciphered, not ciphered})
        assert(VTransactionCancel())
        equal({column(name, "Text")[1], column(name, "Note")[1]}, {"plain-" .. method, "memo-" .. method})
    end
end)

case("a transaction is not undone on another file that its name leads to now", function()
    local a = accounts()
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}))
    assert(VTransactionStart())
    assert(VReadSeekFirst("Account", "Id", 1))
    a.Balance = 6
    assert(VModify("Account"))
    assert(VClose("Account"))
    assert(VChangeName("Account", "Elsewhere"))
    assert(VCreation("Account"))
    fails(72516, VTransactionCancel())
    -- The library gave up, and what is left is undone by files: there is nothing to commit.
    fails(72326, VTransactionEnd())
    assert(VClose("Account"))
    assert(VChangeName("Account", "Account"))
    assert(VTransactionCancel())
    equal(column("Account", "Balance"), {5})
end)

-- Holds a change of its own open until it is killed.
role("hold", function(log)
    -- Waits on a child made before the log exists: a child forked while the log is locked would hold its lock for a
    -- moment after this process is killed, until it runs its program.
    local waiting = assert(io.popen("exec sleep 60 2>/dev/null"))
    local a = accounts()
    assert(VMode(vModeMulti))
    assert(VPost(1))
    assert(VTransactionStart(log or ""))
    -- The station may change while the transaction is open.
    assert(VPost(4294967295))
    assert(VReadSeekFirst("Account", "Id", 1))
    a.Balance = 99
    assert(VModify("Account"))
    print("ready")
    waiting:read("a")
end)

case("a live transaction of another context or process is neither interrupted nor open to changes", function()
    local a = accounts()
    assert(VMode(vModeMulti))
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}) and add("Account", {Id = 2, Balance = 5}))
    V.NbRetry = 1

    local other = NewContext()
    other:run(function()
        local b = accounts()
        assert(VMode(vModeMulti))
        assert(VTransactionStart())
        assert(VReadSeekFirst("Account", "Id", 2))
        b.Balance = 77
        assert(VModify("Account"))
    end)
    local process, pid = start("hold")
    equal(process:read("l"), "ready")
    equal(ok(VTransactionInterrupted()), false)
    assert(VTransactionCancel())
    for id = 1, 2 do
        assert(VReadSeekFirst("Account", "Id", id))
        a.Balance = 0
        local done, _, code = VModify("Account")
        assert(not done and code == 70100, code)
    end
    other:run(function() assert(VTransactionEnd()) end)

    os.execute("kill -9 " .. pid)
    process:close()
    if server.wanted() then
        undone_by_server("Account", "Id", {1})
        equal(column("Account", "Balance", "Id"), {5, 77})
        return
    end
    -- A torn last entry, as a power cut leaves it, is no part of the log.
    local log = assert(io.open(logs()[1]:sub(5), "ab"))
    log:write("\x40\0\0\0\1\2\3")
    log:close()
    assert(ok(VTransactionInterrupted()))
    equal(V.TrsPost, "-1")
    -- The local provider's name restricts the cancel to the local files of the list.
    assert(VTransactionCancel("Other", "TavrinVX7"))
    assert(ok(VTransactionInterrupted("Account")))
    assert(VTransactionCancel("Account", "TavrinVX7"))
    equal(column("Account", "Balance", "Id"), {5, 77})
end)

case("an add given up in one transaction leaves its number to another, which it neither frees nor keeps", function()
    -- A child needs its parent, so that the add of an orphan is refused after its number is taken.
    local function family()
        describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey}})
        describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
                           {"Tag", vItemText, Size = 8}})
        assert(VDescribeLink(New("LinkDescription", {
            Name = "Owns", SourceFile = "Parent", SourceKey = "Code", LinkedFile = "Child", LinkedKey = "Code",
            MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
            MaxLinkedCardinality = 1})))
        assert(VMode(vModeMulti))
    end
    family()
    assert(VCreation("Parent") and VCreation("Child"))
    assert(add("Parent", {Code = 1}) and add("Child", {Code = 1, Tag = "first"}))
    local other = NewContext()
    other:run(family)

    for _, ending in ipairs {"end", "cancel"} do
        assert(VTransactionStart())
        local done, _, code = add("Child", {Code = 9, Tag = "orphan"})
        equal({done, code}, {false, 70015})
        other:run(function()
            assert(VTransactionStart())
            assert(add("Child", {Code = 1, Tag = "other"}))
        end)
        if ending == "end" then assert(VTransactionEnd()) else assert(VTransactionCancel()) end
        -- The other's transaction still holds its child: the cancel takes it away, and nothing else.
        other:run(function() assert(VTransactionCancel()) end)
        equal(column("Child", "Tag", "Id"), {"first"}, ending)
        equal(ok(VCheckIndex("Child")), 0)
    end
    other:close()
end)

case("the records that a dead transaction left are out of reach until they are freed as they are", function()
    local a = accounts()
    assert(VMode(vModeMulti))
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}))
    local process, pid = start("hold")
    equal(process:read("l"), "ready")
    os.execute("kill -9 " .. pid)
    process:close()
    if server.wanted() then
        undone_by_server("Account", "Id", {1})
        equal(column("Account", "Balance"), {5})
        return
    end
    fails(72502, VReadSeekFirst("Account", "Id", 1))
    -- Nor may another transaction take it: the undo would then lose what that one made of it.
    assert(VTransactionStart())
    fails(72502, VReadSeekFirst("Account", "Id", 1))
    assert(VTransactionEnd())
    assert(VTransactionFree("Account"))
    assert(VReadSeekFirst("Account", "Id", 1))
    equal(a.Balance, 99)
    -- What was freed is kept as it is: a later cancel undoes none of it, nor what came after.
    a.Balance = 42
    assert(VModify("Account"))
    assert(VTransactionCancel())
    equal(column("Account", "Balance"), {42})
end)

-- The server killed while a client's transaction is open: the next program finds the transaction, and either its
-- cancel puts back and frees every record, or a free keeps them as they stand and the cancel leaves them so.
for _, ending in ipairs {"cancel", "free"} do
    case("a transaction that a killed server left stays reported until a " .. ending .. " ends it", function()
        if not server.wanted() then return end
        local a = accounts()
        assert(VMode(vModeMulti))
        assert(VCreation("Account"))
        for id = 1, 2 do assert(add("Account", {Id = id, Balance = 5, Note = "n" .. id})) end
        -- Its own link would be lost with the server.
        assert(VClose("*") and VCloseConnection("Srv"))
        local process, pid = start("hold")
        equal(process:read("l"), "ready")
        server.restart()
        os.execute("kill -9 " .. pid)
        process:close()

        V.NbRetry = 1
        for _ = 1, 2 do
            equal({ok(VTransactionInterrupted()), V.TrsInternalID ~= -1}, {true, true})
            fails(72502, VReadSeekFirst("Account", "Id", 1))
        end
        if ending == "free" then
            assert(VTransactionFree("Account"))
            assert(VReadSeekFirst("Account", "Id", 1))
            equal(a.Balance, 99)
        end
        assert(VTransactionCancel())
        equal({ok(VTransactionInterrupted()), V.TrsInternalID}, {false, -1})
        equal(column("Account", "Balance", "Id"), ending == "free" and {99, 5} or {5, 5})
        equal(column("Account", "Note", "Id"), {"n1", "n2"})
        equal(ok(VCheckIndex("Account")), 0)
        for id = 1, 2 do
            assert(VReadSeekFirst("Account", "Id", id, vLockWrite))
            a.Balance = 7
            assert(VModify("Account") and VUnlockRecNum("Account", VRecNum("Account")))
        end
        equal(io.popen("ls " .. server.path("") .. " | grep -c '[.]trs$'"):read("l"), "0")
    end)
end

case("a transaction on a server started again goes beside the one that its former run left", function()
    if not server.wanted() then return end
    local a = accounts()
    assert(VMode(vModeMulti))
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}))
    assert(VClose("*") and VCloseConnection("Srv"))
    -- The numbers of connections and contexts start again with each run: the holder's are this program's next ones.
    server.restart()
    local process, pid = start("hold")
    equal(process:read("l"), "ready")
    server.restart()
    os.execute("kill -9 " .. pid)
    process:close()

    assert(VTransactionStart())
    assert(add("Account", {Id = 2, Balance = 6}))
    assert(VTransactionEnd())
    assert(VTransactionCancel())
    equal(column("Account", "Balance", "Id"), {5, 6})
end)

case("a log named by the program is found by the cancel that follows a crash", function()
    local a = accounts()
    assert(VMode(vModeMulti))
    assert(VCreation("Account"))
    assert(add("Account", {Id = 1, Balance = 5}))
    local process, pid = start("hold", "nightly")
    equal(process:read("l"), "ready")
    os.execute("kill -9 " .. pid)
    process:close()
    -- A file that merely shares the extension is left as it is.
    assert(io.open("notes.TRS", "w"):write("mine"):close())
    equal(logs(), {"600 nightly.trs"})
    assert(ok(VTransactionInterrupted()))
    assert(VTransactionCancel())
    equal({logs(), column("Account", "Balance"), io.open("notes.TRS"):read("a")}, {{}, {5}, "mine"})
end)

local function describe_shop(rule)
    describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey},
                        {"Kind", vItemText, Size = 4, KeyType = vDuplicatesKey}, {"Note", vItemTextMemo}})
    describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "Has", SourceFile = "Parent", SourceKey = "Code", LinkedFile = "Child", LinkedKey = "Code",
        MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
        MaxLinkedCardinality = 1, DeletionRule = rule, ModificationRule = rule})))
end

local function contents()
    local parents, children, p, c = {}, {}, File("Parent"), File("Child")
    ok(VReadFirst("Parent", "Kind"))
    while not VOut("Parent") do
        parents[p.Code] = {Kind = p.Kind, Note = p.Note}
        ok(VReadNext("Parent", "Kind"))
    end
    ok(VReadFirst("Child", "Code"))
    while not VOut("Child") do
        children[c.Id] = c.Code
        ok(VReadNext("Child", "Code"))
    end
    return parents, children
end

local function copy(model)
    local result = {}
    for key, value in pairs(model) do result[key] = type(value) == "table" and copy(value) or value end
    return result
end

-- Another context may lock and change every record: no mark and no lock of the transaction is left.
local function check_released(rule)
    local other = NewContext()
    other:run(function()
        assert(VMode(vModeMulti))
        describe_shop(rule)
        V.NbRetry = 1
        for _, name in ipairs {"Parent", "Child"} do
            ok(VReadFirst(name))
            while not VOut(name) do
                assert(VRead(name, VRecNum(name), vLockWrite))
                assert(VModify(name) and VUnlockRecNum(name))
                ok(VReadNext(name))
            end
        end
    end)
    other:close()
end

for _, rule in ipairs {vIntegrityCascade, vIntegrityForbidden} do
    case("random transactions end in the model's state, under rule " .. rule, function()
        math.randomseed(rule)
        assert(VMode(vModeMulti))
        describe_shop(rule)
        assert(VCreation("Parent") and VCreation("Child"))
        local parents, children = {}, {}
        local function has_children(code)
            for _, owner in pairs(children) do if owner == code then return true end end
        end
        local function move_children(code, new_code)
            for id, owner in pairs(children) do if owner == code then children[id] = new_code end end
        end
        for transaction = 1, 60 do
            local kept_parents, kept_children = copy(parents), copy(children)
            assert(VTransactionStart())
            for step = 1, math.random(0, 40) do
                local action, code, other = math.random(6), math.random(20), math.random(20)
                local values = {Kind = ("k%d"):format(math.random(5)), Note = ("n" .. step):rep(math.random(0, 300))}
                local blocked = rule == vIntegrityForbidden and has_children(code)
                if action <= 2 then
                    local row = {Code = code, Kind = values.Kind, Note = values.Note}
                    if parents[code] then fails(70010, add("Parent", row)) else assert(add("Parent", row)) end
                    parents[code] = parents[code] or values
                elseif action == 3 then
                    if parents[code] then
                        assert(add("Child", {Code = code}))
                        children[File("Child").Id] = code
                    else
                        fails(70015, add("Child", {Code = code}))
                    end
                elseif not ok(VReadSeekFirst("Parent", "Code", code)) then
                    equal(parents[code], nil)
                elseif action == 4 then
                    fill("Parent", {Code = other, Kind = values.Kind, Note = values.Note})
                    if other ~= code and (parents[other] or blocked) then
                        local done, _, refusal = VModify("Parent")
                        assert(not done and (refusal == 70010 and parents[other] or refusal == 70015 and blocked),
                               refusal)
                    else
                        assert(VModify("Parent"))
                        parents[code] = nil
                        parents[other] = values
                        move_children(code, other)
                    end
                elseif blocked then
                    fails(70015, VDelete("Parent"))
                else
                    assert((action == 5 and VDelete or VCross)("Parent"))
                    parents[code] = nil
                    move_children(code, nil)
                end
            end
            if math.random(2) == 1 then
                if not VTransactionEnd() then error(VErrorInfo(vErrFullDetails)) end
            else
                if not VTransactionCancel() then error(VErrorInfo(vErrFullDetails)) end
                parents, children = kept_parents, kept_children
            end
            local found_parents, found_children = contents()
            equal(found_parents, parents, "after transaction " .. transaction)
            equal(found_children, children, "after transaction " .. transaction)
            if transaction % 10 == 0 then
                equal({ok(VCheckIndex("Parent")), ok(VCheckIndex("Child"))}, {0, 0})
                check_released(rule)
            end
        end
        equal(logs(), {})
    end)
end

local nAccounts, nInitial = 8, 1000

local function bank()
    assert(VMode(vModeMulti))
    V.NbRetry = 200
    local account = describe("Account", {{"Id", vItemInteger4, KeyType = vUniqueKey}, {"Balance", vItemInteger4}})
    local transfer = describe("Transfer", {{"Id", vItemInteger4, KeyType = vUniqueKey},
                                           {"From", vItemInteger4, KeyType = vDuplicatesKey}, {"To", vItemInteger4},
                                           {"Amount", vItemInteger4}, {"Note", vItemTextMemo}})
    return account, transfer
end

-- Moves money in transactions of a few transfers each, and says which transactions it committed. Some it cancels.
-- It says "ready" first, once its files are open.
role("transfer", function(seed)
    local account = bank()
    assert(VOpen("Account") and VOpen("Transfer"))
    print("ready")
    math.randomseed(tonumber(seed))
    for transaction = 1, math.huge do
        assert(VTransactionStart())
        local ids = {}
        for step = 1, math.random(8) do
            local from, to, amount = math.random(nAccounts), math.random(nAccounts), math.random(50)
            assert(VReadSeekFirst("Account", "Id", from, vLockWrite))
            account.Balance = account.Balance - amount
            assert(VModify("Account"))
            assert(VReadSeekFirst("Account", "Id", to, vLockWrite))
            account.Balance = account.Balance + amount
            assert(VModify("Account"))
            local id = tonumber(seed) * 100000 + transaction * 10 + step
            assert(add("Transfer", {Id = id, From = from, To = to, Amount = amount, Note = ("t%d "):format(id):rep(40)}))
            ids[#ids + 1] = id
        end
        if math.random(5) == 1 then
            assert(VTransactionCancel())
        else
            assert(VTransactionEnd())
            print(table.concat(ids, " "))
        end
    end
end)

role("recover", function()
    bank()
    print("ready")
    assert(VTransactionCancel())
end)

-- Kills the process that many seconds after it said it was ready, so that the moment falls in its work however long
-- its start took, and gives what it printed after that.
local function kill_soon(seconds, process, pid)
    assert(process:read("l") == "ready", "the process did not get ready")
    os.execute(("sleep %.3f; kill -9 %d 2>/dev/null"):format(seconds, pid))
    local output = process:read("a")
    process:close()
    return output
end

case("transfers of a process killed at random moments are all or nothing", function()
    local account, transfer = bank()
    assert(VCreation("Account") and VCreation("Transfer"))
    for id = 1, nAccounts do assert(add("Account", {Id = id, Balance = nInitial})) end
    assert(VClose("*"))
    math.randomseed(7)
    local committed, interrupted = {}, 0
    for round = 1, 24 do
        for line in kill_soon(math.random(20, 400) / 1000, start("transfer", round)):gmatch("[^\n]+") do
            for id in line:gmatch("%d+") do committed[#committed + 1] = tonumber(id) end
        end
        if round % 3 == 0 then kill_soon(math.random(1, 30) / 1000, start("recover")) end
        if server.wanted() then
            local ids = {}
            for id = 1, nAccounts do ids[id] = id end
            undone_by_server("Account", "Id", ids)
        end
        if ok(VTransactionInterrupted()) then
            interrupted = interrupted + 1
            assert(V.TrsInternalID ~= -1)
        end
        if not VTransactionCancel() then error(VErrorInfo(vErrFullDetails)) end
        equal({ok(VTransactionInterrupted()), V.TrsInternalID, V.TrsPost}, {false, -1, ""})

        local balances, total = {}, 0
        for id = 1, nAccounts do
            assert(VReadSeekFirst("Account", "Id", id))
            balances[id] = account.Balance
            total = total + account.Balance
        end
        equal(total, nAccounts * nInitial, "the total after round " .. round)
        local expected = {}
        for id = 1, nAccounts do expected[id] = nInitial end
        ok(VReadFirst("Transfer", "Id"))
        while not VOut("Transfer") do
            expected[transfer.From] = expected[transfer.From] - transfer.Amount
            expected[transfer.To] = expected[transfer.To] + transfer.Amount
            equal(transfer.Note, ("t%d "):format(transfer.Id):rep(40))
            ok(VReadNext("Transfer", "Id"))
        end
        equal(balances, expected, "the balances after round " .. round)
        for _, id in ipairs(committed) do assert(VReadSeekFirst("Transfer", "Id", id), id) end
        equal({ok(VCheckIndex("Account")), ok(VCheckIndex("Transfer"))}, {0, 0})
        equal(logs(), {})
        assert(VClose("*"))
    end
    assert(#committed > 0 and (interrupted > 0 or server.wanted()))
end)

case("the interrupted transactions of a server, or of one of its databases, are cancelled by that server", function()
    if not server.wanted() then
        -- Without a connection of that name, the second text names a server that nobody described.
        fails(72901, VTransactionCancel("", "Srv"))
        return
    end
    assert(VTransactionCancel("", "Srv"))
    -- Within one database only a server that announces it can do so.
    if (("," .. os.getenv("VX_SERVER") .. ","):find(",32,")) then
        assert(VTransactionCancel("Srv", "Elsewhere"))
    else
        fails(73234, VTransactionCancel("Srv", "Elsewhere"))
    end
end)

return run()
