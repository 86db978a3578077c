#pragma once

#include <span>
#include <tuple>

#include "client/BufferCom.h"
#include "client/Frame.h"
#include "client/FrameFields.h"
#include "client/Functions.h"
#include "client/VXClient.h"

class CSignal;

/// One call to a server, written as its row of the protocol:
///
///     return CRemoteCall(this, eFUNCTION::InfoGroupe, pclSession).Send(pszGroup).dwReply(ppszText, ppszUsers,
///     pclBody);
///
/// The receive thread reads nothing more from the arrival of the reply until this object ends, so it is short-lived.
class CRemoteCall {
public:
    /// A function of the connection takes no session.
    CRemoteCall(CVXClient* pclClient, eFUNCTION eFunction, const CNAVXConnection* pclSession = nullptr);
    ~CRemoteCall();
    CRemoteCall(const CRemoteCall&) = delete;
    CRemoteCall& operator=(const CRemoteCall&) = delete;

    /// Sends the fields, as CFieldWriter::Put takes them, and waits for the reply if the function has one.
    template <class... Fields>
    CRemoteCall& Send(const Fields&... fields) {
        CFieldWriter clMeasure;
        (clMeasure.Put(fields), ...);
        [[maybe_unused]] CFieldWriter clWriter(frame::pbyReserveBody(m_clRequest, clMeasure.llGetSize()));
        (clWriter.Put(fields), ...);
        __xExchange(static_cast<uint32_t>(clMeasure.llGetSize()));
        return *this;
    }

    /// Reads the reply into the out arguments, in their order, and returns the result byte after them. They are
    /// pointers to a number, a `char*`, a CSimpleBuffer, a CKLBIN or a body, and change only if the whole reply fits.
    template <class... Outs>
    uint32_t dwReply(Outs*... pOuts) {
        if (m_bSkipped) return reply::LinkLost;
        CFieldReader clReader = clGetReply();
        std::tuple stFields{s_Take(clReader, pOuts)...};
        const auto nResult = clReader.Read<int8_t>();
        std::apply([&](auto&... fields) { (s_Store(fields, pOuts), ...); }, stFields);
        return static_cast<uint32_t>(nResult);
    }

    /// For a reply of another shape. What it reads lasts as long as this object.
    CFieldReader clGetReply() const;

private:
    using Block = std::span<const uint8_t>;

    template <StoredScalar T>
    static T s_Take(CFieldReader& clReader, T*) {
        return clReader.Read<T>();
    }
    static CHeapPtr<char> s_Take(CFieldReader& clReader, char**);
    static Block s_Take(CFieldReader& clReader, CSimpleBuffer*) { return clReader.xabyBlock(); }
    static Block s_Take(CFieldReader& clReader, CKLBIN*) { return clReader.xabyBlock(); }
    static Block s_Take(CFieldReader& clReader, CSerialiseClientServeur*) { return clReader.xabyBlock(); }

    template <StoredScalar T>
    static void s_Store(T value, T* pOut) {
        *pOut = value;
    }
    static void s_Store(CHeapPtr<char>& pszText, char** ppszOut) { *ppszOut = pszText.release(); }
    static void s_Store(Block abyBlock, CSimpleBuffer* pclOut);
    static void s_Store(Block abyBlock, CKLBIN* pclOut);
    static void s_Store(Block abyBlock, CSerialiseClientServeur* pclOut);

    void __xExchange(uint32_t dwBodyLength);
    void __xSend(uint32_t dwBodyLength, uint8_t byCallNumber, const char* pszOperation);
    const char* __pszSessionName() const;

    CVXClient& m_clClient;
    const eFUNCTION m_eFunction;
    const CNAVXConnection* const m_pclSession;
    CBufferCom m_clRequest;
    CSignal* m_pclAnswered = nullptr;  ///< holds the reply, until it is acknowledged
    bool m_bSkipped = false;
};
