#pragma once

#include "base/Langue.h"
#include "base/TableauDeBuffer.h"

class CTString;

struct stINFOLANGUE {
    eLANGUE eLangue;
    char szLibelle[101];
    int32_t nIndiceImage;
    int32_t nNumLangue;
};

/// Languages with their labels, each at most once, and the numberings of languages.
class CListeLangue : public CTTableau<stINFOLANGUE> {
public:
    using stINFOLANGUE = ::stINFOLANGUE;

    CListeLangue() = default;
    CListeLangue(const CListeLangue& clOther) : CListeLangue() { *this += clOther; }
    CListeLangue& operator=(const CListeLangue& clOther);
    /// Appends the records of the languages that this list lacks.
    CListeLangue& operator+=(const CListeLangue& clOther);

    /// The label is the text of the message. Nothing when the language is there.
    void AjoutLangue(eLANGUE eLangue, uint32_t nMessageId);
    void SupprimeLangue(eLANGUE eLangue);

    /// -1 when the language is not in the list; the three others then give the empty text or 0.
    int _nIndiceLangue(eLANGUE eLangue) const;
    const char* pszLibelleLangue(eLANGUE eLangue) const { return __stRecordOf(eLangue).szLibelle; }
    int nIndiceImage(eLANGUE eLangue) const { return __stRecordOf(eLangue).nIndiceImage; }
    int nNumLangue(eLANGUE eLangue) const { return __stRecordOf(eLangue).nNumLangue; }

    /// From and to the number by which a program names a language: `eLANGUE::Invalid`, and 0, when there is none.
    static eLANGUE s_eKLToLangue(int nNumber);
    static int s_nLangueToKL(eLANGUE eLangue);
    /// The Windows character set in which the language is written.
    static int s_nLangueToCharSet(eLANGUE eLangue);

    // The engine carries no catalogue of known languages.
    eLANGUE eGetLangueKL(int) const { return eLANGUE::None; }
    const char* pszAbrevLangue(eLANGUE) const { return nullptr; }
    static eLANGUE s_eGetLangueKL(int) { return eLANGUE::None; }
    static eLANGUE s_eGetIndice2Langue(int) { return eLANGUE::None; }
    static int s_nGetLangue(eLANGUE) { return 0; }
    static int s_nIndiceImage(eLANGUE) { return 0; }
    static int s_nGetNbLangueConnue() { return 0; }
    static const char* s_pszAbrevLangue(eLANGUE) { return nullptr; }
    static const char* s_pszSystemLocal(eLANGUE) { return nullptr; }
    static void RemplitLibelleLangue(CTString* pclLabel, eLANGUE);
    static void TRACELANGUE(int, const CListeLangue&) {}

private:
    const stINFOLANGUE& __stRecordOf(eLANGUE eLangue) const;
};
