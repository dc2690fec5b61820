/*
 * Converts between the UTF-16 text and byte arrays in other encodings, and reads numbers and hex
 * digits from the text. encode and decode do all the conversion work. UTF-16 code pages are copied
 * or byte-swapped directly. Others go through the platform's fromWide and toWide, with a second
 * call when the first reports that more room is needed. The public to and from methods only pick
 * the code page and, for output, whether the trailing zero byte is counted.
 */
#include "core/str/strbuffer/StrBuffer.h"

#include "core/str/strbuffer/Helpers.h"
#include "core/system/codepage/CodePage.h"

#include <cstdlib>
#include <cstring>

namespace s::str::strbuffer {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Conversions

col::_array::ArrayU08* StrBuffer::encode(int32_t codePage, ArrayU08* bytes, bool append,
                                         bool countZero) const {
    // Without a target array one is taken from the pool. With append false the target is emptied,
    // so start is 0.
    if (!bytes) bytes = thread::take<col::_array::ArrayU08>();
    if (!append) bytes->setCount(0);
    const uint32_t start = bytes->count();
    uint32_t written = 0;
    if (isUtf16(codePage)) {
        // Data bytes plus a 2-byte terminator.
        ensureByteRoom(bytes, length_ * 2 + 2, append);
        uint8_t* dst = bytes->data() + start;
        // Native order is copied as it is. The other UTF-16 form is written high byte first, so
        // unit 0x00E9 becomes 00 E9.
        if (codePage == plat::text::kCodePageUtf16) {
            if (length_) std::memcpy(dst, data_, size_t{length_} * 2);
        } else {
            for (uint32_t k = 0; k < length_; ++k) {
                dst[2 * k] = static_cast<uint8_t>(data_[k] >> 8);
                dst[2 * k + 1] = static_cast<uint8_t>(data_[k] & 0xFF);
            }
        }
        written = length_ * 2;
    } else {
        // Three bytes a unit holds any UTF-8 text; code pages with longer sequences
        // (GB18030, the ISO-2022 family) report the size they need and get it.
        // The conversion counts in 32-bit signed sizes: a longer result is asked for in full
        // below and fails there, leaving no bytes.
        uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{length_} * 3 + 2, INT32_MAX - 2));
        ensureByteRoom(bytes, room, append);
        int32_t needed =
            plat::text::fromWide(codePage, data_, static_cast<int32_t>(length_),
                                 reinterpret_cast<char*>(bytes->data() + start), static_cast<int32_t>(room));
        // A second attempt is made only when the reported size, with its terminator, still fits in
        // int32.
        if (needed > static_cast<int32_t>(room) && needed <= INT32_MAX - 2) {
            room = static_cast<uint32_t>(needed) + 2;
            ensureByteRoom(bytes, room, append);
            needed = plat::text::fromWide(codePage, data_, static_cast<int32_t>(length_),
                                          reinterpret_cast<char*>(bytes->data() + start),
                                          static_cast<int32_t>(room));
        }
        // A conversion that failed or is still too large counts as 0 bytes, leaving only the
        // terminator.
        written = needed > 0 && static_cast<uint32_t>(needed) <= room ? static_cast<uint32_t>(needed) : 0;
    }
    // Room for the data and its terminator was made above. UTF-16 text gets a whole
    // 16-bit terminator, of which only the first byte is counted by the plain forms, so a
    // reader that looks for a zero unit stops inside the array.
    uint8_t* end = bytes->data() + start + written;
    end[0] = 0;
    if (isUtf16(codePage)) end[1] = 0;
    // The plain forms count the data plus one zero byte; the Raw forms count only the data.
    bytes->setCount(start + written + (countZero ? 1 : 0));
    return bytes;
}

StrBuffer* StrBuffer::decode(int32_t codePage, const void* bytes, bool append, int32_t byteLen) {
    // Replacing clears first, so unless appending, a null or empty input leaves an empty text.
    if (!append) putLength(0);
    if (!bytes) return this;
    const auto* src = static_cast<const uint8_t*>(bytes);
    uint32_t count;
    if (byteLen >= 0) {
        // An odd byteLen drops the last byte for UTF-16: 5 bytes give 2 units.
        count = static_cast<uint32_t>(byteLen);
    } else if (isUtf16(codePage)) {
        uint32_t k = 0;
        // Stops at the first zero unit, two zero bytes at an even offset; the input must contain
        // one.
        while (src[2 * k] != 0 || src[2 * k + 1] != 0)
            ++k;
        count = 2 * k;
    } else {
        count = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(src)));
    }
    if (count == 0) return this;

    // Exact room when replacing, the growth policy when appending. The sum is 64-bit, so roomFor
    // can refuse it instead of wrapping.
    auto makeRoom = [&](uint32_t units) { return roomFor(uint64_t{length_} + units, !append); };
    if (isUtf16(codePage)) {
        uint32_t units = count / 2;
        // Beyond kMaxLength nothing is added.
        if (!makeRoom(units)) return this;
        if (codePage == plat::text::kCodePageUtf16) {
            std::memcpy(data_ + length_, src, size_t{units} * 2);
        } else {
            for (uint32_t k = 0; k < units; ++k)
                data_[length_ + k] = static_cast<char16_t>((src[2 * k] << 8) | src[2 * k + 1]);
        }
        putLength(length_ + units);
        return this;
    }
    // A byte never yields more than one unit in the code pages we convert; the size the
    // platform reports is still honoured, so the storage is never overrun.
    uint32_t room = count;
    if (!makeRoom(room)) return this;
    int32_t produced =
        plat::text::toWide(codePage, reinterpret_cast<const char*>(src), static_cast<int32_t>(count),
                           data_ + length_, static_cast<int32_t>(room));
    // A larger reported size gets a second call with that much room.
    if (produced > static_cast<int32_t>(room)) {
        room = static_cast<uint32_t>(produced);
        if (!makeRoom(room)) return this;
        produced =
            plat::text::toWide(codePage, reinterpret_cast<const char*>(src), static_cast<int32_t>(count),
                               data_ + length_, static_cast<int32_t>(room));
    }
    // A result of zero or less adds nothing, so the text stays as it was after the clear.
    if (produced > 0) putLength(length_ + static_cast<uint32_t>(produced));
    return this;
}

col::_array::ArrayU08* StrBuffer::toUtf8(ArrayU08* bytes, bool append) const {
    return encode(plat::text::kCodePageUtf8, bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toUtf8Raw(ArrayU08* bytes, bool append) const {
    return encode(plat::text::kCodePageUtf8, bytes, append, false);
}

StrBuffer* StrBuffer::fromUtf8(const char* text, bool append, int32_t byteLen) {
    return decode(plat::text::kCodePageUtf8, text, append, byteLen);
}

col::_array::ArrayU08* StrBuffer::toCodePage(const CodePage* codePage, ArrayU08* bytes, bool append) const {
    // A null CodePage passes code page 0 to encode.
    return encode(codePage ? codePage->number : 0, bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toCodePageRaw(const CodePage* codePage, ArrayU08* bytes,
                                                bool append) const {
    return encode(codePage ? codePage->number : 0, bytes, append, false);
}

StrBuffer* StrBuffer::fromCodePage(const CodePage* codePage, const void* bytes, bool append,
                                   int32_t byteLen) {
    return decode(codePage ? codePage->number : 0, bytes, append, byteLen);
}

col::_array::ArrayU08* StrBuffer::toOem(ArrayU08* bytes, bool append) const {
    return encode(plat::text::oemCodePage(), bytes, append, true);
}

col::_array::ArrayU08* StrBuffer::toOemRaw(ArrayU08* bytes, bool append) const {
    return encode(plat::text::oemCodePage(), bytes, append, false);
}

StrBuffer* StrBuffer::fromOem(const char* text, bool append, int32_t byteLen) {
    return decode(plat::text::oemCodePage(), text, append, byteLen);
}

// ---------------------------------------------------------------------------------------
// Numbers

int32_t StrBuffer::toInt() const {
    int64_t v = parseDecimal(data_, length_);
    // Values outside 32 bits are clamped to the nearest end: a parse of 3000000000 gives
    // INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t StrBuffer::toInt64() const {
    return parseDecimal(data_, length_);
}

float StrBuffer::toFloat() const {
    // Narrow copy for the C library; a unit beyond ASCII ends the number like any
    // other character that cannot belong to it.
    std::string narrow(length_, '\0');
    for (uint32_t k = 0; k < length_; ++k)
        narrow[k] = data_[k] < 0x80 ? static_cast<char>(data_[k]) : '\x01';
    // Parses in the locale that cLocale() returns, not the process locale, and narrows the double
    // to float.
    return static_cast<float>(strtod_l(narrow.c_str(), nullptr, cLocale()));
}

bool StrBuffer::isHex() const {
    // The empty text is not hex.
    if (length_ == 0) return false;
    for (uint32_t k = 0; k < length_; ++k)
        if (hexValue(data_[k]) < 0) return false;
    return true;
}

uint32_t StrBuffer::hexDigitAt(uint32_t i) const {
    int v = hexValue(data_[i]);
    // A non-hex unit reads as 0; i must be below length().
    return v < 0 ? 0 : static_cast<uint32_t>(v);
}

col::_array::ArrayU08* StrBuffer::hexToBytes(ArrayU08* bytes, bool append) const {
    if (!bytes) bytes = thread::take<col::_array::ArrayU08>();
    if (!append) bytes->setCount(0);
    // Two digits make a byte, high digit first, and an odd last digit is ignored: "4a1" gives one
    // byte, 0x4A.
    uint32_t n = length_ / 2;
    uint32_t start = bytes->count();
    bytes->setCount(start + n);
    uint8_t* dst = bytes->data() + start;
    for (uint32_t k = 0; k < n; ++k)
        dst[k] = static_cast<uint8_t>(hexDigitAt(2 * k) * 16 + hexDigitAt(2 * k + 1));
    return bytes;
}

bool StrBuffer::isInteger() const {
    if (length_ == 0) return false;
    for (uint32_t k = 0; k < length_; ++k) {
        char16_t c = data_[k];
        if (c >= u'0' && c <= u'9') continue;
        // A leading '-' counts only when something follows, so "-" alone is false and "-7" true.
        // '+' is not accepted, and the size of the value is not checked.
        if (k == 0 && c == u'-' && length_ > 1) continue;
        return false;
    }
    return true;
}

} // namespace s::str::strbuffer
