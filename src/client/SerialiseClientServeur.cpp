/*
 * Writes and reads the message inside a client/server frame, which has no header words: the part
 * count comes first, after any reserved bytes. To write, InitSerialisation leaves room for the
 * count, the inherited methods add parts, and bTermineSerialisation fills the count in. To read,
 * SetContent loads the bytes and bDeserialisation indexes them; xTraiteError does that indexing
 * itself, then throws the error that one part holds.
 */
#include "client/SerialiseClientServeur.h"

#include "base/AUString.h"
#include "base/XError.h"
#include "base/XMalloc.h"
#include "client/VXClient.h"
#include "values/KLDSTR.h"

namespace {

/// The one error that a server words entirely for the user.
constexpr uint32_t nSelfContainedServerError = 75104;

constexpr uint8_t byTextPresent = 1;
constexpr uint8_t byTextWide = 2;

}  // namespace

void CSerialiseClientServeur::InitSerialisation(uint32_t dwReserved) {
    _Empty();
    m_clBuffer.Seek(dwReserved);
    m_dwCountOffset = m_clBuffer.dwReserveNombreElement();
}

bool CSerialiseClientServeur::bTermineSerialisation() {
    _StorePartCount(m_dwCountOffset);
    return true;
}

// The parts stay unindexed until bDeserialisation runs; asking for one before that throws
// err::ServerProtocolError.
void CSerialiseClientServeur::SetContent(const void* pBytes, uint32_t dwSize) {
    _Empty();
    m_dwCountOffset = 0;
    m_clBuffer.Set(pBytes, dwSize);
}

void CSerialiseClientServeur::xTraiteError(const CVXClient* pclClient, const char* pszName, uint32_t nPart) {
    if (!pszName) pszName = "";
    CXError clError;
    bDeserialisation();
    // Starts after the type byte, as bDeserializeErreur expects. A reply without parts throws
    // err::ServerProtocolError here instead of the server's error.
    bDeserializeErreur(pclGetRZBufferPartie(static_cast<int>(nPart), false), &clError, nComToXErrorFlags(pclClient));
    // The first would make the failed command succeed, and the second repeat it without end.
    if (clError.eGetErrorLevel() == eERRORLEVEL::None || clError.eGetErrorLevel() == eERRORLEVEL::Retry)
        clError.SetErrorLevel(eERRORLEVEL::Fatal);
    if (clError.nGetUserErrorCode() != nSelfContainedServerError)
        clError.AddUserMessageFirst(err::ServerReported, pszName);
    clError.AddInfo(EIT_SERVEURCS, pszName);
    throw clError;
}

// The optional fields carry no mark of their own, so both ends must use the same bits. No client
// gives 0, the shortest form.
uint32_t CSerialiseClientServeur::nComToXErrorFlags(const CVXClient* pclClient) {
    if (!pclClient) return 0;
    return (pclClient->bIsFoncSupported(eFONC_CS::ErrorOrigin) ? rpcflag::ErrorOrigin : 0) |
           (pclClient->bIsFoncSupported(eFONC_CS::ErrorContext) ? rpcflag::ErrorContext : 0) |
           (pclClient->bIsFoncSupported(eFONC_CS::StringFlags) ? rpcflag::StringFlags : 0);
}

void CSerialiseClientServeur::SerialiseAUStringManip(CRZBuffer* pclBuffer, const CAUStringManip& clText) {
    if (clText.bIsNull()) {
        *pclBuffer << uint8_t{0};
    } else if (clText.bIsWide()) {
        *pclBuffer << uint8_t{byTextPresent | byTextWide};
        // A character whose low half is zero would end the text early, and leave its rest to the next reader.
        for (const wchar_t* pwc = clText.pszGetWide(); static_cast<uint16_t>(*pwc) != 0; ++pwc)
            *pclBuffer << static_cast<uint16_t>(*pwc);
        *pclBuffer << uint16_t{0};
    } else {
        *pclBuffer << byTextPresent;
        pclBuffer->SetString(clText.pszGetAnsi());
    }
}

void CSerialiseClientServeur::DeserialiseAUStringManip(CRZBuffer* pclBuffer, CAUStringManip& clText,
                                                       CKLDSTR* pclStorage) {
    // The form byte is 0 for null, 1 for an ANSI text and 3 for a wide one, whose 16-bit units end
    // with a zero unit.
    const auto byForm = pclBuffer->Read<uint8_t>();
    if (!(byForm & byTextPresent)) {
        clText = CAUStringManip();
    } else if (byForm & byTextWide) {
        std::vector<uint16_t> awUnits;
        do awUnits.push_back(pclBuffer->Read<uint16_t>());
        while (awUnits.back() != 0);
        // The terminator is stored too, so a size of 1 means an empty text, while "ab" gives 3.
        if (awUnits.size() == 1)
            pclStorage->Release();
        else if (result::bFailed(pclStorage->nAssignUNICODE_UTF16(awUnits.data(), -1)))
            throw CXExceptionMemory();
        clText = pclStorage->pwszGetString();
    } else {
        clText = pclBuffer->xpszGetString();
    }
}
