// The procedures that a database server keeps and runs for a program, and the debugger that can follow them.
#include <vector>

#include "base/SimpleBuffer.h"
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "host/KLVariable.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

namespace {

/// The kind of a variable that the program passes by reference.
constexpr int32_t ReferenceKind = 13;

/// How a debugger attaches: to the server, to one target, or through a filter.
namespace attach {
inline constexpr uint8_t Direct = 1;
inline constexpr uint8_t Target = 2;
inline constexpr uint8_t Filter = 3;
}  // namespace attach

/// The empty text that a procedure's result is when the server gives none: a C string, neither null nor marked for
/// the machine.
void SetEmptyText(CAny* pclResult) {
    pclResult->SetText("");
}

}  // namespace

void CContext::__xExecuteProcedure(CAny* pclResult, Text pszConnection, Text pszProcedure, uint32_t nParameters,
                                   uint32_t nSite, CFunctionRef<bool(uint32_t, CAny*)> fnWrite,
                                   CFunctionRef<void(uint32_t, const CAny&)> fnRead) {
    CNAVXConnection* pclConnection = m_clTableManager.xpclGetConnectionCS(pszConnection);
    if (!pclConnection->bIsFoncSupported(eFONC_CS::StoredProcedures)) {
        SetEmptyText(pclResult);
        CTableManager::xRequireFunction(*pclConnection, eFONC_CS::StoredProcedures, family::Context, nSite);
    }
    CVXClient* pclClient = pclConnection->pclGetVXClient();
    const uint32_t dwFlags = CSerialiseClientServeur::nComToXErrorFlags(pclClient);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << nParameters;
        for (uint32_t i = 0; i < nParameters; ++i) {
            CAny clValue;
            clPart << uint8_t{fnWrite(i, &clValue)};
            CSerializeRPC::bSerializeCAny(&clPart, &clValue, dwFlags);
        }
    });
    clBody.bTermineSerialisation();
    const uint32_t dwResult = pclClient->dwExecuteProc(pclConnection, m_nContextID, pszProcedure, &clBody);
    if (dwResult == reply::Error) SetEmptyText(pclResult);
    pclConnection->xdwCheck(dwResult, &clBody);

    // Bit 0 of the map stands for the result, bit i for parameter i, from the least significant bit of each byte.
    clBody.bDeserialisation();
    CRZBuffer& clAnswer = *clBody.pclGetRZBufferPartie(0, true);
    const uint8_t* pbyMap = clAnswer.xpbyTake(nParameters / 8 + 1);
    const std::vector<uint8_t> abyMap(pbyMap, pbyMap + nParameters / 8 + 1);
    const auto bPresent = [&](uint32_t i) { return (abyMap[i / 8] >> (i % 8)) & 1; };
    if (bPresent(0)) CSerializeRPC::bDeserializeCAny(&clAnswer, pclResult, dwFlags);
    for (uint32_t i = 1; i <= nParameters; ++i) {
        if (!bPresent(i)) continue;
        CAny clValue;
        CSerializeRPC::bDeserializeCAny(&clAnswer, &clValue, dwFlags);
        fnRead(i - 1, clValue);
    }
}

bool CContext::bVExecuteProcedure(CAny* pclResult, Text pszConnection, Text pszProcedure, uint32_t nVariables,
                                  IKLVariable** apiVariables) {
    return __bRunCommand([&] {
        __xExecuteProcedure(
            pclResult, pszConnection, pszProcedure, nVariables, 131,
            [&](uint32_t i, CAny* pclValue) {
                CXError clError;
                if (!apiVariables[i]->bGetValue(pclValue, &clError)) xThrowError(&clError);
                return apiVariables[i]->nGetKind() == ReferenceKind;
            },
            [&](uint32_t i, const CAny& clValue) {
                CXError clError;
                if (!apiVariables[i]->bSetValue(&clValue, &clError)) xThrowError(&clError);
            });
    });
}

bool CContext::bVExecuteProcedureAny(CAny* pclResult, Text pszConnection, Text pszProcedure, uint32_t nValues,
                                     CAny* aclValues) {
    return __bRunCommand([&] {
        __xExecuteProcedure(
            pclResult, pszConnection, pszProcedure, nValues, 135,
            [&](uint32_t i, CAny* pclValue) {
                *pclValue = aclValues[i];
                return false;
            },
            [&](uint32_t i, const CAny& clValue) { aclValues[i] = clValue; });
    });
}

void CContext::__xAttacheDebogueur(Text pszConnection, uint32_t nSite, const CSimpleBuffer* pclData,
                                   CFunctionRef<void(CRZBuffer&)> fnWrite) {
    CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::Debugger, nSite);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) { fnWrite(clPart); });
    clBody.bTermineSerialisation();
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwAttacheDebogueur(pclConnection, pclData, &clBody),
                            &clBody);
}

bool CContext::bAttacheDebogueurDirect(Text pszConnection, const CSimpleBuffer* pclData) {
    return __bRunCommand(
        [&] { __xAttacheDebogueur(pszConnection, 136, pclData, [](CRZBuffer& clPart) { clPart << attach::Direct; }); });
}

bool CContext::bAttacheDebogueurDirect(Text pszConnection, uint64_t ullTarget, const CSimpleBuffer* pclData) {
    return __bRunCommand([&] {
        __xAttacheDebogueur(pszConnection, 137, pclData,
                            [&](CRZBuffer& clPart) { clPart << attach::Target << ullTarget; });
    });
}

bool CContext::bAttacheDebogueurFiltre(Text pszConnection, Text pszFilter1, Text pszFilter2, Text pszFilter3,
                                       Text pszFilter4, const CSimpleBuffer* pclData) {
    return __bRunCommand([&] {
        __xAttacheDebogueur(pszConnection, 138, pclData, [&](CRZBuffer& clPart) {
            clPart << attach::Filter;
            for (const Text pszFilter : {pszFilter1, pszFilter2, pszFilter3, pszFilter4}) clPart.SetString(pszFilter);
        });
    });
}
