#pragma once
// The text interface: a mutable UTF-16 string that is also a byte stream over its storage.
// Its one implementation is s::str::strbuffer::StrBuffer; operations that hand out a new
// text give a pooled StrBuffer that the caller releases.
//
// Conventions of every operation:
// - Indexes and lengths count 16-bit code units; no surrogate or combining logic exists.
// - A `len`/`n` of -1 means "up to the terminating zero" of the argument.
// - Searches store the index found in *out (out may be null) and return true; when nothing
//   is found they return false and leave *out alone.
// - `from` of forward searches is the first index considered; backward searches consider
//   only indexes below `from`, and kEnd (0xFFFFFF) means the end of the text.
// - "NoCase" forms fold ASCII case ('A'..'Z' <-> 'a'..'z') for single units, and use the
//   platform's no-case comparison for runs of text.
// - Append, prepend and assign return the buffer itself so calls chain.
#include "core/base/IObject.h"
#include "core/io/IInputStream.h"
#include "core/io/IOutputStream.h"

#include <cstdint>

namespace s::col::_array {
class ArrayU08;
}
namespace s::digest {
class IDigester;
}
namespace s::system::codepage {
class CodePage;
}
namespace s::str::strarray {
class StrArray;
}
namespace s::str::strbuffer {
class StrBuffer;
class Iterator;
} // namespace s::str::strbuffer

namespace s::str {

class IStr : public base::IObject, public io::IInputStream, public io::IOutputStream {
  public:
    using StrBuffer = strbuffer::StrBuffer;
    using StrArray = strarray::StrArray;
    using ArrayU08 = col::_array::ArrayU08;
    using CodePage = system::codepage::CodePage;

    // Both stream views share one position, so through an IStr the positional
    // operations are the input view's (they are the same functions).
    using io::IInputStream::close;
    using io::IInputStream::getPosition;
    using io::IInputStream::isSeekable;
    using io::IInputStream::rewind;
    using io::IInputStream::seek;
    using io::IInputStream::seekFromEnd;
    using io::IInputStream::seekToEnd;
    using io::IInputStream::skip;
    using io::IInputStream::skipBack;

    // `from` of backward searches meaning "the end of the text".
    static constexpr uint32_t kEnd = 0xFFFFFF;
    // `end` of ranges meaning "to the end of the text".
    static constexpr uint32_t kToEnd = 0xFFFFFFFF;

    // --- storage ---
    // Writes a 0 after the text and returns its address; null for an empty text.
    virtual char16_t* terminate() const = 0;
    virtual uint32_t length() const = 0;
    // Sets the length only; callers stay within capacity().
    virtual void setLength(uint32_t n) = 0;
    // Units the storage holds, not counting the spare unit for a terminator.
    virtual uint32_t capacity() const = 0;
    virtual void reserveExact(uint32_t n) = 0;
    // One growth step: under 100 -> 100, then x3 up to ten million, x2 up to fifty
    // million, x1.5 up to a hundred million, x1.2 beyond.
    virtual void grow() = 0;
    // Growth steps until capacity() >= n, then one reallocation.
    virtual void reserve(uint32_t n) = 0;
    // Length and stream position 0; the storage is kept.
    virtual void clear() = 0;
    virtual void releaseStorage() = 0;
    // The storage (null before the first growth; not terminated).
    virtual char16_t* data() const = 0;
    // The text, zero-terminated; a static empty text when empty, never null.
    virtual const char16_t* cStr() const = 0;

    // --- case and units ---
    // Reverses the units in place; returns the number of swaps.
    virtual uint32_t reverse() = 0;
    // Locale-aware case mapping in place (language-neutral rules; the length is kept).
    virtual StrBuffer* toLowerCase() = 0;
    virtual StrBuffer* toUpperCase() = 0;
    // Lower case, then an ASCII first letter in upper case.
    virtual StrBuffer* capitalize() = 0;
    // Unit i (i < length()), as it is and with ASCII case mapped.
    virtual char16_t charAt(uint32_t i) const = 0;
    virtual char16_t charAtLower(uint32_t i) const = 0;
    virtual char16_t charAtUpper(uint32_t i) const = 0;

    // --- searches ---
    virtual bool indexOfChar(char16_t ch, uint32_t* out, uint32_t from = 0) const = 0;
    virtual bool indexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from = 0) const = 0;
    // First unit that is one of the n units of `set`.
    virtual bool indexOfAny(const char16_t* set, int32_t n, uint32_t* out, uint32_t from = 0) const = 0;
    virtual bool indexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out, uint32_t from = 0) const = 0;
    virtual bool lastIndexOfChar(char16_t ch, uint32_t* out, uint32_t from = kEnd) const = 0;
    virtual bool lastIndexOfCharNoCase(char16_t ch, uint32_t* out, uint32_t from = kEnd) const = 0;
    virtual bool lastIndexOfAny(const char16_t* set, int32_t n, uint32_t* out,
                                uint32_t from = kEnd) const = 0;
    virtual bool lastIndexOfAnyNoCase(const char16_t* set, int32_t n, uint32_t* out,
                                      uint32_t from = kEnd) const = 0;
    // First occurrence of the zero-terminated `text` at or after `from`.
    virtual bool indexOf(const char16_t* text, uint32_t* out, uint32_t from = 0) const = 0;
    // As indexOf, ignoring case; *out is set to 0 first.
    virtual bool indexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from = 0) const = 0;
    // Last occurrence that ends at or before min(from, length()).
    virtual bool lastIndexOf(const char16_t* text, uint32_t* out, uint32_t from = kEnd) const = 0;
    virtual bool lastIndexOfNoCase(const char16_t* text, uint32_t* out, uint32_t from = kEnd) const = 0;

    // --- comparisons of regions ---
    // The len units at index i equal those of text + j. With len -1 the whole of `text`
    // (from j) must match and the region must end exactly at the end of this text.
    virtual bool regionMatches(uint32_t i, const char16_t* text, uint32_t j = 0, int32_t len = -1) const = 0;
    virtual bool regionMatchesNoCase(uint32_t i, const char16_t* text, uint32_t j = 0,
                                     int32_t len = -1) const = 0;
    virtual bool endsWith(const char16_t* text, int32_t len = -1) const = 0;
    virtual bool endsWithNoCase(const char16_t* text, int32_t len = -1) const = 0;
    virtual bool startsWith(const char16_t* text, int32_t len = -1) const = 0;
    virtual bool startsWithNoCase(const char16_t* text, int32_t len = -1) const = 0;

    // --- trimming ---
    // The white-space set: space, line feed, ideographic space, tab, carriage return.
    virtual StrBuffer* trimRight() = 0;
    // As trimRight, but never below `min` units.
    virtual StrBuffer* trimRightKeep(uint32_t min) = 0;
    virtual StrBuffer* trimRightChars(const char16_t* set, int32_t n = -1) = 0;
    virtual StrBuffer* trimRightCharsKeep(const char16_t* set, uint32_t min, int32_t n = -1) = 0;
    virtual StrBuffer* trimLeft() = 0;
    virtual StrBuffer* trimLeftChars(const char16_t* set, int32_t n = -1) = 0;

    // Order of the text from index i against text + j: whole texts with len -1, else the
    // first len units. -1, 0 or 1; -1 when i lies beyond the text.
    virtual int32_t compareAt(uint32_t i, const char16_t* text, uint32_t j = 0, int32_t len = -1) const = 0;
    virtual int32_t compareAtNoCase(uint32_t i, const char16_t* text, uint32_t j = 0,
                                    int32_t len = -1) const = 0;

    // --- building ---
    virtual StrBuffer* prepend(const char16_t* units, int32_t n = -1) = 0;
    // Bytes widened by sign extension (0x80..0xFF become 0xFF80..0xFFFF): for ASCII text.
    virtual StrBuffer* appendNarrow(const char* bytes, int32_t n) = 0;
    virtual StrBuffer* appendChars(const char16_t* units, int32_t n) = 0;
    virtual StrBuffer* appendChar(char16_t ch) = 0;

    // Hexadecimal, lower case, fixed width per item, no separators.
    virtual StrBuffer* appendHex(const uint64_t* items, uint32_t count) = 0; // 16 digits each
    virtual StrBuffer* appendHex(const int64_t* items, uint32_t count) = 0;
    virtual StrBuffer* appendHex(const uint32_t* items, uint32_t count) = 0; // 8 digits each
    virtual StrBuffer* appendHex(const int32_t* items, uint32_t count) = 0;
    virtual StrBuffer* appendHex(const uint16_t* items, uint32_t count) = 0; // 4 digits each
    virtual StrBuffer* appendHex(const int16_t* items, uint32_t count) = 0;
    virtual StrBuffer* appendHex(const uint8_t* items, uint32_t count) = 0; // 2 digits each
    virtual StrBuffer* appendHex(const int8_t* items, uint32_t count) = 0;
    // The bit pattern of each float, 8 digits.
    virtual StrBuffer* appendHex(const float* items, uint32_t count) = 0;
    // Each 8-byte item as its two 32-bit words in memory order (low word first), 16 digits.
    virtual StrBuffer* appendHex(const double* items, uint32_t count) = 0;

    // Every non-overlapping occurrence, left to right; replaced text is not searched again.
    virtual StrBuffer* replace(const char16_t* what, const char16_t* with) = 0;
    virtual StrBuffer* replaceNoCase(const char16_t* what, const char16_t* with) = 0;

    // --- new texts (pooled; the caller releases them) ---
    virtual StrBuffer* clone() const = 0;
    // Keeps units [i, min(end, length())) in place.
    virtual StrBuffer* keepRange(uint32_t i, uint32_t end = kToEnd) = 0;
    virtual StrBuffer* substring(uint32_t i, uint32_t end = kToEnd) const = 0;
    // The text before the last match of the backward search; an empty text when none.
    virtual StrBuffer* beforeLastChar(char16_t ch, uint32_t from = kEnd) const = 0;
    virtual StrBuffer* beforeLastCharNoCase(char16_t ch, uint32_t from = kEnd) const = 0;
    virtual StrBuffer* beforeLastAny(const char16_t* set, int32_t n, uint32_t from = kEnd) const = 0;
    virtual StrBuffer* beforeLastAnyNoCase(const char16_t* set, int32_t n, uint32_t from = kEnd) const = 0;
    virtual StrBuffer* beforeLast(const char16_t* text, uint32_t from = kEnd) const = 0;
    virtual StrBuffer* beforeLastNoCase(const char16_t* text, uint32_t from = kEnd) const = 0;

    // Feeds the 2 x length() storage bytes to `digester` (a pooled MD5 when null), finishes
    // it and returns its result(out, size).
    virtual uint32_t digest(digest::IDigester* digester, void* out, uint32_t size) const = 0;

    // --- conversions to and from bytes ---
    // Into `bytes` (a new pooled array when null; emptied first unless `append`), followed by
    // one 0 byte that the plain forms count and the Raw forms do not. Returns the array.
    virtual ArrayU08* toUtf8(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    virtual ArrayU08* toUtf8Raw(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    // From UTF-8 bytes (byteLen -1: up to the zero byte); replaces the text unless `append`.
    virtual StrBuffer* fromUtf8(const char* text, bool append = false, int32_t byteLen = -1) = 0;
    virtual ArrayU08* toCodePage(const CodePage* codePage, ArrayU08* bytes = nullptr,
                                 bool append = false) const = 0;
    virtual ArrayU08* toCodePageRaw(const CodePage* codePage, ArrayU08* bytes = nullptr,
                                    bool append = false) const = 0;
    virtual StrBuffer* fromCodePage(const CodePage* codePage, const void* bytes, bool append = false,
                                    int32_t byteLen = -1) = 0;
    // The console's code page (see plat::text::oemCodePage).
    virtual ArrayU08* toOem(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    virtual ArrayU08* toOemRaw(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    virtual StrBuffer* fromOem(const char* text, bool append = false, int32_t byteLen = -1) = 0;

    // --- numbers ---
    // C-library decimal parse: leading white space and a sign accepted, stops at the first
    // non-digit, 0 when there is none; values beyond the type's range are clamped.
    virtual int32_t toInt() const = 0;
    virtual int64_t toInt64() const = 0;
    // C-library floating-point parse, rounded to single precision.
    virtual float toFloat() const = 0;
    // True when non-empty and every unit is 0-9, a-f or A-F.
    virtual bool isHex() const = 0;
    // The value of the hex digit at i; 0 for a unit that is not one.
    virtual uint32_t hexDigitAt(uint32_t i) const = 0;
    // Pairs of hex digits to bytes (a trailing odd digit is ignored). A pair with a unit
    // that is not a hex digit counts that unit as 0. Same array rules as toUtf8.
    virtual ArrayU08* hexToBytes(ArrayU08* bytes = nullptr, bool append = false) const = 0;
    // True when non-empty and all units are 0-9; the first may be '-' when more follow.
    virtual bool isInteger() const = 0;

    // --- splitting (pooled arrays; the caller releases them) ---
    // The non-empty pieces between occurrences of ch.
    virtual StrArray* split(char16_t ch) const = 0;
    // The distinct words (no case); with dropStopWord a final "the", "of" or "and" is left out.
    virtual StrArray* splitWords(bool dropStopWord) const = 0;

    virtual char16_t* charPtrAt(uint32_t i) const = 0;
    // A zero-terminated ASCII text.
    virtual StrBuffer* appendAscii(const char* text) = 0;

    // Decimal numbers ("%d"/"%u"/"%f" of the C library). Every integer type has its own
    // overload so calls are not ambiguous; the suffixed forms below name them outright.
    // Unsigned 64-bit values print signed, as the 64-bit format always did.
    virtual StrBuffer* append(int64_t v) = 0;
    virtual StrBuffer* append(uint64_t v) = 0;
    virtual StrBuffer* append(uint32_t v) = 0;
    virtual StrBuffer* append(uint16_t v) = 0;
    virtual StrBuffer* append(uint8_t v) = 0;
    virtual StrBuffer* append(int32_t v) = 0;
    virtual StrBuffer* append(int16_t v) = 0;
    virtual StrBuffer* append(int8_t v) = 0;
    virtual StrBuffer* append(float v) = 0;
    virtual StrBuffer* append(double v) = 0;
    virtual StrBuffer* append(const IStr* other) = 0;
    // A zero-terminated wide text.
    virtual StrBuffer* append(const char16_t* text) = 0;
    // Replace the text by the number, formatted as append does (thread-safe, through one
    // shared scratch buffer).
    virtual StrBuffer* assign(int64_t v) = 0;
    virtual StrBuffer* assign(uint64_t v) = 0;
    virtual StrBuffer* assign(uint32_t v) = 0;
    virtual StrBuffer* assign(uint16_t v) = 0;
    virtual StrBuffer* assign(uint8_t v) = 0;
    virtual StrBuffer* assign(int32_t v) = 0;
    virtual StrBuffer* assign(int16_t v) = 0;
    virtual StrBuffer* assign(int8_t v) = 0;
    virtual StrBuffer* assign(float v) = 0;
    virtual StrBuffer* assign(double v) = 0;
    virtual StrBuffer* assign(const IStr* other) = 0;
    virtual StrBuffer* assign(const char16_t* text) = 0;

    // --- iterators (pooled; the caller releases them) ---
    virtual strbuffer::Iterator* iterator() = 0;
    virtual strbuffer::Iterator* reverseIterator() = 0;
    // Cursor at unit i (-1: the end), index i - 1.
    virtual strbuffer::Iterator* iteratorAt(int32_t i) = 0;
    // Cursor at length() - i (-1: the start), index length() - i.
    virtual strbuffer::Iterator* reverseIteratorAt(int32_t i) = 0;

    // A single unit is text, not a number: append(u'x') appends "x". A narrow char is
    // refused so that append('x') cannot quietly print 120.
    StrBuffer* append(char16_t ch) { return appendChar(ch); }
    StrBuffer* append(char) = delete;
    StrBuffer* assign(char) = delete;
    // Named forms of the number overloads, for call sites where the argument's type is not
    // plainly one of them (long long, enums, bit fields).
    StrBuffer* appendI64(int64_t v) { return append(v); }
    StrBuffer* appendU64(uint64_t v) { return append(v); }
    StrBuffer* appendU32(uint32_t v) { return append(v); }
    StrBuffer* appendU16(uint16_t v) { return append(v); }
    StrBuffer* appendU8(uint8_t v) { return append(v); }
    StrBuffer* appendI32(int32_t v) { return append(v); }
    StrBuffer* appendI16(int16_t v) { return append(v); }
    StrBuffer* appendI8(int8_t v) { return append(v); }
    StrBuffer* appendF32(float v) { return append(v); }
    StrBuffer* appendF64(double v) { return append(v); }
    StrBuffer* assignI64(int64_t v) { return assign(v); }
    StrBuffer* assignU64(uint64_t v) { return assign(v); }
    StrBuffer* assignU32(uint32_t v) { return assign(v); }
    StrBuffer* assignU16(uint16_t v) { return assign(v); }
    StrBuffer* assignU8(uint8_t v) { return assign(v); }
    StrBuffer* assignI32(int32_t v) { return assign(v); }
    StrBuffer* assignI16(int16_t v) { return assign(v); }
    StrBuffer* assignI8(int8_t v) { return assign(v); }
    StrBuffer* assignF32(float v) { return assign(v); }
    StrBuffer* assignF64(double v) { return assign(v); }
};

} // namespace s::str
