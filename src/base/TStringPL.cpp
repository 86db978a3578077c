#include "base/TStringPL.h"

#include <algorithm>
#include <charconv>

#include "base/ListeLangue.h"
#include "base/Messages.h"
#include "base/RZBuffer.h"
#include "base/Scope.h"

namespace {

constexpr char Separator = '|';
constexpr std::size_t LanguageDigits = 3;
constexpr uint32_t SerialisedHeaderSize = 2 * sizeof(uint32_t);
/// The language and the terminator.
constexpr uint32_t SerialisedTextOverhead = sizeof(uint32_t) + 1;

eLANGUE eReadLanguage(std::string_view svDigits) {
    svDigits.remove_prefix(std::min(svDigits.find_first_not_of(" +"), svDigits.size()));
    int32_t nLangue = 0;
    std::from_chars(svDigits.data(), svDigits.data() + svDigits.size(), nLangue);
    return eLANGUE{nLangue};
}

}  // namespace

CTStringPL::CTStringPL(uint32_t nMessageId) {
    CTString clComplete;
    if (DLLRES_bLoadString(nMessageId, &clComplete)) SetChaineComplete(clComplete.pszGet());
}

CTStringPL& CTStringPL::operator=(const CTStringPL& clOther) {
    if (this == &clOther) return *this;
    __VideChaine();
    for (const auto& pclText : clOther.m_apclTexts) m_apclTexts.push_back(__AllocLangue(*pclText));
    m_eLangue = clOther.m_eLangue;
    return *this;
}

std::unique_ptr<CTStringML> CTStringPL::__AllocLangue(eLANGUE eLangue) {
    return std::make_unique<CTStringML>(eLangue);
}

std::unique_ptr<CTStringML> CTStringPL::__AllocLangue(const CTString& clText, eLANGUE eLangue) {
    return std::make_unique<CTStringML>(clText, eLangue);
}

std::unique_ptr<CTStringML> CTStringPL::__AllocLangue(const CTStringML& clText) {
    return std::make_unique<CTStringML>(clText);
}

void CTStringPL::__VideChaine() {
    m_apclTexts.clear();
    m_eLangue = eLANGUE::None;
}

int CTStringPL::_nIndiceLangue(eLANGUE eLangue) const {
    for (int i = 0; i < nGetNbLangue(); ++i)
        if (eGetLangue(i) == eLangue) return i;
    return -1;
}

CTStringML& CTStringPL::__clTextOf(eLANGUE eLangue) {
    const int i = _nIndiceLangue(eLangue);
    return i >= 0 ? *m_apclTexts[i] : *m_apclTexts.emplace_back(__AllocLangue(eLangue));
}

void CTStringPL::SetListeLangue(const CListeLangue* pclListe) {
    __VideChaine();
    if (!pclListe) return;
    for (const stINFOLANGUE& stRecord : *pclListe) AjouteLangue(stRecord.eLangue);
    if (nGetNbLangue() > 0) m_eLangue = eGetLangue(0);
}

void CTStringPL::Synchronise(const CListeLangue* pclListe) {
    for (int i = nGetNbLangue() - 1; i >= 0; --i)
        if (pclListe->_nIndiceLangue(eGetLangue(i)) < 0) EnleveLangue(eGetLangue(i));
    for (const stINFOLANGUE& stRecord : *pclListe) ChangeLangue(stRecord.eLangue);
}

void CTStringPL::ChangeLangue(eLANGUE eLangue) {
    AjouteLangue(eLangue);
    m_eLangue = eLangue;
}

void CTStringPL::AjouteLangue(eLANGUE eLangue) {
    __clTextOf(eLangue);
}

void CTStringPL::AjouteLangue(eLANGUE eLangue, eLANGUE eSource) {
    if (!bLangueExiste(eLangue)) m_apclTexts.push_back(__AllocLangue(pszRecupLibelleDeLangue(eSource), eLangue));
}

void CTStringPL::EnleveLangue(eLANGUE eLangue) {
    const int i = _nIndiceLangue(eLangue);
    if (i < 0) return;
    m_apclTexts.erase(m_apclTexts.begin() + i);
    if (m_eLangue == eLangue) m_eLangue = eLANGUE::None;
}

void CTStringPL::SetLibelleDeLangue(const char* pszText, eLANGUE eLangue) {
    if (eLangue != eLANGUE::None) __clTextOf(eLangue) = pszText;
}

void CTStringPL::SetLibelleEnCours(const char* pszText) {
    if (bLangueExiste(m_eLangue)) __clTextOf(m_eLangue) = pszText;
}

void CTStringPL::SetLibelleTouteLangue(const char* pszText) {
    // The argument may point into one of the texts.
    const CTString clText(pszText);
    for (const auto& pclText : m_apclTexts) *pclText = clText.pszGet();
}

void CTStringPL::Remplace(const char* pszOld, const char* pszNew) {
    for (const auto& pclText : m_apclTexts) pclText->Remplace(pszOld, pszNew, 0);
}

const char* CTStringPL::pszRecupLibelleDeLangue(eLANGUE eLangue) const {
    const int i = _nIndiceLangue(eLangue);
    return i >= 0 ? pszGetChaineLangue(i) : "";
}

void CTStringPL::GetChaineComplete(CTString& clComplete) const {
    clComplete.Vide();
    for (const auto& pclText : m_apclTexts) {
        if (pclText->bEstVide()) continue;
        if (!clComplete.bEstVide()) clComplete.Add(Separator);
        clComplete.AddPrintf("%03d%s", static_cast<int>(pclText->eGetLangue()), pclText->pszGet());
    }
}

void CTStringPL::SetChaineComplete(const char* pszComplete) {
    const std::string_view svComplete = pszComplete ? pszComplete : "";
    for (std::size_t nStart = 0; !svComplete.empty() && nStart <= svComplete.size();) {
        const std::string_view svField = svComplete.substr(nStart, svComplete.find(Separator, nStart) - nStart);
        const std::string_view svDigits = svField.substr(0, LanguageDigits);
        m_apclTexts.push_back(__AllocLangue(CTString(svField.substr(svDigits.size())), eReadLanguage(svDigits)));
        nStart += svField.size() + 1;
    }
    m_eLangue = nGetNbLangue() > 0 ? eGetLangue(0) : eLANGUE::None;
}

bool CTStringPL::bSerialise(CRZBuffer& clBuffer) const {
    clBuffer << static_cast<int32_t>(m_eLangue) << static_cast<uint32_t>(m_apclTexts.size());
    for (const auto& pclText : m_apclTexts) clBuffer << static_cast<int32_t>(pclText->eGetLangue()) << *pclText;
    return true;
}

bool CTStringPL::bDeserialise(CRZBuffer& clBuffer) {
    __VideChaine();
    if (clBuffer.bEndOfBuffer(SerialisedHeaderSize)) return false;
    const eLANGUE eCurrent{clBuffer.Read<int32_t>()};
    const auto dwCount = clBuffer.Read<uint32_t>();
    if (dwCount > clBuffer.dwGetBytesLeft() / SerialisedTextOverhead) return false;

    ScopeExit clDiscard([this] { __VideChaine(); });
    for (uint32_t i = 0; i < dwCount; ++i) {
        if (clBuffer.bEndOfBuffer(SerialisedTextOverhead)) return false;
        const eLANGUE eLangue{clBuffer.Read<int32_t>()};
        const char* pszText = clBuffer.pszGetString();
        if (!pszText) return false;
        m_apclTexts.push_back(__AllocLangue(pszText, eLangue));
    }
    clDiscard.Dismiss();
    m_eLangue = eCurrent;
    return true;
}

uint32_t CTStringPL::dwGetTailleSerialise() const {
    uint32_t dwSize = SerialisedHeaderSize;
    for (const auto& pclText : m_apclTexts)
        dwSize += static_cast<uint32_t>(pclText->nTaille()) + SerialisedTextOverhead;
    return dwSize;
}

bool CTStringPL::bEgal(const CTStringPL& clOther, uint32_t dwOptions) const {
    return nGetNbLangue() == clOther.nGetNbLangue() &&
           std::all_of(m_apclTexts.begin(), m_apclTexts.end(), [&](const auto& pclText) {
               const int i = clOther._nIndiceLangue(pclText->eGetLangue());
               return i >= 0 && pclText->nCompare(*clOther.m_apclTexts[i], dwOptions) == 0;
           });
}

bool CTStringPL::bTouteLangueEgale(uint32_t dwOptions) const {
    return std::all_of(m_apclTexts.begin(), m_apclTexts.end(), [&](const auto& pclText) {
        return STR_nCompare(pclText->pszGet(), pszGetChaineLangue(0), dwOptions) == 0;
    });
}

bool CTStringPL::bEstVideTouteLangue() const {
    return std::all_of(m_apclTexts.begin(), m_apclTexts.end(), [](const auto& pclText) { return pclText->bEstVide(); });
}
