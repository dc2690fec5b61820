#pragma once
// The language the program's texts come in: the one the user chose last (kept in the
// settings store), else the user's system language, else English.
namespace s::lang {
class LangPack;
class Localizer;
} // namespace s::lang
namespace s::map {
class IMappedData;
}

namespace s::app::text {

class LanguageChoice {
  public:
    // The choice is the section's own (unnamed) value: the English name of the language.
    static constexpr const char16_t* kSection = u"Language";
    static constexpr const char16_t* kValueName = u"";

    enum class Mode {
        // Stores the name of the language in force when it differs from the stored text, so
        // that a name the pack does not know (or spells otherwise) is replaced.
        WriteBack,
        // Never writes: for tools that read the user's settings but must not change them.
        ReadOnly,
    };

    // Selects the stored language in `localizer`. With nothing stored, with no store (null),
    // or with a store whose medium cannot be read, the localizer's current language stays:
    // after loading that is the system language, else English. A stored name that no language
    // has selects English, else the pack's first language. Returns the language now in force;
    // null when the localizer holds none (nothing is read or written then).
    static lang::LangPack* choose(lang::Localizer& localizer, map::IMappedData* store, Mode mode);
    // Stores the English name of the language the user chose (nothing without a store or a
    // name).
    static void remember(map::IMappedData* store, const char16_t* englishName);
};

} // namespace s::app::text
