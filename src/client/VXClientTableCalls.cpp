// Remote calls of the browsing road: pages, data accesses, records, locks, positions, filters, names, links, views
// and queries.
#include "base/SimpleBuffer.h"
#include "client/Handles.h"
#include "client/RemoteCall.h"
#include "client/SerialiseClientServeur.h"
#include "client/SerializeRPC.h"
#include "storage/Memo.h"
#include "values/KLBIN.h"

namespace {

// Turns a flag into an int8_t of exactly 1 or 0, so that Send receives a one-byte integer and not
// a bool: true gives 1, false gives 0. The methods below use it for their bool parameters; flags
// already declared as uint8_t or int8_t go to Send as they are.
int8_t i8(bool bValue) {
    return bValue ? 1 : 0;
}

}  // namespace

// Pages and memos

uint32_t CVXClient::dwGetPage(Session* pclSession, uint32_t dwAccess, const char* pszItem, ePARSEDIRECTION eDirection,
                              int64_t llCount, int32_t nOptions, bool bFiltered, uint32_t dwPage, uint32_t dwMinimum,
                              uint32_t dwMaximum, uint32_t dwSize, int64_t llFrom, int32_t nRestart, Body* pclBody) {
    // The cast and i8 set the types that Send receives: the direction and the filter flag go as
    // int8_t, while llCount and llFrom stay 64 bits wide. Changing a parameter's type therefore
    // changes what is handed to Send, even where the value is the same. The body is not sent here;
    // it only receives the reply.
    return CRemoteCall(this, eFUNCTION::GetPage, pclSession)
        .Send(dwAccess, pszItem, static_cast<int8_t>(eDirection), llCount, nOptions, i8(bFiltered), dwPage, dwMinimum,
              dwMaximum, dwSize, llFrom, nRestart)
        .dwReply(pclBody);
}

// Differs from dwGetPage in how the start is given: there is no llFrom, and pclBody goes out as
// the last field after nRestart. The caller must fill the body before the call, and finds the
// reply in that same body afterwards.
uint32_t CVXClient::dwGetPageKey(Session* pclSession, uint32_t dwAccess, const char* pszItem,
                                 ePARSEDIRECTION eDirection, int64_t llCount, int32_t nOptions, bool bFiltered,
                                 uint32_t dwPage, uint32_t dwMinimum, uint32_t dwMaximum, uint32_t dwSize,
                                 int32_t nRestart, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetPageKey, pclSession)
        .Send(dwAccess, pszItem, static_cast<int8_t>(eDirection), llCount, nOptions, i8(bFiltered), dwPage, dwMinimum,
              dwMaximum, dwSize, nRestart, pclBody)
        .dwReply(pclBody);
}

// Takes neither a direction, a count nor a restart value, unlike the two page calls above. What
// else the request needs has to be in pclBody, which is sent last and then receives the reply.
uint32_t CVXClient::dwGetPageRecherche(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nOptions,
                                       bool bFiltered, uint32_t dwPage, uint32_t dwMinimum, uint32_t dwMaximum,
                                       uint32_t dwSize, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetPageRecherche, pclSession)
        .Send(dwAccess, pszItem, nOptions, i8(bFiltered), dwPage, dwMinimum, dwMaximum, dwSize, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVPositionneAndGetPage(Session* pclSession, uint32_t dwAccess, const char* pszItem,
                                            int32_t nPosition, _eVPRECISION ePrecision, uint32_t dwOptions,
                                            bool bFiltered, uint32_t dwPage, uint32_t dwMinimum, uint32_t dwMaximum,
                                            uint32_t dwSize, int64_t llFrom, int32_t nRestart, Body* pclBody) {
    // Joins a positioning and a page request in one round trip. From bFiltered onwards the fields
    // follow the order of dwGetPage, but the part before them differs: nPosition, the precision
    // and dwOptions stand where that call has direction, count and options. The precision is sent
    // as int32_t, not as int8_t like the direction there.
    return CRemoteCall(this, eFUNCTION::VPositionneAndGetPage, pclSession)
        .Send(dwAccess, pszItem, nPosition, static_cast<int32_t>(ePrecision), dwOptions, i8(bFiltered), dwPage,
              dwMinimum, dwMaximum, dwSize, llFrom, nRestart)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwPageIsEmptyOnClient(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::PageIsEmptyOnClient, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Sends no body, so pclBody may hold anything on entry. bHeaderOnly goes through i8, whereas
// dwGetMemoEx takes the corresponding field as an int8_t and passes it on unconverted.
uint32_t CVXClient::dwGetMemo(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord,
                              bool bHeaderOnly, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetMemo, pclSession)
        .Send(dwAccess, pszItem, llRecord, i8(bHeaderOnly))
        .dwReply(pclBody);
}

// Unpacks the reply by hand because it carries two blocks, the last piece of the memo and the
// body, which dwReply with a single body does not cover. The memo can thus be filled from two
// sides: by the block calls that name the handle, and by the final block placed here. pclMemo may
// be null for that final step, but pclBody must be valid.
uint32_t CVXClient::dwGetMemoEx(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord,
                                int8_t nHeaderOnly, int8_t nBlockOption, CMemo* pclMemo, Body* pclBody) {
    // The server writes the earlier blocks of a long memo through its memo-block calls, naming this loan.
    const CHandle clMemo(handle::MemoToReceive, this, pclMemo);
    // Declared after clMemo, so it is destroyed before it. The handle thus stays valid for the
    // whole exchange, including the time spent waiting in clGetReply, when the server may still
    // name it.
    CRemoteCall clCall(this, eFUNCTION::GetMemoEx, pclSession);
    // The handle value comes first, ahead of the data access, so the receiver has it before the
    // fields that describe which memo is wanted.
    clCall.Send(clMemo.dwGet(), dwAccess, pszItem, llRecord, nHeaderOnly, nBlockOption);
    // From here the reads must follow the order of the reply: status, length, last memo block,
    // body. Each read moves on to the next field, so dropping one, even when its value is not
    // needed, would shift the rest.
    CFieldReader clReply = clCall.clGetReply();
    const auto dwStatus = clReply.Read<uint32_t>();
    const auto dwLength = clReply.Read<uint32_t>();
    const auto abyLast = clReply.xabyBlock();
    const auto abyBody = clReply.xabyBlock();
    // The last block is placed only when nBlockOption is 0 and the status is 2. With another
    // option or status the block is still read, to reach the body behind it, but is not put into
    // the memo.
    const bool bPlace = nBlockOption == 0 && dwStatus == 2;
    // Must come before the subtraction below. The lengths are unsigned, so a block of 300 bytes
    // against a total of 200 would give an offset near 4 billion instead of a negative one. The
    // check also runs when pclMemo is null, and pclBody has not been changed at this point.
    if (bPlace && abyLast.size() > dwLength) xThrowInvalidMessage(pzGetServerAddrPort());
    // The last block ends where the memo ends, so its offset is the total minus its own size. With
    // dwLength 1000 and a block of 200 bytes, AddBlock gets total 1000, offset 800 and size 200.
    // When the block holds the whole memo, both lengths are equal and the offset is 0.
    if (bPlace && pclMemo)
        pclMemo->AddBlock(dwLength, dwLength - static_cast<uint32_t>(abyLast.size()),
                          static_cast<uint32_t>(abyLast.size()), abyLast.data());
    pclBody->SetContent(abyBody.data(), static_cast<uint32_t>(abyBody.size()));
    return dwStatus;
}

// Reads the reply by hand, since the thumbnail goes into a CKLBIN and only the second block
// belongs to the body. Both pclThumbnail and pclBody are used without a test, so the caller must
// supply both.
uint32_t CVXClient::dwGetThumb(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord,
                               CKLBIN* pclThumbnail, Body* pclBody) {
    CRemoteCall clCall(this, eFUNCTION::GetThumb, pclSession);
    clCall.Send(dwAccess, pszItem, llRecord);
    CFieldReader clReply = clCall.clGetReply();
    const auto dwStatus = clReply.Read<uint32_t>();
    const auto abyThumbnail = clReply.xabyBlock();
    const auto abyBody = clReply.xabyBlock();
    // The thumbnail is assigned whatever dwStatus says, so a caller must look at the returned
    // status before using it. If the assignment fails, the exception leaves pclBody as it was and
    // the status is lost to the caller.
    if (result::bFailed(pclThumbnail->nAssign(abyThumbnail.data(), static_cast<uint32_t>(abyThumbnail.size()))))
        throw CXExceptionMemory();
    pclBody->SetContent(abyBody.data(), static_cast<uint32_t>(abyBody.size()));
    return dwStatus;
}

// Data accesses

uint32_t CVXClient::dwGetNewUserDataAccess(Session* pclSession, uint32_t nContext, int32_t nOpenOption,
                                           const char* pszTable, int32_t nKind, const char* pszPassword,
                                           const char* pszConnection, Body* pclBody) {
    // Everything needed to open the access is in plain fields; pclBody is not sent and serves only
    // for the reply.
    return CRemoteCall(this, eFUNCTION::GetNewUserDataAccess, pclSession)
        .Send(nContext, nOpenOption, pszTable, nKind, pszPassword, pszConnection)
        .dwReply(pclBody);
}

// Same fields in the same order as dwGetNewUserDataAccess, followed by two more integers. It uses
// its own eFUNCTION value, so a change to the common fields has to be made in both methods.
uint32_t CVXClient::dwGetNewUserDataAccessEx(Session* pclSession, uint32_t nContext, int32_t nOpenOption,
                                             const char* pszTable, int32_t nKind, const char* pszPassword,
                                             const char* pszConnection, int32_t nFirstValue, int32_t nSecondValue,
                                             Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetNewUserDataAccessEx, pclSession)
        .Send(nContext, nOpenOption, pszTable, nKind, pszPassword, pszConnection, nFirstValue, nSecondValue)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwGetNewDataAccessFromDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t* pdwNewAccess,
                                                     Body* pclBody) {
    // The reply yields the new access first and the body second. The source access is passed by
    // value and does not change; the caller then holds two numbers.
    return CRemoteCall(this, eFUNCTION::GetNewDataAccessFromDataAccess, pclSession)
        .Send(dwAccess)
        .dwReply(pdwNewAccess, pclBody);
}

uint32_t CVXClient::dwCloseDataAccess(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseDataAccess, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Addresses the table by context and name, while dwVCreationDataAccess further down does so by an
// existing access. In both, pclBody goes out as the last field and is then reused for the reply,
// so a caller that needs the request content again must keep a copy.
uint32_t CVXClient::dwVCreation(Session* pclSession, uint32_t nContext, uint32_t dwMode, const char* pszTable,
                                const char* pszPassword, uint32_t dwOptions, const char* pszConnection, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCreation, pclSession)
        .Send(nContext, dwMode, pszTable, pszPassword, dwOptions, pszConnection, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVCreationSiInexistant(Session* pclSession, uint32_t nContext, uint32_t dwMode,
                                            const char* pszTable, const char* pszPassword, uint32_t dwOptions,
                                            const char* pszConnection, Body* pclBody) {
    // Sends the same field list as dwVCreation; only the eFUNCTION value tells the two apart. The
    // choice between creating and creating if absent is therefore made by the receiver, not by a
    // test on this side.
    return CRemoteCall(this, eFUNCTION::VCreationSiInexistant, pclSession)
        .Send(nContext, dwMode, pszTable, pszPassword, dwOptions, pszConnection, pclBody)
        .dwReply(pclBody);
}

// The access stands in for context, table name and connection, which is why those three are not
// among the fields here.
uint32_t CVXClient::dwVCreationDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t dwMode,
                                          const char* pszPassword, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VCreationDataAccess, pclSession)
        .Send(dwAccess, dwMode, pszPassword, dwOptions, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVCreationSiInexistantDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t dwMode,
                                                      const char* pszPassword, uint32_t dwOptions, Body* pclBody) {
    // Keep this field list in step with dwVCreationDataAccess: the two requests differ in the
    // eFUNCTION value alone.
    return CRemoteCall(this, eFUNCTION::VCreationSiInexistantDataAccess, pclSession)
        .Send(dwAccess, dwMode, pszPassword, dwOptions, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwKLVOuvre(Session* pclSession, uint32_t dwAccess, uint32_t dwMode, const char* pszPassword,
                               Body* pclBody) {
    // Unlike the creation calls, opening sends no body; the access, mode and password are the
    // whole request.
    return CRemoteCall(this, eFUNCTION::KLVOuvre, pclSession).Send(dwAccess, dwMode, pszPassword).dwReply(pclBody);
}

uint32_t CVXClient::dwVFerme(Session* pclSession, uint32_t dwAccess, int32_t nArgument, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VFerme, pclSession).Send(dwAccess, nArgument).dwReply(pclBody);
}

uint32_t CVXClient::dwReOpenSameMode(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ReOpenSameMode, pclSession).Send(dwAccess).dwReply(pclBody);
}

uint32_t CVXClient::dwPrivateStatus(Session* pclSession, uint32_t dwAccess, uint8_t byDefaults, Body* pclBody) {
    // byDefaults is a uint8_t already and needs no i8. It is passed on unchanged, so a value such
    // as 2 would go out as 2 and not be reduced to 1.
    return CRemoteCall(this, eFUNCTION::PrivateStatus, pclSession).Send(dwAccess, byDefaults).dwReply(pclBody);
}

uint32_t CVXClient::dwPrivateIntegrity(Session* pclSession, uint32_t dwAccess, uint8_t byCheck, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::PrivateIntegrity, pclSession).Send(dwAccess, byCheck).dwReply(pclBody);
}

// Handles a list in one round trip. The request and the reply have separate parameters, so the
// list sent in pclRequest can be compared with the answer in pclReply, provided the caller passes
// two different bodies.
uint32_t CVXClient::dwVCreationSiInnexistantVOuvreList(Session* pclSession, uint32_t nContext, int32_t nMode,
                                                       uint32_t dwOptions, uint8_t byOpenOnly, const char* pszPassword,
                                                       Body* pclRequest, Body* pclReply) {
    return CRemoteCall(this, eFUNCTION::VCreationSiInnexistantVOuvreList, pclSession)
        .Send(nContext, nMode, dwOptions, byOpenOnly, pszPassword, pclRequest)
        .dwReply(pclReply);
}

// Counterpart of the list call above, with the same split into request and reply bodies. No data
// access is among the plain fields; beyond nFlag, the request is whatever pclRequest carries.
uint32_t CVXClient::dwVFermeList(Session* pclSession, int32_t nFlag, Body* pclRequest, Body* pclReply) {
    return CRemoteCall(this, eFUNCTION::VFermeList, pclSession).Send(nFlag, pclRequest).dwReply(pclReply);
}

uint32_t CVXClient::dwVPasse(Session* pclSession, uint32_t dwAccess, const char* pszPassword, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VPasse, pclSession).Send(dwAccess, pszPassword).dwReply(pclBody);
}

// dwValue works in both directions: its current value is sent, and the reply writes into the same
// variable. The caller must set it before the call and should not expect its old value afterwards.
uint32_t CVXClient::dwSetStatus(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint8_t byStatus,
                                uint32_t& dwValue, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SetStatus, pclSession)
        .Send(dwAccess, pszItem, byStatus, dwValue)
        .dwReply(&dwValue, pclBody);
}

uint32_t CVXClient::dwVVersion(Session* pclSession, uint32_t dwAccess, uint32_t& dwVersion, Body* pclBody) {
    // Send has finished before dwReply runs, so the old version goes out before its variable is
    // used as the target. A caller that passes 7 sends 7, then finds in the same variable what the
    // reply put there.
    return CRemoteCall(this, eFUNCTION::VVersion, pclSession).Send(dwAccess, dwVersion).dwReply(&dwVersion, pclBody);
}

// Follows the in-and-out pattern of dwVVersion, so dwGeneration has to be initialised even by a
// caller that only wants to read the number.
uint32_t CVXClient::dwGetGenerationNumber(Session* pclSession, uint32_t dwAccess, uint32_t& dwGeneration,
                                          Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetGenerationNumber, pclSession)
        .Send(dwAccess, dwGeneration)
        .dwReply(&dwGeneration, pclBody);
}

uint32_t CVXClient::dwGetPropPasswordProtected(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetPropPasswordProtected, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Declarations, names and links

uint32_t CVXClient::dwVDecritFichier(Session* pclSession, uint32_t dwReference, Body* pclBody) {
    // The body is both question and answer here: it has to be filled before the call and holds the
    // reply after it. The calls in this section that do not list pclBody in Send use it for the
    // reply alone.
    return CRemoteCall(this, eFUNCTION::VDecritFichier, pclSession).Send(dwReference, pclBody).dwReply(pclBody);
}

// Four strings of the same type follow each other, so the compiler cannot notice a swapped pair.
// The order is external name, table, password, connection.
uint32_t CVXClient::dwVDeclareExterne(Session* pclSession, uint32_t nContext, const char* pszExternal,
                                      const char* pszTable, const char* pszPassword, const char* pszConnection,
                                      Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VDeclareExterne, pclSession)
        .Send(nContext, pszExternal, pszTable, pszPassword, pszConnection)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwAnnuleDeclaration(Session* pclSession, uint32_t nContext, const char* pszName, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AnnuleDeclaration, pclSession).Send(nContext, pszName).dwReply(pclBody);
}

uint32_t CVXClient::dwCloseAnalyse(Session* pclSession, uint32_t dwReference, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CloseAnalyse, pclSession).Send(dwReference).dwReply(pclBody);
}

uint32_t CVXClient::dwDeclareConnection(Session* pclSession, uint32_t dwReference, Body* pclBody) {
    // The connection's details are not visible as parameters; they have to be in pclBody on entry,
    // next to the reference that is sent with it.
    return CRemoteCall(this, eFUNCTION::DeclareConnection, pclSession).Send(dwReference, pclBody).dwReply(pclBody);
}

uint32_t CVXClient::dwTableExistsOnDisk(Session* pclSession, uint32_t nContext, const char* pszTable, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TableExistsOnDisk, pclSession).Send(nContext, pszTable).dwReply(pclBody);
}

uint32_t CVXClient::dwVChangeNom(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszNewName,
                                 Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VChangeNom, pclSession).Send(nContext, pszTable, pszNewName).dwReply(pclBody);
}

// The strings and the leading word are passed through without any check or reordering, so their
// meaning depends on their position alone.
uint32_t CVXClient::dwVAlias(Session* pclSession, uint32_t dwWord, const char* pszFirst, const char* pszSecond,
                             const char* pszThird, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VAlias, pclSession)
        .Send(dwWord, pszFirst, pszSecond, pszThird)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVAnnuleAlias(Session* pclSession, uint32_t nContext, const char* pszAlias, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VAnnuleAlias, pclSession).Send(nContext, pszAlias).dwReply(pclBody);
}

// Takes no session, so the constructor gets only the client and the function. The context in Send
// is what limits the request, whereas dwVAnnuleAlias works with a session and one alias name.
uint32_t CVXClient::dwCancelAllAlias(uint32_t nContext, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::CancelAllAlias).Send(nContext).dwReply(pclBody);
}

// Two sessions can be involved, one for each side of the link, so neither is given to the
// constructor. Both ids travel as ordinary fields, primary before foreign, in the same order as
// the database names.
uint32_t CVXClient::dwVDecritLiaison(uint32_t nContext, const char* pszPrimaryDatabase, const char* pszForeignDatabase,
                                     uint32_t dwPrimarySessionId, uint32_t dwForeignSessionId, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VDecritLiaison)
        .Send(nContext, pszPrimaryDatabase, pszForeignDatabase, dwPrimarySessionId, dwForeignSessionId, pclBody)
        .dwReply(pclBody);
}

// The first side is given by pclSession, the second by a connection id and a session id as plain
// numbers. The link itself is described in pclBody, which is replaced by the reply.
uint32_t CVXClient::dwVAjouteLiaison(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                                     Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VAjouteLiaison, pclSession)
        .Send(dwSecondConnectionId, dwSecondSessionId, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVSupprimeLiaison(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                                       Body* pclBody) {
    // Has the same layout as dwVAjouteLiaison, with the body sent too, so the link to remove is
    // described by the caller in pclBody and not by a name among the parameters.
    return CRemoteCall(this, eFUNCTION::VSupprimeLiaison, pclSession)
        .Send(dwSecondConnectionId, dwSecondSessionId, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVListeLiaison(Session* pclSession, uint32_t nContext, const char* pszTable, uint32_t dwOptions,
                                    char** ppszList, Body* pclBody) {
    // The list text is unpacked ahead of the body, so ppszList has to stay first among the reply
    // targets.
    return CRemoteCall(this, eFUNCTION::VListeLiaison, pclSession)
        .Send(nContext, pszTable, dwOptions)
        .dwReply(ppszList, pclBody);
}

// Names no link, in contrast to dwSetIntegrityCheck, which lists both ends. Status and active flag
// come last in both requests, in the same order.
uint32_t CVXClient::dwSetIntegrityCheckToAll(uint32_t nContext, uint32_t dwStatus, uint8_t byActive, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SetIntegrityCheckToAll).Send(nContext, dwStatus, byActive).dwReply(pclBody);
}

uint32_t CVXClient::dwSetIntegrityCheck(uint32_t nContext, const char* pszLink, const char* pszPrimaryTable,
                                        const char* pszPrimaryDatabase, const char* pszPrimaryItem,
                                        const char* pszForeignTable, const char* pszForeignDatabase,
                                        const char* pszForeignItem, const char* pszArgument, uint32_t dwStatus,
                                        uint8_t byActive, Body* pclBody) {
    // The link is spelled out as its name, then table, database and item of the primary side, then
    // the same three of the foreign side. These are all const char*, so a mix-up of the sides
    // compiles without a warning.
    return CRemoteCall(this, eFUNCTION::SetIntegrityCheck)
        .Send(nContext, pszLink, pszPrimaryTable, pszPrimaryDatabase, pszPrimaryItem, pszForeignTable,
              pszForeignDatabase, pszForeignItem, pszArgument, dwStatus, byActive)
        .dwReply(pclBody);
}

// Variant for a link whose second side has its own connection and session. Those two ids are sent
// first, before the fields shared with dwSetIntegrityCheck, and byFlag is added at the very end,
// so the shared middle part keeps its order.
uint32_t CVXClient::dwSetIntegrityCheck2(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                                         uint32_t nContext, const char* pszLink, const char* pszPrimaryTable,
                                         const char* pszPrimaryDatabase, const char* pszPrimaryItem,
                                         const char* pszForeignTable, const char* pszForeignDatabase,
                                         const char* pszForeignItem, const char* pszArgument, uint32_t dwStatus,
                                         uint8_t byActive, uint8_t byFlag, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SetIntegrityCheck2, pclSession)
        .Send(dwSecondConnectionId, dwSecondSessionId, nContext, pszLink, pszPrimaryTable, pszPrimaryDatabase,
              pszPrimaryItem, pszForeignTable, pszForeignDatabase, pszForeignItem, pszArgument, dwStatus, byActive,
              byFlag)
        .dwReply(pclBody);
}

// Positions and filters

uint32_t CVXClient::dwVAnnuleRecherche(Session* pclSession, uint32_t dwAccess, uint32_t dwPage, Body* pclBody) {
    // Names the access and the page only; pclBody is filled by the reply and its content on entry
    // plays no part.
    return CRemoteCall(this, eFUNCTION::VAnnuleRecherche, pclSession).Send(dwAccess, dwPage).dwReply(pclBody);
}

// The record number and the page go out together with the body, so the caller has to bring all
// three up to date before changing the item. nKeepSearch is sent as a full int32_t and is not
// reduced to 0 or 1.
uint32_t CVXClient::dwVChangeCle(Session* pclSession, uint32_t dwAccess, uint32_t dwPage, int64_t llRecord,
                                 const char* pszItem, int32_t nKeepSearch, int32_t nOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VChangeCle, pclSession)
        .Send(dwAccess, dwPage, llRecord, pszItem, nKeepSearch, nOptions, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVPositionCourante(Session* pclSession, uint32_t dwAccess, const char* pszItem,
                                        _eVPRECISION ePrecision, int32_t nOptions, Body* pclBody) {
    // The precision is cast to int32_t, as in dwVPositionneAndGetPage. Keep both casts alike,
    // since they hand the same enum to Send.
    return CRemoteCall(this, eFUNCTION::VPositionCourante, pclSession)
        .Send(dwAccess, pszItem, static_cast<int32_t>(ePrecision), nOptions, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVRetourPosition(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint32_t dwPage,
                                      int32_t nOptions, Body* pclBody) {
    // Bit 1 is set in the options whatever the caller passed, and the other bits are kept: 0
    // becomes 2, 1 becomes 3, 5 becomes 7, and 2 stays 2. A caller therefore cannot switch this
    // bit off.
    return CRemoteCall(this, eFUNCTION::VRetourPosition, pclSession)
        .Send(dwAccess, pszItem, dwPage, nOptions | 2, pclBody)
        .dwReply(pclBody);
}

// llCount is signed and 64 bits wide and is sent that way, so negative counts and counts beyond 32
// bits reach the receiver unchanged.
uint32_t CVXClient::dwTableVirtualMove(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llCount,
                                       uint32_t dwMoveMode, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::TableVirtualMove, pclSession)
        .Send(dwAccess, pszItem, llCount, dwMoveMode, pclBody)
        .dwReply(pclBody);
}

// Does not send the body, unlike dwGetUpdatePosition below, which has the same parameters. Here
// access, item and page suffice; there the caller must have filled pclBody first.
uint32_t CVXClient::dwGetPositionWhenParsingNotStarted(Session* pclSession, uint32_t dwAccess, const char* pszItem,
                                                       uint32_t dwPage, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetPositionWhenParsingNotStarted, pclSession)
        .Send(dwAccess, pszItem, dwPage)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwGetUpdatePosition(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint32_t dwPage,
                                        Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::GetUpdatePosition, pclSession)
        .Send(dwAccess, pszItem, dwPage, pclBody)
        .dwReply(pclBody);
}

// The bounds of the filter have no parameters of their own: only their two options are plain
// fields, and further request data goes in pclBody, which is sent last. After the call the body
// holds the reply, so it must be filled again before the filter is repeated.
uint32_t CVXClient::dwVFiltre(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                              int32_t nUpperOption, const char* pszCondition, int32_t nOptions, uint32_t dwPage,
                              Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VFiltre, pclSession)
        .Send(dwAccess, pszItem, nLowerOption, nUpperOption, pszCondition, nOptions, dwPage, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVFiltreCAny(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                                  int32_t nUpperOption, const char* pszCondition, int32_t nOptions, uint32_t dwPage,
                                  Body* pclBody) {
    // Same field list as dwVFiltre under another eFUNCTION value. A caller that picks the wrong
    // one of the two gets no compile error, as the signatures match as well.
    return CRemoteCall(this, eFUNCTION::VFiltreCAny, pclSession)
        .Send(dwAccess, pszItem, nLowerOption, nUpperOption, pszCondition, nOptions, dwPage, pclBody)
        .dwReply(pclBody);
}

// The condition is a CAUStringManip taken by reference, so this variant cannot be given a null
// condition pointer as the const char* versions can. It takes the same place among the fields,
// between nUpperOption and nOptions.
uint32_t CVXClient::dwVFiltreCAnyAU(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                                    int32_t nUpperOption, const CAUStringManip& clCondition, int32_t nOptions,
                                    uint32_t dwPage, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VFiltreCAnyAU, pclSession)
        .Send(dwAccess, pszItem, nLowerOption, nUpperOption, clCondition, nOptions, dwPage, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwpzVFiltre(Session* pclSession, uint32_t dwAccess, uint32_t dwHandle, const char* pszCondition,
                                Body* pclBody) {
    // The eFUNCTION value is VFiltreCondition, not the method's own name; VFiltre belongs to
    // dwVFiltre, which sends a different field list. Using the similar name here would pair these
    // fields with the wrong function.
    return CRemoteCall(this, eFUNCTION::VFiltreCondition, pclSession)
        .Send(dwAccess, dwHandle, pszCondition, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwpzVFiltreAU(Session* pclSession, uint32_t dwAccess, uint32_t dwHandle,
                                  const CAUStringManip& clCondition, Body* pclBody) {
    // As above, the function value differs in name from the method. The AU value goes with the
    // CAUStringManip condition, so the two must be changed together.
    return CRemoteCall(this, eFUNCTION::VFiltreConditionAU, pclSession)
        .Send(dwAccess, dwHandle, clCondition, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwFilterActivation(Session* pclSession, uint32_t dwAccess, uint32_t nPositions, int32_t nActivation,
                                       Body* pclBody) {
    // nPositions is unsigned and nActivation signed, and both go out as declared. The body is sent
    // as well and then takes the reply.
    return CRemoteCall(this, eFUNCTION::FilterActivation, pclSession)
        .Send(dwAccess, nPositions, nActivation, pclBody)
        .dwReply(pclBody);
}

// Records

uint32_t CVXClient::dwVLit(Session* pclSession, uint32_t dwAccess, int64_t llRecord, int32_t nOptions, eLOCKTYPE eLock,
                           bool bCopy, Body* pclBody) {
    // The lock type is narrowed to int8_t here, while neVBloqueFichier and nVBloqueNumEnr send the
    // same enum as int32_t. The casts are therefore not interchangeable between reading and
    // locking.
    return CRemoteCall(this, eFUNCTION::VLit, pclSession)
        .Send(dwAccess, llRecord, nOptions, static_cast<int8_t>(eLock), i8(bCopy))
        .dwReply(pclBody);
}

// There is no record number, since the record does not exist yet. Its content comes from pclBody,
// which the reply then overwrites; a caller adding several records has to fill the body each time.
uint32_t CVXClient::dwAjouteRecord(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AjouteRecord, pclSession).Send(dwAccess, dwOptions, pclBody).dwReply(pclBody);
}

uint32_t CVXClient::dwModifieRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                                    Body* pclBody) {
    // The record number is a plain field and the content is in the body. dwEcritRecord sends the
    // same fields under its own eFUNCTION value, so this side makes no distinction between the two
    // beyond that value.
    return CRemoteCall(this, eFUNCTION::ModifieRecord, pclSession)
        .Send(dwAccess, llRecord, dwOptions, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwEcritRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                                  Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::EcritRecord, pclSession)
        .Send(dwAccess, llRecord, dwOptions, pclBody)
        .dwReply(pclBody);
}

// Deleting needs only the record number and options, so pclBody is not sent, in contrast to the
// adding and modifying calls above. It is still required as the target of the reply.
uint32_t CVXClient::dwSupprimeRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                                     Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeRecord, pclSession)
        .Send(dwAccess, llRecord, dwOptions)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwRayeRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                                 Body* pclBody) {
    // Same request as dwSupprimeRecord apart from the eFUNCTION value; the receiver alone decides
    // how the two treat the record.
    return CRemoteCall(this, eFUNCTION::RayeRecord, pclSession).Send(dwAccess, llRecord, dwOptions).dwReply(pclBody);
}

// Takes no options and no record number: the access alone determines what is emptied, so a wrong
// dwAccess cannot be caught by another field.
uint32_t CVXClient::dwSupprimeTout(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeTout, pclSession).Send(dwAccess).dwReply(pclBody);
}

uint32_t CVXClient::dwVEtat(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VEtat, pclSession).Send(dwAccess, llRecord).dwReply(pclBody);
}

// The number of records is not handed back through a parameter. The return value is the result of
// dwReply, and the rest of the answer is in pclBody, from which the caller has to take the count.
uint32_t CVXClient::dwllVNbEnr(Session* pclSession, uint32_t dwAccess, uint32_t dwStates, uint32_t dwOptions,
                               Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VNbEnr, pclSession).Send(dwAccess, dwStates, dwOptions).dwReply(pclBody);
}

uint32_t CVXClient::dwVRecordInfo(Session* pclSession, uint32_t dwAccess, int64_t llRecord, int32_t nNoCounter,
                                  uint32_t* pdwCounter, int32_t nNoSize, uint32_t* pdwSize, int32_t nOption,
                                  Body* pclBody) {
    // Both pointers are dereferenced to send their current values, whatever nNoCounter and nNoSize
    // hold, so neither may be null and both variables must be set beforehand. The same variables
    // then receive the reply, counter before size, with the body last.
    return CRemoteCall(this, eFUNCTION::VRecordInfo, pclSession)
        .Send(dwAccess, llRecord, nNoCounter, *pdwCounter, nNoSize, *pdwSize, nOption)
        .dwReply(pdwCounter, pdwSize, pclBody);
}

// Locks

uint32_t CVXClient::neVBloqueFichier(Session* pclSession, uint32_t dwAccess, eLOCKTYPE eLock, Body* pclBody) {
    // The lock type goes out as int32_t, as for a record lock below, and there is no record number
    // because the whole file is meant. The return value comes from dwReply like everywhere else,
    // despite the different prefix of the method's name.
    return CRemoteCall(this, eFUNCTION::VBloqueFichier, pclSession)
        .Send(dwAccess, static_cast<int32_t>(eLock))
        .dwReply(pclBody);
}

uint32_t CVXClient::nVDebloqueFichier(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VDebloqueFichier, pclSession).Send(dwAccess).dwReply(pclBody);
}

uint32_t CVXClient::dwVDebloqueFichierAndDeleteAllLocks(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    // Sends nothing but the access, exactly like nVDebloqueFichier. That the other locks go too
    // depends entirely on the eFUNCTION value.
    return CRemoteCall(this, eFUNCTION::VDebloqueFichierAndDeleteAllLocks, pclSession).Send(dwAccess).dwReply(pclBody);
}

uint32_t CVXClient::nVBloqueNumEnr(Session* pclSession, uint32_t dwAccess, int64_t llRecord, eLOCKTYPE eLock,
                                   Body* pclBody) {
    // The fields are those of the file lock with the record number placed in between, so the lock
    // type stays last.
    return CRemoteCall(this, eFUNCTION::VBloqueNumEnr, pclSession)
        .Send(dwAccess, llRecord, static_cast<int32_t>(eLock))
        .dwReply(pclBody);
}

uint32_t CVXClient::nVDebloqueNumEnr(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody) {
    // No lock type is sent for the release, so the access and the record number are all that say
    // which lock is meant.
    return CRemoteCall(this, eFUNCTION::VDebloqueNumEnr, pclSession).Send(dwAccess, llRecord).dwReply(pclBody);
}

uint32_t CVXClient::dwVLibere(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VLibere, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Paired with dwVFinInterditModif, which sends the same single field. Nothing on this side counts
// or remembers the calls, so the caller must see to it that each start gets its end.
uint32_t CVXClient::dwVInterditModif(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInterditModif, pclSession).Send(dwAccess).dwReply(pclBody);
}

uint32_t CVXClient::dwVFinInterditModif(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VFinInterditModif, pclSession).Send(dwAccess).dwReply(pclBody);
}

// Takes a context and a table name as well as an access, all of which are sent without testing
// which of them is set. The text comes back through ppszInformation, ahead of the body.
uint32_t CVXClient::dwVInfoBlocage(Session* pclSession, uint32_t nContext, uint32_t dwAccess, const char* pszTable,
                                   int64_t llRecord, char** ppszInformation, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VInfoBlocage, pclSession)
        .Send(nContext, dwAccess, pszTable, llRecord)
        .dwReply(ppszInformation, pclBody);
}

// Views, queries and result sets

uint32_t CVXClient::dwVCreeVue(Session* pclSession, uint32_t nContext, const char* pszView, const char* pszTable,
                               const char* pszItems, const char* pszSort, const char* pszCondition, int32_t nOptions,
                               int32_t nCount, Body* pclBody) {
    // As in dwVRetourPosition, bit 1 of the options is forced on and the others are kept, so 4
    // goes out as 6 and 6 stays 6. The body is not sent; the view is described by the string
    // fields alone.
    return CRemoteCall(this, eFUNCTION::VCreeVue, pclSession)
        .Send(nContext, pszView, pszTable, pszItems, pszSort, pszCondition, nOptions | 2, nCount)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVCreeVueAU(Session* pclSession, uint32_t nContext, const char* pszView, const char* pszTable,
                                 const char* pszItems, const char* pszSort, const CAUStringManip& clCondition,
                                 int32_t nOptions, int32_t nCount, Body* pclBody) {
    // The bit must be set here in the same way as in dwVCreeVue, or the two kinds of condition
    // text would send different options for the same caller input.
    return CRemoteCall(this, eFUNCTION::VCreeVueAU, pclSession)
        .Send(nContext, pszView, pszTable, pszItems, pszSort, clCondition, nOptions | 2, nCount)
        .dwReply(pclBody);
}

// The view is named by a 64-bit value, unlike the 32-bit access before it. It must not be narrowed
// on the way, or its upper half would be lost.
uint32_t CVXClient::dwVExecuteVue(Session* pclSession, uint32_t dwAccess, uint64_t qwView, const char* pszCondition,
                                  Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VExecuteVue, pclSession).Send(dwAccess, qwView, pszCondition).dwReply(pclBody);
}

uint32_t CVXClient::dwVExecuteVueAU(Session* pclSession, uint32_t dwAccess, uint64_t qwView,
                                    const CAUStringManip& clCondition, Body* pclBody) {
    // Only the type of the condition and the eFUNCTION value differ from dwVExecuteVue; access and
    // view keep their places.
    return CRemoteCall(this, eFUNCTION::VExecuteVueAU, pclSession).Send(dwAccess, qwView, clCondition).dwReply(pclBody);
}

uint32_t CVXClient::dwVExecuteRequeteSession(Session* pclSession, uint32_t nContext, const CSimpleBuffer* pclQuery,
                                             const char* pszName, int32_t nMode, int32_t nFlag, Body* pclBody) {
    // The body is sent second, directly after the context and before the query, whereas the other
    // calls that send it put it last. Moving it to the end to match them would change the request.
    return CRemoteCall(this, eFUNCTION::VExecuteRequeteSession, pclSession)
        .Send(nContext, pclBody, pclQuery, pszName, nMode, nFlag)
        .dwReply(pclBody);
}

// Here the query is given as text and the body follows as the last field, unlike in
// dwVExecuteRequeteSession. The body has to be ready before the call and holds the reply
// afterwards.
uint32_t CVXClient::dwVExecuteRequeteSQLSession(Session* pclSession, uint32_t nContext, const char* pszName,
                                                int32_t nMode, const char* pszSQL, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::VExecuteRequeteSQLSession, pclSession)
        .Send(nContext, pszName, nMode, pszSQL, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwVExecuteRequeteSQLSessionAU(Session* pclSession, uint32_t nContext, const char* pszName,
                                                  int32_t nMode, const CAUStringManip& clSQL, Body* pclBody) {
    // The query text arrives as a CAUStringManip but keeps the position that pszSQL has in the
    // call above, between the mode and the body.
    return CRemoteCall(this, eFUNCTION::VExecuteRequeteSQLSessionAU, pclSession)
        .Send(nContext, pszName, nMode, clSQL, pclBody)
        .dwReply(pclBody);
}

uint32_t CVXClient::dwSetFillingErrorHandled(Session* pclSession, uint32_t dwAccess, int32_t nHandled, Body* pclBody) {
    // nHandled is an int32_t and is sent as such; it does not pass through i8, so the caller's
    // exact value is what goes out.
    return CRemoteCall(this, eFUNCTION::SetFillingErrorHandled, pclSession).Send(dwAccess, nHandled).dwReply(pclBody);
}

uint32_t CVXClient::dwOnEscape(Session* pclSession, uint32_t dwAccess, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::OnEscape, pclSession).Send(dwAccess).dwReply(pclBody);
}

// The snapshot calls from here on share one request layout: access, options, body. The body is
// sent each time and then takes the reply, so it must be prepared anew for each call.
uint32_t CVXClient::dwAjouteRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::AjouteRecordSnapShot, pclSession)
        .Send(dwAccess, dwOptions, pclBody)
        .dwReply(pclBody);
}

// Has no record number, unlike dwModifieRecord. Whatever identifies the record beyond the access
// has to be in pclBody.
uint32_t CVXClient::dwModifieRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::ModifieRecordSnapShot, pclSession)
        .Send(dwAccess, dwOptions, pclBody)
        .dwReply(pclBody);
}

// Sends the body, which dwSupprimeRecord does not, and leaves out the record number which that
// call needs. The two are therefore not drop-in replacements for each other: a body left unfilled
// does no harm there but is part of the request here.
uint32_t CVXClient::dwSupprimeRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions,
                                             Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeRecordSnapShot, pclSession)
        .Send(dwAccess, dwOptions, pclBody)
        .dwReply(pclBody);
}

// Differs from the deletion above only in the eFUNCTION value, just as dwRayeRecord differs from
// dwSupprimeRecord.
uint32_t CVXClient::dwRayeRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::RayeRecordSnapShot, pclSession)
        .Send(dwAccess, dwOptions, pclBody)
        .dwReply(pclBody);
}

// Takes options and sends the body, although dwSupprimeTout manages with the access alone. The
// caller must thus fill pclBody even when everything is to be removed.
uint32_t CVXClient::dwSupprimeToutSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody) {
    return CRemoteCall(this, eFUNCTION::SupprimeToutSnapShot, pclSession)
        .Send(dwAccess, dwOptions, pclBody)
        .dwReply(pclBody);
}
