#pragma once

#include "access/TableAccess.h"

/// The access to a journal file. No analysis names its table, so it finds it again by its path.
class CTableAccessJnl : public CTableAccess {
public:
    CTableAccessJnl(const char* pszName, CTable* pclTable, CDataAccessParameters* pclParameters, CContext* pclContext);
    CTableAccessJnl() = default;

    eDATAACCESSTYPE eGetAccessType() const override { return eDATAACCESSTYPE::JournalTable; }
    void _vTerminate() override;
    void _vxRedefineTable(bool bCheck, const char* pszPassword, eACCESS eAccess, bool bOwnDescription) override;
    CDataAccess* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                                  uint32_t dwOptions) override;
    using CTableAccess::vxCopyContext;
    virtual void vxCopyContext(CContext* pclContext, CTableAccessJnl* pclSource, CHashTableBounce* pclMap,
                               ICopyContextInfo* piInfo, uint32_t dwOptions);

    /// Null forgets it.
    void xSaveFullTableName(const char* pszName) { m_clFullTableName = pszName; }

private:
    CTString m_clFullTableName;
};
