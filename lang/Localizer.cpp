/*
 * Builds and runs the program's language pack from an XML document. loadFromBytes takes a pooled
 * Localizer, parses the bytes into a pooled node, lets load fill the packs and then selects a
 * language. load first makes one LangPack per declared language, then gives each entry's texts to
 * the packs whose tag names match its elements. Any pack left without a text for an entry gets
 * that entry's first text. The current pack is chosen lazily and changed only through the two
 * select methods, which notify the listeners.
 */
#include "lang/Localizer.h"

#include "lang/SystemLanguage.h"
#include "platform/process/Process.h"
#include "platform/text/Text.h"
#include "resources/Resources.h"
#include "xml/Node.h"
#include "xml/Text.h"

#include <vector>

namespace s::lang {

using str::strbuffer::StrBuffer;

namespace {

// The id of the drop frame's message for an output folder it cannot read.
constexpr int32_t kFolderErrorTextId = 608299;

// True for a major version below 6; this decides whether texts get the glyph swap as they are
// added.
bool olderThanVersion6() { return plat::process::systemVersion().major < 6; }

// Compares unit by unit in lower case. A text shorter than the prefix fails; an empty prefix
// always matches.
bool startsWithNoCase(const char16_t* text, const char16_t* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (!*text || plat::text::lowerUnit(*text) != plat::text::lowerUnit(*prefix)) return false;
    return true;
}

} // namespace

Localizer::Localizer() {
    packs_.elementDisposer = &thread::poolOf<LangPack>();
    oldGlyphs_ = olderThanVersion6();
}

// current_ points into packs_, so it must be cleared together with them.
void Localizer::reset() {
    packs_.releaseStorage();
    current_ = nullptr;
    listeners_.clear();
    oldGlyphs_ = olderThanVersion6();
    systemName_.clear();
}

// A missing resource gives a null pointer and size 0, so the localizer comes back with no
// languages rather than as null.
Localizer* Localizer::loadFromResource(int32_t id, const char16_t* type) {
    size_t size = 0;
    const unsigned char* bytes = res::Resources::find(type, id, &size);
    return loadFromBytes(bytes, bytes ? size : 0, nullptr);
}

Localizer* Localizer::loadFromBytes(const uint8_t* bytes, size_t count, const char16_t* systemName) {
    Localizer* localizer = thread::take<Localizer>();
    if (!localizer) return nullptr;
    if (systemName) localizer->setSystemLanguageName(systemName);
    xml::Node* document = thread::take<xml::Node>();
    if (document) {
        if (bytes && count) document->parseUtf8(bytes, static_cast<uint32_t>(count));
        localizer->load(document);
        document->release();
    }
    // Trace without systemName: currentLanguage picks the system's language, or the first pack if
    // it is missing. This call then finds the name is not current, tries English and only then the
    // first pack. The end result is the system's language, else English, else the first.
    localizer->selectLanguage(systemName ? systemName : systemLanguageName());
    return localizer;
}

// The minor number is ignored. The swap is applied as texts are added, so calling this after load
// changes nothing already loaded.
void Localizer::setSystemVersion(uint32_t major, uint32_t) { oldGlyphs_ = major < 6; }

void Localizer::setSystemLanguageName(const char16_t* name) {
    systemName_.clear();
    if (name) systemName_.append(name);
}

void Localizer::appendText(LangPack* pack, int32_t id, const StrBuffer* text) {
    pack->addText(id, text->data(), text->length(), oldGlyphs_);
}

void Localizer::load(const xml::Node* document) {
    if (!document) return;
    StrBuffer* text = thread::take<StrBuffer>();
    StrBuffer* fallback = thread::take<StrBuffer>();
    if (!text || !fallback) {
        if (text) text->release();
        if (fallback) fallback->release();
        return;
    }

    // 1. The languages, in declaration order.
    if (const xml::Node* languages = document->getChild(u"languages")) {
        for (int32_t i = 0, n = languages->childCount(); i < n; ++i) {
            const xml::Node* entry = languages->childAt(i);
            if (!entry->nameEquals(u"entry")) continue;
            LangPack* pack = thread::take<LangPack>();
            // When the pool runs out, no further languages are added, and the texts below go only
            // to the packs made so far.
            if (!pack) break;
            entry->getText(&pack->tagName, u"tagName", u"");
            entry->getText(&pack->engName, u"engName", u"");
            entry->getText(&pack->trueName, u"trueName", u"");
            packs_.add(static_cast<base::IObject*>(pack));
        }
    }

    // 2. The texts. A language without its own text for an entry gets the entry's first
    // text, so every language answers every id.
    if (const xml::Node* entries = document->getChild(u"entries")) {
        for (int32_t e = 0, n = entries->childCount(); e < n; ++e) {
            const xml::Node* entry = entries->childAt(e);
            if (!entry->nameEquals(u"entry")) continue;
            const char16_t* idText = entry->getRaw(u"id", u"");
            // An id whose first unit is a digit makes a numeric entry; any other id becomes the
            // entry's name and goes to the named texts.
            bool numeric = idText[0] >= u'0' && idText[0] <= u'9';
            int32_t id = numeric ? xml::Text::toInt32(idText) : 0;
            StrBuffer* name = numeric ? nullptr : thread::take<StrBuffer>();
            if (name) entry->getText(name, u"id", u"");
            // Each entry starts without a fallback: a first element of an undeclared language
            // must not hand on the previous entry's text.
            fallback->clear();
            for (int32_t i = 0, m = entry->childCount(); i < m; ++i) {
                const xml::Node* element = entry->childAt(i);
                LangPack* pack = nullptr;
                for (int32_t p = 0, pc = packCount(); p < pc && !pack; ++p)
                    if (element->nameEquals(packAt(p)->tagName.cStr())) pack = packAt(p);
                if (!pack) continue;
                element->getText(text, u"", u"");
                if (numeric)
                    appendText(pack, id, text);
                else if (name)
                    pack->addNamedText(name->cStr(), text->data(), text->length(), oldGlyphs_);
                if (i == 0) {
                    fallback->clear();
                    // The fallback comes only from child 0, and only when that child belongs to a
                    // declared language. Example: an entry whose first element gives an English
                    // "Open" hands "Open" to a French pack that has no element of its own.
                    fallback->append(static_cast<const str::IStr*>(text));
                }
            }
            for (int32_t p = 0, pc = packCount(); p < pc; ++p) {
                LangPack* pack = packAt(p);
                if (numeric) {
                    // hasId scans the whole pack, so each entry costs a pass over every pack's
                    // ids.
                    if (!pack->hasId(id)) appendText(pack, id, fallback);
                } else if (name && !pack->namedText(name->cStr())) {
                    pack->addNamedText(name->cStr(), fallback->data(), fallback->length(), oldGlyphs_);
                }
            }
            if (name) name->release();
        }
    }
    text->release();
    fallback->release();
}

LangPack* Localizer::packAt(int32_t i) const {
    if (i < 0 || i >= packCount()) return nullptr;
    // The packs are stored as IObject pointers, so they are cast back the same way they were put
    // in.
    return static_cast<LangPack*>(static_cast<base::IObject*>(packs_.get(static_cast<uint32_t>(i))));
}

LangPack* Localizer::findLanguage(const char16_t* name) const {
    if (!name) return nullptr;
    auto named = [this](const char16_t* engName) -> LangPack* {
        for (int32_t i = 0, n = packCount(); i < n; ++i)
            if (xml::Text::equalsNoCase(packAt(i)->engName.cStr(), engName)) return packAt(i);
        return nullptr;
    };
    // An exact English name, ignoring case, wins first. Failing that, a family name such as
    // "Portuguese" takes the first variety the pack has, in the order written.
    if (LangPack* pack = named(name)) return pack;
    auto eitherOf = [&named](const char16_t* first, const char16_t* second) {
        LangPack* pack = named(first);
        return pack ? pack : named(second);
    };
    if (startsWithNoCase(name, u"Chinese")) return eitherOf(u"CHINESE_SIMPLIFIED", u"CHINESE_TRADITIONAL");
    if (startsWithNoCase(name, u"Portuguese")) return eitherOf(u"PORTUGUESE_BRAZILIAN", u"PORTUGUESE_PORTUGAL");
    if (startsWithNoCase(name, u"Serbian")) return eitherOf(u"SERBIAN_CYRILLIC", u"SERBIAN_LATIN");
    return nullptr;
}

LangPack* Localizer::currentLanguage() {
    if (!current_) {
        // A name set through setSystemLanguageName takes precedence over the platform's. Unlike
        // selectLanguage, an unknown name here falls straight to the first pack, not to English.
        current_ = findLanguage(systemName_.length() ? systemName_.cStr() : systemLanguageName());
        if (!current_) current_ = packAt(0);
    }
    return current_;
}

void Localizer::selectLanguage(const char16_t* name) {
    LangPack* before = currentLanguage();
    // Nothing happens while no language is loaded or for a null name. Listeners are told only when
    // the current pack actually changes.
    if (!before || !name) return;
    if (xml::Text::equalsNoCase(before->engName.cStr(), name)) return;
    LangPack* target = findLanguage(name);
    if (!target) target = findLanguage(u"English");
    if (!target) target = packAt(0);
    if (target == before) return;
    current_ = target;
    notifyListeners();
}

void Localizer::selectLanguageAt(int32_t index) {
    LangPack* target = packAt(index);
    // An index out of range is ignored.
    if (!target || target == current_) return;
    current_ = target;
    notifyListeners();
}

const char16_t* Localizer::textOf(int32_t id) {
    LangPack* pack = currentLanguage();
    const char16_t* text = pack ? pack->textOf(id) : nullptr;
    // Never returns null, which hasFolderErrorText relies on when it reads the first unit.
    return text ? text : u"";
}

bool Localizer::hasFolderErrorText() { return textOf(kFolderErrorTextId)[0] != 0; }

void Localizer::addListener(ILangListener* listener) {
    // Duplicates are kept, so a listener added twice is told twice; a null one is ignored.
    if (listener) listeners_.add(listener);
}

void Localizer::removeListener(ILangListener* listener) {
    // Walking backwards lets a removal leave the indexes still to visit unchanged, and every copy
    // of the listener is removed.
    for (uint32_t i = listeners_.count(); i-- > 0;)
        if (listeners_.get(i) == listener) listeners_.removeRange(i, 1);
}

void Localizer::notifyListeners() {
    // A listener may register or remove listeners while it is told: tell the ones registered
    // now, skipping any that went away in the meantime.
    std::vector<void*> snapshot(listeners_.data(), listeners_.data() + listeners_.count());
    for (void* listener : snapshot) {
        // A listener added during the notification is not in the snapshot and is not told this
        // time.
        bool stillThere = false;
        for (uint32_t i = 0; i < listeners_.count() && !stillThere; ++i) stillThere = listeners_.get(i) == listener;
        if (stillThere) static_cast<ILangListener*>(listener)->languageChanged(this, 0);
    }
}

} // namespace s::lang
