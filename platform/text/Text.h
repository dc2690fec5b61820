#pragma once
// Text services of the platform, backed by ICU: case mapping and no-case comparison of
// UTF-16 text, and conversion between UTF-16 and the code pages the platform can convert.
// Code pages are named by their numbers (65001 UTF-8, 1200 UTF-16, 1252 Western, ...).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::text {

constexpr int32_t kCodePageUtf8 = 65001;
constexpr int32_t kCodePageUtf16 = 1200;
constexpr int32_t kCodePageUtf16Be = 1201;

// Case mapping of `length` units in place. `locale` is an ICU locale id ("tr", "de_DE");
// null means language-neutral rules, so the result does not depend on the user's
// environment. The text keeps its length: where a full mapping would change the number
// of units (U+0130 lower-cases to two), every unit is mapped on its own instead.
void toLower(char16_t* text, int32_t length, const char* locale = nullptr);
void toUpper(char16_t* text, int32_t length, const char* locale = nullptr);

// Simple lower case of one unit (surrogates are left alone).
char16_t lowerUnit(char16_t unit);

// No-case order of two texts: each unit is lower-cased on its own, then the units are
// compared by value. The zero-terminated form stops at the end of either text; the
// counted form compares at most n units and also stops at a terminator. -1, 0 or 1.
int32_t compareNoCase(const char16_t* a, const char16_t* b);
int32_t compareNoCaseN(const char16_t* a, const char16_t* b, uint32_t n);

// --- Collation: the order people sort words in -------------------------------------------

// The locale whose collation the user's sorting follows: the first set of LC_ALL, LC_COLLATE
// and LANG, without its code set and modifier ("de_DE.UTF-8@euro" -> "de_DE"); "" (ICU's
// root order, which already sorts accented letters beside their base letters) for none, "C"
// and "POSIX".
std::string collationLocale(const char* lcAll, const char* lcCollate, const char* lang);
// The same from the environment of the process.
std::string userCollationLocale();

// ICU's collator for one locale: letters first, then accents, then case, so "apple" comes
// before "Äpfel" and "Banana" in German, and Swedish puts "Ä" after "Z". One collator is not
// for two threads at once.
class Collation {
  public:
    explicit Collation(const std::string& locale);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;
    Collation(Collation&&) noexcept;
    Collation& operator=(Collation&&) noexcept;

    // -1, 0 or 1. Where the locale's rules could not be opened, the order of the code units.
    int32_t compare(std::u16string_view a, std::u16string_view b) const;
    // False when ICU had no collator to give.
    bool isOpen() const;

  private:
    struct Rules;
    std::unique_ptr<Rules> rules_;
};

// The code pages this platform converts, in ascending order.
// UTF-8, UTF-16 and UTF-16BE are always among them.
std::vector<int32_t> supportedCodePages();
bool isSupportedCodePage(int32_t codePage);

// The code page of console text (OEM) and of narrow text of the platform's own
// interfaces (ANSI). Linux consoles, file names and libraries speak UTF-8, so both are 65001.
int32_t oemCodePage();
int32_t ansiCodePage();

// UTF-16 -> bytes of `codePage`. Writes at most dstCapacity bytes to dst (dst may be null
// when dstCapacity is 0) and returns the number of bytes the whole conversion needs, so a
// result above dstCapacity means the output was cut short. No terminator is counted.
// Units the code page cannot hold become its substitution character. -1 for an unknown
// code page or a negative length.
int32_t fromWide(int32_t codePage, const char16_t* src, int32_t srcLength, char* dst, int32_t dstCapacity);

// Bytes of `codePage` -> UTF-16, the same contract in units. Malformed input becomes U+FFFD.
int32_t toWide(int32_t codePage, const char* src, int32_t srcLength, char16_t* dst, int32_t dstCapacity);

// --- UTF-8: the one converter of the program, in two modes --------------------------------
//
// Strict, for text from settings, files, X11 and the terminal: a byte sequence that is not
// well-formed UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate, a
// value past U+10FFFF) becomes one U+FFFD for each of its maximal ill-formed parts.
//
// File names, for names from arguments, directory listings and drops: names on Linux are bytes,
// and a name that is not UTF-8 (common in old archives) must still open. Each byte of an
// ill-formed sequence becomes the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), and
// fileNameToUtf8() makes the very bytes again where the name goes to a file-system call. On
// the way to a terminal or a window (strict toUtf8) each such unit shows as U+FFFD.

// UTF-8 -> UTF-16, strict.
std::u16string fromUtf8(const char* bytes, std::size_t length);
// UTF-8 -> UTF-16, file-name mode: lossless for any bytes.
std::u16string fileNameFromUtf8(const char* bytes, std::size_t length);
// UTF-16 -> UTF-8, strict, for text handed to the system (library paths, database keys,
// Pango, the terminal). A surrogate pair becomes one four-byte sequence; a lone surrogate
// becomes U+FFFD.
std::string toUtf8(const char16_t* text, std::size_t length);
// The same into `out`, reusing its storage (for paths that convert often, like drawing text).
void toUtf8(const char16_t* text, std::size_t length, std::string& out);
// UTF-16 -> the bytes of a name for a file-system call: as toUtf8, except that the lone
// surrogates U+DC80..U+DCFF become the bytes 0x80..0xFF again.
std::string fileNameToUtf8(const char16_t* text, std::size_t length);

} // namespace plat::text
