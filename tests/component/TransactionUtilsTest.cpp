// The utilities that the transaction library asks the engine for, as a library built apart reaches them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "component/TransactionUtils.h"

namespace {

/// The utilities as a transaction library built without the engine's headers declares them.
class IOutsideUtils {
public:
    virtual int32_t nGetVersion() = 0;
    virtual int32_t nGetCompatSince() = 0;
    virtual int32_t nGetDllNum() = 0;
    virtual void EmptySlot1() = 0;
    virtual void EmptySlot2() = 0;
    virtual void EmptySlot3() = 0;
    virtual IOutsideUtils* ExternalAddRef() = 0;
    virtual int32_t nExternalRelease() = 0;
    virtual const char* pszGetName(IVXContext* piContext, const char* pszName, int64_t llGuard) = 0;
    virtual ~IOutsideUtils() = default;
};

/// The place of a virtual operation in its table, counted from 0, from its member pointer.
template <class TMember>
size_t nSlotOf(TMember pmOperation) {
    struct {
        uintptr_t nAddressOrOffset;
        ptrdiff_t nAdjustment;
    } stPointer;
    static_assert(sizeof pmOperation == sizeof stPointer);
    std::memcpy(&stPointer, &pmOperation, sizeof stPointer);
    // A virtual operation is given by its offset in the table, plus one.
    return (stPointer.nAddressOrOffset - 1) / sizeof(void*);
}

TEST(TransactionUtils, KeepTheSlotsThatALibraryBuiltApartCalls) {
    // After the operations of the outside interface and its destructor, which takes two slots.
    ASSERT_EQ(nSlotOf(&IVXTransactionUtils::pszGetName), 8u);
    EXPECT_GE(nSlotOf(&IVXTransactionFiles::bGetFileInfo), 11u);
    EXPECT_GE(nSlotOf(&IVXTransactionFiles::bIsTransactionRecord), 11u);

    auto* piOutside = reinterpret_cast<IOutsideUtils*>(static_cast<IVXTransactionUtils*>(new CTransactionUtils));
    EXPECT_EQ(piOutside->nGetVersion(), 1);
    EXPECT_EQ(piOutside->nGetCompatSince(), 1);
    EXPECT_EQ(piOutside->nGetDllNum(), 7);
    EXPECT_EQ(piOutside->ExternalAddRef(), piOutside);
    EXPECT_EQ(piOutside->pszGetName(nullptr, "JournalIdentification", IVXTransactionUtils::llGuard + 1), nullptr);
    piOutside->ExternalAddRef();
    EXPECT_EQ(piOutside->nExternalRelease(), 1);
    piOutside->ExternalAddRef();
    EXPECT_EQ(piOutside->nExternalRelease(), 1);
    // The destructor's own slot frees it, as a release would.
    delete piOutside;
}

}  // namespace
