// The engine, driven through its class interface as a program without the machine drives it.
#pragma once

#include <memory>

#include "Work.h"
#include "storage/Options.h"

class IVXContextExtended;
class CVXContext;

/// The engine's files in one mode. Every subject of this kind shares the process's one context.
class CVardexSubject : public ISubject {
public:
    explicit CVardexSubject(_eVMODE eMode);
    ~CVardexSubject() override;

    const char* pszName() const override;
    void Create(const std::string& sFolder, uint32_t nRound) override;
    void Add(const stWork& stW) override;
    void Seek(const stWork& stW) override;
    void Browse(const stWork& stW) override;
    void Reindex(const stWork& stW) override;
    void ModifyDelete(const stWork& stW) override;
    void Close() override;

    /// Loads the library and makes the context; false, with a message on the error output, when it cannot.
    static bool bStart();
    static void Stop();

private:
    void CheckCommand(bool bDone, const char* pszCommand) const;
    /// For the commands whose false result may only mean that no record was read.
    void CheckNoError(const char* pszCommand) const;
    void CheckRecord(const stWork& stW, int32_t nKey, const char* pszCommand) const;

    _eVMODE m_eMode;
    std::string m_sFile;
};
