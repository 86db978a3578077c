#pragma once

#include <memory>
#include <vector>

#include "base/TStringML.h"

class CListeLangue;
class CRZBuffer;

/// One caption in several languages, one of which is current. A language without a text reads as the empty text.
///
/// The complete string is the texts that are not empty, each after its language on three digits, joined by "|":
/// "001Bonjour|003Hello". It cannot carry a text that holds "|".
class CTStringPL {
public:
    CTStringPL() = default;
    CTStringPL(const CTStringPL& clOther) { *this = clOther; }
    explicit CTStringPL(const char* pszComplete) { SetChaineComplete(pszComplete); }
    /// From a message whose text is a complete string.
    explicit CTStringPL(uint32_t nMessageId);
    explicit CTStringPL(const CListeLangue* pclListe) { SetListeLangue(pclListe); }
    virtual ~CTStringPL() = default;
    CTStringPL& operator=(const CTStringPL& clOther);

    /// Leaves one empty text per language of the list, which may be null; the first becomes current.
    void SetListeLangue(const CListeLangue* pclListe);
    /// Leaves one text per language of the list, keeping those that exist; the last becomes current.
    void Synchronise(const CListeLangue* pclListe);
    /// Makes the language current, adding it if need be.
    void ChangeLangue(eLANGUE eLangue);
    /// Both do nothing for a language that has a text.
    void AjouteLangue(eLANGUE eLangue);
    void AjouteLangue(eLANGUE eLangue, eLANGUE eSource);
    void EnleveLangue(eLANGUE eLangue);
    void SupprimeTouteLangue() { __VideChaine(); }
    void Vide() { __VideChaine(); }

    /// Adds the language if need be; nothing for `eLANGUE::None`.
    void SetLibelleDeLangue(const char* pszText, eLANGUE eLangue);
    /// Nothing when the current language has no text.
    void SetLibelleEnCours(const char* pszText);
    void SetLibelleTouteLangue(const char* pszText);
    void Remplace(const char* pszOld, const char* pszNew);

    const char* pszRecupLibelleDeLangue(eLANGUE eLangue) const;
    const char* pszRecupLibelleEnCours() const { return pszRecupLibelleDeLangue(m_eLangue); }
    operator const char*() const { return pszRecupLibelleEnCours(); }
    /// The text of the current language, added if need be.
    operator CTStringML&() { return __clTextOf(m_eLangue); }
    eLANGUE eGetLangue() const { return m_eLangue; }
    operator eLANGUE() const { return m_eLangue; }

    int nGetNbLangue() const { return static_cast<int>(m_apclTexts.size()); }
    /// By position, below `nGetNbLangue`.
    eLANGUE eGetLangue(int i) const { return m_apclTexts[i]->eGetLangue(); }
    const char* pszGetChaineLangue(int i) const { return m_apclTexts[i]->pszGet(); }
    bool bLangueExiste(eLANGUE eLangue) const { return _nIndiceLangue(eLangue) >= 0; }
    /// -1 when the language has no text.
    int _nIndiceLangue(eLANGUE eLangue) const;

    void GetChaineComplete(CTString& clComplete) const;
    /// Appends to the texts that are there; the first of all becomes current.
    void SetChaineComplete(const char* pszComplete);

    bool bSerialise(CRZBuffer& clBuffer) const;
    /// False, with no text left, when the buffer ends too early.
    bool bDeserialise(CRZBuffer& clBuffer);
    uint32_t dwGetTailleSerialise() const;

    /// The order of the texts and the current language do not count.
    bool operator==(const CTStringPL& clOther) const { return bEgal(clOther, strmode::Exact); }
    /// The options are those of `STR_nCompare`.
    bool bEgal(const CTStringPL& clOther, uint32_t dwOptions) const;
    bool bTouteLangueEgale(uint32_t dwOptions) const;
    bool bEstVide() const { return bEstVideTouteLangue(); }
    bool bEstVideTouteLangue() const;

    void TraceDump(const char*) const {}

protected:
    virtual std::unique_ptr<CTStringML> __AllocLangue(eLANGUE eLangue);
    virtual std::unique_ptr<CTStringML> __AllocLangue(const CTString& clText, eLANGUE eLangue);
    virtual std::unique_ptr<CTStringML> __AllocLangue(const CTStringML& clText);
    virtual void __VideChaine();

private:
    CTStringML& __clTextOf(eLANGUE eLangue);

    eLANGUE m_eLangue = eLANGUE::None;
    std::vector<std::unique_ptr<CTStringML>> m_apclTexts;
};
