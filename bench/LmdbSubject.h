// The same work on LMDB: records under their identifier, and one table for each key. Each record is its own
// transaction.
#pragma once

#include "Work.h"

struct MDB_env;
struct MDB_txn;

class CLmdbSubject : public ISubject {
public:
    ~CLmdbSubject() override;

    const char* pszName() const override { return "LMDB"; }
    bool bHas(ePHASE ePhase) const override { return ePhase != ePHASE::Reindex && ePhase < ePHASE::Import; }
    void Create(const std::string& sFolder, uint32_t nRound) override;
    void Add(const stWork& stW) override;
    void Seek(const stWork& stW) override;
    void Browse(const stWork& stW) override;
    void Reindex(const stWork&) override {}
    void ModifyDelete(const stWork& stW) override;
    void Close() override;

private:
    MDB_env* m_pEnvironment = nullptr;
    unsigned m_nRecords = 0, m_nKeys = 0, m_nNames = 0;
    uint64_t m_llLastId = 0;
};
