-- What a description says reaches the records, the keys and the indexes.
require "support.cases"
require "support.files"

local function composite(name, components) return {name, vItemText, KeyExpression = components, KeyType = vUniqueKey} end

case("a key built from values finds its record, with or without blank filling", function()
    for name, filler in pairs {Zeros = "\0", Blanks = " "} do
        create(name, {{"Code", vItemText, Size = 4}, {"Rank", vItemInteger2}, {"Tag", vItemBinary, Size = 3},
                      composite("Key", "Code+Rank+Tag")}, {TextItemCompleted = filler == " " and 1 or 0})
        assert(add(name, {Code = "ab", Rank = 2, Tag = Binary("x")}))
        assert(add(name, {Code = "ab", Rank = 258, Tag = Binary("yz")}))
        assert(add(name, {Code = "", Rank = 3, Tag = Binary("x")}))

        equal(VBuildKeyValue(name, "Key", "ab", 258, Binary("yz")), "ab" .. filler:rep(2) .. "\2\1" .. "\2\0yz")
        equal(VBuildKeyValue(name, "Key", "ab"), "ab")
        for rank, values in pairs {[258] = {"ab", 258, Binary("yz")}, [3] = {"", "3"}} do
            assert(VReadSeek(name, "Key", Binary(VBuildKeyValue(name, "Key", table.unpack(values)))))
            equal(File(name).Rank, rank)
        end
        fails(71033, VBuildKeyValue(name, "Key", "ab", 1, Binary("x"), 4))
    end
end)

case("a migration turns the key forms that a linking item holds into the values of the key's components", function()
    create("Parent", {{"Code", vItemText, Size = 4}, {"Rank", vItemInteger2}, composite("Both", "Code+Rank")})
    local child = create("Child", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Ref", vItemBinary, Size = 6},
                                   {"Short", vItemBinary, Size = 3}})
    -- The text goes as it is, the integer big-endian with its sign bit turned over.
    local forms = {{"ab\0\0\129\2", "ab\0\0\2\1"}, {"zz\0\0\127\255", "zz\0\0\255\255"}, {"abcd\128\0", "abcd\0\0"}}
    for n, form in ipairs(forms) do assert(add("Child", {N = n, Ref = Binary(form[1])})) end
    assert(add("Child", {N = 4, Ref = Binary("gone\128\1")}) and VDelete("Child", 4))
    assert(VCross("Child", 2))
    assert(VMigrateLinkedCompositeKey("Parent", "Both", "Child", "Ref"))
    -- The migration rewrites a local file; an access to a server file has none of its own, and leaves the records.
    local migrated = not require("support.server").wanted()
    for n, form in ipairs(forms) do
        assert(VRead("Child", n))
        equal(child.Ref, migrated and form[2] or form[1], n)
    end
    equal({VNbRec("Child", vStateCrossed), VNbRec("Child", vStateDel)}, {1, 1})
    if migrated then fails(71007, VMigrateLinkedCompositeKey("Parent", "Both", "Child", "Short")) end
    fails(71036, VMigrateLinkedCompositeKey("Parent", "Nothing", "Child", "Ref"))
end)

case("a Unicode key is in the order of its collator", function()
    create("T", {{"Word", vItemUnicodeText, Size = 10, KeyType = vDuplicatesKey}})
    for _, word in ipairs {"Ωb", "été", "zoo", "abc"} do assert(add("T", {Word = word})) end
    assert(VClose("T"))
    equal(column("T", "Word", "Word"), {"abc", "été", "zoo", "Ωb"})
end)

case("keys that ignore case or accents hold one of the values that differ only so", function()
    for name, row in pairs {Case = {{CaseSensitive = false}, "Émile", "émile", "emile"},
                            Accents = {{AccentuationSensitive = false}, "emile", "émile", "Emile"}} do
        local settings, first, same, other = table.unpack(row)
        for _, kind in ipairs {vItemText, vItemUnicodeText} do
            local file = name .. kind
            local key = {"Word", kind, Size = 10, KeyType = vUniqueKey}
            for property, value in pairs(settings) do key[property] = value end
            create(file, {key, {"N", vItemInteger4}})
            assert(add(file, {Word = first, N = 1}))
            fails(70010, add(file, {Word = same, N = 2}))
            assert(add(file, {Word = other, N = 3}), file)
            assert(VReadSeekFirst(file, "Word", same), file)
            equal(File(file).N, 1, file)
        end
    end
end)

case("a link's properties are read back and checked", function()
    local link = New("LinkDescription", {Name = "L", SourceFile = "A", MaxSourceCardinality = -1,
                                         DeletionRule = vIntegrityCascade})
    equal({link.Name, link.SourceFile, link.MaxSourceCardinality, link.DeletionRule, link.ModificationRule},
          {"L", "A", -1, vIntegrityCascade, vIntegrityForbidden})
    raises(71207, function() link.MaxLinkedCardinality = 2 end)
end)

case("a described link needs a unique key, a key of the same kind on the other side, and a free name", function()
    create("A", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemText, Size = 4, KeyType = vDuplicatesKey}})
    create("B", {{"Ref", vItemInteger8, KeyType = vDuplicatesKey}, {"Other", vItemText, Size = 4, KeyType = vDuplicatesKey},
                 {"NoKey", vItemInteger8}, composite("Pair", "Other+Ref")})
    local function link(name, from, to, fields)
        fields = fields or {}
        fields.Name, fields.SourceKey, fields.LinkedKey = name, from:match("%.(.*)"), to:match("%.(.*)")
        fields.SourceFile, fields.LinkedFile = from:match("^[^.]*"), to:match("^[^.]*")
        return VDescribeLink(New("LinkDescription", fields))
    end
    for _, each in ipairs {
        {71217, "A.Nope", "B.Ref"}, {71217, "Nowhere.Id", "B.Ref"}, {71213, "A.Id", "B.Nope"}, {71211, "A.Code", "B.Other"},
        {71204, "A.Id", "B.NoKey"}, {71210, "A.Id", "B.Other"},
        {71222, "A.Id", "B.Pair", {ModificationRule = vIntegrityCascade}},
    } do
        equal(select(3, link("L", each[2], each[3], each[4])), each[1], each[2] .. " " .. each[3])
    end
    assert(link("L", "A.Id", "B.Ref"))
    fails(71201, link("L", "A.Id", "B.Ref"))
    fails(71205, link("M", "A.Id", "B.Ref"))
end)

case("an item's properties check their subscripts, and an opened item changes only its digits and language", function()
    -- Subscripts count from 1, as on the item of an opened file.
    local file = New("FileDescription", {Name = "D"})
    local list = New("ItemDescription", {Name = "List", Type = vItemInteger4, NbArrayElement = 3})
    raises(71009, function() return list.DefaultValue end)
    list["DefaultValue[1]"] = 7
    list["DefaultValue[3]"] = 9
    equal({list["DefaultValue[1]"], list["DefaultValue[3]"]}, {7, 9})
    raises(71012, function() return list["DefaultValue[4]"] end)
    equal(New("ItemDescription", {Name = "X", Type = vItemInteger4}).KeyExpression, "")

    local key = New("ItemDescription", {Name = "K", Type = vItemBinary, KeyType = vUniqueKey})
    for rank, name in ipairs {"A", "B"} do key[("Component[%d]"):format(rank)] = name end
    equal({key.KeyExpression, key.NbComponent, key["Component[1]"], key["Component[2]"]}, {"A+B", 2, "A", "B"})
    key["Component[3]"] = "C"
    key["CaseSensitive[2]"] = false
    key["SortType[3]"] = vDecreasing
    equal({key.KeyExpression, key.NbComponent, key["CaseSensitive[1]"], key["CaseSensitive[2]"], key.CaseSensitive,
           key["SortType[3]"]}, {"A+B+C", 3, true, false, true, vDecreasing})
    raises(71012, function() return key["CaseSensitive[4]"] end)
    for _, index in ipairs {-2, 65536} do
        raises(71012, function() key[("AccentuationSensitive[%d]"):format(index)] = false end)
    end
    raises(71005, function() key.CompositeKey = true end)

    -- The defaults go into the file's records element by element.
    for _, item in ipairs {list, New("ItemDescription", {Name = "A", Type = vItemInteger4}),
                           New("ItemDescription", {Name = "B", Type = vItemText, Size = 4}),
                           New("ItemDescription", {Name = "C", Type = vItemInteger2}), key} do
        assert(VDescribeItem(file, item))
    end
    assert(VDescribeFile(file))
    assert(VCreation("D"))
    assert(VReset("D"))
    local d = File("D")
    equal({d["List[1]"], d["List[2]"], d["List[3]"]}, {7, 0, 9})

    local picture = New("ItemDescription", {Name = "Picture", Type = vItemBinaryMemo})
    equal({picture.MaxThumbnailHeight, picture["MaxThumbnailHeight[2]"]}, {0, 0})
    picture.MaxThumbnailWidth = 64
    equal({picture.NbThumbnail, picture.MaxThumbnailWidth, picture.MaxThumbnailHeight}, {1, 64, 64})
    raises(71029, function() picture.MaxThumbnailWidth = 65536 end)
    raises(71029, function() picture["MaxThumbnailWidth[3]"] = 5 end)

    create("T", {{"Word", vItemUnicodeText, Size = 10, KeyType = vUniqueKey},
                 {"Price", vItemNumeric, IntegerPart = 5, DecimalPart = 2}})
    local word, price = Properties("T.Word"), Properties("T.Price")
    equal({word.KeySize, word.Type, word.Size}, {10, vItemUnicodeText, 10})
    raises(71005, function() word.Caption = "x" end)
    raises(71013, function() return word["CaseSensitive[2]"] end)
    price.DecimalPart = 3
    equal(price.DecimalPart, 3)
end)

case("an analysis item of a storage code that names no type is refused", function()
    for _, code in ipairs {0, 1, 19, 20, 21, 22, 31, 32, 42} do
        local name = "F" .. code
        WriteAnalysis(name .. ".rzd", {Name = name, Files = {{Name = name, Items = {
            {Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}, {Name = "X", Type = code}}}}})
        assert(VOpenAnalysis(name .. ".rzd"))
        fails(71035, VCreationIfNotFound(name))
        assert(VCloseAnalysis())
    end
end)

return run()
