#pragma once

#include "base/ZLWCompresseur.h"

/// A source and a destination for the one dictionary coder of the process. It owns neither.
/// The sizes and results are those of `CCompresseurBase`.
class CCompresseur {
public:
    explicit CCompresseur(uint8_t byMethod) { ChangeMethodeCompression(byMethod); }
    virtual ~CCompresseur() = default;

    /// Any method but 0 means the dictionary coder, and 0 does not undo it.
    void ChangeMethodeCompression(uint8_t byMethod);

    void ChangeSource(const uint8_t* pbySource, uint32_t dwSize);
    void ChangeDestination(uint8_t* pbyDestination, uint32_t dwSize);
    const uint8_t* pbyLitSource() const { return m_pbySource; }
    uint8_t* pbyLitDestination() const { return m_pbyDestination; }
    uint32_t dwLitTailleSource() const { return m_dwSourceSize; }
    uint32_t dwLitTailleDestination() const { return m_dwDestinationSize; }

    uint32_t dwCompression();
    /// The block names its own method, whatever the argument.
    uint32_t dwDecompression(eCOMPRESSEURTYPE = eCOMPRESSEURTYPE::ZLW);

    uint32_t dwTailleEntree() const;
    uint32_t dwTailleDecompression() const;
    uint32_t dwTailleMinCompression() const { return dwTailleBufferCompression(m_dwSourceSize); }
    uint32_t dwTailleBufferCompression(uint32_t dwSize) const;

private:
    static CZLWCompresseur ms_clCompresseurZLW;

    eCOMPRESSEURTYPE m_eMethod = eCOMPRESSEURTYPE::Stored;
    const uint8_t* m_pbySource = nullptr;
    uint32_t m_dwSourceSize = 0;
    uint8_t* m_pbyDestination = nullptr;
    uint32_t m_dwDestinationSize = 0;
};
