// The same work on SQLite, one statement per record and each in its own transaction.
#pragma once

#include "Work.h"

struct sqlite3;
struct sqlite3_stmt;

class CSqliteSubject : public ISubject {
public:
    enum class eJOURNAL { ExclusiveNone, SharedWal, SharedRollback };

    explicit CSqliteSubject(eJOURNAL eJournal) : m_eJournal(eJournal) {}
    ~CSqliteSubject() override;

    const char* pszName() const override;
    void Create(const std::string& sFolder, uint32_t nRound) override;
    void Add(const stWork& stW) override;
    void Seek(const stWork& stW) override;
    void Browse(const stWork& stW) override;
    void Reindex(const stWork& stW) override;
    void ModifyDelete(const stWork& stW) override;
    /// The exclusive setting also imports a text file, in one transaction, searches its full-text table, and joins,
    /// groups and sorts.
    bool bHas(ePHASE ePhase) const override {
        return ePhase < (m_eJournal == eJOURNAL::ExclusiveNone ? ePHASE::View : ePHASE::Import);
    }
    void Prepare(const stWork& stW) override;
    void Import(const stWork& stW) override;
    void FullText(const stWork& stW) override;
    void Join(const stWork& stW) override;
    void Group(const stWork& stW) override;
    void Sort(const stWork& stW) override;
    void Close() override;

private:
    void Execute(const char* pszSql);
    sqlite3_stmt* pPrepare(const char* pszSql);
    void Step(sqlite3_stmt* pStatement, int nExpected);
    void CheckRow(const stWork& stW, sqlite3_stmt* pStatement, int32_t nKey);

    eJOURNAL m_eJournal;
    sqlite3* m_pDatabase = nullptr;
    std::string m_sPath, m_sFolder;
    /// The exclusive setting's text to import.
    std::string m_sText;
    /// What the library maps of the file at most.
    int64_t m_llMapSize = 0;
};
