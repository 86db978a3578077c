-- A small shop: two linked files, and what a program does with them.
--
--     scripts/run examples/shop.lua

local folder = os.tmpname()
assert(os.remove(folder) and os.execute("mkdir " .. folder))

local function describe(name, items)
    local file = New("FileDescription", {Name = name, Directory = folder})
    for _, item in ipairs(items) do assert(VDescribeItem(file, New("ItemDescription", item))) end
    assert(VDescribeFile(file))
    return File(name)
end

local customer = describe("Customer", {
    {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
    {Name = "Name", Type = vItemText, Size = 40, KeyType = vUniqueKey},
    {Name = "City", Type = vItemText, Size = 30, KeyType = vDuplicatesKey},
})
local order = describe("Order", {
    {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
    {Name = "CustomerId", Type = vItemInteger8, KeyType = vDuplicatesKey},
    {Name = "Article", Type = vItemText, Size = 30},
    {Name = "Price", Type = vItemCurrency, KeyType = vDuplicatesKey},
})
assert(VDescribeLink(New("LinkDescription", {
    Name = "Places", SourceFile = "Customer", SourceKey = "Id", LinkedFile = "Order", LinkedKey = "CustomerId",
    MinSourceCardinality = 0, MaxSourceCardinality = vInfiniteCardinality,
    MinLinkedCardinality = 1, MaxLinkedCardinality = 1,
    DeletionRule = vIntegrityCascade, ModificationRule = vIntegrityForbidden,
})))
assert(VCreation("Customer"))
assert(VCreation("Order"))

for _, row in ipairs {
    {"Zoé", "Lyon", {teapot = "24.90", cups = "12.50"}},
    {"Amir", "Nantes", {kettle = "39.00"}},
    {"Maud", "Lyon", {tray = "18.75"}},
} do
    customer.Name, customer.City = row[1], row[2]
    assert(VAdd("Customer"))
    for article, price in pairs(row[3]) do
        order.CustomerId, order.Article, order.Price = customer.Id, article, price
        assert(VAdd("Order"))
    end
end

print("Two files, Customer and Order: each order belongs to a customer, and goes when the customer goes.")
print(("%d customers and %d orders were added."):format(VNbRec("Customer"), VNbRec("Order")))

-- Calls `show` on each record, in the order of the key.
local function browse(file, key, show)
    VReadFirst(file, key)
    while not VOut(file) do
        show()
        VReadNext(file, key)
    end
end

print("Customers by name:")
browse("Customer", "Name", function() print("", customer.Name, customer.City) end)

print("Looking for a name that begins with \"Ma\":")
if VReadSeek("Customer", "Name", "Ma") then print("", customer.Name, "is customer " .. customer.Id) end

print("Orders from 15 to 30:")
browse("Order", VFilter("Order", "Price", 15, 30), function() print("", order.Article, order.Price) end)
assert(VDeactivateFilter("Order"))

print("Adding a second Amir:")
customer.Name = "Amir"
local _, message, code = VAdd("Customer")
print("", ("refused with error %d: %s"):format(code, message))

print("Deleting Zoé deletes her orders too:")
local before = VNbRec("Order")
assert(VReadSeekFirst("Customer", "Name", "Zoé"))
assert(VDelete("Customer"))
print("", ("%d orders before, %d after"):format(before, VNbRec("Order")))

assert(VClose("*"))
assert(os.execute("rm -r " .. folder))
