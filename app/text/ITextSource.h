#pragma once
#include <cstdint>

namespace s::app::text {

// Where the information texts take their labels from: a text id gives a text.
// The localizer answers with the current language; tests and the command line can use
// the English table until a language pack is at hand. An unknown id gives the empty
// text, never null.
class ITextSource {
public:
    virtual ~ITextSource() = default;
    virtual const char16_t* textOf(int32_t id) = 0;
};

} // namespace s::app::text
