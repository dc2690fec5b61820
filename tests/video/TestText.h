/*
 * Turns the record's wide texts into UTF-8 strings that tests can compare and print, and pairs two
 * parallel text lists through that conversion.
 */
#pragma once
// Reading the record's texts in tests.
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "platform/text/Text.h"

#include <string>
#include <utility>
#include <vector>

namespace kn::test {

inline std::string utf8(const s::str::strbuffer::StrBuffer* text) {
    if (!text || text->length() == 0) return std::string();
    const int32_t n = static_cast<int32_t>(text->length());
    // Two passes: a null buffer of size zero asks for the byte count, then the text is converted
    // into a string of exactly that size. A count of zero or less gives an empty string.
    int32_t needed = plat::text::fromWide(plat::text::kCodePageUtf8, text->cStr(), n, nullptr, 0);
    std::string out(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) plat::text::fromWide(plat::text::kCodePageUtf8, text->cStr(), n, out.data(), needed);
    return out;
}

// Key/value pairs of two parallel lists.
inline std::vector<std::pair<std::string, std::string>> pairs(const s::str::strarray::StrArray* keys,
                                                              const s::str::strarray::StrArray* values) {
    std::vector<std::pair<std::string, std::string>> out;
    // The keys set the count: a key with no value gets "<missing>", and extra values are dropped.
    for (uint32_t i = 0; i < keys->count(); ++i)
        out.emplace_back(utf8(keys->at(i)),
                         i < values->count() ? utf8(values->at(i)) : std::string("<missing>"));
    return out;
}

} // namespace kn::test
