/*
 * Shares one socket to a database server between sessions and offers the server's functions as
 * blocking methods. A call sends its arguments, often with a serialised body, then waits while the
 * receive thread reads frames and sorts replies from the calls that the server makes itself. The
 * normal order is factory, descriptive texts, attached sessions, then remote calls, with a detach
 * before a session goes. The broken and ending flags and the first error are atomic because
 * several threads look at them. Once the link has failed, pending and later calls end instead of
 * waiting for an answer that cannot come.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/OptionalText.h"
#include "base/RZUnknown.h"
#include "base/TString.h"
#include "client/Capabilities.h"
#include "client/Functions.h"
#include "storage/Options.h"

// The classes below appear here through pointers and references, so a declaration is enough and a
// change inside them does not rebuild the code that includes this header. Code that calls their
// methods has to include their own headers.
class CAUStringManip;
class CBufferCom;
class CKLBIN;
class CMemo;
class CNAVXConnection;
class CNAVXConnectionDescription;
class CNotifier;
class CSerialiseClientServeur;
class CSimpleBuffer;
class CVXSocket;
class CXError;
struct GUID;
struct stSessionCoding;
// An enum can be declared ahead of its definition because its underlying type is fixed. The
// definition must keep int32_t, or the two declarations conflict and the build stops.
enum class eUpdateDataAccessParameter : int32_t;

/// The access word of the creation and opening calls.
namespace serveraccess {
// Has no bit set, so `dwMode & Default` gives 0 for any mode. Test for it with ==, not with a
// mask.
inline constexpr uint32_t Default = 0;
// Uses bit 31, so the word has to stay unsigned: in an int32_t the same bits read as a negative
// number.
inline constexpr uint32_t Read = 0x80000000;
inline constexpr uint32_t Write = 0x40000000;
// The two bits are distinct, so the union is 0xC0000000 and either right can be tested alone:
// 0xC0000000 & Write gives 0x40000000.
inline constexpr uint32_t ReadWrite = Read | Write;
}  // namespace serveraccess

/// The connection to one database server, shared by every session that names its address. Any thread may use it.
/// It comes from CCacheManager::xOpenVXClient, and every reference goes back through CCacheManager::FermeVXClient.
class CVXClient : public CRZUnknown {
public:
    // Stands in for the port when a server name gives none, since the computed address has a port
    // in both forms: "host" becomes "a.b.c.d:4900".
    static constexpr uint16_t DefaultPort = 4900;
    // 10 * 1024 * 1024 bytes, the starting limit for one block of a memo. A memo of 25000000 bytes
    // needs at least three frames: two of 10485760 and a last one of 4028480.
    static constexpr uint32_t DefaultTrameMaxSize = 10485760;
    // 1024 * 1024 bytes, the starting limit for one block of a file, ten times smaller than the
    // limit for memos.
    static constexpr uint32_t DefaultBlockMaxSize = 1048576;
    /// The room for "a.b.c.d:port".
    static constexpr uint32_t AddressSize = 25;

    /// Milliseconds allowed for the connect and for the version answer; calls have no limit. The machine writes it
    /// through its address.
    static inline uint32_t ms_nTimeout = 10000;

    /// Not connected. The capabilities are all that the serialisers ask of it.
    explicit CVXClient(const stCapabilities& stServer = {});
    // Defined outside the header because stLink is incomplete here, and the unique_ptr needs the
    // full type to delete it. It waits for the server calls that workers are still running, so the
    // last reference must not be dropped from inside such a call: the destructor would wait for
    // itself.
    ~CVXClient() override;

    /// Connected, checked and receiving, without reference. The worker pool must exist as long as it does.
    static CVXClient* xVXClientFactory(const char* pszAddress, const char* pszName);
    /// Writes "host" or "host:port" as "a.b.c.d:port" into AddressSize bytes. Throws err::ServerUnreachable.
    static void xsComputeServerAddr(const char* pszName, char* pszAddress);
    /// Gives the description this address, and a host name in place of a numeric source when there is one.
    void xGetServeurNameAndIP(CNAVXConnectionDescription* pclDescription) const;

    // The server

    bool bIsFoncSupported(eFONC_CS eCapability) const { return m_stCapabilities.bHas(eCapability); }
    // This getter and the next give pointers into the client's own buffers, not copies, so the
    // caller must hold its reference for as long as it reads the text. For "a.b.c.d:4900" the
    // three getters give the whole text, "a.b.c.d" and 4900.
    const char* pzGetServerAddrPort() const { return m_szAddress; }
    const char* pzGetServerAddr() const { return m_szIP; }
    uint16_t wGetServerPort() const { return m_wPort; }
    const char* pszGetOriginalServerName() const { return m_sServerName.pszGet(); }
    /// Empty and 0 for a server that gives none.
    const char* pszGetServerGUID() const { return m_szServerGUID; }
    uint32_t dwGetConnectionId() const { return m_dwConnectionId; }
    /// The largest block of a memo, and of a file, in one frame.
    uint32_t dwGetTrameMaxSize() const { return m_dwTrameMaxSize; }
    // With the default of 1048576, a file of 2500000 bytes takes at least three blocks: two full
    // ones, 2097152 bytes together, and a last one of 402848.
    uint32_t dwGetBlockMaxSize() const { return m_dwBlockMaxSize; }
    // The two limits are separate atomics, so they may be changed while other threads make calls.
    // A thread may see one new limit beside the other old one, so code that needs a matching pair
    // cannot rely on reading both.
    void SetTrameMaxSize(uint32_t dwSize) { m_dwTrameMaxSize = dwSize; }
    void SetBlockMaxSize(uint32_t dwSize) { m_dwBlockMaxSize = dwSize; }
    void SetSendMaxSize(uint32_t dwSize);

    // What the server is told of this client; null when unset. The setters are for before it is shared.

    const char* pszProjectName() const { return m_sProjectName.pszGet(); }
    // Callers must test for null before they use one of these texts as a string, because an unset
    // text is distinct from an empty one. The pointer leads into the stored text, so do not keep
    // it across a call of the matching setter.
    const char* pszGetClientComputerIP() const { return m_sComputerIP.pszGet(); }
    const char* pszGetClientComputerName() const { return m_sComputerName.pszGet(); }
    const char* pszGetClientVersion() const { return m_sClientVersion.pszGet(); }
    // The setters take no lock and the fields are not atomic. Once a second thread can reach the
    // client, a setter running beside a getter would be a data race, hence the rule to call them
    // before sharing.
    void xSetProjectName(const char* pszName) { m_sProjectName = pszName; }
    void xSetClientComputerIP(const char* pszIP) { m_sComputerIP = pszIP; }
    void xSetClientComputerName(const char* pszName) { m_sComputerName = pszName; }
    void xSetClientVersion(const char* pszVersion) { m_sClientVersion = pszVersion; }
    bool bNamesInitializedOnServer() const { return m_bNamesInitialized; }
    // Only records that the names were sent; it sends nothing. Changing a name later does not
    // lower the flag, so the code that changes one must lower it if the server is to be told
    // again.
    void SetNamesInitializedOnServer(bool bInitialized) { m_bNamesInitialized = bInitialized; }

    // The link

    /// True once a call or the receive thread has failed.
    bool bIsBroken() const { return m_bBroken; }
    // Raises the flag and does nothing more: it stores no error and closes no socket. Code that
    // knows the cause also needs SetXError, and Close is what makes the waiting calls fail. No
    // method of this header lowers the flag again.
    void SetBroken() { m_bBroken = true; }
    bool bIsSocketOpen() const;
    /// True from the start of the destructor.
    bool bIsEnding() const { return m_bEnding; }
    /// The error that ended the link, with which every later call fails; null until then. Only the first is kept.
    const CXError* pclGetXError() const { return m_pclError; }
    // Failures may be reported from several threads, and one broken socket can cause several. As
    // the first error stays, later calls show the original cause rather than one of its
    // consequences. The client owns what it keeps, so nobody who gets the pointer from
    // pclGetXError may free it.
    void SetXError(const CXError* pclError);
    /// Every pending call then fails.
    void Close();
    // A stop announced by the server has the same effect as a local close: calls still waiting
    // fail instead of waiting without limit.
    void OnServerStopped() { Close(); }
    bool bInCacheManager() const { return m_bInCacheManager; }
    // Writes the flag and nothing else. Adding the client to the list or taking it out is the
    // caller's work, and both steps must go together or bInCacheManager gives a wrong answer.
    void SetInCacheManager(bool bListed) { m_bInCacheManager = bListed; }
    // No field of this class holds a socket or a notifier. Both are reached through m_pstLink,
    // whose type is incomplete here, so these two getters cannot be inline.
    CVXSocket* pclGetVXSocket() const;
    CNotifier* pclGetNotfier() const;

    // The sessions whose server proof has matched. The copies of a context share their identifier.

    void AttachSession(const CNAVXConnection* pclSession, uint32_t nContext, const stSessionCoding& stCoding);
    /// Does nothing when the source is not attached.
    void AttachSessionCopy(const CNAVXConnection* pclCopy, uint32_t nContext, const CNAVXConnection* pclSource);
    // Sessions are looked up by the address of their object. Detach one before its memory is
    // released, or another session later created at the same address could be found with the old
    // coding.
    void DetachSession(const CNAVXConnection* pclSession);
    // Tells whether a context is still in use on this connection. If session 7 is attached with
    // context 1 and copied for context 2, both contexts are found; detaching the copy leaves
    // context 1 in place.
    bool bHasSessionOfContext(uint32_t nContext) const;

    // Remote calls, one for each function of the server.
    //
    // Each waits without limit and returns a reply:: value; for reply::Error the caller has the body raise the error
    // (xdwCheck, xTraiteError). The body, finished by the caller where the function sends it, receives the reply. A
    // lost link throws, except that the closing calls then return reply::LinkLost. A malformed reply throws and leaves
    // the out arguments alone. A text may be null. A text received through a `char**` may be null too, and is the
    // caller's to free with STR_Delete. `dwAccess` is the server's reference of a data access or of a result set, and
    // `qwGauge` comes from CCacheManager::qwGaugeRegister, or is 0.

    using Session = CNAVXConnection;
    using Body = CSerialiseClientServeur;

    // Sessions and contexts

    uint32_t dwInitConnection(Body* pclRequest, Body* pclReply);
    // One body serves both directions here: the reply replaces what was sent. Keep anything still
    // needed from the request before the call. dwInitConnection takes two bodies, so its request
    // stays apart from its reply.
    uint32_t dwValidateConnection(Body* pclBody);
    // The closing calls name a session and a context by number and need no session object. As a
    // lost link gives them reply::LinkLost instead of an exception, cleanup code can treat that
    // value as already closed.
    uint32_t dwCloseSession(uint32_t dwSessionId, Body* pclBody);
    uint32_t dwCloseSessionEx(uint32_t dwSessionId, uint32_t nContext, Body* pclBody);
    uint32_t dwCloseContext(uint32_t nContext, Body* pclBody);
    // The session comes before the context, although the name says them the other way round. Both
    // are uint32_t, so the compiler does not notice a swap.
    uint32_t dwCloseContextAndSession(uint32_t dwSessionId, uint32_t nContext, Body* pclBody);
    // The first argument is a number of sessions, where the calls above take a session identifier.
    // The types are equal, so passing an identifier compiles and sends a wrong count.
    uint32_t dwTerminate(uint32_t nSessions, uint32_t nContext, Body* pclBody);
    uint32_t dwCopyOfContext(uint32_t nNewContext, Body* pclBody);
    // Keeps request and reply in separate bodies, like dwInitConnection, so the request can still
    // be read after the reply has come.
    uint32_t dwReconnect(Session* pclSession, Body* pclRequest, Body* pclReply);
    // Has no argument for a reference: what is to be freed has to be written into the body before
    // the call.
    uint32_t dwFreePositionObjectRef(Body* pclBody);
    // `dwReference` here and in dwDeclareConnection is not the `dwAccess` of the data calls. Both
    // are plain uint32_t, so nothing but the caller keeps them apart.
    uint32_t dwCloseAnalyse(Session* pclSession, uint32_t dwReference, Body* pclBody);
    uint32_t dwDeclareConnection(Session* pclSession, uint32_t dwReference, Body* pclBody);
    // Returns nothing, so there is no reply:: value to check after it.
    void SpecialDebug(int32_t nWord, Body* pclBody);

    // Settings

    uint32_t dwSetVNbEssais(int32_t nKind, int32_t nAttempts);
    // Neither this call nor SetNation has a return value or a body, so a refusal by the server has
    // no way back to the caller. The calls below that return a reply:: value can be checked.
    void SetLocale(Session* pclSession, uint32_t dwLocale);
    void SetNation(Session* pclSession, uint32_t dwNation);
    uint32_t dwSetVPoste(Session* pclSession, uint32_t nContext, const char* pszStation, Body* pclBody);
    uint32_t dwSetCreateLocale(Session* pclSession, uint32_t nContext, const char* pszLocale, Body* pclBody);
    /// Leaves the body as it was sent.
    void SetDataAccessParameter(Session* pclSession, uint32_t nContext, const char* pszTable,
                                eUpdateDataAccessParameter eKind, Body* pclBody);

    // Data accesses. `dwMode` is a serveraccess:: word.

    uint32_t dwGetNewUserDataAccess(Session* pclSession, uint32_t nContext, int32_t nOpenOption, const char* pszTable,
                                    int32_t nKind, const char* pszPassword, const char* pszConnection, Body* pclBody);
    // The two values stand between the connection text and the body. They are adjacent and both
    // int32_t, so their order has to be checked by eye.
    uint32_t dwGetNewUserDataAccessEx(Session* pclSession, uint32_t nContext, int32_t nOpenOption, const char* pszTable,
                                      int32_t nKind, const char* pszPassword, const char* pszConnection,
                                      int32_t nFirstValue, int32_t nSecondValue, Body* pclBody);
    // The new reference comes back through `pdwNewAccess`, so it does not have to be read from the
    // body. The source access keeps its own reference, and each of the two has to be closed.
    uint32_t dwGetNewDataAccessFromDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t* pdwNewAccess,
                                              Body* pclBody);
    // Once this has succeeded, `dwAccess` must not be passed to another call: it names nothing on
    // the server any more.
    uint32_t dwCloseDataAccess(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    // A table can be created in two ways: by context and name, as here, when there is no access
    // yet, or by an existing `dwAccess` in the DataAccess forms below. `pszTable` and
    // `pszPassword` are neighbours of one type, so a swap compiles.
    uint32_t dwVCreation(Session* pclSession, uint32_t nContext, uint32_t dwMode, const char* pszTable,
                         const char* pszPassword, uint32_t dwOptions, const char* pszConnection, Body* pclBody);
    uint32_t dwVCreationSiInexistant(Session* pclSession, uint32_t nContext, uint32_t dwMode, const char* pszTable,
                                     const char* pszPassword, uint32_t dwOptions, const char* pszConnection,
                                     Body* pclBody);
    uint32_t dwVCreationDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t dwMode, const char* pszPassword,
                                   uint32_t dwOptions, Body* pclBody);
    uint32_t dwVCreationSiInexistantDataAccess(Session* pclSession, uint32_t dwAccess, uint32_t dwMode,
                                               const char* pszPassword, uint32_t dwOptions, Body* pclBody);
    // The table comes from the access, so no name is passed. To open for reading and writing, pass
    // serveraccess::ReadWrite, 0xC0000000; passing Read alone leaves the write bit out.
    uint32_t dwKLVOuvre(Session* pclSession, uint32_t dwAccess, uint32_t dwMode, const char* pszPassword,
                        Body* pclBody);
    uint32_t dwVFerme(Session* pclSession, uint32_t dwAccess, int32_t nArgument, Body* pclBody);
    uint32_t dwReOpenSameMode(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    /// Gives the access settings of its own, apart from the table's in its context.
    uint32_t dwPrivateStatus(Session* pclSession, uint32_t dwAccess, uint8_t byDefaults, Body* pclBody);
    /// Switches the three integrity checks of the links of an access whose settings are its own.
    uint32_t dwPrivateIntegrity(Session* pclSession, uint32_t dwAccess, uint8_t byCheck, Body* pclBody);
    // Handles several tables in one exchange; the list travels in `pclRequest` and the results
    // come in `pclReply`. The mode here is a signed `nMode`, unlike the unsigned `dwMode` of the
    // single calls, so a serveraccess:: word with bit 31 set would arrive as a negative number.
    uint32_t dwVCreationSiInnexistantVOuvreList(Session* pclSession, uint32_t nContext, int32_t nMode,
                                                uint32_t dwOptions, uint8_t byOpenOnly, const char* pszPassword,
                                                Body* pclRequest, Body* pclReply);
    uint32_t dwVFermeList(Session* pclSession, int32_t nFlag, Body* pclRequest, Body* pclReply);
    uint32_t dwVPasse(Session* pclSession, uint32_t dwAccess, const char* pszPassword, Body* pclBody);
    /// These three send the value and replace it.
    uint32_t dwSetStatus(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint8_t byStatus,
                         uint32_t& dwValue, Body* pclBody);
    // As the value is sent as well as received, the variable must be initialised before the call.
    // If the reply is malformed, the exception leaves it as it was.
    uint32_t dwVVersion(Session* pclSession, uint32_t dwAccess, uint32_t& dwVersion, Body* pclBody);
    uint32_t dwGetGenerationNumber(Session* pclSession, uint32_t dwAccess, uint32_t& dwGeneration, Body* pclBody);
    uint32_t dwGetPropPasswordProtected(Session* pclSession, uint32_t dwAccess, Body* pclBody);

    // Declarations, names and links

    uint32_t dwVDecritFichier(Session* pclSession, uint32_t dwReference, Body* pclBody);
    // Four texts follow each other with the same type: external name, table, password, connection.
    // Keep the order when a call is changed, since a password in the wrong place would be sent as
    // a name.
    uint32_t dwVDeclareExterne(Session* pclSession, uint32_t nContext, const char* pszExternal, const char* pszTable,
                               const char* pszPassword, const char* pszConnection, Body* pclBody);
    uint32_t dwAnnuleDeclaration(Session* pclSession, uint32_t nContext, const char* pszName, Body* pclBody);
    uint32_t dwVChangeNom(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszNewName,
                          Body* pclBody);
    uint32_t dwVAlias(Session* pclSession, uint32_t dwWord, const char* pszFirst, const char* pszSecond,
                      const char* pszThird, Body* pclBody);
    uint32_t dwVAnnuleAlias(Session* pclSession, uint32_t nContext, const char* pszAlias, Body* pclBody);
    // Takes a context and no alias name, so it concerns the aliases of the whole context, where
    // dwVAnnuleAlias ends one.
    uint32_t dwCancelAllAlias(uint32_t nContext, Body* pclBody);
    // Both pairs go primary first, then foreign. No session object is passed because the two ends
    // may belong to different sessions, each named by its identifier.
    uint32_t dwVDecritLiaison(uint32_t nContext, const char* pszPrimaryDatabase, const char* pszForeignDatabase,
                              uint32_t dwPrimarySessionId, uint32_t dwForeignSessionId, Body* pclBody);
    // `pclSession` is one end of the link; the connection and session numbers name the other end,
    // which may lie on another connection. Both numbers are needed, as a session identifier by
    // itself does not tell the connection.
    uint32_t dwVAjouteLiaison(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                              Body* pclBody);
    uint32_t dwVSupprimeLiaison(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                                Body* pclBody);
    uint32_t dwVListeLiaison(Session* pclSession, uint32_t nContext, const char* pszTable, uint32_t dwOptions,
                             char** ppszList, Body* pclBody);
    uint32_t dwSetIntegrityCheckToAll(uint32_t nContext, uint32_t dwStatus, uint8_t byActive, Body* pclBody);
    uint32_t dwSetIntegrityCheck(uint32_t nContext, const char* pszLink, const char* pszPrimaryTable,
                                 const char* pszPrimaryDatabase, const char* pszPrimaryItem,
                                 const char* pszForeignTable, const char* pszForeignDatabase,
                                 const char* pszForeignItem, const char* pszArgument, uint32_t dwStatus,
                                 uint8_t byActive, Body* pclBody);
    // Adds the connection and session of a second end to what dwSetIntegrityCheck sends. The long
    // run of texts is grouped as table, database, item, first for the primary side and then for
    // the foreign side.
    uint32_t dwSetIntegrityCheck2(Session* pclSession, uint32_t dwSecondConnectionId, uint32_t dwSecondSessionId,
                                  uint32_t nContext, const char* pszLink, const char* pszPrimaryTable,
                                  const char* pszPrimaryDatabase, const char* pszPrimaryItem,
                                  const char* pszForeignTable, const char* pszForeignDatabase,
                                  const char* pszForeignItem, const char* pszArgument, uint32_t dwStatus,
                                  uint8_t byActive, uint8_t byFlag, Body* pclBody);

    // Pages, positions and filters. `llCount` is the number of records to move by, and `llFrom` the record to start
    // from.

    uint32_t dwGetPage(Session* pclSession, uint32_t dwAccess, const char* pszItem, ePARSEDIRECTION eDirection,
                       int64_t llCount, int32_t nOptions, bool bFiltered, uint32_t dwPage, uint32_t dwMinimum,
                       uint32_t dwMaximum, uint32_t dwSize, int64_t llFrom, int32_t nRestart, Body* pclBody);
    // Differs from dwGetPage by having no `llFrom`, so the page cannot be asked for from a given
    // record. `dwPage`, `dwMinimum`, `dwMaximum` and `dwSize` are four uint32_t in a row in all
    // the page calls; check their order when copying a call.
    uint32_t dwGetPageKey(Session* pclSession, uint32_t dwAccess, const char* pszItem, ePARSEDIRECTION eDirection,
                          int64_t llCount, int32_t nOptions, bool bFiltered, uint32_t dwPage, uint32_t dwMinimum,
                          uint32_t dwMaximum, uint32_t dwSize, int32_t nRestart, Body* pclBody);
    // Has no direction, count or starting record, so the search values themselves have to be in
    // the body.
    uint32_t dwGetPageRecherche(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nOptions,
                                bool bFiltered, uint32_t dwPage, uint32_t dwMinimum, uint32_t dwMaximum,
                                uint32_t dwSize, Body* pclBody);
    // Joins positioning and page reading in one exchange, which saves a second wait on the
    // network. The options come before `bFiltered` here and are unsigned, whereas dwGetPage takes
    // them as int32_t after the count.
    uint32_t dwVPositionneAndGetPage(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nPosition,
                                     _eVPRECISION ePrecision, uint32_t dwOptions, bool bFiltered, uint32_t dwPage,
                                     uint32_t dwMinimum, uint32_t dwMaximum, uint32_t dwSize, int64_t llFrom,
                                     int32_t nRestart, Body* pclBody);
    uint32_t dwPageIsEmptyOnClient(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    uint32_t dwVAnnuleRecherche(Session* pclSession, uint32_t dwAccess, uint32_t dwPage, Body* pclBody);
    uint32_t dwVChangeCle(Session* pclSession, uint32_t dwAccess, uint32_t dwPage, int64_t llRecord,
                          const char* pszItem, int32_t nKeepSearch, int32_t nOptions, Body* pclBody);
    uint32_t dwVPositionCourante(Session* pclSession, uint32_t dwAccess, const char* pszItem, _eVPRECISION ePrecision,
                                 int32_t nOptions, Body* pclBody);
    /// The options go with the value 2 added.
    uint32_t dwVRetourPosition(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint32_t dwPage,
                               int32_t nOptions, Body* pclBody);
    uint32_t dwTableVirtualMove(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llCount,
                                uint32_t dwMoveMode, Body* pclBody);
    uint32_t dwGetPositionWhenParsingNotStarted(Session* pclSession, uint32_t dwAccess, const char* pszItem,
                                                uint32_t dwPage, Body* pclBody);
    uint32_t dwGetUpdatePosition(Session* pclSession, uint32_t dwAccess, const char* pszItem, uint32_t dwPage,
                                 Body* pclBody);
    // Each bound has its own option, but no argument carries the bounds themselves: their values
    // must be in the body before the call.
    uint32_t dwVFiltre(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                       int32_t nUpperOption, const char* pszCondition, int32_t nOptions, uint32_t dwPage,
                       Body* pclBody);
    uint32_t dwVFiltreCAny(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                           int32_t nUpperOption, const char* pszCondition, int32_t nOptions, uint32_t dwPage,
                           Body* pclBody);
    // The condition is a reference to a string object, so it cannot be null as the `const char*`
    // condition of the two forms above can. Code that may have no condition must pass an object
    // that expresses this.
    uint32_t dwVFiltreCAnyAU(Session* pclSession, uint32_t dwAccess, const char* pszItem, int32_t nLowerOption,
                             int32_t nUpperOption, const CAUStringManip& clCondition, int32_t nOptions, uint32_t dwPage,
                             Body* pclBody);
    /// `dwHandle` lends the access as handle::DataAccess.
    uint32_t dwpzVFiltre(Session* pclSession, uint32_t dwAccess, uint32_t dwHandle, const char* pszCondition,
                         Body* pclBody);
    uint32_t dwpzVFiltreAU(Session* pclSession, uint32_t dwAccess, uint32_t dwHandle, const CAUStringManip& clCondition,
                           Body* pclBody);
    uint32_t dwFilterActivation(Session* pclSession, uint32_t dwAccess, uint32_t nPositions, int32_t nActivation,
                                Body* pclBody);

    // Records and memos

    uint32_t dwVLit(Session* pclSession, uint32_t dwAccess, int64_t llRecord, int32_t nOptions, eLOCKTYPE eLock,
                    bool bCopy, Body* pclBody);
    // There is no record number to pass and no out argument for the new one. What the caller needs
    // to know about the added record has to be read from the reply in the body.
    uint32_t dwAjouteRecord(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);
    uint32_t dwModifieRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                             Body* pclBody);
    uint32_t dwEcritRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions, Body* pclBody);
    // Has the same signature as dwRayeRecord, dwEcritRecord and dwModifieRecord. Calling the wrong
    // one compiles and acts on the same record in another way.
    uint32_t dwSupprimeRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions,
                              Body* pclBody);
    uint32_t dwRayeRecord(Session* pclSession, uint32_t dwAccess, int64_t llRecord, uint32_t dwOptions, Body* pclBody);
    // Takes no record number, so it is not limited to one record. Do not use it as a form of
    // dwSupprimeRecord with the number left out.
    uint32_t dwSupprimeTout(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    uint32_t dwVEtat(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody);
    // The return value is the reply:: value, not the count, in spite of the name. The count can
    // exceed 32 bits and has to be read from the body after the check.
    uint32_t dwllVNbEnr(Session* pclSession, uint32_t dwAccess, uint32_t dwStates, uint32_t dwOptions, Body* pclBody);
    /// Sends both values and replaces them.
    uint32_t dwVRecordInfo(Session* pclSession, uint32_t dwAccess, int64_t llRecord, int32_t nNoCounter,
                           uint32_t* pdwCounter, int32_t nNoSize, uint32_t* pdwSize, int32_t nOption, Body* pclBody);
    uint32_t dwGetMemo(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord, bool bHeaderOnly,
                       Body* pclBody);
    /// Lends the memo for the time of the call, and fills it unless there is a block option.
    uint32_t dwGetMemoEx(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord,
                         int8_t nHeaderOnly, int8_t nBlockOption, CMemo* pclMemo, Body* pclBody);
    // The caller owns the buffer for the thumbnail and has to keep it alive until the call
    // returns. A malformed reply leaves the buffer unchanged, so old content in it is not proof of
    // success.
    uint32_t dwGetThumb(Session* pclSession, uint32_t dwAccess, const char* pszItem, int64_t llRecord,
                        CKLBIN* pclThumbnail, Body* pclBody);

    // Locks

    uint32_t neVBloqueFichier(Session* pclSession, uint32_t dwAccess, eLOCKTYPE eLock, Body* pclBody);
    uint32_t nVDebloqueFichier(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    // Besides the lock on the file it removes the locks held on records, which
    // dwVDebloqueFichier's shorter form is not named for.
    uint32_t dwVDebloqueFichierAndDeleteAllLocks(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    // This lock concerns one record, the one above the whole file. Release it with
    // nVDebloqueNumEnr and the same access and record number.
    uint32_t nVBloqueNumEnr(Session* pclSession, uint32_t dwAccess, int64_t llRecord, eLOCKTYPE eLock, Body* pclBody);
    uint32_t nVDebloqueNumEnr(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody);
    uint32_t dwVLibere(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    uint32_t dwVInterditModif(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    uint32_t dwVFinInterditModif(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    /// Takes either an access or a table.
    uint32_t dwVInfoBlocage(Session* pclSession, uint32_t nContext, uint32_t dwAccess, const char* pszTable,
                            int64_t llRecord, char** ppszInformation, Body* pclBody);

    // Views, queries and result sets

    /// These two send the options with the value 2 added.
    uint32_t dwVCreeVue(Session* pclSession, uint32_t nContext, const char* pszView, const char* pszTable,
                        const char* pszItems, const char* pszSort, const char* pszCondition, int32_t nOptions,
                        int32_t nCount, Body* pclBody);
    uint32_t dwVCreeVueAU(Session* pclSession, uint32_t nContext, const char* pszView, const char* pszTable,
                          const char* pszItems, const char* pszSort, const CAUStringManip& clCondition,
                          int32_t nOptions, int32_t nCount, Body* pclBody);
    // `qwView` has 64 bits, unlike the 32-bit references of the other calls. Keep it in a uint64_t
    // from end to end, or its upper half is lost.
    uint32_t dwVExecuteVue(Session* pclSession, uint32_t dwAccess, uint64_t qwView, const char* pszCondition,
                           Body* pclBody);
    uint32_t dwVExecuteVueAU(Session* pclSession, uint32_t dwAccess, uint64_t qwView, const CAUStringManip& clCondition,
                             Body* pclBody);
    /// The body, which holds the parameters, travels before the query.
    uint32_t dwVExecuteRequeteSession(Session* pclSession, uint32_t nContext, const CSimpleBuffer* pclQuery,
                                      const char* pszName, int32_t nMode, int32_t nFlag, Body* pclBody);
    // The query text comes last before the body, after name and mode, and may be null as a `const
    // char*`; the AU form takes a string object that cannot be.
    uint32_t dwVExecuteRequeteSQLSession(Session* pclSession, uint32_t nContext, const char* pszName, int32_t nMode,
                                         const char* pszSQL, Body* pclBody);
    uint32_t dwVExecuteRequeteSQLSessionAU(Session* pclSession, uint32_t nContext, const char* pszName, int32_t nMode,
                                           const CAUStringManip& clSQL, Body* pclBody);
    uint32_t dwSetFillingErrorHandled(Session* pclSession, uint32_t dwAccess, int32_t nHandled, Body* pclBody);
    uint32_t dwOnEscape(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    // The SnapShot calls have no record number, unlike their table counterparts. The record can be
    // known only from the access and the body, so the body must be complete before the call.
    uint32_t dwAjouteRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);
    uint32_t dwModifieRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);
    uint32_t dwSupprimeRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);
    uint32_t dwRayeRecordSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);
    uint32_t dwSupprimeToutSnapShot(Session* pclSession, uint32_t dwAccess, uint32_t dwOptions, Body* pclBody);

    // Transactions

    uint32_t dwStartTransaction(Session* pclSession, uint32_t nContext, const char* pszStation, const char* pszArgument,
                                uint32_t dwOptions, Body* pclBody);
    // Commit and rollback name a context and no transaction, so they act on the transaction of
    // that context. Use the context that was given to dwStartTransaction.
    uint32_t dwCommitTransaction(Session* pclSession, uint32_t nContext, Body* pclBody);
    uint32_t dwRollBackTransaction(Session* pclSession, uint32_t nContext, Body* pclBody);
    // Needed when the transaction is not the current one of the context, for example with a number
    // received from dwInterruptedTransaction.
    uint32_t dwRollBackTransactionID(Session* pclSession, uint32_t nContext, uint32_t dwTransaction, Body* pclBody);
    uint32_t dwRollBackAllInterruptedTransaction(Session* pclSession, uint32_t nContext, Body* pclBody);
    uint32_t dwRollBackAllInterruptedTransactionOnDatabase(Session* pclSession, uint32_t nContext,
                                                           const char* pszDatabase, Body* pclBody);
    // Yields a number and three texts. Set the three pointers to null before the call: an
    // exception leaves them alone, and the caller can then tell a received text from an unset
    // variable.
    uint32_t dwInterruptedTransaction(Session* pclSession, uint32_t nContext, uint32_t* pdwTransaction,
                                      char** ppszStation, char** ppszApplication, char** ppszMachine, Body* pclBody);
    uint32_t dwListeTransaction(Session* pclSession, uint32_t nContext, char** ppszList, Body* pclBody);
    uint32_t dwFreeTransaction(Session* pclSession, uint32_t dwAccess, Body* pclBody);
    uint32_t dwFreeTransactionRecnum(Session* pclSession, uint32_t dwAccess, int64_t llRecord, Body* pclBody);

    // Statistics, identifiers, indexes and journals

    uint32_t dwVStatCalcule(Session* pclSession, uint32_t nContext, uint32_t dwAccess, const char* pszItem,
                            int32_t nOptions, Body* pclBody);
    uint32_t dwGetStatTime(Session* pclSession, uint32_t nContext, uint32_t dwAccess, uint32_t* pdwTime,
                           const char* pszItem, Body* pclBody);
    // The count is an int64_t written through the pointer, while the return value tells whether it
    // can be trusted as written. Read `*pllCount` after the reply:: value has been checked for an
    // error.
    uint32_t dwVStatNbDoublon(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                              const char* pszItem, Body* pclBody);
    uint32_t dwVStatNbEnr(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                          const char* pszItem, Body* pclBody);
    uint32_t dwVStatNbEnrIntervalle(Session* pclSession, uint32_t nContext, uint32_t dwAccess, int64_t* pllCount,
                                    const char* pszItem, Body* pclBody);
    // Both bounds go out by value here and come back through pointers in the next two calls. Lower
    // comes before upper in all three.
    uint32_t dwSetIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t llLower, int64_t llUpper, Body* pclBody);
    uint32_t dwGetIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t* pllLower, int64_t* pllUpper,
                               Body* pclBody);
    uint32_t dwGetNextIdAutoBounds(Session* pclSession, uint32_t dwAccess, int64_t llValue, int64_t* pllLower,
                                   int64_t* pllUpper, Body* pclBody);
    uint32_t dwVReindexe(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszSecond,
                         const char* pszThird, _eVNDXMODE eMode, uint64_t qwGauge, uint32_t dwFillRate, Body* pclBody);
    // Has no body, so the returned reply:: value is all that the caller learns.
    uint32_t dwAutoIndexing(Session* pclSession, uint32_t dwAccess, int64_t llValue);
    uint32_t dwGetReindexationInProgress(Session* pclSession, uint32_t dwAccess, uint64_t qwGauge,
                                         uint32_t* pdwProgress, Body* pclBody);
    // Two results must be kept apart: the return value says whether the check took place, and
    // `*pdwVerdict` what it found. An index with defects can thus give a successful call. The
    // report text is the caller's to free.
    uint32_t dwVVerifieIndex(Session* pclSession, uint32_t nContext, const char* pszTable, const char* pszItem,
                             uint64_t qwGauge, uint32_t* pdwVerdict, char** ppszReport, Body* pclBody);
    uint32_t dwUpgradeFIC(Session* pclSession, uint32_t nContext, const char* pszNewName, const char* pszPath,
                          const char* pszPassword, uint32_t dwOptions, const char* pszBackupDirectory, uint64_t qwGauge,
                          Body* pclBody);
    uint32_t dwJournalRecree(Session* pclSession, uint32_t dwAccess, uint32_t dwOption, Body* pclBody);
    // There are two gauges, one after the other and of equal type. Either may be 0, so one can be
    // followed without the other.
    uint32_t dwVRegenereFichier(Session* pclSession, uint32_t nContext, const char* pszFirst, const char* pszSecond,
                                const char* pszThird, int32_t nOptions, const char* pszFourth, const char* pszFifth,
                                uint64_t qwFirstGauge, uint64_t qwSecondGauge, Body* pclBody);
    uint32_t dwSearchHistory(Session* pclSession, uint32_t dwAccess, char** ppszResult, const char* pszFirst,
                             const char* pszSecond, uint32_t dwOption, Body* pclBody);
    // The two additional texts come after `dwOption`, not beside the first two, so a call of
    // dwSearchHistory is extended at its end before the body.
    uint32_t dwSearchHistoryEx(Session* pclSession, uint32_t dwAccess, char** ppszResult, const char* pszFirst,
                               const char* pszSecond, uint32_t dwOption, const char* pszThird, const char* pszFourth,
                               Body* pclBody);

    // Databases and their files

    uint32_t dwDataBaseList(Session* pclSession, char** ppszList, Body* pclBody);
    uint32_t dwDataBaseListEx(Session* pclSession, char** ppszList, uint32_t dwOptions, Body* pclBody);
    // Needs no session, so it can be used before one has been opened on this connection.
    uint32_t dwDataBaseListNoSession(char** ppszList, Body* pclBody);
    uint32_t dwTableList(Session* pclSession, uint32_t dwOptions, char** ppszList, Body* pclBody);
    uint32_t dwTableListGUID(Session* pclSession, uint32_t nContext, uint32_t dwOptions, char** ppszList,
                             Body* pclBody);
    uint32_t dwPhysicalNameList(Session* pclSession, const char* pszFirst, const char* pszSecond, const char* pszThird,
                                Body* pclBody);
    uint32_t dwGetFicList(const char* pszDirectory, const char* pszFilter, int32_t nOptions, Body* pclBody);
    uint32_t dwTableExistsOnDisk(Session* pclSession, uint32_t nContext, const char* pszTable, Body* pclBody);
    // Gives a plain bool and takes no body, so false cannot be told apart further here: there is
    // no reply:: value or error text to look at.
    bool bFichierExistOnDisk(const char* pszDatabase, const char* pszFile);
    uint32_t dwGetExternalTableDesc(Session* pclSession, const char* pszFirst, const char* pszSecond, Body* pclBody);
    uint32_t dwGetExternalTableDescEx(Session* pclSession, const char* pszFirst, const char* pszSecond, int32_t nOption,
                                      Body* pclBody);
    // The database is passed as text because there is no session from which the server could take
    // it.
    uint32_t dwGetExternalTableDescNoSession(const char* pszDatabase, const char* pszTable, Body* pclBody);
    uint32_t dwVInfoFichier(Session* pclSession, const char* pszFile, uint32_t dwInformation, Body* pclBody);
    uint32_t dwVSupprimeFichier(Session* pclSession, const char* pszFile, Body* pclBody);
    uint32_t dwVSupprimeFichierEx(Session* pclSession, const char* pszFile, uint32_t dwOptions, Body* pclBody);
    uint32_t dwVSupprimeBDD(Session* pclSession, const char* pszDatabase, Body* pclBody);
    uint32_t dwVSupprimeBDDEx(Session* pclSession, const char* pszDatabase, uint32_t dwOptions, Body* pclBody);
    uint32_t dwDenyDataBaseAccess(Session* pclSession, const char* pszDatabase, int32_t nDeny, Body* pclBody);

    // Copies of a file set. `dwFic`, `dwNdx`, `dwFtx` and `dwMmo` lend the streams as handle::UploadStream or
    // handle::DownloadStream or, with a handle::SourceSession in `dwSource`, are the source server's own references.

    uint32_t dwVCopieFichierVersServeur(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                        uint32_t dwFic, uint32_t dwNdx, uint32_t dwMmo, uint32_t dwOptions,
                                        uint64_t qwGauge, uint32_t nBlocks, uint32_t dwSource, Body* pclBody);
    // Adds the password after the destination; the other arguments keep their order.
    uint32_t dwVCopieFichierVersServeur2(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                         const char* pszPassword, uint32_t dwFic, uint32_t dwNdx, uint32_t dwMmo,
                                         uint32_t dwOptions, uint64_t qwGauge, uint32_t nBlocks, uint32_t dwSource,
                                         Body* pclBody);
    // Adds `dwFtx` between `dwNdx` and `dwMmo`. All four are uint32_t, so a list in the order Fic,
    // Ndx, Mmo, Ftx would compile and send two streams under each other's place.
    uint32_t dwVCopieFichierVersServeur3(Session* pclSession, uint32_t nContext, const char* pszDestination,
                                         const char* pszPassword, uint32_t dwFic, uint32_t dwNdx, uint32_t dwFtx,
                                         uint32_t dwMmo, uint32_t dwOptions, uint64_t qwGauge, uint32_t nBlocks,
                                         uint32_t dwSource, Body* pclBody);
    // The three paths and the three stream handles are given in the same order, Fic, Ndx, Mmo, so
    // that each handle belongs to the path at its position. The lent streams must live until the
    // call returns.
    uint32_t dwVCopieFichierVersClient(Session* pclSession, uint32_t nContext, const char* pszSource,
                                       const char* pszFic, const char* pszNdx, const char* pszMmo, uint32_t dwFic,
                                       uint32_t dwNdx, uint32_t dwMmo, uint32_t dwOptions, uint64_t qwGauge,
                                       Body* pclBody);
    uint32_t dwVCopieFichierVersClient2(Session* pclSession, uint32_t nContext, const char* pszSource,
                                        const char* pszFic, const char* pszNdx, const char* pszFtx, const char* pszMmo,
                                        uint32_t dwFic, uint32_t dwNdx, uint32_t dwFtx, uint32_t dwMmo,
                                        uint32_t dwOptions, uint64_t qwGauge, Body* pclBody);
    /// Within one server, on the session of the source; the destination is another session of this connection.
    uint32_t dwVCopieFichierServeurVersServeur(Session* pclSession, uint32_t dwDestinationSessionId, uint32_t nContext,
                                               const char* pszSource, const char* pszDestination, int32_t nOptions,
                                               uint64_t qwGauge, Body* pclBody);
    // The session object stands for the source and the number for the destination. With the two
    // reversed the copy would run the wrong way, and the types do not prevent it if both sessions
    // are at hand.
    uint32_t dwVCopieFichierServeurVersServeur2(Session* pclSession, uint32_t dwDestinationSessionId, uint32_t nContext,
                                                const char* pszSource, const char* pszDestination,
                                                const char* pszPassword, int32_t nOptions, uint64_t qwGauge,
                                                Body* pclBody);
    // First step of a copy read from this server. `*pdwCopy` is the number that the block and
    // ending calls take, and the stream references may be passed on to an upload call on the
    // destination. `nWithGauge` is a mere switch, not a registered gauge.
    uint32_t dwVCopieFichierInitServeurSrc(Session* pclSession, uint32_t nContext, const char* pszSource,
                                           uint32_t* pdwCopy, uint32_t* pdwFic, uint32_t* pdwNdx, uint32_t* pdwMmo,
                                           uint32_t dwOptions, int32_t nWithGauge, uint32_t* pnBlocks, Body* pclBody);
    // Same step with a fourth reference, for Ftx, placed between Ndx and Mmo as in the upload and
    // download calls.
    uint32_t dwVCopieFichierInitServeurSrc2(Session* pclSession, uint32_t nContext, const char* pszSource,
                                            uint32_t* pdwCopy, uint32_t* pdwFic, uint32_t* pdwNdx, uint32_t* pdwFtx,
                                            uint32_t* pdwMmo, uint32_t dwOptions, int32_t nWithGauge,
                                            uint32_t* pnBlocks, Body* pclBody);
    // Reads one piece at a chosen place. The offset has 64 bits, so a file may be larger than a
    // 32-bit size can express. Reading in turn with a `dwSize` of 1048576, the third call asks for
    // offset 2097152.
    uint32_t dwVCopieFichierServeurSrcGetBlock(Session* pclSession, uint32_t dwCopy, uint32_t dwSize, int64_t oOffset,
                                               CSimpleBuffer* pclBlock, Body* pclBody);
    // Last step of a copy begun with an InitServeurSrc call. Make it on failure paths too, or the
    // server keeps the copy open; afterwards the number in `dwCopy` must not be used.
    uint32_t dwVCopieFichierTermServeurSrc(Session* pclSession, uint32_t dwCopy, Body* pclBody);

    // Users, groups and rights. `pclHash` is the digest of the password.

    uint32_t dwAjouteUtilisateur(Session* pclSession, const char* pszLogin, const char* pszFullName,
                                 const char* pszEmail, const char* pszPhone, const char* pszGroups,
                                 const char* pszDescription, const CSimpleBuffer* pclHash,
                                 const CSimpleBuffer* pclPhoto, Body* pclBody);
    // Flags and validity come after the photo; the first arguments are those of
    // dwAjouteUtilisateur.
    uint32_t dwAjouteUtilisateurEx(Session* pclSession, const char* pszLogin, const char* pszFullName,
                                   const char* pszEmail, const char* pszPhone, const char* pszGroups,
                                   const char* pszDescription, const CSimpleBuffer* pclHash,
                                   const CSimpleBuffer* pclPhoto, uint32_t dwFlags, uint32_t dwValidity, Body* pclBody);
    // `pszLogin` finds the account and `pszNewLogin` is what it becomes. They are neighbours of
    // one type, so a swap would look for an account under the new name.
    uint32_t dwModifieUtilisateur(Session* pclSession, const char* pszLogin, const char* pszNewLogin,
                                  const char* pszFullName, const char* pszEmail, const char* pszPhone,
                                  const char* pszGroups, const char* pszDescription, const CSimpleBuffer* pclHash,
                                  const CSimpleBuffer* pclPhoto, Body* pclBody);
    uint32_t dwModifieUtilisateurEx(Session* pclSession, const char* pszLogin, const char* pszNewLogin,
                                    const char* pszFullName, const char* pszEmail, const char* pszPhone,
                                    const char* pszGroups, const char* pszDescription, const CSimpleBuffer* pclHash,
                                    const CSimpleBuffer* pclPhoto, uint32_t dwFlags, uint32_t dwValidity,
                                    Body* pclBody);
    uint32_t dwInfoUtilisateur(Session* pclSession, const char* pszLogin, char** ppszFullName, char** ppszEmail,
                               char** ppszPhone, CSimpleBuffer* pclPhoto, char** ppszGroups, char** ppszDescription,
                               Body* pclBody);
    // Up to seven texts come back and each has to be freed by the caller. Set all of them to null
    // first, since the call can throw before it writes them. The photo goes into a buffer that the
    // caller owns.
    uint32_t dwInfoUtilisateurEx(Session* pclSession, const char* pszLogin, char** ppszFullName, char** ppszEmail,
                                 char** ppszPhone, CSimpleBuffer* pclPhoto, char** ppszGroups, char** ppszDescription,
                                 uint32_t* pdwFlags, uint32_t* pdwValidity, char** ppszExpiry, char** ppszCreation,
                                 Body* pclBody);
    uint32_t dwListeUtilisateur(Session* pclSession, char** ppszList, Body* pclBody);
    uint32_t dwSupprimeUtilisateur(Session* pclSession, const char* pszLogin, Body* pclBody);
    uint32_t dwAjouteGroupe(Session* pclSession, const char* pszGroup, const char* pszDescription, const char* pszUsers,
                            Body* pclBody);
    uint32_t dwModifieGroupe(Session* pclSession, const char* pszGroup, const char* pszNewName,
                             const char* pszDescription, const char* pszUsers, Body* pclBody);
    uint32_t dwInfoGroupe(Session* pclSession, const char* pszGroup, char** ppszDescription, char** ppszUsers,
                          Body* pclBody);
    uint32_t dwListeGroupe(Session* pclSession, char** ppszList, Body* pclBody);
    // The flag comes before the name here, whereas dwSupprimeUtilisateur has the name directly
    // after the session.
    uint32_t dwSupprimeGroupe(Session* pclSession, int32_t nFlag, const char* pszGroup, Body* pclBody);
    uint32_t dwListeUtilisateurConnecte(Session* pclSession, const char* pszDatabase, const char* pszTable,
                                        char** ppszList, Body* pclBody);
    uint32_t dwListeUtilisateurConnecte2(Session* pclSession, const char* pszDatabase, const char* pszTable,
                                         uint32_t dwOptions, char** ppszList, Body* pclBody);
    uint32_t dwListeUtilisateurConnecteLogical(Session* pclSession, uint32_t dwWord, const char* pszName,
                                               char** ppszList, Body* pclBody);
    uint32_t dwVModifieDroit(Session* pclSession, char** ppszResult, const char* pszFirst, uint32_t dwKind,
                             const char* pszSecond, const char* pszThird, const char* pszFourth, const char* pszFifth,
                             Body* pclBody);
    // The options stand between the second and third texts, unlike in dwVModifieDroit, where the
    // four texts after the kind are together.
    uint32_t dwVInfoDroit(Session* pclSession, char** ppszRights, const char* pszFirst, uint32_t dwKind,
                          const char* pszSecond, uint32_t dwOptions, const char* pszThird, const char* pszFourth,
                          Body* pclBody);

    // Administration of the server

    uint32_t dwVInfoServeur(Session* pclSession, uint32_t dwKind, char** ppszInformation, Body* pclBody);
    uint32_t dwVInfoPropriete(Session* pclSession, char** ppszValue, uint32_t dwKind, const char* pszFirst,
                              const char* pszSecond, const char* pszThird, Body* pclBody);
    uint32_t dwVModifiePropriete(Session* pclSession, char** ppszResult, uint32_t dwKind, const char* pszFirst,
                                 const char* pszSecond, const char* pszThird, const char* pszFourth, Body* pclBody);
    // The setting is only named by number; a new value has no argument of its own and must be in
    // the body, with `nValueGiven` saying that it is there.
    uint32_t dwConfigureServer(Session* pclSession, uint32_t dwSetting, int8_t nValueGiven, int8_t nFlag,
                               Body* pclBody);
    // Affects more than this session: the others that share the connection lose it as well.
    uint32_t dwStopServer(Session* pclSession, Body* pclBody);
    uint32_t dwActionClient(Session* pclSession, uint32_t dwAction, Body* pclBody);
    uint32_t dwGetInfoPerf(Session* pclSession, uint32_t dwFirst, uint32_t dwSecond, CKLBIN* pclFigures, Body* pclBody);
    uint32_t dwGetAuditInfo(Session* pclSession, uint32_t dwInformation, CSimpleBuffer* pclData, Body* pclBody);
    /// `dwDownload` is a handle::LogDownload.
    uint32_t dwGetAuditLog(Session* pclSession, uint32_t dwStart, uint32_t dwEnd, uint32_t dwDownload, Body* pclBody);
    uint32_t dwVPriority(Session* pclSession, int8_t nFirst, int8_t nSecond, uint32_t* pdwPriority, Body* pclBody);
    uint32_t dwVPriorityCLient(Session* pclSession, int8_t nPriority, Body* pclBody);
    // The size sent and the size asked back are independent, so each direction can be loaded
    // separately: with a small `pclData` and a large `dwSizeBack`, the weight lies on the reply.
    uint32_t dwPingPong(Session* pclSession, const CSimpleBuffer* pclData, uint32_t dwSizeBack,
                        uint32_t* pdwNetworkTime, Body* pclBody);

    // Backups, scheduled tasks and stored parameters

    uint32_t dwBackup(Session* pclSession, const char* pszSource, const char* pszDestination,
                      const char* pszDescription, int32_t nWithIndex, uint32_t dwOptions, Body* pclBody);
    // The backup calls grow step by step: this one adds the gauge, Ex2 two texts before the
    // options, and Ex3 a limit between options and gauge. `nLimit` and `dwOptions` are both
    // uint32_t, so their order matters.
    uint32_t dwBackupEx(Session* pclSession, const char* pszSource, const char* pszDestination,
                        const char* pszDescription, int32_t nWithIndex, uint32_t dwOptions, uint64_t qwGauge,
                        Body* pclBody);
    uint32_t dwBackupEx2(Session* pclSession, const char* pszSource, const char* pszDestination,
                         const char* pszDescription, int32_t nWithIndex, const char* pszBefore, const char* pszAfter,
                         uint32_t dwOptions, uint64_t qwGauge, Body* pclBody);
    uint32_t dwBackupEx3(Session* pclSession, const char* pszSource, const char* pszDestination,
                         const char* pszDescription, int32_t nWithIndex, const char* pszBefore, const char* pszAfter,
                         uint32_t dwOptions, uint32_t nLimit, uint64_t qwGauge, Body* pclBody);
    uint32_t dwBackupInfo(Session* pclSession, uint32_t dwBackup, char** ppszInformation, Body* pclBody);
    uint32_t dwCancelBackup(Session* pclSession, uint32_t dwBackup, Body* pclBody);
    uint32_t dwDeleteBackup(Session* pclSession, uint32_t dwBackup, int32_t nFlag, Body* pclBody);
    // The path comes before the backup number, and the number before the options. A swap of the
    // last two compiles, and would restore another backup.
    uint32_t dwRestoreBackup(Session* pclSession, const char* pszPath, uint32_t dwBackup, uint32_t dwOptions,
                             uint64_t qwGauge, Body* pclBody);
    uint32_t dwRestoreBackupEx(Session* pclSession, const char* pszPath, uint32_t dwBackup, uint32_t dwOptions,
                               const char* pszBefore, const char* pszAfter, uint64_t qwGauge, Body* pclBody);
    uint32_t dwAddTask(Session* pclSession, Body* pclBody);
    // The task is a signed `nTask` here and an unsigned `dwTask` in the calls below, so an
    // identifier needs a conversion between them. The new description of the task travels in the
    // body.
    uint32_t dwModifyTask(Session* pclSession, int32_t nTask, Body* pclBody);
    uint32_t dwDeleteTask(Session* pclSession, uint32_t dwTask, Body* pclBody);
    uint32_t dwVInfoTask(Session* pclSession, uint32_t dwTask, Body* pclBody);
    uint32_t dwTaskList(Session* pclSession, char** ppszList, Body* pclBody);
    // `dwState` is a reference, so the caller has to supply a variable, initialised before the
    // call, and cannot pass null as with a pointer.
    uint32_t dwActivateTask(Session* pclSession, uint32_t dwTask, uint32_t& dwState, int32_t nOption, Body* pclBody);
    uint32_t dwChargeParam(Session* pclSession, const char* pszName, Body* pclBody);
    uint32_t dwSauveParam(Session* pclSession, const char* pszName, Body* pclBody);
    uint32_t dwSupprimeParam(Session* pclSession, const char* pszName, Body* pclBody);
    uint32_t dwListeParam(Session* pclSession, char** ppszList, Body* pclBody);

    // Stored procedures and triggers

    uint32_t dwExecuteProc(Session* pclSession, uint32_t nContext, const char* pszProcedure, Body* pclBody);
    /// `dwContent` is a handle::Library.
    uint32_t dwAddRZL(Session* pclSession, uint32_t dwKind, uint64_t qwElement, const char* pszName,
                      const char* pszVersion, const char* pszAnalysisGUID, uint8_t byOption, uint32_t dwContent,
                      Body* pclBody);
    // Needs both the kind and the 64-bit element number to name what is deleted; do not narrow the
    // number.
    uint32_t dwDeleteRZL(Session* pclSession, uint32_t dwKind, uint64_t qwElement, const char* pszName, Body* pclBody);
    // Has no session. The answer is in `*pdwVerdict`, and the return value only tells whether the
    // question could be put, so test both.
    uint32_t dwCheckRZL(const char* pszText, uint32_t dwKind, uint64_t qwElement, const char* pszName,
                        const char* pszVersion, const char* pszAnalysisGUID, uint32_t* pdwVerdict, Body* pclBody);
    uint32_t dwStoredElementList(Session* pclSession, uint32_t dwKinds, char** ppszList, Body* pclBody);
    // The analysis is given as a binary GUID here and as text in dwAddRZL, so one has to be
    // converted before it can be used for the other.
    uint32_t dwAddTrigger(Session* pclSession, const char* pszTrigger, const char* pszProcedure, int32_t nBefore,
                          const GUID* pstAnalysis, uint32_t dwVersion, Body* pclBody);
    uint32_t dwDropTrigger(Session* pclSession, const char* pszTrigger, Body* pclBody);
    uint32_t dwActivateTrigger(Session* pclSession, const char* pszTrigger, int32_t nActive, Body* pclBody);
    // Takes no trigger name: whatever the check needs to know must be in the body.
    uint32_t dwCheckTrigger(Session* pclSession, Body* pclBody);
    uint32_t dwTriggerList(Session* pclSession, uint32_t dwOptions, char** ppszList, Body* pclBody);
    uint32_t dwAttacheDebogueur(Session* pclSession, const CSimpleBuffer* pclDebugger, Body* pclBody);

private:
    // These two classes reach the private members, so a change to a private field or method has to
    // be checked against them as well.
    friend class CRemoteCall;
    friend class CThreadInfo;

    // Declared here and defined elsewhere, so the link's internals can change without rebuilding
    // the code that includes this header.
    struct stLink;
    struct stIncoming;

    // Takes the same two texts as the factory and reports failure by exception, as its x prefix
    // and void result leave no other way; the factory must then release the half-built client.
    void __xInit(const char* pszAddress, const char* pszName);
    void __xInitClientName();
    void _xCheckVersion(const char* pszName);
    // Gets raw bytes with their length. The answer comes from the network, so no field may be read
    // before `dwLength` has been compared with its end.
    void __xReadVersionAnswer(const uint8_t* pbyBody, uint32_t dwLength);
    // When this gives false, `pstCoding` must not be used. The coding goes into the caller's own
    // structure, so it stays usable there if the session is detached meanwhile.
    bool __bFindSession(const CNAVXConnection* pclSession, stSessionCoding* pstCoding) const;
    // The copies of a context share their identifier, so more than one attached session can fit
    // the number. A copy is attached without a coding of its own and takes that of its source.
    bool __bFindSession(uint32_t dwSessionId, stSessionCoding* pstCoding) const;

    // The receive thread
    bool _bStart();
    // Static because a thread entry has no object; all that it knows comes through `pThread`,
    // which must stay valid until the thread has ended.
    static void CommCSThreadReception(void* pThread);
    void _Run();
    bool _bGetAndCheckHeader(stIncoming& stFrame);
    // Comes after _bGetAndCheckHeader has accepted the header: the frame structure that it filled
    // describes what is still to be read. Reading in another order would lose the place in the
    // stream, where nothing else marks the start of a frame.
    void _GetPacketAndCheckSum(stIncoming& stFrame, CBufferCom* pclBuffer);
    // A frame goes either here, for a call that is waiting, or to __xReceiveCall, for a call made
    // by the server. The receive thread must not wait on a remote call of its own, since it is the
    // thread that would have to deliver the reply.
    void __xReceiveReply(stIncoming& stFrame);
    void __xReceiveCall(stIncoming& stFrame);
    // As it is marked noreturn, callers have no return after it; letting it come back would be
    // undefined behaviour. `nSite` tells apart the places that raise the same error.
    [[noreturn]] void __xThrowInvalidFrame(uint32_t nSite) const;
    // For a failure whose error is already known; the pending calls must be released as well,
    // because they wait without limit.
    void _EndConnexionOnError(const CXError* pclError);
    void _InvalidPacket();

    // The calls of the server that workers are running; the destructor waits for them.
    void __BeginServerCall();
    // Must follow each __BeginServerCall exactly once, also when the work throws. A missing end
    // makes the destructor wait forever, and one too many lets it go on while a worker still uses
    // the client.
    void __EndServerCall();

    // The longest text is 15 characters of address, a colon and 5 digits of port, 21 in all, or 22
    // bytes with the terminator. AddressSize of 25 leaves 3 bytes over.
    char m_szAddress[AddressSize] = {};
    // The longest dotted address has 15 characters, which makes 16 bytes with its terminator, so
    // one byte is left.
    char m_szIP[17] = {};
    uint16_t m_wPort = 0;
    // Room for 32 characters and the terminator. It starts zeroed, so it reads as an empty text
    // until it is filled.
    char m_szServerGUID[33] = {};
    CTString m_sServerName;
    // Atomic because the receive thread can raise it while callers test it; a plain bool would be
    // a data race.
    std::atomic<bool> m_bBroken = false;
    std::atomic<bool> m_bEnding = false;
    std::atomic<bool> m_bInCacheManager = false;
    // Plain, like the address, the port and the version numbers, so these have to be written
    // before the client is shared and left alone afterwards.
    uint32_t m_dwConnectionId = 0;
    std::atomic<bool> m_bNamesInitialized = false;
    COptionalText m_sProjectName;
    COptionalText m_sComputerIP;
    COptionalText m_sComputerName;
    COptionalText m_sClientVersion;
    int16_t m_nServerMajor = 0;
    int16_t m_nServerMinor = 0;
    // Filled by the constructor from its argument. The getter reads it without a lock, so it must
    // not change once several threads use the client.
    stCapabilities m_stCapabilities;
    std::atomic<uint32_t> m_dwTrameMaxSize = DefaultTrameMaxSize;
    std::atomic<uint32_t> m_dwBlockMaxSize = DefaultBlockMaxSize;
    // An atomic pointer frees nothing by itself, so the client's own code has to delete the kept
    // error. Threads may hold the pointer from pclGetXError, so it must not be freed or replaced
    // before the client ends.
    std::atomic<CXError*> m_pclError = nullptr;  ///< owned
    // Declared last and therefore destroyed first, while the fields above still exist. Keep it at
    // the end if its teardown may still touch them.
    std::unique_ptr<stLink> m_pstLink;
};
