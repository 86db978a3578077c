// The line of the users file for one user, made from a password that is read on the standard input.
#pragma once

/// `vardex-test-server --user-entry NAME`: reads the password, one line, from the standard input and writes the line of
/// the users file for NAME on the standard output, so that `... --user-entry ann < secret >> users` adds the user. The
/// server reads only a users file that its owner alone may reach (mode 0600). Returns the exit status of the program: 2
/// for a name that no line can hold, 1 when no password could be read.
int nWriteUserEntry(const char* pszUser);
