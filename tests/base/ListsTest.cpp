/*
 * Checks a linked list that has a current position, and a stack and a queue of fixed-size
 * elements. The elements are single letters, so sState can render a whole list, its current
 * element and that element's number as one string to compare. Copies of a list serve as further
 * positions on the same elements, which is how walks and the bounds of a run are made.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/BufferQueues.h"
#include "base/ListeDeBuffer.h"

namespace {

char cAt(const void* pElement) {
    return pElement ? *static_cast<const char*>(pElement) : '-';
}

void Append(CListeDeBuffer& clList, std::string_view svLetters) {
    for (const char c : svLetters) clList.Ajoute(&c, false);
}

/// The number of elements stands for the position past the last.
void MoveTo(CListeDeBuffer& clList, int n) {
    // pVaSurNumero gives null for a number equal to the count, so the last element is reached
    // first and VaSuivant then steps past it, which pVaSuivant would not do.
    if (clList.pVaSurNumero(n)) return;
    clList.pVaSurNumero(n - 1);
    clList.VaSuivant();
}

/// The elements, then the current one and its number. Checks the backward links on the way.
std::string sState(const CListeDeBuffer& clList) {
    CListeDeBuffer clWalk(clList);
    std::string sForward, sBackward;
    for (void* p = clWalk.pVaSurNumero(0); p; p = clWalk.pVaSuivant()) sForward += cAt(p);
    for (void* p = clWalk.pVaSurNumero(clList.nGetNbElement() - 1); p; p = clWalk.pVaPrecedent())
        sBackward.insert(0, 1, cAt(p));
    EXPECT_EQ(sForward, sBackward);
    EXPECT_EQ(std::ssize(sForward), clList.nGetNbElement());
    return sForward + ' ' + cAt(clList.pCourant()) + std::to_string(clList.nGetNumeroCourant());
}

TEST(Liste, ThePositionFollowsAdditionsAndRemovals) {
    CListeDeBuffer clList(1);
    Append(clList, "abc");
    clList.Ajoute("x", true);
    EXPECT_EQ(sState(clList), "abxc x2");
    // Deleting x, which is not the first element, makes b before it current; deleting the first
    // one, below, passes the position to the next.
    clList.SupprimeCourant();
    EXPECT_EQ(sState(clList), "abc b1");
    clList.VaPrecedent();
    clList.SupprimeCourant();
    EXPECT_EQ(sState(clList), "bc b0");
    clList.SupprimeCourant();
    clList.SupprimeCourant();
    EXPECT_EQ(sState(clList), " --1");
}

TEST(Liste, ComesBackFromPastEitherEnd) {
    CListeDeBuffer clList(1);
    Append(clList, "abcde");
    EXPECT_EQ(clList.pVaSuivant(), nullptr);
    EXPECT_EQ(sState(clList), "abcde e4");
    EXPECT_EQ(clList.VaSuivant(), nullptr);
    // From past the end VaPrecedent does not come back to e, but a jump by number does.
    EXPECT_EQ(clList.VaPrecedent(), nullptr);
    EXPECT_EQ(sState(clList), "abcde -5");
    for (int n = 0; n < 5; ++n) EXPECT_EQ(cAt(CListeDeBuffer(clList).pVaSurNumero(n)), 'a' + n);

    clList.pVaSurNumero(0);
    clList.VaPrecedent();
    for (int n = 0; n < 5; ++n) EXPECT_EQ(cAt(CListeDeBuffer(clList).pVaSurNumero(n)), 'a' + n);
    clList.Ajoute("x", false);
    EXPECT_EQ(sState(clList), "xabcde x0");
}

TEST(Liste, ARunMovesToAnotherList) {
    // The run goes from nFrom up to, but not including, nTo. With 1, 3 and current 4, b and c
    // leave, so e goes from number 4 to 2; a current element inside the run gives way to the one
    // after it, d1. Both positions end there too.
    const struct {
        int nFrom, nTo, nCurrent;
        const char *pszRun, *pszSource, *pszPositions;
    } astCases[] = {
        {1, 3, 0, "bc b0", "ade a0", "ade d1"},    {1, 3, 2, "bc b0", "ade d1", "ade d1"},
        {1, 3, 4, "bc b0", "ade e2", "ade d1"},    {0, 2, 0, "ab a0", "cde c0", "cde c0"},
        {3, 5, 4, "de d0", "abc -3", "abc -3"},    {0, 5, 2, "abcde a0", " --1", " --1"},
        {2, 2, 1, " --1", "abcde b1", "abcde c2"},
    };
    for (const auto& stCase : astCases) {
        CListeDeBuffer clSource(1), clRun(1);
        Append(clSource, "abcde");
        CListeDeBuffer clFrom(clSource), clTo(clSource);
        MoveTo(clFrom, stCase.nFrom);
        MoveTo(clTo, stCase.nTo);
        MoveTo(clSource, stCase.nCurrent);
        clRun.ExtraitListe(clSource, clFrom, clTo);
        EXPECT_EQ(sState(clRun), stCase.pszRun);
        EXPECT_EQ(sState(clSource), stCase.pszSource);
        EXPECT_EQ(sState(clFrom), stCase.pszPositions);
        EXPECT_EQ(sState(clTo), stCase.pszPositions);
    }
}

TEST(BufferQueues, PushGivesTheElementThatLeavesNext) {
    CBufferLIFO clStack(1);
    CBufferFIFO clQueue(1);
    for (const char c : std::string("abc")) {
        EXPECT_EQ(cAt(clStack.Push(&c)), c);
        EXPECT_EQ(cAt(clQueue.Push(&c)), 'a');
    }
    EXPECT_EQ(cAt(clStack.GetAt(2)), 'a');

    std::string sOrder;
    // The queue is popped only once the stack is empty, hence cba before abc.
    for (char c = 0; clStack.Pop(&c) || clQueue.Pop(&c);) sOrder += c;
    EXPECT_EQ(sOrder, "cbaabc");
    EXPECT_EQ(clQueue.Next(), nullptr);
    EXPECT_EQ(cAt(clQueue.Push("d")), 'd');
}

}  // namespace
