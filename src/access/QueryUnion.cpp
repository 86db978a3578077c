// The union of several SELECTs: read one after the other, each row copied into the union's own record.
#include <algorithm>
#include <cstring>

#include "access/Query.h"
#include "access/RecordRoutingUnion.h"
#include "access/RecordedPositionQuery.h"
#include "base/LittleEndian.h"
#include "base/Scope.h"
#include "base/StringFunctions.h"
#include "host/CommandeSql.h"
#include "host/InfoRubrique.h"
#include "items/Item.h"
#include "items/ItemData.h"
#include "items/ItemDataMemo.h"
#include "items/RecordGeneric.h"
#include "storage/CopyContext.h"
#include "storage/Memo.h"
#include "values/Any.h"
#include "values/Calculation.h"
#include "values/Decimal.h"
#include "values/TypeCodes.h"

namespace {

/// The first bytes of the union's record name the SELECT that the row comes from.
constexpr uint32_t SourceIndexSize = sizeof(uint32_t);
// An ordinary step passes on just the read bit of the caller's options; the first read in a SELECT
// newly reached passes on the distinct bit too.
constexpr uint64_t SourceRead = opt::ReadRecord;
constexpr uint64_t SourceRestart = opt::ReadRecord | opt::Distinct;
/// The memo offset of a row that holds a memo.
constexpr int64_t HeldMemo = 1;

bool bUnicodeCategory(const CItem& clItem) {
    return clItem.eGetType() == eITEMTYPE::UnicodeText || clItem.eGetType() == eITEMTYPE::UnicodeMemo;
}

bool bTextLanguageType(uint16_t wType) {
    using namespace type;
    // Binary counts as a text here, so its width is the item's own size and not one from the
    // table.
    return wType == Text || wType == AnsiString || wType == UnicodeString || wType == Char || wType == WideText ||
           wType == 21 || wType == 22 || wType == 23 || wType == Binary;
}

/// The characters that the text form of a value of that type takes at most; the item's own for a text.
uint32_t nTextWidth(uint16_t wType, uint32_t nLogicalSize) {
    if (bTextLanguageType(wType)) return nLogicalSize;
    // A negative entry in the table means that the type has no fixed text width, and the item's
    // logical size is used instead.
    const int nWidth = klTabSizeTypeMaxCSTR[wType & type::CodeMask];
    return nWidth >= 0 ? static_cast<uint32_t>(nWidth) : nLogicalSize;
}

/// The characters that a text column needs for the values met so far and for those of another SELECT: the widest text
/// form of either, so that no value is cut whichever SELECT gave the text.
uint32_t __nGetBestSize(uint16_t wType, uint32_t nSize, uint16_t wOther, uint32_t nOtherSize) {
    // For a text of 10 characters and one of 25 this gives 25. A number is weighed by its text
    // form: if the table gives 11 for its type, a text of 8 beside it needs 11.
    return std::max(nTextWidth(wType, nSize), nTextWidth(wOther, nOtherSize));
}

eVXTYPES eStorageOf(uint16_t wType, bool bUnicode) {
    using enum eVXTYPES;
    // Unicode alters just the plain text codes. A UnicodeString becomes a memo whatever the flag
    // says, and a code without a case is stored as I4.
    switch (wType) {
    case type::Bool: return Bool;
    case type::UI1: return UI1;
    case type::UI2: return UI2;
    case type::UI4: return UI4;
    case type::UI8: return UI8;
    case type::I1: return I1;
    case type::I2: return I2;
    case type::I8: return I8;
    case type::Currency: return Currency;
    case type::R4: return R4;
    case type::R8: return R8;
    case type::Decimal: return Decimal;
    case type::UnicodeString: return UnicodeMemo;
    case type::Char: return Char;
    case type::Text:
    case type::AnsiString:
    case 21:
    case 22:
    case 23: return bUnicode ? UnicodeText : Text;
    case type::Date: return Date8;
    case type::Time: return Time;
    case type::DateTime: return DateTime;
    case type::Duration: return Duration;
    case type::Binary: return Binary;
    case type::Buffer: return BinaryMemo;
    case type::WideText: return UnicodeText;
    default: return I4;
    }
}

uint32_t nStorageSize(eVXTYPES eType, uint32_t nSize, int32_t nInteger, int32_t nDecimal) {
    using enum eVXTYPES;
    nSize %= 65536;
    // For a size of 20, Text takes 21 bytes, UnicodeText 42 and Binary 22. Memo columns take 8
    // bytes in the record whatever their size.
    switch (eType) {
    case Text:
    case Time:
    case Picture: return nSize + 1;
    case I2:
    case RecNum2:
    case UI2: return 2;
    case I1:
    case Char:
    case UI1:
    case Bool: return 1;
    case I4:
    case R4:
    case UI4:
    case RecNum4:
    case AutoId4: return 4;
    case R8:
    case TurboReal:
    case TextMemo4:
    case Memo4:
    case BinaryMemo4:
    case AutoId8:
    case I8:
    case UI8:
    case TextMemo:
    case BinaryMemo:
    case UnicodeMemo: return 8;
    case Date6: return 7;
    case Date8: return 9;
    case Currency: return static_cast<uint32_t>(klTabSizeType[type::Currency]);
    case DateTime: return static_cast<uint32_t>(klTabSizeType[type::DateTime]);
    case Duration: return static_cast<uint32_t>(klTabSizeType[type::Duration]);
    case Binary: return nSize + 2;
    case UnicodeText: return 2 * nSize + 2;
    case Decimal: {
        // The cap keeps the index into mg_PToN at MaxDigits or below. An item with 12 integer and
        // 6 decimal digits is looked up at 18; one without digits takes 18 bytes without a lookup.
        const int nDigits = std::min(nInteger + nDecimal, static_cast<int>(decimal::MaxDigits));
        return nDigits <= 0 ? 18 : IDecimal::mg_PToN[nDigits];
    }
    default: return 0;
    }
}

}  // namespace

size_t CQueryUnion::stRecIdHash::operator()(const _stRECID& allRun) const {
    size_t nHash = 0;
    // The position enters the hash through i << 7, so the same identifiers in another order
    // normally give another value. A collision does no harm to the result, since the set still
    // compares the whole runs.
    for (size_t i = 0; i < allRun.size(); ++i) nHash = nHash * 1000003u ^ (static_cast<size_t>(allRun[i]) + (i << 7));
    return nHash;
}

CQueryUnion::~CQueryUnion() {
    // The qualified call names this class's own version, the one that applies while the destructor
    // runs.
    CQueryUnion::_vTerminate();
}

void CQueryUnion::_vTerminate() {
    if (m_bTerminated) return;
    // The base class ends first, while the record and the sources of the union are still held.
    CQuery::_vTerminate();
    m_pclUnionRecord.Reset();
    m_pclRouting.reset();
    m_apclSources.clear();
    m_clRecIds.clear();
    m_clRecordIds.Delete();
    m_clCommon.Delete();
}

// ---- Initialisation

void CQueryUnion::xInit(ICommandeSql* piCommand) {
    // The sources keep the order of the SELECTs. Their index here is what m_nCurrent holds and
    // what is written at the head of each row, so this order must not change afterwards.
    for (uint32_t i = 0; i < piCommand->nGetSelectCount(); ++i)
        m_apclSources.push_back(CRef<CDataAccess>::Share(static_cast<CDataAccess*>(piCommand->piGetSelectAccess(i))));
    // The routing comes before the items: the first column is placed right after m_nRoutingSize
    // bytes, which __xInitRouting works out.
    __xInitRouting();
    vxQuery_InitItemData(piCommand->piGetSelectList(), 0);
    m_nCurrent = 0;
    if (piCommand->bDistinct()) {
        m_bDistinct = true;
        // The accesses of the first SELECT become the reference list: __xbAddRecIdExist compares
        // those of the current SELECT with it, and builds a row's identity from one identifier for
        // each of them.
        m_apclSources.front()->vbInitCommonDataAccess(&m_clCommon);
    }
}

void CQueryUnion::__xInitRouting() {
    uint32_t nLargest = 0;
    for (const auto& pclSource : m_apclSources) {
        pclSource->xInitRouting();
        nLargest = std::max(nLargest, pclSource->nGetRecordRoutingSize());
    }
    // The sources share one routing area, as a row comes from one SELECT at a time, so the largest
    // decides. With routings of 8 and 12 bytes the area takes 4 + 12 = 16, and the columns start
    // at byte 16.
    m_nRoutingSize = SourceIndexSize + nLargest;
    if (!m_pclRouting) m_pclRouting = std::make_unique<CRecordRoutingUnion>();
    // Every source writes behind the index of the SELECT; from byte 0 it would overwrite that
    // index.
    for (const auto& pclSource : m_apclSources) pclSource->SetRecordRoutingOffset(SourceIndexSize);
}

void CQueryUnion::__xGetBestTypeAndSize(uint32_t nColumn, CItemData* pclFirst, eVXTYPES* peType, uint32_t* pnSize,
                                        int32_t* pnInteger, int32_t* pnDecimal) const {
    // The item of the first SELECT gives the starting type, and the item at the same position in
    // each other SELECT is merged into it. A binary memo anywhere settles the column at once, a
    // text memo comes next, and otherwise types, digits and widths are combined.
    const CItem& clFirst = *pclFirst->pclGetItem();
    uint16_t wType = clFirst.wGetKLType();
    *pnInteger = clFirst.nGetIntegerPart();
    *pnDecimal = clFirst.nGetDecimalPart();
    bool bUnicode = bUnicodeCategory(clFirst);
    const eVXTYPES eFirst = clFirst.eGetAnalysisType();
    bool bMemo = eFirst == eVXTYPES::TextMemo;
    if (eFirst == eVXTYPES::BinaryMemo) {
        *peType = eVXTYPES::BinaryMemo;
        *pnSize = 8;
        return;
    }
    // A text column is as wide as the widest text form of what any SELECT puts in it.
    uint32_t nTextChars = nTextWidth(wType, clFirst.nGetLogicalSize(0));
    uint32_t nSize = clFirst.nGetLogicalSize(0);
    for (size_t i = 1; i < m_apclSources.size(); ++i) {
        CDataAccess& clSource = *m_apclSources[i];
        // A SELECT with fewer columns has no say in this one; its rows leave the column undefined
        // when they are copied.
        if (nColumn >= clSource.nGetNumItemData()) continue;
        const CItem& clOther = *clSource.pclGetNItemData(nColumn)->pclGetItem();
        // Tested before the memo cases below, so that a Unicode column in a later SELECT still
        // turns a text memo into a Unicode one.
        if (bUnicodeCategory(clOther)) bUnicode = true;
        const eVXTYPES eOther = clOther.eGetAnalysisType();
        if (eOther == eVXTYPES::BinaryMemo) {
            *peType = eVXTYPES::BinaryMemo;
            *pnSize = 8;
            return;
        }
        // Once the column is a text memo, sizes and types no longer matter. The loop goes on just
        // to find a binary memo or a Unicode item.
        if (bMemo) continue;
        if (eOther == eVXTYPES::TextMemo) {
            bMemo = true;
            continue;
        }
        *pnInteger = std::max(*pnInteger, clOther.nGetIntegerPart());
        *pnDecimal = std::max(*pnDecimal, clOther.nGetDecimalPart());
        const uint16_t wOther = clOther.wGetKLType();
        // The width so far is passed as that of a text, so it is taken as it is and not looked up
        // in the table a second time.
        nTextChars = __nGetBestSize(type::Text, nTextChars, wOther, clOther.nGetLogicalSize(0));
        nSize = std::max(nSize, clOther.nGetLogicalSize(0));
        // The merging function is a pointer that may be null. Without it, a text on either side
        // makes the column a text, and two different types that are not texts keep the type met
        // first.
        if (wOther != wType && gpfnGetTypeAjoute)
            wType = gpfnGetTypeAjoute(wType, wOther);
        else if (wOther != wType && (bTextLanguageType(wType) || bTextLanguageType(wOther)))
            wType = type::Text;
    }
    if (bMemo) {
        *peType = bUnicode ? eVXTYPES::UnicodeMemo : eVXTYPES::TextMemo;
        *pnSize = 8;
        return;
    }
    *peType = eStorageOf(wType, bUnicode);
    // A text column is sized by the widest text form, another by the largest logical size. If a
    // text of 8 meets a number whose text form takes 11 and the result is Text, the column takes
    // 11 + 1 = 12 bytes.
    const bool bText = *peType == eVXTYPES::Text || *peType == eVXTYPES::UnicodeText;
    *pnSize = nStorageSize(*peType, bText ? nTextChars : nSize, *pnInteger, *pnDecimal);
}

CItemData* CQueryUnion::__xpclCreateUnionItemData(CItemData* pclFirst, uint32_t nColumn, uint32_t nOffset) {
    const CItem& clFirst = *pclFirst->pclGetItem();
    eVXTYPES eType = eVXTYPES::None;
    uint32_t nSize = 0;
    int32_t nInteger = 0;
    int32_t nDecimal = 0;
    __xGetBestTypeAndSize(nColumn, pclFirst, &eType, &nSize, &nInteger, &nDecimal);
    auto pclItem = MakeRef<CItem>(clFirst.pszGetName(), clFirst.pszGetSourceName(), clFirst.pszGetNameInSource(), -1,
                                  nColumn, nColumn, -1, 1u, nSize, nOffset, eType, clFirst.pszGetGUID());
    // The members taken from the first SELECT's item come before the setters below, so that the
    // key type and the merged digits set there are the ones that stay.
    clFirst.xQuery_CopyUninitializedMembers(pclItem.get());
    // The key of the first SELECT's item means nothing here.
    pclItem->SetKeyType(0);
    pclItem->SetIntegerPart(nInteger);
    pclItem->SetDecimalPart(nDecimal);
    // The default is an empty value of the merged type, which may differ from the type of the
    // first SELECT's item.
    CAny clEmpty;
    clEmpty.__SetType(pclItem->wGetKLType());
    pclItem->xSetDefaultValue(&clEmpty, 0);
    if (pclItem->eGetType() == eITEMTYPE::BinaryMemo) {
        pclItem->SetThumbnail(clFirst.bThumbnail());
        for (uint32_t i = 0; i < clFirst.nGetNumThumbnailType(); ++i) {
            _stTHUMBNAILTYPE stType{};
            clFirst.GetThumbnailType(i, &stType);
            pclItem->AddThumbnailType(&stType);
        }
    }
    // The class must agree with bMemo_(): the copy of a row casts to CItemDataMemo on that answer
    // alone.
    CItemData* pclItemData =
        pclItem->bMemo_() ? new CItemDataMemo(this, pclItem.get()) : new CItemData(this, pclItem.get());
    // This reference goes to the caller, which has to release it once the item is registered.
    pclItemData->AddRef();
    pclItemData->xInitLastItem(false);
    pclItemData->SetFinalDataAccess(this);
    return pclItemData;
}

void CQueryUnion::vxQuery_InitItemData(IEnumInfoRubrique* piColumns, int) {
    CDataAccess& clFirst = *m_apclSources.front();
    m_nQueryRecordSize = m_nRoutingSize;
    uint32_t nColumn = 0;
    for (IInfoRubrique* piColumn = piColumns->piGetSelectItem(true); piColumn;
         piColumn = piColumns->piGetSelectItem(false), ++nColumn) {
        // With an alias, or without a table name, the column is looked up by its name alone;
        // otherwise the table must match too.
        const bool bByName = (piColumn->pszGetAlias() && *piColumn->pszGetAlias()) || !piColumn->pszGetTableName() ||
                             !*piColumn->pszGetTableName();
        CItemData* pclFirst = bByName
                                  ? clFirst.pclGetItemData(piColumn->pszGetName())
                                  : clFirst.vpclQuery_GetItemData(piColumn->pszGetTableName(), piColumn->pszGetName(),
                                                                  eITEMSEARCHLEVEL::ThisAccess);
        // A column that neither search finds is taken by its position in the first SELECT.
        if (!pclFirst && nColumn < clFirst.nGetNumItemData()) pclFirst = clFirst.pclGetNItemData(nColumn);
        if (!pclFirst) continue;
        // The column is placed at the record size reached so far, the first one right after the
        // routing area.
        CItemData* pclItem = __xpclCreateUnionItemData(pclFirst, nColumn, m_nQueryRecordSize);
        // Gives back the creation reference on every way out, also when one of the two calls below
        // throws.
        const ScopeExit clRelease([pclItem] { pclItem->dwRelease(); });
        _xAddItemDataToHash(pclItem);
        _xAddItemData(piColumn, pclItem);
    }
    m_nRecordSizeAtInit = m_nQueryRecordSize;
    // Made after the loop, since it needs the final size and the final number of items.
    m_pclUnionRecord = MakeRef<CRecordGeneric>(m_nQueryRecordSize, nGetNumItemData(), 0u);
    m_pclUnionRecord->SetOriginalRecNum(recnum::None);
}

// ---- Over the sources

bool CQueryUnion::bIsOpen() const {
    return std::ranges::none_of(m_apclSources, [](const CRef<CDataAccess>& pcl) { return pcl->bIsOpen(); });
}
bool CQueryUnion::vbNeedOpen(eACCESS eAccess, bool bAutomatic) {
    // Stops at the first source that answers true; those after it are not asked.
    return std::ranges::any_of(m_apclSources,
                               [&](const CRef<CDataAccess>& pcl) { return pcl->vbNeedOpen(eAccess, bAutomatic); });
}
bool CQueryUnion::vbUseDBOnServer(CNAVXConnection* pclConnection, const char* pszDatabase) {
    return std::ranges::any_of(
        m_apclSources, [&](const CRef<CDataAccess>& pcl) { return pcl->vbUseDBOnServer(pclConnection, pszDatabase); });
}
bool CQueryUnion::bNullSupported() {
    for (size_t i = 0; i < m_apclSources.size(); ++i) {
        if (m_apclSources[i]->bNullSupported()) return true;
        // SELECTs with different numbers of columns need nulls even when no source has them,
        // because a row of the shorter one has no value for the last columns. Counts of 3, 3 and 2
        // give true at the third source.
        if (i > 0 && m_apclSources[i]->nGetNumItemData() != m_apclSources[i - 1]->nGetNumItemData()) return true;
    }
    return false;
}
uint32_t CQueryUnion::xnVVersion() {
    uint32_t nSum = 0;
    // The sum changes when the version of a single source does, so one number stands for all the
    // sources.
    for (const auto& pclSource : m_apclSources) nSum += pclSource->xnVVersion();
    return nSum;
}
bool CQueryUnion::vbInitCommonDataAccess(CTSimpleArray<const CDataAccess*>* pclAccesses) const {
    // A distinct union speaks for the accesses of its first SELECT alone, the same list that xInit
    // gathers.
    if (m_bDistinct) {
        m_apclSources.front()->vbInitCommonDataAccess(pclAccesses);
        return true;
    }
    bool bStopped = false;
    // The call stands to the left of the ||, so that each source adds its accesses even after an
    // earlier one returned true.
    for (const auto& pclSource : m_apclSources) bStopped = pclSource->vbInitCommonDataAccess(pclAccesses) || bStopped;
    return bStopped;
}
void CQueryUnion::vGetTabCurrentRecId(CTSimpleArray<const CDataAccess*>* pclAccesses, CTSimpleArray<int64_t>* pclIds,
                                      uint32_t nOffset) const {
    // Follows the same choice as vbInitCommonDataAccess, so that the identifiers belong to the
    // accesses listed there.
    if (m_bDistinct) return m_apclSources.front()->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
    for (const auto& pclSource : m_apclSources) pclSource->vGetTabCurrentRecId(pclAccesses, pclIds, nOffset);
}
uint32_t CQueryUnion::vxdwGetCharset() {
    const CCriticalScope clSection(*this);
    return m_apclSources.front()->vxdwGetCharset();
}
bool CQueryUnion::bGetVTrouve() const {
    // The answer is that of the SELECT on which the browse stands, not the union's own flag.
    return __clCurrent().bGetVTrouve();
}
bool CQueryUnion::bGetVEnDehors() const {
    return __clCurrent().bGetVEnDehors();
}
void CQueryUnion::xVRAZ(const char* pszItem, uint32_t dwOptions, CRecord* pclRecord) {
    __clCurrent().xVRAZ(pszItem, dwOptions, pclRecord);
}
// A browse may move on to another SELECT before it gives up: the one saved is the one restored, and current again.
void CQueryUnion::vxSaveCurrentRecordAndPosition() {
    m_nSavedCurrent = m_nCurrent;
    __clCurrent().vxSaveCurrentRecordAndPosition();
    CDataAccess::vxSaveCurrentRecordAndPosition();
}
void CQueryUnion::vxRestoreRecordAndPosition() {
    __SetCurrent(m_nSavedCurrent);
    __clCurrent().vxRestoreRecordAndPosition();
    CDataAccess::vxRestoreRecordAndPosition();
}
CItemData* CQueryUnion::vpclQuery_GetItemData(const char* pszTable, const char* pszItem, eITEMSEARCHLEVEL) {
    // A table name, when given, must be the union's own alias: the tables inside the SELECTs
    // cannot be named from outside. A null one searches by the item's name alone.
    if (pszTable && STR_nCmpLogiqueAnsiFast(pszTable, pszGetAliasNameInQuery()) != 0) return nullptr;
    return CDataAccess::pclGetItemData(pszItem);
}
CItemData* CQueryUnion::vpclQuery_GetOneItemData() {
    return nGetNumItemData() ? pclGetNItemData(0) : nullptr;
}
bool CQueryUnion::bSameQueryParseItem(CItemData*, _eVORDER* peOrder) {
    *peOrder = _eVORDER::Ascending;
    // A union claims no order on an item; the direction is still written, so that the caller reads
    // a defined value.
    return false;
}
CRecord* CQueryUnion::pclGetCurrentRecord() const {
    return m_pclUnionRecord.get();
}

// ---- Routing

uint32_t CQueryUnion::nGetRecordRoutingOffset() const {
    // Before the routing object is made, the index is taken to lie at byte 0.
    return m_pclRouting ? m_pclRouting->m_nOffset : 0;
}

void CQueryUnion::SetRecordRoutingOffset(uint32_t) {
    if (m_pclRouting) m_pclRouting->m_nOffset = 0;
    for (const auto& pclSource : m_apclSources) pclSource->SetRecordRoutingOffset(SourceIndexSize);
}

void CQueryUnion::SerializeRouting(CRecordGeneric* pclRecord) {
    // Written low byte first: a row of the third SELECT starts with the bytes 2, 0, 0, 0.
    StoreLE<uint32_t>((*pclRecord)[nGetRecordRoutingOffset()], m_nCurrent);
    __clCurrent().SerializeRouting(pclRecord);
}

void CQueryUnion::DeserializeRouting(CRecordGeneric* pclRecord) {
    const auto nSource = LoadLE<uint32_t>((*pclRecord)[nGetRecordRoutingOffset()]);
    // An index that matches no source leaves the current SELECT and its position as they are.
    if (nSource >= m_apclSources.size()) return;
    // The SELECT is made current first, as the bytes that follow were written by that source and
    // only it can read them.
    __SetCurrent(nSource);
    __clCurrent().DeserializeRouting(pclRecord);
}

// ---- Browse

void CQueryUnion::__SetCurrent(uint32_t nSource) {
    m_nCurrent = nSource;
}

bool CQueryUnion::__xbAddRecIdExist() {
    // Returns true when the row is to be kept, either because its identifiers were not met before
    // or because they cannot be compared. The rows of a snapshot source are kept without being
    // remembered.
    if (__clCurrent().eGetAccessType() == eDATAACCESSTYPE::SnapShotQuery) return true;
    const uint32_t nCommon = m_clCommon.nGetNumItems();
    // Without common accesses there are no identifiers to tell one row from another.
    if (nCommon == 0) return true;
    // A SELECT on other aliases leaves identifiers unwritten: its rows are new ones.
    CTSimpleArray<const CDataAccess*> clOwn;
    __clCurrent().vbInitCommonDataAccess(&clOwn);
    // The aliases must agree in number and in order, since identifiers are compared position by
    // position.
    bool bSameAliases = clOwn.nGetNumItems() == nCommon;
    for (uint32_t i = 0; bSameAliases && i < nCommon; ++i)
        bSameAliases = std::strcmp(clOwn[i]->pszGetALIASNAMEINQUERY(), m_clCommon[i]->pszGetALIASNAMEINQUERY()) == 0;
    if (!bSameAliases) return true;
    // Each row compared adds nCommon identifiers at the end of the array. With 2 accesses and 3
    // rows already there, nStart is 6 and this row takes slots 6 and 7.
    const uint32_t nStart = m_clRecordIds.nGetNumItems();
    m_clRecordIds[nStart + nCommon - 1] = 0;
    __clCurrent().vGetTabCurrentRecId(&m_clCommon, &m_clRecordIds, nStart);
    _stRECID allRun(m_clRecordIds.begin() + nStart, m_clRecordIds.begin() + nStart + nCommon);
    // The insertion does the test and the recording in one go: it reports false when an equal run
    // is already in the set.
    return m_clRecIds.insert(std::move(allRun)).second;
}

void CQueryUnion::__CopyRecordFromCurrentSourceToUnion() {
    CRecordGeneric& clRecord = *m_pclUnionRecord;
    // The memos of the former row go first, or a column that the new row leaves without a value
    // would still show one.
    for (CItemDataMemo* pclMemo : clGetMemoItemDatas()) DestroyCurrentMemo(pclMemo);
    CDataAccess& clSource = __clCurrent();
    const uint32_t nItems = nGetNumItemData();
    for (uint32_t i = 0; i < nItems; ++i) {
        CItemData* pclItem = pclGetNItemData(i);
        if (pclItem->bComposed_()) continue;
        // Columns are matched by position, not by name: the SELECTs may name them differently.
        if (i < clSource.nGetNumItemData()) {
            pclItem->xCopyValueFrom(&clRecord, clSource.pclGetNItemData(i), nullptr, copyopt::AcceptNull, 0, 0);
            // The union has no memo file: its offset only tells whether the row holds a memo.
            if (pclItem->bMemo_()) {
                const auto* pclMemo = static_cast<const CItemDataMemo*>(pclItem);
                pclMemo->SetOffsetInRecord(&clRecord,
                                           clRecord.pclGetMemo(static_cast<uint32_t>(pclMemo->nGetItemMemoIndice()))
                                               ? HeldMemo
                                               : CMemo::NoOffset);
            }
        } else {
            // The source has no such column, so it is marked as without a value; the one of the
            // former row would otherwise remain.
            clRecord.vItemValueDefined(pclItem->pclGetItem(), false, pclItem->nGetItemMemoIndice());
        }
    }
    // Puts the index of the SELECT and that source's routing at the head of the record, from which
    // DeserializeRouting finds the row again.
    SerializeRouting(&clRecord);
}

void CQueryUnion::xQueryMode_ParseTable(ePARSEDIRECTION eDirection, int64_t llCount, uint64_t ullOptions,
                                        _stSQLOPERATION*, bool) {
    const CCriticalScope clSection(*this);
    // The direction in which to go on after the first read: a First continues with Next, a Last
    // with Previous.
    ePARSEDIRECTION eStep = eDirection;
    if (eDirection == ePARSEDIRECTION::First) {
        eStep = ePARSEDIRECTION::Next;
        __SetCurrent(0);
    } else if (eDirection == ePARSEDIRECTION::Last) {
        eStep = ePARSEDIRECTION::Previous;
        __SetCurrent(static_cast<uint32_t>(m_apclSources.size() - 1));
    }
    // Each first or last read starts the memory of the rows returned anew, or a second browse would skip them all.
    if (eDirection == ePARSEDIRECTION::First || eDirection == ePARSEDIRECTION::Last) {
        m_clRecIds.clear();
        m_clRecordIds.Delete();
    }
    // The loop reads in the current SELECT until a row is accepted or the last SELECT in that
    // direction is used up. With two rows in A and one in B, First gives A1 and Next gives A2. The
    // Next after that fails in A, reads the First of B and gives B1; one more ends outside.
    uint64_t ullRead = ullOptions & SourceRead;
    const bool bOnward = eStep == ePARSEDIRECTION::Next;
    ePARSEDIRECTION eRead = eDirection;
    int64_t llRead = llCount;
    for (;;) {
        __clCurrent().xQueryMode_ParseTable(eRead, llRead, ullRead, nullptr,
                                            eRead == ePARSEDIRECTION::First || eRead == ePARSEDIRECTION::Last);
        const bool bFound = __clCurrent().bGetVTrouve() && !__clCurrent().bGetVEnDehors();
        if (!bFound) {
            // Nothing lies beyond the last SELECT going forward, or beyond the first going back.
            // The return skips the copy, so the union's record keeps the last row, and the current
            // SELECT does not change.
            if (bOnward ? m_nCurrent + 1 >= m_apclSources.size() : m_nCurrent == 0) {
                m_bVTrouve = false;
                m_bVEnDehors = true;
                return;
            }
            __SetCurrent(bOnward ? m_nCurrent + 1 : m_nCurrent - 1);
            // Going forward a SELECT is entered at its first row, going back at its last.
            eRead = bOnward ? ePARSEDIRECTION::First : ePARSEDIRECTION::Last;
            llRead = 1;
            ullRead = ullOptions & SourceRestart;
            continue;
        }
        if (m_bDistinct && !__xbAddRecIdExist()) {
            // A row already returned is passed over by a further step. Repeating a First or a Last
            // instead would read the same row again without end.
            eRead = eStep;
            llRead = llCount;
            ullRead = ullOptions & SourceRead;
            continue;
        }
        break;
    }
    // Reached with an accepted row only, so the duplicates passed over never get into the union's
    // record.
    __CopyRecordFromCurrentSourceToUnion();
    m_bVTrouve = true;
    m_bVEnDehors = false;
}

// ---- Saved positions

CRecordedPosition* CQueryUnion::xQueryMode_pclVSauvePosition(uint32_t) {
    // The position is that of the current source, and is stored with the index of that source,
    // without which it could not be given back to the right one.
    CRecordedPosition* pclSource = __clCurrent().xpclVSauvePosition(nullptr, 0);
    auto* pclPosition = new CRecordedPositionUnion();
    pclPosition->SetDataAccess(this, 0);
    pclPosition->SetSourcePosition(m_nCurrent, pclSource);
    return pclPosition;
}

void CQueryUnion::xQueryMode_VRetourPosition(CRecordedPosition* pclPosition, uint32_t dwOptions) {
    // The cast relies on the position being one that xQueryMode_pclVSauvePosition made.
    auto* pclOwn = static_cast<CRecordedPositionUnion*>(pclPosition);
    if (pclOwn->nGetSource() >= m_apclSources.size()) return;
    // The source that made the position must be current before it is restored; the copy and the
    // flags below are then taken from it as well.
    __SetCurrent(pclOwn->nGetSource());
    __clCurrent().xVRetourPosition(pclOwn->pclGetSourcePosition(), dwOptions | posopt::Internal);
    // The restore moves the source alone, so the union's record has to be filled again from it.
    __CopyRecordFromCurrentSourceToUnion();
    m_bVTrouve = __clCurrent().bGetVTrouve();
    m_bVEnDehors = !m_bVTrouve;
}

// ---- Copy of a context

void CQueryUnion::vxCopyContext(CContext* pclContext, CQueryUnion* pclSource, CHashTableBounce* pclMap,
                                ICopyContextInfo* piInfo, uint32_t dwOptions) {
    CQuery::vxCopyContext(pclContext, pclSource, pclMap, piInfo, dwOptions);
    m_nCurrent = pclSource->m_nCurrent;
    m_nRoutingSize = pclSource->m_nRoutingSize;
    m_bDistinct = pclSource->m_bDistinct;
    // The copies are added in the same order, so that the m_nCurrent taken over above names the
    // same SELECT.
    for (const auto& pclOne : pclSource->m_apclSources)
        m_apclSources.push_back(
            CRef<CDataAccess>::Share(xpclCopyOf(pclOne.get(), pclContext, pclMap, piInfo, dwOptions)));
    // The record exists only once the items are initialised; a source without one gives a copy
    // without one.
    if (pclSource->m_pclUnionRecord)
        m_pclUnionRecord = CRef<CRecordGeneric>::Share(
            xpclCopyOf(pclSource->m_pclUnionRecord.get(), pclContext, pclMap, piInfo, dwOptions));
}

CDataAccess* CQueryUnion::vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                           uint32_t dwOptions) {
    // Held by a unique_ptr during the copy, so that an exception frees the unfinished object; the
    // caller gets it only when it is complete.
    auto pclCopy = std::make_unique<CQueryUnion>();
    pclCopy->vxCopyContext(pclContext, this, pclMap, piInfo, dwOptions);
    return pclCopy.release();
}
