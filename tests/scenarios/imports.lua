-- Text files read into data files, and data files written out as XML.
require "support.cases"
require "support.files"

local function trimmed(text) return (tostring(text):gsub(" +$", "")) end

-- Every record in record order, as lists of the values of `items`.
local function rows(name, items)
    local record, found = File(name), {}
    ok(VReadFirst(name))
    while not VOut(name) do
        local row = {}
        for i, item in ipairs(items) do row[i] = trimmed(record[item]) end
        found[#found + 1] = row
        ok(VReadNext(name))
    end
    return found
end

local people = {{"Name", vItemText, Size = 20, KeyType = vDuplicatesKey}, {"Age", vItemInteger4},
                {"City", vItemText, Size = 20}, {"Price", vItemReal8}}

case("delimited lines set their items, and every key finds the records", function()
    describe("P", people)
    write_file("p.txt", '"Anne",12 , "Oslo",1.5\r\n  "Bob" ,7,"Rome",2\r\n"Eve",3,"",0')
    assert(VImportText("P", "p.txt", "Name,Age,City,Price", "", vImpCreation))
    equal(rows("P", {"Name", "Age", "City", "Price"}),
          {{"Anne", "12", "Oslo", "1.5"}, {"Bob", "7", "Rome", "2.0"}, {"Eve", "3", "", "0.0"}})
    equal(column("P", "Name", "Name"), {"Anne", "Bob", "Eve"})
    assert(VReadSeekFirst("P", "Name", "Eve") and VFound("P"))
end)

case("separators, a long line, a zero byte, a skipped first line and a decimal comma", function()
    describe("P", people)
    local long = string.rep("x", 3000)
    write_file("p.txt", "head;er\n" .. long .. ";1;a;1,25\nB\0;2;b;3\nC;3;c;4,5\n")
    -- The zero byte cuts its line short, which is then skipped; the line after it stays a record of its own.
    -- Column ";", no string delimiter, lines ending in a line feed, and a decimal comma.
    assert(VImportText("P", "p.txt", "City,Age,Name,Price", ";\127\127\n\127,", 0x8000 | vImpIgnoreInvalidLine))
    local found = rows("P", {"City", "Age", "Name", "Price"})
    equal(found, {{long:sub(1, 20), "1", "a", "1.25"}, {"C", "3", "c", "4.5"}})
end)

case("a badly formed line is refused where it goes wrong, or skipped or completed on request", function()
    describe("P", people)
    write_file("short.txt", '"Anne",12\r\n')
    write_file("bare.txt", 'Anne,12,"Oslo",1\r\n')
    write_file("after.txt", '"Anne"x,12,"Oslo",1\r\n')
    for _, each in ipairs {{"short.txt", 0, 70705, "line 1, position 10"}, {"bare.txt", 0, 70704, "position 1:"},
                           {"after.txt", 0, 70701, "position 7:"}} do
        local file, options, code, where = table.unpack(each)
        local message = fails(code, VImportText("P", file, "Name,Age,City,Price", "", options))
        assert(message:find(where, 1, true), message)
    end
    equal(ok(VNbRec("P")), 0)

    assert(VImportText("P", "bare.txt", "Name,Age,City,Price", "", vImpNoDelimiter))
    assert(VImportText("P", "short.txt", "Name,Age,City,Price", "", vImpIgnoreEmptyItem))
    assert(VImportText("P", "after.txt", "Name,Age,City,Price", "", vImpIgnoreInvalidLine))
    equal(rows("P", {"Name", "Age", "City"}), {{"Anne", "12", '"Oslo"'}, {"Anne", "12", ""}})
    fails(72302, VImportText("P", "short.txt", "", "", 0x100))
    fails(70707, VImportText("P", "short.txt", "", ";\127\"\127;"))
end)

case("UTF-8 goes whole into Unicode items, and to code page 1252 elsewhere", function()
    describe("W", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Wide", vItemUnicodeText, Size = 20},
                   {"Narrow", vItemText, Size = 20}, {"WideNote", vItemUnicodeMemo}, {"Note", vItemTextMemo}})
    write_file("w.txt", '1,Ωμέγα Łódź,"Zoé",\"Ωμέγα\",\"Été\"\r\n')
    assert(VImportText("W", "w.txt"))
    assert(VReadFirst("W", "Code"))
    local w = File("W")
    equal({trimmed(w.Wide), trimmed(w.Narrow), w.WideNote, w.Note}, {"Ωμέγα Łódź", "Zoé", "Ωμέγα", "Été"})
end)

case("records imported in one pass are found by their keys and their full-text index", function()
    local file = New("FileDescription", {Name = "N"})
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey})))
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Title", Type = vItemText, Size = 30})))
    assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Title"})))
    assert(VDescribeFile(file))
    write_file("n.txt", '2,"green apple"\r\n1,"red apple"\r\n3,"pear"\r\n4,"unclosed\r\n')
    -- The fourth line fails: the records before it stay, and their keys are built all the same.
    fails(70706, VImportText("N", "n.txt", "", "", vImpCreation))
    equal(column("N", "Title", "Code"), {"red apple", "green apple", "pear"})
    equal(fulltext_entries("n.ftx"), "APPLE:1 APPLE:2 GREEN:1 PEAR:3 RED:2")
end)

case("the duplicates check asked of an import stays with the import, and the program's own is as it was", function()
    create("P", {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Name", vItemText, Size = 20}})
    assert(add("P", {Code = 1, Name = "before"}))
    write_file("p.txt", '2,"a"\r\n2,"b"\r\n')
    -- Without vImpTestDuplicates the import admits the second 2, and only the import does.
    ok(VImportText("P", "p.txt"))
    equal(column("P", "Code", "Code"), {1, 2, 2})
    fails(70010, add("P", {Code = 1, Name = "again"}))
    assert(VClose("P"))
    fails(70010, add("P", {Code = 2, Name = "again"}))
    equal(ok(VCheckIndex("P")), 0)
end)

case("the links are checked by an import only when it asks, and the program's own check is as it was", function()
    describe("Cust", {{"CCode", vItemInteger4, KeyType = vUniqueKey}})
    describe("Ord", {{"ONum", vItemInteger4, KeyType = vUniqueKey}, {"CCode", vItemInteger4, KeyType = vDuplicatesKey}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "CustOrd", SourceFile = "Cust", SourceKey = "CCode", LinkedFile = "Ord", LinkedKey = "CCode",
        MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality, MinLinkedCardinality = 1,
        MaxLinkedCardinality = 1})))
    assert(VCreation("Cust") and VCreation("Ord"))
    assert(add("Cust", {CCode = 1}))
    write_file("o.txt", "1,1\r\n2,9\r\n3,1\r\n")
    -- Line 2 names a customer that is not there.
    fails(70015, VImportText("Ord", "o.txt", "*", "", vImpTestIntegrity))
    equal(column("Ord", "ONum", "ONum"), {1})
    assert(VCreation("Ord"))
    ok(VImportText("Ord", "o.txt"))
    equal(column("Ord", "ONum", "ONum"), {1, 2, 3})
    fails(70015, add("Ord", {ONum = 4, CCode = 8}))
    assert(VClose("Ord"))
    fails(70015, add("Ord", {ONum = 5, CCode = 8}))
    equal(column("Ord", "ONum", "ONum"), {1, 2, 3})
end)

case("a trigger before each record can pass over it or stop the import", function()
    create("T", {{"N", vItemInteger4}})
    assert(add("T", {N = 0}))
    local calls = 0
    function Before()
        calls = calls + 1
        if calls == 2 then V.ToDo = "A" elseif calls == 4 then V.ToDo = "E" end
    end
    assert(VDescribeTrigger("T", "VAdd", "Before", vTriggerBefore))
    write_file("t.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n")
    fails(72606, VImportText("T", "t.txt"))
    -- The import's own place, not that of a command's trigger.
    equal(VErrorInfo(vErrDebugInfo):match("IERZVX=(%d+)"), "11012")
    equal(column("T", "N"), {0, 1, 3})
end)

local_only("a file on a server is never written at consecutive numbers: its import adds, between the triggers of VAdd")
case("an import into an empty file writes at consecutive numbers, between the triggers of VWrite", function()
    create("T", {{"N", vItemInteger4}})
    local writes, adds = 0, 0
    function BeforeWrite()
        writes = writes + 1
        if writes == 2 then V.ToDo = "A" elseif writes == 4 then V.ToDo = "E" end
    end
    function BeforeAdd() adds = adds + 1 end
    assert(VDescribeTrigger("T", "VWrite", "BeforeWrite", vTriggerBefore))
    assert(VDescribeTrigger("T", "VAdd", "BeforeAdd", vTriggerBefore))
    write_file("t.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n")
    fails(72606, VImportText("T", "t.txt"))
    equal({writes, adds, column("T", "N")}, {4, 0, {1, 3}})
end)

-- The fields of UnicodeData.txt, as items of as many bytes as the longest value.
local unicode_fields = {"Code", "Name", "Category", "Combining", "Bidi", "Decomposition", "Decimal", "Digit",
                        "Numeric", "Mirrored", "OldName", "Comment", "Upper", "Lower", "Title"}
local unicode_data = "/usr/share/unicode/UnicodeData.txt"

local function unicode_lines()
    local lines, widths = {}, {}
    for line in io.lines(unicode_data) do
        local fields = {}
        for field in (line .. ";"):gmatch("([^;]*);") do fields[#fields + 1] = field end
        assert(#fields == #unicode_fields, line)
        for i, field in ipairs(fields) do widths[i] = math.max(widths[i] or 1, #field) end
        lines[#lines + 1] = fields
    end
    return lines, widths
end

local function xml_text(text)
    return (text:gsub("&(%a+);", {lt = "<", gt = ">", amp = "&", apos = "'", quot = '"'}))
end

case("UnicodeData.txt imports whole, and its XML export holds the same values", function()
    local lines, widths = unicode_lines()
    local items = {}
    for i, name in ipairs(unicode_fields) do
        items[i] = {name, vItemText, Size = widths[i],
                    KeyType = (name == "Code" and vUniqueKey) or (name == "Category" and vDuplicatesKey) or nil}
    end
    describe("U", items)
    assert(VImportText("U", unicode_data, "", ";\127\127\n"))
    equal(ok(VNbRec("U")), #lines)

    local record, categories = File("U"), {}
    for _, fields in ipairs(lines) do
        assert(ok(VReadSeekFirst("U", "Code", fields[1])) and VFound("U"), fields[1])
        for i, name in ipairs(unicode_fields) do equal(trimmed(record[name]), fields[i], fields[1] .. " " .. name) end
        categories[fields[3]] = (categories[fields[3]] or 0) + 1
    end
    for category, count in pairs(categories) do
        local seen = 0
        ok(VReadSeekFirst("U", "Category", category))
        while VFound("U") do seen = seen + 1; ok(VReadNext("U", "Category")) end
        equal(seen, count, category)
    end

    assert(VExportXML("U", "u.xml"))
    assert(os.execute("xmllint --noout u.xml"), "xmllint refuses the export")
    local document, count = read_file("u.xml"), 0
    assert(document:find('^<%?xml version="1.0" encoding="ISO%-8859%-1" standalone="yes"%?>\r\n<VX_DOCUMENT>\r\n'))
    -- The records come in the order of the key last used.
    local by_code = {}
    for _, fields in ipairs(lines) do by_code[fields[1]] = fields end
    for element in document:gmatch("\t<U>\r\n(.-)\t</U>\r\n") do
        count = count + 1
        local values = {}
        for name, value in element:gmatch("\t\t<(%w+)>(.-)</%w+>\r\n") do
            equal(name, unicode_fields[#values + 1])
            values[#values + 1] = trimmed(xml_text(value))
        end
        equal(values, by_code[values[1]])
        by_code[values[1]] = nil
    end
    equal(count, #lines)
end)

case("the XML export escapes, marks null values, spells out arrays and says UTF-8 for Unicode", function()
    create("C", {{"Name", vItemText, Size = 20}, {"City", vItemText, Size = 10},
                   {"Phone", vItemInteger4, NbArrayElement = 2}, {"Photo", vItemBinaryMemo}},
           {NullSupported = true})
    local c = File("C")
    assert(VReset("C"))
    c.Name = [[a&b<c>'d"é]]
    c.City = nil
    c["Phone[1]"], c["Phone[2]"] = 5, 6
    assert(VAdd("C"))
    assert(VExportXML("C", "c.xml"))
    assert(os.execute("xmllint --noout c.xml"))
    equal(read_file("c.xml"), table.concat({
        '<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>', "<VX_DOCUMENT>", "\t<C>",
        "\t\t<Name>a&amp;b&lt;c&gt;&apos;d&quot;\xe9</Name>", '\t\t<City null="yes"></City>', "\t\t<Phone>",
        "\t\t\t<Phone_1>5</Phone_1>", "\t\t\t<Phone_2>6</Phone_2>", "\t\t</Phone>", "\t</C>", "</VX_DOCUMENT>", ""},
        "\r\n"))
    fails(72302, VExportXML("C", "c.xml", "", 0x10))

    create("Ü", {{"Wide", vItemUnicodeText, Size = 10}})
    assert(add("Ü", {Wide = "Ωμέγα"}))
    assert(VExportXML("Ü", "u.xml"))
    assert(os.execute("xmllint --noout u.xml"), "xmllint refuses the UTF-8 export")
    local document = read_file("u.xml")
    assert(document:find('encoding="UTF-8"', 1, true) and document:find("<Ü>", 1, true)
           and document:find("<Wide>Ωμέγα</Wide>", 1, true), document)
end)

return run()
