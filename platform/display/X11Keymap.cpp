/*
 * Turns X key symbols into the platform's virtual-key codes and back, and into characters. Runs of
 * symbols that sit side by side (letters, digits, keypad digits, F1 to F24) map by offset; every
 * other key is found by a linear search of kKeys, which both directions share, so the table's
 * order decides which symbol a code shared by several keys maps back to.
 */
#include "platform/display/X11Keymap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace plat::display {

namespace {

// One symbol and its code; several symbols may share one code, as both Shift keys do.
struct KeyPair {
    unsigned long keysym;
    uint32_t vk;
};

// Keys whose code is not derived from a range below.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 0x08},
    {XK_Tab, 0x09},
    {XK_ISO_Left_Tab, 0x09},
    {XK_Clear, 0x0C},
    {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},
    {XK_Shift_L, 0x10},
    {XK_Shift_R, 0x10},
    {XK_Control_L, 0x11},
    {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},
    {XK_Alt_R, 0x12},
    {XK_Meta_L, 0x12},
    {XK_Meta_R, 0x12},
    {XK_ISO_Level3_Shift, 0x12},
    {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},
    {XK_space, 0x20},
    {XK_Prior, 0x21},
    {XK_Next, 0x22},
    {XK_End, 0x23},
    {XK_Home, 0x24},
    {XK_Left, 0x25},
    {XK_Up, 0x26},
    {XK_Right, 0x27},
    {XK_Down, 0x28},
    {XK_Select, 0x29},
    {XK_Print, 0x2C},
    {XK_Execute, 0x2B},
    {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},
    {XK_Help, 0x2F},
    {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},
    {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},
    {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},
    {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},
    {XK_KP_Home, 0x24},
    {XK_KP_End, 0x23},
    {XK_KP_Prior, 0x21},
    {XK_KP_Next, 0x22},
    {XK_KP_Left, 0x25},
    {XK_KP_Up, 0x26},
    {XK_KP_Right, 0x27},
    {XK_KP_Down, 0x28},
    {XK_KP_Insert, 0x2D},
    {XK_KP_Delete, 0x2E},
    {XK_KP_Begin, 0x0C},
    {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},
    {XK_comma, 0xBC},
    {XK_minus, 0xBD},
    {XK_period, 0xBE},
    {XK_slash, 0xBF},
    {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
    {XK_less, 0xE2},
    {XF86XK_Back, 0xA6},
    {XF86XK_Forward, 0xA7},
    {XF86XK_Refresh, 0xA8},
    {XF86XK_AudioMute, 0xAD},
    {XF86XK_AudioLowerVolume, 0xAE},
    {XF86XK_AudioRaiseVolume, 0xAF},
    {XF86XK_AudioNext, 0xB0},
    {XF86XK_AudioPrev, 0xB1},
    {XF86XK_AudioStop, 0xB2},
    {XF86XK_AudioPlay, 0xB3},
};

} // namespace

// Upper and lower case give the same letter: XK_a and XK_A both give 'A'.
uint32_t X11Keymap::virtualKey(unsigned long keysym) {
    if (keysym >= XK_a && keysym <= XK_z) return uint32_t('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z) return uint32_t('A' + (keysym - XK_A));
    if (keysym >= XK_0 && keysym <= XK_9) return uint32_t('0' + (keysym - XK_0));
    // Keypad digits take their own codes: XK_KP_5 gives 0x65, not '5'.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return uint32_t(0x60 + (keysym - XK_KP_0));
    // F1 gives 0x70 and F24 gives 0x87, the same range keysym() maps back.
    if (keysym >= XK_F1 && keysym <= XK_F24) return uint32_t(0x70 + (keysym - XK_F1));
    for (const KeyPair& k : kKeys)
        if (k.keysym == keysym) return k.vk;
    return 0;
}

// Letters come back as their lower-case symbols, so the result is always the unshifted one.
unsigned long X11Keymap::keysym(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    // The generic modifier codes give the left key's symbol.
    switch (vk) {
    case 0x10:
        return XK_Shift_L;
    case 0x11:
        return XK_Control_L;
    case 0x12:
        return XK_Alt_L;
    default:
        break;
    }
    // The first matching entry wins: 0x24 gives XK_Home, never XK_KP_Home, and 0x0D gives
    // XK_Return.
    for (const KeyPair& k : kKeys)
        if (k.vk == vk) return k.keysym;
    return 0;
}

// Meta and ISO_Level3_Shift count as Alt, so they take Alt's left or right code.
uint32_t X11Keymap::sideKey(unsigned long keysym) {
    switch (keysym) {
    case XK_Shift_L:
        return 0xA0;
    case XK_Shift_R:
        return 0xA1;
    case XK_Control_L:
        return 0xA2;
    case XK_Control_R:
        return 0xA3;
    case XK_Alt_L:
    case XK_Meta_L:
        return 0xA4;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return 0xA5;
    default:
        return 0;
    }
}

char32_t X11Keymap::character(unsigned long keysym) {
    // Latin-1 symbols are their own code points; newer symbols carry theirs in the low bits.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return char32_t(keysym);
    // A symbol made of 0x01000000 plus a code point stands for that character: 0x010020AC gives
    // 0x20AC.
    if ((keysym & 0xFF000000) != 0x01000000) return 0;
    // Only code points that are characters: any client can send any symbol, and one past
    // the last plane or in the surrogate range has no UTF-16 form.
    char32_t code = char32_t(keysym & 0x00FFFFFF);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return code;
}

} // namespace plat::display
