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

case("a Unicode key is in the order of its collator", function()
    create("T", {{"Word", vItemUnicodeText, Size = 10, KeyType = vDuplicatesKey}})
    for _, word in ipairs {"Ωb", "été", "zoo", "abc"} do assert(add("T", {Word = word})) end
    assert(VClose("T"))
    equal(column("T", "Word", "Word"), {"abc", "été", "zoo", "Ωb"})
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

return run()
