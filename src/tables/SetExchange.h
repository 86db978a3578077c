// Giving every file of a set its new content as one change, which a killed process leaves wholly made or wholly not.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

class CXError;

/// One name of a set that an exchange gives another file.
struct stSETPLACE {
    std::string sPlace;     ///< the name that the set's readers open, in the directory of the set's data file
    std::string sIncoming;  ///< the file that takes that name; empty when the name is to hold no file
    std::string sOutgoing;  ///< where the file that held the name goes once every name has its new file; empty: deleted
};

/// Exchanges the files of a set (a data file and the files beside it) so that a process killed at any point leaves,
/// for the next opening of the data file, either every former file in its place or every new one.
///
/// Before any name changes, every new file is whole on disk in the set's directory (a new file kept on another file
/// system is first copied there), and a record of the whole exchange is written and flushed beside the data file:
/// each name, the identity (device and inode) of its former and of its new file, and where each goes. The names are
/// then changed by renames alone, each former file moved aside under the name of its place followed by ".former";
/// the former files then go where they are to go, and the record is removed last. Whoever finds the record (the
/// opening of the data file, by any process in any sharing mode) tells from the identities how far the exchange went,
/// finishes it when every new file is still there, or else puts the former files back.
///
/// The record is this engine's own file: it is created whole, readable by its owner alone, and never through a link,
/// and its process holds a lock on it for as long as the exchange runs, for which any other opening waits.
class CSetExchange {
public:
    /// The first place is the data file's. `asRemoveAfter` names files that go once the exchange stands (what is left
    /// of the new set where it was made).
    CSetExchange(std::vector<stSETPLACE> astPlaces, const std::vector<std::string>& asRemoveAfter);
    CSetExchange(const CSetExchange&) = delete;
    CSetExchange& operator=(const CSetExchange&) = delete;
    /// Leaves the files as they are, record included: a process that ends here leaves what a kill would.
    ~CSetExchange();

    /// The whole exchange. On failure, the error is filled, `nGetFailedPlace` names the place at fault, and every name
    /// holds its former file; unless the failure came once every name held its new file (a former file could not go
    /// where it was to go), when the record stays for the next opening to finish.
    bool bRun(CXError* pclError);

    // The steps of bRun, in their order; each answers false with the error.

    /// Finds each file, copies beside the data file those that lie on another file system, and flushes them.
    bool bPrepare(CXError* pclError);
    /// Writes and flushes the record. From here the next opening finishes the exchange or undoes it.
    bool bWriteRecord(CXError* pclError);
    /// Gives each name its new file. On failure, gives every name its former file back and removes the record, or, when
    /// a rename back fails too, leaves the record to the next opening.
    bool bCommit(CXError* pclError);
    /// Sends the former files where they go, and removes the record.
    bool bFinish(CXError* pclError);

    /// The index of the place whose step failed.
    size_t nGetFailedPlace() const { return m_nFailedPlace; }

    /// Finishes or undoes the exchange whose record lies beside this data file, if there is one, once the process that
    /// runs it (if any) has let it go. A file at the record's name that is no record of this engine is left alone.
    /// Throws err::FileAccessFailed when the record cannot be trusted (another user's) or the files are in no state
    /// that it describes, and the error of the rename that failed; the record then stays.
    static void xRecover(const char* pszDataFile);
    /// The name of the record of the set whose data file that is.
    static std::string s_sRecordName(const std::string& sDataFile);

    /// The identity of a file, as the record holds it.
    struct stIDENTITY {
        uint64_t llDevice = 0;
        uint64_t llInode = 0;
        bool operator==(const stIDENTITY&) const = default;
    };
    /// What the record keeps of one place.
    struct stENTRY {
        std::string sPlace;     ///< without its directory: the record's own
        std::string sIncoming;  ///< a full path
        std::string sOutgoing;  ///< a full path, or empty
        bool bFormer = false;   ///< the place held a file
        bool bNew = false;      ///< a file comes to the place
        bool bStaged = false;   ///< the incoming file is a copy made beside the place
        stIDENTITY stFormer, stNew;
        uint64_t llNewSize = 0;
    };

private:
    bool __bFail(CXError* pclError, size_t nPlace);

    std::string m_sDirectory;
    std::string m_sRecord;
    std::vector<stSETPLACE> m_astPlaces;
    std::vector<std::string> m_asRemoveAfter;
    std::vector<stENTRY> m_astEntries;
    std::vector<size_t> m_anPlaceOfEntry;
    size_t m_nFailedPlace = 0;
    int m_hRecord = -1;
};
