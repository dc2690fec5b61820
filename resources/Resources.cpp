/*
 * Finds the resources compiled into the program by scanning the generated table in order, matching
 * the id exactly and the type text without regard to ASCII case. find, count and at only read that
 * table; nothing is cached or changed.
 */
#include "resources/Resources.h"

namespace s::res {

// Defined in the source generated from the resource files (cmake/EmbedResources.cmake).
extern const Resource kResourceTable[];
extern const size_t kResourceCount;

namespace {

char16_t foldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }

// Walks both strings together and is true only when they end at the same place with every
// character equal after folding: "icon16" matches "ICON16" but not "ICON1".
bool sameType(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (foldAscii(*a) != foldAscii(*b)) return false;
        if (*a == 0) return true;
    }
}

} // namespace

const unsigned char* Resources::find(const char16_t* type, int id, size_t* size) {
    // Cleared first so every failed lookup, a null type included, leaves *size at 0.
    if (size) *size = 0;
    if (!type) return nullptr;
    for (size_t i = 0; i < kResourceCount; ++i) {
        const Resource& r = kResourceTable[i];
        // The first matching entry wins when two share a type and id.
        if (r.id == id && sameType(r.type, type)) {
            if (size) *size = r.size;
            return r.data;
        }
    }
    return nullptr;
}

size_t Resources::count() { return kResourceCount; }

const Resource* Resources::at(size_t index) { return index < kResourceCount ? &kResourceTable[index] : nullptr; }

} // namespace s::res
