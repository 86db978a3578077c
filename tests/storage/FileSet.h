// A data, an index and a memo file, driven in the order in which a table drives them.
#pragma once

#include <cstring>

#include "analysis/Described.h"
#include "base/Scope.h"
#include "storage/FileFic.h"
#include "storage/FileMmo.h"
#include "storage/FileNdx.h"
#include "storage/Memo.h"
#include "storage/VXError.h"
#include "support/TempFolder.h"

// What the files are told about their caller. Locks belong to nContext, so a second set in the
// same process acts as another owner only when it is given another number.
struct stAccess {
    uint32_t nContext;

    uint32_t nGetContextID() const { return nContext; }
    const char* pszGetName() const { return "Thing"; }
};

// The encryption applies to all three files, the packing to the memo file alone.
struct stSetOptions {
    eBUFFER_CRYPTMETHOD eCrypt = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_PACKMETHOD ePack = eBUFFER_PACKMETHOD::None;
    int32_t nNameSize = 40;
    bool bSecure = false;
};

// Constant, so that a set that opens existing files has the key they were created with.
inline constexpr CryptKey gabyKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The accessors of CFileSet address the items by position, 0 for Id, 1 for Name and 2 for Notes,
// so a new item has to go after these.
inline CRef<CTableDesc> pclDescribeThing(const stSetOptions& stOptions = {}) {
    BindMachine();
    auto pclDesc = MakeRef<CTableDesc>();
    pclDesc->xInitDefaultDescription("Thing");
    DescribeItem(*pclDesc, {"Id", _eVITEMTYPE::AutoId8});
    DescribeItem(*pclDesc, {"Name", _eVITEMTYPE::Text, stOptions.nNameSize});
    DescribeItem(*pclDesc, {"Notes", _eVITEMTYPE::TextMemo});
    pclDesc->SetSecure(stOptions.bSecure);
    pclDesc->xCompleteDescription();
    return pclDesc;
}

class CFileSet {
public:
    CFileSet(const CTempFolder& clFolder, eCREATE eCreate, const stSetOptions& stOptions = {},
             eACCESS eAccess = eACCESS::ReadWrite)
        : m_pclDesc(pclDescribeThing(stOptions)), m_sPath(clFolder.sPath("thing")), m_clData(m_pclDesc.get()) {
        // The index and the memo file are tied to the data file before any of the three is opened.
        m_clIndex.SetDataFile(&m_clData);
        m_clMemos.SetDataFile(&m_clData);
        m_clData.SetPasswordProtected(true);
        const auto Open = [&](CVXFile& clFile, const char* pszExtension, eBUFFER_PACKMETHOD ePack) {
            clFile.SetCryptKey(&gabyKey);
            clFile.xOpen((m_sPath + pszExtension).c_str(), "analysis", "table", false, stOptions.eCrypt, ePack,
                         eFORMAT::Ansi, eAccess, eCreate == eCREATE::CreateAlways ? eSHARE::WriteLock : eSHARE::NoLock,
                         eCreate);
            // A creation opens the file with a write lock; reopening it with NoLock is what lets a
            // second set open the same files beside this one.
            clFile.xReopen(1, 0, eAccess, eSHARE::NoLock);
        };
        Open(m_clIndex, ".ndx", eBUFFER_PACKMETHOD::None);
        Open(m_clData, ".fic", eBUFFER_PACKMETHOD::None);
        Open(m_clMemos, ".mmo", stOptions.ePack);
    }

    // Takes the header lock of each file for context 1, whatever m_stAccess holds. A refusal
    // throws out of the loop, so the files locked before it stay locked.
    void LockForProcess() {
        for (CVXFile* pclFile : std::initializer_list<CVXFile*>{&m_clData, &m_clIndex, &m_clMemos})
            pclFile->clGetLocks().xeLockFile(nullptr, 1, eLOCKTYPE::Header);
    }

    // Points into the record's own values: a store through it changes the record, and the pointer
    // must not outlive it.
    uint8_t* pbyItem(const CRecord& clRecord, int nItem) const {
        return clRecord.pbyGetValues() + m_pclDesc->pclGetItem(nItem)->nGetOffset();
    }
    int64_t llId(const CRecord& clRecord) const { return LoadLE<int64_t>(pbyItem(clRecord, 0)); }
    std::string sName(const CRecord& clRecord) const { return reinterpret_cast<const char*>(pbyItem(clRecord, 1)); }
    int64_t oNotes(const CRecord& clRecord) const { return LoadLE<int64_t>(pbyItem(clRecord, 2)); }

    // Empty when the record has no memo. The memo carries the number of the record it was written
    // for, so an offset that leads to another record's memo gives a marker text instead of
    // believable notes.
    std::string sNotes(const CRecord& clRecord) {
        if (oNotes(clRecord) == CMemo::NoOffset) return "";
        CMemoVXText clMemo;
        clMemo.SetFile(&m_clMemos);
        clMemo.xRead(oNotes(clRecord));
        if (clMemo.llGetRecNum() != clRecord.llGetRecNum()) return "<not its own>";
        return {reinterpret_cast<const char*>(clMemo.xpbyGetBuf()), clMemo.xdwGetSize()};
    }

    CRef<CRecordVX> pclRead(int64_t llRecord) {
        m_clData.xPrepareForReading(&m_stAccess, llRecord);
        // Made only after the preparation has succeeded, so a refused read is not ended, while one
        // that fails in xpclGetRecord is. The same pattern brackets the other operations.
        const ScopeExit clEnd([&] { m_clData.xEndReading(&m_stAccess, llRecord); });
        return m_clData.xpclGetRecord(&m_stAccess, llRecord);
    }

    int64_t llAdd(const std::string& sNewName, const std::string& sNewNotes = "") {
        m_clData.xPrepareForAdding(&m_stAccess);
        const ScopeExit clEnd([&] { m_clData.xEndAdding(&m_stAccess); });
        // The number is needed before the record exists, because pclMake stores it in the memo; it
        // is asked for inside the bracket, and the check after xAdd confirms that the record went
        // there.
        const int64_t llRecord = m_clData.xllGetRecNumUsedForNextAdd();
        const auto pclRecord = pclMake(llRecord, m_clData.xllGetNextIdAuto(), sNewName, sNewNotes);
        m_clData.xAdd(&m_stAccess, pclRecord.get());
        EXPECT_EQ(pclRecord->llGetRecNum(), llRecord);
        return llRecord;
    }

    /// Also revives a record, and writes one past the end.
    void Modify(int64_t llRecord, const std::string& sNewName, const std::string& sNewNotes = "") {
        m_clData.xPrepareForModifying(&m_stAccess, llRecord, None);
        const ScopeExit clEnd([&] { m_clData.xEndModifying(&m_stAccess, llRecord, None, None, None); });
        const auto pclOld = m_clData.xpclGetRecord(&m_stAccess, llRecord, CFileFic::ForChange);
        // A live record keeps its identifier; one that is revived gets the next automatic one.
        const int64_t llKeptId = pclOld->bIsDeleted() ? m_clData.xllGetNextIdAuto() : llId(*pclOld);
        m_clData.xModify(&m_stAccess, pclOld.get(), pclMake(llRecord, llKeptId, sNewName, sNewNotes).get());
        // The old memo goes last: if xModify throws, the record still refers to a memo that
        // exists.
        m_clMemos.xDelete(&m_stAccess, oNotes(*pclOld));
    }

    void Delete(int64_t llRecord, bool bInTransaction = false) {
        m_clData.xPrepareForDeleting(&m_stAccess, llRecord, None);
        const ScopeExit clEnd([&] {
            m_clData.xEndDeleting(&m_stAccess, llRecord, None, None, bInTransaction ? eLOCKTYPE::Write : None);
        });
        const auto pclOld = m_clData.xpclGetRecord(&m_stAccess, llRecord);
        // Read before the next line overwrites the item, since the memo is deleted only after the
        // record.
        const int64_t oOldNotes = oNotes(*pclOld);
        StoreLE<int64_t>(pbyItem(*pclOld, 2), CMemo::NoOffset);
        // The mark must be on the record before xDelete receives it; the matching Write in
        // xEndDeleting above names the lock for the transaction.
        if (bInTransaction) pclOld->SetAsInTransaction();
        m_clData.xDelete(&m_stAccess, pclOld.get());
        m_clMemos.xDelete(&m_stAccess, oOldNotes);
    }

    void Cross(int64_t llRecord) {
        m_clData.xPrepareForCrossing(&m_stAccess, llRecord, None);
        const ScopeExit clEnd([&] { m_clData.xEndCrossing(&m_stAccess, llRecord, None, None, None); });
        m_clData.xCross(&m_stAccess, m_clData.xpclGetRecord(&m_stAccess, llRecord).get());
    }

    /// The code that a pass over the index meets.
    uint32_t nBrowse() {
        // Gives 0 when both calls pass. When the start is refused, the end is not called.
        return nCodeThrownBy([&] {
            m_clIndex.xStartParsing(&m_stAccess, eOPERATION::Browse);
            m_clIndex.xEndParsing(eOPERATION::Browse);
        });
    }

    void Reindex() {
        _eVNDXMODE eMode = reindex::Normal;
        // Lives until the function returns, so it covers the whole rebuild, xEndReindex included.
        const CFileFic::CRepairScope clRepairing(m_clData);
        m_clIndex.xStartReindex((m_sPath + ".ndx").c_str(), m_pclDesc.get(), &m_clData);
        m_clData.xUpdateFile(&m_stAccess, nullptr, nullptr, &eMode, &m_clMemos, 1);
        // Reached only if the pass over the data file did not throw; until then the new index does
        // not count as usable.
        m_clIndex.xEndReindex();
    }

    static constexpr eLOCKTYPE None = eLOCKTYPE::NotAsked;

    stAccess m_stAccess{1};
    // Declared before m_clData, which takes its pointer on construction; being destroyed after the
    // files, it also outlives them.
    const CRef<CTableDesc> m_pclDesc;
    const std::string m_sPath;
    CFileFic m_clData;
    CFileNdx m_clIndex{1};
    CFileMmo m_clMemos;

private:
    // Writes the memo, if there are notes, but not the record, so it has to be called between the
    // preparation and the end of a change. Without notes the item keeps its default value.
    CRef<CRecordVX> pclMake(int64_t llRecord, int64_t llNewId, const std::string& sNewName,
                            const std::string& sNewNotes) {
        CRef<CRecordVX> pclRecord = m_clData.xpclCreateDefaultRecord();
        StoreLE<int64_t>(pbyItem(*pclRecord, 0), llNewId);
        // No length is checked: the name must fit the item, 40 by default. No terminator is copied
        // either, so sName finds its end in what the default record holds there.
        std::memcpy(pbyItem(*pclRecord, 1), sNewName.data(), sNewName.size());
        if (sNewNotes.empty()) return pclRecord;
        CMemoVXText clMemo;
        clMemo.SetRecNum(llRecord);
        clMemo.SetData(sNewNotes.data(), static_cast<uint32_t>(sNewNotes.size()));
        m_clMemos.xSet(&m_stAccess, &clMemo);
        // The offset is taken only after xSet has stored the memo.
        StoreLE<int64_t>(pbyItem(*pclRecord, 2), clMemo.oGetOffset());
        return pclRecord;
    }
};
