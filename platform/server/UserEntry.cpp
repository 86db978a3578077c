#include "platform/server/UserEntry.h"

#include <iostream>
#include <string>

#include "platform/server/Users.h"

int nWriteUserEntry(const char* pszUser) {
    const std::string sUser = pszUser;
    // A tab ends the name and a line ends the entry; a name that begins with '#' reads as a comment.
    if (sUser.empty() || sUser[0] == '#' || sUser.find_first_of("\t\r\n") != std::string::npos) {
        std::cerr
            << "vardex-test-server: a user name is not empty, has no tab nor line end, and does not begin with #\n";
        return 2;
    }
    std::string sPassword;
    if (!std::getline(std::cin, sPassword)) {
        std::cerr << "vardex-test-server: no password on the standard input\n";
        return 1;
    }
    if (!sPassword.empty() && sPassword.back() == '\r') sPassword.pop_back();
    std::cout << CUsers::sLineFor(sUser, sPassword) << '\n';
    return std::cout.flush() ? 0 : 1;
}
