#pragma once

#include "values/BaseTableauKL.h"
#include "values/KLDSTR.h"
#include "values/ObjetComposanteBase.h"

class CCtxInfo;

/// The language's description of a task that a server runs on a schedule.
class CKLTask final : public CObjetComposante<CKLTask> {
public:
    /// With one reference; null when the machine gives no array for the parameters.
    static CKLTask* s_pclCreeObjet(CCtxInfo* pclInfo, CXError* pclError);
    /// Asks the machine for the empty array of the parameters.
    bool bInit(IVM* piVM, CXError* pclError) { return m_clParametre.bAlloue(0, piVM, pclError); }
    /// False, with nothing else changed, when the parameters cannot be copied.
    bool CopieObjet(CCtxInfo* pclInfo, CXError* pclError, const CKLTask* pclSource);

    CKLDSTR m_sJourDuMois;
    CKLDSTR m_sJourDeLaSemaine;
    CKLDSTR m_sMois;
    CKLDSTR m_sHeure;
    CKLDSTR m_sMinute;
    int32_t m_nNombreExecution = 0;
    int32_t m_bJourDuMoisOuDeLaSemaine = 1;
    CKLDSTR m_sDescription;
    CKLDSTR m_sProcedure;
    CBaseTableauKL m_clParametre{wAnyValue};

private:
    static constexpr uint16_t wAnyValue = 0x1F;
};
