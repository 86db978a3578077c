#pragma once

#include <cstdint>
#include <vector>

#include "base/RZBuffer.h"
#include "items/ObjectTags.h"

class CAny;
class CRecord;
class CSimpleBuffer;
class CXError;

/// The first byte of a part or of an object in a message.
using eSERIALIZATION = uint8_t;

namespace serial {
inline constexpr eSERIALIZATION Null = 0;
inline constexpr eSERIALIZATION Error = 1;
inline constexpr eSERIALIZATION TableAccess = 2;
inline constexpr eSERIALIZATION RecordVX = objecttag::Record;
inline constexpr eSERIALIZATION RecordGeneric = objecttag::GenericRecord;
inline constexpr eSERIALIZATION MemoBinary = 5;
inline constexpr eSERIALIZATION MemoText = 6;
inline constexpr eSERIALIZATION Value = 15;  ///< also marks an array, and any part of plain data
inline constexpr eSERIALIZATION Link = objecttag::Link;
inline constexpr eSERIALIZATION Item = objecttag::Item;
inline constexpr eSERIALIZATION Parameters = 24;
inline constexpr eSERIALIZATION ConnectionDescription = 25;
// The client/server forms.
inline constexpr eSERIALIZATION PositionCartesian = 27;
inline constexpr eSERIALIZATION PositionQuery = 28;
inline constexpr eSERIALIZATION PositionUnion = 29;
inline constexpr eSERIALIZATION LastItem = objecttag::Position;
inline constexpr eSERIALIZATION LastItemKeyBTree = objecttag::BTreePosition;
inline constexpr eSERIALIZATION LastItemKeyMemory = objecttag::MemoryPosition;
inline constexpr eSERIALIZATION TableDesc = 33;
inline constexpr eSERIALIZATION ItemCS = objecttag::ItemCS;
inline constexpr eSERIALIZATION MemoTextCS = 35;
inline constexpr eSERIALIZATION MemoBinaryCS = 36;
inline constexpr eSERIALIZATION RecordVXCS = objecttag::RecordCS;
inline constexpr eSERIALIZATION RecordGenericCS = objecttag::GenericRecordCS;
inline constexpr eSERIALIZATION FullTextDesc = 39;
}  // namespace serial

/// The optional fields of errors and values.
namespace rpcflag {
inline constexpr uint32_t ErrorOrigin = 0x1000;   ///< the client, the server, the call stack and the time
inline constexpr uint32_t ErrorContext = 0x2000;  ///< the procedure, the line and the function
inline constexpr uint32_t StringFlags = 0x8000;   ///< the flags word of a dynamic string
}  // namespace rpcflag

/// Throws err::ServerProtocolError, for anything received that is not what it must be.
[[noreturn]] void xThrowInvalidMessage(const char* pszPeer = nullptr);

/// The bytes of a message. A read past their end throws err::ServerProtocolError.
class CMessageBuffer : public CRZBuffer {
protected:
    [[noreturn]] void __xFail(const char* pszReason) const override;
};

/// A message of several parts, and the encodings that all messages share (docs/formats/protocol.md).
///
/// No reader trusts its input: a count, a length or a part index that does not fit throws err::ServerProtocolError.
class CSerializeRPC {
public:
    using eSERIALIZATION = ::eSERIALIZATION;

    CSerializeRPC() : CSerializeRPC(0, 100000) {}
    CSerializeRPC(int nInitialSize, int nGrowth) : CSerializeRPC(nullptr, nInitialSize, nGrowth) {}
    CSerializeRPC(CSimpleBuffer* pclTarget, int nInitialSize, int nGrowth);
    CSerializeRPC(const CSerializeRPC&) = delete;
    CSerializeRPC& operator=(const CSerializeRPC&) = delete;
    virtual ~CSerializeRPC() = default;

    // Writing

    /// Empties the message. A null target keeps the former one.
    void InitSerialisation(uint32_t dwFirst, uint32_t dwSecond, CSimpleBuffer* pclTarget = nullptr);
    bool bSerialiseEntete(uint32_t dwFirst, uint32_t dwSecond);
    /// Opens a part; the caller writes its type byte, if it has one, and its content.
    CRZBuffer* pclGetBufferPourAjoutPartie();
    bool bFinBufferPourAjoutPartie();
    bool bAnnuleBufferPourAjoutPartie();
    /// The three above, around `fnWrite(CRZBuffer&)`. A failure leaves no part.
    template <class Writer>
    void AddPart(Writer fnWrite) {
        CRZBuffer& clPart = *pclGetBufferPourAjoutPartie();
        try {
            fnWrite(clPart);
        } catch (...) {
            bAnnuleBufferPourAjoutPartie();
            throw;
        }
        bFinBufferPourAjoutPartie();
    }
    bool bSerialiseErreur(const CXError* pclError, uint32_t dwFlags);
    /// False, and no part, when the record cannot write itself.
    static bool bSerializeAddRecord(CSerializeRPC* pclMessage, CRecord* pclRecord);
    /// Copies the whole message into the target.
    virtual bool bTermineSerialisation();

    // Reading

    /// Loads the source and indexes its parts. A null source means the former one.
    bool bDeserialisation(CSimpleBuffer* pclSource);
    bool bVerifieEntete(uint32_t dwFirst, uint32_t dwSecond) const;
    int nGetNbPartieTotal() const { return static_cast<int>(m_astParts.size()); }
    /// The buffer, on the first byte of the part when `bOnType`, and otherwise just after it.
    CRZBuffer* pclGetRZBufferPartie(int nPart, bool bOnType);
    /// serial::Null for an empty part.
    eSERIALIZATION eGetTypePartie(int nPart) const { return __xstPart(nPart).eType; }
    /// Finds the next part of a type after `*pnPart`; start from -1.
    bool bEnumPartie(int* pnPart, eSERIALIZATION eType) const;
    /// From its first byte; valid until the message changes.
    bool bGetBufferPartie(int nPart, uint8_t** ppbyData, uint32_t* pdwLength);

    // Whole messages of one part

    virtual bool bQuickSerializeErreur(CSimpleBuffer* pclTarget, const CXError* pclError, uint32_t dwFirst,
                                       uint32_t dwSecond, uint32_t dwFlags);
    /// False when there is no part.
    virtual bool bQuickDeserializeErreur(CSimpleBuffer* pclSource, CXError* pclError, uint32_t dwFirst,
                                         uint32_t dwSecond, uint32_t dwFlags);
    virtual bool bSerializeCurrentRecord(CSimpleBuffer* pclTarget, uint32_t dwFirst, uint32_t dwSecond,
                                         CRecord* pclRecord);

    // Encodings, at the cursor of any buffer. The flags are rpcflag:: bits.

    /// An optional text: a presence byte, then the text.
    static void SetString(CRZBuffer* pclBuffer, const char* pszText);
    /// Points into the buffer; null for an absent text.
    static const char* pszGetString(CRZBuffer* pclBuffer);
    /// Replaces a text of the C heap by a copy of the optional text.
    static void xRedefineNullString(char** ppszOwned, CRZBuffer* pclBuffer);
    static bool bSerializeNULL(CRZBuffer* pclBuffer);
    /// A 32-bit count of things that take `dwMinimumSize` bytes each, checked against the bytes that are left.
    static uint32_t xdwGetCount(CRZBuffer* pclBuffer, uint32_t dwMinimumSize);

    /// A value that holds an object or an array travels as its type alone.
    static bool bSerializeCAny(CRZBuffer* pclBuffer, const CAny* pclValue, uint32_t dwFlags);
    static bool bDeserializeCAny(CRZBuffer* pclBuffer, CAny* pclValue, uint32_t dwFlags);
    static bool bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const CAny* pclValues);
    /// `*ppclValues` is the array, as the reader gives it.
    static bool bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const CAny* const* ppclValues);
    static bool bSerializetabCAny(CRZBuffer* pclBuffer, uint32_t nCount, const char* const* ppszTexts);
    /// Starts on the marker. The array, null when empty, is the caller's to `delete[]`. An absent value is null.
    static bool bDeserializetabCAny(CRZBuffer* pclBuffer, uint32_t* pnCount, CAny** ppclValues);

    /// Without the type byte.
    static bool bSerializeErreur(CRZBuffer* pclBuffer, const CXError* pclError, uint32_t dwFlags);
    static bool bDeserializeErreur(CRZBuffer* pclBuffer, CXError* pclError, uint32_t dwFlags);

    /// Reads a kind byte and the object after it, which is as `new` leaves it; null for an unknown kind. Throws for
    /// an object that is not a `T`: CTableAccess, CRecord, CMemo, CLink, CItem or CNAVXConnectionDescription.
    template <class T>
    static T* pclDeserializeObject(CRZBuffer* pclBuffer, uint32_t dwFlags);

protected:
    virtual bool _bChargeEntete();
    void _Empty();
    void _StorePartCount(uint32_t dwOffset);
    /// From the start of the buffer.
    bool _bIndexParts();
    bool _bAjoutePartie();

    uint32_t m_dwFirstWord = 0;
    uint32_t m_dwSecondWord = 0;
    CSimpleBuffer* m_pclTarget;
    CMessageBuffer m_clBuffer;

    struct stBuffer {
        eSERIALIZATION eType;
        uint32_t dwOffset;
        uint32_t dwLength;
    };
    std::vector<stBuffer> m_astParts;
    uint32_t m_nPartsWritten = 0;
    uint32_t m_dwOpenPart = 0;

private:
    const stBuffer& __xstPart(int nPart) const;
};
