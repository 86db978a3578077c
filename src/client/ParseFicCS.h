#pragma once

#include <cstdint>
#include <vector>

#include "analysis/TableDesc.h"
#include "base/Ref.h"
#include "base/TString.h"

class CSerialiseClientServeur;
class CVXClient;

/// The data files that a server lists for a directory, walked one after the other.
class CParseFicCS {
public:
    /// One file: its name and its description.
    struct CFicCS {
        CTString sName;
        CRef<CTableDesc> pclDesc;
    };

    /// Reads the reply of the listing, and starts the walk again. Throws for a reply that is no such list.
    uint32_t Deserialize(CVXClient* pclClient, CSerialiseClientServeur* pclReply);
    /// False once every file has been handed out; otherwise the next file becomes the current one.
    bool bGetNext();
    const CFicCS* pclGetCurrent() const { return m_pclCurrent; }

private:
    uint32_t m_nNext = 0;
    std::vector<CFicCS> m_aclEntries;
    const CFicCS* m_pclCurrent = nullptr;
};
