/*
 * Turns a CXError into readable text. A section writer tests the section bits in a fixed order and
 * appends a paragraph for each one that has something to say, and StringDump then recurses into
 * the sub-errors with the same bits. Attached infos pass from GetInfo to DumpInfo, and the two
 * must agree on what the value pointer means for each form. Captions come from message resources,
 * while info lines use the fixed formats in the table below.
 */
#include <cstring>

#include "base/TString.h"
#include "base/XError.h"

namespace {

/// Null for the kinds that are not printed.
const char* pszInfoFormat(eERRORINFOTYPE eKind) {
    // The conversion in each format must fit the type that DumpInfo passes for the kind: %s for
    // text, %d for a 32-bit number, %lld for a 64-bit one, %p for an object. If eFormOf changes
    // the form of a kind, its format has to change here too.
    switch (eKind) {
    case EIT_SRCFILE: return "EIT_SRCFILE : <%s>";
    case EIT_DSTFILE: return "EIT_DSTFILE : <%s>";
    case EIT_USERNAME: return "EIT_USERNAME : <%s>";
    case EIT_HELPFILE: return "EIT_HELPFILE : <%s>";
    case EIT_PATHRZD: return "EIT_PATHRZD : <%s>";
    case EIT_LOGICALTABLENAME: return "EIT_LOGICALTABLENAME : <%s>";
    case EIT_ITEMNAME: return "EIT_ITEMNAME : <%s>";
    case EIT_PATHFIC: return "EIT_PATHFIC : <%s>";
    case EIT_PATHNDX: return "EIT_PATHNDX : <%s>";
    case EIT_PATHMMO: return "EIT_PATHMMO : <%s>";
    case EIT_LINKNAME: return "EIT_LINKNAME : <%s>";
    case EIT_RECNUM: return "EIT_RECNUM : <%lld>";
    case EIT_ODBCCODE: return "EIT_ODBCCODE : <%s>";
    case EIT_ODBCDESCRIPTION: return "EIT_ODBCDESCRIPTION : <%s>";
    case EIT_BASECODE: return "EIT_BASECODE : <%d>";
    case EIT_NATIVECODE: return "EIT_NATIVECODE : <%d>";
    case EIT_ADOCODE: return "EIT_ADOCODE : <%d>";
    case EIT_BASEMESSAGE: return "EIT_BASEMESSAGE : <%s>";
    case EIT_NATIVEMESSAGE: return "EIT_NATIVEMESSAGE : <%s>";
    case EIT_ADOMESSAGE: return "EIT_ADOMESSAGE : <%s>";
    case EIT_DATAACCESS: return "EIT_DATAACCESS : <%p>";
    case EIT_INFOCLIENT: return "EIT_INFOCLIENT : <%s>";
    case EIT_INFOSERVEUR: return "EIT_INFOSERVEUR : <%s>";
    case EIT_PILEKL: return "EIT_PILEKL :\r\n%s";
    case EIT_DATEHEURE: return "EIT_DATEHEURE : %s";
    case EIT_LOCKINFO: return "EIT_LOCKINFO : %s";
    case EIT_CORRIGE_ETAT: return "EIT_CORRIGE_ETAT : %s";
    case EIT_INFOCS: return "EIT_INFOCS : <%s>";
    case EIT_XINFO: return "EIT_XINFO : <%d>";
    case EIT_COMPOSANT: return "EIT_COMPOSANT :\r\n%s";
    case EIT_SERVEURCS: return "EIT_SERVEURCS : <%s>";
    case EIT_PILEC: return "EIT_PILEC :\r\n%s";
    default: return nullptr;
    }
}

template <MessageArgument... Args>
std::string sCaption(MessageFor<Args...> nId, const Args&... args) {
    CTString clText;
    DLLRES_bFormatMessageList(nId, &clText, MakeMessageArgs(args...));
    return clText.pszGet();
}

std::string sLevelCaption(eERRORLEVEL eLevel) {
    switch (eLevel) {
    case eERRORLEVEL::None: return sCaption(err::DumpLevelNone);
    case eERRORLEVEL::NonFatal: return sCaption(err::DumpLevelNonFatal);
    // These three levels share one caption, so the dump does not tell them apart.
    case eERRORLEVEL::Fatal:
    case eERRORLEVEL::Ending4:
    case eERRORLEVEL::Ending8: return sCaption(err::DumpLevelFatal);
    case eERRORLEVEL::Severe: return sCaption(err::DumpLevelSevere);
    default: return sCaption(err::DumpLevelOther, eLevel);
    }
}

/// Builds the dump of one error, without its sub-errors.
class CSectionWriter {
public:
    CSectionWriter(const CXError& clError, eXERROR_INFO dwSections) : m_clError(clError), m_dwSections(dwSections) {}

    // Can be called on a temporary or moved writer only, because the return moves the text out and
    // leaves the writer spent. The order of the tests is the order of the sections in the dump.
    std::string sWrite() && {
        const CXError& clError = m_clError;
        if (bHas(dump::Module))
            AddOr(*clError.pszGetModName(),
                  sCaption(err::DumpModule, clError.pszGetModName(), clError.pszGetModVersion()), err::DumpNoModule);
        if (bHas(dump::Context)) AddContext();
        if (bHas(dump::Level)) Add(sLevelCaption(clError.eGetErrorLevel()));
        if (bHas(dump::UserCode)) Add(sCaption(err::DumpUserCode, clError.nGetUserErrorCode()));
        if (bHas(dump::CompatibilityCode)) Add(sCaption(err::DumpCompatibilityCode, clError.nGetUserErrorCode55()));
        // A code of 0 counts as absent, so it gives the "no system code" caption, or nothing when
        // SkipEmpty is set.
        if (bHas(dump::SystemCode))
            AddOr(clError.dwGetSystemErrorCode() != 0, sCaption(err::DumpSystemCode, clError.dwGetSystemErrorCode()),
                  err::DumpNoSystemCode);
        if (bHas(dump::SystemMessage))
            AddTitled(err::DumpSystemMessage, clError.pszGetSystemErrorMessage(), err::DumpNoSystemMessage);
        // With both bits set the message stands alone, without a title line; UserMessage by itself
        // puts the title above it. NoUserMessageCaption has no effect without UserMessage.
        if (bHas(dump::UserMessage) && bHas(dump::NoUserMessageCaption))
            AddOr(*clError.pszGetUserMessage(), clError.pszGetUserMessage(), err::DumpNoUserMessage);
        else if (bHas(dump::UserMessage))
            AddTitled(err::DumpUserMessage, clError.pszGetUserMessage(), err::DumpNoUserMessage);
        if (bHas(dump::DebugMessage))
            AddTitled(err::DumpDebugMessage, clError.pszGetDebugMessage(), err::DumpNoDebugMessage);
        if (bHas(dump::Infos)) AddInfos();
        if (bHas(dump::Detail))
            AddOr(clError.nGetDetailId() != 0, sCaption(err::DumpDetail, clError.nGetDetailId()), err::DumpNoDetail);
        return std::move(m_sText);
    }

private:
    bool bHas(eXERROR_INFO dwBit) const { return (m_dwSections & dwBit) != 0; }

    // The separator depends on m_bWritten and not on whether m_sText is empty, because AddContext
    // can set the flag without writing any text.
    void Add(const std::string& sSection) {
        if (m_bWritten) m_sText += "\r\n\r\n";
        m_sText += sSection;
        m_bWritten = true;
    }

    // The caller has built sSection before the test, even when bPresent is false, so building it
    // must work for an absent value as well.
    void AddOr(bool bPresent, const std::string& sSection, MessageFor<> nIfAbsent) {
        if (bPresent)
            Add(sSection);
        else if (!bHas(dump::SkipEmpty))
            Add(sCaption(nIfAbsent));
    }

    // An empty text counts as absent. The first character is read at once, so pszText must not be
    // null.
    void AddTitled(MessageFor<> nTitle, const char* pszText, MessageFor<> nIfAbsent) {
        AddOr(*pszText, sCaption(nTitle) + "\r\n" + pszText, nIfAbsent);
    }

    void AddContext() {
        std::string sLines;
        if (*m_clError.pszGetObjectName())
            sLines += "\r\n" + sCaption(err::DumpObject, m_clError.pszGetObjectName(), m_clError.wGetTraitmentLine(),
                                        m_clError.wGetTraitmentThread());
        if (*m_clError.pszGetFunctionName())
            sLines +=
                "\r\n" + sCaption(err::DumpFunction, m_clError.pszGetFunctionName(), m_clError.nGetFunctionSyntax());
        // Each line in sLines starts with its own CR LF, so the context caption goes in front
        // without a separator. With neither an object nor a function name nothing is written,
        // whatever SkipEmpty says.
        if (!sLines.empty()) Add(sCaption(err::DumpContext) + sLines);
        m_bWritten = true;  // even an empty context is followed by a separator
    }

    void AddInfos() {
        CTString clLines;
        for (uint32_t i = 0; i < m_clError.nNumInfo(); ++i) {
            eERRORINFOTYPE eKind = EIT_NONE;
            int64_t llNumber = 0;
            // For a 64-bit number GetInfo copies into the buffer that pValue points to; for the
            // other valid forms it overwrites pValue itself. That is why both variables are set
            // afresh for each info.
            const void* pValue = &llNumber;
            m_clError.GetInfo(i, &eKind, &pValue);
            // The line break is added before the form is known, so a kind that DumpInfo does not
            // print, such as EIT_CONNECTION, leaves an empty line.
            clLines.Add("\r\n");
            m_clError.DumpInfo(eKind, pValue, &clLines);
        }
        AddOr(m_clError.nNumInfo() > 0, sCaption(err::DumpInfos) + clLines.pszGet(), err::DumpNoInfos);
    }

    const CXError& m_clError;
    eXERROR_INFO m_dwSections;
    std::string m_sText;
    bool m_bWritten = false;
};

}  // namespace

CTString CXError::StringDump() const {
    return StringDump(dump::All);
}

CTString CXError::StringDump(eXERROR_INFO dwSections) const {
    std::string sDump = CSectionWriter(*this, dwSections).sWrite();
    // Sub-errors are dumped with the same bits, so their own sub-errors follow in turn. Captions
    // count from 1 and start again at each level: the second sub-error of the first one is headed
    // 2.
    for (int n = 0; (dwSections & dump::SubErrors) && n < nGetNbSubError(); ++n) {
        sDump += "\r\n\r\n\r\n-------------------------------------- " + sCaption(err::DumpSubError, n + 1) +
                 " --------------------------------------\r\n\r\n";
        sDump += pclGetSubError(n)->StringDump(dwSections).pszGet();
    }
    // Each level ends its own text with CR LF, so an error with one sub-error ends with two of
    // them. An empty dump stays empty.
    if (!sDump.empty()) sDump += "\r\n";
    return sDump.c_str();
}

// Expects pValue as GetInfo delivers it: the text or object pointer itself, a 32-bit number packed
// into the pointer, or the address of a 64-bit number. It appends without a line break, which is
// left to the caller.
void CXError::DumpInfo(eERRORINFOTYPE eKind, const void* pValue, CTString* pclOut) const {
    const auto AddFormatted = [&](const auto& value) {
        pclOut->Add(sFormatMessage(pszInfoFormat(eKind), MakeMessageArgs(value)).c_str());
    };
    switch (eFormOf(eKind)) {
    case eINFOFORM::Invalid:
    case eINFOFORM::Pointer: break;
    case eINFOFORM::Text: AddFormatted(static_cast<const char*>(pValue)); break;
    case eINFOFORM::Object: AddFormatted(pValue); break;
    // The number is the pointer value, not something it points to: -5 was widened to pointer size
    // by GetInfo and is narrowed back to -5 here.
    case eINFOFORM::Number32: AddFormatted(static_cast<int32_t>(reinterpret_cast<intptr_t>(pValue))); break;
    case eINFOFORM::Number64: {
        int64_t llNumber = 0;
        std::memcpy(&llNumber, pValue, sizeof llNumber);
        AddFormatted(llNumber);
        break;
    }
    }
}
