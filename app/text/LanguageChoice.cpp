#include "app/text/LanguageChoice.h"

#include "lang/LangPack.h"
#include "lang/Localizer.h"
#include "settings/map/IMappedData.h"

#include <string>

namespace s::app::text {

lang::LangPack* LanguageChoice::choose(lang::Localizer& localizer, map::IMappedData* store, Mode mode) {
    lang::LangPack* current = localizer.currentLanguage();
    if (!current) return nullptr;
    // Without a stored name the default is the language in force. The store's text is valid
    // only until its next read: keep a copy.
    const char16_t* inForce = current->engName.cStr();
    const char16_t* text = store ? store->getString(kSection, kValueName, inForce) : inForce;
    std::u16string stored = text ? text : inForce;
    localizer.selectLanguage(stored.c_str());
    lang::LangPack* chosen = localizer.currentLanguage();
    if (mode == Mode::WriteBack && store && chosen && stored != chosen->engName.cStr())
        store->setString(kSection, kValueName, chosen->engName.cStr());
    return chosen;
}

void LanguageChoice::remember(map::IMappedData* store, const char16_t* englishName) {
    if (store && englishName) store->setString(kSection, kValueName, englishName);
}

} // namespace s::app::text
