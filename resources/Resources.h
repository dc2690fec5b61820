#pragma once

#include <cstddef>
#include <cstdint>

namespace s::res {

// One resource compiled into the program: a type text, a numeric id and its bytes.
// The bytes are followed by one zero byte that `size` does not count, so a text resource can
// also be read as a zero-terminated UTF-8 string.
struct Resource {
    const char16_t* type;
    int id;
    const unsigned char* data;
    size_t size;
};

// The program's resources, built from the files listed in resources/CMakeLists.txt:
//
//   type        id    contents
//   "IDR_XML"   130   the language pack (UTF-8 XML, no byte-order mark)
//   "IDR_JPG"   131   the banner of the version window (JPEG)
//   "IDR_JPG"   132   the second picture (JPEG)
//   "ICON16"    128   the program icon, 16 x 16 pixels (PNG)
//   "ICON32"    128   the program icon, 32 x 32 pixels (PNG)
//   "ICON64"    128   the program icon, 64 x 64 pixels (PNG)
//
// The icon group 128 is the three "ICON<size>" resources of id 128. Types are compared as
// text without regard to ASCII letter case, as resource type names usually are.
class Resources {
public:
    // The bytes of the resource (type, id) and their count in *size, or null (and *size 0)
    // when there is no such resource. `size` may be null. The bytes live as long as the program.
    static const unsigned char* find(const char16_t* type, int id, size_t* size);

    // Every resource, for listing: count() entries, at(i) for i < count(), else null.
    static size_t count();
    static const Resource* at(size_t index);
};

} // namespace s::res
