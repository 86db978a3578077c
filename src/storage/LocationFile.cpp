/*
 * Reads and edits a text file that holds one location per line, in fields that tabs end. The
 * constructor locks the file and loads all of it into m_sContent, and each edit writes to the file
 * first and then repeats the change in m_sContent, so that offsets in the one fit the other. One
 * mutex serves all paths, so a thread that has a CLocationFile alive must not make a second one or
 * call xastRead.
 */
#include "storage/LocationFile.h"

#include <cerrno>

#include "base/StringFunctions.h"
#include "storage/VXError.h"

namespace {

constexpr std::string_view svEndOfLine = "\r\n";
constexpr std::string_view svLocal = "L";
constexpr std::string_view svServer = "S";
// Written over a line's first byte: "L" becomes "#", which FromLine takes for no entry, and no
// other line moves.
constexpr char cRemoved = '#';
constexpr size_t nLocalFields = 4;
constexpr size_t nServerFields = 7;
// 67,108,864 bytes, which also fits the 32-bit length that xRead gets.
constexpr int64_t oLargestFile = 64 << 20;

std::mutex gclLocationFilesLock;

void AppendField(std::string& sLine, std::string_view svField) {
    constexpr char szDigits[] = "0123456789ABCDEF";
    sLine += '\t';
    for (const char c : svField) {
        // The percent sign is coded too, as %25. Otherwise a path that holds "%41" would come back
        // with an "A" in its place.
        if (bUnprintable(c) || c == '%')
            sLine += {'%', szDigits[c >> 4], szDigits[c & 15]};
        else
            sLine += c;
    }
}

std::string sDecodeField(std::string_view svField) {
    const auto bIsHex = [&](size_t i) {
        return i < svField.size() && nDigitValue(svField[i]) >= 0 && nDigitValue(svField[i]) < 16;
    };
    std::string sField;
    for (size_t i = 0; i < svField.size(); ++i) {
        // A percent sign without two hexadecimal digits behind it stays as it is, so "5%" is read
        // as "5%".
        if (svField[i] == '%' && bIsHex(i + 1) && bIsHex(i + 2)) {
            sField += static_cast<char>(nDigitValue(svField[i + 1]) * 16 + nDigitValue(svField[i + 2]));
            i += 2;
        } else {
            sField += svField[i];
        }
    }
    return sField;
}

/// The pieces that a terminator ends. What follows the last is dropped: a write was cut short there.
std::vector<std::string_view> asvSplit(std::string_view svText, std::string_view svTerminator) {
    // The pieces point into svText and are good only as long as its characters stay where they
    // are. "a\tb\tc" gives "a" and "b".
    std::vector<std::string_view> asvPieces;
    for (size_t nEnd; (nEnd = svText.find(svTerminator)) != std::string_view::npos;) {
        asvPieces.push_back(svText.substr(0, nEnd));
        svText.remove_prefix(nEnd + svTerminator.size());
    }
    return asvPieces;
}

}  // namespace

std::string stLocation::sToLine() const {
    std::string sLine(bOnServer ? svServer : svLocal);
    for (const std::string* psField : {&sTableGUID, &sLogicalName, &sPath}) AppendField(sLine, *psField);
    if (bOnServer)
        for (const std::string* psField : {&sServerName, &sServerIP, &sDataBase}) AppendField(sLine, *psField);
    // The last field needs its own tab, because asvSplit drops what no terminator ends.
    return sLine + '\t';
}

std::optional<stLocation> stLocation::FromLine(std::string_view svLine) {
    const std::vector<std::string_view> asvFields = asvSplit(svLine, "\t");
    // The letter and the number of fields must both fit. Text after the last tab does not count as
    // a field and is ignored.
    const bool bServer = asvFields.size() == nServerFields && asvFields[0] == svServer;
    if (!bServer && !(asvFields.size() == nLocalFields && asvFields[0] == svLocal)) return std::nullopt;
    // A local entry has fields 0 to 3, so the three server fields come out empty.
    const auto sField = [&](size_t i) { return i < asvFields.size() ? sDecodeField(asvFields[i]) : ""; };
    return stLocation{sField(1), sField(2), sField(3), bServer, sField(4), sField(5), sField(6)};
}

CLocationFile::CLocationFile(const std::string& sPath, eACCESS eAccess, eCREATE eCreate)
    : m_clThreadLock(gclLocationFilesLock) {
    xOpen(sPath.c_str(), eAccess, eSHARE::NoLock, eCreate);
    // Locked before the size is asked, so that the size and the bytes read belong to one state of
    // the file.
    xLockFileEx(true, eAccess != eACCESS::Read);
    const int64_t oSize = xoGetSize();
    // Checked before the memory is reserved. The throw also gives the mutex back, as
    // m_clThreadLock is already built.
    if (oSize > oLargestFile) xThrowError(family::Registries, 2, err::FileAccessFailed, sPath.c_str());
    m_sContent.resize(static_cast<size_t>(oSize));
    if (oSize > 0) xRead(0, m_sContent.data(), static_cast<uint32_t>(oSize));
}

std::vector<stLocation> CLocationFile::xastRead(const std::string& sPath) {
    if (sPath.empty() || !bIsAFile(sPath.c_str())) return {};
    return CLocationFile(sPath, eACCESS::Read).astGetEntries();
}

std::string CLocationFile::sGetState(const std::string& sPath) {
    struct stat stStatus;
    if (!bGetFileStatus(sPath.c_str(), &stStatus)) return {};
    // Device and inode show that another file took the path, size and time that the same one
    // changed. The 40 raw bytes are for comparison only and may contain zeros.
    const int64_t allState[] = {static_cast<int64_t>(stStatus.st_dev), static_cast<int64_t>(stStatus.st_ino),
                                stStatus.st_size, stStatus.st_mtim.tv_sec, stStatus.st_mtim.tv_nsec};
    return {reinterpret_cast<const char*>(allState), sizeof allState};
}

std::vector<std::string_view> CLocationFile::__asvGetLines() const {
    return asvSplit(m_sContent, svEndOfLine);
}

std::vector<stLocation> CLocationFile::astGetEntries() const {
    std::vector<stLocation> astEntries;
    for (const std::string_view svLine : __asvGetLines())
        if (std::optional<stLocation> stEntry = stLocation::FromLine(svLine)) astEntries.push_back(std::move(*stEntry));
    return astEntries;
}

void CLocationFile::xAppend(const stLocation& stEntry) {
    // After a line that was cut short, the new entry first gets an end of line, or it would run
    // into that line.
    const bool bAtLineStart = m_sContent.empty() || m_sContent.ends_with(svEndOfLine);
    const std::string sText =
        std::string(bAtLineStart ? "" : svEndOfLine).append(stEntry.sToLine()).append(svEndOfLine);
    xWrite(static_cast<int64_t>(m_sContent.size()), sText.data(), static_cast<uint32_t>(sText.size()));
    m_sContent += sText;
}

void CLocationFile::xRemove(const stLocation& stEntry) {
    // Entries are compared in the form sToLine gives them, so a line that spells "A" as "%41"
    // still matches. Each duplicate is removed.
    const std::string sRemoved = stEntry.sToLine();
    bool bChanged = false;
    for (const std::string_view svLine : __asvGetLines()) {
        const std::optional<stLocation> stFound = stLocation::FromLine(svLine);
        if (!stFound || stFound->sToLine() != sRemoved) continue;
        // svLine points into m_sContent, so the difference is the offset in the file. Overwriting
        // one byte moves nothing, and the remaining views stay good.
        const std::ptrdiff_t nOffset = svLine.data() - m_sContent.data();
        xWrite(nOffset, &cRemoved, 1);
        m_sContent[static_cast<size_t>(nOffset)] = cRemoved;
        bChanged = true;
    }
    if (!bChanged) return;
    // The end of line below makes an entry of a last line that a write cut short after its last field. When that is
    // the entry removed, it goes too.
    if (!m_sContent.ends_with(svEndOfLine)) {
        const size_t nEnd = m_sContent.rfind(svEndOfLine);
        // With the last end of line at 18, the unfinished line starts at 20. Without one it starts
        // at 0.
        const size_t oLast = nEnd == std::string::npos ? 0 : nEnd + svEndOfLine.size();
        const std::optional<stLocation> stLast = stLocation::FromLine(std::string_view(m_sContent).substr(oLast));
        if (stLast && stLast->sToLine() == sRemoved) {
            xWrite(static_cast<int64_t>(oLast), &cRemoved, 1);
            m_sContent[oLast] = cRemoved;
        }
    }
    // The file's time moves by ticks of the system's clock: only a new size is sure to show in its state.
    xWrite(static_cast<int64_t>(m_sContent.size()), svEndOfLine.data(), svEndOfLine.size());
    // Behind a finished line this makes a blank one, which has no fields and so is no entry.
    m_sContent += svEndOfLine;
}

void CLocationFile::xRewrite(const std::vector<stLocation>& astEntries) {
    std::string sContent;
    for (const stLocation& stEntry : astEntries) sContent.append(stEntry.sToLine()).append(svEndOfLine);
    // Equal content is not written, so the file's state stays the same for those who compare it.
    if (sContent == m_sContent) return;
    if (!sContent.empty()) xWrite(0, sContent.data(), static_cast<uint32_t>(sContent.size()));
    // Cuts off the old tail: when 300 bytes become 120, the write replaced only the first 120.
    xSetSize(static_cast<int64_t>(sContent.size()));
    m_sContent = std::move(sContent);
}
