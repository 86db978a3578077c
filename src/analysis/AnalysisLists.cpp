// The texts that the analysis writes about itself: lists of files and connections, and structure declarations.
#include <cstdlib>
#include <memory>

#include "analysis/Analysis.h"
#include "analysis/TableDesc.h"
#include "base/DiskFile.h"
#include "base/XMalloc.h"
#include "items/Item.h"
#include "tablemanager/TableManager.h"

namespace {

// Tested as one bit of the options, so other options may be set beside it without effect on the
// lines.
constexpr uint32_t DetailedLines = 128;

/// The first field, or all of them separated by tabs.
CTString sLine(uint32_t dwOptions, const char* pszName, std::initializer_list<const char*> apszDetails) {
    // Each detail brings its own leading tab, even when it is empty, so the columns keep their
    // places. A file "Client" with no abbreviation, the caption "Buyers" and the physical name
    // "CLI" gives "Client\t\tBuyers\tCLI".
    CTString sText = pszName;
    if (dwOptions & DetailedLines)
        for (const char* pszField : apszDetails) sText.AddPrintf("\t%s", pszField);
    return sText;
}

// The array grows by one element per call. A null array with a count of 0 is a valid start,
// because realloc then allocates.
void xAppend(_stTABLEDESCRIPTION** ppstArray, uint32_t* pnCount, const CTString& sText, CNAVXConnection* pclServer) {
    // The sum is made in size_t, so a 32-bit count cannot wrap before the multiplication. When
    // realloc fails, the old block stays valid and still belongs to the caller.
    void* pGrown = std::realloc(*ppstArray, (*pnCount + std::size_t{1}) * sizeof(_stTABLEDESCRIPTION));
    if (!pGrown) throw CXExceptionMemory();
    *ppstArray = static_cast<_stTABLEDESCRIPTION*>(pGrown);
    (*ppstArray)[*pnCount] = {STR_xpszCreate(sText.pszGet()), pclServer};
    // Counted last: if making the text throws, the count still covers only complete elements,
    // while the caller already has the moved array.
    ++*pnCount;
}

// The server is looked up before xAppend runs, so an error there leaves the array and its count as
// they were.
void xAppendFile(_stTABLEDESCRIPTION** ppstArray, uint32_t* pnCount, const CRZDInfoFichier& clFile, uint32_t dwOptions,
                 CTableManager* pclServers) {
    const char* pszName = clFile.pszGetNom();
    // An empty physical name gives way to the logical one, so this column repeats the first.
    const char* pszPhysicalName = *clFile.pszGetNomPhysique() ? clFile.pszGetNomPhysique() : pszName;
    xAppend(ppstArray, pnCount,
            sLine(dwOptions, pszName, {clFile.pszGetAbreviation(), clFile.pszGetLibelle(), pszPhysicalName}),
            pclServers ? pclServers->xpclGetVXServer(pszName, false) : nullptr);
}

// Turns a name into a C identifier. "2nd order" becomes "2nd_order" in the loop and "_2nd_order"
// at the end, as C allows no leading digit.
CTString sIdentifierOf(const char* pszName) {
    const auto bIsDigit = [](char c) { return c >= '0' && c <= '9'; };
    CTString sName = pszName;
    sName.SansAccent();
    for (int32_t i = 0; i < sName.nTaille(); ++i) {
        const char c = sName.cGetChar(i);
        // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 'a' (0x61), so one
        // range test serves both.
        if (!bIsDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) sName.SetChar(i, '_');
    }
    if (bIsDigit(sName.cGetChar(0))) sName.Insert('_');
    return sName;
}

/// Null for a type that C can only hold as an array.
const char* pszScalarTypeOf(const CItem& clItem, eDATATYPE eKind) {
    using enum eDATATYPE;
    // Memos are decided before the item type is looked at: the field's width depends on the kind
    // of table alone, 8 bytes for the kinds listed and 4 for the others.
    if (clItem.bMemo()) {
        const bool bWide =
            eKind == Local || eKind == Journal || eKind == Memory || eKind == Native || eKind == ServerLocal;
        return bWide ? "int64_t" : "int32_t";
    }
    switch (clItem.eGetType()) {
    case eITEMTYPE::I1: return "int8_t";
    case eITEMTYPE::I2: return "int16_t";
    case eITEMTYPE::I4: return "int32_t";
    case eITEMTYPE::I8:
    case eITEMTYPE::Duration: return "int64_t";
    case eITEMTYPE::UI1:
    case eITEMTYPE::Bool: return "uint8_t";
    case eITEMTYPE::UI2: return "uint16_t";
    case eITEMTYPE::UI4: return "uint32_t";
    case eITEMTYPE::UI8: return "uint64_t";
    case eITEMTYPE::R4: return "float";
    case eITEMTYPE::R8: return "double";
    case eITEMTYPE::Char: return "char";
    default: return nullptr;
    }
}

// The dimension comes before the size, as C lays out arrays of arrays. Two-byte text with
// dimension 3 and item size 20 becomes "uint16_t name[3][10];", since 20 bytes make 10 units.
void AddField(CTString& sText, const CItem& clItem, eDATATYPE eKind) {
    const char* pszScalar = pszScalarTypeOf(clItem, eKind);
    const char* pszUnit = clItem.bLiteral() ? "char" : clItem.bLiteralUnicode_() ? "uint16_t" : "uint8_t";
    sText.AddPrintf("    %s %s", pszScalar ? pszScalar : pszUnit, sIdentifierOf(clItem.pszGetName()).pszGet());
    if (clItem.nGetDimension() > 1) sText.AddPrintf("[%u]", clItem.nGetDimension());
    if (!pszScalar) sText.AddPrintf("[%u]", clItem.nGetItemSize() / (clItem.bLiteralUnicode_() ? 2 : 1));
    sText += ";\n";
}

}  // namespace

// The array must already hold `nFirst` elements, which are kept.
void CAnalysis::xCompleteObjectList(eOBJECTLIST eKind, uint32_t dwOptions, _stTABLEDESCRIPTION** ppstArray,
                                    uint32_t nFirst, uint32_t* pnCount, CTableManager* pclManager,
                                    bool bWithoutServers) const {
    *pnCount = nFirst;
    if (eKind == eOBJECTLIST::Files) {
        for (const CRZDInfoFichier& clFile : aclGetFichiers())
            xAppendFile(ppstArray, pnCount, clFile, dwOptions, bWithoutServers ? nullptr : pclManager);
        return;
    }
    // Connections get no server, whatever the manager and `bWithoutServers` say.
    for (const CRZDInfoConnexion& cl : aclGetConnexions())
        xAppend(ppstArray, pnCount,
                sLine(dwOptions, cl.pszGetNom(),
                      {cl.sUser.pszGet(), cl.sDatabase.pszGet(), cl.sProvider.pszGet(), cl.sExtendedInfo.pszGet()}),
                nullptr);
}

// Files keep the group's order, and those already appended stay counted if a later one throws.
void CAnalysis::xListTableOfGroup(const CRZDInfoGroupe* pclGroup, uint32_t dwOptions, _stTABLEDESCRIPTION** ppstArray,
                                  uint32_t* pnCount, CTableManager* pclManager, bool bWithoutServers) const {
    *pnCount = 0;
    for (uint32_t n = 0; n < pclGroup->nGetNbFichier(); ++n)
        xAppendFile(ppstArray, pnCount, __xclGetFile(pclGroup->pszGetFichier(n)), dwOptions,
                    bWithoutServers ? nullptr : pclManager);
}

// The language and the options have no influence. The whole text is built before the single write,
// so an error in any description leaves the file unwritten. Packing to 1 removes padding: an
// int32_t after one char lies at offset 1, not 4.
void CAnalysis::xExLang_CreateStructures(CDiskFile* pclFile, _eVEXLANGTYPE, int) {
    CTString sText = "#include <stdint.h>\n\n#pragma pack(push, 1)\n";
    for (const CRZDInfoFichier& clFile : aclGetFichiers()) {
        // This description is outside the shared cache and has no other holder, so it is deleted
        // at the end of each turn.
        const std::unique_ptr<CTableDesc> pclTable(__xpclBuild(nullptr, clFile));
        sText += "\ntypedef struct {\n";
        for (uint32_t n = 0; n < pclTable->nGetNumItemPhysicallyInFic(); ++n)
            AddField(sText, *pclTable->pclGetItem(n), pclTable->eGetType());
        sText.AddPrintf("} %s;\n", sIdentifierOf(clFile.pszGetNom()).pszGet());
    }
    sText += "\n#pragma pack(pop)\n";
    pclFile->xWrite(sText.pszGet(), static_cast<uint32_t>(sText.nTaille()));
}
