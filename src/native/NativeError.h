#pragma once

class CNAVXConnectionDescription;
class INAError;

/// Turns what a native driver reports into an error of the engine.
class CNativeError {
public:
    /// The driver's error may be null.
    [[noreturn]] static void xThrowNativeError(INAError* piError, CNAVXConnectionDescription* pclDescription);
};
