#pragma once

#include <vector>

#include "base/TString.h"
#include "values/KLDSTR.h"
#include "values/ObjetComposanteBase.h"

class CCtxInfo;
class CRZBuffer;
class CTStringArray;
class CVXClient;

/// The switches in the serialised form.
namespace ftswitch {
inline constexpr uint8_t CaseSensitive = 0x1;
inline constexpr uint8_t AccentSensitive = 0x2;
inline constexpr uint8_t DecodeHTML = 0x4;
inline constexpr uint8_t DecodeRTF = 0x8;
}  // namespace ftswitch

/// The description of a full-text index, which is also a class of the language. A new one has no reference,
/// ignores case and accents, and indexes every word of plain text. Copying takes every setting.
class CFTDesc final : public CObjetComposante<CFTDesc> {
public:
    /// The first byte of the serialised form.
    static constexpr uint8_t TagCS = 39;

    /// With one reference.
    static CFTDesc* s_pclCreeObjet(CCtxInfo* pclInfo, CXError* pclError);
    bool CopieObjet(CCtxInfo* pclInfo, CXError* pclError, const CFTDesc* pclSource);

    // The properties of the language's class.
    CKLDSTR GetName(CCtxInfo* pclInfo, CXError* pclError);
    void SetName(CCtxInfo* pclInfo, CXError* pclError, CKLDSTR sName);
    CKLDSTR GetItems(CCtxInfo* pclInfo, CXError* pclError);
    void SetItems(CCtxInfo* pclInfo, CXError* pclError, CKLDSTR sItems);
    int32_t GetCaseSensitive(CCtxInfo* pclInfo, CXError* pclError);
    void SetCaseSensitive(CCtxInfo* pclInfo, CXError* pclError, int32_t bSensitive);
    int32_t GetAccentuationSensitive(CCtxInfo* pclInfo, CXError* pclError);
    void SetAccentuationSensitive(CCtxInfo* pclInfo, CXError* pclError, int32_t bSensitive);
    uint32_t GetMinimalLength(CCtxInfo* pclInfo, CXError* pclError);
    void SetMinimalLength(CCtxInfo* pclInfo, CXError* pclError, uint32_t dwLength);
    int32_t GetManageHTML(CCtxInfo* pclInfo, CXError* pclError);
    void SetManageHTML(CCtxInfo* pclInfo, CXError* pclError, int32_t bManage);
    int32_t GetManageRTF(CCtxInfo* pclInfo, CXError* pclError);
    void SetManageRTF(CCtxInfo* pclInfo, CXError* pclError, int32_t bManage);

    const char* pszGetName() const { return m_sName.pszGet(); }
    void xSetName(const char* pszName) { m_sName = pszName; }
    /// The index's rank in its file's description.
    uint32_t nGetId() const { return m_nId; }
    void SetId(uint32_t nId) { m_nId = nId; }

    uint32_t nGetNumItems() const { return static_cast<uint32_t>(m_asItems.size()); }
    const char* pszGetItem(uint32_t nItem) const { return m_asItems[nItem].pszGet(); }
    /// The names joined by "+". The setter drops the blanks around a name, and empty names.
    CTString sGetItems() const;
    void xSetItems(const char* pszItems);
    /// Names compare without case and accents.
    bool bHasItem(const char* pszItem) const;
    /// True when every one of the names is an item of the index.
    bool bHasItem(const CTStringArray* ptabItems) const;

    bool bGetCaseInsensitive() const { return !m_bCaseSensitive; }
    bool bGetAccentuationInsensitive() const { return !m_bAccentuationSensitive; }
    uint32_t nGetMinimalLength() const { return m_nMinimalLength; }
    bool bGetHTMLSupport() const { return m_bManageHTML; }
    bool bGetRTFSupport() const { return m_bManageRTF; }

    /// Throws err::FullTextIndexIncomplete without a name or without an item.
    void xCheckDescription() const;
    /// The identifier does not count.
    bool bHasSameDescriptionAs(const CFTDesc& clOther) const;

    // One form serves the analysis, the data file and the server (docs/formats/table-description.md). The reader starts
    // after the tag and throws when the buffer ends early. The other arguments are not used, and the results always
    // true.
    bool bSerializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient = nullptr, uint32_t dwVersion = 0) const;
    bool bDeserializeCS(CRZBuffer* pclBuffer, CVXClient* pclClient = nullptr, uint32_t dwVersion = 0,
                        void* pExtra = nullptr);

private:
    CTString m_sName;
    std::vector<CTString> m_asItems;
    uint32_t m_nId = 0;
    uint32_t m_nMinimalLength = 1;
    bool m_bCaseSensitive = false;
    bool m_bAccentuationSensitive = false;
    bool m_bManageHTML = false;
    bool m_bManageRTF = false;
};
