#pragma once
// The version the version window shows: the language pack's text 500010, in English (it is
// not translated). What --version prints is held to it.
#include "lang/Localizer.h"
#include "lang/TextIds.h"

#include <string>

namespace kn::test {

inline std::string versionWindowText() {
    s::lang::Localizer* pack = s::lang::Localizer::loadFromResource();
    if (!pack) return std::string();
    pack->selectLanguage(u"English");
    const char16_t* text = pack->textOf(s::lang::ids::kProductVersion);
    std::string version;
    for (const char16_t* c = text; c && *c; ++c)
        version += static_cast<char>(*c); // digits and dots
    pack->release();
    return version;
}

} // namespace kn::test
