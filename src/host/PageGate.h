// The page library of web applications.
#pragma once

#include <cstdint>

class CAny;
class CXError;
class ILibShop;

class IWebCommun {
public:
    virtual void Release() = 0;

protected:
    ~IWebCommun() = default;
};

/// What a control of a page has that a control of a window lacks.
class IObjetWeb {
public:
    virtual void Release() = 0;
    /// With a reference for the caller, or null.
    virtual IWebCommun* piGetWebCommun() = 0;

protected:
    ~IObjetWeb() = default;
};

class IObjetPage {
public:
    virtual bool bPCodeAvailable(int32_t nProcessKind) = 0;

protected:
    ~IObjetPage() = default;
};

/// An object of the program that holds code: a window, a page or one of their controls.
class IObjetAPCode {
public:
    /// Null unless the object belongs to a page. No reference is added.
    virtual IObjetPage* piGetObjetPage() = 0;
    /// With a reference for the caller, or null.
    virtual IObjetWeb* piGetObjetWeb() = 0;

protected:
    ~IObjetAPCode() = default;
};

class IPageGate {
public:
    virtual void Term() = 0;
    /// Whether the library works with this version of the calling module.
    virtual bool bAccepts(const char* pszModule, const char* pszVersion) = 0;
    virtual const char* pszGetVersion() = 0;
    /// The oldest version of that module that the library accepts.
    virtual const char* pszGetRequiredVersion(const char* pszModule) = 0;
    virtual void SetLibShop(ILibShop* piLibShop) = 0;
    /// Null for an unknown identifier; the object goes back through ReleaseObjetPage.
    virtual IObjetPage* piGetObjetPage(uint32_t dwObjectId) = 0;
    virtual void ReleaseObjetPage(IObjetPage* piObject) = 0;
    virtual bool bGetPropMultiObj(IObjetPage* piObject, int32_t nProperty, CAny* pclValue, CXError* pclError) = 0;

protected:
    ~IPageGate() = default;
};
