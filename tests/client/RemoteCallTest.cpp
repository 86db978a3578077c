// Every remote call against a scripted peer: the request bytes of its row, and its reading of a reply.
#include <functional>

#include "access/DataAccessParameters.h"
#include "base/AUString.h"
#include "base/DiskFile.h"
#include "base/RZBuffer.h"
#include "base/SimpleBuffer.h"
#include "base/StringFunctions.h"
#include "base/WinTypes.h"
#include "client/ParseFicCS.h"
#include "storage/Memo.h"
#include "support/PeerSession.h"
#include "support/TempFolder.h"
#include "values/KLBIN.h"

namespace {

using Calls = CPeerSessionTest;
using F = eFUNCTION;

// Shorthand for one 32-bit field, the unit most requests and replies in this document are built
// from. The rows also use it for a null text or an empty block, which travel as a length of 0 and
// nothing after it, so w(0) in an expected request may be a plain number or an absent text; the
// argument list of the call tells which.
Bytes w(uint32_t dwValue) {
    return abyWord(dwValue);
}
// Puts the low half before the high half: q(0x100000003) gives w(3) + w(1), and q(-1) gives two
// words of 0xFFFFFFFF. The shift works on the unsigned value, so the high half of a negative
// number is taken as plain bits. A row that writes the two halves as separate words, such as w(2)
// + w(1) for 0x100000002, expects the same bytes.
Bytes q(int64_t llValue) {
    return w(static_cast<uint32_t>(llValue)) + w(static_cast<uint32_t>(static_cast<uint64_t>(llValue) >> 32));
}
// Keeps the low eight bits only, so b(0xFF) is also what a signed -1 looks like on the wire.
// Besides one-byte fields, it supplies the result byte that ends a standard reply when a test
// builds that reply by hand.
Bytes b(int nValue) {
    return {static_cast<uint8_t>(nValue)};
}
/// A text as a request carries it: its length with the zero, then the text and the zero; 0 alone for null.
Bytes t(const char* pszText) {
    // Null and empty stay distinguishable: null is a length of 0, while "" is a length of 1
    // followed by its zero byte. Rows that pass both, such as the one of dwGetNewUserDataAccessEx,
    // fail if a call mixes the two up.
    return pszText ? abyBlock(abyText(pszText)) : w(0);
}

/// What a row's call writes and reads, and the out values it reports.
struct stCall {
    CVXClient* c;
    CNAVXConnection* s;
    CSerialiseClientServeur* m;
    // Collects the out values in the order in which the row reports them, and is compared as a
    // whole with the row's strOuts. The brackets differ by kind, [text], <number> and {bytes}, so
    // a value reported as the wrong kind does not match by chance.
    std::string strOut{};

    // Takes the text over: it is copied into strOut and then released with STR_Delete, so a row
    // hands over a pointer once and does not use it afterwards. Null is written as [null], which
    // keeps it apart from an empty text, written as [].
    void Text(char* pszText) {
        strOut += pszText ? "[" + std::string(pszText) + "]" : "[null]";
        STR_Delete(pszText);
    }
    // The parameter is 64 bits wide and signed so that one method serves both kinds of value: a
    // uint32_t of 0xFFFFFFFF arrives as 4294967295, while an int64_t of -1 stays -1. A field read
    // with the wrong width or sign therefore shows in the text.
    void Num(int64_t llValue) { strOut += "<" + std::to_string(llValue) + ">"; }
    // Only reads the buffer, which stays with the row. Bytes 5 and 6 give {0506}, and a buffer
    // without content gives {}.
    void Buffer(const CSimpleBuffer& clBuffer) {
        strOut += "{" + strHex({clBuffer.pGetConstBuffer(), clBuffer.dwLng()}) + "}";
    }
};

/// The content that a row's caller leaves in its message, and that goes out where a row sends it.
const Bytes abyOut = {0xab, 0xcd};
// Equals the length word 2 followed by ab cd. It is built from abyOut and so has to be defined
// after it, since objects at namespace scope in one source file are initialised in the order of
// their definitions.
const Bytes m = abyBlock(abyOut);
/// The message of every standard reply.
const Bytes abyAnswer = abyMessage({abyText("ok")});

// Describes one remote call completely: how to make it, what must go out, and what comes back. The
// order of the members is the order of the initialisers in astRows, and the last two may be left
// out for a call whose reply is only the standard message and result.
struct stRow {
    // Goes to SCOPED_TRACE, so that a failed check inside the shared loop names the call it
    // belongs to.
    const char* pszName;
    // Used twice: it selects the request that the peer answers with the row's reply, and it is the
    // number that the received frame must carry.
    F eFunction;
    // Makes the call and returns its result unchanged. The test runs it twice, once against a
    // result of 2 and once against 11, so its local variables have to start afresh in each run and
    // nothing may be carried over from the first.
    std::function<uint32_t(stCall&)> fnCall;
    // Compared with the whole body of the received frame, not with a prefix. A field that is
    // missing, added, moved or sent in another width therefore fails the row.
    Bytes abyRequest;
    Bytes abyHead = {};  ///< the reply's fields before its message
    // The expected strOut of stCall. A value equal to strHex(abyAnswer) has a second meaning: the
    // test then takes the row for a call that puts its reply into a message of its own and leaves
    // the caller's message untouched. Do not let a row of another kind produce that very text.
    std::string strOuts = "";
};

// Has different bytes throughout, so the order on the wire can be read off the row of
// dwAddTrigger: the 32-bit field goes out as 44 33 22 11, the two 16-bit fields as 66 55 and 88
// 77, and the last eight bytes in the order in which they are stored.
const GUID stGuid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Builds the table anew when called. Arguments are mostly small and different from each other, so
// that two swapped fields show in the expected bytes. Not every value goes out as given:
// dwVCreeVue receives 8 and sends 10, and dwVRetourPosition receives 1 and sends 3. Such a
// difference between call and request is what the client adds, so keep it when you edit a row.
std::vector<stRow> astRows() {
    using L = eLOCKTYPE;
    // The lambdas capture nothing; what they need comes in through stCall or from constants of
    // this namespace. A row whose request ends in m expects the caller's message to be sent too. A
    // row without m still hands that message in, because the reply is put there, but none of its
    // content may go out.
    return {
        // Pages, memos, data accesses, views and queries
        {"dwFreePositionObjectRef", F::FreePositionObjectRef,
         [](stCall& x) { return x.c->dwFreePositionObjectRef(x.m); }, m},
        {"dwGetPage", F::GetPage,
         [](stCall& x) {
             // The direction Previous travels as the single byte 3. The two -1 and 1 near the end
             // differ in width: -1 fills 64 bits and the 1 after it 32. This request does not
             // carry the caller's message, unlike that of dwGetPageKey.
             return x.c->dwGetPage(x.s, 7, "Name", ePARSEDIRECTION::Previous, 1, 5, true, 9, 10, 20, 30, -1, 1, x.m);
         },
         w(7) + t("Name") + b(3) + q(1) + w(5) + b(1) + w(9) + w(10) + w(20) + w(30) + q(-1) + w(1)},
        {"dwGetPageKey", F::GetPageKey,
         [](stCall& x) {
             // The direction Next travels as the byte 2. The first count, 3, takes 64 bits here
             // while the last argument, 0, takes only 32, and the caller's message closes the
             // request.
             return x.c->dwGetPageKey(x.s, 7, "K", ePARSEDIRECTION::Next, 3, 0, false, 9, 1, 2, 3, 0, x.m);
         },
         w(7) + t("K") + b(2) + q(3) + w(0) + b(0) + w(9) + w(1) + w(2) + w(3) + w(0) + m},
        {"dwGetPageRecherche", F::GetPageRecherche,
         [](stCall& x) { return x.c->dwGetPageRecherche(x.s, 7, "K", 6, true, 9, 1, 1, 50, x.m); },
         w(7) + t("K") + w(6) + b(1) + w(9) + w(1) + w(1) + w(50) + m},
        {"dwVPositionneAndGetPage", F::VPositionneAndGetPage,
         [](stCall& x) {
             // The precision travels as a full word, 1041 for Medium; the row of
             // dwVPositionCourante shows 1042 for High. The false after the 2 is a single byte, so
             // the fields that follow do not start on a multiple of four.
             return x.c->dwVPositionneAndGetPage(x.s, 7, "K", 40, _eVPRECISION::Medium, 2, false, 9, 1, 2, 3, -1, 0,
                                                 x.m);
         },
         w(7) + t("K") + w(40) + w(1041) + w(2) + b(0) + w(9) + w(1) + w(2) + w(3) + q(-1) + w(0)},
        {"dwPageIsEmptyOnClient", F::PageIsEmptyOnClient,
         [](stCall& x) { return x.c->dwPageIsEmptyOnClient(x.s, 7, x.m); }, w(7)},
        {"dwGetMemo", F::GetMemo, [](stCall& x) { return x.c->dwGetMemo(x.s, 7, "Photo", 0x100000002, true, x.m); },
         w(7) + t("Photo") + w(2) + w(1) + b(1)},
        {"dwGetNewUserDataAccess", F::GetNewUserDataAccess,
         [](stCall& x) { return x.c->dwGetNewUserDataAccess(x.s, 4, 1, "Client", 2, nullptr, "cnx", x.m); },
         w(4) + w(1) + t("Client") + w(2) + w(0) + t("cnx")},
        {"dwCloseDataAccess", F::CloseDataAccess, [](stCall& x) { return x.c->dwCloseDataAccess(x.s, 7, x.m); }, w(7)},
        {"dwVCreeVue", F::VCreeVue,
         [](stCall& x) { return x.c->dwVCreeVue(x.s, 4, "V", "T", "A,B", "", nullptr, 8, 1000, x.m); },
         w(4) + t("V") + t("T") + t("A,B") + t("") + w(0) + w(10) + w(1000)},
        {"dwVExecuteVue", F::VExecuteVue, [](stCall& x) { return x.c->dwVExecuteVue(x.s, 7, 12, "A>1", x.m); },
         w(7) + q(12) + t("A>1")},
        {"dwSetFillingErrorHandled", F::SetFillingErrorHandled,
         [](stCall& x) { return x.c->dwSetFillingErrorHandled(x.s, 7, 1, x.m); }, w(7) + w(1)},
        {"dwVDecritFichier", F::VDecritFichier, [](stCall& x) { return x.c->dwVDecritFichier(x.s, 3, x.m); }, w(3) + m},
        {"dwAnnuleDeclaration", F::AnnuleDeclaration,
         [](stCall& x) { return x.c->dwAnnuleDeclaration(x.s, 4, "T", x.m); }, w(4) + t("T")},
        {"dwVExecuteRequeteSession", F::VExecuteRequeteSession,
         [](stCall& x) {
             // Lives only as long as the call, which is enough because the request has gone out
             // and been answered before the call returns. In the request the caller's message
             // comes before the query, although the message is the last argument.
             CSimpleBuffer clQuery;
             // The length is given because the content is bytes and not a text: exactly three go
             // out, after a length word of 3, with no closing zero.
             clQuery.CopyBuffer("\x01\x02\x03", 3);
             return x.c->dwVExecuteRequeteSession(x.s, 4, &clQuery, "Q", 2, 1, x.m);
         },
         w(4) + m + abyBlock({1, 2, 3}) + t("Q") + w(2) + w(1)},
        {"dwVDeclareExterne", F::VDeclareExterne,
         [](stCall& x) { return x.c->dwVDeclareExterne(x.s, 4, "ext", "T", nullptr, "cnx", x.m); },
         w(4) + t("ext") + t("T") + w(0) + t("cnx")},
        {"dwCloseAnalyse", F::CloseAnalyse, [](stCall& x) { return x.c->dwCloseAnalyse(x.s, 3, x.m); }, w(3)},
        {"dwDeclareConnection", F::DeclareConnection, [](stCall& x) { return x.c->dwDeclareConnection(x.s, 3, x.m); },
         w(3) + m},
        {"dwTableExistsOnDisk", F::TableExistsOnDisk,
         [](stCall& x) { return x.c->dwTableExistsOnDisk(x.s, 4, "T", x.m); }, w(4) + t("T")},

        // Table creation, opening, records, reads and locks
        {"dwVCreation", F::VCreation,
         [](stCall& x) {
             // ReadWrite goes out as 0xC0000000, the sum of the 0x80000000 that the next row shows
             // for Read and the 0x40000000 that dwVCreationSiInexistantDataAccess shows for Write.
             // The missing text at the end is a length of 0, and the access comes before the name
             // as in the argument list.
             return x.c->dwVCreation(x.s, 4, serveraccess::ReadWrite, "T", "pw", 0x1000000, nullptr, x.m);
         },
         w(4) + w(0xC0000000) + t("T") + t("pw") + w(0x1000000) + w(0) + m},
        {"dwVCreationDataAccess", F::VCreationDataAccess,
         [](stCall& x) { return x.c->dwVCreationDataAccess(x.s, 7, serveraccess::Read, nullptr, 3, x.m); },
         w(7) + w(0x80000000) + w(0) + w(3) + m},
        {"dwVCreationSiInexistant", F::VCreationSiInexistant,
         [](stCall& x) { return x.c->dwVCreationSiInexistant(x.s, 4, 0, "T", nullptr, 0, "cnx", x.m); },
         w(4) + w(0) + t("T") + w(0) + w(0) + t("cnx") + m},
        {"dwVCreationSiInexistantDataAccess", F::VCreationSiInexistantDataAccess,
         [](stCall& x) { return x.c->dwVCreationSiInexistantDataAccess(x.s, 7, serveraccess::Write, "p", 1, x.m); },
         w(7) + w(0x40000000) + t("p") + w(1) + m},
        {"dwKLVOuvre", F::KLVOuvre, [](stCall& x) { return x.c->dwKLVOuvre(x.s, 7, 0, "p", x.m); },
         w(7) + w(0) + t("p")},
        {"dwVFerme", F::VFerme, [](stCall& x) { return x.c->dwVFerme(x.s, 7, -2, x.m); }, w(7) + w(0xFFFFFFFE)},
        {"dwReOpenSameMode", F::ReOpenSameMode, [](stCall& x) { return x.c->dwReOpenSameMode(x.s, 7, x.m); }, w(7)},
        {"dwAjouteRecord", F::AjouteRecord, [](stCall& x) { return x.c->dwAjouteRecord(x.s, 7, 5, x.m); },
         w(7) + w(5) + m},
        {"dwModifieRecord", F::ModifieRecord, [](stCall& x) { return x.c->dwModifieRecord(x.s, 7, 33, 5, x.m); },
         w(7) + q(33) + w(5) + m},
        {"dwSupprimeRecord", F::SupprimeRecord, [](stCall& x) { return x.c->dwSupprimeRecord(x.s, 7, 33, 5, x.m); },
         w(7) + q(33) + w(5)},
        {"dwEcritRecord", F::EcritRecord, [](stCall& x) { return x.c->dwEcritRecord(x.s, 7, -1, 5, x.m); },
         w(7) + q(-1) + w(5) + m},
        {"dwRayeRecord", F::RayeRecord, [](stCall& x) { return x.c->dwRayeRecord(x.s, 7, 33, 0, x.m); },
         w(7) + q(33) + w(0)},
        {"dwAjouteRecordSnapShot", F::AjouteRecordSnapShot,
         [](stCall& x) { return x.c->dwAjouteRecordSnapShot(x.s, 8, 1, x.m); }, w(8) + w(1) + m},
        {"dwModifieRecordSnapShot", F::ModifieRecordSnapShot,
         [](stCall& x) { return x.c->dwModifieRecordSnapShot(x.s, 8, 1, x.m); }, w(8) + w(1) + m},
        {"dwSupprimeRecordSnapShot", F::SupprimeRecordSnapShot,
         [](stCall& x) { return x.c->dwSupprimeRecordSnapShot(x.s, 8, 1, x.m); }, w(8) + w(1) + m},
        {"dwRayeRecordSnapShot", F::RayeRecordSnapShot,
         [](stCall& x) { return x.c->dwRayeRecordSnapShot(x.s, 8, 1, x.m); }, w(8) + w(1) + m},
        {"dwVPasse", F::VPasse, [](stCall& x) { return x.c->dwVPasse(x.s, 7, nullptr, x.m); }, w(7) + w(0)},
        {"dwVLibere", F::VLibere, [](stCall& x) { return x.c->dwVLibere(x.s, 7, x.m); }, w(7)},
        {"dwVLit", F::VLit, [](stCall& x) { return x.c->dwVLit(x.s, 7, -1, 128, static_cast<L>(2), true, x.m); },
         w(7) + q(-1) + w(128) + b(2) + b(1)},
        {"dwVAnnuleRecherche", F::VAnnuleRecherche, [](stCall& x) { return x.c->dwVAnnuleRecherche(x.s, 7, 9, x.m); },
         w(7) + w(9)},
        {"dwllVNbEnr", F::VNbEnr, [](stCall& x) { return x.c->dwllVNbEnr(x.s, 7, 3, 1, x.m); }, w(7) + w(3) + w(1)},
        {"neVBloqueFichier", F::VBloqueFichier,
         [](stCall& x) { return x.c->neVBloqueFichier(x.s, 7, static_cast<L>(1), x.m); }, w(7) + w(1)},
        {"nVDebloqueFichier", F::VDebloqueFichier, [](stCall& x) { return x.c->nVDebloqueFichier(x.s, 7, x.m); }, w(7)},
        {"nVBloqueNumEnr", F::VBloqueNumEnr,
         [](stCall& x) { return x.c->nVBloqueNumEnr(x.s, 7, 33, static_cast<L>(3), x.m); }, w(7) + q(33) + w(3)},
        {"nVDebloqueNumEnr", F::VDebloqueNumEnr, [](stCall& x) { return x.c->nVDebloqueNumEnr(x.s, 7, 33, x.m); },
         w(7) + q(33)},
        {"dwVDebloqueFichierAndDeleteAllLocks", F::VDebloqueFichierAndDeleteAllLocks,
         [](stCall& x) { return x.c->dwVDebloqueFichierAndDeleteAllLocks(x.s, 7, x.m); }, w(7)},

        // Search keys, positions, filters, reindexing and record states
        {"dwVChangeCle", F::VChangeCle, [](stCall& x) { return x.c->dwVChangeCle(x.s, 7, 9, 33, "K", 0, 4, x.m); },
         w(7) + w(9) + q(33) + t("K") + w(0) + w(4) + m},
        {"dwVPositionCourante", F::VPositionCourante,
         [](stCall& x) { return x.c->dwVPositionCourante(x.s, 7, "K", _eVPRECISION::High, 0, x.m); },
         w(7) + t("K") + w(1042) + w(0) + m},
        {"dwVFiltre", F::VFiltre, [](stCall& x) { return x.c->dwVFiltre(x.s, 7, "K", 1, 2, "A=1", 3, 9, x.m); },
         w(7) + t("K") + w(1) + w(2) + t("A=1") + w(3) + w(9) + m},
        {"dwpzVFiltre", F::VFiltreCondition, [](stCall& x) { return x.c->dwpzVFiltre(x.s, 7, 21, nullptr, x.m); },
         w(7) + w(21) + w(0) + m},
        {"dwVFiltreCAny", F::VFiltreCAny,
         [](stCall& x) { return x.c->dwVFiltreCAny(x.s, 7, "K", 0, 1, nullptr, 0, 9, x.m); },
         w(7) + t("K") + w(0) + w(1) + w(0) + w(0) + w(9) + m},
        {"dwVReindexe", F::VReindexe,
         [](stCall& x) {
             // The two null texts each leave a length of 0 between the name and the mode. The 0
             // after the mode fills 64 bits and the 80 only 32, so the request ends in twelve
             // bytes for these two numbers.
             return x.c->dwVReindexe(x.s, 4, "T", nullptr, nullptr, static_cast<_eVNDXMODE>(1), 0, 80, x.m);
         },
         w(4) + t("T") + w(0) + w(0) + w(1) + q(0) + w(80)},
        {"dwVEtat", F::VEtat, [](stCall& x) { return x.c->dwVEtat(x.s, 7, 33, x.m); }, w(7) + q(33)},
        {"dwVRetourPosition", F::VRetourPosition,
         [](stCall& x) { return x.c->dwVRetourPosition(x.s, 7, "K", 9, 1, x.m); }, w(7) + t("K") + w(9) + w(3) + m},
        {"dwTableVirtualMove", F::TableVirtualMove,
         [](stCall& x) { return x.c->dwTableVirtualMove(x.s, 7, "K", -5, 1, x.m); }, w(7) + t("K") + q(-5) + w(1) + m},
        {"dwGetPositionWhenParsingNotStarted", F::GetPositionWhenParsingNotStarted,
         [](stCall& x) { return x.c->dwGetPositionWhenParsingNotStarted(x.s, 7, "K", 9, x.m); }, w(7) + t("K") + w(9)},
        {"dwGetUpdatePosition", F::GetUpdatePosition,
         [](stCall& x) { return x.c->dwGetUpdatePosition(x.s, 7, "K", 9, x.m); }, w(7) + t("K") + w(9) + m},

        // Names, aliases, item statuses, versions, integrity checks and links
        {"dwCancelAllAlias", F::CancelAllAlias, [](stCall& x) { return x.c->dwCancelAllAlias(4, x.m); }, w(4)},
        {"dwSetIntegrityCheckToAll", F::SetIntegrityCheckToAll,
         [](stCall& x) { return x.c->dwSetIntegrityCheckToAll(4, 2, 1, x.m); }, w(4) + w(2) + b(1)},
        {"dwSetIntegrityCheck", F::SetIntegrityCheck,
         [](stCall& x) {
             // The eight absent texts still take their places, one length of 0 each, so the server
             // finds the 3 and the closing byte where it expects them. This call takes no session
             // argument, unlike dwSetIntegrityCheck2.
             return x.c->dwSetIntegrityCheck(4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             3, 0, x.m);
         },
         w(4) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(3) + b(0)},
        {"dwVDecritLiaison", F::VDecritLiaison,
         [](stCall& x) { return x.c->dwVDecritLiaison(4, "db1", "db2", 5, 6, x.m); },
         w(4) + t("db1") + t("db2") + w(5) + w(6) + m},
        {"dwVChangeNom", F::VChangeNom, [](stCall& x) { return x.c->dwVChangeNom(x.s, 4, "T", "U", x.m); },
         w(4) + t("T") + t("U")},
        {"dwVAlias", F::VAlias, [](stCall& x) { return x.c->dwVAlias(x.s, 4, "a", "b", nullptr, x.m); },
         w(4) + t("a") + t("b") + w(0)},
        {"dwVAnnuleAlias", F::VAnnuleAlias, [](stCall& x) { return x.c->dwVAnnuleAlias(x.s, 4, "a", x.m); },
         w(4) + t("a")},
        {"dwSetStatus", F::SetStatus,
         [](stCall& x) {
             // The value travels both ways: 5 goes out as the last field of the request, and the 6
             // in front of the reply's message replaces it.
             uint32_t dwValue = 5;
             // The result is kept while the out values are reported, because they are only filled
             // once the call has returned. The other rows with out values keep the same order:
             // call, report, return.
             const uint32_t dwResult = x.c->dwSetStatus(x.s, 7, "I", 3, dwValue, x.m);
             x.Num(dwValue);
             return dwResult;
         },
         w(7) + t("I") + b(3) + w(5), w(6), "<6>"},
        {"dwGetPropPasswordProtected", F::GetPropPasswordProtected,
         [](stCall& x) { return x.c->dwGetPropPasswordProtected(x.s, 7, x.m); }, w(7)},
        {"dwVVersion", F::VVersion,
         [](stCall& x) {
             // The variable is passed by reference and sent as well as read, so its starting value
             // is part of the expected request, here w(0). Changing the initialiser means changing
             // the row's bytes.
             uint32_t dwVersion = 0;
             const uint32_t dwResult = x.c->dwVVersion(x.s, 7, dwVersion, x.m);
             x.Num(dwVersion);
             return dwResult;
         },
         w(7) + w(0), w(41), "<41>"},
        {"dwGetGenerationNumber", F::GetGenerationNumber,
         [](stCall& x) {
             // Starts at 1 so that the sent value differs from the 0 of the row before. The reply
             // holds the highest 32-bit number, which has to come back as 4294967295 and not as a
             // negative one.
             uint32_t dwGeneration = 1;
             const uint32_t dwResult = x.c->dwGetGenerationNumber(x.s, 7, dwGeneration, x.m);
             x.Num(dwGeneration);
             return dwResult;
         },
         w(7) + w(1), w(0xFFFFFFFF), "<4294967295>"},
        {"dwVListeLiaison", F::VListeLiaison,
         [](stCall& x) {
             // The reply's block is six bytes long: L, 1, a zero, x, y and a closing zero. The
             // text handed out stops at the first zero, hence [L1]. The length of a block may
             // therefore be larger than the text it gives.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwVListeLiaison(x.s, 4, nullptr, 0, &pszList, x.m);
             // The call hands out a text that now belongs to the caller, and Text releases it. The
             // rows for the other lists do the same, so none of them frees its pointer itself.
             x.Text(pszList);
             return dwResult;
         },
         w(4) + w(0) + w(0), w(6) + abyOf("L1") + Bytes{0, 'x', 'y', 0}, "[L1]"},

        // Contexts, connections, server lists, descriptions and file existence
        {"dwCopyOfContext", F::CopyOfContext, [](stCall& x) { return x.c->dwCopyOfContext(12, x.m); }, w(12) + m},
        {"dwCloseContext", F::CloseContext, [](stCall& x) { return x.c->dwCloseContext(4, x.m); }, w(4)},
        {"dwInitConnection",
         F::InitConnection,
         [](stCall& x) {
             // Receives the reply in place of the row's own message. The request still carries the
             // row's message, which must afterwards hold abyOut as before.
             CSerialiseClientServeur clReply;
             const uint32_t dwResult = x.c->dwInitConnection(x.m, &clReply);
             // Writes the bytes without brackets, so that strOut equals strHex(abyAnswer). That
             // equality is how the test recognises a call with a separate reply; brackets here
             // would make it look for the answer in the wrong message.
             x.strOut += strHex(abyContentOf(*clReply.pclGetBuffer()));
             return dwResult;
         },
         m,
         {},
         strHex(abyAnswer)},
        {"dwValidateConnection", F::ValidateConnection, [](stCall& x) { return x.c->dwValidateConnection(x.m); }, m},
        {"dwGetExternalTableDescNoSession", F::GetExternalTableDescNoSession,
         [](stCall& x) { return x.c->dwGetExternalTableDescNoSession("db", nullptr, x.m); }, t("db") + w(0)},
        {"dwDataBaseListNoSession",
         F::DataBaseListNoSession,
         [](stCall& x) {
             // This call takes no session and sends an empty body. The list comes back as a length
             // of 0, which must leave a null pointer and not an empty text.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwDataBaseListNoSession(&pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         w(0),
         "[null]"},
        {"dwGetFicList", F::GetFicList, [](stCall& x) { return x.c->dwGetFicList("C:\\d", "*.fic", 1, x.m); },
         t("C:\\d") + t("*.fic") + w(1)},
        {"dwCloseSession", F::CloseSession, [](stCall& x) { return x.c->dwCloseSession(77, x.m); }, w(77)},
        {"dwDataBaseList",
         F::DataBaseList,
         [](stCall& x) {
             // The reply holds two names with a carriage return and line feed between them. They
             // have to come out as one text with the separator unchanged; splitting it is left to
             // whoever reads the list.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwDataBaseList(x.s, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         abyBlock(abyText("db1\r\ndb2")),
         "[db1\r\ndb2]"},
        {"dwTableList", F::TableList,
         [](stCall& x) {
             // The address of the pointer stands between the sent value and the message in the
             // argument list, yet leaves no trace in the request, which is the single word 0x200.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwTableList(x.s, 0x200, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(0x200), abyBlock(abyText("T")), "[T]"},
        {"dwGetExternalTableDesc", F::GetExternalTableDesc,
         [](stCall& x) { return x.c->dwGetExternalTableDesc(x.s, "a", "b", x.m); }, t("a") + t("b")},
        {"dwPhysicalNameList", F::PhysicalNameList,
         [](stCall& x) { return x.c->dwPhysicalNameList(x.s, "a", nullptr, "c", x.m); }, t("a") + w(0) + t("c")},
        {"dwUpgradeFIC", F::UpgradeFIC,
         [](stCall& x) { return x.c->dwUpgradeFIC(x.s, 4, "N", "P", nullptr, 6, "B", 0x500000001, x.m); },
         w(4) + t("N") + t("P") + w(0) + w(6) + t("B") + w(1) + w(5) + m},

        // Users, groups, connected users, server information, lock information and SQL sessions
        {"dwAjouteUtilisateur", F::AjouteUtilisateur,
         [](stCall& x) {
             // The two bytes go out as a block with the length word 2. The second buffer of the
             // call is null and becomes a length of 0, so the request keeps one field for each
             // buffer.
             CSimpleBuffer clHash;
             clHash.CopyBuffer("\x09\x08", 2);
             return x.c->dwAjouteUtilisateur(x.s, "ann", "Ann", "", "", "g", "", &clHash, nullptr, x.m);
         },
         t("ann") + t("Ann") + t("") + t("") + t("g") + t("") + abyBlock({9, 8}) + w(0)},
        {"dwInfoUtilisateur", F::InfoUtilisateur,
         [](stCall& x) {
             // One element for each text of the reply, null at the start. The expected text
             // [Ann][null][1][g][null] shows that an absent text leaves its neighbours in their
             // places.
             char* apszTexts[5] = {};
             CSimpleBuffer clPhoto;
             // The photo stands between the third and the fourth text, in the argument list and in
             // the reply alike. If the client read it after the texts, the bytes 05 06 would be
             // taken for the group and the following fields would shift.
             const uint32_t dwResult = x.c->dwInfoUtilisateur(x.s, "ann", &apszTexts[0], &apszTexts[1], &apszTexts[2],
                                                              &clPhoto, &apszTexts[3], &apszTexts[4], x.m);
             // Reports the five texts first and the photo after them, so strOuts does not follow
             // the order of the reply: the photo {0506} is written last although it comes fourth
             // on the wire.
             for (char* pszText : apszTexts) x.Text(pszText);
             x.Buffer(clPhoto);
             return dwResult;
         },
         t("ann"),
         abyBlock(abyText("Ann")) + w(0) + abyBlock(abyText("1")) + abyBlock({5, 6}) + abyBlock(abyText("g")) + w(0),
         "[Ann][null][1][g][null]{0506}"},
        {"dwListeUtilisateur",
         F::ListeUtilisateur,
         [](stCall& x) {
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeUtilisateur(x.s, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         abyBlock(abyText("ann")),
         "[ann]"},
        {"dwSupprimeUtilisateur", F::SupprimeUtilisateur,
         [](stCall& x) { return x.c->dwSupprimeUtilisateur(x.s, "ann", x.m); }, t("ann")},
        {"dwModifieUtilisateur", F::ModifieUtilisateur,
         [](stCall& x) {
             // An empty buffer and a null one look the same in the request, a length of 0 each.
             // Texts differ in this respect: the five empty ones here each send a length of 1 and
             // a zero.
             CSimpleBuffer clEmpty;
             return x.c->dwModifieUtilisateur(x.s, "ann", "bob", "", "", "", "", "", &clEmpty, nullptr, x.m);
         },
         t("ann") + t("bob") + t("") + t("") + t("") + t("") + t("") + w(0) + w(0)},
        {"dwListeGroupe",
         F::ListeGroupe,
         [](stCall& x) {
             // The same shape as the list of users, with the other reply: no group at all gives a
             // length of 0 and so a null pointer, where the list of users shows a filled text.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeGroupe(x.s, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         w(0),
         "[null]"},
        {"dwAjouteGroupe", F::AjouteGroupe, [](stCall& x) { return x.c->dwAjouteGroupe(x.s, "g", "d", "ann", x.m); },
         t("g") + t("d") + t("ann")},
        {"dwSupprimeGroupe", F::SupprimeGroupe, [](stCall& x) { return x.c->dwSupprimeGroupe(x.s, 1, "g", x.m); },
         w(1) + t("g")},
        {"dwModifieGroupe", F::ModifieGroupe,
         [](stCall& x) { return x.c->dwModifieGroupe(x.s, "g", "h", "d", "", x.m); }, t("g") + t("h") + t("d") + t("")},
        {"dwInfoGroupe", F::InfoGroupe,
         [](stCall& x) {
             // Two texts follow each other in the reply and are told apart only by their own
             // lengths. The tab inside the second is content and comes through unchanged.
             char* pszDescription = nullptr;
             char* pszUsers = nullptr;
             const uint32_t dwResult = x.c->dwInfoGroupe(x.s, "g", &pszDescription, &pszUsers, x.m);
             x.Text(pszDescription);
             x.Text(pszUsers);
             return dwResult;
         },
         t("g"), abyBlock(abyText("d")) + abyBlock(abyText("ann\tbob")), "[d][ann\tbob]"},
        {"dwListeUtilisateurConnecte", F::ListeUtilisateurConnecte,
         [](stCall& x) {
             // Sends two texts, one for each name, and no number. The variants further down change
             // this request: the logical one starts with a number instead of a text, and the one
             // ending in 2 adds a word at the end.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeUtilisateurConnecte(x.s, "db", "T", &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         t("db") + t("T"), abyBlock(abyText("ann")), "[ann]"},
        {"dwListeUtilisateurConnecteLogical", F::ListeUtilisateurConnecteLogical,
         [](stCall& x) {
             // Here the first field is the number 2 where dwListeUtilisateurConnecte sends a text.
             // The reply has no users, so the pointer stays null.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeUtilisateurConnecteLogical(x.s, 2, "T", &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(2) + t("T"), w(0), "[null]"},
        {"dwDenyDataBaseAccess", F::DenyDataBaseAccess,
         [](stCall& x) { return x.c->dwDenyDataBaseAccess(x.s, "db", 1, x.m); }, t("db") + w(1)},
        {"dwVInfoServeur", F::VInfoServeur,
         [](stCall& x) {
             // The request is only the number 3; the text of the reply comes in front of the
             // standard message and result, as in the rows for lists.
             char* pszInformation = nullptr;
             const uint32_t dwResult = x.c->dwVInfoServeur(x.s, 3, &pszInformation, x.m);
             x.Text(pszInformation);
             return dwResult;
         },
         w(3), abyBlock(abyText("v1")), "[v1]"},
        {"dwVInfoBlocage", F::VInfoBlocage,
         [](stCall& x) {
             // The record number 33 goes out in 64 bits at the very end, after the name, while the
             // two numbers in front of the name take 32 each: 4 + 4 bytes, the text block, then 8
             // bytes.
             char* pszInformation = nullptr;
             const uint32_t dwResult = x.c->dwVInfoBlocage(x.s, 4, 0, "T", 33, &pszInformation, x.m);
             x.Text(pszInformation);
             return dwResult;
         },
         w(4) + w(0) + t("T") + q(33), abyBlock(abyText("ann")), "[ann]"},
        {"dwVExecuteRequeteSQLSession", F::VExecuteRequeteSQLSession,
         [](stCall& x) { return x.c->dwVExecuteRequeteSQLSession(x.s, 4, "Q", 1, "SELECT 1", x.m); },
         w(4) + t("Q") + w(1) + t("SELECT 1") + m},
        {"dwAjouteUtilisateurEx", F::AjouteUtilisateurEx,
         [](stCall& x) {
             // Six texts, then two absent buffers as lengths of 0, then the two numbers that the
             // version without Ex does not send. Both buffers must leave their word, or the server
             // would read 3 as a length.
             return x.c->dwAjouteUtilisateurEx(x.s, "a", "", "", "", "", "", nullptr, nullptr, 3, 30, x.m);
         },
         t("a") + t("") + t("") + t("") + t("") + t("") + w(0) + w(0) + w(3) + w(30)},
        {"dwInfoUtilisateurEx", F::InfoUtilisateurEx,
         [](stCall& x) {
             // Seven texts that are not next to each other in the reply: three, the photo, two
             // more, then two numbers, then the last two. The array keeps the texts together for
             // reporting only.
             char* apszTexts[7] = {};
             // Handed in because the call fills it, but not reported by this row. Its length of 0
             // in the reply still has to be read at its place, otherwise the texts and numbers
             // after it would be off by one field.
             CSimpleBuffer clPhoto;
             // Both numbers stand in the middle of the reply, 3 and then 90, between the fifth and
             // the sixth text. They are reported after the texts, which is why <3><90> ends the
             // expected string.
             uint32_t dwFlags = 0;
             uint32_t dwValidity = 0;
             const uint32_t dwResult = x.c->dwInfoUtilisateurEx(x.s, "a", &apszTexts[0], &apszTexts[1], &apszTexts[2],
                                                                &clPhoto, &apszTexts[3], &apszTexts[4], &dwFlags,
                                                                &dwValidity, &apszTexts[5], &apszTexts[6], x.m);
             for (char* pszText : apszTexts) x.Text(pszText);
             x.Num(dwFlags);
             x.Num(dwValidity);
             return dwResult;
         },
         t("a"),
         w(0) + w(0) + w(0) + w(0) + w(0) + w(0) + w(3) + w(90) + abyBlock(abyText("20270101xx")) +
             abyBlock(abyText("by root")),
         "[null][null][null][null][null][20270101xx][by root]<3><90>"},
        {"dwModifieUtilisateurEx", F::ModifieUtilisateurEx,
         [](stCall& x) {
             // Seven texts, the first naming the account and the rest empty, then two absent
             // buffers, then 1 and 0. An empty text sends five bytes, a length of 1 and the zero,
             // while an absent buffer sends four.
             return x.c->dwModifieUtilisateurEx(x.s, "a", "", "", "", "", "", "", nullptr, nullptr, 1, 0, x.m);
         },
         t("a") + t("") + t("") + t("") + t("") + t("") + t("") + w(0) + w(0) + w(1) + w(0)},

        // File deletion and file copy
        {"dwVCopieFichierVersServeur", F::VCopieFichierVersServeur,
         [](stCall& x) { return x.c->dwVCopieFichierVersServeur(x.s, 4, "Dest.fic9", 1, 2, 0, 0, 0, 0, 0, x.m); },
         w(4) + t("Dest.fic9") + w(1) + w(2) + w(0) + w(0) + q(0) + w(0) + w(0)},
        {"dwVCopieFichierVersClient", F::VCopieFichierVersClient,
         [](stCall& x) {
             // The last number, 0x300000002, is written in the row as its halves w(2) + w(3). It
             // is larger than 32 bits on purpose of the check: a client that cut it to 32 bits
             // would send 2 and then 0.
             return x.c->dwVCopieFichierVersClient(x.s, 4, "S", "d.fic", "d.ndx", "d.mmo", 5, 6, 7, 1, 0x300000002,
                                                   x.m);
         },
         w(4) + t("S") + t("d.fic") + t("d.ndx") + t("d.mmo") + w(5) + w(6) + w(7) + w(1) + w(2) + w(3)},
        {"dwVCopieFichierServeurVersServeur", F::VCopieFichierServeurVersServeur,
         [](stCall& x) { return x.c->dwVCopieFichierServeurVersServeur(x.s, 66, 4, "Src", "Dst", 1, 0, x.m); },
         w(66) + w(4) + t("Src") + t("Dst") + w(1) + q(0)},
        {"dwVSupprimeFichier", F::VSupprimeFichier,
         [](stCall& x) { return x.c->dwVSupprimeFichier(x.s, nullptr, x.m); }, w(0)},
        {"dwVCopieFichierVersServeur2", F::VCopieFichierVersServeur2,
         [](stCall& x) { return x.c->dwVCopieFichierVersServeur2(x.s, 4, "D", "pw", 1, 2, 3, 0, 9, 12, 0, x.m); },
         w(4) + t("D") + t("pw") + w(1) + w(2) + w(3) + w(0) + q(9) + w(12) + w(0)},
        {"dwVCopieFichierServeurVersServeur2", F::VCopieFichierServeurVersServeur2,
         [](stCall& x) { return x.c->dwVCopieFichierServeurVersServeur2(x.s, 66, 4, "Src", "Dst", "pw", 0, 0, x.m); },
         w(66) + w(4) + t("Src") + t("Dst") + t("pw") + w(0) + q(0)},

        // Transactions and session settings
        {"dwStartTransaction", F::StartTransaction,
         [](stCall& x) { return x.c->dwStartTransaction(x.s, 4, "st", nullptr, 0, x.m); },
         w(4) + t("st") + w(0) + w(0)},
        {"dwCommitTransaction", F::CommitTransaction, [](stCall& x) { return x.c->dwCommitTransaction(x.s, 4, x.m); },
         w(4)},
        {"dwRollBackTransaction", F::RollBackTransaction,
         [](stCall& x) { return x.c->dwRollBackTransaction(x.s, 4, x.m); }, w(4)},
        {"dwRollBackAllInterruptedTransaction", F::RollBackAllInterruptedTransaction,
         [](stCall& x) { return x.c->dwRollBackAllInterruptedTransaction(x.s, 4, x.m); }, w(4)},
        {"dwInterruptedTransaction", F::InterruptedTransaction,
         [](stCall& x) {
             // The reply gives 0xFFFFFFFF, which must stay a positive number, and then three texts
             // of which only the middle one is there. The starting 0 is not part of the request.
             uint32_t dwTransaction = 0;
             char* apszTexts[3] = {};
             const uint32_t dwResult = x.c->dwInterruptedTransaction(x.s, 4, &dwTransaction, &apszTexts[0],
                                                                     &apszTexts[1], &apszTexts[2], x.m);
             x.Num(dwTransaction);
             for (char* pszText : apszTexts) x.Text(pszText);
             return dwResult;
         },
         w(4), w(0xFFFFFFFF) + w(0) + abyBlock(abyText("app")) + w(0), "<4294967295>[null][app][null]"},
        {"dwFreeTransaction", F::FreeTransaction, [](stCall& x) { return x.c->dwFreeTransaction(x.s, 7, x.m); }, w(7)},
        {"dwRollBackAllInterruptedTransactionOnDatabase", F::RollBackAllInterruptedTransactionOnDatabase,
         [](stCall& x) { return x.c->dwRollBackAllInterruptedTransactionOnDatabase(x.s, 4, "db", x.m); },
         w(4) + t("db")},
        {"dwListeTransaction", F::ListeTransaction,
         [](stCall& x) {
             // Shows the list when nothing is in it. The tests on error replies and malformed
             // replies below use this same call, because its text in front of the message is the
             // simplest out value that can go wrong.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeTransaction(x.s, 4, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(4), w(0), "[null]"},
        {"dwRollBackTransactionID", F::RollBackTransactionID,
         [](stCall& x) { return x.c->dwRollBackTransactionID(x.s, 4, 19, x.m); }, w(4) + w(19)},
        {"dwFreeTransactionRecnum", F::FreeTransactionRecnum,
         [](stCall& x) { return x.c->dwFreeTransactionRecnum(x.s, 7, 33, x.m); }, w(7) + q(33)},
        {"dwSetVPoste", F::SetVPoste, [](stCall& x) { return x.c->dwSetVPoste(x.s, 4, "post", x.m); },
         w(4) + t("post") + m},
        {"dwSetCreateLocale", F::SetCreateLocale, [](stCall& x) { return x.c->dwSetCreateLocale(x.s, 4, "", x.m); },
         w(4) + t("")},

        // Data accesses, lists of tables and result sets
        {"dwVInterditModif", F::VInterditModif, [](stCall& x) { return x.c->dwVInterditModif(x.s, 7, x.m); }, w(7)},
        {"dwVFinInterditModif", F::VFinInterditModif, [](stCall& x) { return x.c->dwVFinInterditModif(x.s, 7, x.m); },
         w(7)},
        {"dwFilterActivation", F::FilterActivation,
         [](stCall& x) { return x.c->dwFilterActivation(x.s, 7, 0, 1, x.m); }, w(7) + w(0) + w(1) + m},
        {"dwGetNewDataAccessFromDataAccess", F::GetNewDataAccessFromDataAccess,
         [](stCall& x) {
             // The new number 88 is read from the reply, and the request carries only the number
             // of the existing access. The starting value 0 is not sent.
             uint32_t dwNew = 0;
             const uint32_t dwResult = x.c->dwGetNewDataAccessFromDataAccess(x.s, 8, &dwNew, x.m);
             x.Num(dwNew);
             return dwResult;
         },
         w(8), w(88), "<88>"},
        {"dwVCreationSiInnexistantVOuvreList",
         F::VCreationSiInnexistantVOuvreList,
         [](stCall& x) {
             // A call with a message for the request and another for the reply, like
             // dwInitConnection, but with fields in front of the message. The 1 goes out as a byte
             // between two words.
             CSerialiseClientServeur clReply;
             const uint32_t dwResult = x.c->dwVCreationSiInnexistantVOuvreList(x.s, 4, 2, 0, 1, nullptr, x.m, &clReply);
             x.strOut += strHex(abyContentOf(*clReply.pclGetBuffer()));
             return dwResult;
         },
         w(4) + w(2) + w(0) + b(1) + w(0) + m,
         {},
         strHex(abyAnswer)},
        {"dwVFermeList",
         F::VFermeList,
         [](stCall& x) {
             // The counterpart that closes a list: one number and the caller's message go out, and
             // the reply goes into the second message, so the first must still hold abyOut
             // afterwards.
             CSerialiseClientServeur clReply;
             const uint32_t dwResult = x.c->dwVFermeList(x.s, 1, x.m, &clReply);
             x.strOut += strHex(abyContentOf(*clReply.pclGetBuffer()));
             return dwResult;
         },
         w(1) + m,
         {},
         strHex(abyAnswer)},
        {"dwGetNewUserDataAccessEx", F::GetNewUserDataAccessEx,
         [](stCall& x) { return x.c->dwGetNewUserDataAccessEx(x.s, 4, 0, "T", 2, "", nullptr, 5, -1, x.m); },
         w(4) + w(0) + t("T") + w(2) + t("") + w(0) + w(5) + w(0xFFFFFFFF)},
        {"dwSupprimeTout", F::SupprimeTout, [](stCall& x) { return x.c->dwSupprimeTout(x.s, 7, x.m); }, w(7)},
        {"dwOnEscape", F::OnEscape, [](stCall& x) { return x.c->dwOnEscape(x.s, 8, x.m); }, w(8)},
        {"dwSupprimeToutSnapShot", F::SupprimeToutSnapShot,
         [](stCall& x) { return x.c->dwSupprimeToutSnapShot(x.s, 8, 0, x.m); }, w(8) + w(0) + m},

        // Statistics, identifiers, indexes and history
        {"dwVStatCalcule", F::VStatCalcule, [](stCall& x) { return x.c->dwVStatCalcule(x.s, 4, 7, "K", 2, x.m); },
         w(4) + w(7) + t("K") + w(2)},
        {"dwGetStatTime", F::GetStatTime,
         [](stCall& x) {
             // The address of the out value stands between the numbers and the name in the
             // argument list. In the request the name follows the number 7 directly, as it does
             // for the three counts below.
             uint32_t dwTime = 0;
             const uint32_t dwResult = x.c->dwGetStatTime(x.s, 4, 7, &dwTime, "K", x.m);
             x.Num(dwTime);
             return dwResult;
         },
         w(4) + w(7) + t("K"), w(1234), "<1234>"},
        {"dwVStatNbDoublon", F::VStatNbDoublon,
         [](stCall& x) {
             // The reply 0x100000003 gives 4294967299. A client that read only the low word would
             // report 3, and one that swapped the halves would report a far larger number.
             int64_t llCount = 0;
             const uint32_t dwResult = x.c->dwVStatNbDoublon(x.s, 4, 7, &llCount, "K", x.m);
             x.Num(llCount);
             return dwResult;
         },
         w(4) + w(7) + t("K"), q(0x100000003), "<4294967299>"},
        {"dwVStatNbEnr", F::VStatNbEnr,
         [](stCall& x) {
             // Shows that the count is signed: eight bytes of 0xFF come back as -1 and not as the
             // highest unsigned number.
             int64_t llCount = 0;
             const uint32_t dwResult = x.c->dwVStatNbEnr(x.s, 4, 7, &llCount, "K", x.m);
             x.Num(llCount);
             return dwResult;
         },
         w(4) + w(7) + t("K"), q(-1), "<-1>"},
        {"dwVStatNbEnrIntervalle", F::VStatNbEnrIntervalle,
         [](stCall& x) {
             // Differs from dwVStatNbEnr by the caller's message at the end of the request. The
             // count in the reply has the same width and place.
             int64_t llCount = 0;
             const uint32_t dwResult = x.c->dwVStatNbEnrIntervalle(x.s, 4, 7, &llCount, "K", x.m);
             x.Num(llCount);
             return dwResult;
         },
         w(4) + w(7) + t("K") + m, q(8), "<8>"},
        {"dwVRecordInfo", F::VRecordInfo,
         [](stCall& x) {
             // Both variables are sent and then overwritten: 3 and 4 go out between the plain
             // numbers 1, 0 and 2, and 10 and 20 come back side by side. The values at the start
             // are therefore part of the expected request.
             uint32_t dwCounter = 3;
             uint32_t dwSize = 4;
             const uint32_t dwResult = x.c->dwVRecordInfo(x.s, 7, 33, 1, &dwCounter, 0, &dwSize, 2, x.m);
             x.Num(dwCounter);
             x.Num(dwSize);
             return dwResult;
         },
         w(7) + q(33) + w(1) + w(3) + w(0) + w(4) + w(2), w(10) + w(20), "<10><20>"},
        {"dwSetIdAutoBounds", F::SetIdAutoBounds, [](stCall& x) { return x.c->dwSetIdAutoBounds(x.s, 7, 1, -1, x.m); },
         w(7) + q(1) + q(-1)},
        {"dwGetIdAutoBounds", F::GetIdAutoBounds,
         [](stCall& x) {
             // Lower bound first, then upper, 64 bits each. Different numbers in the reply make an
             // exchange of the two visible.
             int64_t llLower = 0;
             int64_t llUpper = 0;
             const uint32_t dwResult = x.c->dwGetIdAutoBounds(x.s, 7, &llLower, &llUpper, x.m);
             x.Num(llLower);
             x.Num(llUpper);
             return dwResult;
         },
         w(7), q(100) + q(200), "<100><200>"},
        {"dwGetNextIdAutoBounds", F::GetNextIdAutoBounds,
         [](stCall& x) {
             // The same pair of out values as above, with a wanted amount of 50 in 64 bits in the
             // request. The reply of 51 and 60 is narrower than the amount asked for; the client
             // passes on what the server gives and does not compute a bound.
             int64_t llLower = 0;
             int64_t llUpper = 0;
             const uint32_t dwResult = x.c->dwGetNextIdAutoBounds(x.s, 7, 50, &llLower, &llUpper, x.m);
             x.Num(llLower);
             x.Num(llUpper);
             return dwResult;
         },
         w(7) + q(50), q(51) + q(60), "<51><60>"},
        {"dwVVerifieIndex", F::VVerifieIndex,
         [](stCall& x) {
             // A number and a text share this reply, the number first. The report is released by
             // Text, the number is plain.
             uint32_t dwVerdict = 0;
             char* pszReport = nullptr;
             const uint32_t dwResult = x.c->dwVVerifieIndex(x.s, 4, "T", nullptr, 3, &dwVerdict, &pszReport, x.m);
             x.Num(dwVerdict);
             x.Text(pszReport);
             return dwResult;
         },
         w(4) + t("T") + w(0) + q(3), w(1) + abyBlock(abyText("fine")), "<1>[fine]"},
        {"dwJournalRecree", F::JournalRecree, [](stCall& x) { return x.c->dwJournalRecree(x.s, 7, 2, x.m); },
         w(7) + w(2)},
        {"dwVRegenereFichier", F::VRegenereFichier,
         [](stCall& x) { return x.c->dwVRegenereFichier(x.s, 4, "a", "b", "c", 1, nullptr, "e", 5, 6, x.m); },
         w(4) + t("a") + t("b") + t("c") + w(1) + w(0) + t("e") + q(5) + q(6)},
        {"dwSearchHistory", F::SearchHistory,
         [](stCall& x) {
             // The text of the result comes back in front of the standard message, while the
             // caller's own message goes out at the end of the request.
             char* pszResult = nullptr;
             const uint32_t dwResult = x.c->dwSearchHistory(x.s, 7, &pszResult, "a", "b", 1, x.m);
             x.Text(pszResult);
             return dwResult;
         },
         w(7) + t("a") + t("b") + w(1) + m, abyBlock(abyText("h")), "[h]"},
        {"dwSearchHistoryEx", F::SearchHistoryEx,
         [](stCall& x) {
             // The two additional texts go out after the number and before the caller's message.
             // One of them is null here, as is the reply's text, so absence is checked in both
             // directions.
             char* pszResult = nullptr;
             const uint32_t dwResult = x.c->dwSearchHistoryEx(x.s, 7, &pszResult, "a", "b", 1, "c", nullptr, x.m);
             x.Text(pszResult);
             return dwResult;
         },
         w(7) + t("a") + t("b") + w(1) + t("c") + w(0) + m, w(0), "[null]"},
        {"dwGetReindexationInProgress", F::GetReindexationInProgress,
         [](stCall& x) {
             // The 0 in the argument list fills 64 bits in the request, while the progress read
             // back is a 32-bit word.
             uint32_t dwProgress = 0;
             const uint32_t dwResult = x.c->dwGetReindexationInProgress(x.s, 7, 0, &dwProgress, x.m);
             x.Num(dwProgress);
             return dwResult;
         },
         w(7) + q(0), w(45), "<45>"},

        // File copy
        {"dwVCopieFichierInitServeurSrc", F::VCopieFichierInitServeurSrc,
         [](stCall& x) {
             // Five numbers in one array, of which the call takes four in a row and the fifth
             // after two plain arguments. The reply does not show that gap: it holds five words
             // one after the other.
             uint32_t adwOut[5] = {};
             const uint32_t dwResult = x.c->dwVCopieFichierInitServeurSrc(
                 x.s, 4, "S", &adwOut[0], &adwOut[1], &adwOut[2], &adwOut[3], 0, 1, &adwOut[4], x.m);
             // Reports in array order, so <1><2><3><4><5> says that the words went to the
             // arguments from left to right.
             for (const uint32_t dwValue : adwOut) x.Num(dwValue);
             return dwResult;
         },
         w(4) + t("S") + w(0) + w(1), w(1) + w(2) + w(3) + w(4) + w(5), "<1><2><3><4><5>"},
        {"dwVCopieFichierTermServeurSrc", F::VCopieFichierTermServeurSrc,
         [](stCall& x) { return x.c->dwVCopieFichierTermServeurSrc(x.s, 1, x.m); }, w(1)},
        {"dwVCopieFichierServeurSrcGetBlock", F::VCopieFichierServeurSrcGetBlock,
         [](stCall& x) {
             // The offset 0x200000000 has a low half of 0, so a client that sent only 32 bits of
             // it would ask for the start of the file. The request has the size 3 in front of the
             // offset, which is also the order of the arguments.
             CSimpleBuffer clBlock;
             const uint32_t dwResult = x.c->dwVCopieFichierServeurSrcGetBlock(x.s, 1, 3, 0x200000000, &clBlock, x.m);
             x.Buffer(clBlock);
             return dwResult;
         },
         w(1) + w(3) + q(0x200000000), abyBlock({7, 8, 9}), "{070809}"},
        {"dwVCopieFichierVersServeur3", F::VCopieFichierVersServeur3,
         [](stCall& x) { return x.c->dwVCopieFichierVersServeur3(x.s, 4, "D", nullptr, 1, 2, 0, 3, 0, 0, 0, 55, x.m); },
         w(4) + t("D") + w(0) + w(1) + w(2) + w(0) + w(3) + w(0) + q(0) + w(0) + w(55)},
        {"dwVCopieFichierVersClient2", F::VCopieFichierVersClient2,
         [](stCall& x) {
             // Names four files where dwVCopieFichierVersClient names three, the .ftx standing
             // before the .mmo. The closing 1 fills 64 bits.
             return x.c->dwVCopieFichierVersClient2(x.s, 4, "S", "d.fic", "d.ndx", "d.ftx", "d.mmo", 5, 6, 7, 8, 0, 1,
                                                    x.m);
         },
         w(4) + t("S") + t("d.fic") + t("d.ndx") + t("d.ftx") + t("d.mmo") + w(5) + w(6) + w(7) + w(8) + w(0) + q(1)},
        {"dwVCopieFichierInitServeurSrc2", F::VCopieFichierInitServeurSrc2,
         [](stCall& x) {
             // One number more than the first version of this call: five in a row, then two plain
             // arguments, then the sixth. The request has the same fields as before, the name and
             // two words.
             uint32_t adwOut[6] = {};
             const uint32_t dwResult = x.c->dwVCopieFichierInitServeurSrc2(
                 x.s, 4, "S", &adwOut[0], &adwOut[1], &adwOut[2], &adwOut[3], &adwOut[4], 2, 0, &adwOut[5], x.m);
             for (const uint32_t dwValue : adwOut) x.Num(dwValue);
             return dwResult;
         },
         w(4) + t("S") + w(2) + w(0), w(1) + w(2) + w(3) + w(4) + w(5) + w(6), "<1><2><3><4><5><6>"},

        // Backups and restore
        {"dwBackup", F::Backup, [](stCall& x) { return x.c->dwBackup(x.s, "*", "D", "", 1, 0, x.m); },
         t("*") + t("D") + t("") + w(1) + w(0)},
        {"dwBackupInfo", F::BackupInfo,
         [](stCall& x) {
             // The text comes in front of the message of the reply; the request is the number of
             // the backup alone.
             char* pszInformation = nullptr;
             const uint32_t dwResult = x.c->dwBackupInfo(x.s, 3, &pszInformation, x.m);
             x.Text(pszInformation);
             return dwResult;
         },
         w(3), abyBlock(abyText("i")), "[i]"},
        {"dwCancelBackup", F::CancelBackup, [](stCall& x) { return x.c->dwCancelBackup(x.s, 3, x.m); }, w(3)},
        {"dwBackupEx", F::BackupEx, [](stCall& x) { return x.c->dwBackupEx(x.s, "*", "D", "", 0, 0, 9, x.m); },
         t("*") + t("D") + t("") + w(0) + w(0) + q(9)},
        {"dwRestoreBackup", F::RestoreBackup, [](stCall& x) { return x.c->dwRestoreBackup(x.s, "P", 3, 0, 9, x.m); },
         t("P") + w(3) + w(0) + q(9)},
        {"dwRestoreBackupEx", F::RestoreBackupEx,
         [](stCall& x) { return x.c->dwRestoreBackupEx(x.s, "P", 3, 0, "b", "a", 0, x.m); },
         t("P") + w(3) + w(0) + t("b") + t("a") + q(0)},
        {"dwBackupEx2", F::BackupEx2,
         [](stCall& x) { return x.c->dwBackupEx2(x.s, "*", "D", "", 1, "b", "", 0, 0, x.m); },
         t("*") + t("D") + t("") + w(1) + t("b") + t("") + w(0) + q(0)},
        {"dwDeleteBackup", F::DeleteBackup, [](stCall& x) { return x.c->dwDeleteBackup(x.s, 3, 1, x.m); }, w(3) + w(1)},
        {"dwBackupEx3", F::BackupEx3,
         [](stCall& x) { return x.c->dwBackupEx3(x.s, "*", "D", "", 1, "", "", 0, 5, 9, x.m); },
         t("*") + t("D") + t("") + w(1) + t("") + t("") + w(0) + w(5) + q(9)},

        // Scheduled tasks and stored parameters
        {"dwAddTask", F::AddTask, [](stCall& x) { return x.c->dwAddTask(x.s, x.m); }, m},
        {"dwDeleteTask", F::DeleteTask, [](stCall& x) { return x.c->dwDeleteTask(x.s, 2, x.m); }, w(2)},
        {"dwTaskList",
         F::TaskList,
         [](stCall& x) {
             // A list without request fields. Tabs separate columns inside the text and are not
             // touched by the client.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwTaskList(x.s, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         abyBlock(abyText("1\t2")),
         "[1\t2]"},
        {"dwActivateTask", F::ActivateTask,
         [](stCall& x) {
             // The state goes out as 1 and is overwritten with the 0 of the reply. A client that
             // ignored the reply would leave 1 and the row would report <1>.
             uint32_t dwState = 1;
             const uint32_t dwResult = x.c->dwActivateTask(x.s, 2, dwState, 0, x.m);
             x.Num(dwState);
             return dwResult;
         },
         w(2) + w(1) + w(0), w(0), "<0>"},
        {"dwModifyTask", F::ModifyTask, [](stCall& x) { return x.c->dwModifyTask(x.s, 2, x.m); }, w(2) + m},
        {"dwVInfoTask", F::VInfoTask, [](stCall& x) { return x.c->dwVInfoTask(x.s, 2, x.m); }, w(2)},
        {"dwChargeParam", F::ChargeParam, [](stCall& x) { return x.c->dwChargeParam(x.s, "p", x.m); }, t("p") + m},
        {"dwSauveParam", F::SauveParam, [](stCall& x) { return x.c->dwSauveParam(x.s, "p", x.m); }, t("p") + m},
        {"dwSupprimeParam", F::SupprimeParam, [](stCall& x) { return x.c->dwSupprimeParam(x.s, "p", x.m); }, t("p")},
        {"dwListeParam",
         F::ListeParam,
         [](stCall& x) {
             // An empty list of parameters, again a length of 0 that must become a null pointer.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeParam(x.s, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         {},
         w(0),
         "[null]"},

        // Procedures, code elements and server triggers
        {"dwExecuteProc", F::ExecuteProc, [](stCall& x) { return x.c->dwExecuteProc(x.s, 4, "Proc", x.m); },
         w(4) + t("Proc") + m},
        {"dwAddRZL", F::AddRZL,
         [](stCall& x) { return x.c->dwAddRZL(x.s, 5, 0x00FFFFFFFFFFFFFF, "Q", "12", "", 4, 31, x.m); },
         w(5) + w(0xFFFFFFFF) + w(0x00FFFFFF) + t("Q") + t("12") + t("") + b(4) + w(31)},
        {"dwDeleteRZL", F::DeleteRZL, [](stCall& x) { return x.c->dwDeleteRZL(x.s, 5, 2, "Q", x.m); },
         w(5) + q(2) + t("Q")},
        {"dwCheckRZL", F::CheckRZL,
         [](stCall& x) {
             // Another call without a session argument. Its request starts with the text "x";
             // after it come the fields that dwDeleteRZL sends, then two texts of which the second
             // is absent.
             uint32_t dwVerdict = 0;
             const uint32_t dwResult = x.c->dwCheckRZL("x", 1, 2, "Q", "3", nullptr, &dwVerdict, x.m);
             x.Num(dwVerdict);
             return dwResult;
         },
         t("x") + w(1) + q(2) + t("Q") + t("3") + w(0), w(7), "<7>"},
        {"dwStoredElementList", F::StoredElementList,
         [](stCall& x) {
             // The kind 3 is sent as a word and the text returned in front of the message, as for
             // dwTriggerList, which sends the caller's message as well.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwStoredElementList(x.s, 3, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(3), abyBlock(abyText("P")), "[P]"},
        {"dwTriggerList", F::TriggerList,
         [](stCall& x) {
             // The filter is 0 and still takes its word, followed by the caller's message. Sending
             // nothing for a 0 would make the server read the message's length as the filter.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwTriggerList(x.s, 0, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(0) + m, abyBlock(abyText("tr")), "[tr]"},
        {"dwDropTrigger", F::DropTrigger, [](stCall& x) { return x.c->dwDropTrigger(x.s, "tr", x.m); }, t("tr") + m},
        {"dwActivateTrigger", F::ActivateTrigger, [](stCall& x) { return x.c->dwActivateTrigger(x.s, "tr", 1, x.m); },
         t("tr") + w(1) + m},
        {"dwAddTrigger", F::AddTrigger, [](stCall& x) { return x.c->dwAddTrigger(x.s, "tr", "P", 1, &stGuid, 2, x.m); },
         t("tr") + t("P") + w(1) + abyFromHex("44332211 6655 8877 0102030405060708") + w(2) + m},
        {"dwCheckTrigger", F::CheckTrigger, [](stCall& x) { return x.c->dwCheckTrigger(x.s, x.m); }, m},
        {"dwAttacheDebogueur", F::AttacheDebogueur,
         [](stCall& x) {
             // A single byte, 5, sent as a block with the length word 1 and placed in front of the
             // caller's message.
             CSimpleBuffer clDebugger;
             clDebugger.CopyBuffer("\x05", 1);
             return x.c->dwAttacheDebogueur(x.s, &clDebugger, x.m);
         },
         abyBlock({5}) + m},

        // Server administration
        {"dwVInfoFichier", F::VInfoFichier, [](stCall& x) { return x.c->dwVInfoFichier(x.s, "f", 2, x.m); },
         t("f") + w(2)},
        {"dwVModifieDroit", F::VModifieDroit,
         [](stCall& x) {
             // The address for the result is the first argument after the session, in front of the
             // values that are sent, and does not appear in the request. The null text between "b"
             // and "d" keeps its place as a length of 0.
             char* pszResult = nullptr;
             const uint32_t dwResult = x.c->dwVModifieDroit(x.s, &pszResult, "a", 3, "b", nullptr, "d", "e", x.m);
             x.Text(pszResult);
             return dwResult;
         },
         t("a") + w(3) + t("b") + w(0) + t("d") + t("e"), w(0), "[null]"},
        {"dwVInfoDroit", F::VInfoDroit,
         [](stCall& x) {
             // Nearly the same request as dwVModifieDroit, but with a number, 4, where that one
             // has a text after "b".
             char* pszRights = nullptr;
             const uint32_t dwResult = x.c->dwVInfoDroit(x.s, &pszRights, "a", 3, "b", 4, "c", "d", x.m);
             x.Text(pszRights);
             return dwResult;
         },
         t("a") + w(3) + t("b") + w(4) + t("c") + t("d"), abyBlock(abyText("r")), "[r]"},
        {"dwVInfoPropriete", F::VInfoPropriete,
         [](stCall& x) {
             // Three texts after the number 2; dwVModifiePropriete below sends the same fields and
             // a fourth text with the new value.
             char* pszValue = nullptr;
             const uint32_t dwResult = x.c->dwVInfoPropriete(x.s, &pszValue, 2, "a", "b", "c", x.m);
             x.Text(pszValue);
             return dwResult;
         },
         w(2) + t("a") + t("b") + t("c"), abyBlock(abyText("v")), "[v]"},
        {"dwVModifiePropriete", F::VModifiePropriete,
         [](stCall& x) {
             // The text that comes back belongs to the reply and is not the "d" that was sent; the
             // scripted answer "v" keeps the two apart.
             char* pszResult = nullptr;
             const uint32_t dwResult = x.c->dwVModifiePropriete(x.s, &pszResult, 2, "a", "b", "c", "d", x.m);
             x.Text(pszResult);
             return dwResult;
         },
         w(2) + t("a") + t("b") + t("c") + t("d"), abyBlock(abyText("v")), "[v]"},
        {"dwDataBaseListEx", F::DataBaseListEx,
         [](stCall& x) {
             // The word 512 is sent although the address of the list stands in front of it in the
             // argument list. The version without Ex has an empty request.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwDataBaseListEx(x.s, &pszList, 512, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(512), abyBlock(abyText("db")), "[db]"},
        {"dwStopServer", F::StopServer, [](stCall& x) { return x.c->dwStopServer(x.s, x.m); }, {}},
        {"dwVSupprimeBDD", F::VSupprimeBDD, [](stCall& x) { return x.c->dwVSupprimeBDD(x.s, "db", x.m); }, t("db")},
        {"dwTableListGUID", F::TableListGUID,
         [](stCall& x) {
             // The option uses the highest bit of a 32-bit word, so it has to go out as an
             // unsigned value without being widened.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwTableListGUID(x.s, 4, 0x80000000, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         w(4) + w(0x80000000), abyBlock(abyText("T")), "[T]"},
        {"dwActionClient", F::ActionClient, [](stCall& x) { return x.c->dwActionClient(x.s, 6, x.m); }, w(6) + m},
        {"dwVSupprimeBDDEx", F::VSupprimeBDDEx, [](stCall& x) { return x.c->dwVSupprimeBDDEx(x.s, "db", 1, x.m); },
         t("db") + w(1)},
        {"dwVSupprimeFichierEx", F::VSupprimeFichierEx,
         [](stCall& x) { return x.c->dwVSupprimeFichierEx(x.s, "f", 2, x.m); }, t("f") + w(2)},
        {"dwConfigureServer", F::ConfigureServer, [](stCall& x) { return x.c->dwConfigureServer(x.s, 9, 0, 1, x.m); },
         w(9) + b(0) + b(1) + m},
        {"dwGetInfoPerf", F::GetInfoPerf,
         [](stCall& x) {
             // A container of another type than in the other rows, filled by the call from a block
             // of four bytes.
             CKLBIN clFigures;
             const uint32_t dwResult = x.c->dwGetInfoPerf(x.s, 1, 2, &clFigures, x.m);
             // Written out here because stCall::Buffer takes a CSimpleBuffer. The braces are the
             // same, so strOuts reads alike for both types.
             x.strOut += "{" + strHex({clFigures.pbyGetData(), clFigures.dwGetLength()}) + "}";
             return dwResult;
         },
         w(1) + w(2), abyBlock({1, 2, 3, 4}), "{01020304}"},
        {"dwGetExternalTableDescEx", F::GetExternalTableDescEx,
         [](stCall& x) { return x.c->dwGetExternalTableDescEx(x.s, "a", "b", 32, x.m); }, t("a") + t("b") + w(32)},
        {"dwGetAuditInfo", F::GetAuditInfo,
         [](stCall& x) {
             // The reply's block has a length of 0. For a buffer this gives {} and a result of 2
             // as usual; the null that a text would give has no counterpart here.
             CSimpleBuffer clData;
             const uint32_t dwResult = x.c->dwGetAuditInfo(x.s, 2, &clData, x.m);
             x.Buffer(clData);
             return dwResult;
         },
         w(2), abyBlock({}), "{}"},
        {"dwGetAuditLog", F::GetAuditLog, [](stCall& x) { return x.c->dwGetAuditLog(x.s, 10, 20, 30, x.m); },
         w(10) + w(20) + w(30)},
        {"dwVPriority", F::VPriority,
         [](stCall& x) {
             // Both arguments go out as single bytes, -1 as 0xFF and 2 as 0x02, while the value in
             // the reply is a full word. The request is therefore two bytes long.
             uint32_t dwPriority = 0;
             const uint32_t dwResult = x.c->dwVPriority(x.s, -1, 2, &dwPriority, x.m);
             x.Num(dwPriority);
             return dwResult;
         },
         b(0xFF) + b(2), w(3), "<3>"},
        {"dwVPriorityCLient", F::VPriorityCLient, [](stCall& x) { return x.c->dwVPriorityCLient(x.s, 2, x.m); },
         b(2) + m},
        {"dwListeUtilisateurConnecte2", F::ListeUtilisateurConnecte2,
         [](stCall& x) {
             // The list of connected users with one more word, 1, at the end of the request.
             char* pszList = nullptr;
             const uint32_t dwResult = x.c->dwListeUtilisateurConnecte2(x.s, "db", "T", 1, &pszList, x.m);
             x.Text(pszList);
             return dwResult;
         },
         t("db") + t("T") + w(1), abyBlock(abyText("ann")), "[ann]"},

        // Closing, retry settings and reconnection
        {"dwCloseSessionEx", F::CloseSessionEx, [](stCall& x) { return x.c->dwCloseSessionEx(77, 4, x.m); },
         w(77) + w(4)},
        {"dwCloseContextAndSession", F::CloseContextAndSession,
         [](stCall& x) { return x.c->dwCloseContextAndSession(77, 4, x.m); }, w(77) + w(4)},
        {"dwTerminate", F::Terminate, [](stCall& x) { return x.c->dwTerminate(0, 4, x.m); }, w(0) + w(4) + m},
        {"dwReconnect",
         F::Reconnect,
         [](stCall& x) {
             // Reconnecting sends the caller's message alone and receives the answer in the second
             // one, as at the first connection.
             CSerialiseClientServeur clReply;
             const uint32_t dwResult = x.c->dwReconnect(x.s, x.m, &clReply);
             x.strOut += strHex(abyContentOf(*clReply.pclGetBuffer()));
             return dwResult;
         },
         m,
         {},
         strHex(abyAnswer)},

        // Texts of either width
        {"dwVExecuteRequeteSQLSessionAU", F::VExecuteRequeteSQLSessionAU,
         [](stCall& x) { return x.c->dwVExecuteRequeteSQLSessionAU(x.s, 4, "Q", 1, CAUStringManip(L""), x.m); },
         w(4) + t("Q") + w(1) + b(1) + w(2) + Bytes{0, 0} + m},
        {"dwpzVFiltreAU", F::VFiltreConditionAU,
         [](stCall& x) { return x.c->dwpzVFiltreAU(x.s, 7, 21, CAUStringManip(""), x.m); },
         w(7) + w(21) + b(0) + w(1) + b(0) + m},
        {"dwVFiltreCAnyAU", F::VFiltreCAnyAU,
         [](stCall& x) {
             // A text of either width starts with a byte for its kind, 1 for wide, then its size
             // in bytes with the closing zero. Here three units of two bytes give 6: e9 00, then
             // 00 f6, then 00 00. The second character, U+1F600, is expected with its low sixteen
             // bits only. The narrow text of the row before has kind 0 and counts single bytes.
             return x.c->dwVFiltreCAnyAU(x.s, 7, "K", 0, 1, CAUStringManip(L"\u00e9\U0001F600"), 2, 9, x.m);
         },
         w(7) + t("K") + w(0) + w(1) + b(1) + w(6) + abyFromHex("e900 00f6 0000") + w(2) + w(9) + m},
        {"dwVCreeVueAU", F::VCreeVueAU,
         [](stCall& x) {
             // A null wide text keeps its kind byte of 1 and sends a length of 0, whereas the
             // empty wide text of dwVExecuteRequeteSQLSessionAU sends 2 and a zero of two bytes.
             // The 0 that follows the condition goes out as 2, in line with the 8 that dwVCreeVue
             // sends as 10.
             return x.c->dwVCreeVueAU(x.s, 4, "V", "T", "", "", CAUStringManip(static_cast<const wchar_t*>(nullptr)), 0,
                                      1000, x.m);
         },
         w(4) + t("V") + t("T") + t("") + t("") + b(1) + w(0) + w(2) + w(1000)},
        {"dwVExecuteVueAU", F::VExecuteVueAU,
         [](stCall& x) { return x.c->dwVExecuteVueAU(x.s, 8, 12, CAUStringManip("A"), x.m); },
         w(8) + q(12) + b(0) + w(2) + abyText("A")},

        // Links and integrity checks
        {"dwVAjouteLiaison", F::VAjouteLiaison, [](stCall& x) { return x.c->dwVAjouteLiaison(x.s, 3, 66, x.m); },
         w(3) + w(66) + m},
        {"dwVSupprimeLiaison", F::VSupprimeLiaison, [](stCall& x) { return x.c->dwVSupprimeLiaison(x.s, 3, 66, x.m); },
         w(3) + w(66) + m},
        {"dwSetIntegrityCheck2", F::SetIntegrityCheck2,
         [](stCall& x) {
             // Eight texts, of which the first is empty and the last absent, so both forms stand
             // in one request. Three words go out before them, and the two closing flags are
             // bytes, not words.
             return x.c->dwSetIntegrityCheck2(x.s, 3, 66, 4, "", "T", "db", "I", "U", "db", "J", nullptr, 4, 1, 1, x.m);
         },
         w(3) + w(66) + w(4) + t("") + t("T") + t("db") + t("I") + t("U") + t("db") + t("J") + w(0) + w(4) + b(1) +
             b(1)},
    };
}

// Runs the table twice over one connection: first with a successful reply, then with the same
// fields and a result of 11. A call that left bytes of a reply unread or got its numbering wrong
// would also disturb the rows after it, so the first failure reported is the one to look at.
TEST_F(Calls, EachSendsTheFieldsOfItsRowAndReadsItsReply) {
    // Created before the session and so destroyed after it, which keeps the peer there while the
    // session goes away.
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient* const pclClient = pclSession->pclGetVXClient();
    // The vector returned by astRows is kept alive by the loop itself, so the references to its
    // rows stay valid until the last pass.
    for (const stRow& stCase : astRows()) {
        SCOPED_TRACE(stCase.pszName);
        // The answer is set before the call because the call waits for its reply. It is the row's
        // own fields followed by the standard end, a message with one part, "ok", and the result
        // 2.
        clPeer.Answer(stCase.eFunction, stCase.abyHead + abyStandardReply(2, {abyText("ok")}));
        CSerialiseClientServeur clBody;
        // Filled anew for every row, so that a message left over from the row before can neither
        // go out nor pass for an answer.
        clBody.SetContent(abyOut.data(), static_cast<uint32_t>(abyOut.size()));
        // strOut is left to its default and starts empty, so the text compared below comes from
        // this row alone.
        stCall stState{pclClient, pclSession.get(), &clBody};
        // The scripted result is 2 and not 1 or 0, so a call that merely reported success or the
        // lack of it would not pass.
        EXPECT_EQ(stCase.fnCall(stState), 2u);
        EXPECT_EQ(stState.strOut, stCase.strOuts);
        // Takes a copy of the newest frame, since the peer's list grows with the second call
        // further down.
        const stPeerFrame stRequest = clPeer.astReceived().back();
        // The frame stores the function as a signed 16-bit number, so the enumerator is cast to
        // the same type before the comparison.
        EXPECT_EQ(stRequest.nFunction, static_cast<int16_t>(stCase.eFunction));
        // Compared as hexadecimal text so that a difference can be read in the failure message
        // byte by byte.
        EXPECT_EQ(strHex(stRequest.abyBody), strHex(stCase.abyRequest));
        // The session number is checked only for functions that belong to a session. The table
        // also holds calls made without one, such as dwCancelAllAlias, for which no number is
        // required here.
        if (bIsSessionLevel(stCase.eFunction)) {
            EXPECT_EQ(stRequest.dwSession, pclSession->dwGetSessionId());
        }
        // Derived from the row's expected text and not from a flag of its own: only the rows that
        // report the second message's bytes have a strOuts equal to the standard answer.
        const bool bIntoOther = stCase.strOuts == strHex(abyAnswer);
        // Either the reply has replaced the caller's content, or, for a call with a second
        // message, the content that was sent is still there.
        EXPECT_EQ(strHex(abyContentOf(*clBody.pclGetBuffer())), strHex(bIntoOther ? abyOut : abyAnswer));

        // The same fields with result 11 leave the server's error where the caller raises it.
        const Bytes abyError = abyMessage({abyErrorPart(73001, "No.")});
        // Built by hand: the row's own fields, the message as a block and the result byte 11. The
        // fields in front are the same as before, so the out values have to be read from a failed
        // reply too.
        clPeer.Answer(stCase.eFunction, stCase.abyHead + abyBlock(abyError) + b(11));
        CSerialiseClientServeur clFailed;
        // A second message with the same content, because the first now holds the successful
        // answer and the request must again carry abyOut.
        clFailed.SetContent(abyOut.data(), static_cast<uint32_t>(abyOut.size()));
        stCall stFailed{pclClient, pclSession.get(), &clFailed};
        EXPECT_EQ(stCase.fnCall(stFailed), 11u);
        if (bIntoOther) {
            // For a call with a second message the server's error arrives there and shows in
            // strOut. The caller's first message holds no error, so nothing is raised from it.
            EXPECT_EQ(stFailed.strOut, strHex(abyError));
        } else {
            // The out values are the same as for the success, since a result of 11 does not stop
            // the client from reading the fields in front of the message.
            EXPECT_EQ(stFailed.strOut, stCase.strOuts);
            // The call itself has returned 11 without throwing. Only xTraiteError turns the
            // message into an exception, and its code is the 73001 that the server's message
            // carries.
            EXPECT_EQ(nCodeThrownBy([&] { clFailed.xTraiteError(pclClient, "shop"); }), 73001u);
        }
    }
}

// Covers a message whose buffer is held packed when the call is made: the request must contain the
// unpacked bytes, with their unpacked length in front.
TEST_F(Calls, AMessageHeldCodedGoesOutInItsPlainForm) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    const Bytes abyPlain = abyMessage({abyText("description"), abyText("description")});
    CSerialiseClientServeur clBody;
    clBody.SetContent(abyPlain.data(), static_cast<uint32_t>(abyPlain.size()));
    // A reference to the buffer inside the message, so that packing it here changes what the call
    // will send.
    CRZBuffer& clContent = *clBody.pclGetBuffer();
    // The method has to be set before CodeBuffer, which packs with the method in force.
    clContent.SetPackMethod(eBUFFER_PACKMETHOD::ZLW);
    clContent.CodeBuffer();
    // Ends the test if the buffer did not get packed. Without this check the comparison at the end
    // would also succeed for a plain buffer and say nothing about unpacking.
    ASSERT_TRUE(clContent.bIsCoded());
    clPeer.Answer(F::VDecritFichier, abyStandardReply(1));
    EXPECT_EQ(pclSession->pclGetVXClient()->dwVDecritFichier(pclSession.get(), 3, &clBody), 1u);
    // The length word in front of the block is that of abyPlain. Sending the packed bytes, or the
    // plain ones with the packed length, would fail here.
    EXPECT_EQ(strHex(clPeer.astReceived().back().abyBody), strHex(w(3) + abyBlock(abyPlain)));
}

// Gathers the calls whose reply does not end in the standard way or has no reply at all. They run
// one after the other over the same session and share clBody, so a step that depends on its
// content sets it first.
TEST_F(Calls, RepliesOfTheirOwnShape) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient& clClient = *pclSession->pclGetVXClient();
    CSerialiseClientServeur clBody;
    // A message block without the result byte. The replies of dwGetMemoEx and dwGetThumb carry
    // their status as a word at the start and end with this block; dwPingPong still adds a result
    // byte after it.
    const Bytes abyAnswered = abyBlock(abyAnswer);

    // A memo read places the last block at the end of the memo, only for status 2 without a block option.
    const std::tuple<int8_t, uint32_t, uint32_t, Bytes, std::string> astMemoCases[] = {
        {0, 2, 5, {'c', 'd', 'e'}, std::string("z\0cde", 5)},
        {1, 2, 5, {'c', 'd', 'e'}, "z"},
        {0, 1, 5, {'c', 'd', 'e'}, "z"},
    };
    // Worked through for the first case: the memo is 5 bytes long and the last block 3, so the
    // block goes to offset 5 - 3 = 2. With z at 0 and nothing written at 1, the memo reads z,
    // zero, c, d, e. The other two cases change only the block option or the status and must leave
    // z alone.
    for (const auto& [nBlockOption, dwStatus, dwLength, abyLast, strMemo] : astMemoCases) {
        const auto pclMemo = MakeRef<CMemoVXText>();
        // One byte, in a memo of length one, serves as the earlier content. It shows both that an
        // ignored block changes nothing and that a placed one keeps what lies in front of it.
        pclMemo->AddBlock(1, 0, 1, "z");
        // Order of this reply: status word, full length of the memo, last block, message. The
        // status comes first, so the return value is the first field and not the last byte.
        clPeer.Answer(F::GetMemoEx, w(dwStatus) + w(dwLength) + abyBlock(abyLast) + abyAnswered);
        EXPECT_EQ(clClient.dwGetMemoEx(pclSession.get(), 7, "M", 33, 1, nBlockOption, pclMemo.get(), &clBody),
                  dwStatus);
        // Built from pointer and size, because the expected memo contains a zero byte at which a
        // plain C string would stop.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pclMemo->xpbyGetBuf()), pclMemo->xdwGetSize()), strMemo);
        EXPECT_EQ(abyContentOf(*clBody.pclGetBuffer()), abyAnswer);
        const Bytes abySent = clPeer.astReceived().back().abyBody;
        // The first word of the request is a number that the client lends for this memo during the
        // call. Its value is not fixed in advance, so it is checked apart from the rest of the
        // request.
        const uint32_t dwLent = LoadLE<uint32_t>(abySent.data());
        // Both reserved values would tell the server that no memo was lent, and blocks sent ahead
        // of the last one would have nowhere to go.
        EXPECT_TRUE(dwLent != handle::None && dwLent != handle::NoSession);
        // Skips the four bytes of the lent number and compares the remainder exactly. The record
        // number takes 64 bits, the next two arguments one byte each.
        EXPECT_EQ(Bytes(abySent.begin() + 4, abySent.end()), w(7) + t("M") + q(33) + b(1) + b(nBlockOption));
    }

    // Status word, block of the picture, message block, and no result byte after it.
    clPeer.Answer(F::GetThumb, w(2) + abyBlock({1, 2}) + abyAnswered);
    CKLBIN clThumbnail;
    EXPECT_EQ(clClient.dwGetThumb(pclSession.get(), 7, "I", 33, &clThumbnail, &clBody), 2u);
    EXPECT_EQ(strHex({clThumbnail.pbyGetData(), clThumbnail.dwGetLength()}), "0102");
    EXPECT_EQ(clPeer.astReceived().back().abyBody, w(7) + t("I") + q(33));
    // The second answer has an empty block and a status of 1. The same clThumbnail is used again
    // on purpose of the next check, so it still holds two bytes when the call starts.
    clPeer.Answer(F::GetThumb, w(1) + w(0) + abyAnswered);
    EXPECT_EQ(clClient.dwGetThumb(pclSession.get(), 7, "I", 33, &clThumbnail, &clBody), 1u);
    // The two bytes of the first picture must be gone; an empty block replaces the content instead
    // of leaving it.
    EXPECT_EQ(clThumbnail.dwGetLength(), 0u);

    // The server's own time is taken off the time measured, in 32 bits.
    clPeer.Answer(F::PingPong, abyBlock({9, 9, 9}) + w(0xFFFFFFFF) + abyAnswered + b(2));
    CSimpleBuffer clData;
    clData.CopyBuffer("\x04\x05", 2);
    // Starts at 0, a value the check below does not accept, so a call that never wrote it is
    // noticed.
    uint32_t dwNetwork = 0;
    EXPECT_EQ(clClient.dwPingPong(pclSession.get(), &clData, 3, &dwNetwork, &clBody), 2u);
    // The reply claims a server time of 0xFFFFFFFF. Taken off in 32 bits, this adds 1 to the time
    // measured: 0 becomes 1, and 7 becomes 8. Hence the lower limit of 1. The upper limit leaves
    // room for a slow machine and still excludes a result that was not wrapped.
    EXPECT_TRUE(dwNetwork >= 1 && dwNetwork < 10000) << dwNetwork;
    // The data goes out as a block and the number 3 after it. The three bytes that the peer sends
    // back are different ones, and the call does not object.
    EXPECT_EQ(clPeer.astReceived().back().abyBody, abyBlock({4, 5}) + w(3));

    // The reply is a single byte without message or result. Both values are tried so that a fixed
    // return value would fail one pass; the null names go out as two lengths of 0.
    for (const uint8_t byExists : {1, 0}) {
        clPeer.Answer(F::FichierExistOnDisk, {byExists});
        EXPECT_EQ(clClient.bFichierExistOnDisk(nullptr, nullptr), byExists == 1);
        EXPECT_EQ(clPeer.astReceived().back().abyBody, w(0) + w(0));
    }
    clPeer.Answer(F::AutoIndexing, {1});
    // The one byte of the reply is returned as a 32-bit result. The record number 5 takes 64 bits
    // in the request.
    EXPECT_EQ(clClient.dwAutoIndexing(pclSession.get(), 7, 5), 1u);
    EXPECT_EQ(clPeer.astReceived().back().abyBody, w(7) + q(5));

    // A parameter reads nothing of its reply; the caller's message stays as it went.
    clPeer.Answer(F::SetDataAccessParameter, abyStandardReply(2, {abyText("ignored")}));
    // The calls above have put their replies into clBody. The content is set again, since it is
    // both the message that goes out and the one that must still be there afterwards.
    clBody.SetContent(abyOut.data(), static_cast<uint32_t>(abyOut.size()));
    clClient.SetDataAccessParameter(pclSession.get(), 4, "T", eUpdateDataAccessParameter::Directory, &clBody);
    // The kind Directory travels as the word 3, between the name and the caller's message.
    EXPECT_EQ(clPeer.astReceived().back().abyBody, w(4) + t("T") + w(3) + m);
    // The scripted reply holds a message with the part "ignored". It must not reach the caller,
    // whose content stays abyOut.
    EXPECT_EQ(abyContentOf(*clBody.pclGetBuffer()), abyOut);

    // Frames without a reply take no call number.
    clClient.SetLocale(pclSession.get(), 1036);
    clClient.SetNation(pclSession.get(), 5);
    // The -1 goes out as the word 0xFFFFFFFF, followed by the caller's message, which is still
    // abyOut from the step above.
    clClient.SpecialDebug(-1, &clBody);
    // Lists the three frames in the order in which they were sent; the loop takes them off the
    // peer one by one, so a changed order of the calls needs the same change here.
    for (const auto& [eFunction, abyBody] : {std::pair(F::SetLocale, w(1036)), std::pair(F::SetNation, w(5)),
                                             std::pair(F::SpecialDebug, w(0xFFFFFFFF) + m)}) {
        const stPeerFrame stFrame = clPeer.stNext();
        // The call number must be 0, the mark of a frame that expects no answer. Comparing tuples
        // checks number, function and body in one go.
        EXPECT_EQ(std::tuple(stFrame.nFunction, stFrame.byCall, stFrame.abyBody),
                  std::tuple(static_cast<int16_t>(eFunction), uint8_t{0}, abyBody));
    }
}

// Takes one call for each form of failed reply and checks two steps: the call returns 11, and the
// message it leaves behind raises the server's code when asked to.
TEST_F(Calls, AnErrorReplyLeavesTheServersErrorToRaise) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient& clClient = *pclSession->pclGetVXClient();
    // The message block alone, for replies that start with their status. abyError adds the result
    // byte for those that end with it; using the wrong one would leave a byte over or one missing.
    const Bytes abyErrorBody = abyBlock(abyMessage({abyErrorPart(73001, "No.")}));
    const Bytes abyError = abyErrorBody + b(11);
    const auto pclMemo = MakeRef<CMemoVXText>();
    // Earlier content of one byte, which the failed memo read in the table below must not change.
    pclMemo->AddBlock(1, 0, 1, "z");
    // Holds the function, the complete reply and the call. The lambdas refer to the objects above
    // by reference, so the table must not outlive them.
    const std::tuple<F, Bytes, std::function<uint32_t(CSerialiseClientServeur*)>> astCases[] = {
        {F::VFerme, abyError,
         [&](CSerialiseClientServeur* pclBody) { return clClient.dwVFerme(pclSession.get(), 7, 0, pclBody); }},
        {F::ListeTransaction, w(0) + abyError,
         [&](CSerialiseClientServeur* pclBody) {
             char* pszList = nullptr;
             const uint32_t dwResult = clClient.dwListeTransaction(pclSession.get(), 4, &pszList, pclBody);
             // The length of 0 in front of the error gives a null pointer. Nothing has to be
             // released here, unlike after a filled list.
             EXPECT_EQ(pszList, nullptr);
             return dwResult;
         }},
        {F::CancelAllAlias, abyError,
         [&](CSerialiseClientServeur* pclBody) { return clClient.dwCancelAllAlias(4, pclBody); }},
        // Replies whose status word comes first and that end with their message.
        {F::GetMemoEx, w(11) + w(3) + abyBlock({'a', 'b', 'c'}) + abyErrorBody,
         [&](CSerialiseClientServeur* pclBody) {
             // The reply offers a block of three bytes for a memo of length 3 and no block option
             // is set, so the status 11 alone has to keep the block out. The check after the loop
             // relies on this.
             return clClient.dwGetMemoEx(pclSession.get(), 7, "M", 1, 0, 0, pclMemo.get(), pclBody);
         }},
        {F::GetThumb, w(11) + w(0) + abyErrorBody,
         [&](CSerialiseClientServeur* pclBody) {
             CKLBIN clThumbnail;
             return clClient.dwGetThumb(pclSession.get(), 7, "I", 1, &clThumbnail, pclBody);
         }},
        {F::PingPong, w(0) + w(0) + abyError,
         [&](CSerialiseClientServeur* pclBody) {
             uint32_t dwNetwork = 0;
             // No data is sent along, and the reply has an empty block and a server time of 0 in
             // front of the error. The measured time is not checked here, only the result and the
             // message.
             return clClient.dwPingPong(pclSession.get(), nullptr, 0, &dwNetwork, pclBody);
         }},
    };
    for (const auto& [eFunction, abyReply, fnCall] : astCases) {
        clPeer.Answer(eFunction, abyReply);
        CSerialiseClientServeur clBody;
        // The message is new for each case, so the error raised on the next line can only come
        // from this reply.
        EXPECT_EQ(fnCall(&clBody), 11u);
        EXPECT_EQ(nCodeThrownBy([&] { clBody.xTraiteError(&clClient, "shop"); }), 73001u);
    }
    // A failed memo read places nothing.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pclMemo->xpbyGetBuf()), pclMemo->xdwGetSize()), "z");
}

// Feeds replies that are cut short or contradict themselves. Each must end in one and the same
// error, leave the caller's message and out values as they were, and leave the link usable.
TEST_F(Calls, AMalformedReplyFailsItsCallAndTouchesNoOutValue) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient& clClient = *pclSession->pclGetVXClient();
    // Out pointers start at this array, so a write to them shows as a changed address. It is not
    // memory that the client handed out and must not be given to STR_Delete.
    char szSentinel[] = "kept";
    const auto pclMemo = MakeRef<CMemoVXText>();
    pclMemo->AddBlock(1, 0, 1, "z");
    // The lengths are chosen to break one rule at a time. In the memo case the reply gives a full
    // length of 2 and a last block of 3 bytes, so its place would be 2 - 3, in front of the memo.
    // The message after it is well formed, which leaves that block as the only fault of the reply.
    const std::tuple<const char*, F, Bytes, std::function<void(CSerialiseClientServeur*)>> astCases[] = {
        {"empty", F::VFerme, {}, [&](auto* pclBody) { clClient.dwVFerme(pclSession.get(), 7, 0, pclBody); }},
        {"no result byte", F::VFerme, abyBlock(abyAnswer),
         [&](auto* pclBody) { clClient.dwVFerme(pclSession.get(), 7, 0, pclBody); }},
        {"message beyond the body", F::VFerme, w(100) + b(2),
         [&](auto* pclBody) { clClient.dwVFerme(pclSession.get(), 7, 0, pclBody); }},
        {"text without its zero", F::ListeTransaction, abyBlock(abyOf("abc")) + abyStandardReply(2),
         [&](auto* pclBody) {
             // The block holds a, b, c and no closing zero. The text is refused, although its
             // length is correct and a valid message follows, and the pointer stays where it was.
             char* pszList = szSentinel;
             clClient.dwListeTransaction(pclSession.get(), 4, &pszList, pclBody);
             EXPECT_EQ(pszList, szSentinel);
         }},
        {"half a count", F::VStatNbEnr, w(3),
         [&](auto* pclBody) {
             // The count needs eight bytes and the reply has four. The value 99 would turn into 3
             // if the first half were stored before the second was missed.
             int64_t llCount = 99;
             clClient.dwVStatNbEnr(pclSession.get(), 4, 7, &llCount, "K", pclBody);
             EXPECT_EQ(llCount, 99);
         }},
        {"texts that end early", F::InfoGroupe, abyBlock(abyText("d")) + w(50) + abyStandardReply(2),
         [&](auto* pclBody) {
             // The first text of the reply is complete and only the second runs over the end. That
             // the first pointer keeps its value as well shows that the client sets its out values
             // only after reading them all.
             char* pszDescription = szSentinel;
             char* pszUsers = szSentinel;
             clClient.dwInfoGroupe(pclSession.get(), "g", &pszDescription, &pszUsers, pclBody);
             EXPECT_EQ(pszDescription, szSentinel);
         }},
        {"block beyond the body", F::VCopieFichierServeurSrcGetBlock, w(0x7FFFFFFF) + Bytes{1, 2},
         [&](auto* pclBody) {
             // The reply claims 0x7FFFFFFF bytes and holds two. The one byte already in the buffer
             // must remain, so the length has to be compared with what is left before anything is
             // copied or reserved.
             CSimpleBuffer clBlock;
             clBlock.CopyBuffer("\x01", 1);
             clClient.dwVCopieFichierServeurSrcGetBlock(pclSession.get(), 1, 3, 0, &clBlock, pclBody);
             EXPECT_EQ(clBlock.dwLng(), 1u);
         }},
        {"thumbnail beyond the body", F::GetThumb, w(2) + w(1000) + b(1),
         [&](auto* pclBody) {
             // Claims 1000 bytes where a single one follows. Only the error is checked for this
             // case.
             CKLBIN clThumbnail;
             clClient.dwGetThumb(pclSession.get(), 7, "I", 1, &clThumbnail, pclBody);
         }},
        {"memo block longer than the memo", F::GetMemoEx, w(2) + w(2) + abyBlock({1, 2, 3}) + abyBlock(abyAnswer),
         [&](auto* pclBody) { clClient.dwGetMemoEx(pclSession.get(), 7, "M", 1, 0, 0, pclMemo.get(), pclBody); }},
        {"no existence byte", F::FichierExistOnDisk, {}, [&](auto*) { clClient.bFichierExistOnDisk("a", "b"); }},
    };
    for (const auto& [pszCase, eFunction, abyReply, fnCall] : astCases) {
        SCOPED_TRACE(pszCase);
        clPeer.Answer(eFunction, abyReply);
        CSerialiseClientServeur clBody;
        // Gives the message a known content, so that the check after the call can tell an
        // untouched message from one that was emptied or partly filled.
        clBody.SetContent(abyOut.data(), static_cast<uint32_t>(abyOut.size()));
        // fnCall is copied into the lambda by name because it comes from a structured binding,
        // which not all C++17 compilers let a lambda capture by reference. One error code, 73253,
        // covers the whole table; a reply that merely returned a failed result would give a
        // different outcome here.
        EXPECT_EQ(nCodeThrownBy([&, fnCall = fnCall] { fnCall(&clBody); }), 73253u);
        // The message still holds what the caller put there, so a reply is checked before any of
        // it is taken over.
        EXPECT_EQ(abyContentOf(*clBody.pclGetBuffer()), abyOut);
    }
    // Looks at the memo once after the loop: the oversized block of the memo case has neither
    // replaced nor lengthened it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pclMemo->xpbyGetBuf()), pclMemo->xdwGetSize()), "z");

    // The link goes on.
    clPeer.Answer(F::VFerme, abyStandardReply(1));
    CSerialiseClientServeur clBody;
    // An ordinary call on the same session after all the malformed replies. It succeeds only if
    // they were dropped completely and did not count as a broken connection.
    EXPECT_EQ(clClient.dwVFerme(pclSession.get(), 7, 0, &clBody), 1u);
}

// Covers the clean-up after a lost connection: calls that give something back to the server return
// 13 at once, raise no error and write no frame, so they can be used while objects are being
// released.
TEST_F(Calls, ClosingCallsOnABrokenLinkSendNothing) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient& clClient = *pclSession->pclGetVXClient();
    // The peer cuts the connection when the request arrives, so the link breaks while the client
    // is waiting for the reply and not before it has sent anything.
    clPeer.On(F::VFerme, [&](const stPeerFrame&) { clPeer.Cut(); });
    CSerialiseClientServeur clBody;
    // An ordinary call on a link that breaks does raise an error. Which code it carries is left
    // open; any value but 0 will do.
    EXPECT_NE(nCodeThrownBy([&] { clClient.dwVFerme(pclSession.get(), 7, 0, &clBody); }), 0u);
    // The rest of the test has meaning only on a link that the client knows to be broken, so it
    // stops here otherwise.
    ASSERT_TRUE(clClient.bIsBroken());
    // Counted after the break, so the request that triggered it is included and any further frame
    // would raise the number.
    const size_t nReceived = clPeer.astReceived().size();

    // Calls with and without a session argument stand side by side, since both kinds have to
    // notice the broken link.
    const std::function<uint32_t()> afnCalls[] = {
        [&] { return clClient.dwFreePositionObjectRef(&clBody); },
        [&] { return clClient.dwCloseDataAccess(pclSession.get(), 7, &clBody); },
        [&] { return clClient.dwCloseAnalyse(pclSession.get(), 3, &clBody); },
        [&] { return clClient.dwCloseContext(4, &clBody); },
        [&] { return clClient.dwCloseSession(pclSession->dwGetSessionId(), &clBody); },
        [&] { return clClient.dwCloseSessionEx(pclSession->dwGetSessionId(), 4, &clBody); },
        [&] { return clClient.dwCloseContextAndSession(pclSession->dwGetSessionId(), 4, &clBody); },
        [&] { return clClient.dwTerminate(0, 4, &clBody); },
    };
    // An exception from any of them would end the test here, so this line also checks that they do
    // not throw.
    for (const auto& fnCall : afnCalls) EXPECT_EQ(fnCall(), 13u);
    EXPECT_EQ(clPeer.astReceived().size(), nReceived);
}

/// The answer to a call of the server: the data block where its shape has one, the message's bytes and the result.
struct stServed {
    // Stays empty for functions whose answer starts with the message; stServe decides this by the
    // function.
    Bytes abyData;
    // The bytes of the message without their length word, ready for comparison with abyMessage or
    // for aabyPartsOf.
    Bytes abyBody;
    // A 32-bit word in this direction, whereas the standard replies of the server to the client
    // end in one byte.
    uint32_t dwResult;
};

// Plays the server's part: it sends a call to the client, waits for the answer and splits it up.
// What the answer means is left to the caller; only its form is checked here, so a refused call
// passes through as a result of 11.
stServed stServe(CScriptedPeer& clPeer, const CNAVXConnection& clSession, eCLIENTFUNCTION eFunction,
                 const Bytes& abyRequest) {
    // The 5 is the call number, which the client has to repeat in its answer; it is compared at
    // the end.
    clPeer.Call(eFunction, 5, clSession.dwGetSessionId(), abyRequest);
    const stPeerFrame stAnswer = clPeer.stNext();
    CByteReader clReader(stAnswer.abyBody);
    // Reads a length word and then that many bytes. The view from the reader is copied into a
    // Bytes because it refers to the frame, which is gone when stServe returns. The local name
    // abyBlock hides the helper function of the same name inside this lambda.
    const auto abyTake = [&] {
        const auto abyBlock = clReader.abyTake(clReader.Read<uint32_t>());
        return Bytes(abyBlock.begin(), abyBlock.end());
    };
    // Four functions answer with a data block in front of the message. The others used here, such
    // as AddBlockToMemo and WriteBlock, start with the message. A function tested anew must be
    // added here if its answer carries data, or its data would be taken for the message.
    const bool bData = eFunction == eCLIENTFUNCTION::GetMemoBlock || eFunction == eCLIENTFUNCTION::GetRZLBlock ||
                       eFunction == eCLIENTFUNCTION::GetBlockFromOtherServer || eFunction == eCLIENTFUNCTION::GetBlock;
    stServed stResult;
    // The three reads follow the layout of the answer, and their order must not change, since the
    // reader only moves forward.
    if (bData) stResult.abyData = abyTake();
    stResult.abyBody = abyTake();
    stResult.dwResult = clReader.Read<uint32_t>();
    // The reader has to be in order, at the end of the frame, and the call number unchanged. Bytes
    // left over mean that the answer has another shape than bData assumed.
    EXPECT_TRUE(!clReader.bFailed() && clReader.nRemaining() == 0 && stAnswer.byCall == 5);
    return stResult;
}

// Covers the calls with which the server fetches or places blocks. The client lends objects under
// numbers, each for one purpose, and a request is served only if its number was lent for what the
// function does.
TEST_F(Calls, TheServerMovesBlocksOnlyThroughWhatWasLentForThem) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient* const pclClient = pclSession->pclGetVXClient();
    // The two limits are set to different small values so that the reads below show which one
    // applies: memo blocks come in pieces of 3 bytes, library blocks in pieces of 4.
    pclClient->SetTrameMaxSize(3);
    pclClient->SetBlockMaxSize(4);
    const auto pclMemo = MakeRef<CMemoVXText>();
    // Five bytes at offset 0 of a memo of length 5, so with a limit of 3 the reads give "hel" and
    // then "lo".
    pclMemo->AddBlock(5, 0, 5, "hello");
    CSimpleBuffer clLibrary;
    clLibrary.CopyBuffer("abcdef", 6);
    // The same memo is lent twice, once for sending and once for receiving, under two numbers. The
    // refusals below rely on this: the right memo under the wrong number is still refused. The
    // handles stay in scope to the end of the test, so their numbers remain lent.
    const CHandle clToSend(handle::MemoToSend, pclClient, pclMemo.get());
    const CHandle clToReceive(handle::MemoToReceive, pclClient, pclMemo.get());
    const CHandle clLibraryLent(handle::Library, pclClient, &clLibrary);
    using C = eCLIENTFUNCTION;

    // Memo blocks go out a frame at a time; a library a block at a time.
    const std::tuple<C, Bytes, Bytes, uint32_t> astReads[] = {
        {C::GetMemoBlock, w(clToSend.dwGet()) + w(0), abyOf("hel"), 1},
        {C::GetMemoBlock, w(clToSend.dwGet()) + w(3), abyOf("lo"), 1},
        {C::GetMemoBlock, w(clToSend.dwGet()) + w(5), {}, 1},
        {C::GetRZLBlock, w(clLibraryLent.dwGet()) + w(0), abyOf("abcd"), 2},
        {C::GetRZLBlock, w(clLibraryLent.dwGet()) + w(4), abyOf("ef"), 2},
        {C::GetRZLBlock, w(clLibraryLent.dwGet()) + w(9), {}, 2},
    };
    // A start at the end, 5 for the memo, or beyond it, 9 for the library of 6 bytes, gives an
    // empty block with the normal result. The server can thus read on until nothing comes. The
    // normal result is 1 for memos and 2 for the library.
    for (const auto& [eFunction, abyRequest, abyData, dwResult] : astReads) {
        const stServed stAnswer = stServe(clPeer, *pclSession, eFunction, abyRequest);
        EXPECT_EQ(std::tuple(stAnswer.abyData, stAnswer.dwResult), std::tuple(abyData, dwResult)) << strHex(abyRequest);
    }

    // A block that is received lands inside the memo, and never outside it.
    EXPECT_EQ(
        stServe(clPeer, *pclSession, C::AddBlockToMemo, w(clToReceive.dwGet()) + w(6) + w(4) + abyBlock(abyOf("p!")))
            .dwResult,
        1u);
    // The request names a full length of 6 and an offset of 4 for "p!". The block covers 4 to 6:
    // "hell" stays, the o is overwritten and the memo grows from 5 to 6 bytes, its exact end being
    // allowed.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pclMemo->xpbyGetBuf()), pclMemo->xdwGetSize()), "hellp!");

    // Numbers lent for another purpose, to nobody, or not at all, are refused; nothing is touched.
    const std::pair<C, Bytes> astRefused[] = {
        {C::AddBlockToMemo, w(clToReceive.dwGet()) + w(6) + w(5) + abyBlock(abyOf("xy"))},
        {C::AddBlockToMemo, w(clToReceive.dwGet()) + w(6) + w(0) + w(9) + abyOf("xy")},
        {C::AddBlockToMemo, w(clToSend.dwGet()) + w(6) + w(0) + abyBlock(abyOf("xy"))},
        {C::AddBlockToMemoSnapShot, w(clToReceive.dwGet()) + w(6) + w(0) + abyBlock(abyOf("xy"))},
        {C::GetMemoBlock, w(clToReceive.dwGet()) + w(0)},
        {C::GetMemoBlock, w(clLibraryLent.dwGet()) + w(0)},
        {C::GetRZLBlock, w(0) + w(0)},
        {C::GetBlockFromOtherServer, w(1) + w(clToSend.dwGet()) + q(0) + w(2)},
    };
    // The first two entries use a valid number with bad limits: 5 + 2 = 7 is more than the length
    // 6, and a block of 9 bytes is announced with two present. The rest use numbers lent for
    // another purpose, or 0, which was never lent.
    for (const auto& [eFunction, abyRequest] : astRefused) {
        const stServed stAnswer = stServe(clPeer, *pclSession, eFunction, abyRequest);
        // A refusal is an ordinary answer with the result 11 and an empty data block, not a
        // dropped connection, so the next entry can use the same session.
        EXPECT_EQ(std::tuple(stAnswer.abyData, stAnswer.dwResult), std::tuple(Bytes{}, 11u)) << strHex(abyRequest);
        // The message of a refusal has exactly one part, which leaves the server something to
        // report beside the number 11.
        EXPECT_EQ(aabyPartsOf(stAnswer.abyBody).size(), 1u);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pclMemo->xpbyGetBuf()), pclMemo->xdwGetSize()), "hellp!");
}

// Two servers, one client between them: the destination asks the client for a block, and the
// client fetches it from the source over the other session and passes it on.
TEST_F(Calls, ABlockOfACopyBetweenServersIsAskedOfTheSourceSession) {
    // One scripted server for each end of the copy: the first is the destination, the second the
    // source.
    CScriptedPeer aclPeers[2];
    const auto pclDestination = pclOpen(aclPeers[0]);
    const auto pclSource = pclOpen(aclPeers[1]);
    // Prepared before the destination asks, because the client calls the source while it is still
    // serving that request.
    aclPeers[1].Answer(F::VCopieFichierServeurSrcGetBlock, abyBlock({7, 8}) + abyStandardReply(2, {abyText("s")}));
    // The source session is lent to the destination's client, since the number comes back on that
    // link. A number lent on the source's own link would not be the one the destination knows.
    const CHandle clSource(handle::SourceSession, pclDestination->pclGetVXClient(), pclSource.get());

    // The request holds the copy number 5, the lent session, the offset 16 in 64 bits and the size
    // 2.
    const stServed stAnswer = stServe(aclPeers[0], *pclDestination, eCLIENTFUNCTION::GetBlockFromOtherServer,
                                      w(5) + w(clSource.dwGet()) + q(16) + w(2));
    // Data, message and result of the source reach the destination unchanged, including the part
    // "s", which only the source's answer contains.
    EXPECT_EQ(std::tuple(stAnswer.abyData, stAnswer.abyBody, stAnswer.dwResult),
              std::tuple(Bytes{7, 8}, abyMessage({abyText("s")}), 2u));
    const stPeerFrame stAsked = aclPeers[1].astReceived().back();
    // The question put to the source is not the request passed through: the lent number is gone,
    // as it means nothing there, and the size now stands in front of the offset, 5, 2, 16. It goes
    // out under the source's session number.
    EXPECT_EQ(std::tuple(stAsked.dwSession, stAsked.abyBody),
              std::tuple(pclSource->dwGetSessionId(), w(5) + w(2) + q(16)));
}

// Makes the packed form in which file blocks travel, with the same buffer class that the client
// uses for messages. The result is copied out before the local buffer ends, and its length is that
// of the packed bytes, which may differ from the input.
Bytes abyPacked(const Bytes& abyPlain) {
    CRZBuffer clBlock(eBUFFER_PACKMETHOD::ZLW, static_cast<uint32_t>(abyPlain.size()), 0);
    clBlock.Set(abyPlain.data(), static_cast<uint32_t>(abyPlain.size()));
    clBlock.CodeBuffer();
    return {clBlock.pbyGetCodedBuffer(), clBlock.pbyGetCodedBuffer() + clBlock.dwGetCodedSize()};
}

// The reverse of abyPacked, used on data blocks that the client sends. The buffer is created with
// the packed size, as the unpacked one is not known until bDecode has run.
Bytes abyUnpacked(const Bytes& abyCoded) {
    CRZBuffer clBlock(eBUFFER_PACKMETHOD::ZLW, static_cast<uint32_t>(abyCoded.size()), 0);
    clBlock.SetCodedData(abyCoded.data(), static_cast<uint32_t>(abyCoded.size()));
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. After a failure the comparison in the caller normally reports the
    // block as well.
    EXPECT_TRUE(clBlock.bDecode());
    return {clBlock.pbyGetUncodedBuffer(), clBlock.pbyGetUncodedBuffer() + clBlock.dwGetUncodedSize()};
}

// Covers reading and writing files for a copy. Only streams lent for that direction can be used,
// and writing is tied to the path that was lent together with the stream.
TEST_F(Calls, FileBlocksMoveOnlyThroughTheStreamsOfACopy) {
    CScriptedPeer clPeer;
    const auto pclSession = pclOpen(clPeer);
    CVXClient* const pclClient = pclSession->pclGetVXClient();
    const CTempFolder clFolder;
    const auto pclSource = MakeRef<CDiskFile>();
    // Ten bytes that equal their own offsets, so an expected piece of text shows at once where it
    // was read.
    pclSource->xOpen(clFolder.sWrite("in.fic", "0123456789").c_str(), eACCESS::Read);
    // Not opened here. The first accepted WriteBlock has to open it, which is how the test can
    // tell that refused ones did not.
    const auto pclTarget = MakeRef<CDiskFile>();
    // The folder sub does not exist yet. It appears only when the client opens the target, and its
    // absence is checked after the refused writes.
    const std::string sTarget = clFolder.sPath("sub/out.fic");
    const CHandle clUpload(handle::UploadStream, pclClient, pclSource.get());
    // Lends the path with the stream. A server that names a path in WriteBlock has to name this
    // one.
    const CHandle clDownload(handle::DownloadStream, pclClient, pclTarget.get(), sTarget.c_str());
    using C = eCLIENTFUNCTION;

    // Asks for 4 bytes from offset 2, which gives "2345". The block travels packed, hence
    // abyUnpacked before the comparison.
    const stServed stRead = stServe(clPeer, *pclSession, C::GetBlock, w(clUpload.dwGet()) + q(2) + w(4));
    EXPECT_EQ(std::tuple(abyUnpacked(stRead.abyData), stRead.dwResult), std::tuple(abyOf("2345"), 2u));
    // A size beyond the file gives what the file holds, and nothing from its end on.
    for (const auto& [llOffset, sExpected] : {std::pair<int64_t, const char*>{8, "89"}, {10, ""}, {40, ""}}) {
        // The size is the highest 32-bit number. From offset 8 the two remaining bytes come, and
        // from 10, the end, or 40, beyond it, an empty block with the normal result 2. The size
        // must therefore be cut to the file before memory is set aside or offset and size are
        // added in 32 bits.
        const stServed stRest = stServe(clPeer, *pclSession, C::GetBlock, w(clUpload.dwGet()) + q(llOffset) + w(~0u));
        EXPECT_EQ(std::tuple(abyUnpacked(stRest.abyData), stRest.dwResult), std::tuple(abyOf(sExpected), 2u));
    }

    // Only the path that the client lent with the stream is written; another one, even an existing file, is refused.
    const std::string sElsewhere = clFolder.sWrite("elsewhere.fic", "kept");
    for (const std::string& sOther : {sElsewhere, clFolder.sPath("sub/other.fic")})
        EXPECT_EQ(stServe(clPeer, *pclSession, C::WriteBlock,
                          w(clDownload.dwGet()) + t(sOther.c_str()) + q(0) + w(1) + abyBlock(abyPacked(abyOf("xyz"))))
                      .dwResult,
                  11u)
            << sOther;
    // Refusing has to come before any step on disk: a client that first made the folder and then
    // compared the paths would fail here.
    EXPECT_FALSE(clFolder.bHas("sub"));
    // The first block names the lent path, offset 0, and has a 1 in the word before the data. This
    // call opens the file and makes the folder for it.
    EXPECT_EQ(stServe(clPeer, *pclSession, C::WriteBlock,
                      w(clDownload.dwGet()) + t(sTarget.c_str()) + q(0) + w(1) + abyBlock(abyPacked(abyOf("abc"))))
                  .dwResult,
              2u);
    // Later blocks leave the path out, with a length of 0, and go to the stream that is already
    // open. Offset 3 continues right after the three bytes of "abc".
    EXPECT_EQ(stServe(clPeer, *pclSession, C::WriteBlock,
                      w(clDownload.dwGet()) + t(nullptr) + q(3) + w(0) + abyBlock(abyPacked(abyOf("de"))))
                  .dwResult,
              2u);
    // Closed before the file is read back through the folder, so that the content checked is
    // complete on disk and no open stream stands in the way.
    pclTarget->Close();
    EXPECT_EQ(clFolder.sRead("sub/out.fic"), "abcde");
    // The existing file named in a refused write still has its old content, so it was neither
    // emptied nor overwritten.
    EXPECT_EQ(clFolder.sRead("elsewhere.fic"), "kept");

    // One fault for each entry: a stream lent for the other direction, a negative offset, and at
    // the end three bytes that do not unpack. The blocks of the other writes are valid, so only
    // the stream or the offset can be the reason for refusing them.
    const std::pair<C, Bytes> astRefused[] = {
        {C::GetBlock, w(clDownload.dwGet()) + q(0) + w(4)},
        {C::GetBlock, w(clUpload.dwGet()) + q(-1) + w(4)},
        {C::WriteBlock, w(clUpload.dwGet()) + t(nullptr) + q(0) + w(1) + abyBlock(abyPacked(abyOf("x")))},
        {C::WriteBlock, w(clDownload.dwGet()) + t(nullptr) + q(-4) + w(0) + abyBlock(abyPacked(abyOf("x")))},
        {C::WriteBlock, w(clDownload.dwGet()) + t(nullptr) + q(0) + w(0) + abyBlock({0xEE, 0xEE, 0xEE})},
    };
    for (const auto& [eFunction, abyRequest] : astRefused)
        EXPECT_EQ(stServe(clPeer, *pclSession, eFunction, abyRequest).dwResult, 11u) << strHex(abyRequest);
    // The file has kept its five bytes, although two of the refused writes named its own stream.
    EXPECT_EQ(clFolder.sRead("sub/out.fic"), "abcde");
}

// Needs no peer: the list reads a message that is already there. It separates an empty list, which
// is valid, from messages that are not a list.
TEST(FileList, AnEmptyListAndListsThatAreNone) {
    CVXClient clClient;
    CParseFicCS clList;
    CSerialiseClientServeur clReply;
    // One part, the count 0. In the filled messages below the count is also the last part and
    // stands after the entries.
    const Bytes abyEmpty = abyMessage({w(0)});
    clReply.SetContent(abyEmpty.data(), static_cast<uint32_t>(abyEmpty.size()));
    EXPECT_EQ(clList.Deserialize(&clClient, &clReply), 0u);
    // An empty list has no first entry, so the loop that a caller builds on bGetNext ends without
    // running.
    EXPECT_FALSE(clList.bGetNext());

    // In order: no part at all, a count of 1 without an entry, a count of one byte instead of
    // four, an entry with a single byte after its name, and a name without its closing zero. The
    // last two carry a proper count, so the entry itself has to be checked.
    for (const Bytes& abyReply : {abyMessage({}), abyMessage({w(1)}), abyMessage({Bytes{1}}),
                                  abyMessage({abyText("a.fic") + Bytes{27}, w(1)}), abyMessage({Bytes{'a'}, w(1)})}) {
        clReply.SetContent(abyReply.data(), static_cast<uint32_t>(abyReply.size()));
        // The same code 73253 as for a malformed reply of a call, so a caller can treat both
        // alike. One list object goes through all cases, and a failed attempt does not keep the
        // next from being checked.
        EXPECT_EQ(nCodeThrownBy([&] { clList.Deserialize(&clClient, &clReply); }), 73253u) << strHex(abyReply);
    }
}

}  // namespace
