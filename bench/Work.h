// The work that every subject of the benchmark does, and the interface through which the benchmark drives it.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// The one text key's values repeat: about this many records share each.
inline constexpr uint32_t nNameSharing = 8;
inline constexpr int32_t nNameLength = 20;
inline constexpr int32_t nDataLength = 67;

/// The keys 0..N-1 in a random order.
std::vector<int32_t> anShuffled(uint32_t nRecords, std::mt19937& clRandom);
/// The text key of the record whose integer key is `nKey`, in a work of `nRecords`: about nNameSharing records share
/// it.
std::string sMakeName(uint32_t nRecords, int32_t nKey);
/// The filler of `nLength` characters of that record: its key, then one letter that follows from it.
std::string sMakeData(int32_t nKey, int32_t nLength = nDataLength);
/// Writes the text that an import reads: one line `Key,"Name","Data"` for each key of `anOrder`, in that order, with
/// the text key of a work of `nRecords`. Fails when the file cannot be written.
void WriteImportText(const std::string& sPath, const std::vector<int32_t>& anOrder, uint32_t nRecords);

/// The records to add, in the order of their adding, and the order of the seeks. Keys are 0..N-1 shuffled; a
/// record's text key and its filler follow from its integer key, so a reader can check what it got.
struct stWork {
    uint32_t nRecords = 0;
    std::vector<int32_t> anAddOrder;
    std::vector<int32_t> anSeekOrder;
    /// The records whose key is changed then which are deleted: the first half of a third shuffle.
    std::vector<int32_t> anChangeOrder;

    /// By integer key: made before the timing, so that no subject pays for them.
    std::vector<std::string> asNames, asData;
    /// By integer key: whether it is in anChangeOrder, so deleted after ModifyDelete.
    std::vector<bool> abChanged;
    /// How many text keys differ.
    uint32_t nNames = 0;
    /// The text keys that the full-text phase searches, and how many records hold each.
    std::vector<std::pair<std::string, uint32_t>> astWords;

    static stWork Make(uint32_t nRecords, uint32_t nSeed);
    /// The 20 characters of the text key of the record whose integer key is `nKey`.
    const std::string& sName(int32_t nKey) const { return asNames[static_cast<size_t>(nKey)]; }
    const std::string& sData(int32_t nKey) const { return asData[static_cast<size_t>(nKey)]; }
    /// A changed record takes this key, which no record has.
    int32_t nChangedKey(int32_t nKey) const { return nKey + static_cast<int32_t>(nRecords); }
};

/// A wrong value read back: the run stops.
struct CCheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Throws a CCheckFailure that tells `pszWhat` unless `bTrue`. A message that must be built is given to Fail behind
/// a test, so that the timed loops build none.
void Check(bool bTrue, const char* pszWhat);
[[noreturn]] void Fail(const std::string& sWhat);

/// Checks that the text keys of a browse come in ascending order, without allocating.
class COrderCheck {
public:
    void Next(const char* pszName, size_t nLength) {
        Check(nLength <= static_cast<size_t>(nNameLength), "a text key is too long");
        Check(std::string_view(m_szFormer, m_nLength) <= std::string_view(pszName, nLength),
              "the browse by the text key is out of order");
        std::memcpy(m_szFormer, pszName, nLength);
        m_nLength = nLength;
    }

private:
    char m_szFormer[nNameLength] = {};
    size_t m_nLength = 0;
};

/// The phases after ModifyDelete run on the engine's single-user files and on SQLite's exclusive one only. Import
/// fills a second file with the same records from a text file; Join, Group and Sort read the two; View creates and
/// reads a view of a file of 10 records, nViewRepeats times.
enum class ePHASE { Add, Seek, Browse, Reindex, ModifyDelete, Import, FullText, Join, Group, Sort, View, Count };

/// The full-text phase searches this many of the text keys, each a word of its own, in a copy of the imported file
/// that a full-text index covers; the time is per search.
inline constexpr uint32_t nFullTextWords = 1000;

inline constexpr uint32_t nViewRecords = 10;
inline constexpr uint32_t nViewRepeats = 1000;

/// One database in one setting. Each phase does its whole share of the work and checks what it read; the caller times
/// it. Create starts from an empty folder that the caller owns; Close leaves the files there.
class ISubject {
public:
    virtual ~ISubject() = default;
    virtual const char* pszName() const = 0;
    virtual bool bHas(ePHASE ePhase) const { return ePhase < ePHASE::Import; }
    virtual void Create(const std::string& sFolder, uint32_t nRound) = 0;
    /// After Create and before the timing: whatever the later phases need made from the work.
    virtual void Prepare(const stWork&) {}
    virtual void Add(const stWork& stW) = 0;
    virtual void Seek(const stWork& stW) = 0;
    virtual void Browse(const stWork& stW) = 0;
    virtual void Reindex(const stWork& stW) = 0;
    /// Changes the integer key of each record of anChangeOrder, then deletes each of them.
    virtual void ModifyDelete(const stWork& stW) = 0;
    /// The phases that only some subjects have; bHas tells which.
    virtual void Import(const stWork&) { Fail("no import"); }
    /// Each word of astWords searched in a full-text index of the text keys, and the records found read.
    virtual void FullText(const stWork&) { Fail("no full-text search"); }
    /// The records left after ModifyDelete, joined on the integer key to those of the import.
    virtual void Join(const stWork&) { Fail("no join"); }
    /// The count of the imported records for each text key.
    virtual void Group(const stWork&) { Fail("no grouping"); }
    /// The imported records sorted on their filler, which no index orders: a sorted view, or ORDER BY.
    virtual void Sort(const stWork&) { Fail("no sort"); }
    virtual void View(const stWork&) { Fail("no view"); }
    virtual void Close() = 0;
};
