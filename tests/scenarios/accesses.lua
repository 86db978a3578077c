-- What a data access does with the items of its current record, its settings, its properties and its links.
require "support.cases"
require "support.files"

local function create_people()
    return create("P", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8, KeyType = vUniqueKey},
                        {"Age", vItemInteger4}, {"Tags", vItemText, Size = 4, NbArrayElement = 3},
                        {"Photo", vItemBinaryMemo}, {"Note", vItemTextMemo}})
end

case("items go to and from the current record by their rank", function()
    local p = create_people()
    assert(add("P", {Name = "ann", Age = 7, ["Tags[1]"] = "x", ["Tags[3]"] = "z", Note = "hi"}))
    equal({VRetrieveItem("P", 2), VRetrieveItem("P", 3), VRetrieveItem("P", 4, 3)}, {"ann", "7", "z"})
    -- An empty element gives no separator before the next one, nor does a binary memo give a field.
    equal(VRetrieveRecord("P", ";", ","), "1;ann;7;x,z;;hi")
    equal(VRetrieveRecord("P"), "1\tann\t7\tx\tz\t\thi")
    fails(71037, VRetrieveItem("P", 7))
    fails(71037, VRetrieveItem("P", 0))

    ok(VToItem("P", 3, 42))
    ok(VToItem("P", 4, "/", "a/b/c"))
    equal({p.Age, p["Tags[1]"], p["Tags[2]"], p["Tags[3]"]}, {42, "a", "b", "c"})
    ok(VToItem("P", 4, 2, "q"))
    equal(p["Tags[2]"], "q")
    fails(71037, VToItem("P", 9, 1))

end)

case("an item by its rank comes back as text, and a binary one as its bytes", function()
    local rows = {
        {vItemInteger4, 7, "7"}, {vItemReal8, 1.5, "1.5"}, {vItemDate8, "20240229", "20240229"},
        {vItemCurrency, "12.5", "12.5"}, {vItemUnicodeText, "Zoé€", "Zoé€"}, {vItemBinary, Binary("ab\0c"), "ab\0c"},
    }
    local items = {}
    for rank, row in ipairs(rows) do items[rank] = {"I" .. rank, row[1], Size = 6} end
    local t = create("T", items)
    for rank, row in ipairs(rows) do t["I" .. rank] = row[2] end
    for rank, row in ipairs(rows) do equal(VRetrieveItem("T", rank), row[3], "item " .. rank) end
    -- In the record as one text, each value ends at its first zero.
    equal(VRetrieveRecord("T", ";"), "7;1.5;20240229;12.5;Zoé€;ab")
end)

case("a text item comes back with its spaces handled as its table and the item say", function()
    local t = create("T", {{"A", vItemText, Size = 6}, {"B", vItemText, Size = 6}}, {TextItemCompleted = true})
    t.A, t.B = "x  ", "y  "
    equal({VRetrieveItem("T", 1), VRetrieveItem("T", 2)}, {"x  ", "y  "})
    ok(WithSpace("T", false))
    equal({VRetrieveItem("T", 1), VRetrieveItem("T", 2)}, {"x", "y"})
    ok(WithSpace("T", "B", true))
    equal({VRetrieveItem("T", 1), VRetrieveItem("T", 2)}, {"x", "y     "})
end)

case("a reset gives the defaults to one item or to all, and marks a new record", function()
    local p = create_people()
    assert(add("P", {Name = "ann", Age = 7, Note = "hi"}))
    equal(Properties("P").NewRecord, false)
    assert(VReset("P", "3"))
    equal({p.Name, p.Age, p.Note, Properties("P").NewRecord}, {"ann", 0, "hi", true})
    assert(VReset("P"))
    equal({p.Name, p.Note}, {"", ""})
    fails(71036, VReset("P", "Nobody"))
end)

case("a key value is built only for a key and from values that are not null", function()
    create_people()
    equal(VBuildKeyValue("P", "Name", "ann"), VBuildKeyValue("P", "Name", "ann"))
    assert(VBuildKeyValue("P", "Name", "ann") ~= VBuildKeyValue("P", "Name", "bob"))
    fails(71027, VBuildKeyValue("P", "Age", 1))
    fails(72339, VBuildKeyValue("P", "Name", nil))
    fails(71036, VBuildKeyValue("P", "Nobody", 1))
end)

case("properties describe the file and its filter", function()
    local p = create_people()
    local props = Properties("P")
    equal({props.Name, props.NbItem, props.NbKeyItem, props.NbMemoItem, props.ExecutionCompleted, props.SQLCode},
          {"P", 6, 2, 2, true, ""})
    equal({props.FilterWithBounds, props.MinValue, props.MaxValue, props.FilteredItem, props.FilterCondition},
          {false, "", "", "", ""})
    for n, name in ipairs {"bea", "cid", "dan"} do assert(add("P", {Name = name, Age = n})) end
    equal({props.MinAutoID, props.MaxAutoID > 3}, {1, true})

    equal(VFilter("P", "Name", "b", "c"), "Name")
    equal({props.FilterWithBounds, props.MinValue, props.MaxValue, props.FilteredItem}, {true, "b", "c", "Name"})
    equal(column("P", "Name", "Name"), {"bea"})
    assert(VDeactivateFilter("P"))
    equal({props.FilterWithBounds, props.MinValue, props.FilteredItem}, {false, "", ""})
    assert(VActivateFilter("P"))
    equal({props.MinValue, props.MaxValue, props.FilteredItem}, {"b", "c", "Name"})
    -- A side left open reads as the lowest or the highest character.
    equal(VFilter("P", "Name", "b", vMaxVal), "Name")
    equal({props.MinValue, props.MaxValue}, {"b", "ÿ"})
    equal(VFilter("P", "Name", vMinVal, "c"), "Name")
    equal({props.MinValue, props.MaxValue}, {"\0", "c"})
    equal(VFilter("P", "Id", 2, 3), "Id")
    equal({props.MinValue, props.MaxValue, props.FilteredItem}, {2, 3, "Id"})
    assert(VDeactivateFilter("P"))
    equal(VFilter("P", "Age > 1"), "Id")
    equal({props.FilterWithBounds, props.FilterCondition}, {false, "Age > 1"})
    assert(VDeactivateFilter("P"))

    raises(72106, function() return props.Size end)
    raises(72107, function() props.Name = "Q" end)
    raises(72107, function() props.NbItem = 3 end)
end)

case("a file closed or created again forgets its filter", function()
    local p = create_people()
    for n, name in ipairs {"ann", "bea", "cid", "dan", "eve", "fay"} do assert(add("P", {Name = name, Age = n})) end
    local props = Properties("P")
    for _, row in ipairs {
        {"its close", function() return VClose("P") end},
        {"the close of every file", function() return VClose() end},
        {"its creation if missing", function() return VCreationIfNotFound("P") end},
    } do
        local road, reset = table.unpack(row)
        equal(VFilter("P", "Name", "b", "e"), "Name", road)
        equal(#column("P", "Name", "Name"), 3, road)
        assert(reset(), road)
        equal(props.FilteredItem, "", road)
        equal(column("P", "Name", "Name"), {"ann", "bea", "cid", "dan", "eve", "fay"}, road)
        -- Nothing is left to turn on again either.
        assert(VActivateFilter("P"), road)
        equal(#column("P", "Name", "Name"), 6, road)
    end
end)

case("the lowest and the highest character bound a filter on a number at its type's extremes", function()
    create("N", {{"I", vItemInteger4, KeyType = vDuplicatesKey}, {"R", vItemReal8, KeyType = vDuplicatesKey}})
    for _, row in ipairs {{I = -5, R = -1e300}, {I = 0, R = 0}, {I = 7, R = 2.5}} do assert(add("N", row)) end
    for _, bounds in ipairs {{"I", vMinVal, 0, {-5, 0}}, {"I", 0, vMaxVal, {0, 7}},
                             {"R", vMinVal, vMaxVal, {-1e300, 0, 2.5}}, {"R", vMinVal, 0, {-1e300, 0}}} do
        local item, low, high, values = table.unpack(bounds)
        equal(VFilter("N", item, low, high), item)
        equal(column("N", item, item), values, item)
    end
end)

case("a file of the analysis answers to its abbreviation, in capitals", function()
    WriteAnalysis("shop.rzd", {Name = "Shop", Files = {{Name = "Customer", Abbreviation = "cu",
                                                         Items = {{Name = "Code", Type = vItemInteger4}}}}})
    assert(VOpenAnalysis("shop.rzd") and VCreation("Customer"))
    equal({Properties("Customer").Abbreviation, Properties("cu").Name}, {"CU", "Customer"})
end)

case("a file is one access however the program spells it, whichever file it used last", function()
    create("Fruit", {{"Name", vItemText, Size = 8, KeyType = vDuplicatesKey}})
    create("Pip", {{"N", vItemInteger4, KeyType = vUniqueKey}})
    for _, name in ipairs {"fig", "kiwi", "lime", "pear"} do assert(add("Fruit", {Name = name})) end
    assert(add("Pip", {N = 1}))
    local seen = {}
    ok(VReadFirst("Fruit", "Name"))
    -- As last spelled, in other capitals, after another file, then as last spelled again.
    for _, spelling in ipairs {"Fruit", "FRUIT", "fRuIt", "Fruit"} do
        seen[#seen + 1] = File("Fruit").Name
        if spelling == "fRuIt" then ok(VReadFirst("Pip", "N")) end
        ok(VReadNext(spelling, "Name"))
    end
    equal(seen, {"fig", "kiwi", "lime", "pear"})
    assert(VOut("fruit"))
    equal(File("Pip").N, 1)
end)

case("the connection of a file is read and changed through its properties", function()
    create("T", {{"N", vItemInteger4}})
    local props = Properties("T")
    -- On a server the file has the connection that leads there.
    local served = require("support.server").wanted()
    equal({props.Connection, props.CtUserName, props.CtAccess}, served and {"Srv", "ann", 3} or {"", "", 3})
    assert(VDescribeConnection("Depot", "ann", "pw", "src", "base", "TavrinVX7", 1, ";Ext=1"))
    props.Connection = "Depot"
    equal({props.Connection, props.CtUserName, props.CtDatabase, props.CtInitialCatalog, props.Database},
          {"Depot", "ann", "src", "base", "base"})
    equal({props.CtAccess, props.CtOLEDBProvider, props.CtExtendedInfo, props.Type}, {1, "TavrinVX7", "Ext=1", 51})
    raises(72901, function() props.Connection = "Nobody" end)
    equal(props.Connection, "Depot")
end)

case("duplicates are checked on the table or on one key", function()
    create("T", {{"A", vItemInteger4, KeyType = vUniqueKey}, {"B", vItemInteger4, KeyType = vUniqueKey}})
    assert(add("T", {A = 1, B = 1}))
    fails(70010, add("T", {A = 1, B = 2}))
    equal(VSetDuplicates("T", "A", false), true)
    assert(add("T", {A = 1, B = 2}))
    fails(70010, add("T", {A = 2, B = 2}))
    equal(VSetDuplicates("T", false), true)
    assert(add("T", {A = 1, B = 2}))
    equal(VSetDuplicates("T", true), false)
    fails(70010, add("T", {A = 5, B = 1}))
end)

case("a memo that is not managed is neither read nor written", function()
    local p = create_people()
    assert(add("P", {Name = "ann", Note = "hi"}))
    equal(VSetMemo("P", "Note", vMemoNo), vMemoAuto)
    equal(VSetMemo("P", "Age", vMemoNo), vMemoNo)
    fails(71026, VLinkMemo("P", "Note", "file.bin"))
    fails(71026, VExtractMemo("P", "Age", "file.bin"))
end)

case("every binary memo takes a file, and gives it back under its own name", function()
    create("T", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"A", vItemBinaryMemo}, {"B", vItemBinaryMemo},
                 {"Note", vItemTextMemo}})
    write_file("one.bin", "\0\1")
    assert(VLinkMemo("T", "*", "one.bin"))
    write_file("two.bin", "\2\3\4")
    assert(VLinkMemo("T", "B", "two.bin"))
    assert(VAdd("T") and VReadFirst("T", "Id"))
    os.remove("one.bin")
    os.remove("two.bin")
    -- With one name for all, no memo could keep its own: nothing is written.
    assert(VExtractMemo("T", "*", "all.bin"))
    equal(read_file("all.bin"), nil)
    assert(VExtractMemo("T", "*"))
    equal({read_file("one.bin"), read_file("two.bin")}, {"\0\1", "\2\3\4"})
    equal(VSetMemo("T", "A", vMemoNo), vMemoAuto)
    assert(VExtractMemo("T", "A", "a.bin"))
    equal(read_file("a.bin"), nil)
end)

case("a record is copied between files item by item, by name or by lists", function()
    local a = create("A", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8},
                           {"Age", vItemInteger4}, {"Only", vItemText, Size = 4, DefaultValue = "dflt"}})
    local b = create("B", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 8},
                           {"Age", vItemInteger4}, {"Nick", vItemText, Size = 8}})
    create("C", {{"Other", vItemInteger4}})
    assert(add("B", {Name = "bea", Age = 40, Nick = "bee"}))
    assert(add("A", {Name = "ann", Age = 7, Only = "o"}))

    assert(VCopyRecord("A", "B"))
    equal({a.Id, a.Name, a.Age, a.Only}, {1, "bea", 40, "o"})
    assert(VCopyRecord("A", "B", vDefaultVal))
    equal({a.Name, a.Age, a.Only}, {"bea", 40, "dflt"})
    assert(VCopyRecord("A", "B", vCopyAutoId))
    equal(a.Id, b.Id)
    assert(add("A", {Name = "ann", Age = 7}))
    assert(VCopyRecord("A", "B", "Age"))
    equal({a.Name, a.Age}, {"ann", 40})
    assert(VCopyRecord("A", "B", "Name", "Nick"))
    equal(a.Name, "bee")
    assert(VCopyRecord("A", "B", "Age", "Age", vDefaultVal))
    equal({a.Name, a.Age}, {"", 40})

    fails(72317, VCopyRecord("A", "C"))
    fails(71036, VCopyRecord("A", "B", "Nobody"))
    fails(72311, VCopyRecord("A", "B", "Id"))
    fails(72306, VCopyRecord("A", "B", "Name,Age", "Nick"))
    fails(71036, VCopyRecord("A", "B", "Name", "Nobody"))
    fails(72302, VCopyRecord("A", "B", 0x4))

    -- The older form copies between a file and its aliases only.
    equal(select(3, VCopyRecord_55("A", "B")), 70109)
    assert(VAlias("A", "Other"))
    local other = File("Other")
    other.Name, other.Age = "oli", 3
    equal(VCopyRecord_55("A", "Other"), 0)
    equal({a.Name, a.Age}, {"oli", 3})
end)

case("a thread's copy of the context keeps the filter of its parent's access", function()
    assert(VMode(vModeMulti))
    local t = create("T", {{"Word", vItemText, Size = 6, KeyType = vDuplicatesKey}})
    for _, word in ipairs {"a", "b", "c", "d", "e", "f"} do assert(add("T", {Word = word})) end
    equal(VFilter("T", "Word", "b", "e"), "Word")
    assert(VReadFirst("T", "Word") and VReadNext("T", "Word"))
    equal(Thread(function()
        local props = Properties("T")
        local seen = {props.FilterWithBounds, props.MinValue, props.MaxValue, props.FilteredItem, t.Word}
        while VReadNext("T", "Word") do seen[#seen + 1] = t.Word end
        assert(VDeactivateFilter("T"))
        return seen
    end):join(), {true, "b", "e", "Word", "c", "d", "e"})
    assert(VReadNext("T", "Word"))
    equal({t.Word, Properties("T").MinValue}, {"d", "b"})
end)

-- Parents 1 to 3, and children t1 to t5 of the parents 1, 1, 1, 2 and 3. A child needs its parent when `needed`, and
-- a parent has at most `most` children.
local function create_family(needed, most)
    describe("Parent", {{"Code", vItemInteger4, KeyType = vUniqueKey}})
    describe("Child", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Code", vItemInteger4, KeyType = vDuplicatesKey},
                       {"Tag", vItemText, Size = 4, KeyType = vDuplicatesKey}})
    assert(VDescribeLink(New("LinkDescription", {
        Name = "Has", SourceFile = "Parent", SourceKey = "Code", LinkedFile = "Child", LinkedKey = "Code",
        MinSourceCardinality = 0, MaxSourceCardinality = most or vInfiniteCardinality,
        MinLinkedCardinality = needed and 1 or 0,
        MaxLinkedCardinality = 1, DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityCascade})))
    assert(VCreation("Parent"))
    assert(VCreation("Child"))
    for code = 1, 3 do assert(add("Parent", {Code = code})) end
    for n, code in ipairs {1, 1, 1, 2, 3} do assert(add("Child", {Code = code, Tag = "t" .. n})) end
    return File("Parent"), File("Child")
end

-- Where the program's access to the children stands: on t4, through a filter on the linked key.
local function stand_on_t4(c)
    equal(VFilter("Child", "Code", 1, 3), "Code")
    assert(VReadFirst("Child", "Code"))
    for _ = 1, 3 do assert(VReadNext("Child", "Code")) end
    equal(c.Tag, "t4")
end

local function still_on_t4(c)
    local props = Properties("Child")
    equal({c.Tag, c.Code, VFound("Child"), VOut("Child"), props.FilteredItem, props.MinValue},
          {"t4", 2, true, false, "Code", 1})
end

case("a cascade leaves the program's access to the linked file where it stood", function()
    local p, c = create_family(false)
    stand_on_t4(c)
    assert(VReadSeekFirst("Parent", "Code", 1) and VDelete("Parent"))
    still_on_t4(c)
    assert(VReadSeekFirst("Parent", "Code", 2))
    p.Code = 7
    assert(VModify("Parent"))
    still_on_t4(c)

    assert(VDeactivateFilter("Child"))
    equal(column("Child", "Code", "Tag"), {7, 3})
    equal(column("Child", "Tag", "Tag"), {"t4", "t5"})
    equal(column("Parent", "Code", "Code"), {3, 7})
end)

-- A change of a file on a server is one request, and the server checks the links and carries out their rules itself,
-- so a cascade on a server is the server's work. The program's triggers stay with the client: they are none of the
-- settings that the server receives, and no call of the server to the client runs a procedure of the program and
-- hears its answer. A cascade on a server therefore runs none of them, and these cases have no road there.
local_only("a cascade runs on the server, which cannot run the program's triggers")
case("a cascade runs the triggers of the linked file, which keep a record or stop the change", function()
    local p, c = create_family(false)
    local seen = {}
    function BeforeDelete()
        seen[#seen + 1] = c.Tag
        if c.Tag == "t2" then V.ToDo = "A" elseif c.Tag == "t5" then V.ToDo = "E" end
    end
    function AfterModify() seen[#seen + 1] = c.Tag .. "=" .. c.Code end
    assert(VDescribeTrigger("Child", "VSupprime", "BeforeDelete", vTriggerBefore))
    assert(VDescribeTrigger("Child", "VModifie", "AfterModify", vTriggerAfter))
    stand_on_t4(c)

    assert(VReadSeekFirst("Parent", "Code", 1) and VDelete("Parent"))
    still_on_t4(c)
    assert(VReadSeekFirst("Parent", "Code", 2))
    p.Code = 7
    assert(VModify("Parent"))
    still_on_t4(c)
    assert(VReadSeekFirst("Parent", "Code", 3))
    fails(72606, VDelete("Parent"))
    still_on_t4(c)
    equal(seen, {"t1", "t2", "t3", "t4=7", "t5"})

    assert(VDeactivateFilter("Child"))
    equal(column("Child", "Tag", "Tag"), {"t2", "t4", "t5"})
    equal(column("Child", "Code", "Tag"), {1, 7, 3})
    equal(column("Parent", "Code", "Code"), {3, 7})
end)

-- The refusal here comes from a trigger that keeps a record in the cascade, which on a server the client cannot run.
local_only("a cascade runs on the server, which cannot run the program's triggers")
case("a change that its links refuse leaves the program's access to the linked file as it was", function()
    local p, c = create_family(true)
    function BeforeDelete() if c.Tag == "t2" then V.ToDo = "A" end end
    assert(VDescribeTrigger("Child", "VSupprime", "BeforeDelete", vTriggerBefore))
    stand_on_t4(c)
    -- The cascade leaves t2 to its parent, which then cannot go: the records that the cascade deleted come back.
    assert(VReadSeekFirst("Parent", "Code", 1))
    fails(70015, VDelete("Parent"))
    still_on_t4(c)
    fails(70015, add("Child", {Code = 9, Tag = "t9"}))
    assert(VReadSeekFirst("Parent", "Code", 2))
    p.Code = 8
    assert(VModify("Parent"))
    assert(VDeactivateFilter("Child"))
    equal(column("Child", "Code", "Tag"), {1, 1, 1, 8, 3})
end)

case("integrity is switched for one link, or for all", function()
    create_family(true)
    fails(70015, add("Child", {Code = 9, Tag = "t9"}))
    equal(VSetIntegrity("Has", vCardinality, false), true)
    assert(add("Child", {Code = 9, Tag = "t9"}))
    assert(VSetIntegrity("Has", vCardinality, true))
    fails(70015, add("Child", {Code = 8, Tag = "t8"}))
    assert(VSetIntegrity(false))
    assert(add("Child", {Code = 8, Tag = "t8"}))
    assert(VReadSeekFirst("Parent", "Code", 1) and VDelete("Parent"))
    equal(column("Child", "Tag", "Tag"), {"t1", "t2", "t3", "t4", "t5", "t8", "t9"})
end)

case("a parent takes no more children than its link allows, and the refused record stays as it was", function()
    local _, c = create_family(true, 3)
    fails(70015, add("Child", {Code = 1, Tag = "t6"}))
    equal({c.Tag, c.Code}, {"t6", 1})
    assert(add("Child", {Code = 2, Tag = "t7"}))
    assert(VReadSeekFirst("Child", "Tag", "t7"))
    c.Code = 1
    fails(70015, VModify("Child"))
    equal({c.Tag, c.Code}, {"t7", 1})
    equal(column("Child", "Code", "Tag"), {1, 1, 1, 2, 3, 2})
end)

return run()
