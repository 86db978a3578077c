// Every served overload, called through its wrapper as a machine calls it: once on a thread without a database
// context, once with a context of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "base/ManipAUB.h"
#include "base/Ref.h"
#include "base/XError.h"
#include "commands/ComposanteVardex.h"
#include "component/DescriptionTables.h"
#include "component/Exports.h"
#include "context/Context.h"
#include "host/Link.h"
#include "host/ObjetComposante.h"
#include "host/VXLinkDescription.h"
#include "storage/VXManager.h"
#include "support/BoundMachine.h"
#include "support/InertMachine.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "values/Any.h"
#include "values/KLMemoImage.h"
#include "values/Money.h"
#include "values/TabAny.h"

namespace {

// The transaction library asks the module that holds the contexts for the engine's services.
[[maybe_unused]] void* (*const gpfKeepQueryProxy)(int32_t) = &pQueryProxy;

/// New descriptions of each kind and new objects of each class, as a machine makes them for a script.
class CNewObjects {
public:
    CNewObjects(IVM* piMachine) {
        m_apiDescriptions[0] = static_cast<IVXDescription*>(pQueryProxy(proxy::FileDescription));
        m_apiDescriptions[1] = static_cast<IVXDescription*>(pQueryProxy(proxy::ItemDescription));
        m_apiDescriptions[2] = static_cast<ILink*>(pQueryProxy(proxy::LinkDescription))->piGetLinkDescription();
        for (IVXDescription* piDescription : m_apiDescriptions) piDescription->ExternalAddRef();
        CCtxInfo clInfo{nullptr, piMachine};
        for (const STClass* pstClass : gpstTabClasse)
            m_apiObjects.push_back(pstClass->pstConstructors[0].pfWrapper(nullptr, &clInfo, nullptr));
    }
    ~CNewObjects() {
        for (IVXDescription* piDescription : m_apiDescriptions) piDescription->nExternalRelease();
        for (IObjetComposante* piObject : m_apiObjects)
            if (piObject) piObject->vRelease();
    }

    IVXDescription* piDescription(uint32_t dwCode) const { return m_apiDescriptions[dwCode - 0x35]; }
    /// The object of the class that a type word names by its rank among the type references.
    void* pObject(uint32_t dwWord) const {
        const std::string_view svName = gstTabTypeRef[(dwWord >> typeword::ClassShift) - 1];
        for (size_t n = 0; n < gpstTabClasse.size(); ++n)
            if (m_apiObjects[n] && gpstTabClasse[n]->pszTypeReference == svName) return m_apiObjects[n]->vpGetObjetC();
        return nullptr;
    }

private:
    IVXDescription* m_apiDescriptions[3] = {};
    std::vector<IObjetComposante*> m_apiObjects;
};

/// Arguments of the neutral kind for each declared type word: zero, an empty text, a null value, an empty array, and
/// new objects when some are given.
class CNeutralArguments {
public:
    CNeutralArguments(std::span<const uint32_t> adwWords, const CNewObjects* pclObjects) : m_pclObjects(pclObjects) {
        for (const uint32_t dwWord : adwWords) m_apAddresses.push_back(pAdd(dwWord));
    }
    void** ppGet() { return m_apAddresses.data(); }

private:
    void* pAdd(uint32_t dwWord) {
        if (dwWord & typeword::ByReference) {
            CAny& clVariable = m_aclValues.emplace_back();
            clVariable.__SetType(type::AnsiString);
            return &clVariable.clGetDSTR();
        }
        switch (dwWord & typeword::CodeMask) {
        case 0x1f: return &m_aclValues.emplace_back();
        case 0x0a: return &m_astMoney.emplace_back();
        case 0x50: return &m_astExpressions.emplace_back(STManipAUB{reinterpret_cast<uint8_t*>(m_szEmpty), 19});
        case 0x53: return &m_astArrays.emplace_back(STTabAny{nullptr, 0});
        case 0x09:
        case 0x0b:
        case 0x0c: return &m_allWords.emplace_back(0);
        case 0x01:
        case 0x04:
        case 0x08:
        case 0x0f: return &m_allWords.emplace_back(0);
        case 0x1e: return &m_apPointers.emplace_back(m_apclMemos.emplace_back(MakeRef<CKLMemoImage>()).get());
        case 0x35:
        case 0x36:
        case 0x37: return &m_apPointers.emplace_back(m_pclObjects ? m_pclObjects->piDescription(dwWord) : nullptr);
        case 0x6f: return &m_apPointers.emplace_back(m_pclObjects ? m_pclObjects->pObject(dwWord) : nullptr);
        // Every other word is a kind of name.
        default: return &m_apPointers.emplace_back(m_szEmpty);
        }
    }

    const CNewObjects* m_pclObjects;
    char m_szEmpty[1] = "";
    std::deque<CAny> m_aclValues;
    std::deque<CMoney> m_astMoney;
    std::deque<STManipAUB> m_astExpressions;
    std::deque<STTabAny> m_astArrays;
    std::deque<int64_t> m_allWords;
    std::deque<void*> m_apPointers;
    std::deque<CRef<CKLMemoImage>> m_apclMemos;
    std::vector<void*> m_apAddresses;
};

/// Takes over what a command hands back, as a machine does, and remembers its type word.
class CReceivingMachine : public CInertMachine {
public:
    IVXContext* piGetVXContext(CXError*) override { return m_piContext; }
    bool bThreadPrincipal() override { return true; }
    void RenvoieValeur(uint32_t, const void* pValue, uint32_t dwType) override {
        m_adwHanded.push_back(dwType);
        if ((dwType & typeword::CodeMask) == 0x6f) {
            if (IObjetComposante* piObject = *static_cast<IObjetComposante* const*>(pValue)) piObject->vRelease();
        } else if (dwType == 0x1e) {
            if (CKLMemoImage* pclMemo = *static_cast<CKLMemoImage* const*>(pValue)) pclMemo->dwRelease();
        }
    }

    IVXContext* m_piContext = nullptr;
    std::vector<uint32_t> m_adwHanded;
};

class EveryWrapper : public testing::Test {
protected:
    /// Calls every served overload and checks that each handed back exactly one value of its declared result type,
    /// or none for a command without a result.
    void CallAll(const CNewObjects* pclObjects = nullptr) {
        int nCalled = 0;
        for (const STCommand& stCommand : gstTabFonction) {
            for (uint32_t n = 0; n < stCommand.dwGetOverloadCount(); ++n) {
                const STOverload& stOverload = stCommand.pstOverloads[n];
                if (!stOverload.pfWrapper) continue;
                const std::string sName = std::string(stCommand.pszEnglish) + " " + std::to_string(n);
                CNeutralArguments clArguments({stOverload.pdwSignature + 1, stOverload.dwGetArgumentCount()},
                                              pclObjects);
                STKLAppel stCall{&m_clMachine, 0, static_cast<int32_t>(stCommand.dwNumber & 0xFFFF), 0,
                                 stOverload.dwGetArgumentCount()};
                m_clComponent.pclGetError()->RAZ();
                m_clMachine.m_adwHanded.clear();
                STKLAppel* pstFormer = m_clComponent.ChangeContexteAppel(&stCall);
                try {
                    EXPECT_EQ(stOverload.pfWrapper(&stCall, &m_clComponent, clArguments.ppGet()), 0) << sName;
                } catch (const CXError& clError) {
                    ADD_FAILURE() << sName << " let an error out: " << clError.pszGetUserMessage();
                } catch (const std::exception& clError) {
                    ADD_FAILURE() << sName << " let an exception out: " << clError.what();
                } catch (...) {
                    ADD_FAILURE() << sName << " let an exception out";
                }
                m_clComponent.ChangeContexteAppel(pstFormer);
                // A record comes back as a text, an object under its plain code.
                uint32_t dwResult = stOverload.pdwSignature[0] & typeword::CodeMask;
                if (dwResult == 0x4b) dwResult = 0x13;
                EXPECT_EQ(m_clMachine.m_adwHanded, dwResult ? std::vector<uint32_t>{dwResult} : std::vector<uint32_t>{})
                    << sName;
                ++nCalled;
            }
        }
        EXPECT_EQ(nCalled, 881);
    }

    CReceivingMachine m_clMachine;
    CComposanteVardex m_clComponent;
};

TEST_F(EveryWrapper, RunsWithoutAContextAndReportsNothing) {
    CallAll();
    EXPECT_FALSE(m_clComponent.pclGetError()->bIsError());
}

TEST_F(EveryWrapper, RunsOnAContextThatHasNothingOpen) {
    BindMachine();
    CTempFolder clFolder;
    const std::string sFormerDirectory = std::string(CHeapPtr<char>(getcwd(nullptr, 0)).get());
    ASSERT_EQ(chdir(clFolder.sPath().c_str()), 0);
    CVXManager clEngine;
    gpclVXManager = &clEngine;
    clEngine.bInit();
    CContext* pclContext = clEngine.xpclGetContext();
    m_clMachine.m_piContext = pclContext;

    {
        const CNewObjects clObjects(&m_clMachine);
        CallAll(&clObjects);
    }

    m_clMachine.m_piContext = nullptr;
    m_clComponent.TermKLL();
    pclContext->nExternalRelease();
    clEngine.Term();
    gpclVXManager = nullptr;
    EXPECT_EQ(chdir(sFormerDirectory.c_str()), 0);
}

}  // namespace
