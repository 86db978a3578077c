-- Aliases, directories, physical names, declarations and the location file: where a name leads.
require "support.cases"
require "support.files"
local server = require "support.server"

local shop_guid, depot_guid = "A1B2C3D4E5F60718293A4B5C6D7E8F90", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"

local function open_shop()
    WriteAnalysis("shop.rzd", {
        Name = "Shop", GUID = shop_guid,
        Files = {{Name = "Store", Abbreviation = "ST", PhysicalName = "Magasins",
                  Items = {{Name = "Sign", Type = vItemText, Size = 9, KeyType = vDuplicatesKey}}},
                 {Name = "City", Directory = "<MAIN_VX_DIR>/towns",
                  Items = {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}}}},
    })
    WriteAnalysis("depot.rzd", {
        Name = "Depots", GUID = depot_guid,
        Files = {{Name = "Depot", Abbreviation = "DE",
                  Items = {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}}}},
    })
    assert(os.execute("mkdir towns"))
    assert(VOpenAnalysis("shop.rzd"))
end

-- The data files below the case's folder, or below its database on a server, sorted.
local function data_files()
    local files = {}
    local find = ("cd '%s' && find . -name '*.fic' | sort"):format(data_path("."))
    for line in io.popen(find):lines() do files[#files + 1] = line end
    return files
end

case("an alias is checked, opens a file of its own, and goes with its table", function()
    open_shop()
    -- An empty name is the file in use, and none is yet.
    for _, call in ipairs {{VAlias, ""}, {VCancelAlias, ""}, {VChangeDir, "", "towns"}} do
        fails(72117, call[1](table.unpack(call, 2)))
    end
    for _, call in ipairs {
        {72101, "City", "Store"}, {72101, "City", "ST"}, {70116, "Nowhere", "Other"},
        {72120, "City", ("a"):rep(256)},
    } do
        equal(select(3, VAlias(call[2], call[3])), call[1], call[3])
    end
    equal(select(3, VAlias_55("City", "Twin", "ST")), 72125)
    fails(70115, VCancelAlias("Twin"))
    assert(VAlias("City", ("a"):rep(255)))

    -- The pairs go in order, as far as both lists go.
    assert(VAlias("City,Store", "Town") and VAlias("Store", "Shop1,Shop2"))
    fails(70115, VCancelAlias("Shop2"))
    assert(VAlias_55("City", "Village", "VI"))
    assert(VCreation("Town") and add("Town", {Code = 1}) and VCreation("VI") and add("Village", {Code = 2}))
    assert(VCreation("City") and VCreation("Shop1"))
    equal(data_files(), {"./shop1.fic", "./towns/city.fic", "./towns/town.fic", "./towns/village.fic"})
    equal({column("Town", "Code"), column("Village", "Code"), VNbRec("City")}, {{1}, {2}, 0})

    -- Without aliases: those of one table go, then all of them.
    assert(VAlias("City") and ok(VReadFirst("Shop1")) ~= nil)
    for _, alias in ipairs {"Town", "Village"} do fails(70115, VCancelAlias(alias)) end
    assert(VAlias("*"))
    fails(70115, VCancelAlias("Shop1"))
    fails(70115, VCancelAlias("*"))
end)

case("an alias with blanks after it is the same alias, and leaves its table's file alone", function()
    open_shop()
    assert(VAlias("City", "Town"))
    assert(VCreation("City") and add("City", {Code = 1}))
    assert(VCreation("Town  ") and add("Town", {Code = 2}) and add("Town  ", {Code = 3}))
    equal({ok(VNbRec("Town  ")), ok(VNbRec("Town")), ok(VNbRec("City"))}, {2, 2, 1})
    equal(data_files(), {"./towns/city.fic", "./towns/town.fic"})
end)

case("a table's own directory holds until the general one changes", function()
    open_shop()
    assert(os.execute("mkdir general own"))
    assert(VChangeDir("*", "general") and VCreation("Store") and VCreation("City"))
    assert(VChangeDir("Store", "own") and VCreation("Store"))
    assert(VChangeDir("*", "towns") and VCreation("Store") and VCreation("City"))
    -- An empty name is the file in use.
    assert(ok(VReadFirst("City")) ~= nil and VChangeDir("", "own") and VCreation("City"))
    equal(data_files(), {"./general/city.fic", "./general/magasins.fic", "./own/city.fic", "./own/magasins.fic",
                         "./towns/city.fic", "./towns/magasins.fic"})
end)

case("a substituted directory stands for another, also behind the main-directory marker", function()
    open_shop()
    assert(os.execute("mkdir elsewhere instead && mkdir instead/towns"))
    assert(VSubstDir("towns", "elsewhere") and VCreation("Store") and VChangeDir("Store", "towns"))
    assert(VCreation("Store") and VSubstDir(".", "instead") and VCreation("City"))
    assert(VSubstDir("towns", "") and VCreation("Store"))
    -- A substitution is the context's own: a server places its files by the directories that the client names, and
    -- the marker stands for the database's root there.
    equal(data_files(), server.wanted() and {"./magasins.fic", "./towns/city.fic", "./towns/magasins.fic"} or
                        {"./elsewhere/magasins.fic", "./instead/towns/city.fic", "./magasins.fic",
                         "./towns/magasins.fic"})
end)

case("a physical name is lower-cased and loses its accents, and a location change reopens on disk", function()
    open_shop()
    assert(VChangeName("Store", "Épicerie Zoé") and VCreation("Store") and add("Store", {Sign = "Corner"}))
    assert(VSubstName("City", "BOURGS") and VCreation("City"))
    equal(data_files(), {"./epicerie zoe.fic", "./towns/bourgs.fic"})
    assert(VReadFirst("Store") and VChangeLocation("Store", vDisk) and VChangeLocation("*", vDisk))
    equal(column("Store", "Sign"), {"Corner"})
end)

case("a declaration takes a free and valid name, and only declarations are cancelled", function()
    open_shop()
    io.open("broken.rzd", "w"):write("not an analysis"):close()
    fails(70113, VDeclare("City", "shop.rzd"))
    fails(72113, VDeclare("Depot", "depot.rzd", "", " Padded"))
    fails(70119, VDeclare("Depot", "absent.rzd"))
    fails(70105, VDeclare("Depot", "broken.rzd"))
    assert(VDeclare("Depot", "depot.rzd") and VDeclare("Depot", "depot.rzd", "", "Stock"))
    fails(70103, VDeclare("Depot", "depot.rzd"))
    fails(70103, VDeclare("Store", "shop.rzd", "", "Stock"))
    equal(VListFile(vLstAll | vLstSorted | vLstDetail),
          table.concat({"City\t\t\tCity", "Depot\tDE\tDepot\tDepot", "Stock\t\tStock\tDepot", "Store\tST\t\tMagasins"},
                       "\r\n"))
    -- A new name takes the items but not the physical file.
    assert(VCreation("Stock") and add("Stock", {Code = 4}))
    equal(column("Depot", "Code"), {4})
    -- A description of the program takes a name that is free in the same way.
    for code, name in pairs {[70113] = "city", [70103] = "STOCK", [72121] = ""} do
        local file = New("FileDescription", {Name = name})
        assert(VDescribeItem(file, New("ItemDescription", {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey})))
        fails(code, VDescribeFile(file))
    end
    fails(70110, VCancelDeclaration("City"))
    assert(VCancelDeclaration("Stock") and VCancelDeclaration("Depot"))
    equal(VListFile(vLstAll | vLstSorted), "City\r\nStore")
end)

-- A C string would stop at the zero, and name the file of the text before it.
case("a name or a place of a description that holds a zero byte is refused, and makes no file", function()
    for _, property in ipairs {"Name", "PhysicalName", "Directory"} do
        local file = New("FileDescription", {Name = "T"})
        raises(72113, function() file[property] = "ok\0../../x" end)
        equal(file.Name, "T", property)
    end
    local file = New("FileDescription", {Name = "T"})
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey})))
    raises("<ok\\0x>", function() file.Name = "ok\0x" end)
    assert(VDescribeFile(file) and VCreation("T"))
    equal({VFileExist("ok"), io.open(data_path("ok.fic")) ~= nil}, {false, false})
end)

case("a declared file that bears an abbreviation of the analysis leaves it to the analysis's file", function()
    open_shop()
    WriteAnalysis("twin.rzd", {Name = "Twins", Files = {{Name = "Twin", Abbreviation = "ST",
                                                         Items = {{Name = "Sign", Type = vItemText, Size = 9}}}}})
    assert(VDeclare("Twin", "twin.rzd") and VCreation("Twin") and add("Twin", {Sign = "a"}) and add("Twin", {Sign = "b"}))
    assert(VCreation("Store") and add("Store", {Sign = "c"}))
    assert(VClose("*"))
    for _, order in ipairs {{"Twin", "ST"}, {"ST", "Twin"}} do
        equal({VNbRec(order[1]), VNbRec(order[2])}, order[1] == "ST" and {1, 2} or {2, 1}, order[1])
        assert(VClose("*"))
    end
end)

case("an external file is declared where it lies, and opens with its password in another case", function()
    describe("Vault", {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 20}},
             {Secure = true, FicCryptMethod = vCryptRC5_16})
    assert(VCreation("Vault", "SECRET") and add("Vault", {Name = "gold"}) and VClose("Vault"))
    assert(os.execute(("mkdir -p '%s' && cp '%s' '%s' '%s'"):format(data_path("kept"), data_path("vault.fic"),
                                                                     data_path("vault.ndx"), data_path("kept"))))
    fails(72113, declare_external("vault.fic", "Bad Name "))
    assert(VPass("Wrong", "secrets"))
    fails(70022, declare_external("vault.fic", "Wrong"))
    equal(VErrorPassword(), true)
    fails(70114, VReadFirst("Wrong"))
    for _, each in ipairs {{"Lower", "secret", "vault.fic"}, {"Upper", "SECRET", "kept/vault.fic"}} do
        assert(VPass(each[1], each[2]) and declare_external(each[3], each[1]))
        equal(column(each[1], "Name"), {"gold"}, each[1])
    end
    assert(add("Upper", {Name = "silver"}))
    equal({VNbRec("Lower"), VNbRec("Upper"), VNbRec("Vault")}, {1, 2, 1})
    fails(70103, declare_external("vault.fic", "Lower"))
end)

case("the location file takes the files of the opened analysis only", function()
    open_shop()
    ok(VSetREP(true))
    assert(VDeclare("Depot", "depot.rzd") and VCreation("Depot") and VCreation("City"))
    describe("Loose", {{"Id", vItemIdAuto, KeyType = vUniqueKey}})
    assert(VCreation("Loose"))
    assert(os.execute("cp shop.rep copy.REP"))
    -- A file on a server is known by its name and directory there, with the server and the database.
    local line = server.wanted() and "^City\tCity%.fic\t%./towns/\t127%.0%.0%.1:%d+\t[^\t]+$" or
                 "^City\tcity%.fic\t/[^\t]*/towns/$"
    for _, list in ipairs {VListREP(), VListREP("."), VListREP("copy.REP"), VListREP("shop.rzd"),
                           VListREP("", "CITY"), VListREP("", "", "CITY.FIC")} do
        assert(list:find(line), ("%q"):format(list))
    end
    equal({VListREP("", "Store"), VListREP("depot.rzd"), VListREP("absent.rep")}, {"", "", ""})
    -- The entries name the data files, which the list may be asked to find.
    assert(VCreation("Store") and VClose("Store") and os.remove(data_path("magasins.fic")))
    equal({VListREP("", "Store", "", 0) ~= "", VListREP("", "Store", "", 1)}, {true, ""})
    assert(VListREP("", "", "", 1):find(line))

    equal(VSetREP(false), true)
    assert(os.execute("mkdir away") and VChangeDir("City", "away") and VCreation("City"))
    equal(VListREP():find("/away/"), nil)
    assert(VCloseAnalysis())
    fails(70108, VListREP())
    assert(VListREP("shop.rep", "City"):find(line))
end)

case("a thread's copy of the context follows the same names, and keeps its own changes", function()
    open_shop()
    assert(os.execute("mkdir a b s"))
    assert(VAlias("City", "Town") and VChangeDir("Town", "a") and VSubstDir("b", "s"))
    assert(VDeclare("Depot", "depot.rzd") and VChangeDir("Depot", "b"))
    assert(VCreation("Town") and add("Town", {Code = 1}))
    local counts = Thread(function()
        assert(VCreation("Depot") and add("Depot", {Code = 5}))
        assert(VChangeDir("Town", "b") and VAlias("City", "Village") and VCreation("Village"))
        return {VNbRec("Depot"), VNbRec("Village")}
    end):join()
    equal(counts, {1, 0})
    equal({VNbRec("Town"), VNbRec("Depot")}, {1, 1})
    fails(70117, VReadFirst("Village"))
    local depot = server.wanted() and "./b/depot.fic" or "./s/depot.fic"
    equal(data_files(), {"./a/town.fic", depot, "./towns/village.fic"})
end)

return run()
