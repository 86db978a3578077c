// The import of a delimited text file into a data access.
#include "tables/ImportExportText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "access/DataAccess.h"
#include "analysis/TableDesc.h"
#include "base/CodePages.h"
#include "base/GaugeControl.h"
#include "base/Scope.h"
#include "base/TextDetection.h"
#include "base/XMalloc.h"
#include "context/Context.h"
#include "host/VXTransaction.h"
#include "items/ItemData.h"
#include "items/Record.h"
#include "storage/Options.h"
#include "storage/VXError.h"
#include "storage/VXUtil.h"
#include "tables/Table.h"
#include "values/Any.h"
#include "values/TypeCodes.h"

namespace {

// Divides the text given to xSetSeparator into its parts: column separator, string delimiter, line
// separator and decimal sign.
constexpr char cPartDivider = 127;
constexpr char szDefaultColumnSeparator[] = ",";
constexpr char szDefaultLineSeparator[] = "\r\n";
// Size of the first read, made while the buffer is still empty.
constexpr size_t nFirstRead = 1024;
/// The reads after the first line take at least this much, so that short lines need no system call each.
constexpr size_t nReadSize = 64 * 1024;
// The gauge moves in this many whole steps over the import and, in reindex mode, the indexing that
// follows.
constexpr unsigned nGaugeMax = 30;
constexpr uint32_t dwRecordCloneAll = 7;
/// Where the error of a trigger that stops the import is raised.
constexpr uint32_t TriggerStopSite = 12;

bool bBlank(char c) {
    return c == ' ' || c == '\t';
}

/// The memo kind that a binary memo's second column names.
CMemoE::eUSERMEMOTYPE eMemoKind(const char* pszKind) {
    // Case does not matter, and a kind that is empty or unknown falls through to Binary.
    if (STR_nCompare(pszKind, "IMG", strmode::IgnoreCase) == 0) return CMemoE::eUSERMEMOTYPE::Image;
    if (STR_nCompare(pszKind, "WAV", strmode::IgnoreCase) == 0) return CMemoE::eUSERMEMOTYPE::Sound;
    if (STR_nCompare(pszKind, "OLE", strmode::IgnoreCase) == 0) return CMemoE::eUSERMEMOTYPE::Ole;
    return CMemoE::eUSERMEMOTYPE::Binary;
}

/// A text of the file as a value of the language: UTF-8 goes straight to wide characters for a Unicode item; any
/// other UTF-8 to code page 1252; the rest stays as it is.
void PutTextValue(CAny& clValue, const char* pszText, bool bUnicodeItem) {
    const size_t nLength = std::strlen(pszText);
    if (!bIsTextUTF8(pszText, nLength)) return clValue.SetText(pszText);
    if (bUnicodeItem) {
        // The length -1 makes the count include the terminator. At least one zeroed character is
        // allocated, so that a conversion that yields nothing still leaves a terminated empty
        // text.
        const int nWide = MultiByteToWideCharLossy(codepage::Utf8, pszText, -1, nullptr, 0);
        std::vector<wchar_t> awcText(static_cast<size_t>(std::max(nWide, 1)), L'\0');
        MultiByteToWideCharLossy(codepage::Utf8, pszText, -1, awcText.data(), nWide);
        clValue.Set(type::WideText, awcText.data());
        return;
    }
    const CHeapPtr<char> pszAnsi(VXMISC_xpszUTF8_TO_ANSI(pszText, static_cast<int32_t>(nLength)));
    clValue.SetText(pszAnsi.get());
}

/// The same; throws the memory exception when the value found no room for the text, which it would otherwise hold
/// as an empty one.
void xSetTextValue(CAny& clValue, const char* pszText, bool bUnicodeItem) {
    PutTextValue(clValue, pszText, bUnicodeItem);
    // An empty source text is legitimately empty and passes.
    if (*pszText && clValue.svGetUtilData().empty()) throw CXExceptionMemory();
}

}  // namespace

// Only the separators and the item list get their defaults; the file and the data access must be
// set before an import.
CImportExportText::CImportExportText() {
    xSetSeparator(nullptr);
    xSetItemList(nullptr);
}

CImportExportText::CImportExportText(const char* pszFile, CDataAccess* pclAccess, const char* pszItems,
                                     const char* pszSeparators) {
    xSetSeparator(pszSeparators);
    xSetItemList(pszItems);
    xSetTextFile(pszFile);
    SetDataAccess(pclAccess);
}

CImportExportText::~CImportExportText() = default;

void CImportExportText::SetDataAccess(CDataAccess* pclAccess) {
    m_pclAccess = CRef<CDataAccess>::Share(pclAccess);
}

void CImportExportText::xSetDefaultRecord(const CRecord* pclRecord) {
    // The clone keeps later changes to the caller's record out of the import. Null removes the
    // default, and __xRAZItem then resets items through the data access.
    m_pclDefaultRecord = pclRecord ? CRef<CRecord>::Share(pclRecord->vxpclGetClone(dwRecordCloneAll)) : nullptr;
}

void CImportExportText::xSetSeparator(const char* pszSeparators) {
    // The defaults come back first, so that a text with fewer parts never keeps values from an
    // earlier call. With D for the divider, `;D'D` followed by a line feed and `D,` gives the
    // column separator `;`, the delimiter `'`, the line feed as line separator and the decimal
    // sign `,`.
    m_sColumnSeparator = szDefaultColumnSeparator;
    m_sLineSeparator = szDefaultLineSeparator;
    m_cDelimiter = '"';
    m_cDecimal = '.';
    if (!pszSeparators || !*pszSeparators) return;

    const char* p = pszSeparators;
    const auto SkipDividers = [&] {
        while (*p == cPartDivider) ++p;
    };
    const auto TakePart = [&](CTString& sPart) {
        const char* pszEnd = std::strchr(p, cPartDivider);
        const size_t nLength = pszEnd ? static_cast<size_t>(pszEnd - p) : std::strlen(p);
        // A part without characters keeps the default, so neither separator can become empty; the
        // searches in __xdwExtractLine count on that.
        if (nLength) sPart.Set(std::string_view(p, nLength));
        p += nLength;
    };

    SkipDividers();
    TakePart(m_sColumnSeparator);
    if (!*p) return;
    // One divider; a second one at once is the empty part of a file without string delimiter.
    ++p;
    // With D for the divider, `;DD` and a line feed mean: column separator `;`, no delimiter, and
    // the line feed as line separator.
    if (*p == cPartDivider) {
        m_cDelimiter = 0;
        ++p;
    } else if (*p) {
        // Only the first character of the part counts; the rest is skipped. If the text ends right
        // after the divider, the default delimiter stays.
        m_cDelimiter = *p;
        while (*p && *p != cPartDivider) ++p;
    }
    SkipDividers();
    if (!*p) return;
    TakePart(m_sLineSeparator);
    SkipDividers();
    // Only one character is taken; whatever follows is ignored.
    if (*p) m_cDecimal = *p;
}

void CImportExportText::__xCheckSeparators() const {
    // Equal separators would leave no column boundary within a line, since the line is cut at the
    // same text first.
    if (m_sColumnSeparator.svGet() == m_sLineSeparator.svGet())
        xThrowError(family::ImportExport, 8, err::ImportSeparatorsEqual);
    // Without a delimiter in use there is nothing left that could clash.
    if (!m_bUseStringDelimiter || !m_cDelimiter) return;
    const std::string_view svDelimiter(&m_cDelimiter, 1);
    if (svDelimiter == m_sLineSeparator.svGet())
        xThrowError(family::ImportExport, 9, err::ImportDelimiterIsLineSeparator);
    if (svDelimiter == m_sColumnSeparator.svGet())
        xThrowError(family::ImportExport, 10, err::ImportDelimiterIsColumnSeparator);
}

void CImportExportText::__xExtractNames() {
    // Frees the names of an earlier run before the list is filled again.
    CItemNameExtractor::FreeItemNameList(&m_tabNames);
    CItemNameExtractor().xExtraction(m_pclAccess.get(), m_sItems.pszGet(), &m_tabNames, true, true);
}

// Makes the checks that an import makes before its first line: the separators, the item names, and
// whether the file can be opened for reading. No line is read and no record is touched.
void CImportExportText::xCheckImport() {
    __xCheckSeparators();
    __xExtractNames();
    const ScopeExit clFree([this] { CItemNameExtractor::FreeItemNameList(&m_tabNames); });
    CDiskFile clFile;
    clFile.xOpen(m_sFile.pszGetOrEmpty(), eACCESS::Read, eSHARE::NoLock);
}

void CImportExportText::xExport() {
    __xCheckSeparators();
    __xExtractNames();
    CItemNameExtractor::FreeItemNameList(&m_tabNames);
}

void CImportExportText::xImport() {
    __xCheckSeparators();
    __xExtractNames();
    // Runs on an exception too. Swapping with an empty vector gives the memory back, which clear()
    // would keep; the buffer may have grown to the size of the longest line.
    const ScopeExit clFree([this] {
        CItemNameExtractor::FreeItemNameList(&m_tabNames);
        std::vector<char>().swap(m_abyBuffer);
        m_clFile.Close();
    });
    __xImportTextFile();
}

// Returns the length with its separator, so that an empty line is not zero; zero means the end of
// the file. With CR LF, a file `ab`, CR LF, `cd` gives 4 and `ab`, then 2 and `cd`, then 0. The
// unread bytes lie between m_nStart and m_nEnd. m_pszLine points into the buffer and is valid only
// until the next call, which may move or reallocate it.
uint32_t CImportExportText::__xdwExtractLine() {
    const std::string_view svSeparator = m_sLineSeparator.svGet();
    // Saves searching the same bytes again after a read. If 1024 bytes end with the CR of a CR LF,
    // the search resumes at 1024 - 2 + 1 = 1023, on that CR, and finds the pair once the LF has
    // arrived.
    size_t nSearched = m_nStart;
    for (;;) {
        const char* pszData = m_abyBuffer.data();
        if (m_nEnd - nSearched >= svSeparator.size()) {
            // A search by length, because a zero byte in the file would stop one made for
            // terminated strings.
            const void* pFound =
                memmem(pszData + nSearched, m_nEnd - nSearched, svSeparator.data(), svSeparator.size());
            if (pFound) {
                const size_t nAt = static_cast<size_t>(static_cast<const char*>(pFound) - pszData);
                m_pszLine = m_abyBuffer.data() + m_nStart;
                // Ends the line on the first byte of its separator, which is no longer needed.
                m_abyBuffer[nAt] = '\0';
                const size_t nLength = nAt + svSeparator.size() - m_nStart;
                m_nStart = nAt + svSeparator.size();
                ++m_llLineNumber;
                return static_cast<uint32_t>(nLength);
            }
            // The separator may begin in the last bytes searched.
            nSearched = m_nEnd - svSeparator.size() + 1;
        }
        // Reached only when no separator is left in the buffer.
        if (m_bEndOfFile) {
            if (m_nEnd == m_nStart) return 0;
            // The last line, without its separator: a terminator follows it, for which room was kept.
            m_pszLine = m_abyBuffer.data() + m_nStart;
            m_abyBuffer[m_nEnd] = '\0';
            const size_t nLength = m_nEnd - m_nStart;
            m_nStart = m_nEnd;
            ++m_llLineNumber;
            return static_cast<uint32_t>(nLength);
        }

        // Moves what is left of the buffer to its start, and makes room for a read and a terminator.
        if (m_nStart) {
            // The two ranges may overlap. `nSearched` is an offset into the buffer and has to
            // shift with the data.
            std::memmove(m_abyBuffer.data(), m_abyBuffer.data() + m_nStart, m_nEnd - m_nStart);
            nSearched -= m_nStart;
            m_nEnd -= m_nStart;
            m_nStart = 0;
        }
        // A line longer than the buffer at least doubles what is held: with 200 KB of an
        // unfinished line, the next read asks for 200 KB. This keeps the number of moves and
        // searches low for very long lines.
        const size_t nRead = m_abyBuffer.empty() ? nFirstRead : std::max(nReadSize, m_nEnd);
        // The extra byte is the room for the terminator that the last line needs when the file
        // does not end with a separator.
        if (m_abyBuffer.size() < m_nEnd + nRead + 1) m_abyBuffer.resize(m_nEnd + nRead + 1);
        uint32_t nGot = 0;
        m_clFile.xRead(m_abyBuffer.data() + m_nEnd, static_cast<uint32_t>(nRead), &nGot);
        m_nEnd += nGot;
        // Only a read that yields nothing marks the end; a short one is followed by another.
        if (nGot == 0) m_bEndOfFile = true;
    }
}

// Either throws, with the file, line and position, or returns false when invalid lines are to be
// ignored. That false, with `bDefaulted` unset, makes __xbSetItems give up the line. The cursor
// serves only to give the position.
template <class... Args>
bool CImportExportText::__xbRefuseLine(uint32_t nSite, uint32_t nCode, const char* pszCursor, const Args&... args) {
    if (m_bIgnoreInvalidLineStructure) return false;
    xThrowErrorList(family::ImportExport, nSite, nCode,
                    MakeMessageArgs(m_sFile.pszGetOrEmpty(), m_llLineNumber,
                                    static_cast<int32_t>(__nPosition(pszCursor)), args...));
}

// Has three outcomes: true with the text of the column; false with `bDefaulted`, where the item
// has been reset; and false alone, where the line is refused. Texts are cut in place by writing
// terminators into the line, so they live no longer than m_pszLine. The cursor moves behind the
// separator for the next call.
bool CImportExportText::__xbExtractNextColumn(char*& pszCursor, stColumn& stOut, CItemData* pclItem, bool bDelimited) {
    stOut = {};
    const auto Defaulted = [&] {
        __xRAZItem(pclItem);
        stOut.bDefaulted = true;
        return false;
    };
    // The previous column was the last one of the line, so this item has none.
    if (m_bLineEnded) {
        if (m_bIgnoreEmptyItem) return Defaulted();
        return __xbRefuseLine(1, err::ImportTooFewColumns, pszCursor, pclItem->pszGetName());
    }
    const std::string_view svSeparator = m_sColumnSeparator.svGet();
    // A separator was the last thing on the line, so one empty column follows it. `a,` thus has
    // two columns, the second empty, whereas `a` sets m_bLineEnded at once and has only one.
    if (!*pszCursor) {
        m_bLineEnded = true;
        stOut.pszText = pszCursor;
        return true;
    }

    const bool bConvertOem =
        m_bOEM2ANSI && (pclItem->eGetType() == eITEMTYPE::Text || pclItem->eGetType() == eITEMTYPE::TextMemo ||
                        pclItem->eGetType() == eITEMTYPE::Char);
    // Without delimiters the column is everything up to the next separator, blanks included, or up
    // to the end of the line.
    if (!bDelimited || !m_bUseStringDelimiter || !m_cDelimiter) {
        char* pszEnd = std::strstr(pszCursor, m_sColumnSeparator.pszGet());
        stOut.pszText = pszCursor;
        if (pszEnd) {
            *pszEnd = '\0';
            pszCursor = pszEnd + svSeparator.size();
        } else {
            pszEnd = pszCursor + std::strlen(pszCursor);
            pszCursor = pszEnd;
            m_bLineEnded = true;
        }
        stOut.nLength = static_cast<uint32_t>(pszEnd - stOut.pszText);
    } else {
        const char szDelimiter[2] = {m_cDelimiter, '\0'};
        char* p = pszCursor;
        // Looks for the opening delimiter; only blanks may stand before it.
        while (*p && *p != m_cDelimiter) {
            if (std::string_view(p).starts_with(svSeparator)) {
                if (p == pszCursor || bBlank(*pszCursor)) {
                    // The column ended before a delimiter came, as the second one in `1,,"b"`. It
                    // is either defaulted, with the cursor set behind its separator, or refused.
                    const bool bOnlyBlanks = std::all_of(pszCursor, p, bBlank);
                    if (bOnlyBlanks && m_bIgnoreEmptyItem) {
                        pszCursor = p + svSeparator.size();
                        return Defaulted();
                    }
                    if (bOnlyBlanks) return __xbRefuseLine(2, err::ImportEmptyTextColumn, p, szDelimiter);
                }
            }
            if (!bBlank(*p)) {
                // A separator made of blanks stands before the delimiter.
                if (std::string_view(pszCursor, static_cast<size_t>(p - pszCursor)).find(svSeparator) !=
                    std::string_view::npos)
                    return __xbRefuseLine(4, err::ImportEmptyTextColumn, p, szDelimiter);
                return __xbRefuseLine(3, err::ImportTextBeforeDelimiter, p, szDelimiter);
            }
            ++p;
        }
        // The rest of the line is blank. When empty items are ignored, ending the line here makes
        // the items after this one take their defaults as well.
        if (!*p) {
            if (m_bIgnoreEmptyItem) {
                pszCursor = p;
                m_bLineEnded = true;
                return Defaulted();
            }
            return __xbRefuseLine(5, err::ImportNoOpeningDelimiter, p, szDelimiter);
        }
        char* pszValue = p + 1;
        // The value stops at the very next delimiter; a doubled one is no escape. A column
        // separator inside is kept, so `"a,b"` is one value, but a line separator is not, because
        // the line was cut before its columns are looked at.
        char* pszClose = std::strchr(pszValue, m_cDelimiter);
        if (!pszClose) return __xbRefuseLine(6, err::ImportNoClosingDelimiter, pszValue, szDelimiter);
        *pszClose = '\0';
        stOut.pszText = pszValue;
        stOut.nLength = static_cast<uint32_t>(pszClose - pszValue);
        // Searches from behind the closing delimiter, so that separators within the value are not
        // seen.
        char* pszNext = std::strstr(pszClose + 1, m_sColumnSeparator.pszGet());
        if (!pszNext) {
            pszCursor = pszClose + 1 + std::strlen(pszClose + 1);
            m_bLineEnded = true;
        } else {
            if (!bConvertOem)
                for (char* q = pszClose + 1; q < pszNext; ++q)
                    if (!bBlank(*q)) return __xbRefuseLine(7, err::ImportTextAfterDelimiter, q);
            pszCursor = pszNext + svSeparator.size();
        }
    }
    // Comes last, so that separators and delimiters are matched on the bytes of the file, and only
    // the value is converted.
    if (bConvertOem) VXMISC_ConvertOem2Ansi(stOut.pszText, stOut.nLength);
    return true;
}

void CImportExportText::__xRAZItem(CItemData* pclItem) {
    // A record given to xSetDefaultRecord takes precedence over the reset by the data access.
    if (m_pclDefaultRecord)
        pclItem->vxRAZ(m_pclDefaultRecord.get(), nullptr, false);
    else
        m_pclAccess->xVRAZ(pclItem->pszGetName(), 0, nullptr);
}

// Columns are matched to items by position, in the order of the name list. False means that the
// line was refused midway: items before that point already hold its values, and the caller must
// not write the record.
bool CImportExportText::__xbSetItems() {
    char* pszCursor = m_pszLine;
    for (CItemData* pclItem : m_apclItems) {
        // A composed item takes no column of the file.
        if (pclItem->bComposed_()) continue;
        const eITEMTYPE eType = pclItem->eGetType();
        stColumn stValue;
        if (eType == eITEMTYPE::TextMemo || eType == eITEMTYPE::UnicodeMemo) {
            if (!__xbExtractNextColumn(pszCursor, stValue, pclItem, true) && !stValue.bDefaulted) return false;
            CAny clValue;
            xSetTextValue(clValue, stValue.pszText ? stValue.pszText : "", eType == eITEMTYPE::UnicodeMemo);
            pclItem->vxSetValue(nullptr, &clValue, 0);
        } else if (eType == eITEMTYPE::BinaryMemo) {
            if (!__xbExtractNextColumn(pszCursor, stValue, pclItem, true) && !stValue.bDefaulted) return false;
            // An empty file name attaches nothing, and the item then uses up this single column.
            if (!stValue.pszText || !*stValue.pszText) {
                pclItem->vxVAttacheMemo(nullptr, CMemoE::eUSERMEMOTYPE::Binary, 0, nullptr, 0);
                continue;
            }
            // The memo's texts are passed on as single-byte strings, so UTF-8 is converted; a
            // column without text becomes an empty string.
            const auto Plain = [](const stColumn& st) {
                const char* psz = st.pszText ? st.pszText : "";
                return bIsTextUTF8(psz, std::strlen(psz))
                           ? CTString(CHeapPtr<char>(VXMISC_xpszUTF8_TO_ANSI(psz, -1)).get())
                           : CTString(psz);
            };
            const CTString sFile = Plain(stValue);
            // A memo with a file name takes two more columns, its kind and its information:
            // `"a.jpg","IMG","x"` attaches a.jpg as an image with the information x.
            stColumn stKind, stInfo;
            if (!__xbExtractNextColumn(pszCursor, stKind, pclItem, true) && !stKind.bDefaulted) return false;
            if (!__xbExtractNextColumn(pszCursor, stInfo, pclItem, true) && !stInfo.bDefaulted) return false;
            const CTString sKind = Plain(stKind), sInfo = Plain(stInfo);
            pclItem->vxVAttacheMemo(sFile.pszGet(), eMemoKind(sKind.pszGet()), 0, sInfo.pszGet(), 0);
        } else {
            // Of the types handled in this branch, only Text is read between delimiters.
            if (!__xbExtractNextColumn(pszCursor, stValue, pclItem, eType == eITEMTYPE::Text)) {
                // The item already has its default, which setting a value would overwrite.
                if (stValue.bDefaulted) continue;
                return false;
            }
            // Turns the file's decimal sign into a point before the text is parsed: with `,` as
            // the sign, `3,14` becomes `3.14`. Only the first occurrence is changed.
            if (eType == eITEMTYPE::R4 || eType == eITEMTYPE::R8 || eType == eITEMTYPE::Currency)
                if (char* pszDecimal = std::strchr(stValue.pszText, m_cDecimal)) *pszDecimal = '.';
            if ((eType == eITEMTYPE::UnicodeText || eType == eITEMTYPE::Text || eType == eITEMTYPE::Char) &&
                bIsTextUTF8(stValue.pszText, stValue.nLength)) {
                CAny clValue;
                xSetTextValue(clValue, stValue.pszText, eType == eITEMTYPE::UnicodeText);
                pclItem->vxSetValue(nullptr, &clValue, 0);
            } else {
                // Numbers and the other types, as well as texts that are not UTF-8, are handed
                // over as the file has them.
                pclItem->xSetValueFromString(stValue.pszText, 0);
            }
        }
    }
    return true;
}

void CImportExportText::__xImportTextFile() {
    // The names do not change during the run: each is looked up once, not on every line.
    m_apclItems.clear();
    for (const char* pszName : m_tabNames) m_apclItems.push_back(m_pclAccess->pclGetItemData(pszName));
    m_clFile.xOpen(m_sFile.pszGetOrEmpty(), eACCESS::Read, eSHARE::NoLock);
    // An earlier run must leave nothing behind; the empty buffer also makes the first read the
    // short one.
    m_abyBuffer.clear();
    m_nStart = m_nEnd = 0;
    m_bEndOfFile = false;
    m_llLineNumber = 0;

    // The number of the next record to write, used in reindex mode only: with 100 records counted,
    // the first line goes to 101.
    int64_t llNext = m_pclAccess->xllVNbEnr(countstate::All, 0) + 1;
    const double dSize = static_cast<double>(m_clFile.xoGetSize());
    // Reindex mode keeps part of the gauge for the indexing. A file of 3000 bytes counts as 3000 +
    // 1200 = 4200, so that reading it all reaches floor(3000 / 4200 * 30) = 21 of 30 steps.
    const double dTotal = m_bReindexMode ? dSize + dSize * 12 / 30 : dSize;
    if (m_piGauge) {
        m_piGauge->SetMin(0);
        m_piGauge->SetMax(nGaugeMax);
        m_piGauge->Move(0);
    }

    CContext* pclContext = m_pclAccess->pclGetContext();
    const uint32_t dwWrite = m_bIdAuto ? opt::SetAutoId : 0;
    // Set by the write itself, so that a run that wrote no record is not followed by a reindexing.
    bool bWritten = false;
    const auto Reindex = [&] {
        if (m_bReindexMode && bWritten) m_pclAccess->xVReindexe(reindex::Normal | reindex::FullText, m_piGauge, 80);
    };
    try {
        uint32_t nLength = __xdwExtractLine();
        double dRead = nLength;
        // A file that is already at its end has no heading line to skip. The skipped length still
        // counts for the gauge.
        if (m_bSkipFirstLine && nLength) {
            nLength = __xdwExtractLine();
            dRead += nLength;
        }
        unsigned nPosition = 0;
        // An empty line has the length of its separator and so does not stop the loop.
        while (nLength) {
            m_bLineEnded = false;
            // An ignored line is not written, and the reading goes on with the next.
            if (__xbSetItems()) {
                if (m_bReindexMode) {
                    // The record is written at a number of its own, and the indexes are brought up
                    // to date after the loop. `llNext` advances only after a successful write
                    // inside the action, so that an action not run leaves no gap in the numbers.
                    pclContext->xRunWithTriggers(
                        *m_pclAccess, vxfunction::Write,
                        [&] {
                            m_pclAccess->xVEcrit(llNext, dwWrite);
                            ++llNext;
                            bWritten = true;
                        },
                        family::ImportExport, TriggerStopSite);
                } else {
                    pclContext->xRunWithTriggers(
                        *m_pclAccess, vxfunction::Add,
                        [&] {
                            m_pclAccess->xVAjoute(dwWrite);
                            bWritten = true;
                        },
                        family::ImportExport, TriggerStopSite);
                }
            }
            // An empty file would make the total zero. The gauge is moved only when a whole step
            // is reached, not on each line.
            if (m_piGauge && dTotal > 0) {
                const auto nNow = static_cast<unsigned>(std::floor(dRead / dTotal * nGaugeMax));
                if (nNow != nPosition) m_piGauge->Move(nPosition = nNow);
            }
            // Only now may the buffer change, since the texts of the previous line were in it.
            nLength = __xdwExtractLine();
            dRead += nLength;
        }
    } catch (...) {
        // The records already written must be found by their keys; the first error is the one reported.
        try {
            // A failure of the indexing is dropped here, so that the rethrow below reports what
            // stopped the import.
            Reindex();
        } catch (...) {
        }
        throw;
    }
    // After a complete import, a failure of the indexing does reach the caller.
    Reindex();
}
