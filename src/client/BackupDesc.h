#pragma once

#include "values/KLDSTR.h"
#include "values/ObjetComposanteBase.h"

class CCtxInfo;

/// The language's description of a backup of a server.
class CBackupDesc final : public CObjetComposante<CBackupDesc> {
public:
    /// With one reference.
    static CBackupDesc* s_pclCreeObjet(CCtxInfo* pclInfo, CXError* pclError);
    bool CopieObjet(CCtxInfo* pclInfo, CXError* pclError, const CBackupDesc* pclSource);

    CKLDSTR m_sSource;
    CKLDSTR m_sDestination;
    int32_t m_bAvecIndex = 1;
    CKLDSTR m_sDescription;
    CKLDSTR m_sProcedureAvant;
    CKLDSTR m_sProcedureApres;
    uint32_t m_dwJauge = 0;  ///< The number of the progress window.
    int32_t m_nLimiteNombreSauvegarde = 0;
};
