// The machine's zip archives.
#pragma once

#include <cstdint>

/// What the registry gives under the name "KLangZip", with one reference for the caller: one archive, opened for
/// reading, whose entries are written out as files. An operation answers 0, or an error code whose text
/// pszGetErrorText gives.
class IKLangZip {
public:
    static constexpr const char* pszServiceName = "KLangZip";

    virtual uint32_t dwAddRef() = 0;
    virtual uint32_t dwRelease() = 0;

    /// Opens the archive file and finds the entry of that name in it; closes the one open before.
    virtual int32_t nOpen(const char* pszArchive, const char* pszEntry) = 0;
    /// The name of the file that the entry becomes. Only its last part counts: an entry is never written outside
    /// the directory given to nExtract. The entry's own name in the archive is never used as a path.
    virtual int32_t nSetExtractedName(const char* pszEntry, const char* pszFileName) = 0;
    /// Writes the entry into the directory under its extracted name, replacing a file of that name at once.
    virtual int32_t nExtract(const char* pszEntry, const char* pszDirectory) = 0;
    virtual void Close() = 0;
    /// Stays valid until the next call of the object.
    virtual const char* pszGetErrorText(int32_t nCode) = 0;

protected:
    ~IKLangZip() = default;
};
