#pragma once

#include "client/Functions.h"
#include "client/SerializeRPC.h"

class CAUStringManip;
class CKLDSTR;
class CVXClient;

/// The message that travels in a frame: a part count, then the parts. A remote call sends its content, if the
/// function takes one, and replaces it by that of the reply.
class CSerialiseClientServeur : public CSerializeRPC {
public:
    explicit CSerialiseClientServeur(int nInitialSize = 0, int nGrowth = 10000)
        : CSerializeRPC(nInitialSize, nGrowth) {}

    /// Empties the message, but for `dwReserved` bytes and the room for the count.
    void InitSerialisation(uint32_t dwReserved = 0);
    bool bTermineSerialisation() override;
    /// False, and no part, when the record cannot write itself.
    static bool bSerializeAddRecordCS(CVXClient* pclClient, CSerialiseClientServeur* pclMessage, CRecord* pclRecord);

    /// Replaces the content by received bytes.
    void SetContent(const void* pBytes, uint32_t dwSize);
    /// Indexes the parts of the content. No content is no part.
    bool bDeserialisation() { return _bIndexParts(); }
    /// Throws the error that a part holds, as that of the server `pszName`.
    [[noreturn]] void xTraiteError(const CVXClient* pclClient, const char* pszName, uint32_t nPart = 0);
    /// Gives a call's result back, unless it is reply::Error: then xTraiteError.
    uint32_t xdwCheck(uint32_t dwResult, const CVXClient* pclClient, const char* pszName) {
        if (dwResult == reply::Error) xTraiteError(pclClient, pszName);
        return dwResult;
    }

    CRZBuffer* pclGetBuffer() { return &m_clBuffer; }
    uint32_t dwGetNbPartieSerialise() const { return m_nPartsWritten; }
    /// The memory that it occupies.
    uint32_t dwGetUsedSize() const { return m_clBuffer.dwSizeof(); }

    /// The rpcflag:: bits that this server reads and writes.
    static uint32_t nComToXErrorFlags(const CVXClient* pclClient);

    /// As pclDeserializeObject, with the client/server kinds: `T` may also be CRecordedPosition, CLastItem,
    /// CTableDesc or CFTDesc. A position always takes its references for the server's.
    template <class T>
    static T* pclDeserializeObjectCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwFlags,
                                     void* pExtra = nullptr);
    /// Throws instead of giving null.
    template <class T>
    static T* xpclDeserializeObjectCS(CRZBuffer* pclBuffer, CVXClient* pclClient, uint32_t dwFlags,
                                      void* pExtra = nullptr) {
        T* pclObject = pclDeserializeObjectCS<T>(pclBuffer, pclClient, dwFlags, pExtra);
        if (!pclObject) xThrowInvalidMessage();
        return pclObject;
    }

    static void SerialiseAUStringManip(CRZBuffer* pclBuffer, const CAUStringManip& clText);
    /// The view points into the buffer or, for a wide text, into `*pclStorage`.
    static void DeserialiseAUStringManip(CRZBuffer* pclBuffer, CAUStringManip& clText, CKLDSTR* pclStorage);

    // This form has no target.
    bool bQuickSerializeErreur(CSimpleBuffer*, const CXError*, uint32_t, uint32_t, uint32_t) override { return false; }
    bool bQuickDeserializeErreur(CSimpleBuffer*, CXError*, uint32_t, uint32_t, uint32_t) override { return false; }
    bool bSerializeCurrentRecord(CSimpleBuffer*, uint32_t, uint32_t, CRecord*) override { return false; }

protected:
    bool _bChargeEntete() override { return true; }

private:
    uint32_t m_dwCountOffset = 0;
};
