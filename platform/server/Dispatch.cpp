// The table of the functions that the server serves. Each family lists its rows in its own file.
#include <span>
#include <unordered_map>

#include "client/VXSocket.h"
#include "platform/server/Families.h"
#include "platform/server/Peer.h"
#include "platform/server/Request.h"
#include "storage/VXError.h"

namespace {

const std::unordered_map<int16_t, const stFunctionRow*>& mapFunctions() {
    static const auto s_mapFunctions = [] {
        std::unordered_map<int16_t, const stFunctionRow*> mapRows;
        for (const std::span<const stFunctionRow> astFamily : aastFamilies())
            for (const stFunctionRow& stRow : astFamily) mapRows[static_cast<int16_t>(stRow.eFunction)] = &stRow;
        return mapRows;
    }();
    return s_mapFunctions;
}

enum class eWAIT { Plain, Pumping, Closing, NoReply };

}  // namespace

const stFunctionRow* pstFindFunction(int16_t nFunction) {
    const auto itRow = mapFunctions().find(nFunction);
    return itRow == mapFunctions().end() ? nullptr : itRow->second;
}

bool bHasNoReply(int16_t nFunction) {
    switch (nFunction) {
#define FUNCTION(number, name, operation, wait) \
    case number:                                \
        return eWAIT::wait == eWAIT::NoReply;
#include "client/Functions.def"
#undef FUNCTION
    default: return false;
    }
}

/// The shapes of the replies that the client reads whatever the result, so that an error reply must have them too: one
/// byte alone, or the fields that come before the message, each number as zeros and each text or block as a zero
/// length. A function of the client that is not here reads nothing before the message.
constexpr stFunctionRow astUnservedShapes[] = {
    {eFUNCTION::SetVNbEssais, nullptr, eREPLYFORM::Byte},
    // A text, a block or a 32-bit number.
    {eFUNCTION::ActivateTask, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::BackupInfo, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::CheckRZL, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::DataBaseList, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::DataBaseListEx, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::DataBaseListNoSession, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::GetAuditInfo, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::GetGenerationNumber, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::GetInfoPerf, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeGroupe, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeParam, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeTransaction, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeUtilisateur, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeUtilisateurConnecte, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeUtilisateurConnecte2, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::ListeUtilisateurConnecteLogical, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::StoredElementList, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::TableList, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::TableListGUID, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::TaskList, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::TriggerList, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VCopieFichierServeurSrcGetBlock, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VInfoDroit, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VInfoPropriete, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VInfoServeur, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VListeLiaison, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VModifieDroit, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VModifiePropriete, nullptr, eREPLYFORM::Standard, 4},
    {eFUNCTION::VPriority, nullptr, eREPLYFORM::Standard, 4},
    // Two texts; a block and the server's time; a 64-bit number.
    {eFUNCTION::InfoGroupe, nullptr, eREPLYFORM::Standard, 8},
    {eFUNCTION::PingPong, nullptr, eREPLYFORM::Standard, 8},
    {eFUNCTION::VRecordInfo, nullptr, eREPLYFORM::Standard, 8},
    // Two 64-bit bounds; the fields of a user, plain and extended; the fields that start a copy.
    {eFUNCTION::GetNextIdAutoBounds, nullptr, eREPLYFORM::Standard, 16},
    {eFUNCTION::InfoUtilisateur, nullptr, eREPLYFORM::Standard, 24},
    {eFUNCTION::InfoUtilisateurEx, nullptr, eREPLYFORM::Standard, 40},
    {eFUNCTION::VCopieFichierInitServeurSrc, nullptr, eREPLYFORM::Standard, 20},
    {eFUNCTION::VCopieFichierInitServeurSrc2, nullptr, eREPLYFORM::Standard, 24},
};

stFunctionRow stRowOfUnserved(int16_t nFunction) {
    const auto eFunction = static_cast<eFUNCTION>(nFunction);
    if (bHasNoReply(nFunction)) return {eFunction, nullptr, eREPLYFORM::None};
    for (const stFunctionRow& stShape : astUnservedShapes)
        if (stShape.eFunction == eFunction) return stShape;
    return {eFunction, nullptr};
}

stRequest::stRequest(CPeer& clFrom, const stFrameHeader& stFrame, std::shared_ptr<stPeerSession> pstFrom,
                     std::vector<uint8_t>&& abyFrom)
    : clPeer(clFrom),
      stHeader(stFrame),
      pstSession(std::move(pstFrom)),
      abyBody(std::move(abyFrom)),
      clFields(abyBody, clFrom.pszGetName()) {
    clReply.InitSerialisation();
}

stPeerSession& stRequest::xstSession() const {
    if (!pstSession || !pstSession->bValidated)
        xThrowError(family::ServerLink, 1, err::ServerLinkFailed, clPeer.pszGetName());
    return *pstSession;
}

void stRequest::OutText(const char* pszText) {
    CFieldWriter clMeasure;
    clMeasure.Put(pszText);
    const size_t nAt = abyOut.size();
    abyOut.resize(nAt + clMeasure.llGetSize());
    CFieldWriter(abyOut.data() + nAt).Put(pszText);
}
