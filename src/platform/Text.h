#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvel::text {

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// values above U+10FFFF).
bool isValidUTF8(std::string_view bytes) noexcept;

/// Removes white space and line breaks at both ends: U+0009–000D, U+0085 and the
/// Unicode categories Zs, Zl and Zp.
std::string trim(std::string_view text);
std::string_view trimView(std::string_view text) noexcept;

/// Full lower-case mapping of the root locale.
std::string lowercase(std::string_view text);
/// Full upper-case mapping of the root locale.
std::string uppercase(std::string_view text);
/// ASCII-only lower-casing (A–Z), other bytes untouched.
std::string asciiLowercase(std::string_view text);

/// Canonical composition (NFC).
std::string nfc(std::string_view text);
/// Whether two texts are canonically equivalent (equal after NFC).
bool canonicallyEqual(std::string_view a, std::string_view b);
/// Orders texts by the code points of their NFC forms. Returns <0, 0, >0.
int compareCanonical(std::string_view a, std::string_view b);

/// Diacritic folding without a locale: NFD, then every nonspacing mark (Mn) dropped.
std::string foldDiacritics(std::string_view text);

/// Number of Unicode scalar values (characters as the Kotlin and Swift sources count them
/// where a Part says characters is left to callers; this counts code points).
std::size_t codePointCount(std::string_view text) noexcept;

/// Whether `text` contains `part`, ignoring case (root-locale full case folding).
bool containsIgnoringCase(std::string_view text, std::string_view part);

bool startsWith(std::string_view text, std::string_view prefix) noexcept;
bool endsWith(std::string_view text, std::string_view suffix) noexcept;

}  // namespace karvel::text
