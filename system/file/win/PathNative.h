#pragma once
// Helpers shared by the files that implement PathWin: native (UTF-8) forms of texts, the
// output buffer of the *Into operations, and joining native paths.
#include "core/base/Held.h"
#include "core/col/_array/ArrayU08.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "system/file/win/PathWin.h"

#include <cstdint>
#include <string>

namespace s::file::win::detail {

using str::strbuffer::StrBuffer;
using Text = base::Held<StrBuffer>;

inline std::string toUtf8(const char16_t* text, uint32_t n) {
    StrBuffer* tmp = thread::take<StrBuffer>();
    tmp->appendChars(text, static_cast<int32_t>(n));
    col::_array::ArrayU08* bytes = tmp->toUtf8Raw();
    std::string out;
    if (bytes) {
        out.assign(reinterpret_cast<const char*>(bytes->data()), bytes->count());
        bytes->release();
    }
    tmp->release();
    return out;
}

inline std::string toUtf8(const StrBuffer& s) {
    return toUtf8(s.cStr(), s.length());
}

inline std::string toUtf8(const char16_t* s) {
    uint32_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return toUtf8(s ? s : u"", n);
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
    Text name(thread::take<StrBuffer>());
    name->fromUtf8(nativeName.c_str());
    return newPath(folder.cStr(), name->cStr());
}

} // namespace s::file::win::detail
