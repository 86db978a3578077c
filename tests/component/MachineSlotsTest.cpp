/*
 * Calls a machine object by bare slot number through two of its interfaces and checks which
 * operation answers. A recording subclass overrides the operations under test, and each override
 * leaves its own label in a string. One test goes through the tables of expected slots and
 * compares that label after each raw call. The other goes through ranges of reserved slots, where
 * a call must throw and must leave the string empty. The slot numbers are fixed by callers built
 * apart, so adding, removing or reordering a virtual operation in these interfaces shows up here.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/InertMachine.h"

namespace {

/// Tells which operation a call reached.
class CRecordingMachine : public CInertMachine {
public:
    // The comma records the label first and then yields the value to return. The value itself is
    // not checked, since CallSlot calls through a type that returns nothing.
    uint32_t dwGetNameKind(const char*) override { return Reached("name kind"), 0; }
    CXError* pclLoadElement(STElementRequest*) override { return Reached("load element"), nullptr; }
    uintptr_t dwAction(uint32_t, uintptr_t) override { return Reached("action"), 0; }
    int32_t nGetLanguageCode() override { return Reached("language"), 0; }

    void SetResultReceiver(CAny*) override { Reached("result receiver"); }
    void SetDatabaseContext(IVXContext*) override { Reached("database context"); }
    uintptr_t nGetProjectValue() override { return Reached("project value"), 0; }
    IAppelMethode* piBuildCall(const STCallDescription*, uint32_t, CXError*) override {
        return Reached("build call"), nullptr;
    }
    bool bCallProcedure(IAppelMethode*, int32_t, CXError*, const CAny*) override {
        return Reached("call procedure"), false;
    }
    bool bThreadPrincipal() override { return Reached("main thread"), false; }
    HWND hGetFenetreCourant() override { return Reached("current window"), nullptr; }
    bool bParamNull(int32_t, uint32_t) override { return Reached("argument null"), false; }
    bool bGetParamAny(int32_t, uint32_t, CAny*, CXError*) override { return Reached("argument value"), false; }
    bool bGetParamIVariable(int32_t, uint32_t, IKLVariable**, CXError*) override {
        return Reached("argument variable"), false;
    }
    void RenvoieValeur(uint32_t, const void*, uint32_t) override { Reached("return value"); }
    bool bGetParamIVariableOuValeur(int32_t, uint32_t, IKLVariable**, CXError*) override {
        return Reached("variable or value"), false;
    }
    IVXContext* piGetVXContext(CXError*) override { return Reached("thread's context"), nullptr; }
    int32_t nOuvreFenetre(const char*, const STResource*, int32_t, HWND, uint32_t, IVXContext*, CXError*) override {
        return Reached("open window"), 1;
    }
    uintptr_t nGetTopologyValue(const STElementRequest*) override { return Reached("topology value"), 0; }

    std::string m_sReached;

private:
    // Each label replaces the one before, so the string tells the last operation reached, and
    // stays empty as long as none was.
    void Reached(const char* pszOperation) { m_sReached = pszOperation; }
};

// The machine is reached by slot number from code that was not built with its header: this calls the object's
// table of virtual operations the same way, taking every argument that a register carries as a zero. No operation
// reached here reads its arguments.
void CallSlot(void* pObject, size_t nSlot) {
    using Slot = void (*)(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t);
    // The first word of a polymorphic object points to its table. A void pointer no longer knows
    // its type, so the caller must already have converted the object to the interface whose table
    // is wanted.
    void* const* const ppSlots = *static_cast<void* const* const*>(pObject);
    // The object and five zeros are passed whatever the operation declares. The window operation
    // declares eight arguments with the object, so its last two are not supplied, which holds only
    // while its override leaves them unread.
    reinterpret_cast<Slot>(ppSlots[nSlot])(pObject, 0, 0, 0, 0, 0);
}

// One expectation: the place in the table, counted from 0, and the label that the override at that
// place records.
struct stSlot {
    size_t nSlot;
    const char* pszOperation;
};

// The slots of the data interface, which the call frame's interface begins with.
const stSlot astDataSlots[] = {{6, "name kind"}, {11, "load element"}, {13, "action"}, {18, "language"}};

// The call frame's own slots that the engine calls.
const stSlot astCallFrameSlots[] = {
    {58, "result receiver"},   {97, "database context"},   {101, "project value"},  {131, "build call"},
    {132, "call procedure"},   {135, "main thread"},       {140, "current window"}, {141, "argument null"},
    {143, "argument value"},   {146, "argument variable"}, {149, "return value"},   {187, "variable or value"},
    {191, "thread's context"}, {209, "open window"},       {213, "topology value"},
};

}  // namespace

TEST(MachineSlots, TheDataInterfaceAndTheCallFrameAnswerAtTheSlotsThatTheMachineIsCalledBy) {
    for (const stSlot& stCase : astDataSlots) {
        // A new machine for each case starts with an empty label, so a slot that records nothing
        // cannot pass on the label of the case before.
        CRecordingMachine clMachine;
        // The cast selects the table to be read. Passing the machine's own address would read
        // whichever table the class happens to place first.
        CallSlot(static_cast<IVMData*>(&clMachine), stCase.nSlot);
        EXPECT_EQ(clMachine.m_sReached, stCase.pszOperation) << "data interface, slot " << stCase.nSlot;
    }
    // The call frame is asked at the data slots as well as at its own, so an operation such as the
    // action must answer at slot 13 through both interfaces.
    std::vector<stSlot> astFrame(std::begin(astDataSlots), std::end(astDataSlots));
    astFrame.insert(astFrame.end(), std::begin(astCallFrameSlots), std::end(astCallFrameSlots));
    for (const stSlot& stCase : astFrame) {
        CRecordingMachine clMachine;
        CallSlot(static_cast<IVM*>(&clMachine), stCase.nSlot);
        EXPECT_EQ(clMachine.m_sReached, stCase.pszOperation) << "call frame, slot " << stCase.nSlot;
    }
}

TEST(MachineSlots, ASlotThatTheMachineKeepsForItselfThrowsWhenCalled) {
    // The ranges of reserved slots of the call frame's interface, ends included; the first four are the data
    // interface's too.
    const std::pair<size_t, size_t> aRanges[] = {{0, 5},    {7, 10},    {12, 12},   {14, 17},   {23, 57},   {59, 96},
                                                 {98, 100}, {102, 130}, {156, 186}, {188, 190}, {195, 208}, {210, 212}};
    CRecordingMachine clMachine;
    for (const auto& [nFirst, nLast] : aRanges)
        for (size_t nSlot = nFirst; nSlot <= nLast; ++nSlot) {
            // A range that ends at 17 or below is tried on both interfaces: {14, 17} is, {23, 57}
            // is not. Higher numbers are not tried on the data interface, where they could lie
            // beyond its table.
            if (nLast <= 17) {
                EXPECT_THROW(CallSlot(static_cast<IVMData*>(&clMachine), nSlot), std::logic_error)
                    << "data interface, slot " << nSlot;
            }
            EXPECT_THROW(CallSlot(static_cast<IVM*>(&clMachine), nSlot), std::logic_error)
                << "call frame, slot " << nSlot;
            // The machine is shared by all the slots, so one override reached by mistake would
            // also fail this check for the slots after it.
            EXPECT_EQ(clMachine.m_sReached, "") << "slot " << nSlot;
        }
}
