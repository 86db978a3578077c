#pragma once

#include "base/RZUnknown.h"
#include "host/ObjetComposante.h"

/// The base of the objects that the component shows as classes of the application language.
class CObjetComposanteBase : public CClasseVideInterface, public IObjetBase, public IObjetComposante {
public:
    CObjetComposanteBase() = default;
    /// The machine's companion belongs to one object, and is never copied.
    CObjetComposanteBase(const CObjetComposanteBase&) {}
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it copies nothing.
    CObjetComposanteBase& operator=(const CObjetComposanteBase&) { return *this; }
    ~CObjetComposanteBase() override;

    int32_t veGetFamille() override { return nComponentFamily; }
    IKLObjetComposante* vpiGetKLObjetComposante() override { return m_piKLObjetComposante; }
    void vSetKLObjetComposante(IKLObjetComposante* piCompanion) override { m_piKLObjetComposante = piCompanion; }
    IObjetComposante* vpiGetObjetSynchronisation() override { return this; }
    void vNotifieLiberationExplicite() override {}
    bool vbEgaliteObjet(IObjetComposante* piOther) override { return piOther == this; }
    bool vbEgaliteObjet(IObjetBase* piOther) override;
    bool vbGetObjetC(void*& pObject, ITypeDescription* piType, int32_t nOptions, CXError* pclError) override;
    void* vpGetSafeObjetC(ITypeDescription* piType) override;

private:
    IKLObjetComposante* m_piKLObjetComposante = nullptr;
};

/// Completes the base for the class `TObject`, which derives from this one.
template <class TObject>
class CObjetComposante : public CRZUnknown, public CObjetComposanteBase {
public:
    /// The machine's description of the class; null until the machine has registered it.
    static inline ITypeDescription* ms_piType = nullptr;

    void vAddRef() override { dwAddRef(); }
    void vRelease() override { dwRelease(); }
    ITypeDescription* vpiGetTypeReel() override { return ms_piType; }
    void* vpGetObjetC() override { return static_cast<TObject*>(this); }
    IObjetBase* vpiGetObjetBase() override { return IObjetBase::vpiGetObjetBase(); }
    IObjetComposante* vpiGetIObjetComposante() override {
        vAddRef();
        return this;
    }
};
