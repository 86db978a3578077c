#pragma once

class CDataAccess;
class CRecord;
class IGaugeControl;

/// Reads a delimited text file into a data access, one record for each line.
class CImportExportText {
public:
    /// Holds a reference on the access. An empty list is every item.
    CImportExportText(const char* pszFile, CDataAccess* pclAccess, const char* pszItems, const char* pszSeparators);
    CImportExportText(const CImportExportText&) = delete;
    CImportExportText& operator=(const CImportExportText&) = delete;
    ~CImportExportText();

    void SetGauge(IGaugeControl* piGauge) { m_piGauge = piGauge; }
    /// Keeps a clone, whose values fill the items that a line does not give.
    void xSetDefaultRecord(const CRecord* pclRecord);
    void UseStringDelimiter(bool bOn) { m_bUseStringDelimiter = bOn; }
    void SetReindexMode(bool bOn) { m_bReindexMode = bOn; }
    void SetIdAuto(bool bOn) { m_bIdAuto = bOn; }
    void SetIgnoreInvalidLineStructure(bool bOn) { m_bIgnoreInvalidLineStructure = bOn; }
    void SetIgnoreEmptyItem(bool bOn) { m_bIgnoreEmptyItem = bOn; }
    void SetBreakable(bool bOn) { m_bBreakable = bOn; }
    void SetOEM2ANSI(bool bOn) { m_bOEM2ANSI = bOn; }
    void SetSkipFirstLine(bool bOn) { m_bSkipFirstLine = bOn; }

    /// Throws what xImport would for the separators, the item list or the opening of the text file. Changes nothing.
    void xCheckImport();
    void xImport();

private:
    IGaugeControl* m_piGauge = nullptr;
    bool m_bUseStringDelimiter = true;
    bool m_bReindexMode = false;
    bool m_bIdAuto = false;
    bool m_bIgnoreInvalidLineStructure = false;
    bool m_bIgnoreEmptyItem = false;
    bool m_bBreakable = false;
    bool m_bOEM2ANSI = false;
    bool m_bSkipFirstLine = false;
};
