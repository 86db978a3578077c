#pragma once

class CDataAccess;
class IGaugeControl;

/// Writes the records of a data access as an XML document.
class CImportExportXML {
public:
    CImportExportXML();

    /// Neither is held, and the gauge may be null.
    void SetDataAccess(CDataAccess* pclAccess);
    void SetGauge(IGaugeControl* piGauge);
    void xSetXMLFile(const char* pszPath);
    /// A null or empty list is every item.
    void xSetItemList(const char* pszItems);
    void SetBreakable(bool bBreakable);
    void SetBuildXSL(bool bBuild);

    void xVExportXML();
    /// The current record, in a text for the caller to `free`.
    void xVEnregistrementVersXML(char** ppszXML);
};
