/*
 * Loads an analysis from a container of separately coded parts into lists of records, and answers
 * look-ups from those lists. The identification part is read first and without a password, because
 * its uncoded start tells the version and whether a password applies. The globals part follows,
 * and its checksum shows whether the password fits before the record parts are read. Both ways of
 * opening fill a local object and move it into place at the end, so a failure leaves the current
 * one unchanged. The index of links refers to files and links by position, so it is built once
 * both lists are complete.
 */
#include "analysis/RZDAnalyse.h"

#include <algorithm>

#include "analysis/AnalysisFormat.h"
#include "analysis/FormReading.h"
#include "base/EltProjetFile.h"
#include "base/MemoryStream.h"
#include "base/StringFunctions.h"
#include "storage/Checksum.h"

namespace {

// A null name equals nothing, not even another null, so a look-up by a null name finds no record.
bool bSameName(const char* pszFirst, const char* pszSecond) {
    return pszFirst && pszSecond && STR_nCmpLogiqueAnsiFast(pszFirst, pszSecond) == 0;
}

// The first match in file order wins. The result points into the vector, so it holds only while
// the vector is left alone.
template <class Record, class Test>
const Record* pclFindIf(const std::vector<Record>& aclRecords, Test fnTest) {
    const auto itFound = std::ranges::find_if(aclRecords, fnTest);
    return itFound == aclRecords.end() ? nullptr : &*itFound;
}

template <class Record>
const Record* pclFindByName(const std::vector<Record>& aclRecords, const char* pszName) {
    return pclFindIf(aclRecords, [&](const Record& clRecord) { return bSameName(clRecord.pszGetNom(), pszName); });
}

// The answer depends on the find alone: a null target turns the call into a plain test of
// existence.
template <class Record>
bool bHandOut(const Record* pclFound, Record* pclTarget) {
    if (pclFound && pclTarget) *pclTarget = *pclFound;
    return pclFound;
}

// The cursor moves only while a record is left. With two records it goes 0, 1, 2, and further
// calls answer false and leave it at 2.
template <class Record>
bool bHandOutNext(const std::vector<Record>& aclRecords, uint32_t* pnCursor, Record* pclTarget) {
    return *pnCursor < aclRecords.size() && bHandOut(&aclRecords[(*pnCursor)++], pclTarget);
}

// `nSite` tells the places that throw apart: 1 to 4 use this helper, and 5 is the wrong password.
CXError clUnreadable(uint32_t nSite, const char* pszPath) {
    return clMakeError(family::Analysis, nSite, err::NotAnAnalysis, pszPath, "7");
}

/// Runs an operation on the open container, and names the analysis in whatever error it throws.
template <class Operation>
void xWithContainer(const char* pszPath, const CSimpleBuffer* pclImage, Operation fnOperation) {
    try {
        // Declared before the container, so it is destroyed after it. It stays null when there is
        // no image.
        CRef<CMemoryStream> pclStream;
        if (pclImage) {
            pclStream = MakeRef<CMemoryStream>();
            // The stream is only read.
            pclStream->xAssociate(const_cast<uint8_t*>(pclImage->pGetConstBuffer()), pclImage->dwLng());
        }
        CEltProjetFile clFile(pclStream.get(), filetype::Analysis);
        clFile.xOpen(pszPath, eFORMAT::Ansi, eACCESS::Read);
        fnOperation(clFile);
    } catch (const CXError& clCaught) {
        // A memory stream refuses without a message.
        CXError clError = clCaught.nGetUserErrorCode() ? clCaught : clUnreadable(1, pszPath);
        clError.AddInfo(EIT_PATHRZD, pszPath);
        throw clError;
    }
}

// Every part gets a buffer of its own, still coded when it is returned. A null password gives the
// coding that the identification part uses.
CRef<CRZBuffer> xpclLoadPart(CEltProjetFile& clFile, rzd::ePART ePart, const char* pszPassword) {
    CRef<CRZBuffer> pclPart = rzd::pclNewPartBuffer(pszPassword);
    clFile.xGetPartie(ePart, pclPart.get());
    return pclPart;
}

/// Decodes a part and checks the rest against the checksum that lies at the cursor.
bool bOpenPart(CRZBuffer& clPart) {
    // The order matters: the checksum is itself coded, so decoding comes first, and the length is
    // tested before the four bytes are read.
    if (!clPart.bDecode() || clPart.bEndOfBuffer(sizeof(uint32_t))) return false;
    const auto dwExpected = clPart.Read<uint32_t>();
    // The read has moved the cursor past the checksum, so the sum covers only what follows it.
    return dwExpected == dwChecksum(clPart.pbyGetCurrentBuffer(), clPart.dwGetBytesLeft());
}

/// Runs a reader that must use up the part, and turns its failure into the error of a damaged analysis.
template <class Reader>
void xParsePart(CRZBuffer& clPart, bool bIntact, const char* pszPath, Reader fnRead) {
    // Bytes left over after the reader count as damage, just like a bad checksum. The error caught
    // here is dropped, and the caller sees only NotAnAnalysis with the path.
    try {
        xRequireWellFormed(bIntact);
        fnRead();
        xRequireWellFormed(clPart.bEndOfBuffer());
    } catch (const CXError&) {
        throw clUnreadable(2, pszPath);
    }
}

struct stPlainHeader {
    uint16_t wVersion;
    bool bProtected;
};

// The two 16-bit reads use up exactly the 4 plain bytes, so this works before decoding and must
// come before bOpenPart on the same buffer. Only bit 0x1 of the second word counts: 3 means
// protected, 2 does not.
stPlainHeader xstReadPlainHeader(CRZBuffer& clIdentification, const char* pszPath) {
    if (clIdentification.dwGetSizeDirect() < rzd::PlainBytes) throw clUnreadable(3, pszPath);
    const auto wVersion = clIdentification.Read<uint16_t>();
    return {wVersion, (clIdentification.Read<uint16_t>() & rzd::ProtectedFlag) != 0};
}

// Nothing is decoded and the version is not judged here, so analyses of other generations can
// answer too.
stPlainHeader xstReadPlainHeader(const char* pszPath) {
    stPlainHeader stHeader{};
    xWithContainer(pszPath, nullptr, [&](CEltProjetFile& clFile) {
        stHeader = xstReadPlainHeader(*xpclLoadPart(clFile, rzd::Identification, nullptr), pszPath);
    });
    return stHeader;
}

}  // namespace

// The target is written only on success; after false it keeps its former value.
bool CRZDANALYSE::xbGetVersion(const char* pszPath, uint16_t* pwVersion) {
    try {
        *pwVersion = xstReadPlainHeader(pszPath).wVersion;
        return true;
    } catch (const CXError&) {
        return false;
    }
}

// An unreadable file throws, so false means that the file was read and has no password.
bool CRZDANALYSE::xbExisteMotDePasse(const char* pszPath) {
    return xstReadPlainHeader(pszPath).bProtected;
}

// The move replaces everything, so files, links and other records from an earlier full open are
// gone afterwards.
void CRZDANALYSE::xOuvreRZD(const char* pszPath) {
    CRZDANALYSE clRead;
    xWithContainer(pszPath, nullptr, [&](CEltProjetFile& clFile) { clRead.__xReadIdentification(clFile, pszPath); });
    *this = std::move(clRead);
}

void CRZDANALYSE::xOuvreRZD(const char* pszPath, const char* pszPassword, const CSimpleBuffer* pclImage) {
    CRZDANALYSE clRead;
    xWithContainer(pszPath, pclImage, [&](CEltProjetFile& clFile) {
        // Has to run first: it sets the path and the protection flag that the content reader and
        // the choice of password rely on.
        clRead.__xReadIdentification(clFile, pszPath);
        clRead.__xReadContent(clFile, clRead.m_bProtected ? pszPassword : nullptr);
    });
    // Needs no container, so it runs after the file is closed. The index holds positions, not
    // pointers, and so survives the move below.
    clRead.__xListLinksByFile();
    *this = std::move(clRead);
}

void CRZDANALYSE::__xReadIdentification(CEltProjetFile& clFile, const char* pszPath) {
    const CRef<CRZBuffer> pclPart = xpclLoadPart(clFile, rzd::Identification, nullptr);
    const stPlainHeader stHeader = xstReadPlainHeader(*pclPart, pszPath);
    // Refused before anything is decoded. A file of version 1282 fails here, although xbGetVersion
    // reports its number.
    if (!s_bIsVersionRZ6(stHeader.wVersion)) throw clUnreadable(4, pszPath);

    m_sPath = pszPath;
    m_bProtected = stHeader.bProtected;
    xParsePart(*pclPart, bOpenPart(*pclPart), pszPath, [&] {
        m_sName = pclPart->xpszGetString();
        m_sGUID = pclPart->xpszGetString();
        // Only the upper length is checked; a shorter or empty identifier passes.
        xRequireWellFormed(m_sGUID.svGet().size() <= CRZGUID::TextLength);
    });
}

void CRZDANALYSE::__xReadContent(CEltProjetFile& clFile, const char* pszPassword) {
    const CRef<CRZBuffer> pclGlobals = xpclLoadPart(clFile, rzd::Globals, pszPassword);
    const bool bIntact = bOpenPart(*pclGlobals);
    // In a protected analysis a failed checksum is reported as a wrong password, so real damage to
    // this part gives the same error. Without protection it falls through to xParsePart and
    // becomes NotAnAnalysis.
    if (!bIntact && m_bProtected) xThrowError(family::Analysis, 5, err::WrongAnalysisPassword, pszGetPath());
    // Kept so that bGoodPassword can compare keys later without the file.
    m_abyKey = *pclGlobals->pGetCryptKey();
    xParsePart(*pclGlobals, bIntact, pszGetPath(), [&] {
        // The globals repeat the name and the identifier, which must match those of the
        // identification part. Both reads also move the cursor on to the journal fields.
        xRequireWellFormed(m_sName == pclGlobals->xpszGetString() && m_sGUID == pclGlobals->xpszGetString());
        m_sJournalDirectory = pclGlobals->xpszGetString();
        m_sJournalPassword = pclGlobals->xpszGetString();
    });

    // The password has been proved by the globals at this point, so a part that fails here is
    // reported as damaged. Each part must be used up by its own list.
    const auto xReadRecords = [&](rzd::ePART ePart, auto& aclRecords) {
        const CRef<CRZBuffer> pclPart = xpclLoadPart(clFile, ePart, pszPassword);
        xParsePart(*pclPart, bOpenPart(*pclPart), pszGetPath(),
                   [&] { xReadList(*pclPart, aclRecords, [&](auto& clRecord) { clRecord.xRead(*pclPart); }); });
    };
    xReadRecords(rzd::Files, m_aclFiles);
    xReadRecords(rzd::Links, m_aclLinks);
    xReadRecords(rzd::Connections, m_aclConnections);
    xReadRecords(rzd::Groups, m_aclGroups);
    xReadRecords(rzd::Libraries, m_aclLibraries);
    xReadRecords(rzd::Triggers, m_aclTriggers);
}

// Every file gets a list, possibly empty. If link 0 joins A to B and link 1 joins B to itself, A
// gets {0} and B gets {0, 1}.
void CRZDANALYSE::__xListLinksByFile() {
    m_aanLinksByFile.resize(m_aclFiles.size());
    for (uint32_t nLink = 0; nLink < m_aclLinks.size(); ++nLink) {
        const CRZDInfoFichier* pclSource = pclFindFichier(m_aclLinks[nLink].pszGetFicSource());
        const CRZDInfoFichier* pclLinked = pclFindFichier(m_aclLinks[nLink].pszGetFicRelie());
        // The distance from the start of the vector is the file's position. An end whose file is
        // not in the analysis is passed over.
        if (pclSource) m_aanLinksByFile[pclSource - m_aclFiles.data()].push_back(nLink);
        // The second test keeps a link from a file to itself from being listed twice.
        if (pclLinked && pclLinked != pclSource) m_aanLinksByFile[pclLinked - m_aclFiles.data()].push_back(nLink);
    }
}

// Derives the key by building an empty part buffer with the same settings as for loading, then
// compares it with the key of the open.
bool CRZDANALYSE::bGoodPassword(const char* pszPassword) const {
    return !m_bProtected || *rzd::pclNewPartBuffer(pszPassword)->pGetCryptKey() == m_abyKey;
}

const CRZDInfoFichier* CRZDANALYSE::pclFindFichier(const char* pszName) const {
    return pclFindByName(m_aclFiles, pszName);
}

const CRZDInfoFichier* CRZDANALYSE::pclFindFichierByAbreviation(const char* pszAbbreviation) const {
    return pclFindIf(m_aclFiles, [&](const CRZDInfoFichier& clFile) {
        // Files without an abbreviation are skipped, or an empty argument would match the first of
        // them.
        return *clFile.pszGetAbreviation() && bSameName(clFile.pszGetAbreviation(), pszAbbreviation);
    });
}

const CRZDInfoFichier* CRZDANALYSE::pclFindFichier(const CRZGUID& clTableGUID) const {
    // Every file without an identifier would answer to the zero one.
    if (clTableGUID == CRZGUID()) return nullptr;
    // Identifiers are stored as text and converted again for each file compared, so the cost grows
    // with the number of files.
    return pclFindIf(m_aclFiles, [&](const CRZDInfoFichier& clFile) {
        CRZGUID clGUID;
        clGUID.ChaineVersGUID(clFile.stGetSettings().sTableGUID.pszGet());
        return clGUID == clTableGUID;
    });
}

bool CRZDANALYSE::xbGetInfoFichier(const char* pszName, CRZDInfoFichier* pclFile) const {
    return bHandOut(pclFindFichier(pszName), pclFile);
}

bool CRZDANALYSE::xbGetInfoFichier(const CRZGUID& clTableGUID, CRZDInfoFichier* pclFile) const {
    return bHandOut(pclFindFichier(clTableGUID), pclFile);
}

// `nLink` is a copy, so the advance of the cursor is lost and only the range test remains: with 3
// links, 0 to 2 succeed and 3 answers false.
bool CRZDANALYSE::xbGetInfoLiaison(uint32_t nLink, CRZDInfoLiaison* pclLink) const {
    return bHandOutNext(m_aclLinks, &nLink, pclLink);
}

bool CRZDANALYSE::xbGetInfoLiaison(const char* pszName, CRZDInfoLiaison* pclLink) const {
    return bHandOut(pclFindByName(m_aclLinks, pszName), pclLink);
}

bool CRZDANALYSE::xbGetInfoLiaison(const char* pszFile1, const char* pszItem1, const char* pszFile2,
                                   const char* pszItem2, CRZDInfoLiaison* pclLink) const {
    const auto pclFrom = [&](const char* pszFile, const char* pszItem, const char* pszToFile, const char* pszToItem) {
        return pclFindIf(m_aclLinks, [&](const CRZDInfoLiaison& clLink) {
            return bSameName(clLink.pszGetFicSource(), pszFile) && bSameName(clLink.pszGetRubSource(), pszItem) &&
                   bSameName(clLink.pszGetFicRelie(), pszToFile) && bSameName(clLink.pszGetRubRelie(), pszToItem);
        });
    };
    // The order given is tried over all links before the reverse one. The record keeps its stored
    // direction, so its source may be the caller's second file.
    return bHandOut(pclFrom(pszFile1, pszItem1, pszFile2, pszItem2), pclLink) ||
           bHandOut(pclFrom(pszFile2, pszItem2, pszFile1, pszItem1), pclLink);
}

// A file without links gives an empty list, not null. The pointer leads into the index and ends
// with it.
const std::vector<uint32_t>* CRZDANALYSE::panGetLiaisonsDuFichier(const char* pszFile) const {
    const CRZDInfoFichier* pclFile = pclFindFichier(pszFile);
    return pclFile ? &m_aanLinksByFile[pclFile - m_aclFiles.data()] : nullptr;
}

// The cursor counts within the file's own list and is not a link number. For the list {2, 5} it
// gives link 2, then link 5, then false with the cursor at 2.
bool CRZDANALYSE::xbEnumNextLiaison(const char* pszFile, uint32_t* pnCursor, CRZDInfoLiaison* pclLink) const {
    const std::vector<uint32_t>* panLinks = panGetLiaisonsDuFichier(pszFile);
    return panLinks && *pnCursor < panLinks->size() && xbGetInfoLiaison((*panLinks)[(*pnCursor)++], pclLink);
}

const CRZDInfoConnexion* CRZDANALYSE::pclFindConnexion(const char* pszName) const {
    return pclFindByName(m_aclConnections, pszName);
}

bool CRZDANALYSE::xbGetInfoGroupe(const char* pszName, CRZDInfoGroupe* pclGroup) const {
    return bHandOut(pclFindByName(m_aclGroups, pszName), pclGroup);
}

bool CRZDANALYSE::xbEnumNextLibrary(uint32_t* pnCursor, CRZDInfoLibrary* pclLibrary) const {
    return bHandOutNext(m_aclLibraries, pnCursor, pclLibrary);
}

// The position lives with the caller, so several enumerations can run side by side.
bool CRZDANALYSE::xbEnumNextTrigger(uint32_t* pnCursor, CRZDInfoTrigger* pclTrigger) const {
    return bHandOutNext(m_aclTriggers, pnCursor, pclTrigger);
}
