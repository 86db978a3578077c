#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/RZUnknown.h"
#include "base/TString.h"
#include "host/VXTransaction.h"
#include "storage/HashTrigger.h"

/// A procedure of the program that runs before or after one record command on one data file.
class CTrigger : public CTriggerE, public CRZUnknown {
public:
    struct stFunction {
        uint32_t nId;
        const char* pszFrenchName;
        const char* pszEnglishName;
    };
    /// The commands that can be watched.
    static constexpr std::array<stFunction, 5> sTabVXFunction{{
        {vxfunction::Modify, "VModifie", "VModify"},
        {vxfunction::Add, "VAjoute", "VAdd"},
        {vxfunction::Delete, "VSupprime", "VDelete"},
        {vxfunction::Write, "VEcrit", "VWrite"},
        {vxfunction::Cross, "VRaye", "VCross"},
    }};

    CTrigger() = default;
    CTrigger(uint32_t nFunction, ePOSITION ePosition, IProcedure* piProcedure, const char* pszName);
    explicit CTrigger(const CTrigger* pclSource) : CTrigger(*pclSource) {}

    void Activate() { m_bActive = true; }
    void DeActivate() { m_bActive = false; }
    bool bActive() const { return m_bActive; }
    uint32_t nGetFunctionId() const { return m_dwKey >> 16; }
    ePOSITION eGetPosition() const { return static_cast<ePOSITION>(m_dwKey & 0xFFFF); }
    const uint32_t* pGetKey() const { return &m_dwKey; }
    IProcedure* pGetKLMethod() const { return m_piProcedure; }
    const char* pszGetKLMethod() const { return m_sProcedureName.pszGet(); }
    bool bEqual(const CTrigger* pclOther) const { return m_dwKey == pclOther->m_dwKey; }

    /// By either name, whatever its case. Throws for a command that cannot be watched.
    static uint32_t sxnGetTriggerFunctionID(const char* pszCommand);
    /// In the engine's language; null for an unknown number.
    static const char* spszGetTriggerFunctionNameByID(uint32_t nFunction);

    void vxCopyContext(CContext* pclContext, CTrigger* pclSource, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                       uint32_t dwOptions);
    /// A new trigger, without reference.
    CTrigger* vxpclCopyContext(CContext* pclContext, CHashTableBounce* pclMap, ICopyContextInfo* piInfo,
                               uint32_t dwOptions);

private:
    uint32_t m_dwKey = 0;  ///< The command in the high half, the position in the low one.
    bool m_bActive = true;
    IProcedure* m_piProcedure = nullptr;
    CTString m_sProcedureName;
};

/// The triggers of one data file in one context. Naming a trigger that does not exist does nothing.
class CTriggerList {
public:
    /// The name is not copied: its owner keeps it alive.
    explicit CTriggerList(const char* pszTableName = "");
    ~CTriggerList();

    void SetTableName(const char* pszTableName) { m_pszTableName = pszTableName; }

    /// Replaces the trigger of that command and position. Throws when the program has no such procedure.
    void xAddTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition, const char* pszProcedure,
                     CContext* pclContext);
    void xDeleteTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition);
    void xActivateTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition);
    void xDeActivateTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition);

    /// True when an active trigger ran. Throws the failure of its procedure, which may run commands of its own.
    bool xbExecuteTrigger(CContext* pclContext, uint32_t nFunction, CTriggerE::ePOSITION ePosition);
    /// Appends one line for each trigger.
    void xVListeTrigger(CTString* pclText) const;

    void xCopy(const CTriggerList* pclSource);
    void vxCopyContext(CContext* pclContext, CTriggerList* pclSource, CHashTableBounce* pclMap,
                       ICopyContextInfo* piInfo, uint32_t dwOptions);
    /// Null: a list is only ever copied into an existing one.
    CTriggerList* vxpclCopyContext(CContext*, CHashTableBounce*, ICopyContextInfo*, uint32_t) { return nullptr; }

private:
    CTrigger* _xpclGetTrigger(uint32_t nFunction, CTriggerE::ePOSITION ePosition) const;

    const char* m_pszTableName;
    std::unique_ptr<CHashTrigger> m_pclTriggers;  ///< Null until the first trigger is added.
};
