#pragma once

#include <cstdint>

/// An evaluated full-text search, as the SQL library sees it.
class IOpFullTextVX {
public:
    virtual void AddRef() = 0;
    virtual uint32_t dwRelease() = 0;
    /// Given to a browse in place of an item's name, it walks the results.
    virtual const char* pszGetName() const = 0;
    virtual bool bContains(int64_t llRecord) const = 0;

protected:
    ~IOpFullTextVX() = default;
};
