#pragma once
#include "app/text/ITextSource.h"

#include <cstdint>

namespace s::lang {
class Localizer;
}

namespace s::app::text {

// The information texts' labels from the program's localizer: the current language's text
// of each id. The localizer is not owned; without one every text is empty.
class LocalizerTexts : public ITextSource {
public:
    explicit LocalizerTexts(s::lang::Localizer* localizer) : localizer_(localizer) {}

    const char16_t* textOf(int32_t id) override;

private:
    s::lang::Localizer* localizer_;
};

} // namespace s::app::text
