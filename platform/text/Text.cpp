/*
 * Implements the text services on ICU. Case mapping works in place, with a fallback that keeps the
 * length, and the no-case comparison lowers each unit on its own. Collation is picked by locale
 * and backed by an owned ICU collator. Code-page conversion uses ICU converters, opened per call
 * from a fixed number table. Two UTF-8 decoders share one loop. fromWide, toWide,
 * supportedCodePages and isSupportedCodePage each open a fresh converter through openConverter and
 * close it on return, so no converter state is shared between calls. fileNameFromUtf8 and
 * fileNameToUtf8 are a pair: the first turns each byte of an ill-formed part into U+DC80..U+DCFF
 * and the second turns those units back into the bytes.
 */
#include "platform/text/Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::text {

namespace {

// The u() casts below hand char16_t buffers to ICU as UChar, which relies on the two having the
// same size.
static_assert(sizeof(UChar) == sizeof(char16_t));

UChar* u(char16_t* p) {
    return reinterpret_cast<UChar*>(p);
}
const UChar* u(const char16_t* p) {
    return reinterpret_cast<const UChar*>(p);
}

// ICU's language-neutral rules are selected by the empty locale id.
const char* localeId(const char* locale) {
    return locale ? locale : "";
}

using FullMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Maps into a scratch buffer of exactly `length` units: up to 256 on the stack, larger on the
// heap. The full mapping is copied back only when it succeeded with the same length. A longer
// result fails for want of room and a shorter one gives a different count, so both fall through to
// the loop below.
void mapCase(char16_t* text, int32_t length, const char* locale, FullMapping full,
             UChar32 (*simple)(UChar32)) {
    if (!text || length <= 0) return;
    constexpr int32_t kStackUnits = 256;
    UChar stackBuffer[kStackUnits];
    std::unique_ptr<UChar[]> heapBuffer;
    UChar* mapped = stackBuffer;
    if (length > kStackUnits) {
        heapBuffer.reset(new UChar[length]);
        mapped = heapBuffer.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t mappedLength = full(mapped, length, u(text), length, localeId(locale), &status);
    if (U_SUCCESS(status) && mappedLength == length) {
        std::memcpy(text, mapped, sizeof(UChar) * length);
        return;
    }
    // The full mapping changes the length: map unit by unit so the text keeps its size.
    for (int32_t i = 0; i < length; ++i) {
        char16_t unit = text[i];
        // Surrogates are skipped, so a letter outside the BMP keeps its case in this fallback.
        if (U16_IS_SURROGATE(unit)) continue;
        // A simple mapping that leaves the BMP is dropped and the unit stays. Example: toUpper of
        // "ß" fully maps to "SS", two units for one, so it lands here, where u_toupper gives ß
        // back unchanged.
        UChar32 m = simple(unit);
        if (m <= 0xFFFF) text[i] = static_cast<char16_t>(m);
    }
}

// Code-page numbers and the ICU converter that serves each.
struct CodePageEntry {
    int32_t number;
    const char* converter;
};

// Searched in order by converterName, and a number missing here is unsupported. Entries whose
// converter the ICU build cannot open are dropped by supportedCodePages and refused by the
// conversions.
constexpr CodePageEntry kCodePages[] = {
    {437, "ibm-437"},       {850, "ibm-850"},       {852, "ibm-852"},       {855, "ibm-855"},
    {857, "ibm-857"},       {866, "ibm-866"},       {874, "windows-874"},   {932, "windows-932"},
    {936, "windows-936"},   {949, "windows-949"},   {950, "windows-950"},   {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},     {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
    {1257, "windows-1257"}, {1258, "windows-1258"}, {20127, "US-ASCII"},    {20866, "KOI8-R"},
    {20932, "EUC-JP"},      {20936, "GB2312"},      {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},  {28597, "ISO-8859-7"},
    {28599, "ISO-8859-9"},  {28605, "ISO-8859-15"}, {50220, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {50227, "ISO-2022-CN"}, {50229, "Big5-HKSCS"},  {51949, "EUC-KR"},      {52936, "HZ-GB-2312"},
    {54936, "GB18030"},     {65001, "UTF-8"},
};

const char* converterName(int32_t codePage) {
    for (const auto& entry : kCodePages)
        if (entry.number == codePage) return entry.converter;
    return nullptr;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null for an unknown number or when ICU cannot open the converter. The caller owns the result,
// which closes itself.
Converter openConverter(int32_t codePage) {
    const char* name = converterName(codePage);
    if (!name) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(name, &status);
    if (U_FAILURE(status)) {
        if (c) ucnv_close(c);
        return nullptr;
    }
    // Units a code page cannot hold become '?', as the platform's other conversions do.
    // Converters that cannot take a one-byte substitute keep their own.
    UErrorCode ignored = U_ZERO_ERROR;
    // The status is ignored, so a converter that refuses the one-byte '?' still opens with its
    // default substitute.
    ucnv_setSubstChars(c, "?", 1, &ignored);
    return Converter(c);
}

} // namespace

void toLower(char16_t* text, int32_t length, const char* locale) {
    mapCase(text, length, locale, u_strToLower, u_tolower);
}

void toUpper(char16_t* text, int32_t length, const char* locale) {
    mapCase(text, length, locale, u_strToUpper, u_toupper);
}

// ASCII is folded by arithmetic without calling ICU. A mapping outside the BMP cannot fit in one
// unit, so the unit stays.
char16_t lowerUnit(char16_t unit) {
    if (unit < 0x80) return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit + 32) : unit;
    if (U16_IS_SURROGATE(unit)) return unit;
    UChar32 m = u_tolower(unit);
    return m <= 0xFFFF ? static_cast<char16_t>(m) : unit;
}

int32_t compareNoCase(const char16_t* a, const char16_t* b) {
    // UINT32_MAX as the count leaves only the terminator to end the loop.
    return compareNoCaseN(a, b, UINT32_MAX);
}

// The loop ends with 0 only when both lowered units are 0. A shorter text sorts first because its
// 0 is below any other unit. Example: "ABC" and "abd" match at 0 and 1, then 'c' < 'd' gives -1.
// Surrogates compare by raw value, so order outside the BMP follows the code units.
int32_t compareNoCaseN(const char16_t* a, const char16_t* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        char16_t x = lowerUnit(a[i]);
        char16_t y = lowerUnit(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

// Empty strings count as unset. Example: LC_ALL "", LC_COLLATE null and LANG "sv_SE.UTF-8" pick
// LANG and give "sv_SE", while "C.UTF-8" is cut to "C" and gives "". Without '.' or '@',
// find_first_of returns npos and the min keeps the whole id.
std::string collationLocale(const char* lcAll, const char* lcCollate, const char* lang) {
    const char* chosen = nullptr;
    for (const char* v : {lcAll, lcCollate, lang})
        if (v && v[0]) {
            chosen = v;
            break;
        }
    std::string id = chosen ? chosen : "";
    id.resize(std::min(id.find_first_of(".@"), id.size()));
    return id == "C" || id == "POSIX" ? std::string() : id;
}

std::string userCollationLocale() {
    return collationLocale(std::getenv("LC_ALL"), std::getenv("LC_COLLATE"), std::getenv("LANG"));
}

struct Collation::Rules {
    std::unique_ptr<icu::Collator> collator;
};

// Only a failing status drops the collator. A warning, such as ICU falling back to a parent locale
// or the root rules, keeps it.
Collation::Collation(const std::string& locale) : rules_(std::make_unique<Rules>()) {
    UErrorCode status = U_ZERO_ERROR;
    rules_->collator.reset(icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status)) rules_->collator.reset();
}

Collation::~Collation() = default;
// A moved-from Collation has no rules_, so isOpen is false and compare uses code-unit order.
Collation::Collation(Collation&&) noexcept = default;
Collation& Collation::operator=(Collation&&) noexcept = default;

bool Collation::isOpen() const {
    return rules_ && rules_->collator;
}

int32_t Collation::compare(std::u16string_view a, std::u16string_view b) const {
    // Code-unit order, reduced to -1, 0 or 1. The same order is used below when ICU reports a
    // failure during the compare.
    if (!isOpen()) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = rules_->collator->compare(u(a.data()), int32_t(a.size()), u(b.data()),
                                                   int32_t(b.size()), status);
    if (U_FAILURE(status)) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    return r == UCOL_LESS ? -1 : r == UCOL_EQUAL ? 0 : 1;
}

// Each table entry is tried by opening its converter, so the list reflects the ICU build at run
// time. Sorting keeps the ascending order whatever order the table has.
std::vector<int32_t> supportedCodePages() {
    std::vector<int32_t> numbers;
    for (const auto& entry : kCodePages)
        if (openConverter(entry.number)) numbers.push_back(entry.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool isSupportedCodePage(int32_t codePage) {
    return openConverter(codePage) != nullptr;
}

int32_t oemCodePage() {
    return kCodePageUtf8;
}

int32_t ansiCodePage() {
    return kCodePageUtf8;
}

// The arguments are checked before a converter is opened, so an empty source gives 0 even for an
// unknown code page. U_BUFFER_OVERFLOW_ERROR is not treated as a failure: ICU still returns the
// full length needed, which lets a caller pass capacity 0 to size the buffer first.
int32_t fromWide(int32_t codePage, const char16_t* src, int32_t srcLength, char* dst, int32_t dstCapacity) {
    if (srcLength < 0 || dstCapacity < 0 || (dstCapacity > 0 && !dst)) return -1;
    if (srcLength == 0) return 0;
    Converter c = openConverter(codePage);
    if (!c) return -1;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = ucnv_fromUChars(c.get(), dst, dstCapacity, u(src), srcLength, &status);
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return -1;
    return needed;
}

// Same order of checks and the same size query as fromWide, counted in UTF-16 units.
int32_t toWide(int32_t codePage, const char* src, int32_t srcLength, char16_t* dst, int32_t dstCapacity) {
    if (srcLength < 0 || dstCapacity < 0 || (dstCapacity > 0 && !dst)) return -1;
    if (srcLength == 0) return 0;
    Converter c = openConverter(codePage);
    if (!c) return -1;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = ucnv_toUChars(c.get(), u(dst), dstCapacity, src, srcLength, &status);
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return -1;
    return needed;
}

void toUtf8(const char16_t* text, std::size_t length, std::string& out) {
    out.clear();
    // Null, empty or overlong input leaves `out` empty. The bound keeps length * 3 within ICU's
    // 32-bit count.
    if (length == 0 || !text || length > static_cast<std::size_t>(INT32_MAX / 3)) return;
    // One UTF-16 unit never takes more than three bytes (a pair takes four for two units).
    out.resize(length * 3);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Lone surrogates become U+FFFD, which takes three bytes, so the bound still holds. Example:
    // 10 units reserve 30 bytes, and ASCII text is then trimmed to 10.
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, u(text),
                       static_cast<int32_t>(length), 0xFFFD, nullptr, &status);
    // A failure leaves `out` empty rather than partly written.
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
}

std::string toUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    toUtf8(text, length, out);
    return out;
}

namespace {

// Added to a byte 0x80..0xFF, it gives U+DC80..U+DCFF, trail surrogates that well-formed UTF-8
// never decodes to.
constexpr char16_t kEscapedByteBase = 0xDC00; // + a byte 0x80..0xFF

// Decodes with ICU's well-formedness rules; `bad` receives each maximal ill-formed part.
template <class Bad> std::u16string decodeUtf8(const char* bytes, std::size_t length, Bad bad) {
    std::u16string out;
    if (!bytes || length == 0) return out;
    // One unit per byte is enough. A character of 1 to 4 bytes gives 1 or 2 units, and in both
    // modes an ill-formed part gives at most one unit per byte.
    out.reserve(length);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes);
    // ICU counts in 32 bits: longer input is taken in pieces that end between characters.
    std::size_t at = 0;
    while (at < length) {
        // Pieces are capped at INT32_MAX bytes, so for any shorter input the outer loop runs once.
        int32_t piece = static_cast<int32_t>(std::min<std::size_t>(length - at, INT32_MAX));
        // Backs the cut over up to three continuation bytes. The next piece then starts on a lead
        // or ASCII byte, and no character is split between pieces.
        for (int back = 0; at + piece < length && back < 3 && (s[at + piece] & 0xC0) == 0x80; ++back)
            --piece;
        int32_t i = 0;
        while (i < piece) {
            const int32_t start = i;
            UChar32 c = 0;
            // Advances i past one character, or past one maximal ill-formed part with c negative.
            // An incomplete sequence at the end of the input counts as ill-formed.
            U8_NEXT(s + at, i, piece, c);
            if (c < 0) {
                bad(out, s + at + start, static_cast<std::size_t>(i - start));
            } else if (c <= 0xFFFF) {
                out.push_back(static_cast<char16_t>(c));
            } else {
                // Characters above U+FFFF become a surrogate pair, lead first.
                out.push_back(U16_LEAD(c));
                out.push_back(U16_TRAIL(c));
            }
        }
        at += static_cast<std::size_t>(piece);
    }
    return out;
}

} // namespace

// One U+FFFD for each ill-formed part, whatever its byte count.
std::u16string fromUtf8(const char* bytes, std::size_t length) {
    return decodeUtf8(bytes, length,
                      [](std::u16string& out, const uint8_t*, std::size_t) { out.push_back(0xFFFD); });
}

// Example: the bytes 'a', 0xE9, 'b' give u'a', U+DCE9, u'b'. 0xE9 starts a three-byte form, but
// 'b' is no continuation byte, so 0xE9 alone is the ill-formed part.
std::u16string fileNameFromUtf8(const char* bytes, std::size_t length) {
    return decodeUtf8(bytes, length, [](std::u16string& out, const uint8_t* part, std::size_t n) {
        // Ill-formed parts are made of bytes 0x80..0xFF only: an ASCII byte always ends them.
        for (std::size_t k = 0; k < n; ++k)
            out.push_back(static_cast<char16_t>(kEscapedByteBase + part[k]));
    });
}

std::string fileNameToUtf8(const char16_t* text, std::size_t length) {
    std::string out;
    if (!text || length == 0) return out;
    // Three bytes per unit are enough: a pair takes four bytes for its two units, and an escaped
    // unit takes one byte.
    out.reserve(length * 3);
    std::size_t i = 0;
    while (i < length) {
        UChar32 c = text[i++];
        // Pairs are joined first. fileNameFromUtf8 writes a lead unit only as part of a pair, so
        // an escaped unit in its output never follows a lone lead and is never taken as a trail
        // here.
        if (U16_IS_LEAD(c) && i < length && U16_IS_TRAIL(text[i])) {
            c = U16_GET_SUPPLEMENTARY(c, text[i]);
            ++i;
        } else if (c >= kEscapedByteBase + 0x80 && c <= kEscapedByteBase + 0xFF) {
            // The escaped unit becomes its raw byte again; for example, U+DCE9 gives 0xE9.
            out.push_back(static_cast<char>(c - kEscapedByteBase));
            continue;
        } else if (U16_IS_SURROGATE(c)) {
            // Any other lone surrogate, including U+DC00..U+DC7F, is written as U+FFFD.
            c = 0xFFFD;
        }
        uint8_t encoded[U8_MAX_LENGTH];
        int32_t n = 0;
        // By this point c is a valid scalar value, which the unchecked append needs.
        U8_APPEND_UNSAFE(encoded, n, c);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace plat::text
