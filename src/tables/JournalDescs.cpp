/*
 * Builds in code the descriptions of three kinds of journal file: identification, operation and
 * backup. The fixed items are short tables of names, types, sizes and keys, which one helper turns
 * into items of a `CTableDesc`. The first two descriptions start from a default one; a backup
 * starts from a copy of its data file's description, then takes fixed items followed by the
 * journaled items of that file. In each case the items come first, and `xFinishJournalDescription`
 * then creates the default record and applies the journal settings. The steps can also be called
 * one by one, in that same order.
 */
#include "tables/JournalDescs.h"

#include <initializer_list>
#include <string>

#include "host/ItemTypes.h"
#include "items/Item.h"
#include "storage/Options.h"
#include "values/Any.h"

namespace {

// One row of the tables below. `nSize` is read only for a text; for the other types it merely
// documents the width.
struct stJournalItem {
    const char* pszName;
    eVXTYPES eType;
    /// The bytes in the record; a text holds one less character.
    uint32_t nSize = 0;
    // Zero is no key. `xAddItems` adds the ascending flag, so the rows leave it out.
    uint16_t wKey = 0;
    /// A default other than the type's.
    int64_t llDefault = 0;
};

/// The command code of an image that no command has given yet.
constexpr int64_t NoCommand = 65535;

/// Each item starts where the previous one ends; keys are ascending.
void xAddItems(CTableDesc& clDesc, std::initializer_list<stJournalItem> astItems) {
    for (const stJournalItem& st : astItems) {
        const auto pclItem = MakeRef<CItem>();
        pclItem->xSetName(st.pszName);
        pclItem->SetAnalysisType(st.eType);
        // A text of 33 bytes is given a size of 32. A text row must have a size: with 0 the
        // unsigned subtraction would wrap to 4294967295.
        if (st.eType == eVXTYPES::Text) pclItem->SetItemSize(st.nSize - 1);
        if (st.wKey) pclItem->SetKeyType(st.wKey | keyword::Ascending);
        // Zero means that the row asks for no default, so the type's own stays.
        if (st.llDefault) {
            CAny clDefault;
            clDefault.SetI8(st.llDefault);
            pclItem->bSetDefaultValue(&clDefault, -1, nullptr);
        }
        pclItem->xCompleteDescription(&clDesc);
        clDesc.xAddItemWithoutGap(pclItem.get());
    }
}

}  // namespace

// Call it once the items are in, as both callers here do. For a backup it also comes after the
// copy of the source's description, so these settings have the last word over those of the data
// file.
void xFinishJournalDescription(CTableDesc& clDesc) {
    CTableDesc* pclDesc = &clDesc;
    pclDesc->xCreateDefaultRecord();
    pclDesc->SetType(eDATATYPE::Journal);
    pclDesc->SetSubType(-1);
    // A journal file is not journaled itself.
    pclDesc->SetLogMethod(0);
    pclDesc->SetReplicat(_eVREPLICAT::NotReplicated);
    pclDesc->SetFileReplicated(false);
    pclDesc->SetLogFile(true);
}

namespace {

// `pfnAddItems` is the only part that differs between the two fixed files; it runs between the
// default description and the finishing step.
CRef<CTableDesc> xpclDescribe(const char* pszName, void (*pfnAddItems)(CTableDesc&)) {
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xInitDefaultDescription(pszName);
    pfnAddItems(*pclDesc);
    xFinishJournalDescription(*pclDesc);
    return pclDesc;
}

/// A journaled item of the data file, at the end of the backup record.
void xAddJournaledItem(CTableDesc& clDesc, const CItem* pclSource) {
    const auto pclItem = MakeRef<CItem>();
    pclItem->xCopyPhysicalDescription(pclSource);
    if (pclSource->bIDAuto()) {
        // An ordinary integer, so that the backup's own identifier stays its only automatic one.
        const bool bFourBytes = pclSource->nGetItemSize() * pclSource->nGetDimension() == 4;
        // Chosen by total width, so that the item takes as many bytes as its source: 4 bytes give
        // I4, 8 give I8.
        pclItem->xSetType(bFourBytes ? _eVITEMTYPE::I4 : _eVITEMTYPE::I8);
    }
    if (pclSource->bIDAuto() || pclSource->bGetLogKey()) {
        // Only the text options of the source key are kept. Duplicates are allowed even where the
        // source key is unique, since several images of one record can carry the same value.
        const uint16_t wKey =
            (pclSource->wGetKeyType() & keyword::TextOptions) | keyword::Duplicates | keyword::Ascending;
        pclItem->SetKeyType(wKey);
        // The key is made of this one item, so its first component is the item itself.
        pclItem->SetComponent(0, pclItem.get(), wKey);
    }
    clDesc.xAddItemWithoutGap(pclItem.get());
}

}  // namespace

void xAddJournalIdentificationItems(CTableDesc& clDesc) {
    using enum eVXTYPES;
    // The order and sizes fix the layout. Counted from the first item, the others start at 8, 41
    // and 74, and the record part ends at 330.
    xAddItems(clDesc, {{"ID_FichierJNL", AutoId8, 8, keyword::Primary},
                       {"GUID_Fichier_Source", Text, 33, keyword::Duplicates},
                       {"GUID_Fichier_JNL", Text, 33, keyword::Duplicates},
                       {"Emplacement_Fichier_Source", Text, 256,
                        keyword::Duplicates | keyword::IgnoreCase | keyword::IgnoreAccents}});
}

void xAddJournalOperationItems(CTableDesc& clDesc) {
    using enum eVXTYPES;
    // Only the first item is a key; the rows without a fourth value leave `wKey` at 0.
    xAddItems(clDesc, {{"ID_Operation", AutoId8, 8, keyword::Primary},
                       {"ID_FichierJNL", UI2, 2},
                       {"Numero_Enregistrement", UI8, 8},
                       {"ID_Sauvegarde_Enregistrement_Original", UI8, 8},
                       {gpszModifiedImageItem, UI8, 8},
                       {"ID_FonctionKL", UI2, 2},
                       {"Poste_Nom", Text, 13},
                       {"Poste_AdresseIP", UI8, 8},
                       {"Application", Text, 13},
                       {"VPosteID", Text, 17},
                       {"VJournalInfoMsg", Text, 13},
                       {"Heure_Poste_Client", DateTime, 8},
                       {"ID_Replica", UI4, 4}});
}

CRef<CTableDesc> xpclDescribeJournalIdentification() {
    return xpclDescribe(gpszJournalIdentification, xAddJournalIdentificationItems);
}

CRef<CTableDesc> xpclDescribeJournalOperation() {
    return xpclDescribe(gpszJournalOperation, xAddJournalOperationItems);
}

// Does not finish the description: `xFinishJournalDescription` must follow.
void xDescribeJournalBackup(CTableDesc& clDesc, CTableDesc* pclSource, const char* pszAccessName) {
    using enum eVXTYPES;
    CTableDesc* pclDesc = &clDesc;
    // Copied first, so that the names and directory set next replace those of the data file.
    pclDesc->xCopyDescription(pclSource);
    // An access named "Client" on a physical file "CLI" gives "ClientJNL" and "CLIJNL".
    pclDesc->xSetLogicalName((std::string(pszAccessName) + gpszJournalSuffix).c_str());
    pclDesc->xSetPhysicalName((std::string(pclSource->pszGetPhysicalName()) + gpszJournalSuffix).c_str());
    if (const char* pszSavePath = pclSource->pszGetSaveTablePath(); pszSavePath && *pszSavePath)
        pclDesc->xSetDefaultDirectory(pszSavePath);
    pclDesc->SetSourceTableDesc(pclSource);
    // The record number is a key with duplicates, because a record can have several images.
    // `NoCommand` is 65535, the largest value that the two bytes of its item can hold.
    xAddItems(clDesc, {{"ID_Sauvegarde", AutoId8, 8, keyword::Primary},
                       {"Numero_Enregistrement", UI8, 8, keyword::Duplicates},
                       {"Etat_Enregistrement", UI8, 8},
                       {"ID_FonctionKL", UI2, 2, 0, NoCommand},
                       {"Poste_Nom", Text, 13},
                       {"Poste_AdresseIP", UI8, 8},
                       {"Application", Text, 13},
                       {"VPosteID", Text, 17},
                       {"VJournalInfoMsg", Text, 13},
                       {"Heure_Poste_Client", DateTime, 8}});
    for (uint32_t i = 0; i < pclSource->nGetNumItems(); ++i) {
        const CItem* pclItem = pclSource->pclGetItem(i);
        // Source order is kept. Composed keys are left out even when marked for the journal.
        if (pclItem && pclItem->bGetLog() && !pclItem->bIsComposedKey()) xAddJournaledItem(clDesc, pclItem);
    }
}

CRef<CTableDesc> xpclDescribeJournalBackup(CTableDesc* pclSource, const char* pszAccessName) {
    auto pclDesc = MakeRef<CTableDesc>();
    xDescribeJournalBackup(*pclDesc, pclSource, pszAccessName);
    xFinishJournalDescription(*pclDesc);
    return pclDesc;
}
