-- Open modes, options, locations, copies and the lists that describe files.
require "support.cases"
require "support.files"

local function open_shop()
    WriteAnalysis("shop.rzd", {
        Name = "Shop",
        Files = {{Name = "Store", Abbreviation = "ST", PhysicalName = "stores",
                  Items = {{Name = "Sign", Type = vItemText, Size = 9, KeyType = vDuplicatesKey, Caption = "Its sign"},
                           {Name = "City", Type = vItemInteger4, KeyType = vDuplicatesKey},
                           {Name = "Area", Type = vItemInteger2},
                           {Name = "Note", Type = vItemTextMemo},
                           {Name = "Place", KeyType = vUniqueKey, Components = {"City", "Sign"}}},
                  FullTextIndexes = {{Name = "Words", Items = "Sign+Note", MinimumLength = 3},
                                     {Name = "Exact", Items = "Note", MinimumLength = 2, CaseSensitive = true,
                                      AccentSensitive = true, HTML = true, RTF = true}}},
                 {Name = "City", Items = {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}}}},
        Links = {{Name = "In", SourceFile = "City", SourceKey = "Code", LinkedFile = "Store", LinkedKey = "City",
                  DeletionRule = vIntegrityCascade}},
        Groups = {{Name = "Places", Files = {"City"}}},
    })
    assert(VOpenAnalysis("shop.rzd"))
end

local function fill_shop()
    open_shop()
    assert(VCreationIfNotFound("*"))
    assert(add("City", {Code = 69}) and add("Store", {Sign = "Corner", City = 69, Note = "fresh bread"}))
end

local function size(path)
    local file <close> = io.open(path)
    return file and file:seek("end")
end

local function lines(...) return table.concat({...}, "\r\n") end

case("a copy to the database takes, leaves or rebuilds the index, with the memos", function()
    local server = require "support.server"
    local to = server.wanted() and "Srv" or ""
    local items = {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}}
    -- The source stays on the disk, wherever the other files are.
    assert(VChangeConnection("*", ""))
    create("Src", items)
    for code = 3, 1, -1 do assert(add("Src", {Code = code, Note = "note " .. code})) end
    assert(VClose("Src") and VChangeConnection("*", to))
    for name, mode in pairs {whole = vCopyIndex, bare = vNoIndex, rebuilt = vCreateIndex} do
        assert(VCopyFile(to, name .. ".fic", "", "src.fic", mode))
        describe(name, items)
        equal(column(name, "Note", "Code"), {"note 1", "note 2", "note 3"}, name)
    end
    fails(72345, VCopyFile(to, "whole.fic", "", "src.fic", vCopyIfNotFound))
end)

case("a copy over a file that this context has open is what it reads next", function()
    local server = require "support.server"
    local at = server.wanted() and "Srv" or ""
    local items = {{"Code", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}}
    create("Src", items)
    for code = 3, 1, -1 do assert(add("Src", {Code = code, Note = "note " .. code})) end
    create("Dup", items)
    assert(add("Dup", {Code = 9, Note = "old"}))
    equal(column("Dup", "Note", "Code"), {"old"})
    assert(VClose("Src") and VCopyFile(at, "dup.fic", at, "src.fic"))
    equal(column("Dup", "Note", "Code"), {"note 1", "note 2", "note 3"}, "a copy beside it")
    -- A write goes into the copy, and stays there.
    assert(add("Dup", {Code = 4, Note = "note 4"}) and VClose("Dup"))
    equal(column("Dup", "Note", "Code"), {"note 1", "note 2", "note 3", "note 4"}, "written after the copy")
    if not server.wanted() then return end
    -- From the disk to the server.
    assert(VChangeConnection("*", ""))
    create("Loc", items)
    assert(add("Loc", {Code = 7, Note = "sent"}))
    assert(VClose("Loc") and VChangeConnection("*", "Srv") and VCopyFile("Srv", "dup.fic", "", "loc.fic"))
    equal(column("Dup", "Note", "Code"), {"sent"}, "a copy from the disk")
end)

case("a file opened for reading refuses writes until it is opened for them", function()
    fill_shop()
    assert(VClose("*") and VOpen("City", vORead))
    equal(column("City", "Code"), {69})
    fails(72118, add("City", {Code = 1}))
    assert(VOpen("City", vOReadWrite) and add("City", {Code = 2}))
    assert(VFlush("City") and VFlush("*") and VClose("") and VOpen("Places") and VOpen("*"))
    equal(column("City", "Code", "Code"), {2, 69})
    assert(VClose("Nowhere"))
    equal(select(2, fails(70116, VFlush("Nowhere"))), 2, "level")
end)

case("creation if not found keeps what exists, and creation empties it", function()
    open_shop()
    -- A missing file is no fatal error for an open, on a server too, whether the mode is given, or a group is opened.
    for _, opened in ipairs {{"City"}, {"City", vORead}, {"City", vOReadWrite}, {"Places"}} do
        equal(select(2, fails(70406, VOpen(table.unpack(opened)))), 2, "level")
    end
    equal({ok(VFileExist("City")), ok(VFileExist("Nowhere"))}, {false, false})
    assert(VCreationIfNotFound("Places"))
    equal({VFileExist("City"), VFileExist("Store")}, {true, false})
    assert(add("City", {Code = 69}))
    for _, options in ipairs {0, 1} do
        assert(VClose("City") and VCreationIfNotFound("City", options))
        equal(column("City", "Code"), {69})
    end
    assert(VCreationIfNotFound("Store", 1) and VFileExist("Store"))
    assert(VCreation("City"))
    equal(VNbRec("City"), 0)
    assert(add("City", {Code = 1}) and VClose("City") and VDeleteAll("City"))
    equal(VNbRec("City"), 0)
end)

case("values outside their sets are refused", function()
    fill_shop()
    for _, call in ipairs {
        {"VOpen", "City", 5}, {"VCreation", "City", 0x200}, {"VCreationIfNotFound", "City", 2}, {"VMode", 1032},
        {"VChangeLocation", "City", 4}, {"VDeclare", "City", "shop.rzd", "", "Town", 4}, {"VSetMemo", 999},
        {"VSetIntegrity", 16, true}, {"VCheckStructure", "City", 1}, {"VSetCache", 2, 10}, {"VInfoFile", "City", 0x10000},
        {"VCopyFile", "", "b.fic", "", "city.fic", 3}, {"VListFile", vLstSet}, {"VListItem", "City", vLstView},
        {"VListKey", "City", vLstItem}, {"VListFullTextIndex", "Store", 1}, {"VListLink", 1}, {"VListREP", 2},
        {"VListConnection", 1},
    } do
        equal(select(3, _G[call[1]](table.unpack(call, 2))), 72302, call[1])
    end
    equal(VNbRec("City"), 1)
end)

case("an option answers its former value", function()
    fill_shop()
    equal({VMode("City", vModeMulti), VMode("City", vModeMono)}, {vModeMono, vModeMulti})
    equal({VSetDuplicates("City", false), VSetDuplicates("City", true)}, {true, false})
    ok(VSetMemo("Store", vMemoNo))
    equal(VSetMemo("Store", vMemoYes), vMemoNo)
    ok(VSetCache(1, 4999))
    fails(73228, VSetCache(1, 5000))
    equal(VSetCache(1, 1), 4999)
    assert(VSetIntegrity(false) and add("Store", {Sign = "Lost", City = 1}) and VSetIntegrity(true))
    fails(70015, add("Store", {Sign = "Stray", City = 1}))
    equal({WithSpace(true), WithSpace(false), WithSpace(false)}, {false, true, false})
    equal({VSecurity("City", 2), VSecurity("City", 1), VSecurity(0)}, {false, 2, false})
    fails(72302, VSecurity("City", 3))
    fails(73282, VServerWorkingDir())
    fails(73282, VClearWorkingDir())
end)

case("integrity is switched for one link, for a link seen from a file, or for all", function()
    fill_shop()
    fails(71219, VSetIntegrity("Nowhere", false))
    fails(72123, VSetIntegrity("In", "Nowhere", false))
    local sign = 0
    local function refused()
        sign = sign + 1
        local done, _, code = add("Store", {Sign = "S" .. sign, City = 1})
        return code == 70015 or (done and false)
    end
    ok(VSetIntegrity("*", "Store", false))
    assert(refused())
    for _, names in ipairs {{"In"}, {"In", "Store"}, {}} do
        for _, active in ipairs {false, true} do
            local arguments = {table.unpack(names)}
            arguments[#arguments + 1] = active
            ok(VSetIntegrity(table.unpack(arguments)))
            equal(refused(), active, table.concat(names, " "))
        end
    end
end)

case("a change moves the version, and a local file names no lock holder", function()
    fill_shop()
    local version = ok(VVersion("City"))
    assert(add("City", {Code = 1}) and VVersion("City") ~= version)
    equal(ok(VInfoLock("City")), "")
    -- A connection and a table on it: the server is asked with no access of the file.
    if require("support.server").wanted() then equal(ok(VInfoLock("Srv", "City", 1)), "") end
end)

case("a copy takes, leaves or rebuilds the index, and never destroys its source", function()
    local server = require "support.server"
    -- On a server both files lie in the case's database: the copy is made there.
    local at = server.wanted() and "Srv" or ""
    fill_shop()
    assert(VClose("*"))
    for name, mode in pairs {whole = vCopyIndex, bare = vNoIndex, rebuilt = vCreateIndex} do
        assert(VCopyFile(at, name .. "/copy.fic", at, "stores.fic", mode))
        equal(size(server.path(name .. "/copy.ndx")) ~= nil, mode ~= vNoIndex, name)
        -- An external description is read from the disk: on a server, the copy is read there as a local file.
        assert(VDeclareExternal(server.path(name .. "/copy.fic"), name) and VChangeConnection(name, ""))
        equal(column(name, "Note", "Sign"), {"fresh bread"}, name)
    end
    fails(72345, VCopyFile(at, "whole/copy.fic", at, "stores.fic", vCopyIfNotFound))
    for _, target in ipairs {"stores.fic", "stores.bak"} do assert(not VCopyFile(at, target, at, "stores.fic")) end
    assert(not VCopyFile(at, "other.fic", at, "absent.fic"))
    fails(72901, VDeleteFile("", "Store"))
    equal(column("Store", "Note", "Sign"), {"fresh bread"})
end)

local_only("the stand-in server offers no copy of its files to a client")
case("a copy that builds the index writes its set under the name that opens it", function()
    fill_shop()
    assert(VClose("*"))
    -- The engine folds the name of a data file to lower case to open it, and builds the index that way.
    assert(VCopyFile("", "Kept/Copy.FIC", "", "stores.fic", vCreateIndex))
    equal({size("Kept/copy.fic") ~= nil, size("Kept/copy.ndx") ~= nil, size("Kept/Copy.FIC")}, {true, true, nil})
    assert(VDeclareExternal("Kept/copy.fic", "Kept") and VChangeConnection("Kept", ""))
    equal(column("Kept", "Note", "Sign"), {"fresh bread"})
end)

case("the location file records where files were created", function()
    open_shop()
    ok(VSetREP(true))
    assert(os.execute("mkdir away") and VChangeDir("Places", "away") and VCreation("City") and VCreation("Store"))
    local server = require "support.server"
    assert(size(server.path("away/city.fic")))
    if server.wanted() then
        -- A file of a server is placed in its database, which the entry names after the server's address.
        local where = "\t127%.0%.0%.1:%d+\t[^\t\r]+"
        assert(VListREP():find("^City\t[Cc]ity%.fic\t%./away/" .. where .. "\r\nStore\tstores%.fic\t%./" .. where .. "$"))
        assert(VListREP("shop.rep", "City"):find("^City\t[Cc]ity%.fic\t%./away/" .. where .. "$"))
    else
        assert(VListREP():find("^City\tcity%.fic\t/.*/away/\r\nStore\tstores%.fic\t/"))
        assert(VListREP("shop.rep", "City"):find("^City\tcity%.fic\t[^\n]*/away/$"))
    end
    equal(VSetREP(false), true)
end)

case("declarations and aliases of analysis files", function()
    fill_shop()
    assert(VDeclare("City", "shop.rzd", "", "Town"))
    equal(VListFile(vLstAll | vLstSorted), lines("City", "Store", "Town"))
    assert(VCancelDeclaration("Town") and not VCancelDeclaration("City"))
    equal({VAlias_55("City", "Twin"), (VAlias_55("Nowhere", "Other"))}, {0, 8})
    assert(VAlias("*") and not VReadFirst("Twin"))
    -- The status of an import from an analysis: 0, else what kept it from being made.
    equal({VAliasExternal("City", "shop.rzd", "", "Hamlet"), (VAliasExternal("Nowhere", "shop.rzd")),
           (VAliasExternal("City", "shop.rzd")), (VAliasExternal("City", "absent.rzd", "", "Gone"))}, {0, 5, 2, 5})
    -- Under its new name the description still leads to the same file.
    assert(VCreation("Hamlet") and add("Hamlet", {Code = 7}))
    equal(column("City", "Code"), {7})
    assert(VCloseAnalysis() and VCloseAnalysis())
    equal(VListFile(), "")
    fails(70114, VReadFirst("City"))
end)

case("lists of files, links, connections and analyses", function()
    open_shop()
    equal({VListFile(), VListFile(vLstSorted), VListFile("Places")}, {lines("Store", "City"), lines("City", "Store"), "City"})
    equal(VListFile(1), lines("Store\tST\t\tstores", "City\t\t\tCity"))
    fails(72901, VListFile("Nowhere"))
    equal(VListLink(), "In\tCity\tCode\t0,N\tStore\tCity\t1,1")
    equal(VListLink("Store", vLstDetail), "In\tStore\tCity\t1,1\tCity\tCode\t0,N\t2021\t2022")
    fails(70117, VListLink("Nowhere"))
    equal({VListConnection(), VListTrigger(), VListAnalysis("*")}, {"", "", ""})
    assert(VListAnalysis("."):find("shop%.rzd$"))
    -- The driver to PostgreSQL lies beside the engine, and no other.
    assert(VListProvider():find("^[^\r\n]*\tTavrinPostgreSQL\r\n[^\r\n]*\tTavrinClientServeurVX$"), VListProvider())
    function Watch() end
    assert(VDescribeTrigger("City", "VModifie", "Watch", vTriggerBefore))
    equal(VListTrigger(), "City\tWatch\tVModifie\tA\t1")
end)

case("lists of items, keys and full-text indexes", function()
    open_shop()
    equal(VListItem("Store"), lines("Sign", "City", "Area", "Note"))
    equal(VListItem("Store", vLstAll | vLstSorted), lines("Area", "City", "Note", "Place", "Sign"))
    equal(VListItem("Store", "shop.rzd", "", vLstMemo), "Note")
    equal(VListItem("Store", vLstItem | vLstDetail), "Area\tN\t3\t2\t1\t")
    equal(VListKey("Store"), lines("Sign", "City", "Place"))
    equal(VListKey("Store", 1),
          lines("Sign\tT\t9\tSign\t0\tIts sign", "City\tN\t4\tCity\t0\t", "Place\tT\t13\tCity+Sign\t1\t"))
    equal(VInfoItem("Store", 1), "Sign\tT\t2\t9\t1\tIts sign")
    for _, item in ipairs {0, 6, "Nowhere"} do fails(71036, VInfoItem("Store", item)) end
    equal(ok(VListItem("Store", vLstOriginalItem)), "")
    equal(VListFullTextIndex("Store", vLstDetail), lines("Words\tSign+Note\t1\t1\t3\t1\t1", "Exact\tNote\t0\t0\t2\t0\t0"))
    equal(VListFullTextIndex("Store", vLstSorted), lines("Exact", "Words"))
    equal(ok(VListFullTextIndex("City")), "")
end)

case("a detailed item line gives the code of the item's type, and whether it reads as text", function()
    local types = {
        {vItemIdAuto, "N", 1}, {vItemText, "T", 2, 5}, {vItemHour, "T", 11}, {vItemUnsignedInteger1, "N", 12},
        {vItemTextMemo, "T", 15}, {vItemBinaryMemo4, "N", 16}, {vItemCurrency, "T", 17}, {vItemBinaryMemo, "N", 18},
        {vItemUnsignedInteger4, "N", 22}, {vItemBinary, "N", 23, 5}, {vItemDateTime, "T", 24},
        {vItemTimeLength, "N", 25}, {vItemCharacter, "T", 26}, {vItemBoolean, "N", 27}, {vItemIdAuto4, "N", 28},
        {vItemUnicodeText, "T", 29, 5}, {vItemUnicodeMemo, "T", 30},
    }
    local items = {}
    for number, each in ipairs(types) do items[number] = {"I" .. number, each[1], Size = each[4]} end
    describe("Kinds", items)
    for number, each in ipairs(types) do
        local name, letter, code = VInfoItem("Kinds", number):match("^(%w+)\t(%a)\t(%d+)\t")
        equal({name, letter, tonumber(code)}, {"I" .. number, each[2], each[3]}, "type " .. each[1])
    end
end)

case("a file opens on the program's description only as far as the structure check allows", function()
    local id, name = {"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 20}
    create("Shelf", {id, name})
    assert(add("Shelf", {Name = "a"}) and VClose("Shelf") and VCancelDeclaration("Shelf"))
    local descriptions = {same = {id, name}, wider = {id, {"Name", vItemText, Size = 30}},
                          more = {id, name, {"More", vItemInteger4}}, fewer = {id}}
    -- For each check, the descriptions that open the file.
    for mode, opening in pairs {[vIdentical] = {same = true}, [vCompatible] = {same = true, fewer = true},
                                [vNoCheck] = {same = true, wider = true, more = true, fewer = true}} do
        for kind, items in pairs(descriptions) do
            describe("Shelf", items)
            ok(VCheckStructure("Shelf", mode))
            local found, _, code = VReadFirst("Shelf")
            equal(code or found, opening[kind] and true or 72109, kind .. " " .. mode)
            assert(VClose("Shelf") and VCancelDeclaration("Shelf"))
        end
    end
end)

case("connections are listed from the analysis, from the program, and when open", function()
    WriteAnalysis("shop.rzd", {
        Name = "Shop",
        Files = {{Name = "City", Connection = "Depot", Items = {{Name = "Code", Type = vItemInteger4}}}},
        Connections = {{Name = "Depot", Provider = "TavrinVX7", Source = "depot", User = "ann"},
                       {Name = "Archive", Provider = "TavrinVX7", Source = "old", Database = "db"}},
    })
    assert(os.execute("mkdir depot mine") and VOpenAnalysis("shop.rzd"))
    assert(VDescribeConnection("Mine", "bob", "pw", "mine", "", "TavrinVX7"))
    equal({VListConnection(), VListConnection(vLstAll | vLstSorted)}, {lines("Depot", "Archive"), lines("Archive", "Depot", "Mine")})
    equal(VListConnection(vLstAll | vLstDetail),
          lines("Depot\tann\t\tTavrinVX7\t", "Archive\t\tdb\tTavrinVX7\t", "Mine\tbob\tmine\tTavrinVX7\t"))
    -- On a server, every file goes to the connection of the frame, which is open from the start.
    local server = require "support.server"
    local others = server.wanted() and "Srv" or nil
    assert(VCreation("City") and io.open(others and server.path("city.fic") or "depot/city.fic"))
    equal(ok(VListConnection(vLstOpened)), others or "")
    assert(VOpenConnection("Mine"))
    equal({VListConnection(vLstOpened), VListConnection(vLstOpened | vLstDetail):match("^[^\r]*")},
          {others and lines("Mine", others) or "Mine", "Mine\tbob\tmine\tTavrinVX7\t"})
end)

case("a connection is named once, and leads its tables to its source", function()
    WriteAnalysis("shop.rzd", {Name = "Shop", Files = {{Name = "City", Items = {{Name = "Code", Type = vItemInteger4}}},
                                                       {Name = "Store", Items = {{Name = "Code", Type = vItemInteger4}}}}})
    assert(os.execute("mkdir one two") and VOpenAnalysis("shop.rzd"))
    assert(VOpenConnection("Mine", "u", "p", "one", "TavrinVX7"))
    fails(72902, VOpenConnection("Mine", "u", "p", "two", "TavrinVX7"))
    assert(VDescribeConnection("Far", "u", "p", "host", "", "TavrinClientServeurVX"))
    fails(73209, VChangeConnection("City", "Far"))
    assert(VChangeConnection("City", "Mine") and VCreation("City") and io.open("one/city.fic"))
    assert(VConnect("*", "", "", "two", "TavrinVX7") and VCreation("Store") and io.open("two/store.fic"))
    -- Closed by name, a connection opened from its parts is forgotten.
    assert(VCloseConnection("Mine") and VOpenConnection("Mine", "u", "p", "two", "TavrinVX7"))

    assert(VDescribeConnection("Later", "u", "p", "one", "", "TavrinVX7"))
    fails(72814, VConnectionCheck("Later"))
    assert(VOpenConnection("Later"))
    equal(VListConnection(vLstOpened | vLstSorted), lines("Later", "Mine"))
    -- A new description replaces the former one, which it closes.
    assert(VDescribeConnection("Later", "u", "p", "two", "", "TavrinVX7"))
    equal({VListConnection(vLstOpened), VListConnection(vLstAll | vLstDetail | vLstSorted)},
          {"Mine", lines("Far\tu\thost\tTavrinClientServeurVX\t", "Later\tu\ttwo\tTavrinVX7\t",
                         "Mine\tu\ttwo\tTavrinVX7\t")})
end)

case("analyses are found below a directory, among files that only bear their extension", function()
    assert(os.execute("mkdir -p a/b c"))
    for _, path in ipairs {"a/one.rzd", "a/b/two.rzd"} do
        WriteAnalysis(path, {Name = "N", Files = {{Name = "City", Items = {{Name = "Code", Type = vItemInteger4}}}}})
    end
    io.open("c/bad.rzd", "w"):write("not an analysis"):close()
    local found = {}
    for path in VListAnalysis("."):gmatch("[^\r\n]+") do found[#found + 1] = path end
    table.sort(found)
    equal(found, {"./a/b/two.rzd", "./a/one.rzd"})
    assert(VListAnalysis("a", ";"):find("^a/[^;]*%.rzd;a/[^;]*%.rzd$"))
    equal({VListAnalysis("c"), VListAnalysis("*:\\"), VListAnalysis("nowhere")}, {"", "", ""})
end)

-- Through the machine's project service, the analysis reader would refuse the file itself.
configured {ProjectService = false}
case("an analysis of another generation lists no file, and gives no description or link", function()
    for _, version in ipairs {1281, 1546, 1547, 1792, 1793} do
        WriteAnalysis("other.rzd", {Name = "Other", Version = version,
                                    Files = {{Name = "Depot", Items = {{Name = "Code", Type = vItemInteger4}}}}})
        local readable = version >= 1547 and version <= 1792
        equal(ok(VListFile("other.rzd", "")), readable and "Depot" or "", version)
        if readable then
            assert(VDeclare("Depot", "other.rzd") and VCancelDeclaration("Depot"))
            equal({VListItem("Depot", "other.rzd", ""), ok(VListLink("", "other.rzd", ""))}, {"Code", ""})
        else
            fails(70119, VDeclare("Depot", "other.rzd"))
            fails(70119, VListItem("Depot", "other.rzd", ""))
            fails(70105, VListLink("", "other.rzd", ""))
        end
    end
end)

case("a file's described name, directory and connection come from its description", function()
    WriteAnalysis("shop.rzd", {
        Name = "Shop",
        Files = {{Name = "City", PhysicalName = "Towns", Directory = "data", Connection = "Depot",
                  Items = {{Name = "Code", Type = vItemInteger4}}},
                 {Name = "Store", Items = {{Name = "Code", Type = vItemInteger4}}}},
        Connections = {{Name = "Depot", Provider = "TavrinVX7", Source = "depot"}},
    })
    assert(VOpenAnalysis("shop.rzd") and VChangeName("Store", "Other") and VChangeDir("Store", "elsewhere"))
    local city, store = Properties("City"), Properties("Store")
    -- On a server, the connection of the frame replaces every file's.
    local served = require("support.server").wanted() and "Srv"
    equal({city.DescribedPhysicalName, city.DescribedDirectory, city.Connection}, {"Towns", "data", served or "Depot"})
    equal({store.DescribedPhysicalName, store.DescribedDirectory, store.Connection}, {"Store", ".", served or ""})
    equal(Properties("City.Code").Size, 4)
    for _, name in ipairs {"Nowhere", "City.Nope"} do raises("(error 0)", function() return Properties(name).Name end) end
end)

case("the files of another analysis are listed from its file", function()
    open_shop()
    WriteAnalysis("depot.rzd", {Name = "Depots", Files = {{Name = "Depot", Items = {{Name = "Code", Type = vItemInteger4}}},
                                                          {Name = "Bay", Items = {{Name = "Row", Type = vItemInteger4}}}}})
    io.open("broken.rzd", "w"):write("not an analysis"):close()
    equal({VListFile("depot.rzd", ""), VListFile("depot.rzd", "", vLstSorted | vLstAll)},
          {lines("Depot", "Bay"), lines("Bay", "Depot")})
    fails(70125, VListFile("broken.rzd", ""))
    fails(70105, VListLink("", "broken.rzd", ""))
    equal(VListItem("Depot", "depot.rzd", ""), "Code")
end)

return run()
