#pragma once

#include <cstdint>
#include <vector>

#include "base/DiskFile.h"
#include "base/OptionalText.h"
#include "base/Ref.h"
#include "base/TString.h"
#include "items/ItemNameExtractor.h"

class CDataAccess;
class CItemData;
class CRecord;
class IGaugeControl;

/// Reads a delimited text file into a data access, one record for each line.
class CImportExportText {
public:
    CImportExportText();
    /// Holds a reference on the access. An empty list is every item.
    CImportExportText(const char* pszFile, CDataAccess* pclAccess, const char* pszItems, const char* pszSeparators);
    CImportExportText(const CImportExportText&) = delete;
    CImportExportText& operator=(const CImportExportText&) = delete;
    ~CImportExportText();

    void xSetTextFile(const char* pszFile) { m_sFile = COptionalText(pszFile); }
    void xSetItemList(const char* pszItems) { m_sItems = COptionalText(pszItems && *pszItems ? pszItems : "*"); }
    void SetDataAccess(CDataAccess* pclAccess);
    /// The defaults first; then the parts of the text, divided by the character 127: the column separator, the string
    /// delimiter (none when its part is empty), the line separator and the decimal separator.
    void xSetSeparator(const char* pszSeparators);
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
    /// Makes the checks of an import, and writes nothing.
    void xExport();

private:
    /// Where a column's text lies in the current line.
    struct stColumn {
        char* pszText = nullptr;
        uint32_t nLength = 0;
        bool bDefaulted = false;
    };

    void __xCheckSeparators() const;
    void __xExtractNames();
    void __xImportTextFile();
    /// The next line, terminated in place of its separator; 0 at the end of the file. Counts the separator.
    uint32_t __xdwExtractLine();
    bool __xbExtractNextColumn(char*& pszCursor, stColumn& stOut, CItemData* pclItem, bool bDelimited);
    bool __xbSetItems();
    void __xRAZItem(CItemData* pclItem);
    /// False when the column could not be taken; the error when the line structure is not ignored.
    template <class... Args>
    bool __xbRefuseLine(uint32_t nSite, uint32_t nCode, const char* pszCursor, const Args&... args);
    uint32_t __nPosition(const char* pszCursor) const { return static_cast<uint32_t>(pszCursor - m_pszLine) + 1; }

    IGaugeControl* m_piGauge = nullptr;
    COptionalText m_sFile;
    CRef<CDataAccess> m_pclAccess;
    CRef<CRecord> m_pclDefaultRecord;
    CTString m_sColumnSeparator;
    CTString m_sLineSeparator;
    char m_cDelimiter = '"';
    char m_cDecimal = '.';
    COptionalText m_sItems;
    CItemNameList<> m_tabNames;
    std::vector<CItemData*> m_apclItems;  ///< the item of each name, in the same order
    bool m_bUseStringDelimiter = true;
    bool m_bReindexMode = false;
    bool m_bIdAuto = false;
    bool m_bIgnoreInvalidLineStructure = false;
    bool m_bIgnoreEmptyItem = false;
    bool m_bBreakable = false;
    bool m_bOEM2ANSI = false;
    bool m_bSkipFirstLine = false;

    // The reading of the text file: one buffer, which grows to hold the longest line.
    CDiskFile m_clFile;
    std::vector<char> m_abyBuffer;
    size_t m_nStart = 0;  ///< the first byte not yet given
    size_t m_nEnd = 0;    ///< past the last byte read
    bool m_bEndOfFile = false;
    char* m_pszLine = nullptr;
    bool m_bLineEnded = false;  ///< the current line has no more columns
    int64_t m_llLineNumber = 0;
};
