#include <stdexcept>
#include <string>

#include "support/InertMachine.h"

namespace {

/// Tells which operation a call reached.
class CRecordingMachine : public CInertMachine {
public:
    uint32_t dwGetNameKind(const char*) override {
        m_sReached = "name kind";
        return 0;
    }
    CXError* pclLoadElement(STElementRequest*) override {
        m_sReached = "load element";
        return nullptr;
    }
    uintptr_t dwAction(uint32_t, uintptr_t) override {
        m_sReached = "action";
        return 0;
    }
    int32_t nGetLanguageCode() override {
        m_sReached = "language";
        return 0;
    }
    std::string m_sReached;
};

// The machine is reached by slot number from code that was not built with its header: this calls the object's
// table of virtual operations the same way, taking every argument as a pointer-sized zero.
void CallSlot(void* pObject, size_t nSlot) {
    using Slot = void (*)(void*, uintptr_t, uintptr_t);
    void* const* const ppSlots = *static_cast<void* const* const*>(pObject);
    reinterpret_cast<Slot>(ppSlots[nSlot])(pObject, 0, 0);
}

}  // namespace

TEST(MachineSlots, TheDataInterfaceAndTheCallFrameAnswerAtTheSlotsThatTheMachineIsCalledBy) {
    struct stCase {
        size_t nSlot;
        const char* pszOperation;
    };
    const stCase astCases[] = {{6, "name kind"}, {11, "load element"}, {13, "action"}, {18, "language"}};
    for (const stCase& stCase : astCases) {
        CRecordingMachine clMachine;
        IVMData* piData = &clMachine;
        CallSlot(piData, stCase.nSlot);
        EXPECT_EQ(clMachine.m_sReached, stCase.pszOperation) << "data interface, slot " << stCase.nSlot;

        // The call frame's interface begins with the same slots.
        clMachine.m_sReached.clear();
        IVM* piVM = &clMachine;
        CallSlot(piVM, stCase.nSlot);
        EXPECT_EQ(clMachine.m_sReached, stCase.pszOperation) << "call frame, slot " << stCase.nSlot;
    }
}

TEST(MachineSlots, ASlotThatTheMachineKeepsForItselfThrowsWhenCalled) {
    CRecordingMachine clMachine;
    for (const size_t nSlot : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 14, 15, 16, 17}) {
        EXPECT_THROW(CallSlot(static_cast<IVMData*>(&clMachine), nSlot), std::logic_error) << "slot " << nSlot;
        EXPECT_EQ(clMachine.m_sReached, "") << "slot " << nSlot;
    }
}
