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

    // The ids of the table, in ascending order: idAt(0) ... idAt(count() - 1).
    static int32_t count();
    static int32_t idAt(int32_t index);
};

} // namespace s::app::text
