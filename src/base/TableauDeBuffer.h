#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

/// A run of elements, for CTableauDeBuffer::PermuteMultiple.
struct _STBlocATrier {
    int nDebut;
    int nNbElement;
};

/// A growable array of elements of one size, copied byte for byte. Indices start at 0 and are not checked. An element
/// given to an operation may be one of the array's own. The `x` operations throw CXExceptionMemory and then leave the
/// array as it was.
///
/// The capacity that it reports follows the growth step; the block behind it grows geometrically.
class CTableauDeBuffer {
public:
    /// Negative, zero or positive, as for qsort. A search passes its key first.
    using PFNCompare = int (*)(const void*, const void*);
    /// Zero when the stored pointer matches.
    using PFNCritere = int (*)(int nParam, const void* pStored);

    CTableauDeBuffer(int nElementSize, int nGrowStep, int nShrinkStep)
        : m_nTailleElement(nElementSize), m_nPasAgrandissement(nGrowStep), m_nPasRetrecissement(nShrinkStep) {}
    CTableauDeBuffer(CTableauDeBuffer&& clOther) noexcept : CTableauDeBuffer(0, 1, 0) { Recupere(&clOther); }
    CTableauDeBuffer& operator=(CTableauDeBuffer&& clOther) noexcept {
        Recupere(&clOther);
        return *this;
    }

    /// Adds the growth step to the capacity, and returns the step.
    virtual int xAgrandir();
    virtual ~CTableauDeBuffer();
    /// Replaces the content by `n` copies of one element.
    virtual void xInitialise(const void* pElement, int n);
    /// Gives back the free slots.
    virtual void xCompacter();

    /// Raises the capacity to at least `n`.
    void xAlloueMemoire(int n);
    /// Sets the capacity to the number of elements + `n` + the growth step, for `n` >= 1.
    void xAgranditMemoire(int n);

    void xAjoute(const void* pElement) { xInsere(pElement, m_nNbElement); }
    /// `i` may be the number of elements.
    void xInsere(const void* pElement, int i);
    /// Stores an element at any index; a gap before it is filled with copies of `pFill`.
    void xEtend(int i, const void* pElement, const void* pFill);
    void SetAt(const void* pElement, int i);
    void Swap(int i, int j);
    void Deplace(int nFrom, int nTo);
    /// Lays the blocks end to end after the first `nHead` elements; the elements beyond them stay where they are.
    /// Throws CXExceptionMemory.
    void PermuteMultiple(int nHead, const _STBlocATrier* pstBlocks, int nBlocks);

    void Supprime(int i);
    /// Also compacts when more slots than the shrink step are free.
    void xSupprimeCompacte(int i);
    void SupprimeDernier(int n = 1) { m_nNbElement -= n; }
    void SupprimeTout() { m_nNbElement = 0; }
    void SupprimeToutEtLibere();

    /// Takes over the other array's elements, element size and steps, and leaves it empty.
    void Recupere(CTableauDeBuffer* pclOther);
    /// The same for the elements alone.
    void _RecupereDonnees(CTableauDeBuffer* pclOther);

    /// Not stable.
    void Trie(PFNCompare pfnCompare);
    // The searches give null or -1 when nothing matches. The Debut forms look at the first `n` elements.
    void* pRechercheBinaire(const void* pKey, PFNCompare pfnCompare) const;
    void* pRechercheBinaireDebut(const void* pKey, int n, PFNCompare pfnCompare) const;
    int nRechercheBinaire(const void* pKey, PFNCompare pfnCompare) const;
    void* pRechercheLineaire(const void* pKey, PFNCompare pfnCompare) const;
    int nRechercheLineaire(const void* pKey, PFNCompare pfnCompare) const;
    int nRechercheLineaireDebut(const void* pKey, int n, PFNCompare pfnCompare) const;
    /// For arrays of pointers: the first stored pointer that matches, or its index.
    void* pRechercheLineaireCriterePointeur(int nParam, PFNCritere pfnCritere) const;
    int nRechercheLineaireCriterePointeur(int nParam, PFNCritere pfnCritere) const;

    void* pGetAt(int i) const { return m_pbyElements + nBytes(i); }
    int nGetNbElement() const { return m_nNbElement; }
    int nGetTailleTableau() const { return m_nTailleTableau; }
    bool bEstVide() const { return m_nNbElement == 0; }
    void SetPasAgrandissement(int nStep) { m_nPasAgrandissement = nStep; }
    int nGetPasAgrandissement() const { return m_nPasAgrandissement; }
    void SetPasRetrecissement(int nStep) { m_nPasRetrecissement = nStep; }
    int nGetPasRetrecissement() const { return m_nPasRetrecissement; }

private:
    std::size_t nBytes(int nElements) const { return static_cast<std::size_t>(nElements) * m_nTailleElement; }
    int nIndexOf(const void* pElement) const;
    void* pStoredPointer(int i) const;
    void xSetCapacity(int64_t llCapacity);
    void xReallocate(int nSlots);

    int m_nTailleElement;
    int m_nNbElement = 0;
    int m_nTailleTableau = 0;
    int m_nPasAgrandissement;
    int m_nPasRetrecissement;
    uint8_t* m_pbyElements = nullptr;
    int m_nAllocated = 0;  ///< the slots in the block, never fewer than m_nTailleTableau
};

/// Exchanges the complete states of two arrays.
void EchangeTableau(CTableauDeBuffer* pclFirst, CTableauDeBuffer* pclSecond);

/// The typed form. Its operations take elements, where those of the base take their addresses.
template <class T>
class CTTableau : public CTableauDeBuffer {
public:
    CTTableau() : CTTableau(1) {}
    // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer, whose size is meant.
    explicit CTTableau(int nGrowStep, int nShrinkStep = 30) : CTableauDeBuffer(sizeof(T), nGrowStep, nShrinkStep) {
        static_assert(std::is_trivially_copyable_v<T>, "elements are copied byte for byte");
        static_assert(!std::is_same_v<T, const void*>, "the two forms of xInitialise would be confused");
    }

    // NOLINTNEXTLINE(clang-diagnostic-overloaded-virtual): the untyped form is hidden on purpose.
    virtual void xInitialise(const T& element, int n) { CTableauDeBuffer::xInitialise(&element, n); }

    void xAjoute(const T& element) { CTableauDeBuffer::xAjoute(&element); }
    void xInsere(const T& element, int i) { CTableauDeBuffer::xInsere(&element, i); }
    void xEtend(int i, const T& element, const T& fill) { CTableauDeBuffer::xEtend(i, &element, &fill); }
    void SetAt(const T& element, int i) { (*this)[i] = element; }

    T& operator[](int i) { return begin()[i]; }
    const T& operator[](int i) const { return begin()[i]; }
    T* begin() { return static_cast<T*>(pGetAt(0)); }
    const T* begin() const { return static_cast<const T*>(pGetAt(0)); }
    T* end() { return begin() + nGetNbElement(); }
    const T* end() const { return begin() + nGetNbElement(); }

private:
    using CTableauDeBuffer::xInitialise;
};
