#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/TString.h"

class CItem;
class CRZBuffer;
class CTableDesc;

/// An item or a composite key of the analysis, as it was described: sizes count characters, not bytes.
class CRZDInfoRubrique {
public:
    /// Ends the use of the table of item types. The table is constant, so there is nothing to free.
    static void s_Term() {}

    const char* pszGetNom() const { return m_sName.pszGet(); }
    uint32_t nGetLogicalRank() const { return m_nLogicalRank; }

    void xRead(CRZBuffer& clBuffer);
    /// The checked and completed item, for a description that holds its components already.
    CRef<CItem> xpclNewItem(CTableDesc* pclTable) const;

private:
    struct stComponent {
        CTString sName;
        uint16_t wKeyWord = 0;
    };

    void __xDescribeKey(CItem& clItem) const;
    void __xSetDefaultValues(CItem& clItem) const;

    CTString m_sName;
    CTString m_sCaption;
    CTString m_sGUID;
    CTString m_sExtendedInfo;
    CTString m_sLocale;
    uint8_t m_byStorageType = 0;
    uint8_t m_byFlags = 0;
    uint16_t m_wKeyWord = 0;
    uint32_t m_nSize = 0;
    uint32_t m_nKeySize = 0;
    uint32_t m_nDimension = 1;
    uint32_t m_nLogicalRank = 0;
    int32_t m_nIntegerPart = -1;
    int32_t m_nDecimalPart = -1;
    std::vector<stComponent> m_astComponents;
    std::vector<std::optional<std::string>> m_asDefaultValues;
    std::vector<std::array<uint16_t, 6>> m_aawThumbnails;
};
