/*
 * Checks the parts of the journal that other programs depend on: the translation of English item
 * names to stored ones, the sorting of commands into reads and writes, and the descriptions of the
 * journal files. The identification and operation files have a fixed layout, which ExpectLayout
 * walks item by item while it sums up the offsets. The backup file depends on its source, so its
 * test describes a source table first and then compares what the journal took over, changed or
 * left out. No journal file is written here; the descriptions are examined in memory.
 */
#include <gtest/gtest.h>

#include "analysis/Described.h"
#include "host/ItemTypes.h"
#include "host/VXTransaction.h"
#include "items/Item.h"
#include "storage/Options.h"
#include "support/BoundMachine.h"
#include "tables/JournalDescs.h"
#include "tables/JournalSaveTable.h"
#include "tables/JournalTable.h"

namespace {

TEST(JournalTable, FindsTheStoredNameOfAnEnglishNameWhateverItsCase) {
    struct stCase {
        const char* pszEnglish;
        const char* pszStored;
    };
    // The accented letter is written as the single byte E9, since the stored names use one byte
    // per character; the same name in UTF-8 would have two bytes there and would not compare
    // equal.
    for (const stCase& st : {stCase{"Record_Number", "Numero_Enregistrement"},
                             {"record_number", "Numero_Enregistrement"},
                             {"JNLFILE_ID", "ID_FichierJNL"},
                             {"Modified_Record_Backup_ID", "ID_Sauvegarde_Enregistrement_Modifi\xE9"},
                             {"Replica_ID", "ID_Replica"},
                             {"Record_Status", "Etat_Enregistrement"},
                             {"ID_Backup", "ID_Sauvegarde"},
                             {"Client_Workstation_Time", "Heure_Poste_Client"}})
        EXPECT_STREQ(CJournalTable::pszGetFrenchItemName(st.pszEnglish), st.pszStored) << st.pszEnglish;
    // The stored names themselves, other names and partial names are not English names.
    for (const char* pszOther : {"Numero_Enregistrement", "Record", "Record_Number_", "", "Name"})
        EXPECT_EQ(CJournalTable::pszGetFrenchItemName(pszOther), nullptr) << pszOther;
    EXPECT_EQ(CJournalTable::pszGetFrenchItemName(nullptr), nullptr);
}

TEST(JournalTable, TellsTheWritesFromTheReadsAndTheWholeFileCommands) {
    using namespace vxfunction;
    // Open counts as a write here, and so do three commands given by number.
    for (const uint32_t nWrite : {Add, vxfunction::Write, Modify, Cross, Delete, Open, 49u, 71u, 191u})
        EXPECT_TRUE(CJournalSaveTable::bWriteAction(nWrite)) << nWrite;
    // Emptying the file is journaled only by the method that journals every command.
    for (const uint32_t nOther : {Read, ReadFirst, ReadNext, ReadLast, ReadPrevious, 12u, 52u, DeleteAll, 1u, 4u})
        EXPECT_FALSE(CJournalSaveTable::bWriteAction(nOther)) << nOther;
    // These seven are also refused as writes above, so none of them falls into both groups.
    for (const uint32_t nRead : {Read, ReadFirst, ReadNext, ReadLast, ReadPrevious, 12u, 52u})
        EXPECT_TRUE(CJournalSaveTable::bReadRecord(nRead)) << nRead;
    EXPECT_FALSE(CJournalSaveTable::bReadRecord(Add));
    // Write counts as a modification just like Modify, and Cross as a deletion just like Delete.
    EXPECT_TRUE(CJournalSaveTable::bModifyRecord(vxfunction::Write) && CJournalSaveTable::bModifyRecord(Modify));
    EXPECT_TRUE(CJournalSaveTable::bDeleteRecord(Cross) && CJournalSaveTable::bDeleteRecord(Delete));
    // Both calls have to return false for this to pass: an addition is no super function, and a
    // modification creates no record.
    EXPECT_FALSE(CJournalSaveTable::bSuperFunction(Add) || CJournalSaveTable::bCreateNewRecord(Modify));
}

// What one item should look like. wKind is the bare key kind without its flags, and 0 means that
// the item is no key.
struct stLaidOut {
    const char* pszName;
    eVXTYPES eType;
    uint32_t nSize;
    uint16_t wKind;
};

/// Other programs read these layouts: every item where the one before it ends, with its size, type and key kind.
void ExpectLayout(const CTableDesc& clDesc, std::initializer_list<stLaidOut> astItems) {
    // Stops this function before the loop asks for items that do not exist. An ASSERT returns from
    // the function it stands in, so the calling test still goes on with its own checks.
    ASSERT_EQ(clDesc.nGetNumItems(), astItems.size());
    // The expected offset is the sum of the sizes so far. For the identification file the items
    // start at 0, 8, 41 and 74, and the record ends at 330.
    uint32_t nOffset = 0;
    uint32_t nItem = 0;
    for (const stLaidOut& st : astItems) {
        const CItem* pclItem = clDesc.pclGetItem(nItem++);
        EXPECT_STREQ(pclItem->pszGetName(), st.pszName);
        EXPECT_EQ(pclItem->eGetAnalysisType(), st.eType) << st.pszName;
        EXPECT_EQ(pclItem->nGetItemSize(), st.nSize) << st.pszName;
        EXPECT_EQ(pclItem->nGetOffset(), nOffset) << st.pszName;
        // The engine keeps an automatic identifier as a unique key, which is what a primary key is here.
        EXPECT_EQ(pclItem->wGetKeyType() & keyword::AnyKind, st.wKind == keyword::Primary ? keyword::Unique : st.wKind)
            << st.pszName;
        if (st.wKind) {
            EXPECT_TRUE(pclItem->wGetKeyType() & keyword::Ascending) << st.pszName;
        }
        nOffset += st.nSize;
    }
    // After the loop the sum is the whole record, so no filler may follow the last item.
    EXPECT_EQ(clDesc.nGetDiskRecordSize(), nOffset);
    EXPECT_TRUE(clDesc.bGetLogFile());
    EXPECT_EQ(clDesc.eGetType(), eDATATYPE::Journal);
    // A journal is marked as a log file but has no log method of its own, so writing to it is not
    // journaled in turn.
    EXPECT_EQ(clDesc.dwLogMethod(), 0u);
    EXPECT_NE(clDesc.pclGetDefaultRecord(), nullptr);
}

TEST(JournalTable, DescribesTheSharedJournalFilesInTheirExternalLayout) {
    // This test opens no engine, so it binds the machine itself before it describes any items.
    BindMachine();
    using enum eVXTYPES;
    using namespace keyword;
    const auto pclIdentification = xpclDescribeJournalIdentification();
    // Text sizes include the end of the text: a GUID of 32 hexadecimal digits takes 33 bytes.
    ExpectLayout(*pclIdentification, {{"ID_FichierJNL", AutoId8, 8, Primary},
                                      {"GUID_Fichier_Source", Text, 33, Duplicates},
                                      {"GUID_Fichier_JNL", Text, 33, Duplicates},
                                      {"Emplacement_Fichier_Source", Text, 256, Duplicates}});
    // ExpectLayout masks the flags away when it compares key kinds, so the flags that let a path
    // be found whatever its case and accents are checked here.
    const CItem* pclLocation = pclIdentification->pclGetItem("Emplacement_Fichier_Source");
    EXPECT_TRUE(pclLocation->wGetKeyType() & IgnoreCase);
    EXPECT_TRUE(pclLocation->wGetKeyType() & IgnoreAccents);
    EXPECT_STREQ(pclIdentification->pszGetPhysicalName(), "JournalIdentification");

    const auto pclOperation = xpclDescribeJournalOperation();
    // The journal file's identifier has two bytes here against eight in the identification file,
    // so an operation can refer to values up to 65535. The thirteen items add up to 112 bytes
    // without any alignment: ID_Operation ends at 8, and Numero_Enregistrement starts at 10.
    ExpectLayout(*pclOperation, {{"ID_Operation", AutoId8, 8, Primary},
                                 {"ID_FichierJNL", UI2, 2, 0},
                                 {"Numero_Enregistrement", UI8, 8, 0},
                                 {"ID_Sauvegarde_Enregistrement_Original", UI8, 8, 0},
                                 {"ID_Sauvegarde_Enregistrement_Modifi\xE9", UI8, 8, 0},
                                 {"ID_FonctionKL", UI2, 2, 0},
                                 {"Poste_Nom", Text, 13, 0},
                                 {"Poste_AdresseIP", UI8, 8, 0},
                                 {"Application", Text, 13, 0},
                                 {"VPosteID", Text, 17, 0},
                                 {"VJournalInfoMsg", Text, 13, 0},
                                 {"Heure_Poste_Client", DateTime, 8, 0},
                                 {"ID_Replica", UI4, 4, 0}});
    EXPECT_STREQ(pclOperation->pszGetPhysicalName(), "JournalOperation");
}

TEST(JournalTable, KeepsTheImagesOfTheJournaledItemsBehindTheFixedOnes) {
    BindMachine();
    using enum _eVITEMTYPE;
    // Passed to DescribeItem as its last argument to mark an item as journaled. Secret is
    // described without it, which is why it must be missing from the backup.
    const auto Journaled = [](CItem& clItem) { clItem.SetLog(true); };
    auto pclSource = MakeRef<CTableDesc>();
    pclSource->xInitDefaultDescription("Customer");
    DescribeItem(*pclSource, {"Id", AutoId8, 0, 0, nullptr, nullptr, Journaled});
    DescribeItem(*pclSource,
                 {"Name", Text, 20, keyword::Duplicates | keyword::IgnoreCase, nullptr, nullptr, [](CItem& clItem) {
                      clItem.SetLog(true);
                      clItem.SetLogKey(true);
                  }});
    DescribeItem(*pclSource, {"Secret", Text, 10});
    DescribeItem(*pclSource, {"Code", AutoId4, 0, 0, nullptr, nullptr, Journaled});
    DescribeItem(*pclSource, {"Notes", TextMemo, 0, 0, nullptr, nullptr, Journaled});
    // A composite key has no bytes of its own in the record. It is marked as journaled on purpose,
    // to show that the mark alone does not bring it into the backup.
    DescribeItem(*pclSource, {"Both", Text, 0, 0, "Name+Secret", nullptr, Journaled});
    pclSource->xCompleteDescription();
    pclSource->SetLogFile(true);
    // A method other than 0 on the source, so that the 0 expected of the backup below shows that
    // it is not inherited.
    pclSource->SetLogMethod(1);

    // The two names have different origins: the logical one is the argument plus JNL, the physical
    // one is the source's name plus JNL.
    const auto pclBackup = xpclDescribeJournalBackup(pclSource.get(), "Clients");
    EXPECT_STREQ(pclBackup->pszGetLogicalName(), "ClientsJNL");
    EXPECT_STREQ(pclBackup->pszGetPhysicalName(), "CustomerJNL");
    EXPECT_EQ(pclBackup->pclGetSourceTableDesc(), pclSource.get());
    EXPECT_EQ(pclBackup->dwLogMethod(), 0u);
    EXPECT_EQ(pclBackup->eGetType(), eDATATYPE::Journal);

    // The ten fixed items, then Id, Name, Code and Notes: not the unjournaled item nor the composite key.
    ASSERT_EQ(pclBackup->nGetNumItems(), 14u);
    const char* apszNames[] = {"ID_Sauvegarde",
                               "Numero_Enregistrement",
                               "Etat_Enregistrement",
                               "ID_FonctionKL",
                               "Poste_Nom",
                               "Poste_AdresseIP",
                               "Application",
                               "VPosteID",
                               "VJournalInfoMsg",
                               "Heure_Poste_Client",
                               "Id",
                               "Name",
                               "Code",
                               "Notes"};
    // The same running sum as in ExpectLayout, but an item can repeat here, so it takes its size
    // times its dimension.
    uint32_t nOffset = 0;
    for (uint32_t i = 0; i < 14; ++i) {
        const CItem* pclItem = pclBackup->pclGetItem(i);
        EXPECT_STREQ(pclItem->pszGetName(), apszNames[i]);
        EXPECT_EQ(pclItem->nGetOffset(), nOffset) << apszNames[i];
        nOffset += pclItem->nGetItemSize() * pclItem->nGetDimension();
    }
    // The backup's identifier stays its only automatic one; the data file's identifiers become keyed integers.
    EXPECT_EQ(pclBackup->pclGetItem("Id")->eGetAnalysisType(), eVXTYPES::I8);
    EXPECT_EQ(pclBackup->pclGetItem("Code")->eGetAnalysisType(), eVXTYPES::I4);
    // One record can have several images, for instance an addition and then a modification, so
    // these keys must accept duplicates. That holds for Id and Code too, although they are unique
    // in the source.
    for (const char* pszKeyed : {"Numero_Enregistrement", "Id", "Name", "Code"})
        EXPECT_EQ(pclBackup->pclGetItem(pszKeyed)->wGetKeyType() & keyword::AnyKind, keyword::Duplicates) << pszKeyed;
    EXPECT_TRUE(pclBackup->pclGetItem("Name")->wGetKeyType() & keyword::IgnoreCase);
    EXPECT_FALSE(pclBackup->pclGetItem("Notes")->bIsKey());
    // The image has the same size as the source item, so a full text fits without being cut.
    EXPECT_EQ(pclBackup->pclGetItem("Name")->nGetItemSize(), pclSource->pclGetItem("Name")->nGetItemSize());

    // Without a journaled item only the fixed ones remain.
    for (uint32_t i = 0; i < pclSource->nGetNumItems(); ++i) pclSource->pclGetItem(i)->SetLog(false);
    EXPECT_EQ(xpclDescribeJournalBackup(pclSource.get(), "Clients")->nGetNumItems(), 10u);
}

}  // namespace
