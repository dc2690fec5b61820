#pragma once
// The language pack of the program: one LangPack per language of the pack document, one of
// them current. Texts are looked up by numeric id in the current language; listeners hear
// of every change of language.
//
// Loading and selecting happen on one thread before windows exist; after that lookups may
// come from several threads, since they change nothing once a language is current.
#include "core/col/_array/ArrayP.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"
#include "lang/ILangListener.h"
#include "lang/LangPack.h"

#include <cstddef>
#include <cstdint>

namespace s::xml {
class Node;
}

namespace s::lang {

class Localizer : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(Localizer, u"s_lang_Localizer")
public:
    // The language pack among the program's resources.
    static constexpr int32_t kPackResourceId = 130;
    static constexpr const char16_t* kPackResourceType = u"IDR_XML";

    Localizer();
    ~Localizer() override = default;
    Localizer(const Localizer&) = delete;
    Localizer& operator=(const Localizer&) = delete;

    // No packs, no current language, no listeners.
    void reset() override;

    // A localizer from the pool holding the pack resource of that id and type, with the
    // system's language selected. It holds no language when the resource is missing.
    static Localizer* loadFromResource(int32_t id = kPackResourceId, const char16_t* type = kPackResourceType);
    // The same from a pack document in UTF-8. `systemName` stands for systemLanguageName().
    static Localizer* loadFromBytes(const uint8_t* bytes, size_t count, const char16_t* systemName = nullptr);

    // Adds the languages and texts of a pack document (root element of any name).
    void load(const xml::Node* document);

    // The pack of that English name (ignoring case), with the Chinese, Portuguese and Serbian
    // names matched to a variety the pack has; null when none.
    LangPack* findLanguage(const char16_t* name) const;
    // Makes the language of that English name current (else English, else the first).
    void selectLanguage(const char16_t* name);
    void selectLanguageAt(int32_t index);
    // The current pack, choosing the system's language (or the first) when none is; null
    // only when no language is loaded.
    LangPack* currentLanguage();
    // The current language's text for the id; the empty text when it has none.
    const char16_t* textOf(int32_t id);
    // True when the current language has a non-empty text for the folder error message.
    bool hasFolderErrorText();

    int32_t packCount() const { return static_cast<int32_t>(packs_.count()); }
    LangPack* packAt(int32_t i) const;

    // Listeners are not owned; one that goes away removes itself first.
    void addListener(ILangListener* listener);
    void removeListener(ILangListener* listener);
    // How many listeners are registered (one that registered twice counts twice).
    int32_t listenerCount() const { return static_cast<int32_t>(listeners_.count()); }

    // The system's version decides whether the Venetian texts avoid U+019A (before 6.0).
    // Set before load(); taken from the platform by default, whose fixed answer (10.0) keeps
    // the texts as they are.
    void setSystemVersion(uint32_t major, uint32_t minor);
    // The language name used when no language is current yet (systemLanguageName() by default).
    void setSystemLanguageName(const char16_t* name);

private:
    void notifyListeners();
    void appendText(LangPack* pack, int32_t id, const str::strbuffer::StrBuffer* text);

    col::_array::ArrayP packs_;
    LangPack* current_ = nullptr;
    col::_array::ArrayP listeners_;
    bool oldGlyphs_ = false;
    str::strbuffer::StrBuffer systemName_;
};

} // namespace s::lang
