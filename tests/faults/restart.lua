-- The program of the restart harness (tests/faults/restarts), on a file of the stand-in server whose address
-- VX_RESTART_SERVER gives, in the database "restarts", as VX_RESTART_USER with VX_RESTART_PASSWORD:
--
--   setup                    makes the file: accounts 1 to 12, each with a balance and a memo
--   work FIRST SEED TARGET MOMENT
--                            makes transactions FIRST, FIRST + 1, ... until it dies; it prints "begin T" once T has
--                            started, "end T" before it ends it, and "commit T" once the end has returned. At the
--                            MOMENT (begin or end) of transaction TARGET, it waits for a line on its input before it
--                            goes on, so that the harness times its kill from there
--   check COMMITTED SEED LOGS
--                            the next program after a restart of the server: it asks whether a transaction was
--                            interrupted (LOGS, the count of logs that the server left, says that one was), cancels,
--                            and compares every record, memo and key with the model after transaction COMMITTED or
--                            the one after it; prints "state T", the transaction that the file stands at
--
-- The changes of each transaction come from SEED and its number alone, so that the checker knows them.
io.stdout:setvbuf("line")
local phase = arg[1]

local accounts = 12
local first_added = 1000

local function attach()
    assert(VDescribeConnection("Srv", os.getenv("VX_RESTART_USER"), os.getenv("VX_RESTART_PASSWORD"),
                               os.getenv("VX_RESTART_SERVER"), "restarts", vAccessVXClientServer, vOReadWrite, ""))
    assert(VChangeConnection("*", "Srv"))
end

local function describe()
    assert(VMode(vModeMulti))
    local file = New("FileDescription", {Name = "Account"})
    for _, item in ipairs {{Name = "Id", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Balance", Type = vItemInteger4, KeyType = vDuplicatesKey},
                           {Name = "Note", Type = vItemTextMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFile(file))
    return File("Account")
end

local function fail(...)
    error(table.concat({...}, " ") .. ": " .. tostring(VErrorInfo(vErrFullDetails)), 2)
end

-- A read that may find nothing, but must not fail.
local function read(what, done, _, code)
    if code then fail(what) end
    return done
end

-- A generator of its own, so that the numbers do not hang on the state of Lua's.
local function generator(seed, t)
    local state = (seed * 7919 + t * 104729) % 2147483647
    if state == 0 then state = 1 end
    return function(n)
        state = state * 48271 % 2147483647
        return state % n
    end
end

-- The changes of transaction T: three accounts take new balances and memos, one record is added, and the record that
-- transaction T - 4 added is deleted.
local function changes(seed, t)
    local random = generator(seed, t)
    local list = {}
    for step = 1, 3 do
        local id = 1 + random(accounts)
        list[#list + 1] = {kind = "modify", id = id, balance = t * 10 + step,
                           note = ("t%d-%d "):format(t, step):rep(1 + random(60))}
    end
    list[#list + 1] = {kind = "add", id = first_added + t, balance = -t, note = ("added %d "):format(t):rep(random(30))}
    if t > 4 then list[#list + 1] = {kind = "delete", id = first_added + t - 4} end
    return list
end

local function model(seed, committed)
    local records = {}
    for id = 1, accounts do records[id] = {balance = 0, note = "first " .. id} end
    for t = 1, committed do
        for _, change in ipairs(changes(seed, t)) do
            if change.kind == "delete" then
                records[change.id] = nil
            else
                records[change.id] = {balance = change.balance, note = change.note}
            end
        end
    end
    return records
end

local function same(found, expected)
    for id, record in pairs(expected) do
        local other = found[id]
        if not other or other.balance ~= record.balance or other.note ~= record.note then return false end
    end
    for id in pairs(found) do if not expected[id] then return false end end
    return true
end

local function shown(records)
    local ids = {}
    for id in pairs(records) do ids[#ids + 1] = id end
    table.sort(ids)
    local lines = {}
    for _, id in ipairs(ids) do
        lines[#lines + 1] = ("%d=%d/%d"):format(id, records[id].balance, #records[id].note)
    end
    return table.concat(lines, " ")
end

if phase == "setup" then
    attach()
    local account = describe()
    assert(VCreation("Account"))
    for id = 1, accounts do
        account.Id, account.Balance, account.Note = id, 0, "first " .. id
        if not VAdd("Account") then fail("the add of", id) end
    end
    assert(VClose("*"))
elseif phase == "work" then
    local first, seed, target, moment = tonumber(arg[2]), tonumber(arg[3]), tonumber(arg[4]), arg[5]
    local function said(word, t)
        print(word .. " " .. t)
        if t == target and word == moment then io.read("l") end
    end
    attach()
    local account = describe()
    if not VOpen("Account") then fail("the opening") end
    for t = first, math.huge do
        if not VTransactionStart() then fail("the start of", t) end
        said("begin", t)
        for _, change in ipairs(changes(seed, t)) do
            if change.kind == "add" then
                account.Id, account.Balance, account.Note = change.id, change.balance, change.note
                if not VAdd("Account") then fail("the add in", t) end
            else
                if not VReadSeekFirst("Account", "Id", change.id, vLockWrite) then fail("the read in", t) end
                if change.kind == "modify" then
                    account.Balance, account.Note = change.balance, change.note
                    if not VModify("Account") then fail("the modification in", t) end
                elseif not VDelete("Account") then
                    fail("the deletion in", t)
                end
            end
        end
        said("end", t)
        if not VTransactionEnd() then fail("the end of", t) end
        print("commit " .. t)
    end
elseif phase == "check" then
    local committed, seed, logs = tonumber(arg[2]), tonumber(arg[3]), tonumber(arg[4])
    attach()
    local account = describe()
    V.NbRetry = 1
    local interrupted = read("the question of an interrupted transaction", VTransactionInterrupted())
    if logs > 0 and not interrupted then fail("a transaction that the server left is not reported") end
    if not VTransactionCancel() then fail("the cancel") end
    if read("the question after the cancel", VTransactionInterrupted()) then
        fail("a transaction is still interrupted after the cancel")
    end

    -- In the order of the file, each record locked and let go: the cancel freed every one.
    local found, count = {}, 0
    read("the first read in the order of the file", VReadFirst("Account"))
    while not VOut("Account") do
        local number = VRecNum("Account")
        if not VLockRecNum("Account", number, vLockWrite) then fail("the lock of record", number) end
        if not VUnlockRecNum("Account", number) then fail("the release of record", number) end
        found[account.Id] = {balance = account.Balance, note = account.Note}
        count = count + 1
        read("a read in the order of the file", VReadNext("Account"))
    end
    local state
    for _, t in ipairs {committed, committed + 1} do
        if same(found, model(seed, t)) then state = t end
    end
    if not state then
        error(("the file holds %s; after transaction %d it would hold %s, and after the next %s"):format(
            shown(found), committed, shown(model(seed, committed)), shown(model(seed, committed + 1))))
    end
    local expected = model(seed, state)
    -- By each key, and sought by the unique one.
    for _, key in ipairs {"Id", "Balance"} do
        local seen = 0
        read("the first read along " .. key, VReadFirst("Account", key))
        while not VOut("Account") do
            local record = expected[account.Id]
            if not record or record.balance ~= account.Balance then fail("record", account.Id, "along", key) end
            seen = seen + 1
            read("a read along " .. key, VReadNext("Account", key))
        end
        if seen ~= count then error(("%d records along %s, %d in the file"):format(seen, key, count)) end
    end
    for id, record in pairs(expected) do
        if not VReadSeekFirst("Account", "Id", id) or account.Note ~= record.note then fail("the seek of", id) end
    end
    local damage = read("the check of the indexes", VCheckIndex("Account"))
    if damage ~= 0 then fail("the check of the indexes gave", damage) end
    print("state " .. state)
else
    error("unknown phase " .. tostring(phase))
end
