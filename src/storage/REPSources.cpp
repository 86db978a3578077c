// What the location file learns from the layers above it.
#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "storage/REP.h"
#include "tables/TableVX.h"

void CREP::xInit(CAnalysis* pclAnalysis) {
    Bind(pclAnalysis->pszGetPath(), pclAnalysis->pszGetGUIDAnalyse());
}

// The table's own name lacks the extension, and readers of the entry open or test the data file itself.
void CREP::xAdd(CTableVX* pclTable) {
    const CTableDesc* pclDesc = pclTable->pclGetTableDesc();
    xAdd(pclDesc->pszGetTableGUID(), pclDesc->pszGetLogicalName(), pclTable->__BuildFICName().pszGet());
}
