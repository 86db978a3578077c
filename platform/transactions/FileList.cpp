/*
 * Splits a program's list of file names once, in the constructor, and then answers from the stored
 * names whether a file is listed. A null list sets only the flag for every file and leaves the
 * names empty, so the flag has to be asked before the names.
 */
#include "FileList.h"

#include "base/StringFunctions.h"

namespace {

constexpr char cQuote = '\'';

bool bBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

CFileList::CFileList(const char* pszList) : m_bAll(pszList == nullptr) {
    if (!pszList) return;
    const std::string_view svList = pszList;
    std::size_t nAt = 0;
    while (nAt < svList.size()) {
        while (nAt < svList.size() && (bBlank(svList[nAt]) || svList[nAt] == ',')) ++nAt;
        if (nAt >= svList.size()) break;
        std::string sName;
        if (svList[nAt] == cQuote) {
            // A quote inside the name is written twice.
            for (++nAt; nAt < svList.size(); ++nAt) {
                // The test itself steps onto the second quote of a pair, which the next line keeps
                // as one; a lone quote ends the name. So 'a''b' gives a'b.
                if (svList[nAt] == cQuote && (nAt + 1 >= svList.size() || svList[++nAt] != cQuote)) break;
                sName += svList[nAt];
            }
            while (nAt < svList.size() && svList[nAt] != ',' && svList[nAt] != '\n') ++nAt;
        } else {
            const std::size_t nStart = nAt;
            while (nAt < svList.size() && svList[nAt] != ',' && svList[nAt] != '\n') ++nAt;
            std::size_t nEnd = nAt;
            while (nEnd > nStart && bBlank(svList[nEnd - 1])) --nEnd;
            sName.assign(svList.substr(nStart, nEnd - nStart));
        }
        // The star also stays among the names, but it is the flag that makes it match every file.
        if (sName == "*") m_bAll = true;
        if (!sName.empty()) m_asNames.push_back(std::move(sName));
    }
}

bool CFileList::bContains(const std::string& sName) const {
    if (m_bAll) return true;
    for (const std::string& sListed : m_asNames)
        if (STR_nCmpLogiqueAnsiFast(sListed.c_str(), sName.c_str()) == 0) return true;
    return false;
}
