/*
 * Runs the benchmark's work on LMDB through three tables: one holds the whole record under an
 * identifier, the two others lead from the integer key and from the name to that identifier. A
 * seek therefore takes two look-ups, and a browse takes one look-up for each name entry. Create
 * comes first, since it opens the environment and the table handles that the other methods use.
 * Adding, changing and deleting keep the three tables in step by writing to them in one
 * transaction for each record. What is read is compared with the texts that the work gives for its
 * key.
 */
#include "LmdbSubject.h"

#include <lmdb.h>

#include <cstring>
#include <filesystem>

namespace {

/// The record as stored: its integer key, then its two texts with their zeros.
struct stValue {
    // Browse copies the key from the first bytes of the stored value, so this field must stay
    // first.
    int32_t nKey;
    char szName[nNameLength + 1];
    char szData[nDataLength + 1];
};

// LMDB's file cannot outgrow its map, and a put beyond these 4 GiB fails. The shift is done in
// size_t, as it would overflow an int.
constexpr size_t nMapSize = size_t{4} << 30;
constexpr unsigned nTables = 3;

void CheckResult(int nResult, const char* pszWhat) {
    if (nResult != MDB_SUCCESS) Fail(std::string(pszWhat) + ": " + mdb_strerror(nResult));
}

/// A transaction that is aborted unless committed.
class CTransaction {
public:
    // LMDB allows one write transaction at a time, so a writing one must end before the same
    // thread begins the next.
    CTransaction(MDB_env* pEnvironment, unsigned nFlags) {
        CheckResult(mdb_txn_begin(pEnvironment, nullptr, nFlags, &m_pTransaction), "mdb_txn_begin");
    }
    // Read transactions end here, as they are never committed, and so does a write that failed
    // halfway.
    ~CTransaction() {
        if (m_pTransaction) mdb_txn_abort(m_pTransaction);
    }
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    MDB_txn* p() const { return m_pTransaction; }
    void Commit() {
        const int nResult = mdb_txn_commit(m_pTransaction);
        // LMDB frees the transaction even when the commit fails, so the pointer is cleared before
        // the check; the destructor would otherwise abort a freed one.
        m_pTransaction = nullptr;
        CheckResult(nResult, "mdb_txn_commit");
    }

private:
    MDB_txn* m_pTransaction = nullptr;
};

// Points at the variable without copying it, so the variable must outlive the use. Its type sets
// the stored size: 4 bytes for a key, 8 for an identifier.
template <class T>
MDB_val stVal(T& value) {
    return {sizeof value, &value};
}

void CheckValue(const stWork& stW, const MDB_val& stData, int32_t nKey) {
    Check(stData.mv_size == sizeof(stValue), "LMDB's record has the wrong size");
    // Copied, as LMDB does not promise an address aligned for the struct.
    stValue stV;
    std::memcpy(&stV, stData.mv_data, sizeof stV);
    if (!(stV.nKey == nKey && stV.szName == stW.sName(nKey) && stV.szData == stW.sData(nKey)))
        Fail("LMDB read another record than key " + std::to_string(nKey));
}

// The ending zero is left out of the key: "abc" gives 3 bytes.
MDB_val stName(const stValue& stV) {
    return {std::strlen(stV.szName), const_cast<char*>(stV.szName)};
}

}  // namespace

CLmdbSubject::~CLmdbSubject() {
    Close();
}

void CLmdbSubject::Create(const std::string& sFolder, uint32_t nRound) {
    const std::string sPath = sFolder + "/lmdb-" + std::to_string(nRound);
    std::filesystem::create_directory(sPath);
    CheckResult(mdb_env_create(&m_pEnvironment), "mdb_env_create");
    // The map size and the number of tables must be set before the environment is opened.
    CheckResult(mdb_env_set_mapsize(m_pEnvironment, nMapSize), "mdb_env_set_mapsize");
    CheckResult(mdb_env_set_maxdbs(m_pEnvironment, nTables), "mdb_env_set_maxdbs");
    CheckResult(mdb_env_open(m_pEnvironment, sPath.c_str(), MDB_NOSYNC, 0644), "mdb_env_open");
    // The handles opened here serve later transactions only once this one has committed.
    CTransaction clT(m_pEnvironment, 0);
    CheckResult(mdb_dbi_open(clT.p(), "records", MDB_CREATE | MDB_INTEGERKEY, &m_nRecords), "mdb_dbi_open");
    CheckResult(mdb_dbi_open(clT.p(), "keys", MDB_CREATE | MDB_INTEGERKEY, &m_nKeys), "mdb_dbi_open");
    // One name may have many identifiers. They have one fixed size and are sorted as integers, so
    // records of equal name come in the order of their identifiers.
    CheckResult(mdb_dbi_open(clT.p(), "names", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED | MDB_INTEGERDUP, &m_nNames),
                "mdb_dbi_open");
    clT.Commit();
    m_llLastId = 0;
}

void CLmdbSubject::Add(const stWork& stW) {
    for (int32_t nKey : stW.anAddOrder) {
        // The braces zero the bytes behind each text, so that no leftover memory is stored.
        stValue stV{};
        stV.nKey = nKey;
        std::strcpy(stV.szName, stW.sName(nKey).c_str());
        std::strcpy(stV.szData, stW.sData(nKey).c_str());
        uint64_t llId = m_llLastId + 1;
        CTransaction clT(m_pEnvironment, 0);
        MDB_val stId = stVal(llId), stKey = stVal(nKey), stData = stVal(stV), stN = stName(stV);
        // A key that is already there makes this put fail, which keeps the keys unique.
        CheckResult(mdb_put(clT.p(), m_nKeys, &stKey, &stId, MDB_NOOVERWRITE), "mdb_put of a key");
        // MDB_APPEND skips the search for the place and demands an identifier above all stored
        // ones, which counting up from 1 ensures.
        CheckResult(mdb_put(clT.p(), m_nRecords, &stId, &stData, MDB_APPEND), "mdb_put of a record");
        CheckResult(mdb_put(clT.p(), m_nNames, &stN, &stId, 0), "mdb_put of a name");
        clT.Commit();
        m_llLastId = llId;
    }
}

void CLmdbSubject::Seek(const stWork& stW) {
    CTransaction clT(m_pEnvironment, MDB_RDONLY);
    // Renewing needs a transaction that was reset, so the first pass finds it in the same state as
    // the later ones.
    mdb_txn_reset(clT.p());
    for (int32_t nKey : stW.anSeekOrder) {
        CheckResult(mdb_txn_renew(clT.p()), "mdb_txn_renew");
        MDB_val stKey = stVal(nKey), stId, stData;
        CheckResult(mdb_get(clT.p(), m_nKeys, &stKey, &stId), "mdb_get of a key");
        CheckResult(mdb_get(clT.p(), m_nRecords, &stId, &stData), "mdb_get of a record");
        CheckValue(stW, stData, nKey);
        // The data lies in LMDB's map and is valid only until this reset, so it is checked before.
        mdb_txn_reset(clT.p());
    }
}

void CLmdbSubject::Browse(const stWork& stW) {
    CTransaction clT(m_pEnvironment, MDB_RDONLY);
    MDB_cursor* pCursor = nullptr;
    CheckResult(mdb_cursor_open(clT.p(), m_nNames, &pCursor), "mdb_cursor_open");
    uint32_t nRead = 0;
    COrderCheck clOrder;
    MDB_val stN, stId, stData;
    int nResult;
    // MDB_NEXT passes through all identifiers of a name before the next name: a name with
    // identifiers 3 and 7 takes two steps.
    for (nResult = mdb_cursor_get(pCursor, &stN, &stId, MDB_FIRST); nResult == MDB_SUCCESS;
         nResult = mdb_cursor_get(pCursor, &stN, &stId, MDB_NEXT)) {
        CheckResult(mdb_get(clT.p(), m_nRecords, &stId, &stData), "mdb_get of a record");
        int32_t nKey;
        std::memcpy(&nKey, stData.mv_data, sizeof nKey);
        CheckValue(stW, stData, nKey);
        clOrder.Next(static_cast<const char*>(stN.mv_data), stN.mv_size);
        ++nRead;
    }
    mdb_cursor_close(pCursor);
    // Only MDB_NOTFOUND is the regular end; another result is an error that stopped the walk
    // early.
    if (!(nResult == MDB_NOTFOUND && nRead == stW.nRecords)) Fail("LMDB's browse read " + std::to_string(nRead));
}

void CLmdbSubject::ModifyDelete(const stWork& stW) {
    for (int32_t nKey : stW.anChangeOrder) {
        CTransaction clT(m_pEnvironment, 0);
        int32_t nChanged = stW.nChangedKey(nKey);
        MDB_val stKey = stVal(nKey), stNew = stVal(nChanged), stId, stData;
        CheckResult(mdb_get(clT.p(), m_nKeys, &stKey, &stId), "mdb_get of a key");
        uint64_t llId;
        // The identifier is copied out of the map, since a write in the same transaction may
        // invalidate what stId points to.
        std::memcpy(&llId, stId.mv_data, sizeof llId);
        MDB_val stOwnId = stVal(llId);
        CheckResult(mdb_get(clT.p(), m_nRecords, &stOwnId, &stData), "mdb_get of a record");
        CheckValue(stW, stData, nKey);
        stValue stV;
        std::memcpy(&stV, stData.mv_data, sizeof stV);
        stV.nKey = nChanged;
        MDB_val stNewData = stVal(stV);
        // A key cannot be altered in place, so its entry is removed and a new one put. The names
        // table stays as it is, for neither name nor identifier changes.
        CheckResult(mdb_del(clT.p(), m_nKeys, &stKey, nullptr), "mdb_del of a key");
        CheckResult(mdb_put(clT.p(), m_nKeys, &stNew, &stOwnId, MDB_NOOVERWRITE), "mdb_put of a key");
        CheckResult(mdb_put(clT.p(), m_nRecords, &stOwnId, &stNewData, 0), "mdb_put of a record");
        clT.Commit();
    }
    for (int32_t nKey : stW.anChangeOrder) {
        CTransaction clT(m_pEnvironment, 0);
        int32_t nChanged = stW.nChangedKey(nKey);
        MDB_val stKey = stVal(nChanged), stId, stData;
        CheckResult(mdb_get(clT.p(), m_nKeys, &stKey, &stId), "mdb_get of a changed key");
        uint64_t llId;
        std::memcpy(&llId, stId.mv_data, sizeof llId);
        MDB_val stOwnId = stVal(llId);
        CheckResult(mdb_get(clT.p(), m_nRecords, &stOwnId, &stData), "mdb_get of a record");
        stValue stV;
        std::memcpy(&stV, stData.mv_data, sizeof stV);
        Check(stV.nKey == nChanged, "LMDB's changed record");
        MDB_val stN = stName(stV);
        // The identifier selects one entry of the name; a null pointer here would delete those of
        // all records that share it.
        CheckResult(mdb_del(clT.p(), m_nNames, &stN, &stOwnId), "mdb_del of a name");
        CheckResult(mdb_del(clT.p(), m_nKeys, &stKey, nullptr), "mdb_del of a key");
        CheckResult(mdb_del(clT.p(), m_nRecords, &stOwnId, nullptr), "mdb_del of a record");
        clT.Commit();
    }
    CTransaction clT(m_pEnvironment, MDB_RDONLY);
    MDB_stat stStat;
    CheckResult(mdb_stat(clT.p(), m_nRecords, &stStat), "mdb_stat");
    // With 1000 records and 100 changed keys, 900 must remain.
    Check(stStat.ms_entries == stW.nRecords - stW.anChangeOrder.size(), "LMDB's count after the deletions");
}

void CLmdbSubject::Close() {
    if (m_pEnvironment) mdb_env_close(m_pEnvironment);
    m_pEnvironment = nullptr;
}
