#include "client/BackupDesc.h"

CBackupDesc* CBackupDesc::s_pclCreeObjet(CCtxInfo*, CXError*) {
    auto* pclBackup = new CBackupDesc;
    pclBackup->dwAddRef();
    return pclBackup;
}

bool CBackupDesc::CopieObjet(CCtxInfo*, CXError*, const CBackupDesc* pclSource) {
    *this = *pclSource;
    return true;
}
