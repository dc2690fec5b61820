#pragma once
#include "core/col/_array/ArrayS32.h"
#include "core/str/strarray/StrArray.h"
#include "core/str/strbuffer/StrBuffer.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::lang {

// The texts of one language: numeric text ids with their texts in load order, and the texts
// of named entries kept apart (they never answer a numeric lookup).
class LangPack : public base::IObject, public virtual thread::IPoolable {
    S_POOLED_OBJECT(LangPack, u"s_lang_LangPack")
public:
    LangPack() = default;
    ~LangPack() override = default;
    LangPack(const LangPack&) = delete;
    LangPack& operator=(const LangPack&) = delete;

    // Empty names, no texts.
    void reset() override;

    // Appends (id, text). With `oldGlyphs`, the Venetian pack's U+019A (l with bar), which
    // older systems' fonts lack, is written as U+0142 (l with stroke).
    void addText(int32_t id, const char16_t* text, uint32_t length, bool oldGlyphs);
    void addNamedText(const char16_t* name, const char16_t* text, uint32_t length, bool oldGlyphs);

    // The first position of the id in `ids`, or -1.
    int32_t indexOfId(int32_t id) const;
    bool hasId(int32_t id) const { return indexOfId(id) >= 0; }
    // The text of the first entry with this id, or null.
    const char16_t* textOf(int32_t id) const;
    // The text of a named entry (names compared exactly), or null.
    const char16_t* namedText(const char16_t* name) const;
    uint32_t textCount() const { return ids.count(); }

    str::strbuffer::StrBuffer tagName;
    str::strbuffer::StrBuffer engName;
    str::strbuffer::StrBuffer trueName;
    col::_array::ArrayS32 ids;
    str::strarray::StrArray texts;
    str::strarray::StrArray names;
    str::strarray::StrArray namedTexts;

private:
    str::strbuffer::StrBuffer* makeText(const char16_t* text, uint32_t length, bool oldGlyphs) const;
};

} // namespace s::lang
