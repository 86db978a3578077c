#pragma once

#include <string>
#include <vector>

#include "base/XStream.h"

/// A stream over memory: its own growing block (open with eCREATE::CreateAlways), or a block of fixed size lent by
/// `xAssociate` (then open with eCREATE::OpenExisting). Offsets are 32-bit. A refusal throws an error with no message.
class CMemoryStream : public IXStream {
public:
    void xOpen(const char* pszName, eACCESS eAccess, eSHARE eShare = eSHARE::NoLock,
               eCREATE eCreate = eCREATE::OpenExisting, eFLAG eFlag = eFLAG::None, bool* pbCreated = nullptr) override;
    /// The memory and the name remain.
    void Close() override { m_eState = eSTATE::Closed; }
    void xWrite(int64_t oOffset, const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(int64_t oOffset, void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    /// On lent memory a counted write is cut to what fits.
    void xWrite(const void* pData, uint32_t nSize, uint32_t* pnWritten = nullptr) override;
    void xRead(void* pBuffer, uint32_t nSize, uint32_t* pnRead = nullptr) override;
    /// From the end, the offset counts backwards whatever its sign.
    void xSeek(int64_t oOffset, eSEEK eFrom = eSEEK::Start) override;
    int64_t xoGetSize() override { return m_nSize; }
    int64_t xoGetSizeFast() override { return m_nSize; }
    /// Both line readers ignore their options.
    bool xbReadLine(char* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr, uint32_t dwOptions = 0) override;
    const char* pszGetName() const override { return m_sName.c_str(); }
    int64_t oGetOffset() override { return m_nOffset; }
    bool bIsOpen() const override { return m_eState == eSTATE::Open; }
    bool xbReadLineUNICODE(wchar_t* pszBuffer, uint32_t nSize, bool* pbTruncated = nullptr,
                           uint32_t dwOptions = 0) override;
    eACCESS veGetAccess() const override { return m_eAccess; }

    /// Only on a closed stream. The block stays the caller's.
    virtual void xAssociate(uint8_t* pbyMemory, uint32_t nSize);
    virtual uint8_t* pGetAddress() const { return m_pbyMemory; }
    virtual void __DeleteMemory();

    /// Lets a seek beyond the end grow the stream's own memory.
    void xSetAutoExpandMode(bool bOn);

private:
    enum class eSTATE : uint8_t { Closed, Associated, Open };

    void xRequire(bool bCondition) const;
    void __xResizeMemory(uint64_t llSize);

    eSTATE m_eState = eSTATE::Closed;
    eACCESS m_eAccess = eACCESS::None;
    bool m_bOwnsMemory = false;
    bool m_bAutoExpand = false;
    uint8_t* m_pbyMemory = nullptr;  ///< The lent block, or the data of m_abyOwned.
    uint32_t m_nOffset = 0;          ///< Never above m_nSize.
    uint32_t m_nSize = 0;
    std::string m_sName;
    std::vector<uint8_t> m_abyOwned;
};
