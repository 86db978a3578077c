#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/CryptKey.h"
#include "base/LittleEndian.h"
#include "base/RZUnknown.h"
#include "base/Ref.h"

class CCompresseur;
class CCrypt;
class CDateTime;
class CTString;
class CXFile;
struct RECT;
enum class eCOMPRESSEURTYPE : int32_t;

enum class eBUFFER_CRYPTMETHOD : int32_t { None = 0, HomeMade = 1, RC5Rounds12 = 2, RC5Rounds16 = 3 };
enum class eBUFFER_PACKMETHOD : int32_t { None = 0, ZLW = 1 };
enum class eBUFFER_SEEK : int32_t { Begin = 0, Current = 1, End = 2 };

/// A number that a buffer holds little-endian on its own size: `int64_t`, `long` and `size_t` all take 8 bytes.
/// Truth values and enumerations have no form of their own; the caller casts them to the width of the layout.
template <class T>
concept BufferNumber = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 8;

/// The serialisation buffer: a growable block of bytes with a cursor (docs/formats/coding.md).
///
/// Its tail, from the first coded byte on, is either plain or coded (compressed, then enciphered). Coding is lazy: an
/// access that reaches into a coded tail decodes it, and asking for the coded form codes it again; neither moves the
/// cursor. The bytes before the tail can be read and written in both states.
///
/// An extraction that does not lie wholly inside the content, and any access to a tail that cannot be decoded, throws
/// a `CXError` (err::InternalError) and moves nothing. Whatever grows the content may throw `CXExceptionMemory`, adds
/// zero bytes, and invalidates the pointers handed out before; so do coding and decoding. One thread at a time.
class CRZBuffer : public CRZUnknown {
public:
    static constexpr uint32_t DefaultGrowthStep = 100;

    /// `dwSize` bytes of content exist from the start; see `InitMemoire` for a mere reservation.
    CRZBuffer();
    explicit CRZBuffer(uint32_t dwSize);
    CRZBuffer(eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep);
    /// A null password or key gives the default key.
    CRZBuffer(eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep,
              const char* pszPassword);
    CRZBuffer(eBUFFER_CRYPTMETHOD eCrypt, eBUFFER_PACKMETHOD ePack, uint32_t dwSize, uint32_t dwStep,
              const CryptKey* pKey);
    /// Takes the methods, the key and the plain content, which decodes `clOther`. The first coded byte becomes 0.
    CRZBuffer(CRZBuffer& clOther);
    CRZBuffer& operator=(CRZBuffer& clOther);
    ~CRZBuffer() override;

    /// Sets the growth step, reserves `dwSize` bytes and leaves no content.
    void InitMemoire(uint32_t dwSize, uint32_t dwStep);

    // Methods and keys. The `Set` forms decode the content first; the `Change` forms say how it is coded already.
    // A new crypt method comes with the default key, and keys are ignored without one: set the method first.

    /// Throws for a value that is no method.
    void SetCryptMethod(eBUFFER_CRYPTMETHOD eMethod);
    void SetPackMethod(eBUFFER_PACKMETHOD eMethod);
    void ChangeCryptMethod(eBUFFER_CRYPTMETHOD eMethod, bool bCoded);
    void ChangePackMethod(eBUFFER_PACKMETHOD eMethod, bool bCoded);
    void SetCryptKey(const CryptKey* pKey);
    void ChangeCryptKey(const CryptKey* pKey);
    void SetPassword(const char* pszPassword);
    void ChangePassword(const char* pszPassword);
    /// Leaves the content as it is.
    void DefineFirstCodedByte(uint32_t dwOffset);
    /// Decodes the content first.
    void ChangeFirstCodedByte(uint32_t dwOffset);

    uint32_t dwGetFirstCodedByte() const { return m_dwFirstCodedByte; }
    eBUFFER_CRYPTMETHOD eGetCryptMethod() const { return m_eCryptMethod; }
    eBUFFER_PACKMETHOD eGetPackMethod() const { return m_ePackMethod; }
    const CryptKey* pGetCryptKey() const { return &m_abyKey; }
    eCOMPRESSEURTYPE eGetCompresseurType() const { return g_eGetCompresseurType(m_ePackMethod); }
    static eCOMPRESSEURTYPE g_eGetCompresseurType(eBUFFER_PACKMETHOD eMethod);

    /// The phrase from which the default key is derived, for the whole process; null restores the initial one.
    /// Data coded with the default key is readable only under the phrase that was in force.
    static void SetDefaultPassPhrase(const char* pszPhrase);

    // Bytes.

    /// The bytes may lie inside this buffer only when the write does not grow it.
    uint32_t Set(const void* pData, uint32_t dwSize);
    /// Copies from the cursor of `pclSource`. When it has fewer bytes left, this cursor advances over nothing new.
    uint32_t Set(CRZBuffer* pclSource, uint32_t dwSize);
    /// Writes bytes of the coded form; the buffer is coded afterwards when they reach into the tail.
    uint32_t SetCodedData(const void* pData, uint32_t dwSize);
    /// Copies nothing and stays in place when fewer bytes are left. Use `xGet` on data from outside.
    void Get(void* pTarget, uint32_t dwSize);
    /// Throws when fewer bytes are left.
    void xGet(void* pTarget, uint32_t dwSize);
    /// Steps over `dwSize` plain bytes and gives their address. Throws when fewer are left.
    const uint8_t* xpbyTake(uint32_t dwSize) {
        if (m_bCoded || dwSize > m_dwUsedSize - m_dwPosition) __xRequire(dwSize);
        m_dwPosition += dwSize;
        return m_pbyData + (m_dwPosition - dwSize);
    }
    /// Copies what is left, `dwSize` bytes at most, and returns their number.
    uint32_t dwGet(void* pTarget, uint32_t dwSize);
    /// Replaces the content of the target by this one, plain. Both cursors return to the start.
    void GetAll(CRZBuffer* pclTarget);
    void SetAll(CRZBuffer* pclSource) { pclSource->GetAll(this); }
    /// The ranges may overlap. Leaves the cursor at the start.
    void MoveData(uint32_t dwTarget, uint32_t dwSource, uint32_t dwSize);

    // Cursor and size.

    /// A position beyond the end grows the content; one before the start throws.
    void Seek(int64_t oOffset, eBUFFER_SEEK eOrigin = eBUFFER_SEEK::Begin);
    /// Stops at the end.
    void SeekNoResize(int64_t oOffset, eBUFFER_SEEK eOrigin = eBUFFER_SEEK::Begin);
    /// May give memory back. A cursor that the new size leaves outside returns to the start.
    void SetSize(uint32_t dwSize);
    /// Keeps the memory. A cursor that the new size leaves outside stops at the end.
    void SetUsedSize(uint32_t dwSize);
    /// Sets the size and declares the content coded. Fill it afterwards, through `pbyGetCodedBuffer`.
    void SetCodedSize(uint32_t dwSize);
    /// Empties the buffer; the methods, the key and the first coded byte stay.
    void Clear();
    /// Also drops both methods.
    void ClearAll();

    uint32_t dwGetPos() const { return m_dwPosition; }
    /// The size of the content in its present form.
    uint32_t dwGetSizeDirect() const { return m_dwUsedSize; }
    /// The plain bytes after the cursor, by which to bound a count read from outside; 0 when they cannot be decoded.
    uint32_t dwGetBytesLeft();
    bool bEndOfBuffer() { return bEndOfBuffer(1); }
    /// True when fewer than `llSize` plain bytes are left.
    bool bEndOfBuffer(uint64_t llSize);
    /// An estimate of the memory held.
    uint32_t dwSizeof() const;

    // The two forms.

    bool bIsCoded() const { return m_bCoded; }
    /// Codes the content when it is plain.
    void CodeBuffer();
    /// Codes the content, then drops both methods and keeps the coded form as ordinary bytes.
    void ForceCode();
    /// False when the tail cannot be unpacked; it then stays so until new content is set or a `Change` form is called.
    bool bDecode() { return !m_bCoded || __UncodeBuffer(); }
    /// Both put the cursor at the start.
    uint32_t dwGetCodedSize();
    uint32_t dwGetUncodedSize();
    uint8_t* pbyGetCodedBuffer();
    uint8_t* pbyGetUncodedBuffer();
    /// The address of the cursor, in the present form.
    uint8_t* pbyGetCurrentBuffer() { return m_pbyData + m_dwPosition; }

    // Typed insertion and extraction.

    template <BufferNumber T>
    CRZBuffer& operator<<(T value) {
        StoreLE<T>(__pbyPlace(sizeof(T)), value);
        return *this;
    }
    template <BufferNumber T>
    CRZBuffer& operator>>(T& value) {
        value = Read<T>();
        return *this;
    }
    template <BufferNumber T>
    T Read() {
        return LoadLE<T>(xpbyTake(sizeof(T)));
    }
    void SetXCHAR(char cValue) { *this << cValue; }
    char czGetXCHAR() { return Read<char>(); }
    CRZBuffer& operator<<(const RECT& stRect);
    CRZBuffer& operator>>(RECT& stRect);
    /// Defined with `CDateTime`, in the values folder.
    CRZBuffer& operator<<(const CDateTime& clDateTime);
    CRZBuffer& operator>>(CDateTime& clDateTime);

    // Texts.

    CRZBuffer& operator<<(const CTString& clText);
    CRZBuffer& operator>>(CTString& clText);
    /// Writes the text and its terminator; null is the empty text.
    void SetString(const char* pszText);
    /// Points into the buffer. Null, with the cursor in place, when the content ends before a terminator.
    const char* pszGetString();
    const char* pszGetStringANSI() { return pszGetString(); }
    /// Throws where `pszGetString` gives null.
    const char* xpszGetString();
    /// Writes the `dwWidth` bytes (4 at most) of the length field, that many characters, with zeros for those that the
    /// text lacks, and a terminator when `bZero`.
    void SetVXString(const char* pszText, const void* pLength, uint32_t dwWidth, bool bZero);
    /// Reads that form; throws when it does not fit `dwTargetSize`. The text is terminated if there is room.
    void GetVXString(char* pszTarget, uint32_t dwTargetSize, void* pLength, uint32_t dwWidth, bool bZero);

    // 32-bit fields written as 0 and filled in later. The reservations return the offset of the field.

    uint32_t dwReserveNombreElement();
    void SetNombreElement(uint32_t dwOffset, uint32_t dwCount);
    uint32_t nReserveTaillePartie() { return dwReserveNombreElement(); }
    /// Stores the number of bytes between the field and the cursor.
    void SetTaillePartie(uint32_t dwOffset);

    // A buffer inside another: a 32-bit count and the plain content.

    static void g_SerialiseBuffer(CRZBuffer* pclSource, CRZBuffer* pclTarget);
    static void g_DeserialiseBuffer(CRZBuffer* pclSource, CRZBuffer* pclTarget);
    void SerialiseBuffer(CRZBuffer* pclTarget) { g_SerialiseBuffer(this, pclTarget); }
    void DeserialiseBuffer(CRZBuffer* pclTarget) { g_DeserialiseBuffer(this, pclTarget); }

    // Files, which hold the coded form. Their errors pass through; a read without a count pointer is exact.

    /// Writes the whole content and leaves it coded.
    void xToFile(CXFile* pclFile, uint32_t* pdwWritten = nullptr);
    void xToFile(CXFile* pclFile, int64_t oOffset, uint32_t* pdwWritten);
    /// Replaces the content and puts the cursor at the start. A failure leaves the buffer empty.
    void xSetAllFromFile(CXFile* pclFile, uint32_t dwSize, uint32_t* pdwRead = nullptr);
    void xSetAllFromFile(CXFile* pclFile, uint32_t dwSize, int64_t oOffset, uint32_t* pdwRead);
    /// Reads at the cursor, as `SetCodedData` writes.
    void xSetFromFile(CXFile* pclFile, uint32_t dwSize, uint32_t* pdwRead = nullptr);
    void xSetFromFile(CXFile* pclFile, uint32_t dwSize, int64_t oOffset, uint32_t* pdwRead);

protected:
    // The memory and the helper objects. The constructors and the destructor use this class's own forms.
    virtual void __vAllocBuffer(uint32_t dwSize);
    virtual void __vReallocBuffer(uint32_t dwSize);
    virtual void __vFreeBuffer();
    virtual void __vAllocZBuffer(uint32_t dwSize);
    virtual void __vFreeZBuffer();
    virtual void __vAllocPackObject();
    virtual void __vFreePackObject();
    virtual void __vAllocCryptObject();
    virtual void __vFreeCryptObject();
    /// Raises the error of an access that cannot be made.
    [[noreturn]] virtual void __xFail(const char* pszReason) const;

    void __CodeBuffer();
    bool __UncodeBuffer();
    void __CodeBufferIfNecessary(uint64_t llSize);
    void __UncodeBufferIfNecessary(uint64_t llSize);
    void __ResizeBuffer(uint32_t dwSize);

    eBUFFER_CRYPTMETHOD m_eCryptMethod = eBUFFER_CRYPTMETHOD::None;
    eBUFFER_PACKMETHOD m_ePackMethod = eBUFFER_PACKMETHOD::None;
    bool m_bEnciphered = false;
    bool m_bPacked = false;
    bool m_bCoded = false;
    /// The tail failed to unpack, and has been put back as it came.
    bool m_bUndecodable = false;
    /// Follows the growth step. The block itself, of `m_dwCapacity` bytes, grows geometrically.
    uint32_t m_dwAllocatedSize = 0;
    uint32_t m_dwCapacity = 0;
    uint32_t m_dwUsedSize = 0;
    uint32_t m_dwFirstCodedByte = 0;
    uint32_t m_dwGrowthStep = DefaultGrowthStep;
    uint8_t* m_pbyData = nullptr;
    /// Within the content while it is plain, and within the block always.
    uint32_t m_dwPosition = 0;
    uint8_t* m_pbyWorkArea = nullptr;
    uint32_t m_dwWorkAreaSize = 0;
    std::unique_ptr<CCompresseur> m_pclCompresseur;
    CRef<CCrypt> m_pclCrypt;
    CryptKey m_abyKey{};

private:
    /// Steps over `dwSize` plain bytes for the caller to fill, growing the content, and gives their address.
    uint8_t* __pbyPlace(uint32_t dwSize) {
        if (m_bCoded || dwSize > m_dwAllocatedSize - m_dwPosition) return __pbyPlaceSlowly(dwSize);
        m_dwPosition += dwSize;
        if (m_dwPosition > m_dwUsedSize) m_dwUsedSize = m_dwPosition;
        return m_pbyData + (m_dwPosition - dwSize);
    }
    uint8_t* __pbyPlaceSlowly(uint64_t llSize);
    uint8_t* __pbyPlaceInPresentForm(uint64_t llSize);
    void __xRequire(uint64_t llSize);
    void __xDecode();
    void __xDecodeBefore(uint64_t llEnd);
    void __Reserve(uint64_t llSize);
    void __GrowTo(uint64_t llSize);
    uint32_t __dwRemaining() const;
    uint32_t __dwTailSize() const;
    uint64_t __llSeekTarget(int64_t oOffset, eBUFFER_SEEK eOrigin);
    void __DeclareCoded(bool bCoded);
    void __Redeclare();
    void __TakeTailFromWorkArea(uint32_t dwSize);
    const char* __pszTakeString(uint32_t dwEnd);
    void __InstallCipher(eBUFFER_CRYPTMETHOD eMethod, const char* pszPassword, const CryptKey* pKey);
    void __InstallCompressor(eBUFFER_PACKMETHOD eMethod);
    void __TakeKey(const char* pszPassword, const CryptKey* pKey);
    void __Pack();
    bool __bUnpack();
    void __Encipher();
    void __Decipher();
    template <class Reader>
    void __xReadFile(uint32_t dwSize, const uint32_t* pdwRead, Reader fnRead);
    template <class Reader>
    void __xReadWholeFile(uint32_t dwSize, const uint32_t* pdwRead, Reader fnRead);
};
