-- Opening, naming, copying and mending file sets.
require "support.cases"
require "support.files"
local server = require "support.server"

local items = {{"Id", vItemIdAuto, KeyType = vUniqueKey}, {"Name", vItemText, Size = 20, KeyType = vDuplicatesKey},
               {"Note", vItemTextMemo}}

local function create_people(properties)
    describe("People", items, properties)
    assert(VCreation("People", properties and "secret" or ""))
    for _, name in ipairs {"Maud", "Amir", "Zoé"} do assert(add("People", {Name = name, Note = name .. "'s note"})) end
end

case("a deleted or damaged index is rebuilt at the next use", function()
    create_people()
    local fic, ndx = "'" .. data_path("people.fic") .. "'", "'" .. data_path("people.ndx") .. "'"
    -- The last two are the progress of a rebuild that its process left unfinished, the second killed before the new
    -- index had its header.
    local abandoned = "printf '\\045' | dd of=" .. fic .. " bs=1 seek=130 conv=notrunc status=none"
    for _, damage in ipairs {"rm " .. ndx, "dd if=/dev/zero of=" .. ndx .. " bs=300 count=1 conv=notrunc status=none",
                             abandoned, abandoned .. " && : > " .. ndx} do
        assert(VClose("People") and os.execute(damage))
        equal(column("People", "Name", "Name"), {"Amir", "Maud", "Zoé"})
    end
    equal(VIndexingInProgress("People"), 0)
    local file <close> = assert(io.open(data_path("people.fic"), "rb"))
    equal(file:seek("set", 130) and file:read(1), "\0")
end)

-- Asked whether a rebuild runs, the engine tells of one left unfinished as any command that meets it does, and its
-- automatic rebuild mends it within the limit.
case("a rebuild left unfinished is told to the question whether one runs, and rebuilt within the limit", function()
    create_people()
    local path = data_path("people.fic")
    for _, gauge in ipairs {false, true} do
        local function asked() if gauge then return VIndexingInProgress("People", Window(1)) end
                               return VIndexingInProgress("People") end
        assert(VClose("People"))
        local bytes = read_file(path)
        local left = bytes:sub(1, 130) .. "\037" .. bytes:sub(132)
        write_file(path, left)
        V.AutoIndexingLimit = 0
        fails(70314, asked())
        equal(read_file(path) == left, true, "the data file as it was")
        V.AutoIndexingLimit = 100000
        equal(ok(asked()), 0)
        equal(read_file(path):byte(131), 0)
    end
    equal(column("People", "Name", "Name"), {"Amir", "Maud", "Zoé"})
end)

case("a data file that lost its end is refused until a rebuild keeps the whole records and says what was lost",
     function()
    create_people()
    local path = data_path("people.fic")
    local function size() assert(VClose("People")); return #read_file(path) end
    assert(add("People", {Name = "Lea", Note = "Lea's note"}))
    local before = size()
    assert(add("People", {Name = "Bob", Note = "Bob's note"}))
    local place = size() - before
    -- The cut goes through the place of Bob, and loses Bob and Kim.
    assert(add("People", {Name = "Kim", Note = "Kim's note"}))
    write_file(path, read_file(path):sub(1, size() - place - place // 2))

    fails(70414, VReadFirst("People", "Name"))
    fails(70414, VReadFirst("People"))
    fails(70414, VAdd("People"))
    fails(70414, VCheckIndex("People"))
    local message = fails(70415, VIndex("People"))
    assert(message:find("Records 5 to 6", 1, true), message)
    equal(column("People", "Name", "Name"), {"Amir", "Lea", "Maud", "Zoé"})
    equal(column("People", "Note", "Id"), {"Maud's note", "Amir's note", "Zoé's note", "Lea's note"})
    -- The loss stays known to the check, whatever is rebuilt later.
    for _ = 1, 2 do
        equal(ok(VCheckIndex("People")), 1)
        assert(tostring(V.Comment):find("Records 5 to 6", 1, true), V.Comment)
        assert(VIndex("People"))
    end
    assert(add("People", {Name = "Eve"}))
    equal(column("People", "Name", "Name"), {"Amir", "Eve", "Lea", "Maud", "Zoé"})
end)

case("a record whose place was damaged on the disk is refused where it is read, until a rebuild gives it up", function()
    local path = data_path("people.fic")
    describe("People", items)
    for _, damage in ipairs {{"a flipped byte", "Amjr"}, {"zeroed bytes", ("\0"):rep(16)}} do
        assert(VCreation("People"))
        for _, name in ipairs {"Maud", "Amir", "Zoé"} do assert(add("People", {Name = name, Note = name .. "'s note"})) end
        assert(VClose("People"))
        local bytes = read_file(path)
        local at = assert(bytes:find("Amir", 1, true))
        write_file(path, bytes:sub(1, at - 1) .. damage[2] .. bytes:sub(at + #damage[2]))

        -- A server reads records by pages: there the page that holds the damaged one fails as a whole.
        if server.wanted() then
            fails(70404, VReadFirst("People", "Id"))
        else
            equal(ok(VReadFirst("People", "Id")) and File("People").Name, "Maud", damage[1])
            fails(70404, VReadNext("People", "Id"))
        end
        fails(70404, VReadSeekFirst("People", "Name", "Amir"))
        local message = fails(70416, VIndex("People"))
        assert(message:find("the first of them record 2", 1, true), message)
        equal(column("People", "Name", "Name"), {"Maud", "Zoé"})
        equal(ok(VCheckIndex("People")), 1)
        assert(tostring(V.Comment):find("the first of them record 2", 1, true), V.Comment)
        assert(VClose("People"))
    end
end)

case("a command that rebuilds a lost index over a damaged place fails with what it gave up", function()
    create_people()
    assert(VClose("People"))
    local path = data_path("people.fic")
    local bytes = read_file(path)
    local at = assert(bytes:find("Amir", 1, true))
    write_file(path, bytes:sub(1, at - 1) .. "Amjr" .. bytes:sub(at + 4))
    assert(os.execute("rm '" .. data_path("people.ndx") .. "'"))

    -- The rebuild stands without the record: the command that made it is the one that can say so.
    local message = fails(70416, VReadFirst("People", "Name"))
    assert(message:find("the first of them record 2", 1, true), message)
    equal(column("People", "Name", "Name"), {"Maud", "Zoé"})
    equal(ok(VCheckIndex("People")), 1)
    assert(tostring(V.Comment):find("the first of them record 2", 1, true), V.Comment)
end)

case("reindexing keeps records and memos, and compacting drops the deleted", function()
    create_people()
    assert(VDelete("People", 1))
    for _, mode in ipairs {vNdxNormal, vNdxCompact} do
        assert(VIndex("People", mode))
        equal(column("People", "Note", "Name"), {"Amir's note", "Zoé's note"})
        equal(VNbRec("People", vStateDel), mode == vNdxNormal and 1 or 0)
    end
end)

case("a memo file of another set is refused, unless a rebuild that checks the memos takes it over", function()
    local items = {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}, {Name = "Note", Type = vItemTextMemo}}
    WriteAnalysis("two.rzd", {Name = "Two", GUID = ("0123456789ABCDEF"):rep(2),
                              Files = {{Name = "A", GUID = ("A"):rep(32), Items = items},
                                       {Name = "B", GUID = ("B"):rep(32), Items = items}}})
    assert(VOpenAnalysis("two.rzd"))
    -- The memos of the two files differ in length, so that only the first ones begin at the same place.
    for name, length in pairs {A = function(n) return 300 * n end, B = function(n) return 700 * (5 - n) end} do
        assert(VCreation(name))
        for n = 1, 4 do assert(add(name, {Code = n, Note = (name .. n):rep(length(n))})) end
        assert(VClose(name))
    end
    assert(os.execute(("cp '%s' '%s'"):format(data_path("b.mmo"), data_path("a.mmo"))))
    fails(72103, VIndex("A"))
    -- The memo check keeps only the memos that belong to the record of the same number.
    assert(VIndex("A", vNdxNormal + 0x40))
    equal(column("A", "Note", "Code"), {("B1"):rep(2800), "", "", ""})
    equal(VCheckIndex("A"), 0)
    assert(add("A", {Code = 5, Note = "new"}))
    equal(column("A", "Note", "Code")[5], "new")
end)

-- Copies one file of the case's data over another.
local function copy(from, to) assert(os.execute(("cp '%s' '%s'"):format(data_path(from), data_path(to)))) end

-- Two sets of the same description, as a program describes them: no identifier ties a set's files together.
local function create_people_and_others()
    create_people()
    describe("Others", items)
    assert(VCreation("Others") and add("Others", {Name = "Olga", Note = "Olga's note"}))
    assert(VClose("*"))
    for _, extension in ipairs {".ndx", ".mmo"} do copy("people" .. extension, "older" .. extension) end
    -- Changes after the copies: a record added, one deleted and a note changed.
    assert(add("People", {Name = "Bea", Note = "Bea's note"}) and VDelete("People", 1))
    assert(VReadSeekFirst("People", "Name", "Amir"))
    File("People").Note = "Amir's new note"
    assert(VModify("People") and VClose("*"))
end

case("an older index, or one of another set, is rebuilt before it is read", function()
    create_people_and_others()
    for _, from in ipairs {"older.ndx", "others.ndx"} do
        copy(from, "people.ndx")
        equal(column("People", "Name", "Name"), {"Amir", "Bea", "Zoé"}, from)
        equal(ok(VCheckIndex("People")), 0, from)
        assert(VClose("*"))
    end
end)

-- The opening finds these before the check reads a node: that is the check's finding all the same.
case("the check of an older, another set's, cut or flipped index answers 1 with the damage, and leaves it", function()
    create_people_and_others()
    local sound = read_file(data_path("people.ndx"))
    local function flipped(bytes)
        for at = 4096 + 40, #bytes - 1, 4096 do
            bytes = bytes:sub(1, at) .. string.char(bytes:byte(at + 1) ~ 0x44) .. bytes:sub(at + 2)
        end
        return bytes
    end
    for _, row in ipairs {{"older", read_file(data_path("older.ndx"))}, {"others", read_file(data_path("others.ndx"))},
                          {"cut", sound:sub(1, 900)}, {"flipped", flipped(sound)}} do
        local damage, bytes = row[1], row[2]
        write_file(data_path("people.ndx"), bytes)
        -- Described again, the file is new to the program: on a server, making it current opens it there.
        assert(VCancelDeclaration("People"))
        describe("People", items)
        V.Comment = ""
        equal(ok(VCheckIndex("People")), 1, damage)
        assert(#tostring(V.Comment) > 0, damage .. ": the check names what it found")
        equal(read_file(data_path("people.ndx")) == bytes, true, damage .. ": the index as it was")
        assert(VIndex("People"))
        equal({ok(VCheckIndex("People")), column("People", "Name", "Name")}, {0, {"Amir", "Bea", "Zoé"}}, damage)
        assert(VClose("*"))
    end
end)

case("a file of another kind in the data file's place is refused as no data file", function()
    create_people()
    assert(VClose("People"))
    write_file(data_path("people.fic"), read_file(data_path("people.mmo")))
    fails(70410, VOpen("People"))
end)

case("an older memo file, or one of another set, is refused until a rebuild that checks the memos takes it over",
     function()
    create_people_and_others()
    for _, from in ipairs {"older.mmo", "others.mmo"} do
        copy(from, "people.mmo")
        fails(72103, VReadFirst("People", "Name"))
        fails(72103, VIndex("People"))
        assert(VClose("*"))
    end
    -- The memo check keeps the memos that are still their records' own.
    copy("older.mmo", "people.mmo")
    assert(VIndex("People", vNdxNormal + 0x40))
    equal(column("People", "Note", "Name"), {"", "", "Zoé's note"})
    equal(ok(VCheckIndex("People")), 0)
    assert(VClose("People"))
    equal(column("People", "Name", "Name"), {"Amir", "Bea", "Zoé"})
end)

case("a memo lost with a part of its file is reported, not read as empty", function()
    -- Memos of 300 bytes lie in blocks of 384 from byte 768: the 21st begins in the third page of 4 KB.
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}})
    for n = 1, 24 do assert(add("T", {N = n, Note = ("%03d"):format(n):rep(100)})) end
    assert(VClose("T"))
    local extensions = {".fic", ".ndx", ".mmo"}
    for _, extension in ipairs(extensions) do copy("t" .. extension, "whole" .. extension) end
    for _, damage in ipairs {"truncate -s 8192 %s", "dd if=/dev/zero of=%s bs=4096 seek=2 count=1 conv=notrunc status=none"} do
        for _, extension in ipairs(extensions) do copy("whole" .. extension, "t" .. extension) end
        assert(os.execute(damage:format("'" .. data_path("t.mmo") .. "'")))
        assert(VReadSeekFirst("T", "N", 1))
        equal(t.Note, ("001"):rep(100), damage)
        assert(VReadSeekFirst("T", "N", 21))
        fails(71401, VInfoMemo("T", "Note"))
        raises(71401, function() return t.Note end)
        -- A writer takes none of the lost room for a new memo.
        assert(add("T", {N = 25, Note = "new"}))
        assert(VReadSeekFirst("T", "N", 21))
        raises(71401, function() return t.Note end)
        assert(VReadSeekFirst("T", "N", 25))
        equal(t.Note, "new")
        assert(VClose("T"))
    end
end)

case("an enciphered file needs its password", function()
    create_people {Secure = true, FicCryptMethod = vCryptRC5_16, NdxCryptMethod = vCryptRC5_16,
                   MmoCryptMethod = vCryptRC5_16}
    assert(VClose("People"))
    equal(select(3, os.execute(("grep -qi Maud '%s' '%s' '%s'"):format(data_path("people.fic"), data_path("people.ndx"),
                                                                         data_path("people.mmo")))), 1)
    fails(70022, VOpen("People", "guess"))
    assert(VOpen("People", "secret"))
    equal(column("People", "Note", "Id")[1], "Maud's note")
end)

case("a protected file that another context has open still needs its password", function()
    WriteAnalysis("vault.rzd", {Name = "Vault", Files = {{Name = "Vault", Items = {
        {Name = "N", Type = vItemInteger4, KeyType = vUniqueKey}}}}})
    assert(VOpenAnalysis("vault.rzd"))
    assert(VCreation("Vault", "secret") and add("Vault", {N = 1}) and add("Vault", {N = 2}))
    local function outcome(done, _, code) return done and "done" or code end
    local function records(name)
        local n, _, code = VNbRec(name)
        return n >= 0 and n or code
    end
    local function count(name) return outcome(VReadFirst(name, "N")) == "done" and records(name) or VErrorPassword() end
    -- Each road runs in a context of its own while the set stays open here with its password: only a context that
    -- gives the password itself gets in, by an explicit opening or by the first use of the file.
    local roads = {
        {"wrong", function() return outcome(VOpen("Vault", "wrong")), outcome(VReadFirst("Vault", "N")) end,
         {70022, 70022}},
        {"empty", function() return outcome(VOpen("Vault", "")), outcome(VReadFirst("Vault", "N")) end,
         {70022, 70022}},
        {"first use", function() return outcome(VReadFirst("Vault", "N")), records("Vault") end,
         {70022, 70022}},
        {"query", function() return outcome(VExecuteSQLQuery("Q", "SELECT N FROM Vault")) end, {70022}},
        {"view", function() return outcome(VCreateView("V", "Vault")) end, {70022}},
        {"alias", function()
            assert(VAlias("Vault", "Other") and VChangeName("Other", "Vault"))
            return outcome(VReadFirst("Other", "N"))
        end, {70022}},
        {"opened", function()
            local opened = outcome(VOpen("Vault", "secret"))
            return opened, count("Vault"), outcome(VCreateView("V", "Vault")) == "done" and count("V"),
                   outcome(VExecuteSQLQuery("Q", "SELECT N FROM Vault")) == "done" and records("Q")
        end, {"done", 2, 2, 2}},
        {"given", function()
            assert(VPass("Vault", "secret"))
            local first = count("Vault")
            assert(VAlias("Vault", "Other") and VChangeName("Other", "Vault"))
            return first, count("Other")
        end, {2, 2}},
        {"thread", function()
            assert(VOpen("Vault", "secret"))
            return Thread(function() return count("Vault") end):join()
        end, {2}},
        {"reopened", function()
            assert(VOpen("Vault", "secret") and VClose("Vault"))
            return outcome(VOpen("Vault", "secret")), count("Vault")
        end, {"done", 2}},
    }
    for _, road in ipairs(roads) do
        local other, got = NewContext(), nil
        other:run(function()
            assert(VOpenAnalysis("vault.rzd"))
            got = {road[2]()}
        end)
        other:close()
        equal(got, road[3], road[1])
    end
    equal(VNbRec("Vault"), 2)
end)

case("a file that is not open gives the identifications kept in its data file", function()
    local analysis, file = ("0123456789ABCDEF"):rep(2), ("11111111AAAAAAAA"):rep(2)
    WriteAnalysis("shop.rzd", {Name = "Shop", GUID = analysis, Files = {
        {Name = "T", GUID = file, Items = {{Name = "N", Type = vItemInteger4, KeyType = vUniqueKey}}}}})
    assert(VOpenAnalysis("shop.rzd"))
    assert(VCreation("T") and add("T", {N = 1}) and VClose("T"))
    local t = Properties("T")
    equal({t.GUIDAnalysis, t.GUIDFile}, {analysis, file})
end)

case("whether a file needs a password is told without changing the current file, or is an error", function()
    create_people {Secure = true}
    assert(VClose("People"))
    create("Plain", {{"Code", vItemInteger4, KeyType = vUniqueKey}})
    assert(add("Plain", {Code = 9}))
    if server.wanted() then
        -- The stand-in server does not read the property for a client: that is no answer that the file has none.
        local answered, protected, _, code = Context.bGetPasswordProtected("People")
        equal({answered, protected, code}, {false, 0, 73234})
    else
        equal({Context.bGetPasswordProtected("People")}, {true, 1})
        equal({Context.bGetPasswordProtected("Plain")}, {true, 0})
    end
    ok(VReadFirst("", "Code"))
    equal(File("Plain").Code, 9)
end)

case("aliases, names, directories and declarations lead to the right files", function()
    create_people()
    assert(os.execute("mkdir other"))
    assert(VAlias("People", "Archive") and VChangeDir("Archive", "other") and VChangeName("Archive", "Old"))
    assert(VCreation("Archive") and add("Archive", {Name = "Ines"}))
    assert(VFileExist("Archive") and io.open(data_path("other/old.fic")))
    equal({VNbRec("People"), VNbRec("Archive")}, {3, 1})
    assert(VCancelAlias("Archive"))
    assert(declare_external("other/old.fic", "Found"))
    equal(column("Found", "Name", "Name"), {"Ines"})
    equal(VListItem("Found"), "Id\r\nName\r\nNote")
    equal({Properties("Found").NbItem, Properties("Found.Name").Size}, {3, 20})
    assert(VCancelDeclaration("Found"))
    fails(70114, VReadFirst("Found"))
end)

case("substitutions, assignments and copies into a new file set", function()
    create_people()
    assert(os.execute("mkdir sub other"))
    -- The names of the new set are in lower case and without accents, as those of every created file.
    -- The new set is a local one, also from a file on a server.
    assert(VToFile("People", "Copié.FIC") and io.open("copie.fic") and io.open("copie.mmo"))
    fails(72343, VToFile("People", "copie"))
    assert(VDeclareExternal("copie.fic", "Copy"))
    equal(column("Copy", "Note", "Name"), {"Amir's note", "Maud's note", "Zoé's note"})
    equal(ok(VCheckIndex("Copy")), 0)

    assert(VClose("*") and VSubstName("People", "renamed") and VSubstDir(".", "sub"))
    -- A substitution of directories is the context's own: the server places its files by their directories alone.
    assert(VCreation("People") and io.open(data_path(server.wanted() and "renamed.fic" or "sub/renamed.fic")))
    assert(VSubstDir("*", "."))
    assert(VAssign("People", "other") and VCreation("People") and io.open(data_path("other/renamed.fic")))
    assert(VAssign("People", "nowhere"))
    -- The server makes the folders of a database that its files need.
    if not server.wanted() then fails(70052, VCreation("People")) end
end)

for _, service in ipairs {true, false} do
    configured {ProjectService = service}
    case("an analysis describes files and links, " .. (service and "from the machine" or "from its path"), function()
        WriteAnalysis("shop.rzd", {
            Name = "Shop", Password = "open",
            Files = {{Name = "City", Items = {{Name = "Code", Type = vItemInteger4, KeyType = vUniqueKey}}},
                     {Name = "Shop", Items = {{Name = "City", Type = vItemInteger4, KeyType = vDuplicatesKey},
                                              {Name = "Sign", Type = vItemText, Size = 9, DefaultValue = "none"}}}},
            Links = {{Name = "In", SourceFile = "City", SourceKey = "Code", LinkedFile = "Shop", LinkedKey = "City"}},
        })
        -- A refused opening is a warning, whichever road read the file.
        equal(select(2, fails(71038, VOpenAnalysis("shop.rzd", "shut"))), 2)
        write_file("torn.rzd", read_file("shop.rzd"):sub(1, 40))
        equal(select(2, fails(70105, VOpenAnalysis("torn.rzd"))), 2)
        assert(VOpenAnalysis("shop.rzd", "open"))
        equal(VListFile(), "City\r\nShop")
        assert(VCreationIfNotFound("*"))
        fails(70015, add("Shop", {City = 69}))
        assert(add("City", {Code = 69}) and add("Shop", {City = 69}))
        equal(column("Shop", "Sign"), {"none"})
    end)
end

return run()
