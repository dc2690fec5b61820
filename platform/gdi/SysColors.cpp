/*
 * System colours come from a fixed built-in scheme, which a process-wide table of atomic slots can
 * override per index. `setSysColor` writes a slot, `getSysColor` prefers a written slot and
 * otherwise falls back to the built-in colour, and `resetSysColors` clears every slot. Slots are
 * independent words, so reads and writes from different threads need no lock.
 */
#include "platform/gdi/Gdi.h"

#include <array>
#include <atomic>

namespace plat::gdi {

namespace {

// One slot per colour index: 0 while the built-in colour holds, else the chosen colour with
// bit 24 set (a ColorRef uses the low 24 bits only). Read from every window's thread.
constexpr int32_t kColourCount = COLOR_MENUBAR + 1;
// The flag lets a chosen black (0) differ from no choice: `setSysColor(5, 0)` stores 0x1000000,
// which still reads back as black.
constexpr uint32_t kChosen = 1u << 24;

// As a function-local static, the table is built on first use and starts zero-filled, meaning
// every index uses its built-in colour.
std::array<std::atomic<uint32_t>, kColourCount>& chosenColours() {
    static std::array<std::atomic<uint32_t>, kColourCount> colours{};
    return colours;
}

// A light, classic scheme: button faces of 240, white windows, black text.
ColorRef builtInColour(int32_t index) {
    switch (index) {
    case COLOR_SCROLLBAR:
        return rgb(200, 200, 200);
    case COLOR_BACKGROUND:
        return rgb(0, 0, 0);
    case COLOR_ACTIVECAPTION:
        return rgb(153, 180, 209);
    case COLOR_INACTIVECAPTION:
        return rgb(191, 205, 219);
    case COLOR_MENU:
        return rgb(240, 240, 240);
    case COLOR_WINDOW:
        return rgb(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return rgb(100, 100, 100);
    case COLOR_MENUTEXT:
        return rgb(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return rgb(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return rgb(0, 0, 0);
    case COLOR_ACTIVEBORDER:
        return rgb(180, 180, 180);
    case COLOR_INACTIVEBORDER:
        return rgb(244, 247, 252);
    case COLOR_APPWORKSPACE:
        return rgb(171, 171, 171);
    case COLOR_HIGHLIGHT:
        return rgb(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT:
        return rgb(255, 255, 255);
    case COLOR_BTNFACE:
        return rgb(240, 240, 240);
    case COLOR_BTNSHADOW:
        return rgb(160, 160, 160);
    case COLOR_GRAYTEXT:
        return rgb(109, 109, 109);
    case COLOR_BTNTEXT:
        return rgb(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return rgb(67, 78, 84);
    case COLOR_BTNHIGHLIGHT:
        return rgb(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return rgb(105, 105, 105);
    case COLOR_3DLIGHT:
        return rgb(227, 227, 227);
    case COLOR_INFOTEXT:
        return rgb(0, 0, 0);
    case COLOR_INFOBK:
        return rgb(255, 255, 225);
    case COLOR_HOTLIGHT:
        return rgb(0, 102, 204);
    case COLOR_GRADIENTACTIVECAPTION:
        return rgb(185, 209, 234);
    case COLOR_GRADIENTINACTIVECAPTION:
        return rgb(215, 228, 242);
    case COLOR_MENUHILIGHT:
        return rgb(51, 153, 255);
    case COLOR_MENUBAR:
        return rgb(240, 240, 240);
    default:
        // Index 25 has a table slot, so it can be set, but its built-in colour is black, like
        // every index outside the switch.
        return 0;
    }
}

} // namespace

ColorRef getSysColor(int32_t index) {
    if (index >= 0 && index < kColourCount) {
        // Relaxed order suffices because each slot is one self-contained word and no other data is
        // published through it.
        uint32_t chosen = chosenColours()[size_t(index)].load(std::memory_order_relaxed);
        if (chosen & kChosen) return ColorRef(chosen & 0xFFFFFF);
    }
    return builtInColour(index);
}

void setSysColor(int32_t index, ColorRef color) {
    if (index < 0 || index >= kColourCount) return;
    // Masking to 24 bits keeps stray high bits in `color` from clearing or faking the chosen flag.
    chosenColours()[size_t(index)].store(kChosen | (color & 0xFFFFFF), std::memory_order_relaxed);
}

void resetSysColors() {
    for (auto& slot : chosenColours())
        slot.store(0, std::memory_order_relaxed);
}

} // namespace plat::gdi
