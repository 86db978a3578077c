// Values that a program keeps by name on a database server.
#include "client/Capabilities.h"
#include "client/SerialiseClientServeur.h"
#include "client/VXClient.h"
#include "context/Context.h"
#include "native/NAVXConnection.h"
#include "storage/VXError.h"
#include "tablemanager/TableManager.h"

bool CContext::bVSauveParametre(Text pszConnection, Text pszName, const CAny* pclValue) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::StoredParameters, 141);
        CSerialiseClientServeur clBody;
        clBody.InitSerialisation();
        clBody.AddPart([&](CRZBuffer& clPart) { CSerializeRPC::bSerializeCAny(&clPart, pclValue, 0); });
        clBody.bTermineSerialisation();
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwSauveParam(pclConnection, pszName, &clBody),
                                &clBody);
    });
}

bool CContext::bVChargeParametre(CAny* pclResult, Text pszConnection, Text pszName, const CAny* pclDefault) {
    return __bRunCommand([&] {
        if (pszConnection) {
            __xVChargeParametreClient(pclResult, pszConnection, pszName, pclDefault);
            return;
        }
        if (!pclDefault) xThrowError(family::Context, 146, err::ParameterNeedsConnection);
        // Without a connection the two texts come one place early: the name is the connection, the default the name.
        CAny clName = *pclDefault;
        if (clName.nCastTo(type::AnsiString) != result::Ok)
            xThrowError(family::Context, 146, err::ParameterNeedsConnection);
        __xVChargeParametreClient(pclResult, pszName, clName.clGetDSTR().pszGetString(), nullptr);
    });
}

void CContext::__xVChargeParametreClient(CAny* pclResult, Text pszConnection, Text pszName, const CAny* pclDefault) {
    CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::StoredParameters, 142);
    CSerialiseClientServeur clBody;
    clBody.InitSerialisation();
    clBody.AddPart([&](CRZBuffer& clPart) {
        clPart << uint8_t{pclDefault != nullptr};
        if (pclDefault) CSerializeRPC::bSerializeCAny(&clPart, pclDefault, 0);
    });
    clBody.bTermineSerialisation();
    pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwChargeParam(pclConnection, pszName, &clBody), &clBody);
    clBody.bDeserialisation();
    CSerializeRPC::bDeserializeCAny(clBody.pclGetRZBufferPartie(0, true), pclResult, 0);
}

bool CContext::bVSupprimeParametre(Text pszConnection, Text pszName) {
    return __bRunCommand([&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::StoredParameters, 143);
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwSupprimeParam(pclConnection, pszName, &clBody),
                                &clBody);
    });
}

bool CContext::bVListeParametre(char** ppszResult, Text pszConnection) {
    return __bRunForText(ppszResult, "", shape::Full, [&] {
        CNAVXConnection* pclConnection = __xpclGetServer(pszConnection, eFONC_CS::StoredParameters, 144);
        CSerialiseClientServeur clBody;
        pclConnection->xdwCheck(pclConnection->pclGetVXClient()->dwListeParam(pclConnection, ppszResult, &clBody),
                                &clBody);
    });
}
