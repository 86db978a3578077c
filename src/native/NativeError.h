#pragma once

#include <cstdint>

class CNAVXConnectionDescription;
class CTString;
class CXError;
class INAError;

/// Turns what a native driver reports into an error of the engine, which names the kind of access.
class CNativeError {
public:
    /// The kind of access of a description, for messages; empty for none.
    static void gGetAccessName(const CNAVXConnectionDescription* pclDescription, CTString* pclName);
    /// The driver's error may be null: the error then says that the driver gave no reason.
    [[noreturn]] static void xThrowNativeError(INAError* piError, CNAVXConnectionDescription* pclDescription);
    /// Names the table, and then the item, that an error concerns. Nothing without a table.
    static void SetInfoNames(CXError* pclError, const char* pszTable, const char* pszItem);
    /// err::NativeInternalError, at the site `nFile` x 1000 + `nSite`, naming the table.
    [[noreturn]] static void _xThrowFatalError(const CNAVXConnectionDescription* pclDescription, const char* pszName,
                                               uint32_t nFile, uint32_t nSite);
};
