-- writer.lua setup|run MODE KIND REPORT: creates the file with its first records, or makes the changes of one
-- kind and reports each one, before it ("begin K") and once the command has given its result ("done K" or "failed K
-- CODE MESSAGE"). The report, and the text files that an import reads, lie outside the folder whose writes are
-- counted. A failure ends the run, unless VX_FAULT_RETRY is 1: the change is then made once more, which a lock or a
-- section left held by the failure would stop.
local model = require "model"
local phase, mode, kind, report_path = arg[1], arg[2], arg[3], arg[4]
local retry = os.getenv("VX_FAULT_RETRY") == "1"

local report = assert(io.open(report_path, phase == "setup" and "w" or "a"))
report:setvbuf("no")

local t = model.describe(mode, kind)

-- The text file that import `k` reads.
local function import_path(k) return ("%s/import%d.txt"):format(report_path:match("^(.*)/") or ".", k) end

local function put(values)
    assert(VReset("T"))
    t.N, t.Name, t.Note = values.N, values.Name, values.Note
    if values.Up then t.Up = values.Up end
end

if phase == "setup" then
    assert(VCreation("T"))
    for n, record in pairs(model.initial(kind)) do
        put {N = n, Name = record.Name, Note = record.Note, Up = record.Up}
        assert(VAdd("T"))
    end
    assert(VClose("T"))
    if kind == "import" then
        for k = 1, model.changes do
            local n = model.imported + k
            local record = model.change(kind, k)[n]
            local text = assert(io.open(import_path(k), "w"))
            text:write(('%d,"%s","%s"\r\n'):format(n, record.Name, record.Note))
            text:close()
        end
    end
    report:write("setup\n")
    return 0
end

-- Sets the record found by its key to the values of the change, under its new key `n`.
local function modify(k, n)
    local found, message, code = VReadSeekFirst("T", "N", k)
    if not found then return found, message or "record not found", code or 0 end
    local record = model.change(kind, k)[n]
    t.N, t.Name, t.Note = n, record.Name, record.Note
    return VModify("T")
end

-- The command of change `k`, made `again` after a failure; its result as a command gives it.
local function change(k, again)
    if kind == "reindex" then return VIndex("T") end
    if kind == "import" then
        -- An import that failed keeps the lines that it wrote, its one line among them when it failed looking for the
        -- next, and checks no duplicates: made again, it would add that line twice.
        if again and VReadSeekFirst("T", "N", model.imported + k) then return true end
        return VImportText("T", import_path(k), "N,Name,Note", "", 0)
    end
    if kind == "add" then
        local record = model.change(kind, k)[1000 + k]
        put {N = 1000 + k, Name = record.Name, Note = record.Note}
        return VAdd("T")
    end
    if kind == "delete" then
        local found, message, code = VReadSeekFirst("T", "N", k)
        if not found then return found, message or "record not found", code or 0 end
        return VDelete("T")
    end
    if kind == "commit" then
        -- A commit that failed once its transaction held, while it freed the records, is finished by the cancel that
        -- follows: the change then stands, and is not made twice.
        if again and VReadSeekFirst("T", "N", model.kept + k) then return true end
        local done, message, code = VTransactionStart()
        if not done then return done, message, code end
        done, message, code = modify(k, k)
        if done then
            local record = model.change(kind, k)[model.kept + k]
            put {N = model.kept + k, Name = record.Name, Note = record.Note}
            done, message, code = VAdd("T")
        end
        if done then done, message, code = VTransactionEnd() end
        if done then return done end
        -- What the transaction made is undone before the failure is reported, a failed end among them.
        local cancelled, why, number = VTransactionCancel()
        if not cancelled then return cancelled, ("%s, and the cancel: %s"):format(message, why), number end
        return done, message, code
    end
    return modify(k, (kind == "modify" or kind == "cascade") and model.moved + k or k)
end

-- An error that the script itself meets, out of memory, is reported as the failure of the change.
local function attempt(k, again)
    local ran, done, message, code = pcall(change, k, again)
    if not ran then
        -- A transaction that the error left open would refuse the next one.
        if kind == "commit" then VTransactionCancel() end
        return false, done, "script"
    end
    return done, message, code
end

for k = 1, model.changes do
    report:write(("begin %d\n"):format(k))
    local done, message, code = attempt(k)
    if not done then
        report:write(("failed %d %s %s\n"):format(k, tostring(code), tostring(message):gsub("%s+", " ")))
        if not retry then return 0 end
        report:write(("begin %d\n"):format(k))
        done, message, code = attempt(k, true)
        if not done then
            report:write(("failed %d %s %s\n"):format(k, tostring(code), tostring(message):gsub("%s+", " ")))
            return 0
        end
    end
    report:write(("done %d\n"):format(k))
end
local closed, message, code = VClose("T")
report:write(closed and "closed\n" or ("failed close %s %s\n"):format(tostring(code), tostring(message):gsub("%s+", " ")))
return 0
