-- Short ways to make and read data files.

-- The path of a file of the case's data, wherever the case keeps its files.
function data_path(name) return require("support.server").path(name) end

-- Writes the bytes into a file, in place of what it held.
function write_file(path, bytes)
    local file <close> = assert(io.open(path, "wb"))
    file:write(bytes)
end

-- The bytes of a file; nil when there is none.
function read_file(path)
    local file <close> = io.open(path, "rb")
    return file and file:read("a")
end

-- describe("Customer", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 40}}, {Secure = true})
function describe(name, items, properties)
    local file = New("FileDescription", properties)
    file.Name = name
    for _, item in ipairs(items) do
        local fields = {Name = item[1], Type = item[2]}
        for key, value in pairs(item) do
            if type(key) == "string" then fields[key] = value end
        end
        assert(VDescribeItem(file, New("ItemDescription", fields)))
    end
    assert(VDescribeFile(file))
    return File(name)
end

-- Describes the file and creates it empty.
function create(name, items, properties)
    local record = describe(name, items, properties)
    assert(VCreation(name))
    return record
end

-- Sets items of the current record.
function fill(name, values)
    local record = File(name)
    for item, value in pairs(values) do record[item] = value end
end

-- Adds a record that has the defaults but for these values, and returns what VAdd returns.
function add(name, values, options)
    assert(VReset(name))
    fill(name, values)
    return VAdd(name, options or 0)
end

-- The file T of titles with their notes, keyed by Code, and the full-text index Words on both, of words of three
-- letters or more.
function describe_texts()
    local file = New("FileDescription", {Name = "T"})
    for _, item in ipairs {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey},
                           {Name = "Title", Type = vItemText, Size = 30}, {Name = "Note", Type = vItemTextMemo}} do
        assert(VDescribeItem(file, New("ItemDescription", item)))
    end
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Title+Note", MinimumLength = 3})))
    assert(VDescribeFile(file))
    return File("T")
end

-- T with four records, Code 1 to 4. "fruit" is in the notes of 2, 3 and 4, "apple" in the titles of 1 and 2.
function create_texts()
    describe_texts()
    assert(VCreation("T"))
    local texts = {{"red apple", "sweet"}, {"green apple", "sour fruit"}, {"red cherry", "small fruit"},
                   {"blue sky", "no fruit here"}}
    for code, text in ipairs(texts) do assert(add("T", {Code = code, Title = text[1], Note = text[2]})) end
    return File("T")
end

-- The values of `item` in the order of `key`, or in the engine's default order.
function column(name, item, key)
    local record, values, count = File(name), {}, 0
    if key then ok(VReadFirst(name, key)) else ok(VReadFirst(name)) end
    while not VOut(name) do
        count = count + 1
        values[count] = record[item]
        if key then ok(VReadNext(name, key)) else ok(VReadNext(name)) end
    end
    return values
end

-- The codes of T's records that a search finds, in increasing order.
function found_codes(search)
    local codes = column("T", "Code", search)
    table.sort(codes)
    return codes
end

-- The entries of a full-text file whose index fits in one leaf, as "WORD:record".
function fulltext_entries(path)
    local file <close> = assert(io.open(data_path(path), "rb"))
    local bytes, found = file:read("a"), {}
    for at = 1, #bytes - 4095, 4096 do
        local place, count = string.unpack("<I4I2", bytes, at + 8)
        if place == at // 4096 and place > 0 then
            for entry = at + 36, at + 36 + 76 * (count - 1), 76 do
                found[#found + 1] = string.unpack("z", bytes, entry) .. ":" .. string.unpack("<I4", bytes, entry + 64)
            end
        end
    end
    return table.concat(found, " ")
end

-- Declares a data file of the case's data under a name. A file on a server is declared through the connection that
-- leads to it.
function declare_external(path, name)
    if require("support.server").wanted() then return VDeclareExternal(path, name, "Srv") end
    return VDeclareExternal(path, name)
end
