// One request of a client, from its frame to the reply that ends it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/Frame.h"
#include "client/FrameFields.h"
#include "client/Functions.h"
#include "client/SerialiseClientServeur.h"

class CPeer;
struct stPeerSession;

/// What a function's handler reads and answers. The handler reads its fields from `clFields`, writes the fields that
/// come before the message with Out, adds parts to `clReply` and returns the result byte. Whatever it throws becomes
/// an error reply.
struct stRequest {
    stRequest(CPeer& clFrom, const stFrameHeader& stFrame, std::shared_ptr<stPeerSession> pstFrom,
              std::vector<uint8_t>&& abyFrom);
    stRequest(const stRequest&) = delete;
    stRequest& operator=(const stRequest&) = delete;

    eFUNCTION eGetFunction() const { return static_cast<eFUNCTION>(stHeader.nFunction); }
    /// The session of a session-level request, which has been validated. Throws otherwise.
    stPeerSession& xstSession() const;

    template <StoredScalar T>
    void Out(T value) {
        const size_t nAt = abyOut.size();
        abyOut.resize(nAt + sizeof value);
        StoreLE<T>(abyOut.data() + nAt, value);
    }
    /// A text field, as a request carries one.
    void OutText(const char* pszText);

    CPeer& clPeer;
    const stFrameHeader stHeader;
    const std::shared_ptr<stPeerSession> pstSession;  ///< null for a function of the connection
    const std::vector<uint8_t> abyBody;
    CFieldReader clFields;

    std::vector<uint8_t> abyOut;
    CSerialiseClientServeur clReply;
};

/// The bytes of the fields, as CFieldWriter::Put takes them: the body of a call to the client.
template <class... Fields>
std::vector<uint8_t> abyFieldsOf(const Fields&... fields) {
    CFieldWriter clMeasure;
    (clMeasure.Put(fields), ...);
    std::vector<uint8_t> abyFields(clMeasure.llGetSize());
    CFieldWriter clWriter(abyFields.data());
    (clWriter.Put(fields), ...);
    return abyFields;
}

/// The shape of a function's reply.
enum class eREPLYFORM : uint8_t {
    Standard,     ///< the out fields, the message as a block and a signed result byte
    WordResult,   ///< the same with a 32-bit result
    Byte,         ///< one byte alone, which the handler's result gives
    StatusFirst,  ///< the result as a 32-bit status, the out fields, then the message
    None,         ///< the client waits for nothing
};

using Handler = uint32_t (*)(stRequest& stCall);

/// One function that the server serves. `nOutBytes` is the size of the fields that precede the message, which an error
/// reply must have too.
struct stFunctionRow {
    eFUNCTION eFunction;
    Handler pfnServe;
    eREPLYFORM eForm = eREPLYFORM::Standard;
    uint32_t nOutBytes = 0;
};

/// The row of a function, or null when the server does not serve it.
const stFunctionRow* pstFindFunction(int16_t nFunction);
/// True for the functions whose frames get no reply.
bool bHasNoReply(int16_t nFunction);
/// The shape of the error reply to a function that the server does not serve, as its client reads it: a row without
/// handler.
stFunctionRow stRowOfUnserved(int16_t nFunction);
