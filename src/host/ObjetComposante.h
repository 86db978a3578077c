// The machine's object model, as far as the objects of a component's classes take part in it.
#pragma once

#include <cstdint>

class CXError;
class IObjetBase;
class IObjetComposante;
class ITypeDescription;  ///< The machine's token for a type; only its address is used.

/// The machine's companion of an object of a component.
class IKLObjetComposante {
public:
    virtual void vAddRef() = 0;
    virtual void vRelease() = 0;
    virtual bool vbGetObjetC(void*& pObject, ITypeDescription* piType, int32_t nOptions, CXError* pclError) = 0;

protected:
    ~IKLObjetComposante() = default;
};

/// Every operation that answers another face of an object adds a reference, unless it says otherwise.
class IInterfaceObjetBase {
public:
    virtual void vAddRef() = 0;
    virtual void vRelease() = 0;
    virtual IObjetBase* vpiGetObjetBase() { return nullptr; }
    virtual bool vbDisponible() { return true; }

    virtual void InterfaceObjetBase_EmptySlot_1() {}
    virtual void InterfaceObjetBase_EmptySlot_2() {}

protected:
    ~IInterfaceObjetBase() = default;
};

/// An object as an instance of a component's class.
class IObjetComposante : public IInterfaceObjetBase {
public:
    virtual int32_t vnGetVersionIObjetComposante() { return 4; }
    /// The object itself, as the wrappers of its class and of the commands take it.
    virtual void* vpGetObjetC() = 0;
    virtual ITypeDescription* vpiGetTypeReel() = 0;
    /// No reference is added.
    virtual IKLObjetComposante* vpiGetKLObjetComposante() = 0;
    /// Takes over a reference, which the object gives back when it ends.
    virtual void vSetKLObjetComposante(IKLObjetComposante* piCompanion) = 0;
    /// No reference is added.
    virtual IObjetComposante* vpiGetObjetSynchronisation() = 0;
    virtual void vNotifieLiberationExplicite() = 0;
    virtual bool vbGetObjetC(void*& pObject, ITypeDescription* piType, int32_t nOptions, CXError* pclError) = 0;
    /// vpGetObjetC when the object is of that type, else null.
    virtual void* vpGetSafeObjetC(ITypeDescription* piType) = 0;
    virtual bool vbEgaliteObjet(IObjetComposante* piOther) = 0;

protected:
    ~IObjetComposante() = default;
};

/// An object as a value of the language. A component's object has no face but vpiGetIObjetComposante.
class IObjetBase : public IInterfaceObjetBase {
public:
    static constexpr int32_t nComponentFamily = 5;

    IObjetBase* vpiGetObjetBase() override {
        vAddRef();
        return this;
    }
    virtual int32_t veGetFamille() = 0;
    virtual void* vpiGetIObjetAPCodeOBJ() { return nullptr; }
    virtual void* vpiGetIObjetAPCodePage() { return nullptr; }
    virtual void* vpiGetIObjetAPCodeETA() { return nullptr; }
    virtual void* vpiGetIObjetAPCodeGRF() { return nullptr; }
    virtual IObjetComposante* vpiGetIObjetComposante() { return nullptr; }
    virtual void* vpiGetIObjetEnumerateurSimple() { return nullptr; }
    virtual void* vpiGetIObjetEnumerateurDouble() { return nullptr; }
    virtual void* vpiGetIObjetEnumerateurDoubleID() { return nullptr; }
    virtual void* vpiGetIObjetCollection() { return nullptr; }
    virtual void* vpiGetIObjetTableau() { return nullptr; }
    virtual void* vpiGetIObjetSousElement() { return nullptr; }
    virtual void* vpiGetIObjetExtracteur() { return nullptr; }
    virtual void* vpiGetIObjetSource() { return nullptr; }
    virtual void* vpiGetIObjetCible() { return nullptr; }
    virtual void* vpiGetCGeneriqueVariable() { return nullptr; }
    virtual void* vpiGetIObjetCollectionCle() { return nullptr; }
    virtual void* vpiGetIObjetTableauCle() { return nullptr; }
    virtual void* vpclGetCObjetInstance() { return nullptr; }
    virtual int32_t vnGetVersionIObjetBase() { return 2; }
    virtual bool vbEgaliteObjet(IObjetBase*) { return false; }
    virtual void* vpiGetIObjetValeur() { return nullptr; }

protected:
    ~IObjetBase() = default;
};
