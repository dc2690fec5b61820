#pragma once
// The colour schemes of the two skin families and the building of a skin from one scheme.
#include <cstdint>

#include "gui/drawer/ISkin.h"

namespace s::gui::drawer::skin {

struct Rgb {
    uint8_t r, g, b;
};

class Schemes {
  public:
    static constexpr int32_t kThinWindowCount = 16;
    static constexpr int32_t kThinWindowColors = 15;
    static constexpr int32_t kThinCount = 13;
    static constexpr int32_t kThinColors = 6;

    struct ThinWindowScheme {
        const char16_t* name;
        Rgb c[kThinWindowColors]; // C1 ... C15
    };
    struct ThinScheme {
        const char16_t* name;
        Rgb k[kThinColors]; // K1 ... K6
    };

    static const ThinWindowScheme* thinWindow(); // kThinWindowCount schemes in presentation order
    static const ThinScheme* thin();             // kThinCount schemes

    // A skin taken from its class's pool with every drawer made and coloured.
    static ISkin* buildThinWindow(const ThinWindowScheme& scheme);
    static ISkin* buildThin(const ThinScheme& scheme);
};

} // namespace s::gui::drawer::skin
