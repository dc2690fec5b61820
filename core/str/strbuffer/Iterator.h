#pragma once
#include "core/col/IteratorBase.h"
#include "core/thread/Pool.h"

#include <cstdint>

namespace s::str {
class IStr;
}

namespace s::str::strbuffer {

// A pooled cursor over the units of a text, taken from the text's iterator operations.
//   Iterator* it = text->iterator();
//   while (it->hasNext()) use(*static_cast<char16_t*>(it->next()));
//   it->release();
class Iterator final : public col::IteratorBase {
    S_POOLED_OBJECT(Iterator, u"s_str_strbuffer_Iterator")

  public:
    Iterator() = default;
    void reset() override;

    // Binds the iterator to a text (what the text's iterator operations do).
    void bind(const IStr* text, char16_t* cursor, int32_t index);

    int32_t index() const override { return index_; }
    void setIndex(int32_t i) override { index_ = i; }
    bool hasNext() const override;
    // The unit at the cursor, then the cursor moves one unit on.
    void* next() override;
    // The cursor moves one unit back; returns the unit there.
    void* previous() override;

    // Typed forms of next() and previous().
    char16_t nextUnit() { return *static_cast<char16_t*>(next()); }
    char16_t previousUnit() { return *static_cast<char16_t*>(previous()); }

  private:
    int32_t index_ = -1;
    const IStr* collection_ = nullptr;
    char16_t* cursor_ = nullptr;
};

} // namespace s::str::strbuffer
