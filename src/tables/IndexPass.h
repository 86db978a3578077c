#pragma once

#include "storage/FileNdx.h"

/// A pass of reads on an index or full-text file, for a scope. It does nothing without a file.
class [[nodiscard]] CIndexPass {
public:
    CIndexPass(CFileNdx* pclFile, const CFileUser& clUser, uint64_t ullOptions = 0) : m_pclFile(pclFile) {
        if (pclFile) pclFile->xStartParsing(clUser, eOPERATION::Browse, ullOptions);
    }
    ~CIndexPass() {
        if (m_pclFile) m_pclFile->xEndParsing(eOPERATION::Browse);
    }
    CIndexPass(const CIndexPass&) = delete;
    CIndexPass& operator=(const CIndexPass&) = delete;

private:
    CFileNdx* const m_pclFile;
};
