// The export of a data access's records as an XML document.
#include "tables/ImportExportXML.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "access/DataAccess.h"
#include "base/CharTables.h"
#include "base/CodePages.h"
#include "base/DiskFile.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/Options.h"
#include "values/Any.h"
#include "values/KLDSTR.h"
#include "values/TypeCodes.h"

namespace {

// The number of steps of the gauge. Progress is scaled to it, so that a long export moves the
// gauge a few dozen times and not once for each record.
constexpr unsigned nGaugeMax = 30;
constexpr char szDefaultDeclaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n";
constexpr char szRootOpen[] = "<VX_DOCUMENT>\r\n";
constexpr char szRootClose[] = "</VX_DOCUMENT>\r\n";
// Tells an undefined value from an empty one: the first gives <X null="yes"></X>, the second
// <X></X>.
constexpr char szNullAttribute[] = " null=\"yes\"";

/// The names that the declaration gives to the character sets; the others have the default declaration.
const char* pszEncodingName(uint32_t dwCharset) {
    switch (dwCharset) {
    case charset::Japanese: return "ISO-2022-JP";
    case charset::SimplifiedChinese: return "GB2312";
    case charset::Greek: return "ISO-8859-7";
    case charset::Turkish: return "ISO-8859-3";
    case charset::Hebrew: return "ISO-8859-8";
    case charset::Arabic: return "ISO-8859-6";
    case charset::Cyrillic: return "ISO-8859-5";
    case charset::CentralEuropean: return "ISO-8859-2";
    case charset::Utf8: return "UTF-8";
    default: return nullptr;
    }
}

// UTF-8 is answered here; the other character sets go through the lookup by charset number.
uint32_t dwCodePage(uint32_t dwCharset) {
    return dwCharset == charset::Utf8 ? codepage::Utf8 : dwGetCodePageFromCharset(static_cast<int>(dwCharset));
}

/// Wide characters in a code page; one that the page lacks becomes "?".
std::string sFromWide(const wchar_t* pwszText, uint32_t dwCharset) {
    const uint32_t nCodePage = dwCodePage(dwCharset);
    const int nLength = static_cast<int>(std::wcslen(pwszText));
    if (!nLength) return {};
    // The first call only measures, the second fills. The length given leaves out the terminator,
    // so the string ends at its last real character. A measure of zero or less gives an empty
    // text, not an error.
    const int nNeeded = WideCharToMultiByteLossy(nCodePage, pwszText, nLength, nullptr, 0);
    std::string sOut(static_cast<size_t>(std::max(nNeeded, 0)), '\0');
    if (nNeeded > 0) WideCharToMultiByteLossy(nCodePage, pwszText, nLength, sOut.data(), nNeeded);
    return sOut;
}

void xWrite(CDiskFile& clFile, std::string_view svText) {
    if (!svText.empty()) clFile.xWrite(svText.data(), static_cast<uint32_t>(svText.size()));
}

}  // namespace

CImportExportXML::CImportExportXML() = default;

void CImportExportXML::__XML_MakeItemDataList() {
    // Emptied first, so that a second call does not append to the previous list. Both lists keep
    // the same order. Freeing clears the pointers in `m_apclItems` without deleting the items they
    // point to.
    __XML_FreeItemDataList();
    CItemNameExtractor().xExtraction(m_pclAccess, m_sItems.pszGet(), &m_tabNames, true, true);
    for (const char* pszName : m_tabNames) m_apclItems.push_back(m_pclAccess->pclGetItemData(pszName));
}

void CImportExportXML::__XML_FreeItemDataList() {
    CItemNameExtractor::FreeItemNameList(&m_tabNames);
    m_apclItems.clear();
}

uint32_t CImportExportXML::__XML_dwGetCharset() const {
    if (!m_pclAccess) return 0;
    // One Unicode item is enough to put the whole document in UTF-8, names and 8-bit values
    // included. The item list must therefore be made before this is called; with an empty list the
    // answer is the access's own character set.
    for (const CItemData* pclItem : m_apclItems)
        if (pclItem->bUnicode_()) return charset::Utf8;
    return m_pclAccess->vxdwGetCharset();
}

void CImportExportXML::__XML_WriteHeader(CDiskFile& clFile, uint32_t dwCharset) {
    const char* pszEncoding = pszEncodingName(dwCharset);
    if (!pszEncoding) return xWrite(clFile, szDefaultDeclaration);
    xWrite(clFile,
           CTStringFormat("<?xml version=\"1.0\" encoding=\"%s\" standalone=\"yes\"?>\r\n", pszEncoding).svGet());
}

std::string CImportExportXML::__sToCharset(const char* pszText, uint32_t dwCharset) {
    const auto nCurrent = static_cast<uint32_t>(STR_nGetCurrentChangeCharset());
    // The text is returned untouched when it is already in the wanted character set, or empty.
    if (dwCharset == nCurrent || !*pszText) return pszText;
    // Through wide characters, so that a character missing from the target page cannot lose the rest.
    const uint32_t nFrom = STR_dwGetCurrentCodePage();
    const int nWide = MultiByteToWideCharLossy(nFrom, pszText, -1, nullptr, 0);
    // At least one wide character, set to zero, so that a conversion that yields nothing still
    // leaves a terminated, empty text for `sFromWide` to measure.
    std::vector<wchar_t> awcText(static_cast<size_t>(std::max(nWide, 1)), L'\0');
    MultiByteToWideCharLossy(nFrom, pszText, -1, awcText.data(), nWide);
    return sFromWide(awcText.data(), dwCharset);
}

std::string CImportExportXML::__AnyToXML(CAny& clValue, uint32_t dwCharset) {
    std::string sText;
    const uint16_t wType = clValue.wGetType();
    // Wide values go straight to the document's character set; a detour through the engine's 8-bit
    // set could lose characters that UTF-8 can hold. The cast changes `clValue` in place, and a
    // cast that fails gives an empty text.
    if (wType == type::UnicodeString || wType == type::WideText) {
        if (!result::bFailed(clValue.nCastTo(type::UnicodeString)))
            sText = sFromWide(clValue.clGetDSTR().pwszGetString(), dwCharset);
    } else if (!result::bFailed(clValue.nCastTo(type::AnsiString))) {
        sText = __sToCharset(clValue.clGetDSTR().pszGetString(), dwCharset);
    }
    _ReplaceSpecialCaracters(sText);
    return sText;
}

void CImportExportXML::_ReplaceSpecialCaracters(std::string& sText) {
    static constexpr std::pair<char, std::string_view> aEntities[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"}};
    // Texts without a reserved character, the common case, leave here without a copy.
    if (sText.find_first_of("&<>'\"") == std::string::npos) return;
    std::string sOut;
    sOut.reserve(sText.size() + 16);
    // A single pass over the source, which never reads its own output, so the "&" of an entity
    // just added is not replaced again: a<b becomes a&lt;b, not a&amp;lt;b.
    for (const char c : sText) {
        const auto* pstEntity =
            std::find_if(std::begin(aEntities), std::end(aEntities), [c](const auto& st) { return st.first == c; });
        if (pstEntity != std::end(aEntities))
            sOut += pstEntity->second;
        else
            sOut += c;
    }
    sText.swap(sOut);
}

// The text is appended to, not replaced: a caller that reuses its string clears it first. The
// items are those of `m_apclItems`, so `__XML_MakeItemDataList` must have run, and the access must
// be on a record.
void CImportExportXML::_xGetXMLRecord(std::string& sText, uint32_t dwCharset, bool bIndented, bool bArrays) {
    const std::string_view svIndent = bIndented ? "\t" : "";
    const std::string sFile = __sToCharset(m_pclAccess->pszGetName(), dwCharset);
    const CRecord* pclRecord = m_pclAccess->pclGetCurrentRecord();
    ((sText += svIndent) += '<') += sFile + ">\r\n";
    for (CItemData* pclItem : m_apclItems) {
        const eITEMTYPE eType = pclItem->eGetType();
        // Binary items have no element at all, not even one marked as null.
        if (eType == eITEMTYPE::BinaryMemo || eType == eITEMTYPE::Binary) continue;
        const std::string sName = __sToCharset(pclItem->pszGetName_(), dwCharset);
        const bool bDefined = pclItem->bItemValueDefined(pclRecord);
        ((sText += svIndent) += "\t<") += sName;
        if (!bDefined) sText += szNullAttribute;
        sText += '>';
        if (bDefined) {
            CAny clValue;
            const uint32_t nDimension = pclItem->nGetDimension_();
            if (bArrays && nDimension > 1) {
                sText += "\r\n";
                // Element names count from 1 but `xGetValue` counts from 0. An item T of dimension
                // 3 gives T_1, T_2 and T_3 inside T, read at indexes 0, 1 and 2.
                for (uint32_t i = 1; i <= nDimension; ++i) {
                    pclItem->xGetValue(&clValue, static_cast<int>(i - 1));
                    ((sText += svIndent) += "\t\t<") += sName + '_' + std::to_string(i) + '>';
                    sText += __AnyToXML(clValue, dwCharset);
                    (sText += "</") += sName + '_' + std::to_string(i) + ">\r\n";
                }
                (sText += svIndent) += '\t';
            } else {
                // Taken for an item of dimension 1, and for an array when `bArrays` is off; -1 is
                // passed in place of an element's index.
                pclItem->xGetValue(&clValue, -1);
                sText += __AnyToXML(clValue, dwCharset);
            }
        }
        (sText += "</") += sName + ">\r\n";
    }
    ((sText += svIndent) += "</") += sFile + ">\r\n";
}

void CImportExportXML::__XML_xExportRecords(CDiskFile& clFile, uint32_t dwCharset) {
    // The count serves the gauge alone; the loop below stops on the access's own end, not on this
    // number.
    const int64_t llCount = m_pclAccess->xllVNbEnr(static_cast<uint32_t>(_eVRECORDSTATE::Active), 0);
    const bool bGauge = m_piGauge && llCount > 0;
    unsigned nPosition = 0;
    if (bGauge) {
        m_piGauge->SetMin(0);
        m_piGauge->SetMax(nGaugeMax);
        // The starting position is the share of one record, in whole steps: 10 records give 3, 100
        // records give 0.
        m_piGauge->Move(nPosition = static_cast<unsigned>(nGaugeMax / llCount));
    }
    const bool bQuery = m_pclAccess->vbQuery();
    std::string sRecord;
    int64_t llRead = 0;
    for (m_pclAccess->xVLitxxx(nullptr, ePARSEDIRECTION::First, 1, opt::ReadRecord | opt::NoRefresh);
         !m_pclAccess->bGetVEnDehors();
         m_pclAccess->xVLitxxx(nullptr, ePARSEDIRECTION::Next, 1, opt::ReadRecord | opt::NoRefresh)) {
        ++llRead;
        if (bGauge) {
            // Rounded down, so the gauge moves only on reaching a new step. With 100 records, the
            // third gives 0.9 and stays at 0; the fourth gives 1.2 and moves to 1.
            const auto nNow = static_cast<unsigned>(
                std::floor(static_cast<double>(llRead) / static_cast<double>(llCount) * nGaugeMax));
            if (nNow != nPosition) m_piGauge->Move(nPosition = nNow);
        }
        // The state is tested only outside a query. A record passed over still goes through the
        // loop's step to the next one.
        if (!bQuery && m_pclAccess->pclGetCurrentRecord()->eGetState() != _eVRECORDSTATE::Active) continue;
        // Needed because `_xGetXMLRecord` appends; without it each write would repeat the records
        // before it.
        sRecord.clear();
        _xGetXMLRecord(sRecord, dwCharset, true, true);
        xWrite(clFile, sRecord);
    }
    if (m_piGauge) m_piGauge->Move(nGaugeMax);
}

void CImportExportXML::xVExportXML() {
    CDiskFile clFile;
    // The file is created before the item list is extracted, so an existing file of that name is
    // already replaced if the extraction then fails.
    clFile.xOpen(m_sFile.pszGetOrEmpty(), eACCESS::ReadWrite, eSHARE::NoLock, eCREATE::CreateAlways);
    __XML_MakeItemDataList();
    // Frees the list on a normal return and when a write or a read throws.
    const ScopeExit clFree([this] { __XML_FreeItemDataList(); });
    // The order matters: the character set depends on the item list, and the header declares the
    // set in which the records are then written.
    const uint32_t dwCharset = __XML_dwGetCharset();
    __XML_WriteHeader(clFile, dwCharset);
    xWrite(clFile, szRootOpen);
    __XML_xExportRecords(clFile, dwCharset);
    xWrite(clFile, szRootClose);
    clFile.Close();
}

// Gives the bare element of the current record, with no declaration, root or indentation, though
// its line breaks stay. The access is not moved. `*ppszXML` is set last, so it keeps its old value
// if something throws before.
void CImportExportXML::xVEnregistrementVersXML(char** ppszXML) {
    __XML_MakeItemDataList();
    const ScopeExit clFree([this] { __XML_FreeItemDataList(); });
    std::string sText;
    _xGetXMLRecord(sText, m_pclAccess->vxdwGetCharset(), false, true);
    *ppszXML = STR_xpszCreate(sText.c_str());
}
