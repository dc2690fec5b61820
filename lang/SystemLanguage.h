#pragma once
// The user's interface language as a language identifier (primary language in the low ten
// bits, sub-language above them: 0x0407 German of Germany) and the language name that the
// language pack is searched with.
#include <cstdint>
#include <string>

namespace s::lang {

class SystemLanguage {
public:
    // The identifier for a locale text such as "de_DE.UTF-8", "sr_RS@latin", "pt_BR" or "C".
    // "C", "POSIX" and empty text are English (0x0409); an unknown language gives 0.
    static uint16_t idFromLocale(const char* locale);
    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
    static uint16_t idFromEnvironment(const char* lcAll, const char* lcMessages, const char* lang);
    // The upper-case name of an identifier ("CHINESE_SIMPLIFIED", "GERMAN", "Unknown").
    static const char* rawNameOf(uint16_t id);
    // The capitalized name ("Chinese_simplified", "German", "Unknown").
    static std::u16string nameOf(uint16_t id);
};

// The name of the user's interface language, from the environment of the process; computed
// once and kept for the life of the process.
const char16_t* systemLanguageName();

} // namespace s::lang
