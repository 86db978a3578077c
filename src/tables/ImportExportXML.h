#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/OptionalText.h"
#include "base/TString.h"
#include "items/ItemNameExtractor.h"

class CAny;
class CDataAccess;
class CDiskFile;
class CItemData;
class IGaugeControl;

/// Writes the records of a data access as an XML document.
class CImportExportXML {
public:
    CImportExportXML();

    /// Neither is held, and the gauge may be null.
    void SetDataAccess(CDataAccess* pclAccess) { m_pclAccess = pclAccess; }
    void SetGauge(IGaugeControl* piGauge) { m_piGauge = piGauge; }
    void xSetXMLFile(const char* pszPath) { m_sFile = COptionalText(pszPath); }
    /// A null or empty list is every item.
    void xSetItemList(const char* pszItems) { m_sItems = COptionalText(pszItems && *pszItems ? pszItems : "*"); }
    void SetBreakable(bool bBreakable) { m_bBreakable = bBreakable; }
    void SetBuildXSL(bool bBuild) { m_bBuildXSL = bBuild; }

    void xVExportXML();
    /// The current record, in a text for the caller to `free`.
    void xVEnregistrementVersXML(char** ppszXML);

protected:
    /// Appends the element of the current record.
    void _xGetXMLRecord(std::string& sText, uint32_t dwCharset, bool bIndented, bool bArrays);
    /// Replaces the five characters that XML reserves by their entities.
    static void _ReplaceSpecialCaracters(std::string& sText);

private:
    void __XML_MakeItemDataList();
    void __XML_FreeItemDataList();
    uint32_t __XML_dwGetCharset() const;
    static void __XML_WriteHeader(CDiskFile& clFile, uint32_t dwCharset);
    void __XML_xExportRecords(CDiskFile& clFile, uint32_t dwCharset);
    /// An 8-bit text of the engine's character set, in the document's.
    static std::string __sToCharset(const char* pszText, uint32_t dwCharset);
    static std::string __AnyToXML(CAny& clValue, uint32_t dwCharset);

    IGaugeControl* m_piGauge = nullptr;
    COptionalText m_sFile;
    CDataAccess* m_pclAccess = nullptr;
    COptionalText m_sItems{"*"};
    CItemNameList<> m_tabNames;
    std::vector<CItemData*> m_apclItems;
    bool m_bBreakable = false;
    bool m_bBuildXSL = true;
};
