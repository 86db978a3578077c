#include "base/ListeLangue.h"

#include "base/CodePages.h"
#include "base/Messages.h"
#include "base/TString.h"

namespace {

/// `nCount` consecutive languages whose numbers in programs are consecutive too.
struct stNumberRun {
    int nFirstNumber;
    int nFirstLangue;
    int nCount;
};

constexpr stNumberRun NumberRuns[] = {{1, 3, 2}, {3, 2, 1},   {4, 5, 1},    {5, 1, 1},    {6, 7, 3},
                                      {9, 6, 1}, {10, 10, 9}, {19, 31, 23}, {201, 19, 12}};

struct stCharSetRun {
    int nFirstLangue;
    int nLastLangue;
    int nCharSet;
};

constexpr stCharSetRun CharSetRuns[] = {
    {16, 16, charset::Cyrillic},
    {18, 18, charset::CentralEuropean},
    {19, 30, charset::Default},
    {31, 31, charset::Arabic},
    {32, 32, charset::CentralEuropean},
    {33, 33, charset::Cyrillic},
    {34, 34, charset::TraditionalChinese},
    {35, 35, charset::SimplifiedChinese},
    {36, 36, charset::Korean},
    {37, 37, charset::CentralEuropean},
    {38, 38, charset::Baltic},
    {39, 39, charset::Greek},
    {40, 40, charset::Hebrew},
    {41, 41, charset::CentralEuropean},
    {43, 43, charset::Japanese},
    {44, 45, charset::Baltic},
    {46, 50, charset::CentralEuropean},
    {51, 51, charset::Thai},
    {52, 52, charset::Turkish},
    {53, 53, charset::Vietnamese},
};

}  // namespace

CListeLangue& CListeLangue::operator=(const CListeLangue& clOther) {
    if (this != &clOther) SupprimeTout();
    return *this += clOther;
}

CListeLangue& CListeLangue::operator+=(const CListeLangue& clOther) {
    for (const stINFOLANGUE& stRecord : clOther)
        if (_nIndiceLangue(stRecord.eLangue) < 0) xAjoute(stRecord);
    return *this;
}

void CListeLangue::AjoutLangue(eLANGUE eLangue, uint32_t nMessageId) {
    if (_nIndiceLangue(eLangue) >= 0) return;
    stINFOLANGUE stRecord{};
    stRecord.eLangue = eLangue;
    DLLRES_nLoadString(nMessageId, stRecord.szLibelle, sizeof stRecord.szLibelle);
    xAjoute(stRecord);
}

void CListeLangue::SupprimeLangue(eLANGUE eLangue) {
    if (const int i = _nIndiceLangue(eLangue); i >= 0) Supprime(i);
}

int CListeLangue::_nIndiceLangue(eLANGUE eLangue) const {
    for (int i = 0; i < nGetNbElement(); ++i)
        if ((*this)[i].eLangue == eLangue) return i;
    return -1;
}

const stINFOLANGUE& CListeLangue::__stRecordOf(eLANGUE eLangue) const {
    static constexpr stINFOLANGUE stAbsent{};
    const int i = _nIndiceLangue(eLangue);
    return i >= 0 ? (*this)[i] : stAbsent;
}

eLANGUE CListeLangue::s_eKLToLangue(int nNumber) {
    for (const auto& [nFirstNumber, nFirstLangue, nCount] : NumberRuns)
        if (nNumber >= nFirstNumber && nNumber < nFirstNumber + nCount)
            return eLANGUE{nFirstLangue + nNumber - nFirstNumber};
    return eLANGUE::Invalid;
}

int CListeLangue::s_nLangueToKL(eLANGUE eLangue) {
    const int nLangue = static_cast<int>(eLangue);
    for (const auto& [nFirstNumber, nFirstLangue, nCount] : NumberRuns)
        if (nLangue >= nFirstLangue && nLangue < nFirstLangue + nCount) return nFirstNumber + nLangue - nFirstLangue;
    return 0;
}

int CListeLangue::s_nLangueToCharSet(eLANGUE eLangue) {
    const int nLangue = static_cast<int>(eLangue);
    for (const auto& [nFirstLangue, nLastLangue, nCharSet] : CharSetRuns)
        if (nLangue >= nFirstLangue && nLangue <= nLastLangue) return nCharSet;
    return charset::Western;
}

void CListeLangue::RemplitLibelleLangue(CTString* pclLabel, eLANGUE) {
    pclLabel->Vide();
}
