/*
 * Drives the class descriptions through their function pointers: construct, read, write, copy,
 * compare and release. The fixture is itself the machine, so arrays that a constructor asks for
 * come from piNewArray, and a value that a property reader returns lands in m_sHanded. Tests then
 * compare those strings and the reference counts of the two arrays.
 */
#include <gtest/gtest.h>

#include "component/DescriptionTables.h"
#include "host/KLTableau.h"
#include "host/ObjetComposante.h"
#include "support/InertMachine.h"
#include "values/KLDSTR.h"

namespace {

struct CArray final : IKLTableau {
    void AddRef() override { ++nReferences; }
    void Release(IVM*) override { --nReferences; }
    bool bDimensionne(uint16_t, int32_t, IVM*, CXError*) override { return true; }
    // The assignment is also the result: a null source gives false, another one gives true and is
    // remembered for the test.
    bool bCopie(IKLTableau* piSource, IVM*, CXError*) override { return (piCopied = piSource); }
    int32_t nGetCount() override { return 0; }
    bool bGetElement(int32_t, CAny*, CXError*) override { return false; }
    bool bSetElement(int32_t, const CAny*, CXError*) override { return false; }

    // Starts at 1 for the reference that the object asking for the array takes over.
    int nReferences = 1;
    IKLTableau* piCopied = nullptr;
};

class ClassWrappers : public testing::Test, public CInertMachine {
protected:
    ClassWrappers() { CKLDSTRBase::bInit(); }
    ~ClassWrappers() override { CKLDSTRBase::Term(); }

    // Hands out the two arrays in order, then null, which lets a test make a construction fail.
    IKLTableau* piNewArray() override { return m_nArrays < 2 ? &m_aclArrays[m_nArrays++] : nullptr; }
    // A text arrives as the address of a char pointer, a number as the address of its 32 bits.
    // Type 0x70 leaves m_sHanded as it was.
    void RenvoieValeurPropriete(CCtxInfo*, const void* pValue, uint32_t dwType) override {
        if (dwType == type::Text)
            m_sHanded = *static_cast<const char* const*>(pValue);
        else if (dwType != 0x70)
            m_sHanded = std::to_string(*static_cast<const int32_t*>(pValue));
    }

    IObjetComposante* piNew(const STClass& stClass) {
        return stClass.pstConstructors[0].pfWrapper(nullptr, &m_clInfo, nullptr);
    }
    /// The values of the properties that can be written, each followed by a bar.
    std::string Describe(const STClass& stClass, IObjetComposante* piObject) {
        std::string sValues;
        for (const STClassProperty& stProperty : std::span(stClass.pstProperties, stClass.dwPropertyCount)) {
            if (!stProperty.pfSet) continue;
            stProperty.pfGet(piObject->vpGetObjetC(), &m_clInfo, nullptr);
            sValues += m_sHanded + "|";
        }
        return sValues;
    }

    const STClass& m_stBackup = *gpstTabClasse[1];
    const STClass& m_stTask = *gpstTabClasse[2];
    CCtxInfo m_clInfo{nullptr, this};
    CArray m_aclArrays[2];
    int m_nArrays = 0;
    std::string m_sHanded;
};

TEST_F(ClassWrappers, EachPropertyHasItsOwnValueAndIsCopied) {
    // The middle string holds the values of a new object, the last one those after writing. In the
    // first row "||1||0|||0|" is eight values, five of them empty.
    const std::tuple<const STClass&, const char*, const char*> aCases[] = {
        {m_stBackup, "||1||0|||0|", "10|11|12|13|14|15|16|17|"},
        {m_stTask, "|||||0|1|||", "10|11|12|13|14|15|16|17|18|"}};
    for (const auto& [stClass, pszNew, pszWritten] : aCases) {
        IObjetComposante* piSource = piNew(stClass);
        IObjetComposante* piCopy = piNew(stClass);
        EXPECT_EQ(Describe(stClass, piSource), pszNew);
        for (uint32_t i = 0; i < stClass.dwPropertyCount; ++i) {
            const STClassProperty& stProperty = stClass.pstProperties[i];
            // Property i gets 10 + i, so two properties that shared one storage place would show
            // the same number.
            uint32_t dwValue = 10 + i;
            const std::string sValue = std::to_string(dwValue);
            const char* pszValue = sValue.c_str();
            // A setter takes an array of argument addresses. For a text the address leads to a
            // char pointer that lives for this turn of the loop, so the object must keep its own
            // characters.
            void* pArgument = stProperty.dwType == type::Text ? static_cast<void*>(&pszValue) : &dwValue;
            if (stProperty.pfSet) stProperty.pfSet(piSource->vpGetObjetC(), &pArgument, &m_clInfo, nullptr);
        }
        EXPECT_TRUE(stClass.pfCopy(piCopy->vpGetObjetC(), piSource->vpGetObjetC(), &m_clInfo, nullptr));
        // The source goes before the copy is read, so the copy cannot lean on the source's memory.
        piSource->vRelease();
        EXPECT_EQ(Describe(stClass, piCopy), pszWritten);
        piCopy->vRelease();
    }
    // The source task took the first array and its copy the second, and copying the task copied
    // one array into the other.
    EXPECT_EQ(m_aclArrays[1].piCopied, &m_aclArrays[0]);
}

TEST_F(ClassWrappers, ATaskHoldsOneReferenceToItsArrayAndNeedsOne) {
    IObjetComposante* piTask = piNew(m_stTask);
    m_stTask.pstProperties[9].pfGet(piTask->vpGetObjetC(), &m_clInfo, nullptr);
    // One reference belongs to the task and one was added for the reader's caller. The fixture
    // does not give that one back, so 1 remains after the release.
    EXPECT_EQ(m_aclArrays[0].nReferences, 2);
    piTask->vRelease();
    EXPECT_EQ(m_aclArrays[0].nReferences, 1);

    // Pretends that both arrays are gone, so the constructor gets null and must give no object.
    m_nArrays = 2;
    EXPECT_EQ(piNew(m_stTask), nullptr);
}

TEST_F(ClassWrappers, AnObjectAnswersOnlyToItsOwnTypeAndEqualsOnlyItself) {
    // Two distinct addresses serve as types. No object lies behind them, so they may be compared
    // but not called.
    static char acTokens[2];
    auto* piBackupType = reinterpret_cast<ITypeDescription*>(&acTokens[0]);
    auto* piTaskType = reinterpret_cast<ITypeDescription*>(&acTokens[1]);
    EXPECT_EQ(*m_stBackup.pfSetType(piBackupType), piBackupType);
    m_stTask.pfSetType(piTaskType);

    IObjetComposante* piBackup = piNew(m_stBackup);
    IObjetComposante* piOther = piNew(m_stBackup);
    void* pObject = nullptr;
    EXPECT_TRUE(piBackup->vbGetObjetC(pObject, piBackupType, 0, nullptr));
    EXPECT_EQ(pObject, piBackup->vpGetObjetC());
    EXPECT_FALSE(piBackup->vbGetObjetC(pObject, piTaskType, 0, nullptr));
    EXPECT_EQ(pObject, nullptr);

    IObjetBase* piValue = piBackup->vpiGetObjetBase();
    IObjetBase* piOtherValue = piOther->vpiGetObjetBase();
    // The values are released after their objects, which shows that each holds a reference of its
    // own.
    piBackup->vRelease();
    piOther->vRelease();
    EXPECT_TRUE(piValue->vbEgaliteObjet(piValue));
    EXPECT_FALSE(piValue->vbEgaliteObjet(piOtherValue));
    piValue->vRelease();
    piOtherValue->vRelease();
}

}  // namespace
