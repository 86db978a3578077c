-- Memo items: their values, their information, attached files, and their keys through every kind of change.
require "support.cases"
require "support.files"

local function bytes_of(file)
    local handle = assert(io.open(file, "rb"))
    local content = handle:read("a")
    handle:close()
    return content
end

case("a memo's value and information follow what the program gives it", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo},
                           {"Blob", vItemBinaryMemo}})
    assert(add("T", {N = 1, Note = "0123456789", Blob = 5}))
    assert(add("T", {N = 2, Note = "kept", Blob = 0}))
    assert(VClose("T"))

    assert(VReadSeekFirst("T", "N", 1))
    equal({VInfoMemo("T", "Note"), t.Note}, {"TXT\t\t10\t\t\t", "0123456789"})
    assert(VExtractMemo("T", "Blob", "five.bin"))
    equal(bytes_of("five.bin"), ("<i4"):pack(5))
    t.Note = ""
    equal({VInfoMemo("T", "Note"), t.Note}, {"", ""})
    assert(VModify("T"))

    assert(VReadSeekFirst("T", "N", 2))
    equal({VInfoMemo("T", "Note"), VInfoMemo("T", "Blob")}, {"TXT\t\t4\t\t\t", ""})
    assert(VReadSeekFirst("T", "N", 1))
    equal({VInfoMemo("T", "Note"), t.Note, VInfoMemo("T", "Blob")}, {"", "", "BIN\t\t4\t\t\t"})
    assert(VReset("T", "Blob"))
    equal(VInfoMemo("T", "Blob"), "")
end)

case("an attached file is described, stored and extracted", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Blob", vItemBinaryMemo}})
    local content = ("\0\255picture"):rep(30)
    write_file("picture.bin", content)
    t.N = 1
    assert(VLinkMemo("T", "Blob", "picture.bin", vMemoImg, "mine"))
    local function described()
        local fields = {}
        for field in (VInfoMemo("T", "Blob") .. "\t"):gmatch("([^\t]*)\t") do fields[#fields + 1] = field end
        return {fields[1], fields[2], fields[3], #fields[4], #fields[5], fields[6]}
    end
    local expected = {"IMG", "picture.bin", tostring(#content), 8, 6, "mine"}
    equal(described(), expected)
    assert(VAdd("T"))
    assert(VClose("T"))
    assert(VRead("T", 1))
    equal(described(), expected)
    assert(VExtractMemo("T", "Blob", "copy.bin"))
    equal(bytes_of("copy.bin"), content)

    -- A file that cannot be read costs the record nothing.
    assert(not VLinkMemo("T", "Blob", "missing.bin", vMemoBin, ""))
    equal(described(), expected)
    assert(VLinkMemo("T", "Blob", ""))
    equal(VInfoMemo("T", "Blob"), "")
end)

case("a binary memo's value copies the memo that it was read from, and leaves that file where it was", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Blob", vItemBinaryMemo}})
    local u = create("U", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Blob", vItemBinaryMemo},
                           {"Other", vItemBinaryMemo}})
    for n, content in ipairs {"\0one", "\0two!", "\0three"} do assert(add("T", {N = n, Blob = content})) end
    assert(VReadFirst("T", "N"))
    local image = t.Blob
    assert(VReadNext("T", "N"))
    u.N, u.Blob = 1, image
    u.Other = u.Blob
    equal({VRecNum("T"), t.N}, {2, 2})
    assert(VReadNext("T", "N"))
    equal(t.N, 3)
    assert(VAdd("U") and VClose("U") and VRead("U", 1))
    for _, item in ipairs {"Blob", "Other"} do
        assert(VExtractMemo("U", item, item .. ".bin"))
        equal(bytes_of(item .. ".bin"), "\0one", item)
    end
end)

case("a memo key follows every change of its memo", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey},
                           {"Note", vItemTextMemo, KeySize = 10, KeyType = vDuplicatesKey}})
    assert(add("T", {N = 1, Note = "pear"}))
    t.N, t.Note = 2, "apple"
    assert(VAdd("T"))
    t.N = 3
    assert(VReset("T", "Note"))
    assert(VAdd("T"))
    equal(column("T", "N", "Note"), {3, 2, 1})
    assert(VReadSeekFirst("T", "Note", "pear"))
    t.Note = "cherry"
    assert(VModify("T"))
    equal(column("T", "Note", "Note"), {"", "apple", "cherry"})
end)

case("records copied to another file keep their own memos", function()
    create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo, KeySize = 10,
                  KeyType = vDuplicatesKey}, {"Blob", vItemBinaryMemo}})
    assert(add("T", {N = 1, Note = "abc", Blob = "\0\1\2"}))
    assert(add("T", {N = 2, Note = "", Blob = ""}))
    assert(add("T", {N = 3}))
    assert(add("T", {N = 4, Note = "de"}))
    assert(VToFile("T", "copy.fic"))
    -- The copy is a local file, wherever its source is.
    assert(io.open("copy.fic") and not io.open("copy.fic.fic"))
    assert(VChangeConnection("*", "") and VAlias("T", "U") and VChangeName("U", "copy"))
    local infos = {}
    for n = 1, 4 do
        assert(VReadSeekFirst("U", "N", n))
        infos[n] = VInfoMemo("U", "Note") .. "|" .. VInfoMemo("U", "Blob")
    end
    equal(infos, {"TXT\t\t3\t\t\t|BIN\t\t3\t\t\t", "|", "|", "TXT\t\t2\t\t\t|"})
    equal(column("U", "N", "Note"), {2, 3, 1, 4})
end)

case("a null memo has no content and no key, and takes a value again", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey},
                           {"Note", vItemTextMemo, KeySize = 8, KeyType = vDuplicatesKey}}, {NullSupported = true})
    assert(add("T", {N = 1, Note = "abc"}))
    t.Note = nil
    assert(VModify("T") and VClose("T") and VRead("T", 1))
    equal({t.Note, Properties("T.Note").Null, VInfoMemo("T", "Note")}, {nil, true, ""})
    equal({VReadSeekFirst("T", "Note", "abc")}, {false})
    assert(VRead("T", 1))
    t.Note = "new"
    assert(VModify("T") and VRead("T", 1))
    equal({t.Note, Properties("T.Note").Null}, {"new", false})
    assert(VReadSeekFirst("T", "Note", "new"))
end)

case("memos that are switched off are neither read nor lost", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}})
    assert(add("T", {N = 1, Note = "kept"}))
    assert(VClose("T"))
    ok(VSetMemo("T", vMemoNo))
    assert(VRead("T", 1))
    equal(t.Note, "")
    t.N = 2
    assert(VModify("T"))
    equal(VSetMemo("T", vMemoYes), vMemoNo)
    equal({t.N, t.Note}, {2, "kept"})
    ok(VSetMemo("T", vMemoNo))
    equal(t.Note, "")
    t.N = 3
    assert(VModify("T"))
    ok(VSetMemo("T", vMemoYes))
    assert(VRead("T", 1))
    equal({t.N, t.Note}, {3, "kept"})
end)


case("a change that leaves the memos alone writes none, and a change of a memo frees the old one", function()
    local t = create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo},
                           {"Blob", vItemBinaryMemo}})
    assert(add("T", {N = 1, Note = "kept", Blob = 7}))
    assert(VClose("T"))
    local before = bytes_of(data_path("t.mmo"))
    assert(VRead("T", 1))
    t.N = 2
    assert(VModify("T"))
    assert(VClose("T"))
    equal(bytes_of(data_path("t.mmo")) == before, true, "memo file after a change of the key only")

    assert(VRead("T", 1))
    t.Note = "new"
    assert(VModify("T"))
    assert(VClose("T"))
    local grown = #bytes_of(data_path("t.mmo"))
    for _ = 1, 3 do
        assert(VRead("T", 1))
        t.Note = t.Note == "new" and "old" or "new"
        assert(VModify("T"))
    end
    assert(VClose("T"))
    equal(#bytes_of(data_path("t.mmo")), grown, "memo file after changes that reuse the freed blocks")
    assert(VRead("T", 1))
    equal({t.N, t.Note}, {2, "old"})
end)

-- A memo that the program neither read nor set is the one that the record it read holds: an add copies it, and a
-- change written at another record's number leaves that record's own. One whose information only was read is the
-- read record's memo, which every write takes whole.
case("a write from a record whose memos were not read keeps the memos of the record written", function()
    local touches = {
        {"nothing read", function() end, {"1 note1", "12 note2", "13 note3", "4 note1"}},
        {"information read", function() VInfoMemo("T", "Note") end, {"1 note1", "12 note1", "13 note1", "4 note1"}},
    }
    local t = describe("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}})
    for _, touch in ipairs(touches) do
        local label, read, expected = table.unpack(touch)
        assert(VCreation("T"))
        for n = 1, 3 do assert(add("T", {N = n, Note = "note" .. n})) end
        assert(VClose("T"))
        local writes = {
            function() t.N = 12; return VModify("T", 2) end,
            function() t.N = 13; return VWrite("T", 3) end,
            function() t.N = 4; return VAdd("T") end,
        }
        for _, write in ipairs(writes) do
            assert(VRead("T", 1))
            read()
            assert(write())
            assert(VClose("T"))
        end
        local notes = {}
        for number = 1, 4 do
            assert(VRead("T", number))
            notes[number] = t.N .. " " .. t.Note
        end
        equal(notes, expected, label)
    end
end)

case("a view of a file with memos gives each record the content of its memos", function()
    create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}, {"Blob", vItemBinaryMemo}})
    assert(add("T", {N = 1, Note = "first note", Blob = "\0\1\2"}))
    assert(add("T", {N = 2}))
    assert(add("T", {N = 3, Note = ("x"):rep(70000)}))
    ok(VCreateView("V", "T"))
    local notes = column("V", "Note", "N")
    equal({notes[1], notes[2], #notes[3]}, {"first note", "", 70000})
    assert(VReadSeekFirst("V", "N", 1))
    equal({VInfoMemo("V", "Note"), VInfoMemo("V", "Blob")}, {"TXT\t\t10\t\t\t", "BIN\t\t3\t\t\t"})
    assert(VReadSeekFirst("V", "N", 2))
    equal({VInfoMemo("V", "Note"), VInfoMemo("V", "Blob")}, {"", ""})
end)

case("each record of a view has its own memos", function()
    create("T", {{"N", vItemInteger4, KeyType = vUniqueKey}, {"Note", vItemTextMemo}, {"Wide", vItemUnicodeMemo}})
    for n, word in ipairs {"one", "two", "six"} do assert(add("T", {N = n, Note = word, Wide = word .. n})) end
    ok(VCreateView("V", "T"))
    equal({column("V", "Note", "N"), column("V", "Wide", "N")}, {{"one", "two", "six"}, {"one1", "two2", "six3"}})
end)

return run()
