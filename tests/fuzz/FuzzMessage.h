// Decodes bytes as a client decodes the body of a reply: a message, then each of its parts by its type.
#pragma once

#include <cstdint>
#include <span>

#include "base/Ref.h"
#include "base/XError.h"
#include "client/SerialiseClientServeur.h"
#include "items/Item.h"
#include "items/Link.h"
#include "items/Record.h"
#include "storage/Memo.h"
#include "values/Any.h"

namespace fuzz {

inline constexpr uint32_t dwAllFlags = rpcflag::ErrorOrigin | rpcflag::ErrorContext | rpcflag::StringFlags;

template <class T>
void DecodeObject(CSerializeRPC& clMessage, int nPart) {
    try {
        CRef<T>::Share(CSerializeRPC::pclDeserializeObject<T>(clMessage.pclGetRZBufferPartie(nPart, true), 0));
    } catch (const CXError&) {
    }
}

/// Every way in which a client may read the part: nothing that a peer sends may do more than throw a CXError.
inline void DecodePart(CSerializeRPC& clMessage, int nPart) {
    try {
        uint32_t nCount = 0;
        CAny* pclValues = nullptr;
        CSerializeRPC::bDeserializetabCAny(clMessage.pclGetRZBufferPartie(nPart, true), &nCount, &pclValues);
        delete[] pclValues;
    } catch (const CXError&) {
    }
    try {
        CAny clValue;
        CSerializeRPC::bDeserializeCAny(clMessage.pclGetRZBufferPartie(nPart, false), &clValue, dwAllFlags);
    } catch (const CXError&) {
    }
    try {
        CXError clError;
        CSerializeRPC::bDeserializeErreur(clMessage.pclGetRZBufferPartie(nPart, false), &clError, dwAllFlags);
    } catch (const CXError&) {
    }
    DecodeObject<CRecord>(clMessage, nPart);
    DecodeObject<CMemo>(clMessage, nPart);
    DecodeObject<CLink>(clMessage, nPart);
    DecodeObject<CItem>(clMessage, nPart);
}

inline void DecodeMessage(std::span<const uint8_t> abyBody) {
    CSerialiseClientServeur clMessage;
    try {
        clMessage.SetContent(abyBody.data(), static_cast<uint32_t>(abyBody.size()));
        if (!clMessage.bDeserialisation()) return;
    } catch (const CXError&) {
        return;
    }
    for (int nPart = 0; nPart < clMessage.nGetNbPartieTotal(); ++nPart) DecodePart(clMessage, nPart);
}

}  // namespace fuzz
