// A native-access driver whose versions and refusals a test sets, and which writes down each call that the engine
// makes. It keeps the rows of a table in memory and orders them by the bytes of the item browsed; a key is those bytes.
// That is enough for the engine's side of each call to be seen.
#include "ScriptedDriver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/DataSourceDescription.h"
#include "host/NAAlias.h"
#include "host/NADriver.h"
#include "host/NAItemDescription.h"
#include "host/StdVersion.h"
#include "native/NAVXRecord.h"
#include "platform/postgresql/DriverError.h"
#include "values/Any.h"

namespace {

// The code stored in gclError for a refused call, whichever operation was refused; the message
// carries the name of the operation.
constexpr int32_t nRefusedCode = 7;

// The static is built on first use, so it exists whenever a call arrives. Driver, document, tables
// and the exported accessor all work on this one object.
stDriverScript& gstScript() {
    static stDriverScript s_stScript;
    return s_stScript;
}

// Shared by the driver, the document and the tables, whose piGetLastError all return it. A call
// that succeeds does not clear it, so it holds the latest refusal.
CDriverError gclError;

/// Writes the call down; false when the script refuses it.
bool bCall(const std::string& sOperation, const std::string& sArguments = {}) {
    // The entry is written before the refusal is tested, so a refused call is in the list too.
    // Operation "bOpen" with argument "2" is stored as "bOpen 2".
    gstScript().asCalls.push_back(sArguments.empty() ? sOperation : sOperation + " " + sArguments);
    // Only the operation name is compared, in full and without arguments: "bRead" refuses reads of
    // any record but lets "bReadIndexed" through.
    if (gstScript().sRefused != sOperation) return true;
    gclError.Set({nRefusedCode, gstScript().nRefusedCategory, "The script refuses " + sOperation});
    return false;
}

// Building a std::string from a null pointer is undefined, and the marker also keeps null apart
// from an empty name in the list of calls.
std::string sText(const char* psz) {
    return psz ? psz : "(null)";
}

// Rows are stored as images of the record buffer, and m_nAt is the index of the current one.
// Moving copies a row into the buffer; adding and modifying copy the buffer into a row. Record
// numbers seen by the caller are that index plus one.
class CScriptedTable final : public INATable {
public:
    explicit CScriptedTable(INADataSourceDescription* piDescription) : m_pclRecord(new CNAVXRecord) {
        m_pclRecord->AddRef();
        m_pclRecord->xInit(piDescription, CNAVXRecord::eINIT::Empty);
        for (uint32_t i = 0; i < piDescription->nGetNumItems(); ++i) {
            INAItemDescription* piItem = piDescription->piNAGetItem(i);
            if (!piItem) continue;
            // Composed keys stay out of the map, so a key calculation on one fails and a browse on
            // one falls back to row order. The stored offset counts from the null flags at the
            // start of the buffer: an item at 4 behind a 2-byte flag field is kept as 6.
            if (!piItem->bIsComposedKey())
                m_mapItems[piItem->pszGetName()] = {piItem->nGetOffset(0) + m_pclRecord->nGetFlagFieldSize(),
                                                    piItem->nGetTotalSize()};
            // Gives back the item obtained in this turn of the loop. Its name is already copied
            // into the map's string key, so nothing here points into it afterwards.
            piItem->nExternalRelease();
        }
    }
    ~CScriptedTable() { m_pclRecord->nRelease(); }

    // Read from the script at each call, so a test can change the version even after the table was
    // made.
    int32_t nGetVersion() override { return gstScript().nTableVersion; }
    int32_t nGetCompatSince() override { return 1; }
    // The answer of the script is ignored: the table is destroyed even when "Release" is refused.
    // The object must come from new, as it does in piNewTable, and the pointer is dead afterwards.
    void Release() override {
        bCall("Release");
        delete this;
    }
    INAError* piGetLastError(Context*) override { return &gclError; }
    bool bIsOpen(Context*) override { return true; }
    INADataSourceDescription* piGetDataSourceDescription() override { return nullptr; }
    bool bNbEnrNeedParse(Context*, bool*, const char*) override { return bCall("bNbEnrNeedParse"); }
    // The key is freed before the script is asked, so a refusal does not leak it. std::free
    // matches the std::calloc in bCalculateKeyValue and accepts null.
    bool bFreeKeyValue(Context*, void* pKey) override {
        std::free(pKey);
        return bCall("bFreeKeyValue");
    }
    bool bReindex(Context*, uint32_t, IGaugeControl*) override { return bCall("bReindex"); }
    bool bCreateIfNotExist(Context*, int32_t, const char*) override { return bCall("bCreateIfNotExist"); }
    bool bCreate(Context*, const char*) override { return bCall("bCreate"); }
    bool bOpen(Context*, int32_t nAccess, const char*) override { return bCall("bOpen", std::to_string(nAccess)); }
    bool bSetMode(Context*, bool bMultiUser) override { return bCall("bSetMode", std::to_string(bMultiUser)); }
    bool bCloseBeforeOpen(Context*) override { return bCall("bCloseBeforeOpen"); }

    // A refusal leaves rows and position as they were. Otherwise the new row becomes the current
    // one: the first row added gets index 0 and is reported as record 1.
    bool bAdd(Context*, uint32_t, int32_t) override {
        if (!bCall("bAdd")) return false;
        m_aRows.push_back(abyRecord());
        m_nAt = static_cast<int64_t>(m_aRows.size()) - 1;
        return true;
    }
    // Only the call is noted; the stored rows do not change here, unlike in bModify.
    bool bWrite(Context*, int64_t llRecord, uint32_t, int32_t) override {
        return bCall("bWrite", std::to_string(llRecord));
    }
    bool bCross(Context*, int64_t, int32_t) override { return bCall("bCross"); }
    bool bDelete(Context*, int64_t, int32_t) override { return bCall("bDelete"); }
    // The record number goes to the list of calls only. The row replaced is the current one, and
    // with no current row the call succeeds without storing anything.
    bool bModify(Context*, int64_t llRecord, uint32_t, int32_t) override {
        if (!bCall("bModify", std::to_string(llRecord))) return false;
        if (bOn()) m_aRows[m_nAt] = abyRecord();
        return true;
    }

    // Finding nothing is still a success: the method returns true with no current row, and the
    // caller learns of it through bIsOut or bEvalFound. False means that the script refused the
    // search.
    bool bSearch(Context*, const char* pszItem, const CAny* pclKey, int32_t nKind, bool bWithData, int32_t, int32_t*,
                 bool bFromFirst, uint32_t dwFlags) override {
        std::string sKey = pclKey ? std::string(pclKey->svGetUtilData()) : std::string();
        // Row texts end at their first zero, so the key is cut the same way; a key padded as "ab"
        // plus zeros would otherwise never equal the row text "ab".
        sKey.resize(strnlen(sKey.c_str(), sKey.size()));
        if (!bCall("bSearch", sText(pszItem) + " kind=" + std::to_string(nKind) + " data=" + std::to_string(bWithData) +
                                  " first=" + std::to_string(bFromFirst) +
                                  " raw=" + std::to_string((dwFlags & nativeflag::RawKey) != 0) + " key=" + sKey))
            return false;
        // From the first row whose bytes are not below the key, when they begin with it or, exactly, are it.
        const std::vector<int64_t> anOrder = __anOrder(sText(pszItem));
        m_sItem = sText(pszItem);
        // In sorted order, if the first row not below the key fails to match, no later one can.
        // With rows "ab" and "b" and key "a", kind 0 reaches "ab" because it begins with the key,
        // while another kind reaches nothing. An empty key with kind 0 matches the first row.
        const auto itFrom = std::ranges::find_if(anOrder, [&](int64_t nRow) { return __sBytes(nRow) >= sKey; });
        const bool bMatch =
            itFrom != anOrder.end() && (nKind == 0 ? __sBytes(*itFrom).starts_with(sKey) : __sBytes(*itFrom) == sKey);
        __Reach(bMatch ? *itFrom : -1);
        return true;
    }
    bool bRelease(Context*) override { return bCall("bRelease"); }
    bool bRead(Context*, int64_t llRecord, int32_t nLock, int32_t*) override {
        if (!bCall("bRead", std::to_string(llRecord) + " lock=" + std::to_string(nLock))) return false;
        // Record 3 is index 2. Number 0 keeps the current row and leaves the buffer as it is, and
        // a number past the last row leaves no current row although the call succeeds.
        if (llRecord != 0) __Reach(llRecord - 1);
        return true;
    }
    // Directions 0 to 3 go to the first, last, next and previous row in the order of the item; any
    // other value loads the current row again. Running off either end is a success with no current
    // row.
    bool bReadIndexed(Context*, const char* pszItem, int32_t nDirection, bool, int32_t, int32_t*, uint32_t) override {
        if (!bCall("bReadIndexed", sText(pszItem) + " " + std::to_string(nDirection))) return false;
        m_sItem = sText(pszItem);
        const std::vector<int64_t> anOrder = __anOrder(m_sItem);
        const auto nRows = static_cast<int64_t>(anOrder.size());
        // When no row is current, the search ends at the end of the list and nPlace equals nRows,
        // which is not a valid place.
        const auto nPlace = static_cast<int64_t>(std::ranges::find(anOrder, m_nAt) - anOrder.begin());
        int64_t nTo = -1;
        switch (nDirection) {
        case 0: nTo = 0; break;
        case 1: nTo = nRows - 1; break;
        case 2: nTo = bOn() ? nPlace + 1 : -1; break;
        // Without the bOn test, going back from no row would compute nRows - 1 and land on the
        // last row.
        case 3: nTo = bOn() ? nPlace - 1 : -1; break;
        default: nTo = nPlace; break;
        }
        // The range test also covers an empty table, where direction 0 gives place 0 and direction
        // 1 gives -1, both turned into no row.
        __Reach(nTo >= 0 && nTo < nRows ? anOrder[nTo] : -1);
        return true;
    }
    bool bSkip(Context*, const char*, int32_t, int64_t, int32_t, int32_t, int64_t* pllMoved, uint32_t) override {
        // The count of rows moved is optional for the caller, and is 0 because the position does
        // not change.
        if (pllMoved) *pllMoved = 0;
        return bCall("bSkip");
    }
    // The lock asked for is reported back as the one obtained, and it is written before the script
    // is asked, so a refused call sets it as well.
    bool bLockFile(Context*, int32_t nLock, int32_t* pnResult) override {
        *pnResult = nLock;
        return bCall("bLockFile");
    }
    bool bUnlockFile(Context*) override { return bCall("bUnlockFile"); }
    bool bLockRecord(Context*, int64_t, int32_t nLock, int32_t* pnResult) override {
        *pnResult = nLock;
        return bCall("bLockRecord");
    }
    bool bUnlockRecord(Context*, int64_t llRecord) override { return bCall("bUnlockRecord", std::to_string(llRecord)); }
    // Answers from the position alone. The call is neither written down nor open to refusal, and
    // the same holds for bEvalFound.
    bool bIsOut(Context*, const char*, bool* pbOut) override {
        *pbOut = !bOn();
        return true;
    }
    bool bEvalFound(Context*, const char*, bool* pbFound, bool* pbSecond) override {
        *pbFound = *pbSecond = bOn();
        return true;
    }
    bool bSetNextOperation(Context*, int32_t nOperation) override {
        return bCall("bSetNextOperation", std::to_string(nOperation));
    }
    // A nonzero number in the script wins over the real position, so a test can show the engine
    // any record number without adding rows. Otherwise index 0 gives 1, and no current row gives
    // -1.
    int64_t llGetCurrentRecNum(Context*) override {
        if (gstScript().llRecordNumber != 0) return gstScript().llRecordNumber;
        return bOn() ? m_nAt + 1 : -1;
    }
    bool bGetRecordState(Context*, int64_t, uint32_t* pdwState) override {
        *pdwState = 0;
        return true;
    }
    bool bFilter(Context*, ISQLFilter*, const char** ppszItem) override {
        *ppszItem = nullptr;
        return bCall("bFilter");
    }
    bool bFilterBounds(Context*, const char* pszItem, const CAny*, bool, const CAny*, bool, ISQLFilter*) override {
        return bCall("bFilterBounds", sText(pszItem));
    }
    bool bActivateFilter(Context*, const char*, int32_t) override { return bCall("bActivateFilter"); }
    bool bDeactivateFilter(Context*, const char* pszItem, int32_t) override {
        return bCall("bDeactivateFilter", sText(pszItem));
    }
    // The position number is only written down: the current row stays where it is, and the out
    // flag describes that row.
    bool bReturnToPosition(Context*, int32_t nPosition, bool* pbOut, bool, uint32_t) override {
        *pbOut = !bOn();
        return bCall("bReturnToPosition", std::to_string(nPosition));
    }
    bool bFreePosition(Context*, int32_t nPosition) override {
        return bCall("bFreePosition", std::to_string(nPosition));
    }
    // Numbers start at 1 and are counted per table. The counter moves before the script is asked,
    // so a refused save still uses one up.
    bool bSavePosition(Context*, const char*, int32_t* pnPosition, uint32_t) override {
        *pnPosition = ++m_nPositions;
        return bCall("bSavePosition", std::to_string(*pnPosition));
    }
    bool bGetVersion(Context*, int32_t* pnVersion) override {
        *pnVersion = 1;
        return bCall("bGetVersion");
    }
    // The count covers all stored rows whatever kinds are asked for; the kinds appear only in the
    // list of calls.
    bool bCount(Context*, int64_t* pllCount, uint32_t dwKinds, uint32_t) override {
        *pllCount = static_cast<int64_t>(m_aRows.size());
        return bCall("bCount", std::to_string(dwKinds));
    }
    bool bGetPosition(Context*, const char*, int32_t* pnPosition, int32_t nPrecision, uint32_t) override {
        *pnPosition = 0;
        return bCall("bGetPosition", std::to_string(nPrecision));
    }
    bool bSetPosition(Context*, const char*, int32_t, int32_t nPrecision, uint32_t) override {
        return bCall("bSetPosition", std::to_string(nPrecision));
    }
    bool bReadMemo(Context*, uint32_t, CAny* pclValue) override {
        pclValue->SetNull();
        return bCall("bReadMemo");
    }
    bool bWriteMemo(Context*, uint32_t, const CAny*) override { return bCall("bWriteMemo"); }
    // The added reference goes to the caller along with the pointer, while the table keeps its own
    // until the destructor. Both are handed over even when the script refuses the call.
    bool bGetRecord(Context*, CNAVXRecord** ppclRecord) override {
        m_pclRecord->AddRef();
        *ppclRecord = m_pclRecord;
        return bCall("bGetRecord");
    }
    bool bWriteMemoFile(Context*, uint32_t, const char*) override { return bCall("bWriteMemoFile"); }
    bool bCancelSearch(Context*, const char*) override { return bCall("bCancelSearch"); }
    bool bChangeKey(Context*, const char*, uint32_t) override { return bCall("bChangeKey"); }
    bool bBuildKeyValue(Context*, CAny* pclResult, const char* pszKey, uint32_t, const CAny*) override {
        // A fixed text lets a test tell a key built by the driver from one built elsewhere.
        pclResult->SetText("built by the driver");
        return bCall("bBuildKeyValue", sText(pszKey));
    }
    bool bForbidModif(Context*) override { return bCall("bForbidModif"); }
    bool bEndForbidModif(Context*) override { return bCall("bEndForbidModif"); }
    bool bCalculateKeyValue(Context*, const char* pszItem, void** ppKey, const void* pSource, uint32_t* pnSize,
                            uint16_t, uint32_t) override {
        // The key is the bytes of the value, or of the item in the record, over the item's size.
        const auto itItem = m_mapItems.find(sText(pszItem));
        // Unknown items and composed keys end here. The call is still written down, but no key is
        // allocated and the size is left alone.
        if (itItem == m_mapItems.end()) {
            bCall("bCalculateKeyValue", sText(pszItem));
            return false;
        }
        const auto [nOffset, nItemSize] = itItem->second;
        // On entry the size is the room available, on return the bytes written: room for 20 and an
        // item of 8 give 8.
        const uint32_t nSize = std::min(*pnSize, nItemSize);
        // A null key pointer asks for a buffer, to be given back through bFreeKeyValue. At least
        // one byte is requested because calloc may return null for zero. A buffer supplied by the
        // caller must hold nSize bytes.
        if (!*ppKey) *ppKey = std::calloc(std::max<uint32_t>(nSize, 1), 1);
        std::memcpy(*ppKey, pSource ? pSource : m_pclRecord->pbyGetNullValuesFlags() + nOffset, nSize);
        *pnSize = nSize;
        return bCall("bCalculateKeyValue", sText(pszItem));
    }
    bool bFreeCache(Context*) override { return bCall("bFreeCache"); }
    bool bComparePositions(Context*, int32_t nFirst, int32_t nSecond, bool* pbResult) override {
        *pbResult = nFirst == nSecond;
        return bCall("bComparePositions", std::to_string(nFirst) + " " + std::to_string(nSecond));
    }
    // The answer comes from bVirtualMoves alone; refusing this operation only fills gclError.
    bool bVirtualMoveSupported() override {
        bCall("bVirtualMoveSupported");
        return gstScript().bVirtualMoves;
    }
    // The count is read for the list of calls and left unchanged, so the pointer must not be null.
    bool bVirtualMove(Context*, const char*, int64_t* pllCount, uint32_t, int32_t) override {
        return bCall("bVirtualMove", std::to_string(*pllCount));
    }
    // The stored rows stay, so bCount gives the same number afterwards.
    bool bDeleteAll(Context*) override { return bCall("bDeleteAll"); }

private:
    // Covers both -1 and an index beyond the rows, which bRead can leave behind.
    bool bOn() const { return m_nAt >= 0 && m_nAt < static_cast<int64_t>(m_aRows.size()); }
    // The copy starts at the null flags, so the offsets in m_mapItems hold for a stored row as
    // well as for the buffer, and __Reach can restore a row with one memcpy.
    std::vector<uint8_t> abyRecord() const {
        const uint8_t* pbyBuffer = m_pclRecord->pbyGetNullValuesFlags();
        return {pbyBuffer, pbyBuffer + m_pclRecord->nGetTotalSize()};
    }
    /// The text of the item in a row, up to its first zero; empty for an item that the table does not have.
    std::string __sBytes(int64_t nRow) const {
        const auto itItem = m_mapItems.find(m_sItem);
        if (itItem == m_mapItems.end()) return {};
        const auto* pcItem = reinterpret_cast<const char*>(m_aRows[nRow].data() + itItem->second.first);
        // The item's size bounds the scan, because a text that fills the item has no closing zero:
        // "abcd" in an item of 4 gives all four letters.
        return {pcItem, strnlen(pcItem, itItem->second.second)};
    }
    /// The rows in the order of the item, by number among equal ones; by number alone for no item.
    std::vector<int64_t> __anOrder(const std::string& sItem) {
        // Must come before the sort, whose comparison reads this member through __sBytes.
        m_sItem = sItem;
        std::vector<int64_t> anRows(m_aRows.size());
        for (size_t n = 0; n < anRows.size(); ++n) anRows[n] = static_cast<int64_t>(n);
        // Stability keeps equal rows in the order they were added: "b", "a", "a" gives rows 1, 2,
        // 0. For an unknown item all texts are empty, so the row order remains.
        std::ranges::stable_sort(anRows, [&](int64_t nA, int64_t nB) { return __sBytes(nA) < __sBytes(nB); });
        return anRows;
    }
    // An index outside the rows changes the position only; the record buffer keeps the values it
    // had.
    void __Reach(int64_t nRow) {
        m_nAt = nRow;
        if (bOn()) std::memcpy(m_pclRecord->pbyGetNullValuesFlags(), m_aRows[nRow].data(), m_aRows[nRow].size());
    }

    CNAVXRecord* m_pclRecord;                                         ///< one reference
    std::map<std::string, std::pair<uint32_t, uint32_t>> m_mapItems;  ///< offset in the buffer, and size
    std::string m_sItem;                                              ///< of the last browse or search
    std::vector<std::vector<uint8_t>> m_aRows;
    int64_t m_nAt = -1;
    int32_t m_nPositions = 0;
};

/// The interface of the tables of one XML document.
class CScriptedDocument final : public INAAlias {
public:
    int32_t nGetVersion() override { return gstScript().nDocumentVersion; }
    int32_t nGetCompatSince() override { return 1; }
    // Nothing is destroyed, since the document is a static object that serves all callers.
    uint32_t dwRelease() override { return 0; }
    INAError* piGetLastError(INAConnectionDescription*) override { return &gclError; }
    bool bCreateAliases(INAContext*, INAConnectionDescription*, const char*, Descriptions, const char*) override {
        return bCall("bCreateAliases");
    }
    bool bCancelAliases(INAContext*, INAConnectionDescription*, const char*, Descriptions) override {
        return bCall("bCancelAliases");
    }
    void SetCreatingContext(INAContext*, INAConnectionDescription*, IVXContextExtended* piCreator) override {
        // Writes whether a context was given, not its address, so the entry is the same from run
        // to run.
        bCall("SetCreatingContext", piCreator ? "context" : "none");
    }
};

CScriptedDocument gclDocument;

class CScriptedDriver final : public INADriver {
public:
    int32_t nGetVersion() override { return gstScript().nDriverVersion; }
    int32_t nGetCompatSince() override { return 1; }
    void* piGetSQLFunctions(int32_t nInterface) override {
        bCall("piGetSQLFunctions", std::to_string(nInterface));
        // Only the alias interface is offered; other numbers get null. The script cannot withhold
        // it, because the result of bCall is not used.
        return nInterface == INAAlias::Number ? &gclDocument : nullptr;
    }
    bool bConnect(Connection*) override { return bCall("bConnect"); }
    bool bDisconnect(Connection*) override { return bCall("bDisconnect"); }
    bool bListDataSources(CAny* pclResult, bool bAll) override {
        pclResult->SetText(gstScript().sDataSources.c_str());
        return bCall("bListDataSources", "all=" + std::to_string(bAll));
    }
    INAError* piGetLastError(Connection*) override { return &gclError; }
    // Refusal gives null, with the reason in gclError. Otherwise the caller holds the table until
    // it calls Release on it.
    INATable* piNewTable(Connection*, INADataSourceDescription* piDescription) override {
        if (!bCall("piNewTable", sText(piDescription->pszGetDBTableName()))) return nullptr;
        return new CScriptedTable(piDescription);
    }
    // No result table is ever produced: the pointer is cleared even on success. The options follow
    // the query in decimal, as in "bExecuteQuery SELECT 1 0" for options 0.
    bool bExecuteQuery(INATable** ppiResult, INAContext*, const char* pszQuery, Connection*, void*,
                       uint32_t dwOptions) override {
        *ppiResult = nullptr;
        return bCall("bExecuteQuery", sText(pszQuery) + " " + std::to_string(dwOptions));
    }
    bool bTransactionBegin(Connection*, const char*) override { return bCall("bTransactionBegin"); }
    bool bTransactionCommit(Connection*, const char*) override { return bCall("bTransactionCommit"); }
    bool bTransactionRollBack(Connection*, const char*) override { return bCall("bTransactionRollBack"); }
    bool bLockTable(Connection*, const char* pszTable) override { return bCall("bLockTable", sText(pszTable)); }
    bool bLockRows(Connection*, ISQLParserInformation*) override { return bCall("bLockRows"); }
    bool bConnexionDiagnostic(CAny*, Connection*, const char*, uint32_t) override {
        return bCall("bConnexionDiagnostic");
    }
    bool bSetQueryParameters(INAContext*, Connection*, INAQueryParametersValue*) override {
        return bCall("bSetQueryParameters");
    }
    bool bSetAutoFilter(INAContext*, Connection*, bool, const char*, INADataSourceDescription*, const char*,
                        INADataSourceDescription*) override {
        return bCall("bSetAutoFilter");
    }
    void NotifyContextClose(uint32_t) override {}
    void ChangeCharset(int32_t, _stCHARTAB*) override {}
    bool bSetAccessName(INAContext*, const char* pszName) override { return bCall("bSetAccessName", sText(pszName)); }
    // Written down under its own name, so a test can see which of the two ways of executing the
    // engine chose.
    bool bExecuteQueryEx(INATable** ppiResult, INAContext*, const char* pszQuery, Connection*, void*,
                         uint32_t dwOptions, INAQueryExecution*) override {
        *ppiResult = nullptr;
        return bCall("bExecuteQueryEx", sText(pszQuery) + " " + std::to_string(dwOptions));
    }
    void ReleasePreparedQuery(INAContext*, const char* pszQuery, Connection*) override {
        bCall("ReleasePreparedQuery", sText(pszQuery));
    }
    bool bIsConnectionValid(Connection*) override { return true; }
    bool bListTables(CAny*, Connection*, uint32_t) override { return bCall("bListTables"); }
    bool bListLinks(CAny*, Connection*, const char*, INADataSourceDescription*, uint32_t) override {
        return bCall("bListLinks");
    }
    bool bGetColumnFormats(CAny*, Connection*, uint32_t) override { return bCall("bGetColumnFormats"); }
    bool bTableExists(bool* pbExists, Connection*, const char*) override {
        *pbExists = true;
        return bCall("bTableExists");
    }
    INADataSourceDescription* piGetTableDescription(Connection*, const char*) override { return nullptr; }
    bool bDeleteTable(INAContext*, Connection*, const char* pszTable, INADataSourceDescription*) override {
        return bCall("bDeleteTable", sText(pszTable));
    }
};

// The one driver of the library, static like the document, so it keeps no state per connection.
CScriptedDriver gclDriver;

}  // namespace

extern "C" {

// C linkage keeps the name unmangled, and default visibility exports it even in a build that hides
// symbols. The pointer leads to the live script, so changes through it affect the next call.
[[gnu::visibility("default")]] stDriverScript* ScriptedDriver_pstScript() {
    return &gstScript();
}

[[gnu::visibility("default")]] bool bInitLibrary(void*) {
    return true;
}

// The script and its list of calls are left as they are.
[[gnu::visibility("default")]] void TermLibrary() {}

// A caller other than nVardexLibrary is turned away and its answer left unwritten. An accepted
// caller may pass null when it does not want the compatibility value.
[[gnu::visibility("default")]] bool bDLLCompatible(int32_t nCaller, uint32_t, uint32_t* pdwAnswer) {
    if (nCaller != nVardexLibrary) return false;
    if (pdwAnswer) *pdwAnswer = gstScript().dwCompatibility;
    return true;
}

// Hands out the address of a static object, which the caller must not delete.
[[gnu::visibility("default")]] INADriver* piQueryInterface() {
    return &gclDriver;
}
}
