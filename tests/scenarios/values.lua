-- Every storage type keeps its values and its order, and values cross to a script and back unchanged.
require "support.cases"
require "support.files"

-- Each list is in increasing order.
local types = {
    {"I1", vItemIInteger1, {-128, -1, 0, 1, 127}},
    {"I2", vItemInteger2, {-32768, -256, -1, 0, 255, 256, 32767}},
    {"I4", vItemInteger4, {-2147483648, -1, 0, 1, 65536, 2147483647}},
    {"I8", vItemInteger8, {math.mininteger, -4294967296, -1, 0, 4294967296, math.maxinteger}},
    {"U1", vItemUnsignedInteger1, {0, 127, 128, 255}},
    {"U2", vItemUnsignedInteger2, {0, 255, 32768, 65535}},
    {"U4", vItemUnsignedInteger4, {0, 1, 2147483648, 4294967295}},
    {"U8", vItemUnsignedInteger8, {0, 1, math.maxinteger, "18446744073709551615"}},
    {"R4", vItemReal4, {-2.0 ^ 100, -1.5, 0.0, 0.25, 2.0 ^ 100}},
    {"R8", vItemReal8, {-1e300, -1.5, -1e-300, 0.0, 1e-300, 0.1, 1e300}},
    {"Bool", vItemBoolean, {false, true}},
    {"Currency", vItemCurrency, {"-99999999999999999.999999", "-0.000001", "0", "12.5", "99999999999999999.999999"}},
    {"Numeric", vItemNumeric, {"-12345678901234567890.5", "-0.25", "0", "3", "12345678901234567890.125"},
     {IntegerPart = 20, DecimalPart = 4}},
    {"Date", vItemDate8, {"00010101", "19991231", "20240229", "99991231"}},
    {"Stamp", vItemDateTime, {"19000101000000000", "20240229235959999", "20240301000000000"}},
    {"Text", vItemText, {"", "a", "ab", "b", "zzzzzzzz"}, {Size = 8}},
    {"Wide", vItemUnicodeText, {"", "a", "é", "z", "Ω", "日本語"}, {Size = 8}},
    {"Bytes", vItemBinary, {"\0\1", "\1", "\127\0\200", "\255\255\255\255"}, {Size = 4}},
    {"Char", vItemCharacter, {"\0", " ", "A", "a", "ÿ"}},
    {"Turbo", vItemRealTurbo, {-1e300, -0.5, 0.0, 0.5, 1e300}},
    {"Date6", vItemDate6, {"000101", "240229", "991231"}},
    {"Hour", vItemHour, {"0000", "0001", "1200", "2359"}},
    {"Duration", vItemTimeLength, {"-1000000000", "-0000000001", "0000000000", "0000000001", "99999235959999"}},
    {"NumRec", vItemNumRec, {0, 1, 255, 256, 65535}},
    {"Id4", vItemIdAuto4, {0, 1, 65536, 2147483647}},
    {"Id8", vItemIdAuto, {0, 1, 4294967296, math.maxinteger}},
    {"TextMemo", vItemTextMemo, {"", "a", "ab", "b", "zzzzzz"}, {KeySize = 6}},
    {"UnicodeMemo", vItemUnicodeMemo, {"", "a", "é", "z", "Ω"}, {KeySize = 6}},
}

local function reversed(values)
    local result = {}
    for rank, value in ipairs(values) do result[#values + 1 - rank] = value end
    return result
end

-- The ranks of the values in the order of a key on (group, value), each part up or down.
local function ranked(count, group_of, groups_up, values_up)
    local ranks = {}
    for rank = 1, count do ranks[rank] = rank end
    table.sort(ranks, function(a, b)
        local ga, gb = group_of(a), group_of(b)
        if ga ~= gb then return groups_up and ga < gb or not groups_up and ga > gb end
        return values_up and a < b or not values_up and a > b
    end)
    return ranks
end

for _, row in ipairs(types) do
    local name, kind, values, properties = table.unpack(row)
    case("limits and order of " .. name, function()
        local function item(item_name, fields)
            fields[1], fields[2] = item_name, kind
            for key, value in pairs(properties or {}) do fields[key] = value end
            return fields
        end
        local items = {item("Up", {KeyType = vUniqueKey}), item("Down", {KeyType = vUniqueKey, SortType = vDecreasing}),
                       {"Group", vItemInteger2}, {"Rank", vItemInteger2}}
        -- A component keeps the direction of its item; a decreasing composite key turns the whole order round.
        local composites = {}
        -- Composite keys take neither Unicode texts nor memos.
        if kind ~= vItemUnicodeText and kind ~= vItemTextMemo and kind ~= vItemUnicodeMemo then
            composites = {UpUp = {true, true, "Group+Up"}, UpDown = {true, false, "Group+Down"},
                          DownDown = {false, false, "Group+Up", vDecreasing}, DownUp = {false, true, "Group+Down",
                          vDecreasing}}
            for key, shape in pairs(composites) do
                items[#items + 1] = {key, vItemBinary, KeyExpression = shape[3], KeyType = vUniqueKey,
                                     SortType = shape[4]}
            end
        end
        create("T", items)
        local forced = (kind == vItemIdAuto4 or kind == vItemIdAuto) and vForceIdAuto or 0
        local function group_of(rank) return rank % 2 end
        for step = 1, #values do
            local rank = step % 2 == 1 and (step + 1) // 2 or #values + 1 - step // 2
            local value = values[rank]
            assert(add("T", {Up = value, Down = value, Group = group_of(rank), Rank = rank}, forced))
        end
        for pass = 1, 2 do
            assert(VClose("T"))
            equal(column("T", "Up", "Up"), values)
            equal(column("T", "Down", "Down"), reversed(values))
            for key, shape in pairs(composites) do
                equal(column("T", "Rank", key), ranked(#values, group_of, shape[1], shape[2]), key)
            end
            for _, value in ipairs(values) do
                assert(VReadSeekFirst("T", "Up", kind == vItemBinary and Binary(value) or value))
                equal(File("T").Down, value)
            end
            -- The trees that a rebuild sorts anew give the same orders.
            if pass == 1 then assert(VIndex("T")) end
        end
    end)
end

case("texts, arrays, memos and nulls", function()
    local t = create("T", {{"Text", vItemText, Size = 12}, {"List", vItemInteger4, NbArrayElement = 3},
                           {"Note", vItemTextMemo}, {"WideNote", vItemUnicodeMemo}, {"Blob", vItemBinaryMemo}},
                     {NullSupported = true})
    local note, blob = ("Zoé paie 5 €. "):rep(5000), ("\0\255\1"):rep(40000)
    assert(add("T", {Text = "œuf à 1 € et plus", ["List[2]"] = 7, Note = note, WideNote = "Ωμέγα", Blob = blob}))
    assert(VClose("T"))
    assert(VRead("T", 1))
    equal({t.Text, t["List[1]"], t["List[2]"], t.WideNote}, {"œuf à 1 € et", 0, 7, "Ωμέγα"})
    assert(t.Note == note)
    assert(VExtractMemo("T", "Blob", "blob.bin"))
    assert(io.open("blob.bin", "rb"):read("a") == blob)

    t.Text = nil
    assert(VModify("T"))
    assert(VRead("T", 1))
    equal(t.Text, nil)
    raises(71036, function() return t.Nothing end)
    raises(71013, function() t["List[4]"] = 1 end)
    raises(71002, function() t["List[1]"] = "many" end)
end)

case("values take the item's type, and arrays read and write as one text", function()
    local t = create("T", {{"N", vItemInteger4}, {"Text", vItemText, Size = 6}, {"R", vItemReal8},
                           {"List", vItemText, Size = 4, NbArrayElement = 3}, {"A", vItemInteger2},
                           {"B", vItemText, Size = 3}, {"AB", vItemBinary, KeyExpression = "A+B", KeyType = vUniqueKey}})
    t.N, t.Text, t.R = "12", 5, "2.5"
    equal({t.N, math.type(t.N), t.Text, t.R}, {12, "integer", "5", 2.5})
    raises(71002, function() t.N = "many" end)
    raises(71010, function() return t.List end)
    for _, index in ipairs {0, 4} do raises(71013, function() return t[("List[%d]"):format(index)] end) end
    raises(71007, function() t.AB = "x" end)

    local function list() return {t["List[1]"], t["List[2]"], t["List[3]"]} end
    VToItem("T", 4, ";", "a;;c")
    equal({list(), VRetrieveItem("T", 4, ";")}, {{"a", "", "c"}, "a;c"})
    t["List[2]"], t["List[3]"] = "b", ""
    equal(VRetrieveItem("T", 4, ";"), "a;b;")
    t["List[3]"] = "z"
    VToItem("T", 4, ";", "x;y")
    equal(list(), {"x", "y", "z"})
end)

case("the null state of an item is a property, where the file supports it", function()
    local t = create("T", {{"N", vItemInteger4}})
    t.N = 4
    equal(Properties("T.N").Null, false)
    raises(71039, function() Properties("T.N").Null = true end)
    raises(71039, function() t.N = nil end)

    t = create("U", {{"N", vItemInteger4}, {"M", vItemInteger4}}, {NullSupported = true})
    local n = Properties("U.N")
    t.N, t.M = 4, 5
    n.Null = true
    equal({n.Null, t.N, t.M}, {true, nil, 5})
    assert(VAdd("U") and VRead("U", 1))
    equal({n.Null, t.N, t.M}, {true, nil, 5})
    n.Null = false
    equal({n.Null, t.N}, {false, 0})
    t.M = nil
    assert(VModify("U") and VRead("U", 1))
    equal({t.N, t.M, Properties("U.M").Null}, {0, nil, true})
end)

case("significant spaces pad or trim a text as it is read", function()
    local t = create("T", {{"Text", vItemText, Size = 6, KeyType = vDuplicatesKey}}, {TextItemCompleted = 1})
    t.Text = "ab  "
    WithSpace("T", "Text", true)
    equal(t.Text, "ab    ")
    assert(VAdd("T") and VRead("T", 1))
    equal(t.Text, "ab    ")
    equal(WithSpace("T", "Text", false), true)
    equal(t.Text, "ab")

    -- A text that the file fills with spaces is searched by its start; an empty one is searched as a space.
    t.Text = ""
    assert(VAdd("T"))
    for _, searched in ipairs {"", " ", "a"} do ok(VReadSeekFirst("T", "Text", searched)) end
    for searched, record in pairs {[""] = 2, ["a"] = 1} do
        assert(VReadSeek("T", "Text", searched))
        equal(VRecNum("T"), record, searched)
    end
end)

case("numbers become the bytes of their width", function()
    local function converted(command, value)
        local bytes = Ref()
        assert(_G[command](bytes, value))
        return bytes.value
    end
    -- Texts cross as Windows-1252, where 0xFE and 0xFF are "þ" and "ÿ".
    equal({converted("VConvertE", -2), converted("VConvertU", 0x4142), converted("VConvertL", 1),
           converted("VConvertC", 65), converted("VConvertV", -1), converted("VConvertR", 2.0)},
          {"þÿ", "BA", "\1\0\0\0", "A", "ÿ", "\0\0\0@"})
    equal(converted("VConvertD", 2.0), "\0\0\0\0\0\0\0@")
    equal(converted("VConvertP", 1 / 3), converted("VConvertD", 1 / 3))
    equal(utf8.len(converted("VConvertM", Currency("-12.5"))), 10)
end)

case("a binary memo is described, saved and loaded as a value", function()
    local t = create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Note", vItemTextMemo}, {"Blob", vItemBinaryMemo}})
    assert(io.open("blob.bin", "wb"):write("\0\1\2"):close())
    assert(VLinkMemo("T", "Blob", "blob.bin", vMemoBin, "three bytes"))
    fails(71026, VLinkMemo("T", "Note", "blob.bin"))
    fails(72302, VLinkMemo("T", "Blob", "blob.bin", 0x18))
    assert(VAdd("T") and VRead("T", 1))
    equal(BinaryInfo(t.Blob), VInfoMemo("T", "Blob"))
    equal(BinaryInfo(t.Blob):match("^BIN\tblob%.bin\t3\t%d+\t%d+\tthree bytes$"), BinaryInfo(t.Blob))
    assert(BinarySave(t.Blob, "again.bin"))
    equal(io.open("again.bin", "rb"):read("a"), "\0\1\2")
    -- A loaded value names its file, and is read when a record takes it.
    assert(VReset("T"))
    t.Blob = BinaryLoad("again.bin")
    assert(VAdd("T") and VRead("T", 2) and BinarySave(t.Blob, "third.bin"))
    equal(io.open("third.bin", "rb"):read("a"), "\0\1\2")
end)

case("commands are found by any of their names and by their arguments", function()
    assert(VCreeVue and _G["VCréeVue"] and VCreateView)
    raises("VAdd(file, integer)", VAdd, 1, 2, 3)
    local bytes = Ref()
    assert(VConvertL(bytes, 0x41424344))
    equal(bytes.value, "DCBA")
    V.NbRetry = 3
    equal(V.NbEssais, 3)
    local index = New("FullTextIndex", {Name = "Words", MinimumLength = 2})
    equal({index.Nom, index.MinimumLength}, {"Words", 2})
    equal(New("vScheduledTask", {Parameter = {1, "two"}}).Parameter, {1, "two"})
end)

-- The digits of a decimal item give it its bytes: the largest and the lowest value that those bytes hold, as signed
-- integers at the item's scale, then the next ones out, which would read back as other numbers.
local decimal_widths = {
    {1, 0, "127", "-128", "128", "-129"},
    {2, 2, "327.67", "-327.68", "327.68", "-400"},
    {7, 2, "21474836.47", "-21474836.48", "21474836.48", "-21474836.49"},
    {18, 0, "9223372036854775807", "-9223372036854775808", "9223372036854775808", "-9223372036854775809"},
    {20, 0, "2361183241434822606847", "-2361183241434822606848", "2361183241434822606848", "-2361183241434822606849"},
}

case("a decimal that its item's bytes cannot hold is refused, and the item keeps its value", function()
    for rank, width in ipairs(decimal_widths) do
        local integers, decimals, largest, lowest, above, below = table.unpack(width)
        local name = "W" .. rank
        local w = create(name, {{"N", vItemNumeric, IntegerPart = integers, DecimalPart = decimals}})
        for _, value in ipairs {lowest, largest} do
            w.N = Decimal(value)
            equal(w.N, value, name)
        end
        for _, value in ipairs {above, below} do
            raises(71002, function() w.N = Decimal(value) end)
            equal(w.N, largest, name .. " after " .. value)
        end
        assert(VAdd(name))
        equal(column(name, "N"), {largest}, name)
    end
end)

case("no road stores a decimal that its item cannot hold, nor takes it for another in a key", function()
    -- 400.00 needs three bytes: its two low ones are those of -255.36.
    create("T", {{"Code", vItemInteger4, KeyType = vUniqueKey},
                           {"N", vItemNumeric, IntegerPart = 2, DecimalPart = 2, KeyType = vDuplicatesKey},
                           {"CN", vItemBinary, KeyExpression = "Code+N", KeyType = vUniqueKey}})
    assert(add("T", {Code = 1, N = Decimal("-255.36")}))
    fails(71002, VReadSeek("T", "N", Decimal("400")))
    fails(71002, VBuildKeyValue("T", "CN", 1, Decimal("400")))

    write_file("t.txt", "2,400\r\n")
    fails(71002, VImportText("T", "t.txt", "Code,N", "", vImpNoDelimiter))
    fails(71002, VExecuteSQLQuery("W", "INSERT INTO T (Code, N) VALUES (3, 400)"))
    fails(71002, VExecuteSQLQuery("W", "UPDATE T SET N = 400 WHERE Code = 1"))
    equal(column("T", "N", "Code"), {"-255.36"})
end)

return run()
