#pragma once

#include <string>

#include "Encoding.h"
#include "base/XError.h"

namespace vm {

/// Reports a failure of the machine's own, given in UTF-8, to a caller that may have passed no error. Answers false.
inline bool bFail(CXError* pclError, const std::string& sMessage) {
    if (!pclError) return false;
    pclError->RAZ();
    pclError->SetErrorLevel(eERRORLEVEL::Fatal);
    pclError->AddUserMessageNoFormat(Utf8ToAnsi(sMessage).value_or(sMessage).c_str());
    return false;
}

}  // namespace vm
