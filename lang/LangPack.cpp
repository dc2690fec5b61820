/*
 * Holds one language's texts in two pairs of parallel arrays, ids with texts and names with
 * namedTexts. Both members of a pair are appended together, so index i of one always belongs to
 * index i of the other. Lookups scan in load order and stop at the first match, so a duplicate id
 * or name answers with its earliest text.
 */
#include "lang/LangPack.h"

namespace s::lang {

using str::strbuffer::StrBuffer;

void LangPack::reset() {
    tagName.clear();
    engName.clear();
    trueName.clear();
    ids.releaseStorage();
    texts.reset();
    names.reset();
    namedTexts.reset();
}

// A null text or a zero length gives an empty buffer. The glyph swap happens only when the tag is
// exactly the three units compared here, and it runs after copying, over the whole buffer.
StrBuffer* LangPack::makeText(const char16_t* text, uint32_t length, bool oldGlyphs) const {
    StrBuffer* buffer = thread::take<StrBuffer>();
    if (!buffer) return nullptr;
    if (text && length) buffer->appendChars(text, static_cast<int32_t>(length));
    if (oldGlyphs && tagName.length() == 3 && tagName.regionMatches(0, u"vec", 0, 3)) {
        char16_t* units = buffer->data();
        for (uint32_t i = 0; i < buffer->length(); ++i)
            if (units[i] == u'\u019A') units[i] = u'\u0142';
    }
    return buffer;
}

// Nothing is added when no buffer can be had, which keeps ids and texts the same length.
void LangPack::addText(int32_t id, const char16_t* text, uint32_t length, bool oldGlyphs) {
    StrBuffer* buffer = makeText(text, length, oldGlyphs);
    if (!buffer) return;
    ids.add(id);
    texts.add(buffer);
}

// A null name is stored as an empty key. If either buffer cannot be had, both are given back and
// neither array grows, so names and namedTexts stay paired.
void LangPack::addNamedText(const char16_t* name, const char16_t* text, uint32_t length, bool oldGlyphs) {
    StrBuffer* buffer = makeText(text, length, oldGlyphs);
    StrBuffer* key = str::strbuffer::newStr(name ? name : u"");
    if (!buffer || !key) {
        if (buffer) buffer->release();
        if (key) key->release();
        return;
    }
    names.add(key);
    namedTexts.add(buffer);
}

int32_t LangPack::indexOfId(int32_t id) const {
    const int32_t* values = ids.data();
    for (uint32_t i = 0, n = ids.count(); i < n; ++i)
        if (values[i] == id) return static_cast<int32_t>(i);
    return -1;
}

const char16_t* LangPack::textOf(int32_t id) const {
    int32_t i = indexOfId(id);
    return i < 0 ? nullptr : texts.at(static_cast<uint32_t>(i))->cStr();
}

const char16_t* LangPack::namedText(const char16_t* name) const {
    if (!name) return nullptr;
    for (uint32_t i = 0, n = names.count(); i < n; ++i)
        if (names.at(i)->compareAt(0, name, 0, -1) == 0) return namedTexts.at(i)->cStr();
    return nullptr;
}

} // namespace s::lang
