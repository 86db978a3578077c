/*
 * Saves a table's settings to a byte buffer and restores them. Both directions walk the same list
 * of texts and then the same run of numbers, so a change to the order or width of a value on one
 * side needs the same change on the other. Reading also rejects values outside their range, while
 * writing checks nothing.
 */
#include "analysis/TableSettings.h"

#include <cstring>

#include "analysis/FormReading.h"
#include "base/RZGUID.h"

namespace {

/// The texts in the order of the serialised form.
template <class Settings>
auto apTextsOf(Settings& st) {
    // Settings is deduced as const when called from xWrite and as mutable from xRead, so one list
    // yields pointers of the right kind for both. The position in this list is the position in the
    // buffer.
    return std::array{&st.sLogicalName,
                      &st.sAbbreviation,
                      &st.sPhysicalName,
                      &st.sExtension,
                      &st.sDirectory,
                      &st.sSubstDirectory,
                      &st.sDBTableName,
                      &st.sExtendedInfo,
                      &st.sAnalysisGUID,
                      &st.sTableGUID,
                      &st.stSaveTablePath.sOriginal,
                      &st.stSaveTablePath.sCurrent,
                      &st.stOperationTablePath.sOriginal,
                      &st.stOperationTablePath.sCurrent,
                      &st.stLogBackupPath.sOriginal,
                      &st.stLogBackupPath.sCurrent,
                      &st.stReplicationPath.sOriginal,
                      &st.stReplicationPath.sCurrent};
}

// The byte is read unsigned, so a single upper bound is tested; eLast must be the highest
// enumerator in use.
template <class Enum>
Enum xeReadByte(CRZBuffer& clBuffer, Enum eLast) {
    const auto eValue = static_cast<Enum>(clBuffer.Read<uint8_t>());
    xRequireWellFormed(eValue <= eLast);
    return eValue;
}

}  // namespace

void stTableSettings::xWrite(CRZBuffer& clBuffer) const {
    for (const CStableText* psText : apTextsOf(*this)) clBuffer.SetString(psText->pszGet());
    clBuffer << nGeneration << static_cast<int32_t>(eType) << nSubType << dwFlags << dwLogMethod
             << static_cast<uint16_t>(eReplicat) << static_cast<uint8_t>(eFormat)
             << static_cast<uint8_t>(eFicCryptMethod) << static_cast<uint8_t>(eNdxCryptMethod)
             << static_cast<uint8_t>(eMmoCryptMethod) << static_cast<uint8_t>(eMmoPackMethod);
}

void stTableSettings::xRead(CRZBuffer& clBuffer) {
    // Texts are assigned before any check, so a throw leaves the settings partly overwritten.
    for (CStableText* psText : apTextsOf(*this)) *psText = clBuffer.xpszGetString();
    // The limit counts characters without the terminator: two pass, three throw.
    xRequireWellFormed(std::strlen(sAbbreviation.pszGet()) <= MaxAbbreviation);
    xRequireWellFormed(std::strlen(sAnalysisGUID.pszGet()) <= CRZGUID::TextLength);
    xRequireWellFormed(std::strlen(sTableGUID.pszGet()) <= CRZGUID::TextLength);

    clBuffer >> nGeneration;
    eType = static_cast<eDATATYPE>(clBuffer.Read<int32_t>());
    clBuffer >> nSubType >> dwFlags >> dwLogMethod;
    eReplicat = static_cast<_eVREPLICAT>(clBuffer.Read<uint16_t>());
    xRequireWellFormed(eReplicat >= _eVREPLICAT::NotReplicated && eReplicat <= _eVREPLICAT::Replicated);
    eFormat = xeReadByte(clBuffer, eFORMAT::Unicode);
    for (eBUFFER_CRYPTMETHOD* peMethod : {&eFicCryptMethod, &eNdxCryptMethod, &eMmoCryptMethod})
        *peMethod = xeReadByte(clBuffer, eBUFFER_CRYPTMETHOD::RC5Rounds16);
    eMmoPackMethod = xeReadByte(clBuffer, eBUFFER_PACKMETHOD::ZLW);
}
