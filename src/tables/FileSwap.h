// Moving and exchanging whole files so that a process killed at any point leaves each name with a whole file.
#pragma once

#include <sys/types.h>

#include "base/TString.h"

class CXError;

/// Writes the bytes of a file to disk.
bool bFlushFile(const char* pszPath);
/// Writes to disk the entries of the directory that holds `pszPath`, so that a rename there outlives a crash.
bool bFlushDirectoryOf(const char* pszPath);
/// A whole copy of `pszSource`, on disk, under a new name of its own beside `pszBeside`, with those permission bits.
/// Empty on failure, with nothing left behind.
CTString sCopyBeside(const char* pszBeside, const char* pszSource, mode_t nMode, CXError* pclError);
/// Moves a file, also onto another file system: there the copy is made beside the target under a temporary name,
/// written to disk, and renamed; only once that rename is on disk is the source deleted, so that one whole copy always
/// exists. The file put in place keeps the permission bits of the one it replaces, or else those of the source.
bool bMoveFile(const char* pszTarget, const char* pszSource, CXError* pclError);
/// Exchanges the contents of two files that both exist. Each name keeps its permission bits, and holds a whole file at
/// every moment: in one step where the system can, else by putting in place, with one rename each, a copy of the other
/// file made beside it. On failure both files are as they were.
bool bSwapFile(const char* pszFirst, const char* pszSecond, CXError* pclError);
