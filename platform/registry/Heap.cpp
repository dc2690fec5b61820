/*
 * Allocates and frees memory for the registry services on the C heap, and builds and converts
 * counted strings. Lengths and capacities are 16-bit byte counts, which is why each function caps
 * its text before storing sizes. The conversions allocate with malloc when asked to, and only
 * freeAnsiString and freeUnicodeString release those buffers.
 */
#include "platform/registry/Registry.h"

#include "platform/text/Text.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::registry {

// --- Heap and counted strings -------------------------------------------------------------

void* allocateHeap(void*, uint32_t flags, size_t size) {
    // A zero-byte request still gets its own block, so success never returns a null pointer.
    if (size == 0) size = 1;
    return (flags & kHeapZeroMemory) ? std::calloc(1, size) : std::malloc(size);
}

uint8_t freeHeap(void*, uint32_t, void* block) {
    std::free(block);
    return 1;
}

void initString(AnsiString* dst, const char* src) {
    initAnsiString(dst, src);
}

void initAnsiString(AnsiString* dst, const char* src) {
    if (!dst) return;
    size_t n = src ? std::strlen(src) : 0;
    // The cap of 0xFFFE keeps the capacity, n + 1, within 16 bits. A null source gives all-zero
    // fields.
    if (n > 0xFFFE) n = 0xFFFE;
    dst->buffer = const_cast<char*>(src);
    dst->length = static_cast<uint16_t>(n);
    dst->maximumLength = static_cast<uint16_t>(src ? n + 1 : 0);
}

void initUnicodeString(UnicodeString* dst, const char16_t* src) {
    if (!dst) return;
    size_t n = 0;
    if (src)
        while (src[n])
            ++n;
    // The length is in bytes, two per unit. At the cap of 0x7FFE units the length is 0xFFFC and
    // the capacity, including the terminator, is 0xFFFE.
    if (n > 0x7FFE) n = 0x7FFE;
    dst->buffer = const_cast<char16_t*>(src);
    dst->length = static_cast<uint16_t>(n * 2);
    dst->maximumLength = static_cast<uint16_t>(src ? n * 2 + 2 : 0);
}

Status ansiStringToUnicodeString(UnicodeString* dst, const AnsiString* src, uint8_t allocate) {
    if (!dst || !src) return kStatusInvalidParameter;
    // The narrow text is read as UTF-8. For example, "abc" gives 6 bytes, and with allocate set
    // the buffer is 8 bytes.
    std::u16string w = plat::text::fromUtf8(src->buffer, src->buffer ? src->length : 0);
    size_t bytes = w.size() * 2;
    if (bytes > 0xFFFC) return kStatusInvalidParameter;
    if (allocate) {
        dst->buffer = static_cast<char16_t*>(std::malloc(bytes + 2));
        if (!dst->buffer) return kStatusNoMemory;
        dst->maximumLength = static_cast<uint16_t>(bytes + 2);
    } else if (!dst->buffer || dst->maximumLength < bytes) {
        return kStatusBufferOverflow;
    }
    std::memcpy(dst->buffer, w.data(), bytes);
    if (dst->maximumLength >= bytes + 2) dst->buffer[w.size()] = 0;
    dst->length = static_cast<uint16_t>(bytes);
    return kStatusSuccess;
}

Status unicodeStringToAnsiString(AnsiString* dst, const UnicodeString* src, uint8_t allocate) {
    if (!dst || !src) return kStatusInvalidParameter;
    std::string a = plat::text::toUtf8(src->buffer, src->buffer ? src->length / 2 : 0);
    // Anything longer than 0xFFFE bytes is refused so that size + 1 still fits the 16-bit
    // capacity.
    if (a.size() > 0xFFFE) return kStatusInvalidParameter;
    if (allocate) {
        dst->buffer = static_cast<char*>(std::malloc(a.size() + 1));
        if (!dst->buffer) return kStatusNoMemory;
        dst->maximumLength = static_cast<uint16_t>(a.size() + 1);
    } else if (!dst->buffer || dst->maximumLength < a.size()) {
        return kStatusBufferOverflow;
    }
    std::memcpy(dst->buffer, a.data(), a.size());
    if (dst->maximumLength > a.size()) dst->buffer[a.size()] = 0;
    dst->length = static_cast<uint16_t>(a.size());
    return kStatusSuccess;
}

void freeAnsiString(AnsiString* s) {
    if (!s) return;
    // The buffer must come from malloc, as the allocate path of the conversions provides. The
    // fields are zeroed afterwards so a second free is harmless.
    std::free(s->buffer);
    *s = AnsiString{0, 0, nullptr};
}

void freeUnicodeString(UnicodeString* s) {
    if (!s) return;
    std::free(s->buffer);
    *s = UnicodeString{0, 0, nullptr};
}

Status unsupportedService() {
    return kStatusNotImplemented;
}
} // namespace plat::registry
