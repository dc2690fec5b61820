#pragma once
// Helpers shared by the files that implement PathWin: native forms of names and texts, the
// output buffer of the *Into operations, and joining native paths.
#include "core/base/Held.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"
#include "system/file/win/PathWin.h"

#include <cstdint>
#include <string>

namespace s::file::win::detail {

using str::strbuffer::StrBuffer;
using Text = base::Held<StrBuffer>;

// The bytes of a name for a file-system call: names read from the system as bytes that are not
// UTF-8 come back as the very bytes they were.
inline std::string nativeName(const char16_t* text, uint32_t n) {
    return plat::text::fileNameToUtf8(text, n);
}

inline std::string nativeName(const StrBuffer& s) {
    return nativeName(s.data(), s.length());
}

// Text written into a file, in UTF-8.
inline std::string utf8Text(const char16_t* s) {
    return plat::text::toUtf8(s, s ? std::char_traits<char16_t>::length(s) : 0);
}

inline uint32_t textLength(const char16_t* s) {
    uint32_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

inline StrBuffer* target(StrBuffer* out) {
    if (!out) out = thread::take<StrBuffer>();
    return out;
}

inline bool asciiEqualNoCase(const char16_t* a, uint32_t an, const char16_t* b) {
    uint32_t bn = textLength(b);
    if (an != bn) return false;
    for (uint32_t i = 0; i < an; ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

inline std::string joinNative(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The path of the entry `nativeName` of a folder listing below `folder` (a pooled object the
// caller releases).
inline PathWin* childOf(const StrBuffer& folder, const std::string& nativeName) {
    const std::u16string name = plat::text::fileNameFromUtf8(nativeName.data(), nativeName.size());
    return newPath(folder.cStr(), name.c_str());
}

} // namespace s::file::win::detail
