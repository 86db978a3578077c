-- Files on a database server: the program starts the stand-in server for itself, gives it one user, and keeps a file
-- of customers there instead of on the disk.
--
--     scripts/run examples/server.lua

local function quoted(word) return "'" .. tostring(word):gsub("'", "'\\''") .. "'" end
local function read(command)
    local pipe <close> = assert(io.popen(command))
    return (pipe:read("a"):gsub("%s+$", ""))
end

-- The server's program lies beside the engine; its data go to a folder of their own, one subfolder per database.
local bin = read("dirname \"$(readlink -f " .. quoted(arg[0]:match("(.*)/") .. "/rz140vx.so") .. ")\"")
local folder = read("mktemp -d")
assert(os.execute("mkdir " .. quoted(folder .. "/data") .. " " .. quoted(folder .. "/data/shop")))
local user, password = "shop", read("od -An -N12 -tx1 /dev/urandom | tr -d ' \\n'")
assert(os.execute(("umask 077; printf '%%s\\n' %s | %s --user-entry %s > %s"):format(quoted(password),
    quoted(bin .. "/vardex-test-server"), user, quoted(folder .. "/users"))))
local server = assert(io.popen(("echo $$; exec %s --data %s --port 0 --users %s"):format(
    quoted(bin .. "/vardex-test-server"), quoted(folder .. "/data"), quoted(folder .. "/users"))))
local pid, port = server:read("n", "l"), server:read("l")

local function run()
    assert(VDescribeConnection("Shop", user, password, "127.0.0.1:" .. port, "shop", vAccessVXClientServer))
    local file = New("FileDescription", {Name = "Customer"})
    for _, item in ipairs {
        {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
        {Name = "Name", Type = vItemText, Size = 40, KeyType = vDuplicatesKey},
        {Name = "City", Type = vItemText, Size = 30},
    } do assert(VDescribeItem(file, New("ItemDescription", item))) end
    assert(VDescribeFile(file))
    assert(VChangeConnection("Customer", "Shop"))
    assert(VCreationIfNotFound("Customer"))

    local customer = File("Customer")
    for _, row in ipairs {{"Okafor", "Lagos"}, {"Lindqvist", "Uppsala"}, {"Marin", "Lyon"}, {"Abe", "Sendai"}} do
        customer.Name, customer.City = row[1], row[2]
        assert(VAdd("Customer"))
    end

    -- A browse asks the server for a page of records at a time.
    print("By name:")
    VReadFirst("Customer", "Name")
    while not VOut("Customer") do
        print(("  %d %-10s %s"):format(customer.Id, customer.Name, customer.City))
        VReadNext("Customer", "Name")
    end
    if VReadSeekFirst("Customer", "Name", "Marin") then
        customer.City = "Marseille"
        assert(VModify("Customer"))
    end
    assert(VReadSeekFirst("Customer", "Name", "Marin"))
    print(("Marin now lives in %s; the server holds %d customers."):format(customer.City, VNbRec("Customer")))
    assert(VClose("Customer"))
end

local done, failure = pcall(run)
os.execute("kill " .. pid)
server:close()
os.execute("rm -rf " .. quoted(folder))
assert(done, failure)
