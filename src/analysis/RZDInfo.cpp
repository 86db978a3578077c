/*
 * Decodes the records of an analysis from a CRZBuffer. Each xRead takes its fields in stored order
 * from the one shared buffer, so a read that is added, dropped or moved shifts every field after
 * it. Records with nested lists pass the same buffer down to their elements, and conditions on the
 * input go through xRequireWellFormed.
 */
#include "analysis/RZDInfo.h"

#include "analysis/FormReading.h"
#include "base/TStringPL.h"

// The whole caption object is consumed, though just one of its texts is returned, so the buffer
// stands on the next field.
CTString xsReadCaption(CRZBuffer& clBuffer) {
    CTStringPL clCaption;
    xRequireWellFormed(clCaption.bDeserialise(clBuffer));
    return clCaption.pszRecupLibelleEnCours();
}

CRZGUID CRZDInfoFichier::clGetGUIDAnalyse() const {
    CRZGUID clGUID;
    clGUID.ChaineVersGUID(pszGetGUIDAnalyse());
    return clGUID;
}

void CRZDInfoFichier::xRead(CRZBuffer& clBuffer) {
    m_stSettings.xRead(clBuffer);
    m_sCaption = xsReadCaption(clBuffer);
    m_sConnection = clBuffer.xpszGetString();
    xReadList(clBuffer, m_aclItems, [&](CRZDInfoRubrique& clItem) { clItem.xRead(clBuffer); });
    xReadList(clBuffer, m_aclFullTextIndexes, [&](CFTDesc& clIndex) {
        // The tag is consumed here, so bDeserializeCS starts on the byte after it.
        xRequireWellFormed(clBuffer.Read<uint8_t>() == CFTDesc::TagCS);
        clIndex.bDeserializeCS(&clBuffer);
    });

    // The lists use a logical rank as a place in an array.
    std::vector<bool> abTaken(m_aclItems.size());
    // With as many flags as items, no rank out of range and none twice, the ranks are exactly 0 to
    // size - 1. Three items may have 2, 0, 1; both 0, 1, 1 and 0, 1, 3 are refused.
    for (const CRZDInfoRubrique& clItem : m_aclItems) {
        xRequireWellFormed(clItem.nGetLogicalRank() < abTaken.size() && !abTaken[clItem.nGetLogicalRank()]);
        abTaken[clItem.nGetLogicalRank()] = true;
    }
}

void CRZDInfoLiaison::xRead(CRZBuffer& clBuffer) {
    m_sName = clBuffer.xpszGetString();
    for (stSide* pstSide : {&m_stSource, &m_stLinked}) {
        pstSide->sFile = clBuffer.xpszGetString();
        pstSide->sItem = clBuffer.xpszGetString();
        clBuffer >> pstSide->nMin >> pstSide->nMax;
    }
    clBuffer >> m_byRules;
}

void CRZDInfoConnexion::xRead(CRZBuffer& clBuffer) {
    // The order of this list is the order of the texts in the buffer.
    for (CTString* psText : {&sName, &sUser, &sPassword, &sSource, &sDatabase, &sProvider, &sExtendedInfo})
        *psText = clBuffer.xpszGetString();
    eAccess = static_cast<eACCESS>(clBuffer.Read<int32_t>());
    clBuffer >> dwCursorOptions;
}

void CRZDInfoGroupe::xRead(CRZBuffer& clBuffer) {
    m_sName = clBuffer.xpszGetString();
    xReadTexts(clBuffer, m_asFiles);
}

void CRZDInfoLibrary::xRead(CRZBuffer& clBuffer) {
    m_sName = clBuffer.xpszGetString();
    clBuffer >> m_dwKind >> m_qwIdent >> m_dwVersion;
    const auto dwSize = clBuffer.Read<uint32_t>();
    m_clContent.CopyBuffer(clBuffer.xpbyTake(dwSize), dwSize);
}

void CRZDInfoTrigger::xRead(CRZBuffer& clBuffer) {
    m_sName = clBuffer.xpszGetString();
    m_sProcedure = clBuffer.xpszGetString();
    clBuffer >> m_qwIdent >> m_dwVersion >> m_dwType;
    xReadList(clBuffer, m_awCommands, [&](uint16_t& wCommand) { clBuffer >> wCommand; });
    xReadTexts(clBuffer, m_asTables);
}
