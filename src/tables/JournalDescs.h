// The generated descriptions of the files that journals share. Their layouts are read by other programs.
#pragma once

#include "analysis/TableDesc.h"
#include "base/Ansi.h"
#include "base/Ref.h"

/// The logical and physical names of the two files.
inline constexpr const char* gpszJournalIdentification = "JournalIdentification";
inline constexpr const char* gpszJournalOperation = "JournalOperation";
/// What follows the name of a data file in the names of its backup file.
inline constexpr const char* gpszJournalSuffix = "JNL";
/// The item of an operation that names its new image, in the engine's 8-bit character set, as other programs read it.
inline constexpr const char* gpszModifiedImageItem = "ID_Sauvegarde_Enregistrement_Modifié"_ansi;

/// One record per journaled data file: its journal-file number.
CRef<CTableDesc> xpclDescribeJournalIdentification();
/// One record per journaled command.
CRef<CTableDesc> xpclDescribeJournalOperation();
/// The images of the records of one data file: ten fixed items, then the data file's journaled items. The access
/// name names it logically, the physical name of the data file physically, each followed by "JNL".
CRef<CTableDesc> xpclDescribeJournalBackup(CTableDesc* pclSource, const char* pszAccessName);

// The same in steps, for a journal that completes its own description.
void xAddJournalIdentificationItems(CTableDesc& clDesc);
void xAddJournalOperationItems(CTableDesc& clDesc);
/// Names, directory, source, and the items of the backup file of `pclSource`, into an empty description.
void xDescribeJournalBackup(CTableDesc& clDesc, CTableDesc* pclSource, const char* pszAccessName);
/// The default record, and the settings of a journal file, which is not journaled itself.
void xFinishJournalDescription(CTableDesc& clDesc);
