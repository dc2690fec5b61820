#pragma once
// Key symbols of the X server turned into the platform's virtual-key codes.
#include <cstdint>

namespace plat::display {

class X11Keymap {
  public:
    // The virtual key of an unshifted key symbol; 0 for a symbol without one. Letters
    // map to 'A'..'Z' and digits to '0'..'9' whatever their case.
    static uint32_t virtualKey(unsigned long keysym);
    // The left or right key's own code for Shift, Control and Alt; 0 for other keys.
    static uint32_t sideKey(unsigned long keysym);
    // The key symbol that gives a virtual key (the unshifted one for letters); 0: none.
    static unsigned long keysym(uint32_t virtualKey);
    // The character a key symbol types when the input method gives none (0: none).
    static char32_t character(unsigned long keysym);
};

} // namespace plat::display
