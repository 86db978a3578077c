-- What the SQL functions give of a query.
local sql = {}

-- The rows of a query from its first on, each its columns joined by "|".
function sql.rows(query)
    local found = {}
    SQLPremier(query)
    while not SQL.EnDehors do
        local row = {}
        for column = 1, SQL.NbCol do row[column] = SQLCol(query, column) end
        found[#found + 1] = table.concat(row, "|")
        SQLSuivant(query)
    end
    return found
end

return sql
