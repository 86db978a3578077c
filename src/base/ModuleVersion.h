#pragma once

/// The internal version of the engine. Its character `VersionVILanguage` is 'A' in an English build.
inline constexpr char zVersionVI[] = "VersionVI: 01F140030f";
inline constexpr int VersionVILanguage = 13;

/// Compares two version texts such as "14.00Icb": the major numbers as numbers, then what follows the point
/// as text (nothing, without a point). Positive when `pszA` is newer, negative when `pszB` is.
int nCompareVersionModule(const char* pszA, const char* pszB);
