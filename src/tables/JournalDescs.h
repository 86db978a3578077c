// The generated descriptions of the files that journals share. Their layouts are read by other programs.
#pragma once

#include "analysis/TableDesc.h"
#include "base/Ref.h"

/// The logical and physical names of the two files.
inline constexpr const char* gpszJournalIdentification = "JournalIdentification";
inline constexpr const char* gpszJournalOperation = "JournalOperation";

/// One record per journaled data file: its journal-file number.
CRef<CTableDesc> xpclDescribeJournalIdentification();
/// One record per journaled command.
CRef<CTableDesc> xpclDescribeJournalOperation();
