#pragma once

#include "storage/VXManager.h"
#include "support/BoundMachine.h"

/// An engine manager of a test's own, on the values of the built machine. It is the process's one from its start to
/// its end, when it ends whatever is left of its contexts.
class CTestEngine : public CVXManager {
public:
    CTestEngine() {
        BindMachine();
        gpclVXManager = this;
        bInit();
    }
    ~CTestEngine() override {
        Term();
        gpclVXManager = nullptr;
    }
    CTestEngine(const CTestEngine&) = delete;
    CTestEngine& operator=(const CTestEngine&) = delete;
};
