/*
 * Holds the settings of one database connection and keeps the values derived from them in step.
 * The provider name gives the provider kind, which decides whether a default database name is
 * checked. The extended information is a free text whose keywords give the cipher, the
 * compression, the must-exist flag and, failing another, the default database. So the provider
 * must be set before the default database, and the default database before the extended
 * information. Property numbers of the language reach the same setters once their aliases are
 * folded together. Copies go through xCopy, while the serialised form carries the texts and
 * rebuilds the flags from them.
 */
#include "native/NAVXConnectionDescription.h"

#include <algorithm>
#include <memory>

#include "base/Ansi.h"
#include "base/DiskFile.h"
#include "client/SerializeRPC.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/VMData.h"
#include "items/PropertyTable.h"
#include "storage/CopyContext.h"
#include "storage/VXError.h"
#include "storage/VXManager.h"
#include "values/Any.h"

namespace {

/// A name comes before the names that it begins with.
constexpr std::pair<const char*, ePROVIDER> astProviders[] = {
    {"TavrinOracleLite", ePROVIDER::OracleLite},
    {"TavrinOracle", ePROVIDER::Oracle},
    {"TavrinSQLServerMobile", ePROVIDER::SQLServerMobile},
    {"TavrinSQLServer", ePROVIDER::SQLServer},
    {"TavrinAS400", ePROVIDER::AS400},
    {CNAVXConnectionDescription::LocalProviderName, ePROVIDER::Local},
    {"TavrinClientServeurVX", ePROVIDER::Server},
    {"TavrinMySQL", ePROVIDER::MySQL},
    {"TavrinPostgreSQL", ePROVIDER::PostgreSQL},
    {"TavrinInformix", ePROVIDER::Informix},
    {"TavrinDB2", ePROVIDER::DB2},
    {"TavrinSybase", ePROVIDER::Sybase},
    {"TavrinXBase", ePROVIDER::XBase},
    {"TavrinProgress", ePROVIDER::Progress},
    {"TavrinXML", ePROVIDER::XML},
};

constexpr auto npos = std::string_view::npos;
// What may stand around the "=" of a keyword, unless a search names its own blanks.
constexpr std::string_view Blanks = " \t";
/// The language's constant for no cipher; the others follow in the order of the methods.
constexpr int32_t CryptNone = 30;

// Searches run on this copy, and xSetConnectionExtendedInfo applies the offsets found in it to the
// original text, so the conversion must keep each character at its offset.
CTString sUpperCase(const char* pszText) {
    CTString sText = pszText;
    sText.Majuscule();
    return sText;
}

// Answers the size of the text rather than npos when only blanks are left. The callers pass the
// result to substr, which accepts the size and gives an empty view, but throws beyond it.
std::size_t nSkip(std::string_view svText, std::size_t nFrom, std::string_view svBlanks) {
    return std::min(svText.find_first_not_of(svBlanks, nFrom), svText.size());
}

/// Where a keyword and its value lie in the extended information.
struct stKeyword {
    // This and the offsets below count from the start of the searched text; nEnd is just after the
    // keyword, before any blank or "=".
    std::size_t nStart = npos;  ///< npos without the keyword.
    std::size_t nEnd = npos;
    std::size_t nValue = npos;  ///< npos when no "=" follows it.

    // Compares a prefix only, so "RC5_16" also matches a longer value that begins with it. The
    // npos test comes first because substr would throw on npos.
    bool bValueStarts(std::string_view svText, std::string_view svValue) const {
        return nValue != npos && svText.substr(nValue).starts_with(svValue);
    }
};

/// Finds the first of the spellings that occurs; `nTrailing` of their characters are not part of the keyword.
stKeyword stFindKeyword(std::string_view svText, std::initializer_list<std::string_view> asvSpellings,
                        std::string_view svBlanks = Blanks, std::size_t nTrailing = 0) {
    // The order of the spellings decides, not their place in the text: a later spelling is tried
    // only when the earlier ones occur nowhere. Just the first occurrence of a spelling is looked
    // at.
    for (const std::string_view svSpelling : asvSpellings) {
        const std::size_t nStart = svText.find(svSpelling);
        if (nStart == npos) continue;
        // A spelling may end with a character that only delimits the keyword. In
        // "COMPRESSION=TRUE", the spelling "COMPRESSION=" is 12 long; less 1 trailing character,
        // the keyword ends at 11, so the "=" there is still found as the sign and the value starts
        // at 12.
        const std::size_t nEnd = nStart + svSpelling.size() - nTrailing;
        const std::size_t nSign = nSkip(svText, nEnd, svBlanks);
        // With nothing after the "=", nValue is the size of the text, not npos: the keyword has a
        // value, but an empty one.
        return {nStart, nEnd, svText.substr(nSign).starts_with('=') ? nSkip(svText, nSign + 1, svBlanks) : npos};
    }
    return {};
}

// Shared by the reading of the flags and by SetCryptMethode, so that both settle on the same
// keyword when a text holds the two spellings. The text must already be in upper case.
stKeyword stFindCipher(std::string_view svUpper) {
    return stFindKeyword(svUpper, {"CRYPTAGE", "ENCRYPTION"});
}

// Chooses the language of the keywords that SetCryptMethode writes. Without a manager or VM data
// the code counts as 0, which gives the English ones; reading accepts both languages.
bool bSpeaksFrench() {
    IVMData* piData = gpclVXManager ? gpclVXManager->piGetVMData() : nullptr;
    const int32_t nLanguage = piData ? piData->nGetLanguageCode() : 0;
    return nLanguage == 1 || nLanguage == 6;
}

// Within a group at most one bit may be set, while bits of different groups combine freely, and
// bits outside the groups are not looked at.
void xCheckCursorOptions(uint32_t dwOptions) {
    constexpr std::pair<uint32_t, uint32_t> astExclusiveBitsAndSite[] = {{0x3, 49}, {0x11C, 50}, {0xE0, 62}};
    // Taking 1 away and masking clears the lowest set bit, so something remains only when two or
    // more were set. Options 0x14 give 0x14 in the second group, and 0x14 & 0x13 = 0x10 throws;
    // options 0x25 have one bit in each group and pass.
    for (const auto& [dwGroup, nSite] : astExclusiveBitsAndSite)
        if (const uint32_t dwSet = dwOptions & dwGroup; dwSet & (dwSet - 1))
            xThrowError(family::Options, nSite, err::InvalidOption);
}

// Automatic is stored as ReadWrite, so reading the property back gives the number of ReadWrite. A
// number outside the cases throws before anything is stored.
eACCESS xeAccessFromLanguage(int32_t nAccess) {
    switch (static_cast<_eVACCESS>(nAccess)) {
    case _eVACCESS::Read: return eACCESS::Read;
    case _eVACCESS::Automatic:
    case _eVACCESS::ReadWrite: return eACCESS::ReadWrite;
    }
    xThrowError(family::Options, 4, err::InvalidOption);
}

// The inverse of the sum that bGetProperty answers for the crypt method. Trying the known methods,
// instead of casting the difference, refuses a constant that stands for none of them.
eBUFFER_CRYPTMETHOD xeCipherFromLanguage(int32_t nConstant) {
    using enum eBUFFER_CRYPTMETHOD;
    for (const eBUFFER_CRYPTMETHOD eMethod : {None, HomeMade, RC5Rounds16})
        if (nConstant == CryptNone + static_cast<int32_t>(eMethod)) return eMethod;
    xThrowError(family::ConnectionDescription, 3, err::InvalidOption);
}

/// Several properties of the language name each setting.
int32_t nMainProperty(int32_t nProperty) {
    // Folds the aliases so that bGetProperty and bSetProperty need one case for each setting. The
    // data source and the default database are distinct here: CtDatabase leads to Source,
    // CtInitialCatalog to Database. An unlisted number passes unchanged, and the caller's own
    // switch accepts or refuses it.
    switch (nProperty) {
    case prop::CtDescribedCaption: return prop::Caption;
    case prop::CtUserName:
    case prop::CtDescribedUserName: return prop::User;
    case prop::CtDescribedPassword: return prop::Password;
    case prop::CtDatabase:
    case prop::CtDescribedDatabase:
    case prop::Server: return prop::Source;
    case prop::CtAccess:
    case prop::CtDescribedAccess: return prop::Access;
    case prop::CtOLEDBProvider:
    case prop::CtDescribedOLEDBProvider: return prop::Provider;
    case prop::CtInitialCatalog: return prop::Database;
    case prop::CtExtendedInfo: return prop::ExtendedInfo;
    case prop::CtCursorOptions: return prop::CursorOptions;
    case prop::CtCacheSize: return prop::CacheSize;
    default: return nProperty;
    }
}

}  // namespace

CNAConnexionID::CNAConnexionID(uint32_t nContext, const char* pszName) : m_nContext(nContext), m_sName(pszName) {
    // Context 12 and name "Sales" give "12Sales". The text is built only here, which suffices
    // because the description replaces its whole identifier whenever the name or the context
    // changes.
    m_sIdentification.printf("%d%s", static_cast<int>(nContext), m_sName.pszGet());
}

CNAVXConnectionDescription* CNAVXConnectionDescription::xgpclNewNAConnectionDesc(
    const char* pszUser, const char* pszPassword, const char* pszSource, const char* pszDatabase,
    const char* pszProvider, eACCESS eAccess, const char* pszExtendedInfo, uint32_t dwCursorOptions) {
    // The owner frees the half-built description when a setter throws; release then hands it to
    // the caller, with no reference counted.
    auto pclNew = std::make_unique<CNAVXConnectionDescription>();
    pclNew->xSetConnectionUserName(pszUser);
    pclNew->xSetConnectionPassword(pszPassword);
    pclNew->xSetConnectionDataBase(pszSource);
    // Must precede the default database, whose setter checks the name according to the provider
    // kind.
    pclNew->xSetConnectionProvider(pszProvider);
    pclNew->xSetConnectionDefaultDatabase(pszDatabase);
    // Must follow the default database: an explicit name then wins over an INITIAL CATALOG keyword
    // in this text.
    pclNew->xSetConnectionExtendedInfo(pszExtendedInfo);
    pclNew->SetConnectionAccess(eAccess);
    pclNew->SetCursorOptions(dwCursorOptions);
    return pclNew.release();
}

ePROVIDER CNAVXConnectionDescription::eGetMatchingProvider(const char* pszProvider) {
    const CTString sName = pszProvider;
    // The first match wins, so the order of the table matters: "TavrinOracleLite" also begins with
    // "TavrinOracle" and would be taken for it if the shorter name came first. Requiring position
    // 0 refuses a name that merely contains a prefix.
    for (const auto& [pszPrefix, eProvider] : astProviders)
        if (sName.nUpPos(pszPrefix) == 0) return eProvider;
    return ePROVIDER::OleDb;
}

void CNAVXConnectionDescription::AddRef() {
    m_clReferences.AddRef();
}

uint32_t CNAVXConnectionDescription::dwRelease() {
    if (m_clReferences.dwGetRef() == 0) return 0;
    // The count and the verdict are taken together into locals, so the return below reads no
    // member of a description that has just been deleted.
    const auto [dwCount, bLast] = m_clReferences.stReleaseInternal();
    if (bLast) delete this;
    return dwCount;
}

void CNAVXConnectionDescription::ExternalAddRef() {
    m_clReferences.ExternalAddRef();
}

int32_t CNAVXConnectionDescription::nExternalRelease() {
    // The drivers' counterpart of dwRelease: a surplus release changes nothing, and the last one
    // deletes only when the engine's count is 0 too.
    if (m_clReferences.dwGetExternalRef() == 0) return 0;
    const auto [dwCount, bLast] = m_clReferences.stReleaseExternal();
    if (bLast) delete this;
    return static_cast<int32_t>(dwCount);
}

int32_t CNAVXConnectionDescription::eGetConnectionAccess() const {
    // The numbers for the drivers differ from those of the language in bGetProperty: None is 0
    // here and 2 there.
    return m_eAccess == eACCESS::Read ? 1 : m_eAccess == eACCESS::None ? 0 : 3;
}

const char* CNAVXConnectionDescription::pclGetConnectionParam(int32_t i) const {
    // Null also covers a negative or too large index, so a caller that must tell this from an
    // absent text compares with the count first.
    return i >= 0 && i < nGetNbConnectionParam() ? m_asParameters[i].pszGet() : nullptr;
}

void CNAVXConnectionDescription::xSetConnectionDataBase(const char* pszSource) {
    // Compares pointers, not contents. It catches the description's own text, or null over null,
    // where nothing changes and the resolved address stays valid. An equal text at another place
    // is stored anew and drops the address.
    if (pszSource == m_sSource.pszGet()) return;
    m_sSource = pszSource;
    // The address belongs to the former source; clearing it makes the next xpszGetIPServeurVX7
    // resolve the new one.
    m_sServerAddress = nullptr;
}

void CNAVXConnectionDescription::xSetConnectionProvider(const char* pszProvider) {
    // Kind and name are set together, as later code tests the kind but shows and serialises the
    // name. A default database already stored is not checked again.
    m_eProvider = eGetMatchingProvider(pszProvider);
    m_sProviderName = pszProvider;
}

void CNAVXConnectionDescription::xSetConnectionDefaultDatabase(const char* pszDatabase) {
    // Null and empty skip the check because they clear the name. The throw comes before the
    // assignment, so a refused name leaves the former one in place.
    if (m_eProvider == ePROVIDER::Server && pszDatabase && *pszDatabase && !CDiskFile::bValidName(pszDatabase))
        xThrowError(family::ConnectionDescription, 5, err::InvalidDatabaseName, pszDatabase);
    m_sDatabase = pszDatabase;
}

void CNAVXConnectionDescription::xSetConnectionExtendedInfo(const char* pszInfo) {
    // An empty text is stored as null, which gives "no information" a single form.
    m_sExtendedInfo = pszInfo && *pszInfo ? pszInfo : nullptr;
    __ReadFlagsFromExtendedInfo();
    // The flags are reread in every case, but the catalog keyword is consulted only when no
    // default database is set.
    if (!m_sDatabase.bIsAbsentOrEmpty()) return;

    const std::string_view svInfo = m_sExtendedInfo.pszGetOrEmpty();
    // The upper-case copy lasts only for this statement, so just the offset is kept. It is applied
    // to the original text, which preserves the case of the database name.
    const std::size_t nValue = stFindKeyword(sUpperCase(svInfo.data()).svGet(), {"INITIAL CATALOG"}, " ").nValue;
    if (nValue == npos) return;
    // "Initial Catalog=Sales;X=1" has its value at 16 and the ";" at 21, which gives 5 characters,
    // "Sales". Without a ";" the subtraction from npos gives a huge length, and substr stops at
    // the end of the text.
    CTString sDatabase(svInfo.substr(nValue, svInfo.find(';', nValue) - nValue));
    sDatabase.SansEspace();
    // Goes through the setter so that a name from the keyword meets the same check as an explicit
    // one. If it throws, the extended information and its flags are already stored.
    xSetConnectionDefaultDatabase(sDatabase.pszGet());
}

// Sets each flag anew, so a missing keyword turns its flag off. This also discards a value given
// by SetCompression, which leaves no trace in the text.
void CNAVXConnectionDescription::__ReadFlagsFromExtendedInfo() {
    const std::string_view svInfo = m_sExtendedInfo.pszGetOrEmpty();
    // Needs a name of its own, since svUpper and the searches below only view its characters.
    const CTString sUpper = sUpperCase(svInfo.data());
    const std::string_view svUpper = sUpper.svGet();

    const stKeyword stCipher = stFindCipher(svUpper);
    if (stCipher.bValueStarts(svUpper, "RAPIDE") || stCipher.bValueStarts(svUpper, "FAST"))
        m_eCryptMethod = eBUFFER_CRYPTMETHOD::HomeMade;
    else if (stCipher.bValueStarts(svUpper, "RC5_16"))
        m_eCryptMethod = eBUFFER_CRYPTMETHOD::RC5Rounds16;
    else
        m_eCryptMethod = eBUFFER_CRYPTMETHOD::None;

    // The keyword counts only when a blank or "=" follows it directly, which keeps out longer
    // words. In "COMPRESSION = VRAI" it ends at 11, the sign is at 12 and the value at 14.
    const stKeyword stPacking = stFindKeyword(svUpper, {"COMPRESSION ", "COMPRESSION\t", "COMPRESSION="}, Blanks, 1);
    m_bCompression = stPacking.bValueStarts(svUpper, "TRUE") || stPacking.bValueStarts(svUpper, "VRAI");
    // Searched in the text as written, so these words count only in upper case; their presence is
    // enough, with no value needed.
    m_bDatabaseMustExist = svInfo.find("BDD_EXISTE") != npos || svInfo.find("DB_EXIST") != npos;
}

// The method must go into the text as well as into the field: the serialised form carries only the
// text, and the receiver deduces the method from it.
void CNAVXConnectionDescription::SetCryptMethode(eBUFFER_CRYPTMETHOD eMethod) {
    const bool bFrench = bSpeaksFrench();
    const bool bOn = eMethod != eBUFFER_CRYPTMETHOD::None;
    // For None the value is not used: the keyword is then removed, or not added.
    const char* pszValue = eMethod != eBUFFER_CRYPTMETHOD::HomeMade ? "RC5_16" : bFrench ? "RAPIDE" : "FAST";

    std::string sInfo(sUpperCase(m_sExtendedInfo.pszGet()).svGet());
    const stKeyword stCipher = stFindCipher(sInfo);
    if (stCipher.nValue != npos) {
        // A value ends at a blank, a ";" or the end of the text. "CRYPTAGE=RAPIDE;X=1" has its
        // value from 9 to 15: RC5Rounds16 gives "CRYPTAGE=RC5_16;X=1", while None removes from 0
        // to 15 and leaves ";X=1". An existing keyword keeps its language even if the new value is
        // in the other, as the reader takes any pairing.
        const std::size_t nValueEnd = std::min(sInfo.find_first_of(" \t;", stCipher.nValue), sInfo.size());
        const std::size_t nFrom = bOn ? stCipher.nValue : stCipher.nStart;
        sInfo.replace(nFrom, nValueEnd - nFrom, bOn ? pszValue : "");
    } else {
        // Without a cipher keyword the text restarts from its stored spelling, not from the
        // upper-case copy made for the search. A keyword without "=" is cut out, and a complete
        // one is appended below if a method is chosen.
        if (stCipher.nStart == npos)
            sInfo = m_sExtendedInfo.pszGetOrEmpty();
        else
            sInfo.erase(stCipher.nStart, stCipher.nEnd - stCipher.nStart);
        // The blank separates the keyword from what precedes it: "X=1" becomes "X=1
        // ENCRYPTION=FAST", and an empty text just "ENCRYPTION=FAST".
        if (bOn) sInfo.append(sInfo.empty() ? "" : " ").append(bFrench ? "CRYPTAGE=" : "ENCRYPTION=").append(pszValue);
    }
    m_sExtendedInfo = sInfo.empty() ? nullptr : sInfo.c_str();
    // Set directly, without rereading the flags, so a compression chosen through SetCompression
    // survives.
    m_eCryptMethod = eMethod;
}

void CNAVXConnectionDescription::SetConnectionAccess(eACCESS eAccess) {
    m_eAccess = eAccess == eACCESS::None ? eACCESS::ReadWrite : eAccess;
}

void CNAVXConnectionDescription::xSetTabVConnecteParam(const char* const* ppszParameters, int32_t nCount) {
    // A negative count is taken as 0 and gives an empty list. The new list replaces the former one
    // as a whole.
    m_asParameters = std::vector<COptionalText>(ppszParameters, ppszParameters + std::max(nCount, 0));
}

const char* CNAVXConnectionDescription::xpszGetIPServeurVX7() const {
    // An address given by SetIPServeurVX7 is answered without any resolution. When the resolution
    // throws, nothing is stored and the next call tries again.
    if (!m_sServerAddress.pszGet()) {
        char szAddress[CVXClient::AddressSize];
        CVXClient::xsComputeServerAddr(m_sSource.pszGetOrEmpty(), szAddress);
        m_sServerAddress = szAddress;
    }
    return m_sServerAddress.pszGet();
}

// The labels, their order and the skipping of absent texts shape the key, so a change to one of
// them gives the same connection another key. A source "srv" with user "ann" alone gives "Data
// source=srv;user id=ann;accès=RW".
char* CNAVXConnectionDescription::xpszGetIdentification() const {
    CTString sText = CTString("Data source=") + m_sSource.pszGet();
    const auto Add = [&](const char* pszLabel, const char* pszValue) {
        if (pszValue) sText.AddPrintf("%s%s", pszLabel, pszValue);
    };
    Add(";user id=", m_sUser.pszGet());
    Add(";password=", m_sPassword.pszGet());
    Add(";provider=", m_sProviderName.pszGet());
    Add(";accès="_ansi, m_eAccess == eACCESS::Read ? "R" : m_eAccess == eACCESS::ReadWrite ? "RW" : "XX");
    Add(";ExtendedInfo=", m_sExtendedInfo.pszGet());
    Add(";DefaultDataBase=", m_sDatabase.pszGet());
    return sText.pszDetach();
}

// The provider, name, mode, cursor options and cache size take no part, so two descriptions that
// differ only there are equal. The parameters must agree in number and in order.
bool CNAVXConnectionDescription::bEquals(const CNAVXConnectionDescription* pclOther) const {
    const auto bSame = [](const COptionalText& sFirst, const COptionalText& sSecond) {
        return STR_nNullCompare(sFirst.pszGet(), sSecond.pszGet(), strmode::IgnoreCaseAndAccents) == 0;
    };
    return bSame(m_sUser, pclOther->m_sUser) && bSame(m_sPassword, pclOther->m_sPassword) &&
           bSame(m_sSource, pclOther->m_sSource) && bSame(m_sDescription, pclOther->m_sDescription) &&
           bSame(m_sExtendedInfo, pclOther->m_sExtendedInfo) && bSame(m_sDatabase, pclOther->m_sDatabase) &&
           m_eAccess == pclOther->m_eAccess && m_nConnectionTimeout == pclOther->m_nConnectionTimeout &&
           m_nCommandTimeout == pclOther->m_nCommandTimeout &&
           std::ranges::equal(m_asParameters, pclOther->m_asParameters, bSame);
}

bool CNAVXConnectionDescription::bIsMyId(const CNAConnexionID* pclId) const {
    // The identification holds both the context and the name, so one comparison settles both.
    return CHashTableBounce::nStringICompare(m_clId.pszGetIdentificationName(), pclId->pszGetIdentificationName()) == 0;
}

// The order matters: provider, then default database, then extended information, for the same
// reasons as in xgpclNewNAConnectionDesc. The target keeps its own references and parameters.
void CNAVXConnectionDescription::xCopy(CNAVXConnectionDescription* pclTarget) const {
    pclTarget->xSetConnectionUserName(pszGetConnectionUserName());
    pclTarget->xSetConnectionPassword(pszGetConnectionPassword());
    pclTarget->xSetConnectionProvider(pszGetConnectionProvider());
    pclTarget->xSetConnectionDataBase(pszGetConnectionDataBase());
    pclTarget->xSetConnectionDescription(pszGetConnectionDescription());
    pclTarget->xSetConnectionDefaultDatabase(pszGetConnectionDefaultDataBase());
    pclTarget->xSetConnectionExtendedInfo(pszGetConnectionExtendedInfo());
    // This and the compression follow the extended information, whose setter has just deduced both
    // from the text. Copied earlier, a compression set by SetCompression would be lost.
    pclTarget->m_eCryptMethod = m_eCryptMethod;
    pclTarget->m_bCompression = m_bCompression;
    // Copied without SetConnectionAccess, so that even None arrives unchanged.
    pclTarget->m_eAccess = m_eAccess;
    pclTarget->m_eMode = m_eMode;
    pclTarget->m_nConnectionTimeout = m_nConnectionTimeout;
    pclTarget->m_nCommandTimeout = m_nCommandTimeout;
    pclTarget->m_dwCursorOptions = m_dwCursorOptions;
    pclTarget->m_llCacheSize = m_llCacheSize;
    pclTarget->xSetConnectionName(nGetContextID(), pszGetName());
    // Must come after the source, whose setter clears the address; the copy then need not resolve
    // the name again.
    pclTarget->m_sServerAddress = m_sServerAddress;
}

CNAVXConnectionDescription* CNAVXConnectionDescription::xpclGetClone() const {
    // Frees the clone if a setter throws during the copy. The name and the context are those of
    // the source.
    auto pclClone = std::make_unique<CNAVXConnectionDescription>();
    xCopy(pclClone.get());
    return pclClone.release();
}

// Only null means "keep mine": an empty text of the other replaces the present one. The access has
// no such absent state, and None becomes ReadWrite.
void CNAVXConnectionDescription::xModifyFromConnexion(const CNAVXConnectionDescription* pclOther) {
    if (const char* pszUser = pclOther->pszGetConnectionUserName()) xSetConnectionUserName(pszUser);
    if (const char* pszPassword = pclOther->pszGetConnectionPassword()) xSetConnectionPassword(pszPassword);
    if (const char* pszSource = pclOther->pszGetConnectionDataBase()) xSetConnectionDataBase(pszSource);
    SetConnectionAccess(pclOther->m_eAccess);
}

void CNAVXConnectionDescription::vxCopyContext(CContext* pclContext, CNAVXConnectionDescription* pclSource,
                                               CHashTableBounce* pclMap, ICopyContextInfo*, uint32_t) {
    xRegisterCopy(pclMap, pclSource, this);
    pclSource->xCopy(this);
    // Has to follow xCopy, which brings the context number of the source along. Without a target
    // context that number stays.
    if (pclContext) xSetContextID(pclContext->nGetContextID());
}

CNAVXConnectionDescription* CNAVXConnectionDescription::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap,
                                                                         ICopyContextInfo* piInfo, uint32_t dwOptions) {
    auto pclCopy = std::make_unique<CNAVXConnectionDescription>();
    // The roles turn round here: this description is the source, and the new one does the copying.
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}

// An absent text reads as an empty one. The password has no case, so asking for it ends in the
// same error as an unknown property.
bool CNAVXConnectionDescription::bGetProperty(int32_t, int32_t nProperty, CAny* pValue, CXError* pclError) const {
    switch (nMainProperty(nProperty)) {
    case prop::Name: pValue->SetText(pszGetName()); break;
    case prop::Caption: pValue->SetText(m_sDescription.pszGetOrEmpty()); break;
    case prop::User: pValue->SetText(m_sUser.pszGetOrEmpty()); break;
    case prop::Source: pValue->SetText(m_sSource.pszGetOrEmpty()); break;
    case prop::Provider: pValue->SetText(m_sProviderName.pszGetOrEmpty()); break;
    case prop::Database: pValue->SetText(m_sDatabase.pszGetOrEmpty()); break;
    case prop::ExtendedInfo: {
        const char* pszInfo = m_sExtendedInfo.pszGetOrEmpty();
        // Steps over one leading ";", such as the one SetCryptMethode leaves when it removes a
        // first keyword: ";X=1" reads as "X=1". The comparison adds 0 or 1, and 0 for an empty
        // text.
        pValue->SetText(pszInfo + (*pszInfo == ';'));
        break;
    }
    case prop::Access: pValue->SetI4(m_eAccess == eACCESS::Read ? 1 : m_eAccess == eACCESS::ReadWrite ? 3 : 2); break;
    case prop::ConnectionTimeOut: pValue->SetI4(m_nConnectionTimeout); break;
    case prop::CommandTimeOut: pValue->SetI4(m_nCommandTimeout); break;
    case prop::CursorOptions: pValue->SetI4(static_cast<int32_t>(m_dwCursorOptions)); break;
    case prop::CacheSize: pValue->SetI8(m_llCacheSize); break;
    case prop::CryptMethod: pValue->SetI4(CryptNone + static_cast<int32_t>(m_eCryptMethod)); break;
    case prop::Compression: pValue->SetBool(m_bCompression); break;
    default:
        return bSetErrorForKL_And_RetFALSE(pclError, family::ConnectionDescription, 2,
                                           err::ConnectionPropertyNotReadable, pszGetName());
    }
    return true;
}

bool CNAVXConnectionDescription::bSetProperty(int32_t, int32_t nProperty, const CAny* pValue, CXError* pclError) {
    // Text and number are both prepared before the property is known; each case then uses the form
    // it needs.
    const char* pszText = PROP_pszGetText(pValue);
    const int32_t nValue = PROP_nGetInteger(pValue);
    try {
        switch (nMainProperty(nProperty)) {
        case prop::Caption: xSetConnectionDescription(pszText); break;
        case prop::User: xSetConnectionUserName(pszText); break;
        case prop::Password: xSetConnectionPassword(pszText); break;
        case prop::Source: xSetConnectionDataBase(pszText); break;
        case prop::Provider: xSetConnectionProvider(pszText); break;
        case prop::Database: xSetConnectionDefaultDatabase(pszText); break;
        case prop::ExtendedInfo: xSetConnectionExtendedInfo(pszText); break;
        case prop::Access: SetConnectionAccess(xeAccessFromLanguage(nValue)); break;
        case prop::ConnectionTimeOut: SetConnectionTimeout(nValue); break;
        case prop::CommandTimeOut: SetCommandTimeout(nValue); break;
        case prop::CursorOptions:
            // Checked before the assignment, so a refused combination leaves the former options in
            // force.
            xCheckCursorOptions(static_cast<uint32_t>(nValue));
            SetCursorOptions(static_cast<uint32_t>(nValue));
            break;
        case prop::CacheSize: SetCacheSize(pValue->wGetType() == type::I8 ? pValue->Get<int64_t>() : 0); break;
        case prop::CryptMethod: SetCryptMethode(xeCipherFromLanguage(nValue)); break;
        case prop::Compression: SetCompression(nValue); break;
        // The name ends here too: it can be read as a property but not written.
        default: xThrowError(family::ConnectionDescription, 1, err::ConnectionPropertyNotWritable, pszGetName());
        }
        return true;
    } catch (...) {
        // Any exception of a setter becomes an error in pclError and a false result, so the caller
        // of the property needs no handler for them. This must run inside the handler, while the
        // exception is still current.
        CXError clError = clErrorOfCurrentException(family::ConnectionDescription, 4);
        __nTransformUserErrorCodeForUser(&clError);
        return bSetErrorForKL_And_RetFALSE(&clError, pclError);
    }
}

// bDeserialize has to read the same fields in the same order and widths, so change both together.
// The cipher, compression and must-exist flags are not written, nor is the resolved address: the
// receiver rebuilds the first ones from the extended information and resolves the address itself.
bool CNAVXConnectionDescription::bSerialize(CRZBuffer* pclBuffer, uint32_t) const {
    *pclBuffer << Tag << static_cast<uint32_t>(m_eProvider);
    for (const COptionalText* psText :
         {&m_sUser, &m_sPassword, &m_sSource, &m_sDescription, &m_sProviderName, &m_sExtendedInfo, &m_sDatabase})
        CSerializeRPC::SetString(pclBuffer, psText->pszGet());
    *pclBuffer << static_cast<int32_t>(m_eAccess) << m_nConnectionTimeout << m_nCommandTimeout << m_dwCursorOptions
               << m_llCacheSize << nGetNbConnectionParam();
    for (const COptionalText& sParameter : m_asParameters) CSerializeRPC::SetString(pclBuffer, sParameter.pszGet());
    *pclBuffer << nGetContextID();
    CSerializeRPC::SetString(pclBuffer, pszGetName());
    *pclBuffer << m_eMode;
    return true;
}

bool CNAVXConnectionDescription::bDeserialize(CRZBuffer* pclBuffer, uint32_t) {
    m_eProvider = static_cast<ePROVIDER>(pclBuffer->Read<int32_t>());
    // The texts are assigned directly, without their setters. The database is thus taken as sent,
    // with neither the name check nor a look at the catalog keyword.
    for (COptionalText* psText :
         {&m_sUser, &m_sPassword, &m_sSource, &m_sDescription, &m_sProviderName, &m_sExtendedInfo, &m_sDatabase})
        *psText = CSerializeRPC::pszGetString(pclBuffer);
    // The source was replaced without its setter, so the address must be cleared here.
    m_sServerAddress = nullptr;
    // Needs the extended information read above, the only carrier of these flags in the form.
    __ReadFlagsFromExtendedInfo();
    m_eAccess = static_cast<eACCESS>(pclBuffer->Read<int32_t>());
    *pclBuffer >> m_nConnectionTimeout >> m_nCommandTimeout >> m_dwCursorOptions >> m_llCacheSize;

    const auto nParameters = pclBuffer->Read<uint32_t>();
    // Each parameter takes up room in the buffer, so a count above the bytes left, such as 500
    // with 20 left, cannot be right. The test precedes the resize so that a malformed count does
    // not allocate a huge list.
    if (nParameters > pclBuffer->dwGetBytesLeft())
        xThrowError(family::ConnectionDescription, 6, err::ServerProtocolError, m_sSource.pszGetOrEmpty());
    m_asParameters.resize(nParameters);
    for (COptionalText& sParameter : m_asParameters) sParameter = CSerializeRPC::pszGetString(pclBuffer);

    // Read in a statement of its own: the order in which arguments are evaluated is not fixed, so
    // two reads inside the call could swap the context and the name.
    const auto nContext = pclBuffer->Read<uint32_t>();
    xSetConnectionName(nContext, CSerializeRPC::pszGetString(pclBuffer));
    *pclBuffer >> m_eMode;
    return true;
}

CNAVXConnectionDescription* CNAVXConnectionDescription::pDeserialize(CRZBuffer* pclBuffer, uint32_t dwVersion) {
    // Frees the description when the form is malformed and the reading throws; the caller receives
    // a complete one, without reference.
    auto pclNew = std::make_unique<CNAVXConnectionDescription>();
    pclNew->bDeserialize(pclBuffer, dwVersion);
    return pclNew.release();
}
