#pragma once

#include <cstdint>
#include <span>

class CCriticalSection;
class CHMAC;
class CNAVXConnection;
class CRZRandom;
class CSerialiseClientServeur;
class CSimpleBuffer;
class CVXClient;
class IMessageDigest;

/// Opens sessions: the server and the client each prove that they know the user's password, which never travels.
/// Both requests are in clear and hold the passwords of files: never put them in a log or an error.
class CSessionFactory {
public:
    CSessionFactory();
    ~CSessionFactory();
    CSessionFactory(const CSessionFactory&) = delete;
    CSessionFactory& operator=(const CSessionFactory&) = delete;

    /// Gives each of these sessions, which all name one server, its connection, its identifier and its key. After a
    /// failure they may keep the connection. A reconnection passes false for `bAutoCreate`.
    void xpclGetSession(bool bAutoCreate, CNAVXConnection* const* ppclSessions, uint32_t nCount);

private:
    using Block = std::span<const uint8_t>;
    struct stOpening;

    CVXClient* _xpclSerializeInit(bool bAutoCreate, std::span<stOpening> astOpenings,
                                  CSerialiseClientServeur& clRequest);
    void _xDeserializeAndCheck(stOpening& stSession, CSerialiseClientServeur& clReply, int nPart);
    void _xCheckServeur(const stOpening& stSession, const CSimpleBuffer& clHash, Block abyServerBlock, Block abyProof);
    CSimpleBuffer _ComputeAnser(const stOpening& stSession, const CSimpleBuffer& clHash, Block abyServerBlock);
    CSimpleBuffer __clDigest(const CSimpleBuffer& clKey, Block abyFirst, Block abySecond);
    static uint32_t _xdwSerializeDAP(const stOpening& stSession, CSerialiseClientServeur& clRequest);
    static void _SerializeValidate(const stOpening& stSession, uint32_t nParameters,
                                   CSerialiseClientServeur& clRequest);

    CHMAC* m_pclHMAC = nullptr;
    IMessageDigest* m_piDigest = nullptr;
    CRZRandom* m_pclRandom = nullptr;
    CCriticalSection* m_pclCryptoLock = nullptr;
};
