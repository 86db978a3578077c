#pragma once

#include <memory>

#include "base/CompresseurBase.h"

/// The dictionary coder: LZW with codes of 9 to 16 bits. Its tables, about a megabyte of address space, are made at
/// the first need and kept, so that a small block costs only the entries that it uses.
class CZLWCompresseur : public CCompresseurBase {
public:
    CZLWCompresseur();
    ~CZLWCompresseur() override;

protected:
    uint32_t _dwCompression() override;
    uint32_t _dwDecompression() override;
    uint32_t _dwDecompressionZLW();

private:
    class CEncoder;
    class CDecoder;

    std::unique_ptr<CEncoder> m_pclEncoder;
    std::unique_ptr<CDecoder> m_pclDecoder;
};
