#pragma once
#include "app/text/ITextSource.h"

#include <cstdint>

namespace s::app::text {

// The English texts of the ids the information texts use, built into the program.
// The language pack holds the same texts; this table serves where no pack is loaded
// (the command line before the localizer is available, and the tests).
class EnglishTexts : public ITextSource {
public:
    const char16_t* textOf(int32_t id) override;

    // The shared instance (it has no state).
    static EnglishTexts& instance();
};

} // namespace s::app::text
