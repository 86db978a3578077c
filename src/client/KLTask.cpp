/*
 * Creates and copies task descriptions, whose one fallible part is the parameter array that the
 * machine allocates.
 */
#include "client/KLTask.h"

#include "base/Ref.h"
#include "host/VM.h"

CKLTask* CKLTask::s_pclCreeObjet(CCtxInfo* pclInfo, CXError* pclError) {
    auto pclTask = CRef<CKLTask>::Share(new CKLTask);
    return pclTask->bInit(pclInfo->m_piVM, pclError) ? pclTask.pclDetach() : nullptr;
}

bool CKLTask::CopieObjet(CCtxInfo*, CXError*, const CKLTask* pclSource) {
    // Copied first, as the one step that reports failure, so a false result leaves the schedule,
    // description and procedure as they were.
    if (!m_clParametre.bCopie(pclSource->m_clParametre)) return false;
    m_sJourDuMois = pclSource->m_sJourDuMois;
    m_sJourDeLaSemaine = pclSource->m_sJourDeLaSemaine;
    m_sMois = pclSource->m_sMois;
    m_sHeure = pclSource->m_sHeure;
    m_sMinute = pclSource->m_sMinute;
    m_nNombreExecution = pclSource->m_nNombreExecution;
    m_bJourDuMoisOuDeLaSemaine = pclSource->m_bJourDuMoisOuDeLaSemaine;
    m_sDescription = pclSource->m_sDescription;
    m_sProcedure = pclSource->m_sProcedure;
    return true;
}
