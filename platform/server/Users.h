// Who may open a session, and how the server proves that it knows them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

/// The users file: one line for each user, its name, a tab, and the engine's 160-bit digest of its password in
/// hexadecimal. Empty lines and lines that begin with '#' are skipped. The file never holds a password.
class CUsers {
public:
    using Digest = std::vector<uint8_t>;

    /// Throws std::runtime_error, naming the line, for a file that cannot be read or a line that is not valid, and
    /// for a file that its group or others may reach, saying how to make it private.
    static CUsers xLoad(const std::string& sPath);

    /// The digest of the user's password; none for an unknown user.
    std::optional<Digest> oGetPasswordHash(const std::string& sUser) const;

    /// The line of the users file for a user, as the tests and administrators write it.
    static std::string sLineFor(const std::string& sUser, const std::string& sPassword);

private:
    std::map<std::string, Digest> m_mapUsers;
};
