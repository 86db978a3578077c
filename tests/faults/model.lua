-- What the writer does and what the checker expects of it: one file, its description, and the changes of each kind.
local model = {}

-- The changes that one run makes of its kind (VX_FAULT_CHANGES, at most 400), and the records that the files hold
-- before it.
model.changes = math.min(tonumber(os.getenv("VX_FAULT_CHANGES") or "") or 3, 400)
model.records = math.max(6, model.changes)

function model.describe(mode)
    assert(VMode(mode == "multi" and vModeMulti or vModeMono))
    local file = New("FileDescription", {Name = "T"})
    for _, item in ipairs {{Name = "N", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey},
                           {Name = "Note", Type = vItemTextMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFile(file))
    return File("T")
end

-- A memo whose length spans from one small block to several large ones, and that names its record and version.
function model.note(n, version)
    local word = ("n%dv%d "):format(n, version)
    return word:rep(1 + (n * 397 + version * 1231) % 900)
end

-- The records before any change: N -> {Name, Note}.
function model.initial()
    local records = {}
    for n = 1, model.records do records[n] = {Name = "name" .. n, Note = model.note(n, 0)} end
    return records
end

-- The change `k` of a kind, as the records that it replaces: {N = record or false}, false where there is none after.
function model.change(kind, k)
    if kind == "add" then return {[1000 + k] = {Name = "added" .. k, Note = model.note(1000 + k, 1)}} end
    if kind == "modify" then return {[k] = false, [500 + k] = {Name = "changed" .. k, Note = model.note(k, 2)}} end
    if kind == "delete" then return {[k] = false} end
    if kind == "memo" then return {[k] = {Name = "name" .. k, Note = model.note(k, 3)}} end
    -- A reindexation changes no record: every one must read as it was, by every key.
    if kind == "reindex" then return {} end
    error("unknown kind " .. kind)
end

return model
