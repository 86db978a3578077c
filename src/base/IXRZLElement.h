#pragma once

#include "base/XStream.h"

class IXRZLElement;

/// A read-only stream over a file stored inside an application library. Locks and flushes succeed and do nothing.
class CIXRZLElement : public IXStream {
public:
    /// Takes a reference of its own on the element.
    explicit CIXRZLElement(IXRZLElement* piElement);
    ~CIXRZLElement() override;

    /// Forgets the element without releasing it.
    void NoElement();

    void xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
               eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None, bool* pbCreated = nullptr) override;
    void Close() override;
    void xReopen(eACCESS eAccess, eSHARE eShare = eSHARE::NoLock, eCREATE eCreate = eCREATE::OpenExisting,
                 eFLAG eFlag = eFLAG::None) override;
    void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    void xSeek(int64_t oOffset, eSEEK eFrom = eSEEK::Start) override;
    int64_t xoGetSize() override;
    int64_t xoGetSizeFast() override;
    void xSetSize(int64_t oSize, eGROW eGrow = eGROW::Set) override;
    void xIncreaseSize(int64_t oCount) override;
    void xWriteStringList(const char* pszFormat, va_list args) override;
    bool xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr, uint32_t dwOptions = 0) override;
    const char* pszGetName() const override;
    int64_t oGetOffset() override;
    bool bIsOpen() const override;
    eACCESS veGetAccess() const override { return eACCESS::Read; }

private:
    void xCheck(bool bSucceeded) const;
    void xRefuseWriteAccess(eACCESS eAccess, const char* pszName) const;
    [[noreturn]] void xRefuseChange() const;

    CRef<IXRZLElement> m_piElement;
};
