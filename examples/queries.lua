-- Queries on a file of books: a filter on a condition, a full-text search and SELECTs.
--
--     scripts/run examples/queries.lua

local folder = os.tmpname()
assert(os.remove(folder) and os.execute("mkdir " .. folder))

local file = New("FileDescription", {Name = "Book", Directory = folder})
for _, item in ipairs {
    {Name = "Id", Type = vItemIdAuto, KeyType = vUniqueKey},
    {Name = "Title", Type = vItemText, Size = 40},
    {Name = "Author", Type = vItemText, Size = 30, KeyType = vDuplicatesKey},
    {Name = "Year", Type = vItemInteger4, KeyType = vDuplicatesKey},
} do assert(VDescribeItem(file, New("ItemDescription", item))) end
assert(VDescribeFullTextIndex(file, New("FullTextIndex", {Name = "Words", Items = "Title", MinimumLength = 3})))
assert(VDescribeFile(file))
assert(VCreationIfNotFound("Book"))

local book = File("Book")
for _, row in ipairs {
    {"The Sea and the Bell", "Marin", 1951}, {"Winter Roads", "Okafor", 1988}, {"A Bell at Dusk", "Marin", 1960},
    {"Salt and Stone", "Lindqvist", 2003}, {"The Quiet Sea", "Okafor", 2011},
} do
    book.Title, book.Author, book.Year = row[1], row[2], row[3]
    assert(VAdd("Book"))
end

local function browse(name, item, show)
    if item then VReadFirst(name, item) else VReadFirst(name) end
    while not VOut(name) do
        show()
        if item then VReadNext(name, item) else VReadNext(name) end
    end
end

print("Books of the last century by Marin or Okafor:")
browse("Book", VFilter("Book", "Year < 2000 AND Author IN ('Marin', 'Okafor')"),
       function() print("", book.Year, book.Title) end)
assert(VDeactivateFilter("Book"))

print("Titles with the word \"sea\":")
browse("Book", VFilter("Book", "MATCH(Title) AGAINST('sea')"), function() print("", book.Title) end)
assert(VDeactivateFilter("Book"))

print("The three latest books:")
assert(VExecuteSQLQuery("Latest", "SELECT TOP 3 Title, Year FROM Book ORDER BY Year DESC"))
local latest = File("Latest")
browse("Latest", nil, function() print("", latest.Year, latest.Title) end)

print("Books by author, and the year of the first:")
assert(VExecuteSQLQuery("ByAuthor",
    "SELECT Author, COUNT(*) AS Books, MIN(Year) AS First FROM Book GROUP BY Author ORDER BY Author"))
local byAuthor = File("ByAuthor")
browse("ByAuthor", nil, function() print("", byAuthor.Author, byAuthor.Books, byAuthor.First) end)

print("Two books of one author, the later after the earlier:")
assert(VExecuteSQLQuery("Pairs", "SELECT a.Title AS Earlier, b.Title AS Later FROM Book a INNER JOIN Book b " ..
                                 "ON a.Author = b.Author WHERE a.Year < b.Year"))
local pair = File("Pairs")
browse("Pairs", nil, function() print("", pair.Earlier, "->", pair.Later) end)

print("Books of this century move on by one year, and one is added:")
assert(VExecuteSQLQuery("Move", "UPDATE Book SET Year = Year + 1 WHERE Year >= 2000"))
assert(VExecuteSQLQuery("Add", "INSERT INTO Book (Title, Author, Year) VALUES ('Late Light', 'Lindqvist', 2020)"))
browse("Book", VFilter("Book", "Year >= 2000"), function() print("", book.Year, book.Title) end)
assert(VDeactivateFilter("Book"))

print("A text outside the dialect changes nothing:")
local _, message, code = VExecuteSQLQuery("Latest", "SELECT Title FROM Book WHERE Year >")
print("", ("refused with error %d: %s"):format(code, message))

assert(VClose("*"))
assert(os.execute("rm -r " .. folder))
