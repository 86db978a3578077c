#pragma once

#include <optional>

#include "access/TableAccess.h"
#include "base/CriticalSection.h"
#include "tables/IndexPass.h"
#include "tables/TableVX.h"

/// Several steps of a read of a file set, made in one pass over its index as a single step is made: the access's and
/// the table's sections and the file's header are taken once for all of them instead of once a step, and no writer
/// comes between two of them. A writer waits for the pass as it would for one step. An access of another kind, a set
/// without an index file, or a pass that cannot begin holds nothing: its steps then meet the failure and report it as
/// they do.
class [[nodiscard]] CStepsInOnePass {
public:
    explicit CStepsInOnePass(CTableAccess& clAccess) {
        auto* pclTable = dynamic_cast<CTableVX*>(clAccess.pclGetTable());
        if (!pclTable || !pclTable->pclGetFileNdx()) return;
        // The sections, in the order of every read, keep the other threads off the table for the pass, since the
        // pass is the file's.
        try {
            m_oAccessSection.emplace(clAccess);
            m_oTableSection.emplace(*pclTable);
            m_oPass.emplace(pclTable->pclGetFileNdx(), CFileUser(&clAccess));
            m_pclTable = pclTable;
        } catch (const CXError&) {
            m_oTableSection.reset();
            m_oAccessSection.reset();
        }
    }
    CStepsInOnePass(const CStepsInOnePass&) = delete;
    CStepsInOnePass& operator=(const CStepsInOnePass&) = delete;

    /// The set whose header the pass holds, or null.
    CTableVX* pclGetTable() const { return m_pclTable; }

private:
    std::optional<CCriticalScope<CTableAccess>> m_oAccessSection;
    std::optional<CCriticalScope<CTableVX>> m_oTableSection;
    std::optional<CIndexPass> m_oPass;
    CTableVX* m_pclTable = nullptr;
};
