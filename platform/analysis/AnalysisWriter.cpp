/*
 * Turns an stAnalysis into the numbered parts of an analysis file. WriteContent lays out the plain
 * bytes of one part in a scratch buffer, pclMakePart puts a checksum before them in a second
 * buffer made with the password, and xWriteAnalysisParts adds the results to the file in part
 * order. Fields carry no names: the order of the writes and the integer type given to each `<<`
 * are the layout, so reordering a line or dropping a cast changes the format. Tests can stop
 * halfway, at abyPartContent, alter the bytes and hand them back to xWriteAnalysisParts.
 */
#include "platform/analysis/AnalysisWriter.h"

#include "base/EltProjetFile.h"
#include "base/TStringPL.h"
#include "index/FTDesc.h"
#include "storage/Checksum.h"

namespace {

/// The language that every caption is given.
constexpr auto CaptionLanguage = static_cast<eLANGUE>(1);

// The fold over the comma operator runs from left to right, so the texts are written in argument
// order. Each passes as a C string and thus ends at its first zero byte; content that may hold
// zeros goes through WriteBytes.
template <class... Texts>
void WriteTexts(CRZBuffer& clOut, const Texts&... sTexts) {
    (clOut.SetString(sTexts.c_str()), ...);
}

// A 32-bit count comes before the raw bytes, so zeros inside survive. An empty string writes the
// count 0 and no bytes.
void WriteBytes(CRZBuffer& clOut, const std::string& sBytes) {
    clOut << static_cast<uint32_t>(sBytes.size());
    clOut.Set(sBytes.data(), static_cast<uint32_t>(sBytes.size()));
}

// Writes a 32-bit count, then the elements in list order; an empty list is the count 0 alone.
// WriteFile relies on that order to number its items.
template <class T, class Writer>
void WriteList(CRZBuffer& clOut, const std::vector<T>& aList, Writer fnWrite) {
    clOut << static_cast<uint32_t>(aList.size());
    for (const T& element : aList) fnWrite(element);
}

void WriteNames(CRZBuffer& clOut, const std::vector<std::string>& asNames) {
    WriteList(clOut, asNames, [&](const std::string& sName) { WriteTexts(clOut, sName); });
}

// The language is chosen before the text is set, so that the text goes under CaptionLanguage. An
// empty caption is serialised as well, which keeps the field present for each item and file.
void WriteCaption(CRZBuffer& clOut, const std::string& sCaption) {
    CTStringPL clCaption;
    clCaption.ChangeLangue(CaptionLanguage);
    clCaption.SetLibelleEnCours(sCaption.c_str());
    clCaption.bSerialise(clOut);
}

void WriteItem(CRZBuffer& clOut, const stAnalysisItem& st, uint32_t nPlace) {
    // The composite bit is added whenever there are components, so a caller need not set it; the
    // caller's own bits are kept.
    const uint16_t wKeyWord = st.wKeyWord | (st.astComponents.empty() ? 0 : keyword::Composite);
    WriteTexts(clOut, st.sName);
    WriteCaption(clOut, st.sCaption);
    WriteTexts(clOut, st.sGUID, st.sExtendedInfo, st.sLocale);
    // Without an explicit rank the place in the list is used: the third item gets 2. An explicit
    // rank of 0 is kept, because the optional tells it from an absent one.
    clOut << static_cast<uint8_t>(st.eType) << st.byFlags << wKeyWord << st.nSize << st.nKeySize << st.nDimension
          << st.nLogicalRank.value_or(nPlace) << st.nIntegerPart << st.nDecimalPart;
    WriteList(clOut, st.astComponents, [&](const stAnalysisComponent& stPart) {
        WriteTexts(clOut, stPart.sName);
        clOut << stPart.wKeyWord;
    });
    // A presence byte comes before each value, so an absent default (0) differs from an empty one
    // (1, then a count of 0).
    WriteList(clOut, st.asDefaultValues, [&](const std::optional<std::string>& sValue) {
        clOut << uint8_t{sValue.has_value()};
        if (sValue) WriteBytes(clOut, *sValue);
    });
    // Always six 16-bit settings, so only the list of thumbnails has a count, not each thumbnail.
    WriteList(clOut, st.aawThumbnails, [&](const std::array<uint16_t, 6>& awThumbnail) {
        for (const uint16_t wSetting : awThumbnail) clOut << wSetting;
    });
}

void WriteFullTextIndex(CRZBuffer& clOut, const stAnalysisFullTextIndex& st) {
    const uint8_t bySwitches = (st.bCaseSensitive ? ftswitch::CaseSensitive : 0) |
                               (st.bAccentSensitive ? ftswitch::AccentSensitive : 0) |
                               (st.bHTML ? ftswitch::DecodeHTML : 0) | (st.bRTF ? ftswitch::DecodeRTF : 0);
    clOut << CFTDesc::TagCS;
    WriteTexts(clOut, st.sName, st.sItems);
    clOut << st.nMinimalLength << bySwitches;
}

void WriteFile(CRZBuffer& clOut, const stAnalysisFile& st, const std::string& sAnalysisGUID) {
    // An analysis GUID given for the file wins, even an empty one; otherwise the file takes that
    // of the whole analysis.
    WriteTexts(clOut, st.sName, st.sAbbreviation, st.sPhysicalName, st.sExtension, st.sDirectory, st.sSubstDirectory,
               st.sDBTableName, st.sExtendedInfo, st.sAnalysisGUID.value_or(sAnalysisGUID), st.sGUID);
    // Each of the four directories is written twice in a row, which makes eight texts in the part.
    for (const std::string* psPath : {&st.sJournalDirectory, &st.sOperationJournalDirectory,
                                      &st.sJournalBackupDirectory, &st.sReplicationDirectory})
        WriteTexts(clOut, *psPath, *psPath);
    clOut << st.nGeneration << static_cast<int32_t>(st.eKind) << st.nSubKind << st.dwFlags << st.dwLogMethod
          << static_cast<uint16_t>(st.eReplicat) << static_cast<uint8_t>(st.eFormat);
    // One byte each, in the order data, index, memo; the byte for the packing of memos follows
    // them.
    for (const eBUFFER_CRYPTMETHOD eMethod : {st.eFicCryptMethod, st.eNdxCryptMethod, st.eMmoCryptMethod})
        clOut << static_cast<uint8_t>(eMethod);
    clOut << static_cast<uint8_t>(st.eMmoPackMethod);

    WriteCaption(clOut, st.sCaption);
    WriteTexts(clOut, st.sConnection);
    // Counts through the successive calls of the lambda, from 0. A composite key is an item of the
    // list too, so it takes a place like the others.
    uint32_t nPlace = 0;
    WriteList(clOut, st.astItems, [&](const stAnalysisItem& stItem) { WriteItem(clOut, stItem, nPlace++); });
    WriteList(clOut, st.astFullTextIndexes, [&](const auto& stIndex) { WriteFullTextIndex(clOut, stIndex); });
}

void WriteContent(CRZBuffer& clOut, rzd::ePART ePart, const stAnalysis& stAll) {
    // There is no default case, so that a compiler can warn when a new part has no branch.
    // PartCount is only the number of parts and writes nothing.
    switch (ePart) {
    case rzd::Identification: return WriteTexts(clOut, stAll.sName, stAll.sGUID);
    case rzd::Globals:
        return WriteTexts(clOut, stAll.sName, stAll.sGUID, stAll.sJournalDirectory, stAll.sJournalPassword);
    case rzd::Files:
        return WriteList(clOut, stAll.astFiles, [&](const stAnalysisFile& st) { WriteFile(clOut, st, stAll.sGUID); });
    case rzd::Links:
        // The two cardinalities of each side directly follow the file and key they belong to, so
        // the texts and numbers alternate and cannot be gathered into one call.
        return WriteList(clOut, stAll.astLinks, [&](const stAnalysisLink& st) {
            WriteTexts(clOut, st.sName, st.sSourceFile, st.sSourceKey);
            clOut << st.nSourceMin << st.nSourceMax;
            WriteTexts(clOut, st.sLinkedFile, st.sLinkedKey);
            clOut << st.nLinkedMin << st.nLinkedMax << st.byRules;
        });
    case rzd::Connections:
        return WriteList(clOut, stAll.astConnections, [&](const stAnalysisConnection& st) {
            WriteTexts(clOut, st.sName, st.sUser, st.sPassword, st.sSource, st.sDatabase, st.sProvider,
                       st.sExtendedInfo);
            clOut << static_cast<int32_t>(st.eAccess) << st.dwCursorOptions;
        });
    case rzd::Groups:
        return WriteList(clOut, stAll.astGroups, [&](const stAnalysisGroup& st) {
            WriteTexts(clOut, st.sName);
            WriteNames(clOut, st.asFiles);
        });
    case rzd::Libraries:
        return WriteList(clOut, stAll.astLibraries, [&](const stAnalysisLibrary& st) {
            WriteTexts(clOut, st.sName);
            clOut << st.dwKind << st.qwIdent << st.dwVersion;
            WriteBytes(clOut, st.sContent);
        });
    case rzd::Triggers:
        return WriteList(clOut, stAll.astTriggers, [&](const stAnalysisTrigger& st) {
            WriteTexts(clOut, st.sName, st.sProcedure);
            clOut << st.qwIdent << st.dwVersion << st.dwType;
            WriteList(clOut, st.awCommands, [&](uint16_t wCommand) { clOut << wCommand; });
            WriteNames(clOut, st.asTables);
        });
    case rzd::PartCount: return;
    }
}

// The identification part is made without the password and opens with the version and the
// protection flag, so both can be read before the password is known. These two values stand ahead
// of the checksum, which covers `abyContent` alone. The other parts start directly with the
// checksum.
CRef<CRZBuffer> pclMakePart(rzd::ePART ePart, const stAnalysis& stAll, const std::vector<uint8_t>& abyContent) {
    const auto dwSize = static_cast<uint32_t>(abyContent.size());
    const bool bIdentification = ePart == rzd::Identification;
    CRef<CRZBuffer> pclPart = rzd::pclNewPartBuffer(bIdentification ? nullptr : stAll.sPassword.c_str());
    if (bIdentification) *pclPart << stAll.wVersion << (stAll.sPassword.empty() ? uint16_t{0} : rzd::ProtectedFlag);
    *pclPart << dwChecksum(abyContent.data(), dwSize);
    pclPart->Set(abyContent.data(), dwSize);
    return pclPart;
}

}  // namespace

// Returns a copy of the bytes, since the buffer that holds them ends with this function.
std::vector<uint8_t> abyPartContent(rzd::ePART ePart, const stAnalysis& stContent) {
    CRZBuffer clContent;
    WriteContent(clContent, ePart, stContent);
    const uint8_t* pbyContent = clContent.pbyGetUncodedBuffer();
    return {pbyContent, pbyContent + clContent.dwGetUncodedSize()};
}

void xWriteAnalysis(const char* pszPath, const stAnalysis& stContent) {
    // Indexed by rzd::ePART, whose values are taken to run from 0 to PartCount - 1; a part's
    // position here is also its number in the file.
    std::array<std::vector<uint8_t>, rzd::PartCount> aabyParts;
    for (uint32_t nPart = 0; nPart < rzd::PartCount; ++nPart)
        aabyParts[nPart] = abyPartContent(static_cast<rzd::ePART>(nPart), stContent);
    xWriteAnalysisParts(pszPath, stContent, aabyParts);
}

void xWriteAnalysisParts(const char* pszPath, const stAnalysis& stContent,
                         const std::array<std::vector<uint8_t>, rzd::PartCount>& aabyParts) {
    CEltProjetFile clFile(filetype::Analysis);
    clFile.xOpen(pszPath, eFORMAT::Ansi, eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    // The number of parts is set before the first one is initialised, and each is initialised
    // before its content is added.
    clFile.SetNbPartie(rzd::PartCount);
    for (uint32_t nPart = 0; nPart < rzd::PartCount; ++nPart) {
        clFile.xInitPartie(nPart, 0);
        // The temporary CRef lives until the end of the full expression, so the raw pointer stays
        // valid during the call but not after it.
        clFile.xAddPartie(nPart, pclMakePart(static_cast<rzd::ePART>(nPart), stContent, aabyParts[nPart]).get());
    }
}
