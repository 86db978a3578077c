#pragma once

/// A plain reference-counted base, for one thread. Copying an object leaves its count and its aggregate alone.
class CObjet {
public:
    CObjet() = default;
    CObjet(const CObjet&) {}
    CObjet& operator=(const CObjet&) { return *this; }

    virtual void AddRef() { ++m_nReferences; }

    /// Returns the new count; at 0 the object is gone.
    virtual int nRelease() {
        const int nLeft = --m_nReferences;
        if (nLeft == 0) delete this;
        return nLeft;
    }

    /// The aggregate, made on first use; null for a class that has none.
    virtual void* pIQueryInterface() {
        if (!m_pAggregate) CreateAgregat();
        return m_pAggregate;
    }

    virtual void XAssertValid() const {}

protected:
    virtual ~CObjet() = default;
    virtual void CreateAgregat() {}

    int m_nReferences = 1;
    void* m_pAggregate = nullptr;
};
