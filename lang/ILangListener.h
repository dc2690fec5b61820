#pragma once
#include <cstdint>

namespace s::lang {

class Localizer;

// Something that shows texts of the language pack (a window, a pop-up menu) and re-reads
// them when the current language changes.
class ILangListener {
public:
    virtual ~ILangListener() = default;
    // Called with (localizer, 0) after the current language changed.
    virtual void languageChanged(Localizer* localizer, int32_t code) = 0;
};

} // namespace s::lang
