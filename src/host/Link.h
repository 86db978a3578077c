#pragma once

#include <cstdint>

class IVXLinkDescription;

/// The enumerations of links.
class ILinkE {
public:
    enum class eRULE : int32_t { None = 0, Forbidden = 1, Cascade = 2, DefaultValue = 3 };
    /// How a link was made: as a copy tied to one of its two tables or kept by one item value, or not as a copy.
    enum class eCOPYTYPE : int32_t { Original = 0, Private = 1, Primary = 2, Foreign = 3 };
    enum class eSIDE : int32_t { Primary = 0, Foreign = 1, None = 2 };

    /// The maximum cardinality of a side that has none.
    static constexpr int32_t Unbounded = -1;
};

/// The compact face of a link, which the SQL library reads.
class ILink : public ILinkE {
public:
    virtual uint32_t dwRelease() = 0;
    virtual const char* pzGetTablePrimary() const = 0;
    virtual const char* pzGetItemPrimary() const = 0;
    virtual const char* pzGetItemForeign() const = 0;
    virtual int32_t nGetPrimaryMin() const = 0;
    virtual int32_t nGetPrimaryMax() const = 0;
    virtual int32_t nGetForeignMin() const = 0;
    virtual int32_t nGetForeignMax() const = 0;
    /// The other face of the same object, for the machine, which is handed this one. Adds no reference.
    virtual IVXLinkDescription* piGetLinkDescription() = 0;

protected:
    ~ILink() = default;
};
