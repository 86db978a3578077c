-- writer.lua setup|run MODE KIND REPORT: creates the file with its first records, or makes the changes of one
-- kind and reports each one, before it ("begin K") and once the command has given its result ("done K" or "failed K
-- CODE MESSAGE"). The report lies outside the folder whose writes are counted. A failure ends the run, unless VX_FAULT_RETRY
-- is 1: the change is then made once more, which a lock or a section left held by the failure would stop.
local model = require "model"
local phase, mode, kind, report_path = arg[1], arg[2], arg[3], arg[4]
local retry = os.getenv("VX_FAULT_RETRY") == "1"

local report = assert(io.open(report_path, phase == "setup" and "w" or "a"))
report:setvbuf("no")

local t = model.describe(mode)

local function put(values)
    assert(VReset("T"))
    t.N, t.Name, t.Note = values.N, values.Name, values.Note
end

if phase == "setup" then
    assert(VCreation("T"))
    for n, record in pairs(model.initial()) do
        put {N = n, Name = record.Name, Note = record.Note}
        assert(VAdd("T"))
    end
    assert(VClose("T"))
    report:write("setup\n")
    return 0
end

-- The command of change `k`; its result as a command gives it.
local function change(k)
    if kind == "reindex" then return VIndex("T") end
    if kind == "add" then
        local record = model.change(kind, k)[1000 + k]
        put {N = 1000 + k, Name = record.Name, Note = record.Note}
        return VAdd("T")
    end
    local found, message, code = VReadSeekFirst("T", "N", k)
    if not found then return found, message or "record not found", code or 0 end
    if kind == "delete" then return VDelete("T") end
    local record = model.change(kind, k)[kind == "modify" and 500 + k or k]
    t.N, t.Name, t.Note = kind == "modify" and 500 + k or k, record.Name, record.Note
    return VModify("T")
end

-- An error that the script itself meets, out of memory, is reported as the failure of the change.
local function attempt(k)
    local ran, done, message, code = pcall(change, k)
    if not ran then return false, done, "script" end
    return done, message, code
end

for k = 1, model.changes do
    report:write(("begin %d\n"):format(k))
    local done, message, code = attempt(k)
    if not done then
        report:write(("failed %d %s %s\n"):format(k, tostring(code), tostring(message):gsub("%s+", " ")))
        if not retry then return 0 end
        report:write(("begin %d\n"):format(k))
        done, message, code = attempt(k)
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
