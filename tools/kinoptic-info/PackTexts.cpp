/*
 * Reads the embedded XML language pack into one table of texts per declared language, then serves
 * the texts of the chosen language through the ITextSource interface. load must run first: it
 * fills languages_ and resets current_ to the first language. select may then move current_, and
 * textOf, languageNames and currentName read from that shared state. Every text is keyed by the
 * entry's numeric id, and a language without its own text for an id takes the entry's first child
 * text.
 */
#include "PackTexts.h"

#include "Text.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "resources/Resources.h"
#include "xml/Node.h"

#include <strings.h>

namespace kinoptic_info {

using s::str::strbuffer::StrBuffer;
using s::xml::Node;

namespace {

// Folds only ASCII A–Z to lower case; every other code unit must match exactly, so "DEU" equals
// "deu" but accented letters are compared as they are.
bool sameNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The buffer is reused for every element, so its content is copied into an owned string here; a
// null data pointer yields an empty string.
std::u16string textOfNode(const Node* node, StrBuffer* buffer) {
    node->getText(buffer, u"", u"", false);
    return std::u16string(buffer->data() ? buffer->data() : u"", buffer->length());
}

} // namespace

bool PackTexts::load() {
    size_t size = 0;
    // False when the resource is absent.
    const unsigned char* bytes = s::res::Resources::find(u"IDR_XML", 130, &size);
    if (!bytes) return false;
    // Both objects are taken here and released together before returning; any early return added
    // before the release would have to release them too.
    Node* doc = s::thread::take<Node>();
    StrBuffer* buffer = s::thread::take<StrBuffer>();
    doc->parseUtf8(bytes, static_cast<uint32_t>(size));

    // Languages are read before the entries whatever their order in the document, because each
    // entry's texts are stored into the languages already listed.
    if (const Node* declared = doc->getChild(u"languages")) {
        for (int32_t i = 0; i < declared->childCount(); ++i) {
            const Node* entry = declared->childAt(i);
            if (!entry->nameEquals(u"entry")) continue;
            Language language;
            language.tag = entry->getRaw(u"tagName", u"");
            language.engName = entry->getRaw(u"engName", u"");
            languages_.push_back(std::move(language));
        }
    }
    if (const Node* entries = doc->getChild(u"entries")) {
        for (int32_t i = 0; i < entries->childCount(); ++i) {
            const Node* entry = entries->childAt(i);
            if (!entry->nameEquals(u"entry")) continue;
            const char16_t* id = entry->getRaw(u"id", u"");
            // A missing id reads as empty, so its first character is the terminator and the entry
            // is skipped like a named one.
            if (!(id[0] >= u'0' && id[0] <= u'9')) continue; // named entries are not looked up
            int32_t number = entry->getInt32(u"id", 0);
            std::u16string fallback;
            for (int32_t k = 0; k < entry->childCount(); ++k) {
                const Node* element = entry->childAt(k);
                // The element's name is matched against each language tag.
                std::u16string tag(element->getName(), static_cast<size_t>(element->getNameLength()));
                std::u16string text = textOfNode(element, buffer);
                // Whatever the first child holds becomes the text for languages that have no
                // element of their own.
                if (k == 0) fallback = text;
                for (Language& language : languages_)
                    if (sameNoCase(language.tag, tag)) language.texts.emplace(number, text); // the first one wins
            }
            // emplace never overwrites, so this adds the fallback only where step 102 added
            // nothing. Example: an entry 5 whose children are eng "Hello" and deu "Hallo" gives
            // German "Hallo", while a declared French with no element gets "Hello". An id repeated
            // in a later entry keeps the first entry's texts.
            for (Language& language : languages_) language.texts.emplace(number, fallback);
        }
    }
    buffer->release();
    doc->release();
    current_ = 0;
    // True only when at least one language was declared, even if no entry was read.
    return !languages_.empty();
}

// The first language in pack order whose English name or tag matches wins; -1 when none does.
int32_t PackTexts::find(const std::string& name) const {
    std::u16string wide = fromUtf8(name);
    for (size_t i = 0; i < languages_.size(); ++i)
        if (sameNoCase(languages_[i].engName, wide) || sameNoCase(languages_[i].tag, wide))
            return static_cast<int32_t>(i);
    return -1;
}

// Splits at the first underscore: "zh_TW" gives lang "zh" and region "TW"; without one the region
// is empty. Both comparisons are case-sensitive, so "ZH" finds nothing.
std::string PackTexts::packNameForLocale(const std::string& locale) {
    std::string lang = locale.substr(0, locale.find('_'));
    std::string region = locale.find('_') == std::string::npos ? "" : locale.substr(locale.find('_') + 1);
    if (lang == "zh") return (region == "TW" || region == "HK" || region == "MO") ? "Chinese_Traditional" : "Chinese_Simplified";
    if (lang == "sr") return "Serbian_Cyrillic";
    if (lang == "pt") return "Portuguese_Brazilian";
    static const struct {
        const char* code;
        const char* name;
    } codes[] = {{"en", "English"},  {"el", "Greek"},     {"fr", "French"},     {"it", "Italian"},
                 {"ja", "Japanese"}, {"ko", "Korean"},    {"hu", "Hungarian"},  {"pl", "Polish"},
                 {"ar", "Arabic"},   {"id", "Indonesian"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
                 {"cs", "Czech"},    {"da", "Danish"},    {"de", "German"},     {"et", "Estonian"},
                 {"hr", "Croatian"}, {"nl", "Dutch"},     {"fa", "Persian"},    {"ro", "Romanian"},
                 {"ru", "Russian"},  {"sk", "Slovak"},    {"fi", "Finnish"},    {"es", "Spanish"},
                 {"sv", "Swedish"},  {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
                 {"vec", "Venetian"}};
    // A code not in the table, such as "C", returns an empty name.
    for (const auto& c : codes)
        if (lang == c.code) return c.name;
    return std::string();
}

// Tries, in order, an exact name or tag, a family prefix, then a locale code; current_ changes
// only on success.
bool PackTexts::select(const std::string& name) {
    int32_t index = find(name);
    if (index < 0) {
        // Names that stand for a family, as the window's language choice reads them.
        for (const char* family : {"Chinese", "Portuguese", "Serbian"})
            if (strncasecmp(name.c_str(), family, std::char_traits<char>::length(family)) == 0) {
                // The prefix test is case-insensitive, so "chinese" and "Portuguese" map to the
                // preferred member of their family.
                std::string preferred = std::string(family) == "Chinese"    ? "Chinese_Simplified"
                                        : std::string(family) == "Serbian" ? "Serbian_Cyrillic"
                                                                           : "Portuguese_Brazilian";
                // If the preferred language is not in the pack, index stays -1 and the locale step
                // below still runs.
                index = find(preferred);
            }
    }
    if (index < 0) {
        // Reached for codes such as "pt_BR" or "de", which match no name or tag.
        std::string forLocale = packNameForLocale(name);
        if (!forLocale.empty()) index = find(forLocale);
    }
    if (index < 0) return false;
    current_ = static_cast<size_t>(index);
    return true;
}

std::vector<std::string> PackTexts::languageNames() const {
    std::vector<std::string> names;
    for (const Language& language : languages_) names.push_back(toUtf8(language.engName.c_str()));
    return names;
}

std::string PackTexts::currentName() const {
    // The empty check covers calls made before load; otherwise current_ always indexes an existing
    // language.
    return languages_.empty() ? std::string() : toUtf8(languages_[current_].engName.c_str());
}

// The returned pointer refers to a string in the current language's map; an unknown id or an empty
// pack gives an empty string.
const char16_t* PackTexts::textOf(int32_t id) {
    if (languages_.empty()) return u"";
    const auto& texts = languages_[current_].texts;
    auto it = texts.find(id);
    return it == texts.end() ? u"" : it->second.c_str();
}

} // namespace kinoptic_info
