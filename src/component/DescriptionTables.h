// The tables that the machine reads through InfoComposante. They are derived from those in tables/.
#pragma once

#include <span>

#include "host/ComponentTables.h"

extern const std::span<const STCommand> gstTabFonction;
extern const std::span<const STConstant> gstTabConstante;
extern const std::span<const STProperty> gstTabPropriete;
/// One row for each row of gstTabPropriete.
extern const std::span<const STPropertyAccess> gnTabPropAccess;
extern const std::span<const STVariable> gstTabVariable;
extern const std::span<const STClass* const> gpstTabClasse;
/// In the order in which type words number the classes, which is not that of gpstTabClasse.
extern const std::span<const char* const> gstTabTypeRef;
