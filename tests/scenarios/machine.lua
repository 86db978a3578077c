-- What the machine serves the engine beyond the commands: library elements, thumbnails and direct calls.
require "support.cases"
require "support.files"

local deployed = arg[0]:match("(.*)/")

local function shell(command)
    local process = io.popen(command .. " 2>&1")
    local output = process:read("a")
    return output, select(3, process:close())
end

-- Installs the application "app", whose script is `script`, in the current folder.
local function deploy(script)
    assert(os.execute(("cp %s app && cp -P %s/rz140*.so ."):format(arg[0], deployed)))
    write_file("app.RZL", script)
end

local customer = [[
    local file = New("FileDescription", {Name = "Customer"})
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey})))
    assert(VDescribeItem(file, New("ItemDescription", {Name = "Name", Type = vItemText, Size = 20,
                                                      KeyType = vDuplicatesKey})))
    assert(VDescribeFile(file))
    local c = File("Customer")
]]

case("the application's library is a folder of files beside the script, and is read only", function()
    deploy("if arg[1] ~= 'create' then Configure{Library = '.'} end\n" .. customer .. [[
        if arg[1] == "create" then
            assert(VCreation("Customer"))
            for _, name in ipairs {"Bob", "Ann"} do VReset("Customer"); c.Name = name; assert(VAdd("Customer")) end
            return 0
        end
        assert(VChangeLocation("Customer", arg[1] == "disk" and vDisk or vRZL))
        local names = {}
        local _, _, code = VReadFirst("Customer", "Name")
        while not code and not VOut("Customer") do names[#names + 1] = c.Name; VReadNext("Customer", "Name") end
        c.Name = "Cy"
        print(table.concat(names, ","), code, (select(3, VAdd("Customer"))))
    ]])
    equal({shell("./app create")}, {"", 0})
    assert(os.execute("mkdir elsewhere"))
    equal({shell("cd elsewhere && ../app library")}, {"Ann,Bob\tnil\t72118\n", 0})
    -- On the disk alone, the working folder has no such file.
    equal({shell("cd elsewhere && ../app disk")}, {"\t70406\t70406\n", 0})
    -- A name never reaches outside the folder.
    assert(os.execute("mkdir -p inner/deeper && mv app app.RZL rz140*.so inner/ && mv customer.* inner/deeper/"))
    equal({shell("cd elsewhere && ../inner/app library")}, {"\t70406\t70406\n", 0})
end)

case("without a library, the data files beside the script are plain files", function()
    deploy(customer .. [[
        if not VOpen("Customer") then assert(VCreation("Customer")) end
        VReset("Customer")
        c.Name = arg[1]
        assert(VAdd("Customer"))
        print(VNbRec("Customer"))
    ]])
    equal({shell("./app Ann")}, {"1\n", 0})
    equal({shell("./app Bob")}, {"2\n", 0})
end)

-- A picture of that many pixels of one colour, in the portable pixmap form.
local function pixmap(width, height)
    return ("P6\n%d %d\n255\n"):format(width, height) .. ("\255\128\0"):rep(width * height)
end

case("an image memo gets thumbnails that keep its proportions, and other bytes none", function()
    local album = create("Album", {{"Id", vItemIdAuto, KeyType = vUniqueKey},
                                   {"Photo", vItemBinaryMemo, MaxThumbnailWidth = 8, MaxThumbnailHeight = 8}})
    local photo = Properties("Album.Photo")
    local function thumbnail(bytes)
        assert(add("Album", {Photo = Binary(bytes)}))
        assert(VRead("Album", VRecNum("Album")))
        local image = photo.Thumbnail
        if #image == 0 then return "none" end
        equal(image:sub(1, 8), "\137PNG\r\n\26\n")
        return ("%dx%d"):format(string.unpack(">I4I4", image, 17))
    end
    equal(thumbnail(pixmap(32, 16)), "8x4")
    equal(photo.NbThumbnail, 1)
    equal(thumbnail(pixmap(3, 40)), "1x8")
    -- A picture that fits already is not enlarged.
    equal(thumbnail(pixmap(5, 2)), "5x2")
    equal(thumbnail("not a picture at all"), "none")
    assert(VExtractMemo("Album", "Photo", "kept.bin"))
    equal(read_file("kept.bin"), "not a picture at all")
end)

case("a script calls the context's own operations, loops and table browse included", function()
    local c = create("Customer", {{"Id", vItemIdAuto, KeyType = vUniqueKey},
                                  {"Name", vItemText, Size = 20, KeyType = vDuplicatesKey}})
    for _, name in ipairs {"Bob", "Ann", "Cy"} do assert(add("Customer", {Name = name})) end

    local names, found, loop = {}, Context.bKL_VLitPremier(nil, "Customer", "Name", 0)
    while found do
        names[#names + 1] = c.Name
        found, loop = Context.bKL_VLitSuivant(loop, 0)
    end
    equal({names, loop}, {{"Ann", "Bob", "Cy"}, nil})
    -- A loop left before its end is freed by the script.
    found, loop = Context.bKL_VLitDernier(nil, "Customer", "Name", 0)
    equal({found, c.Name}, {true, "Cy"})
    Context.KL_FreeParseCtx(loop)

    equal({Context.bVTableNbEnr("Customer", 0)}, {true, 3})
    equal({Context.bVTableLitDernier("Customer", "Name", 0), c.Name}, {true, "Cy"})
    equal({Context.bVTableLitPrecedent("Customer", "Name", 0), c.Name}, {true, "Bob"})
    -- The context's error follows the results, as after a command.
    local failed, message, code = Context.bVTableLitPremier("Nothing", "Name", 0)
    assert(not failed and code and #message > 0, code)
end)

return run()
