/*
 * Binds a source and a destination buffer to one static coder, which all objects of the class
 * share. The setters keep only pointers and sizes, so both buffers must stay alive until the call
 * that uses them, and must be set before it.
 */
#include "base/Compresseur.h"

CZLWCompresseur CCompresseur::ms_clCompresseurZLW;

void CCompresseur::ChangeMethodeCompression(uint8_t byMethod) {
    if (byMethod != 0) m_eMethod = eCOMPRESSEURTYPE::ZLW;
}

void CCompresseur::ChangeSource(const uint8_t* pbySource, uint32_t dwSize) {
    m_pbySource = pbySource;
    m_dwSourceSize = dwSize;
}

void CCompresseur::ChangeDestination(uint8_t* pbyDestination, uint32_t dwSize) {
    m_pbyDestination = pbyDestination;
    m_dwDestinationSize = dwSize;
}

uint32_t CCompresseur::dwCompression() {
    return ms_clCompresseurZLW.dwCompression(m_pbySource, m_dwSourceSize, m_pbyDestination, m_dwDestinationSize);
}

uint32_t CCompresseur::dwDecompression(eCOMPRESSEURTYPE) {
    return ms_clCompresseurZLW.dwDecompression(m_pbySource, m_dwSourceSize, m_pbyDestination, m_dwDestinationSize);
}

uint32_t CCompresseur::dwTailleEntree() const {
    // The size query reads the method byte and the four-byte body size, so a shorter source is
    // refused before its bytes are touched.
    if (m_dwSourceSize < CCompresseurBase::StoredHeaderSize) return CCompresseurBase::InvalidSize;
    return ms_clCompresseurZLW.dwTailleEntree(m_pbySource);
}

uint32_t CCompresseur::dwTailleDecompression() const {
    return ms_clCompresseurZLW.dwTailleDecompression(m_pbySource, m_dwSourceSize);
}

uint32_t CCompresseur::dwTailleBufferCompression(uint32_t dwSize) const {
    return ms_clCompresseurZLW.dwTailleBufferCompression(dwSize);
}
