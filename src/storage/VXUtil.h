#pragma once

/// The engine's utility object, which holds no state.
class CVXUtil final {};

/// Set from bInitLibrary to TermLibrary.
inline CVXUtil* gpclVXUtil = nullptr;
