/*
 * Exercises containers one after the other: an array with a settable growth step, an array that
 * grows on access, a byte buffer, a queue ordered by a comparison and a bag that hands out slot
 * numbers. tabOf turns a text into an array of int and sOf turns an array back into a text, so
 * expected contents are plain strings. Apart from the table of edits, a test keeps working on the
 * same objects, so the order of its lines matters.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "base/IndexedBag.h"
#include "base/PriorityQueue.h"
#include "base/SimpleArray.h"
#include "base/SimpleBuffer.h"
#include "base/TableauDeBuffer.h"
#include "base/XMalloc.h"

namespace {

/// Wider than a byte, so that a forgotten element size shows.
using CLetters = CTTableau<int>;

CLetters tabOf(std::string_view svLetters) {
    CLetters tab;
    for (const char c : svLetters) tab.xAjoute(c);
    return tab;
}

template <class Array>
std::string sOf(const Array& tab) {
    return {tab.begin(), tab.end()};
}

// The difference has the right sign as long as it fits in an int, which holds for the letter codes
// compared here.
int nCompareInts(const void* pFirst, const void* pSecond) {
    return *static_cast<const int*>(pFirst) - *static_cast<const int*>(pSecond);
}

TEST(Tableau, EditsGiveTheExpectedOrder) {
    // An entry is a start and a count. From position 1 of abcdef, the 2 letters at 3 (de) come
    // first, then the 2 at 1 (bc), giving adebcf.
    static constexpr _STBlocATrier astBlocks[] = {{3, 2}, {1, 2}};
    // Some edits pass a reference into the array being changed, such as tab[4], so the old value
    // must survive the move of the elements. xEtend(9, tab[0], tab[1]) fills with b up to index 8
    // and puts a at index 9.
    const std::pair<void (*)(CLetters&), const char*> aCases[] = {
        {[](CLetters& tab) { tab.xInsere('x', 6); }, "abcdefx"},
        {[](CLetters& tab) { tab.xInsere(tab[4], 0); }, "eabcdef"},
        {[](CLetters& tab) { tab.xEtend(1, 'x', '-'); }, "axcdef"},
        {[](CLetters& tab) { tab.xEtend(9, tab[0], tab[1]); }, "abcdefbbba"},
        {[](CLetters& tab) { tab.xInitialise(tab[2], 3); }, "ccc"},
        {[](CLetters& tab) { tab.Swap(0, 5); }, "fbcdea"},
        {[](CLetters& tab) { tab.Deplace(1, 3); }, "acdbef"},
        {[](CLetters& tab) { tab.Deplace(3, 1); }, "adbcef"},
        {[](CLetters& tab) { tab.PermuteMultiple(1, astBlocks, 2); }, "adebcf"},
        {[](CLetters& tab) { tab.Supprime(2); }, "abdef"},
        {[](CLetters& tab) { tab.SupprimeDernier(2); }, "abcd"},
    };
    for (const auto& [edit, pszExpected] : aCases) {
        CLetters tab = tabOf("abcdef");
        tab.xCompacter();
        edit(tab);
        EXPECT_EQ(sOf(tab), pszExpected);
    }
}

TEST(Tableau, TheCapacityFollowsTheSteps) {
    CLetters tab = tabOf("0123456789");
    EXPECT_EQ(tab.nGetTailleTableau(), 10);
    tab.xAlloueMemoire(100);
    EXPECT_EQ(tab.nGetTailleTableau(), 100);
    // The room can also shrink here: 10 elements and 5 more need 15 places, and 100 becomes 16.
    tab.xAgranditMemoire(5);
    EXPECT_EQ(tab.nGetTailleTableau(), 16);
    tab.xAlloueMemoire(39);
    // Going down to 9 elements keeps the room of 39; going down to 8 cuts it to exactly 8.
    tab.xSupprimeCompacte(0);
    EXPECT_EQ(tab.nGetTailleTableau(), 39);
    tab.xSupprimeCompacte(0);
    EXPECT_EQ(tab.nGetTailleTableau(), 8);
    tab.SetPasAgrandissement(10);
    // The 8 places are full, so the append adds one step: 8 + 10 = 18.
    tab.xAjoute('x');
    EXPECT_EQ(tab.nGetTailleTableau(), 18);

    // A request that cannot be met throws, and must leave the step and the contents as they were.
    EXPECT_THROW(tab.xAgranditMemoire(INT_MAX), CXExceptionMemory);
    EXPECT_EQ(tab.nGetPasAgrandissement(), 10);
    EXPECT_EQ(sOf(tab), "23456789x");
}

TEST(Tableau, SortsAndSearches) {
    CLetters tab = tabOf("dbeac");
    const int nPresent = 'e', nAbsent = 'z';
    EXPECT_EQ(tab.nRechercheLineaire(&nPresent, nCompareInts), 2);
    // The 2 limits the search to the first two elements, and the e sits at index 2.
    EXPECT_EQ(tab.nRechercheLineaireDebut(&nPresent, 2, nCompareInts), -1);
    // The binary searches below need this order; e moves to index 4, just outside the first 4
    // elements.
    tab.Trie(nCompareInts);
    EXPECT_EQ(tab.nRechercheBinaire(&nPresent, nCompareInts), 4);
    EXPECT_EQ(tab.nRechercheBinaire(&nAbsent, nCompareInts), -1);
    EXPECT_EQ(tab.pRechercheBinaireDebut(&nPresent, 4, nCompareInts), nullptr);

    CTTableau<const int*> tabPointers;
    tabPointers.xAjoute(&nAbsent);
    tabPointers.xAjoute(&nPresent);
    const auto nIs = [](int nWanted, const void* pStored) { return nCompareInts(&nWanted, pStored); };
    EXPECT_EQ(tabPointers.pRechercheLineaireCriterePointeur('e', nIs), &nPresent);
    EXPECT_EQ(tabPointers.nRechercheLineaireCriterePointeur('a', nIs), -1);
}

TEST(Tableau, HandsItsElementsOver) {
    CLetters tabFirst = tabOf("ab"), tabSecond(4);
    EchangeTableau(&tabFirst, &tabSecond);
    EXPECT_EQ(sOf(tabSecond), "ab");
    tabFirst._RecupereDonnees(&tabSecond);
    EXPECT_EQ(sOf(tabFirst), "ab");
    EXPECT_EQ(tabFirst.nGetPasAgrandissement(), 4);
    EXPECT_EQ(tabSecond.nGetTailleTableau(), 0);
}

TEST(SimpleArray, GrowsOnAccessWithZeros) {
    // The write to index 2 creates 0 0 c. Then d and one more zero follow, and deleting the first
    // leaves 0 c d 0.
    CTSimpleArray<int> tab;
    tab[2] = 'c';
    tab.xAdd('d');
    tab.xSetNumItems(5, true);
    tab.Delete(0);
    EXPECT_EQ(sOf(tab), std::string("\0cd\0", 4));
    tab.xSetNumItems(1);
    // With one element left, an index past the end still brings the count down to 0.
    tab.Delete(7);
    EXPECT_EQ(tab.nGetNumItems(), 0u);
}

TEST(SimpleBuffer, CopiesEvenFromItself) {
    CSimpleBuffer clBuffer("abcdef", 6), clOther("x", 1);
    clBuffer.SetSize(6);
    // The source lies inside the buffer being replaced, so its bytes must not be lost before they
    // are copied.
    clBuffer.CopyBuffer(clBuffer.pGetBuffer() + 2, 3);
    clOther.Recupere(&clBuffer);
    EXPECT_EQ(std::string(clOther.pGetBuffer(), clOther.pGetBuffer() + clOther.dwLng()), "cde");
    EXPECT_EQ(clBuffer.dwLng(), 0u);
    clOther.CopyBuffer(&clBuffer);
    EXPECT_EQ(clOther.pGetConstBuffer(), nullptr);
}

TEST(PriorityQueue, GivesTheSmallestFirstAndEqualsInOrderOfArrival) {
    CPriorityQueue<char> clQueue;
    // Setting bit 32 makes the comparison ignore case, so a and A are equal and only their arrival
    // decides: a came before A, but C before c.
    for (const char c : std::string("bCaBcA")) clQueue.xPush(c, [](char a, char b) { return (a | 32) < (b | 32); });
    std::string sOrder;
    while (!clQueue.bEstVide()) sOrder += clQueue.Pop();
    EXPECT_EQ(sOrder, "aAbBCc");
}

TEST(IndexedBag, ReusesTheSlotFreedLast) {
    CTIndexedBag<char> clBag(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clBag.xnAdd('a' + i), i);
    // The second 3, the -1 and the 9 name no occupied slot and must change nothing: the count
    // drops only from 4 to 2.
    for (const int nIndex : {1, 3, 3, -1, 9}) clBag.Delete(nIndex);
    EXPECT_EQ(clBag.nGetCount(), 2);
    EXPECT_FALSE(clBag.bValid(3));
    EXPECT_EQ(clBag.xnAdd('x'), 3);

    clBag.xAdd('y', 6);
    clBag.xAdd('z', 4);
    // Placing elements at 6 and 4 left slots 1 and 5 free. They are filled before the bag grows to
    // 7; the set leaves the order open.
    EXPECT_EQ((std::set{clBag.xnAdd('p'), clBag.xnAdd('q'), clBag.xnAdd('r')}), (std::set{1, 5, 7}));
    EXPECT_EQ(clBag.GetAt(2), 'c');
    EXPECT_EQ(clBag.GetAt(6), 'y');
    EXPECT_EQ(clBag.nGetCount(), 8);
}

}  // namespace
