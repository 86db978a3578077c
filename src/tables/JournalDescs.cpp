#include "tables/JournalDescs.h"

#include <initializer_list>

#include "host/ItemTypes.h"
#include "items/Item.h"
#include "storage/Options.h"

namespace {

struct stJournalItem {
    const char* pszName;
    eVXTYPES eType;
    /// The bytes in the record; a text holds one less character.
    uint32_t nSize = 0;
    uint16_t wKey = 0;
};

/// Each item starts where the previous one ends; keys are ascending.
void xAddItems(CTableDesc& clDesc, std::initializer_list<stJournalItem> astItems) {
    for (const stJournalItem& st : astItems) {
        const auto pclItem = MakeRef<CItem>();
        pclItem->xSetName(st.pszName);
        pclItem->SetAnalysisType(st.eType);
        if (st.eType == eVXTYPES::Text) pclItem->SetItemSize(st.nSize - 1);
        if (st.wKey) pclItem->SetKeyType(st.wKey | keyword::Ascending);
        pclItem->xCompleteDescription(&clDesc);
        clDesc.xAddItemWithoutGap(pclItem.get());
    }
}

CRef<CTableDesc> xpclDescribe(const char* pszName, std::initializer_list<stJournalItem> astItems) {
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xInitDefaultDescription(pszName);
    xAddItems(*pclDesc, astItems);
    pclDesc->xCreateDefaultRecord();
    pclDesc->SetType(eDATATYPE::Journal);
    pclDesc->SetSubType(-1);
    // A journal file is not journaled itself.
    pclDesc->SetLogMethod(0);
    pclDesc->SetReplicat(_eVREPLICAT::NotReplicated);
    pclDesc->SetFileReplicated(false);
    pclDesc->SetLogFile(true);
    return pclDesc;
}

}  // namespace

CRef<CTableDesc> xpclDescribeJournalIdentification() {
    using enum eVXTYPES;
    return xpclDescribe(gpszJournalIdentification,
                        {{"ID_FichierJNL", AutoId8, 8, keyword::Primary},
                         {"GUID_Fichier_Source", Text, 33, keyword::Duplicates},
                         {"GUID_Fichier_JNL", Text, 33, keyword::Duplicates},
                         {"Emplacement_Fichier_Source", Text, 256,
                          keyword::Duplicates | keyword::IgnoreCase | keyword::IgnoreAccents}});
}

CRef<CTableDesc> xpclDescribeJournalOperation() {
    using enum eVXTYPES;
    return xpclDescribe(gpszJournalOperation, {{"ID_Operation", AutoId8, 8, keyword::Primary},
                                               {"ID_FichierJNL", UI2, 2},
                                               {"Numero_Enregistrement", UI8, 8},
                                               {"ID_Sauvegarde_Enregistrement_Original", UI8, 8},
                                               // In the engine's 8-bit character set.
                                               {"ID_Sauvegarde_Enregistrement_Modifi\xE9", UI8, 8},
                                               {"ID_FonctionKL", UI2, 2},
                                               {"Poste_Nom", Text, 13},
                                               {"Poste_AdresseIP", UI8, 8},
                                               {"Application", Text, 13},
                                               {"VPosteID", Text, 17},
                                               {"VJournalInfoMsg", Text, 13},
                                               {"Heure_Poste_Client", DateTime, 8},
                                               {"ID_Replica", UI4, 4}});
}
