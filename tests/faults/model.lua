-- What the writer does and what the checker expects of it: one file, its description, and the changes of each kind.
local model = {}

-- The changes that one run makes of its kind (VX_FAULT_CHANGES, at most 400), and the records that the files hold
-- before it.
model.changes = math.min(tonumber(os.getenv("VX_FAULT_CHANGES") or "") or 3, 400)
model.records = math.max(6, model.changes)

-- The records that some kinds add or move to, by their N: none of them lies among the others.
local Moved, Kept, Child, Imported = 500, 2000, 3000, 4000

-- Whether a record of this kind of run has the item Up, the end of a link of the file to itself.
function model.linked(kind) return kind == "cascade" end

function model.describe(mode, kind)
    assert(VMode(mode == "multi" and vModeMulti or vModeMono))
    local file = New("FileDescription", {Name = "T"})
    local items = {{Name = "N", Type = vItemInteger4, KeyType = vUniqueKey},
                   {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey},
                   {Name = "Note", Type = vItemTextMemo}}
    if model.linked(kind) then items[#items + 1] = {Name = "Up", Type = vItemInteger4, KeyType = vDuplicatesKey} end
    for _, item in ipairs(items) do assert(VDescribeItem(file, New("ItemDescription", item))) end
    assert(VDescribeFile(file))
    if model.linked(kind) then
        -- A new N is carried to the records whose Up named the old one.
        assert(VDescribeLink(New("LinkDescription", {
            Name = "Up", SourceFile = "T", SourceKey = "N", LinkedFile = "T", LinkedKey = "Up",
            MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 0,
            MaxLinkedCardinality = 1, DeletionRule = vIntegrityNone, ModificationRule = vIntegrityCascade})))
    end
    return File("T")
end

-- A memo whose length spans from one small block to several large ones, and that names its record and version.
function model.note(n, version)
    local word = ("n%dv%d "):format(n, version)
    return word:rep(1 + (n * 397 + version * 1231) % 900)
end

-- The records before any change: N -> {Name, Note[, Up]}.
function model.initial(kind)
    local records = {}
    local linked = model.linked(kind)
    for n = 1, model.records do records[n] = {Name = "name" .. n, Note = model.note(n, 0), Up = linked and 0 or nil} end
    if linked then
        for k = 1, model.changes do
            records[Child + k] = {Name = "child" .. k, Note = model.note(Child + k, 0), Up = k}
        end
    end
    return records
end

-- The change `k` of a kind, as the records that it replaces: {N = record or false}, false where there is none after.
function model.change(kind, k)
    if kind == "add" then return {[1000 + k] = {Name = "added" .. k, Note = model.note(1000 + k, 1)}} end
    if kind == "modify" then return {[k] = false, [Moved + k] = {Name = "changed" .. k, Note = model.note(k, 2)}} end
    if kind == "delete" then return {[k] = false} end
    if kind == "memo" then return {[k] = {Name = "name" .. k, Note = model.note(k, 3)}} end
    -- A reindexation changes no record: every one must read as it was, by every key.
    if kind == "reindex" then return {} end
    -- The key of a record changes, and its child follows it.
    if kind == "cascade" then
        return {[k] = false, [Moved + k] = {Name = "changed" .. k, Note = model.note(k, 2), Up = 0},
                [Child + k] = {Name = "child" .. k, Note = model.note(Child + k, 0), Up = Moved + k}}
    end
    -- One transaction modifies a record and adds another.
    if kind == "commit" then
        return {[k] = {Name = "trans" .. k, Note = model.note(k, 4)},
                [Kept + k] = {Name = "kept" .. k, Note = model.note(Kept + k, 4)}}
    end
    -- One text file of one line, imported.
    if kind == "import" then return {[Imported + k] = {Name = "imported" .. k, Note = model.note(Imported + k, 5)}} end
    error("unknown kind " .. kind)
end

-- The record numbers that a change of a kind gives to what it moves or adds.
model.moved, model.kept, model.imported = Moved, Kept, Imported

return model
