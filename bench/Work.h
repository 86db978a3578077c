// The work that every subject of the benchmark does, and the interface through which the benchmark drives it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

/// The one text key's values repeat: about this many records share each.
inline constexpr uint32_t nNameSharing = 8;
inline constexpr int32_t nNameLength = 20;
inline constexpr int32_t nDataLength = 67;

/// The records to add, in the order of their adding, and the order of the seeks. Keys are 0..N-1 shuffled; a
/// record's text key and its filler follow from its integer key, so a reader can check what it got.
struct stWork {
    uint32_t nRecords = 0;
    std::vector<int32_t> anAddOrder;
    std::vector<int32_t> anSeekOrder;
    /// The records whose key is changed then which are deleted: the first half of a third shuffle.
    std::vector<int32_t> anChangeOrder;

    static stWork Make(uint32_t nRecords, uint32_t nSeed);
    /// The 20 characters of the text key of the record whose integer key is `nKey`.
    std::string sName(int32_t nKey) const;
    std::string sData(int32_t nKey) const;
    /// A changed record takes this key, which no record has.
    int32_t nChangedKey(int32_t nKey) const { return nKey + static_cast<int32_t>(nRecords); }
};

/// A wrong value read back: the run stops.
struct CCheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Throws a CCheckFailure that tells `pszWhat` unless `bTrue`.
void Check(bool bTrue, const std::string& sWhat);

enum class ePHASE { Add, Seek, Browse, Reindex, ModifyDelete, Count };

/// One database in one setting. Each phase does its whole share of the work and checks what it read; the caller times
/// it. Create starts from an empty folder that the caller owns; Close leaves the files there.
class ISubject {
public:
    virtual ~ISubject() = default;
    virtual const char* pszName() const = 0;
    virtual bool bHas(ePHASE ePhase) const { return ePhase != ePHASE::Count; }
    virtual void Create(const std::string& sFolder, uint32_t nRound) = 0;
    virtual void Add(const stWork& stW) = 0;
    virtual void Seek(const stWork& stW) = 0;
    virtual void Browse(const stWork& stW) = 0;
    virtual void Reindex(const stWork& stW) = 0;
    /// Changes the integer key of each record of anChangeOrder, then deletes each of them.
    virtual void ModifyDelete(const stWork& stW) = 0;
    virtual void Close() = 0;
};
