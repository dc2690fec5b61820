#pragma once
// The texts of the embedded language pack, for one chosen language.
//
// The window program reads the pack through its localizer; this front end reads the same
// document with the XML reader and keeps the numeric entries of every language. A language
// without its own text for an entry shows the entry's first (English) text, as in the window.
#include "app/text/ITextSource.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kinoptic_info {

class PackTexts : public s::app::text::ITextSource {
public:
    // Reads the embedded pack. False when it is missing or declares no language.
    bool load();

    // Makes a language current by its English name ("German"), its tag ("deu") or, for a
    // user language such as "pt_BR" or "de", the pack language that serves it. False when
    // no language matches (the current one stays).
    bool select(const std::string& name);
    // The pack language for a user language code ("de_DE" -> "German"); empty when none.
    static std::string packNameForLocale(const std::string& locale);

    // The English names of the languages, in the pack's order.
    std::vector<std::string> languageNames() const;
    std::string currentName() const;

    const char16_t* textOf(int32_t id) override;

private:
    struct Language {
        std::u16string tag;
        std::u16string engName;
        std::unordered_map<int32_t, std::u16string> texts;
    };
    int32_t find(const std::string& name) const;

    std::vector<Language> languages_;
    size_t current_ = 0;
};

} // namespace kinoptic_info
