SELECT Name, Age FROM Customer WHERE Name = {who} OR Age = {age} ORDER BY Name
