#pragma once

#include "host/StdVersion.h"

class IKLObjetComposante;
class IObjetComposante;

/// The machine's factory of language objects.
class IGlobalFactory : public IStdVersion {
public:
    /// The machine's companion of an object that the engine made, with one reference; null when it needs none.
    virtual IKLObjetComposante* piNewKLObjetComposante(IObjetComposante* piObject) = 0;

protected:
    ~IGlobalFactory() = default;
};
