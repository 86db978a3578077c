SELECT Id, Name FROM K WHERE Name = {who} OR Age = {age}
