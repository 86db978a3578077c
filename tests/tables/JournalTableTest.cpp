#include <gtest/gtest.h>

#include "host/VXTransaction.h"
#include "tables/JournalSaveTable.h"
#include "tables/JournalTable.h"

namespace {

TEST(JournalTable, FindsTheStoredNameOfAnEnglishNameWhateverItsCase) {
    struct stCase {
        const char* pszEnglish;
        const char* pszStored;
    };
    for (const stCase& st : {stCase{"Record_Number", "Numero_Enregistrement"}, {"record_number", "Numero_Enregistrement"},
                             {"JNLFILE_ID", "ID_FichierJNL"}, {"Modified_Record_Backup_ID",
                                                               "ID_Sauvegarde_Enregistrement_Modifi\xE9"},
                             {"Replica_ID", "ID_Replica"}, {"Record_Status", "Etat_Enregistrement"},
                             {"ID_Backup", "ID_Sauvegarde"}, {"Client_Workstation_Time", "Heure_Poste_Client"}})
        EXPECT_STREQ(CJournalTable::pszGetFrenchItemName(st.pszEnglish), st.pszStored) << st.pszEnglish;
    // The stored names themselves, other names and partial names are not English names.
    for (const char* pszOther : {"Numero_Enregistrement", "Record", "Record_Number_", "", "Name"})
        EXPECT_EQ(CJournalTable::pszGetFrenchItemName(pszOther), nullptr) << pszOther;
    EXPECT_EQ(CJournalTable::pszGetFrenchItemName(nullptr), nullptr);
}

TEST(JournalTable, TellsTheWritesFromTheReadsAndTheWholeFileCommands) {
    using namespace vxfunction;
    for (const uint32_t nWrite : {Add, Write, Modify, Cross, Delete, Open, 49u, 71u, 191u})
        EXPECT_TRUE(CJournalSaveTable::bWriteAction(nWrite)) << nWrite;
    // Emptying the file is journaled only by the method that journals every command.
    for (const uint32_t nOther : {Read, ReadFirst, ReadNext, ReadLast, ReadPrevious, 12u, 52u, DeleteAll, 1u, 4u})
        EXPECT_FALSE(CJournalSaveTable::bWriteAction(nOther)) << nOther;
    for (const uint32_t nRead : {Read, ReadFirst, ReadNext, ReadLast, ReadPrevious, 12u, 52u})
        EXPECT_TRUE(CJournalSaveTable::bReadRecord(nRead)) << nRead;
    EXPECT_FALSE(CJournalSaveTable::bReadRecord(Add));
    EXPECT_TRUE(CJournalSaveTable::bModifyRecord(Write) && CJournalSaveTable::bModifyRecord(Modify));
    EXPECT_TRUE(CJournalSaveTable::bDeleteRecord(Cross) && CJournalSaveTable::bDeleteRecord(Delete));
    EXPECT_FALSE(CJournalSaveTable::bSuperFunction(Add) || CJournalSaveTable::bCreateNewRecord(Modify));
}

}  // namespace
