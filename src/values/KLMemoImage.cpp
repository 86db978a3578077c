/*
 * Holds the owned texts, the binary and the load flag of the descriptor. Each name setter goes
 * through one helper, so a text has one owner until the destructor frees it.
 */
#include "values/KLMemoImage.h"

#include "base/StringFunctions.h"

namespace {

// The new text may be the one held.
void Replace(char*& pszHeld, const char* pszNew) {
    // The copy is made before the old text is freed, so passing the held pointer back still reads
    // live memory.
    STR_Delete(std::exchange(pszHeld, pszNew ? STR_pszCreate(pszNew) : nullptr));
}

}  // namespace

CKLMemoImage::~CKLMemoImage() {
    for (char* pszText : {m_pszNomImage, m_pszNomTable, m_pszNomRubrique, m_pszNomTableNumEnr, m_pszNomRubriqueNumEnr})
        STR_Delete(pszText);
}

void CKLMemoImage::SetNomImage(const char* pszName) {
    Replace(m_pszNomImage, pszName);
}

void CKLMemoImage::SetNomTable(const char* pszName) {
    Replace(m_pszNomTable, pszName);
}

void CKLMemoImage::SetNomRubrique(const char* pszName) {
    Replace(m_pszNomRubrique, pszName);
}

void CKLMemoImage::SetNomTableNumEnr(const char* pszName) {
    Replace(m_pszNomTableNumEnr, pszName);
}

void CKLMemoImage::SetNomRubriqueNumEnr(const char* pszName) {
    Replace(m_pszNomRubriqueNumEnr, pszName);
}

void CKLMemoImage::SetBinData(const CKLBIN& clData) {
    m_clBinData = clData;
    m_dwFlags |= ms_dwHoldsBinary;
}

void CKLMemoImage::SetLoadType(eLOADTYPE eType) {
    // Values outside the enumeration leave the flag as it was.
    if (eType == eLoadFromFile) m_dwFlags |= ms_dwFromFile;
    if (eType == eLoadNone || eType == eLoadFromItem) m_dwFlags &= ~ms_dwFromFile;
}

const CKLBIN* CKLMemoImage::pclGetBinDataEx() {
    // The supplier is asked again at each call until SetBinData sets the flag.
    if (!bUseKLBin() && m_pfnSauveKLBin) m_pfnSauveKLBin(this);
    return &m_clBinData;
}
