// Options among the arguments of main, matched without regard to case. The program's name is never one.
#pragma once

class CTString;

bool bSetOnCmdLine(int argc, const char* const* argv, const char* pszOption);
/// The argument that follows the option's first occurrence; false when there is none.
bool bGetCmdLineValue(int argc, const char* const* argv, const char* pszOption, CTString* pclValue);
