#include "base/IXRZLElement.h"

#include <cerrno>

#include "base/StreamAlgorithms.h"
#include "base/XError.h"
#include "host/XRZLElement.h"

CIXRZLElement::CIXRZLElement(IXRZLElement* piElement) : m_piElement(CRef<IXRZLElement>::Share(piElement)) {}

CIXRZLElement::~CIXRZLElement() = default;

void CIXRZLElement::NoElement() {
    static_cast<void>(m_piElement.pclDetach());
}

void CIXRZLElement::xCheck(bool bSucceeded) const {
    if (!bSucceeded) xThrowStreamError(_pclGetXError());
}

void CIXRZLElement::xRefuseWriteAccess(eACCESS eAccess, const char* pszName) const {
    if (!bIsWritable(eAccess)) return;
    clBeginStreamError(_pclGetXError()).AddUserMessageFirst(err::LibraryElementOpenForWriting, pszName);
    xThrowStreamError(_pclGetXError());
}

void CIXRZLElement::xRefuseChange() const {
    clBeginStreamError(_pclGetXError()).AddUserMessageFirst(err::LibraryElementReadOnly, pszGetName());
    xThrowStreamError(_pclGetXError());
}

void CIXRZLElement::xOpen(const char* pszName, eACCESS eAccess, eSHARE, eCREATE eCreate, eFLAG, bool* pbCreated) {
    if (pbCreated) *pbCreated = false;
    xRefuseWriteAccess(eAccess, pszName);
    xCheck(m_piElement->bOpen(_pclGetXError(), pszName, eACCESS::Read, eSHARE::NoLock, eCREATE::OpenExisting,
                              eFLAG::None, nullptr));
    if (eCreate == eCREATE::OpenAlways) errno = EEXIST;
}

void CIXRZLElement::xReopen(eACCESS eAccess, eSHARE, eCREATE eCreate, eFLAG) {
    xRefuseWriteAccess(eAccess, pszGetName());
    xCheck(m_piElement->bReopen(_pclGetXError(), eACCESS::Read, eSHARE::NoLock, eCREATE::OpenExisting, eFLAG::None, 0));
    if (eCreate == eCREATE::OpenAlways) errno = EEXIST;
}

void CIXRZLElement::Close() {
    m_piElement->Close();
}

void CIXRZLElement::xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    xCheck(m_piElement->bRead(_pclGetXError(), oOffset, pBuffer, nSize, pnRead));
}

void CIXRZLElement::xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead) {
    xCheck(m_piElement->bRead(_pclGetXError(), pBuffer, nSize, pnRead));
}

void CIXRZLElement::xSeek(int64_t oOffset, eSEEK eFrom) {
    xCheck(m_piElement->bSeek(_pclGetXError(), oOffset, eFrom));
}

int64_t CIXRZLElement::xoGetSize() {
    const int64_t oSize = m_piElement->oGetSize(_pclGetXError());
    xCheck(oSize != -1);
    return oSize;
}

int64_t CIXRZLElement::xoGetSizeFast() {
    const int64_t oSize = m_piElement->oGetSizeFast(_pclGetXError());
    xCheck(oSize != -1);
    return oSize;
}

bool CIXRZLElement::xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated, uint32_t dwOptions) {
    const bool bLine = m_piElement->bReadLine(_pclGetXError(), pszBuffer, nSize, pbTruncated, dwOptions);
    xCheck(bLine || !_pclGetXError()->bIsError());
    return bLine;
}

void CIXRZLElement::xWrite(int64_t, const void*, uint32_t, uint32_t*) {
    xRefuseChange();
}

void CIXRZLElement::xWrite(const void*, uint32_t, uint32_t*) {
    xRefuseChange();
}

void CIXRZLElement::xSetSize(int64_t, eGROW) {
    xRefuseChange();
}

void CIXRZLElement::xIncreaseSize(int64_t) {
    xRefuseChange();
}

void CIXRZLElement::xWriteStringList(const char*, va_list) {
    xRefuseChange();
}

const char* CIXRZLElement::pszGetName() const {
    return m_piElement->pszGetName();
}

int64_t CIXRZLElement::oGetOffset() {
    return m_piElement->oGetOffset();
}

bool CIXRZLElement::bIsOpen() const {
    return m_piElement->bIsOpen();
}
