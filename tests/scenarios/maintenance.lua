-- The check of a file's indexes against its records, the statistics of its keys, and the regeneration of a file from
-- its journal.
require "support.cases"
require "support.files"
local server = require "support.server"

local function count_by_browsing(name, key)
    local seen = 0
    ok(VReadFirst(name, key))
    while not VOut(name) do seen = seen + 1; ok(VReadNext(name, key)) end
    return seen
end

case("the check finds the record that VWrite left out of the keys, and a rebuild mends it", function()
    local t = create("T", {{"Name", vItemText, Size = 10, KeyType = vDuplicatesKey}, {"N", vItemInteger4}})
    for n, name in ipairs {"pear", "apple", "pear", "fig"} do assert(add("T", {Name = name, N = n})) end
    equal(ok(VCheckIndex("T")), 0)

    assert(VReset("T"))
    t.Name, t.N = "zed", 5
    assert(VWrite("T", 5))
    equal(ok(VCheckIndex("T")), 1)
    assert(#tostring(V.Comment) > 0, "the check names what it found")
    equal(count_by_browsing("T", "Name"), 4)

    assert(VIndex("T"))
    equal(ok(VCheckIndex("T")), 0)
    equal(count_by_browsing("T", "Name"), 5)
    assert(VStatCalculate("T"))
    equal(ok(VStatNbRec("T", "Name")), count_by_browsing("T", "Name"))
    equal(ok(VStatNbDuplicates("T", "Name")), 1)
end)

-- The analysis of a file whose every item is journaled, its journal in "jnl", opened.
local function journal_analysis(method, operations, images)
    WriteAnalysis("shop.rzd", {Name = "Shop", Files = {{
        Name = "Customer", LogMethod = method or 1, JournalDirectory = images or "jnl",
        OperationJournalDirectory = operations or "ops",
        -- The analysis holds storage types: 24 is an 8-byte automatic identifier.
        Items = {{Name = "Id", Type = 24, KeyType = vUniqueKey, Journaled = true},
                 {Name = "Name", Type = vItemText, Size = 20, KeyType = vDuplicatesKey, Journaled = true},
                 {Name = "N", Type = vItemInteger4, Journaled = true}}}}})
    assert(VOpenAnalysis("shop.rzd"))
end

-- A file whose every item is journaled, created.
local function journaled(method, operations, images)
    journal_analysis(method, operations, images)
    assert(VCreation("Customer"))
end

-- An item of a journal by its English name, which a local access takes for the name that the journal's files hold.
-- An access on a server knows it by that name alone.
local held = {Source_Record_Backup_ID = "ID_Sauvegarde_Enregistrement_Original",
              Modified_Record_Backup_ID = "ID_Sauvegarde_Enregistrement_Modifié", VPost_ID = "VPosteID",
              VLogInfoMsg = "VJournalInfoMsg", Source_File_Location = "Emplacement_Fichier_Source"}
local function item(name) return server.wanted() and held[name] or name end

-- Each record of a file by its number: its state, and the values of an active one.
local function records(name, last)
    local c, found = File(name), {}
    for number = 1, last do
        local state = ok(VState(name, number))
        if state == vStateActive then
            assert(VRead(name, number))
            found[number] = {c.Id, c.Name, c.N}
        else
            found[number] = state
        end
    end
    return found
end

-- Adds, changes and deletes records at random, and answers the highest record number.
local function change_at_random(seed, steps, last)
    math.randomseed(seed)
    local c = File("Customer")
    last = last or 0
    for _ = 1, steps do
        local number = last > 0 and math.random(last) or 0
        local what = math.random(10)
        if number == 0 or what <= 4 or ok(VState("Customer", number)) ~= vStateActive then
            assert(add("Customer", {Name = ("n%03d"):format(math.random(999)), N = math.random(1000)}))
            last = math.max(last, ok(VRecNum("Customer")))
        elseif what <= 8 then
            assert(VRead("Customer", number))
            c.Name, c.N = ("m%03d"):format(math.random(999)), math.random(1000)
            assert(VModify("Customer", number))
        elseif what == 9 then
            assert(VDelete("Customer", number))
        else
            assert(VCross("Customer", number))
        end
    end
    return last
end

-- Regenerates a file from a journal of the case's data, with the arguments of the local command. A journal on a
-- server is the database's, named through the connection, and the command then takes both dates before its options,
-- and a password after them without the data directory that the local form takes beside it.
local function regenerate(journal, ...)
    if not server.wanted() then return VRegenerateFile(journal, ...) end
    local start, finish, options, password = ...
    if password then return VRegenerateFile("Srv", journal, start, finish, options, password) end
    if options then return VRegenerateFile("Srv", journal, start, finish, options) end
    return VRegenerateFile("Srv", journal, start or "", finish or "")
end

-- The regenerated copy beside the journal, under another name.
local function regenerated(last)
    assert(declare_external("jnl/customer.fic", "Copy"))
    local found = records("Copy", last)
    local names = column("Copy", "Name", "Name")
    assert(VClose("Copy") and VCancelDeclaration("Copy"))
    return found, names
end

-- Waits for the next second of the clock, and answers it as a date and time.
local function next_second()
    local now = os.date("!%Y%m%d%H%M%S")
    while os.date("!%Y%m%d%H%M%S") == now do os.execute("sleep 0.05") end
    return os.date("!%Y%m%d%H%M%S") .. "000"
end

case("a file changed at random comes back from its journal, and as it was at an earlier date", function()
    journaled()
    local early_last = change_at_random(7, 120)
    local early, early_names = records("Customer", early_last), column("Customer", "Name", "Name")
    next_second()
    local cut = next_second()
    next_second()
    local last = change_at_random(8, 60, early_last)
    local late, late_names = records("Customer", last), column("Customer", "Name", "Name")

    assert(regenerate("jnl/customerjnl.fic", "", "", 3))
    local found, names = regenerated(last)
    equal(found, late)
    equal(names, late_names)
    equal(ok(VCheckIndex("Customer")), 0)

    -- Up to the cut, which lies between the two runs of changes.
    assert(regenerate("jnl/customerjnl.fic", "", cut, 3))
    found, names = regenerated(early_last)
    equal(found, early)
    equal(names, early_names)
    -- The original is untouched, and still journaled.
    equal(records("Customer", last), late)
    assert(add("Customer", {Name = "after"}))
    assert(regenerate("jnl/customerjnl.fic", "", "", 3))
    equal(select(2, regenerated(last + 1))[1], "after")
end)

case("a regeneration creates, replays or does nothing by its options, and refuses what is no journal", function()
    journaled()
    for _, name in ipairs {"b", "a", "c"} do assert(add("Customer", {Name = name})) end
    assert(VRead("Customer", 2) and VDelete("Customer", 2))
    local journal = "jnl/customerjnl.fic"

    -- No options: nothing is made.
    assert(regenerate(journal))
    assert(regenerate(journal, "", ""))
    equal(io.open(data_path("jnl/customer.fic")), nil)
    -- Creating alone leaves an empty file; replaying into it then fills it.
    assert(regenerate(journal, "", "", 1))
    assert(declare_external("jnl/customer.fic", "Copy"))
    equal(ok(VNbRec("Copy")), 0)
    assert(VClose("Copy") and VCancelDeclaration("Copy"))
    assert(regenerate(journal, "", "", 2))
    equal(select(2, regenerated(3)), {"b", "c"})
    -- Replaying again over the existing file leaves it the same.
    assert(regenerate(journal, "", "", 2))
    equal(regenerated(3), {{1, "b", 0}, vStateDel, {3, "c", 0}})

    fails(72302, regenerate(journal, "", "", 4))
    fails(72351, regenerate(journal, "not a date", "", 3))
    fails(71104, regenerate("ops/journaloperation.fic", "", "", 3))
end)

case("a protected journal without its password is refused before the data file is made or emptied", function()
    journal_analysis()
    assert(VCreation("Customer", "secret"))
    for _, name in ipairs {"a", "b"} do assert(add("Customer", {Name = name})) end
    assert(VClose("Customer"))
    local journal, copy = "jnl/customerjnl.fic", data_path("jnl/customer.fic")
    assert(regenerate(journal, "", "", 3, "secret", ""))
    local made = read_file(copy)
    for _, password in ipairs {"", "wrong"} do
        for _, options in ipairs {1, 2, 3} do
            fails(70022, regenerate(journal, "", "", options, password, ""))
            equal(VErrorPassword(), true)
            equal(read_file(copy) == made, true, ("password <%s>, options %d"):format(password, options))
        end
    end
    -- Nor is a missing one made.
    os.remove(copy)
    fails(70022, regenerate(journal, "", "", 2, "wrong", ""))
    equal(VErrorPassword(), true)
    equal(read_file(copy), nil)
    assert(regenerate(journal, "", "", 2, "secret", ""))
    equal(read_file(copy) ~= nil, true)
end)

-- Removes the files of a set of the case's data.
local function remove_set(name)
    for _, extension in ipairs {".fic", ".ndx", ".mmo", ".ftx"} do os.remove(data_path(name .. extension)) end
end

case("a file made again from its journal goes on being journaled into it, made anew or because it was missing", function()
    journaled(1, "", "")
    assert(add("Customer", {Name = "a"}))
    local names = {"a"}
    for _, step in ipairs {{"b", 3}, {"c", 2}} do
        local added, options = step[1], step[2]
        assert(VClose("Customer"))
        remove_set("customer")
        assert(regenerate("customerjnl.fic", "", "", options))
        equal(column("Customer", "Name", "Name"), names, options)
        names[#names + 1] = added
        assert(add("Customer", {Name = added}))
    end
    assert(VClose("Customer"))
    remove_set("customer")
    assert(regenerate("customerjnl.fic", "", "", 3))
    equal(column("Customer", "Name", "Name"), names)
end)

case("a journal is not replayed into another data file of the same structure", function()
    journaled(1, "", "")
    assert(add("Customer", {Name = "a"}))
    assert(VClose("Customer"))
    -- Another set made from the same analysis, with a record of its own, and the first set's journal put beside it.
    assert(os.execute(("mkdir '%s'"):format(data_path("other"))))
    assert(VAssign("Customer", "other"))
    assert(VCreation("Customer") and add("Customer", {Name = "z"}) and VClose("Customer"))
    for _, extension in ipairs {".fic", ".ndx"} do
        local name = "customerjnl" .. extension
        assert(os.execute(("cp '%s' '%s'"):format(data_path(name), data_path("other/" .. name))))
    end
    fails(71109, regenerate("other/customerjnl.fic", "", "", 2))
    equal(column("Customer", "Name", "Name"), {"z"})
end)

case("a journal or a regenerated file that would lie outside a server's database is refused there", function()
    local outside = io.popen("mktemp -d"):read("l")
    local function outside_files() return io.popen("ls -A '" .. outside .. "'"):read("a") end
    -- A folder of the case's data that leads out through a link.
    assert(os.execute(("ln -s '%s' '%s'"):format(outside, data_path("away"))))
    for _, place in ipairs {outside, "away"} do
        journal_analysis(1, place, place)
        if server.wanted() then
            fails(72113, VCreation("Customer"))
            equal(outside_files(), "", place)
        else
            -- A program's own journal goes wherever its description names it.
            assert(VCreation("Customer") and add("Customer", {Name = "a"}))
            assert(io.open(outside .. "/customerjnl.fic"), place)
            assert(VClose("Customer") and os.execute("rm -f '" .. outside .. "'/*"))
        end
        assert(VCloseAnalysis())
    end

    -- The regenerated set is named from the journal: a link in the place of one of its files leads out as well.
    journaled()
    assert(add("Customer", {Name = "a"}))
    -- A link to a file that is not there yet would make it where it points; one to a file would write over it.
    for _, link in ipairs {{".fic", nil}, {".ndx", "kept"}} do
        local extension, held = link[1], link[2]
        local target = outside .. "/target" .. extension
        if held then write_file(target, held) end
        assert(os.execute(("ln -s '%s' '%s'"):format(target, data_path("jnl/customer" .. extension))))
        if server.wanted() then
            fails(72113, regenerate("jnl/customerjnl.fic", "", "", 3))
            equal(read_file(target), held)
        end
        os.remove(data_path("jnl/customer" .. extension))
    end
    assert(regenerate("jnl/customerjnl.fic", "", "", 3))
    equal(select(2, regenerated(1)), {"a"})
    os.execute("rm -rf '" .. outside .. "'")
end)

case("a modification journals the record before and after, and one operation that names both", function()
    journaled()
    assert(add("Customer", {Name = "a"}))
    assert(VRead("Customer", 1))
    File("Customer").Name = "b"
    assert(VModify("Customer", 1))
    assert(VRead("Customer", 1) and VDelete("Customer", 1))
    assert(declare_external("jnl/customerjnl.fic", "Images"))
    equal(column("Images", "ID_FonctionKL"), {0, 5, 16, 21})
    equal(column("Images", "Name"), {"a", "a", "b", "b"})
    assert(declare_external("ops/journaloperation.fic", "Operations"))
    -- The opening, the addition, the modification and the deletion.
    equal(column("Operations", "ID_FonctionKL"), {2, 0, 16, 21})
    equal(column("Operations", item("Source_Record_Backup_ID")), {0, 0, 2, 4})
    equal(column("Operations", item("Modified_Record_Backup_ID")), {0, 1, 3, 0})

    -- The station and the comment that the program gives go with each entry, cut to their items.
    assert(VPost("desk 12") and VLogInfo("a comment longer than its item"))
    assert(add("Customer", {Name = "c"}))
    equal(column("Operations", item("VPost_ID"))[5], "desk 12")
    equal(column("Operations", item("VLogInfoMsg"))[5], "a comment lo")
    equal(column("Images", item("VLogInfoMsg"))[5], "a comment lo")
end)

case("a write past the end of a journaled file is journaled as a modification, and regenerated", function()
    journaled()
    for _, name in ipairs {"a", "b"} do assert(add("Customer", {Name = name, N = 1})) end
    assert(VReset("Customer"))
    fill("Customer", {Name = "far", N = 4})
    assert(VWrite("Customer", 4))
    local written = records("Customer", 4)
    equal({written[3], written[4][2], written[4][3]}, {vStateDel, "far", 4})
    -- The place as it was (it held no record), then the record written.
    assert(declare_external("jnl/customerjnl.fic", "Images"))
    equal(column("Images", "ID_FonctionKL"), {0, 0, 5, 3})
    equal(column("Images", "Numero_Enregistrement"), {1, 2, 4, 4})
    assert(VClose("Images") and VCancelDeclaration("Images"))
    assert(regenerate("jnl/customerjnl.fic", "", "", 3))
    equal(regenerated(4), written)
end)

case("a journal of every command keeps one image of a record that is only read, and one of each emptying", function()
    journaled(2)
    for _, name in ipairs {"a", "b", "c"} do assert(add("Customer", {Name = name})) end
    for _ = 1, 2 do assert(VRead("Customer", 2)) end
    assert(VDeleteAll("Customer"))
    assert(add("Customer", {Name = "d"}))
    assert(declare_external("ops/journaloperation.fic", "Operations"))
    -- After the opening and the additions, the two reads name the image of the addition of record 2; the emptying
    -- saves one of its own.
    local codes, originals = column("Operations", "ID_FonctionKL"), column("Operations", item("Source_Record_Backup_ID"))
    equal({codes[5], codes[6], originals[5], originals[6]}, {5, 5, 2, 2})
    equal({codes[7], originals[7]}, {326, 4})

end)

for _, method in ipairs {1, 2} do
    case("an emptying is journaled and replayed, each one, with journal method " .. method, function()
        journaled(method)
        for _, name in ipairs {"a", "b", "c", "d", "e"} do
            -- Each emptying comes first after an opening, so that no record is current.
            if name == "a" or name == "d" then assert(VClose("Customer") and VDeleteAll("Customer")) end
            assert(add("Customer", {Name = name}))
        end
        local last = ok(VNbRec("Customer", vStateAll))
        assert(regenerate("jnl/customerjnl.fic", "", "", 3))
        equal({regenerated(last)}, {records("Customer", last), {"d", "e"}})
    end)
end

case("a data file in another place gets a journal number of its own", function()
    -- The folder of the case's data files, on the disk or in the server's database.
    local here = server.wanted() and data_path(""):gsub("/$", "") or io.popen("pwd"):read("l")
    journaled(1, here .. "/ops")
    assert(add("Customer", {Name = "a"}))
    assert(VClose("Customer"))
    os.execute(("cd '%s' && mkdir moved && cp customer.fic customer.ndx moved/"):format(here))
    assert(VAssign("Customer", "moved"))
    assert(add("Customer", {Name = "b"}))
    assert(VClose("Customer"))
    assert(VAssign("Customer", "."))
    assert(add("Customer", {Name = "c"}))

    assert(declare_external("ops/journalidentification.fic", "Identifications"))
    local locations = column("Identifications", item("Source_File_Location"))
    equal(#locations, 2)
    assert(locations[1]:find(here .. "/customer.fic", 1, true) and locations[2]:find("/moved/customer.fic", 1, true))
    equal(column("Identifications", "GUID_Fichier_Source")[1], column("Identifications", "GUID_Fichier_Source")[2])
    assert(declare_external("ops/journaloperation.fic", "Operations"))
    -- The creation and the first addition, the addition in the other place, and the addition back here.
    equal(column("Operations", "ID_FichierJNL"), {1, 1, 2, 1})
end)

for _, place in ipairs {{"", "."}, {"<MAIN_VX_DIR>/kept", "kept"}, {"deep/er", "deep/er"}} do
    case("a journal described in <" .. place[1] .. "> lies in " .. place[2], function()
        journaled(1, place[1], place[1])
        assert(add("Customer", {Name = "a"}))
        for _, name in ipairs {"customerjnl.fic", "journaloperation.fic", "journalidentification.fic"} do
            assert(io.open(data_path(place[2] .. "/" .. name)), name)
        end
    end)
end

case("without images the journal keeps only operations, and without operations only images", function()
    journaled(1 + 4)
    assert(add("Customer", {Name = "b"}))
    equal(io.open(data_path("jnl/customerjnl.fic")), nil)
    assert(declare_external("ops/journaloperation.fic", "Operations"))
    -- The creation of the file, then the addition, neither with an image.
    equal(column("Operations", "ID_FonctionKL"), {2, 0})
    equal(column("Operations", item("Source_Record_Backup_ID")), {0, 0})
    equal(column("Operations", item("Modified_Record_Backup_ID")), {0, 0})
    equal(ok(VHistoryModification("Customer", 1, "Name")), "")
end)

case("without operations the journal keeps only images", function()
    journaled(1 + 8)
    assert(add("Customer", {Name = "a"}))
    equal(io.open(data_path("ops/journaloperation.fic")), nil)
    equal(io.open(data_path("ops/journalidentification.fic")), nil)
    assert(declare_external("jnl/customerjnl.fic", "Images"))
    equal(column("Images", "Name"), {"a"})
end)

-- The lines of a record's history: per line, its fields.
local function history(...)
    local lines = {}
    for line in (ok(VHistoryModification(...)) .. "\n"):gmatch("(.-)\n") do
        local fields = {}
        for field in (line .. "|"):gmatch("(.-)|") do fields[#fields + 1] = field end
        lines[#lines + 1] = fields
    end
    return lines
end

-- The values and states of the listed items, and the command, of each line.
local function changes(lines, listed)
    local found = {}
    for i, fields in ipairs(lines) do
        local row = {}
        for n = 1, 2 * listed do row[n] = fields[n] end
        row[#row + 1] = fields[#fields]
        found[i] = row
    end
    return found
end

case("the history of a record gives its changes newest first, as many as asked", function()
    journaled()
    local c = File("Customer")
    local function change(number, values)
        os.execute("sleep 0.01")
        assert(VRead("Customer", number))
        for item, value in pairs(values) do c[item] = value end
        assert(VModify("Customer", number))
    end
    assert(add("Customer", {Name = "a", N = 1}))
    os.execute("sleep 0.01")
    assert(add("Customer", {Name = "o'k", N = 7}))
    change(1, {Name = "b"})
    change(1, {N = 2})
    change(2, {N = 8})

    -- Only the changes of the listed items count; the creation closes the history.
    equal(changes(history("Customer", 1, "Name", 0, "|", "\n"), 1), {{"b", "D", "16"}, {"a", "D", "0"}})
    equal(changes(history("Customer", 1, "Name", 1, "|", "\n"), 1), {{"b", "D", "16"}})
    equal(changes(history("Customer", 1, "Name,N", 0, "|", "\n"), 2),
          {{"b", "D", "2", "D", "16"}, {"b", "D", "1", "D", "16"}, {"a", "D", "1", "D", "0"}})
    local line = history("Customer", 1, "Name", 1, "|", "\n")[1]
    equal(#line, 2 + 8, "the listed item, its state, then the time, the station, an empty field and the rest")
    equal(line[5], "")

    -- A text value is quoted whole, whatever it holds.
    equal(changes(history("Customer", "Name", "o'k", "N", 0, "|", "\n"), 1), {{"8", "D", "16"}, {"7", "D", "0"}})
    equal(history("Customer", "Name", "x' OR '1'='1", "N", 0, "|", "\n"), {{""}})
end)

case("the history goes on into the dated copies of the backup file, the newest name first", function()
    journaled()
    local c = File("Customer")
    assert(add("Customer", {Name = "a", N = 1}))
    for _, name in ipairs {"b", "c"} do
        os.execute("sleep 0.01")
        assert(VRead("Customer", 1))
        c.Name = name
        assert(VModify("Customer", 1))
        -- What an upgrade leaves beside the file: the images so far, under the date of the copy.
        local stamp = name == "b" and "20260101_000000" or "20260202_000000"
        for _, extension in ipairs {".fic", ".ndx", ".mmo"} do
            local from = io.open(data_path("jnl/customerjnl" .. extension), "rb")
            if from then
                local to = assert(io.open(data_path("customerjnl_" .. stamp .. extension), "wb"))
                to:write(from:read("a"))
                to:close(); from:close()
            end
        end
        assert(VLogRecreate("Customer", 4))
    end
    os.execute("sleep 0.01")
    assert(VRead("Customer", 1))
    c.Name = "d"
    assert(VModify("Customer", 1))
    equal(changes(history("Customer", 1, "Name", 0, "|", "\n"), 1),
          {{"d", "D", "16"}, {"c", "D", "16"}, {"b", "D", "16"}, {"a", "D", "0"}})
    equal(changes(history("Customer", 1, "Name", 2, "|", "\n"), 1), {{"d", "D", "16"}, {"c", "D", "16"}})
end)

return run()
