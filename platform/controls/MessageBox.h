#pragma once
// The message box: a small modal dialog with an icon, a text and OK, OK-Cancel, Yes-No or
// Yes-No-Cancel buttons. While it is open, the calling thread's other windows are disabled
// and its messages (timers, painting, calls from other threads) go on being served; it
// also works on a thread that has no window. Its button texts follow the user's interface
// language.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"

namespace plat {

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_TYPEMASK = 0xF;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONSTOP = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONASTERISK = 0x40;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFMASK = 0xF00;
constexpr uint32_t MB_APPLMODAL = 0x0000;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_TASKMODAL = 0x2000;
constexpr uint32_t MB_SETFOREGROUND = 0x10000;
constexpr uint32_t MB_TOPMOST = 0x40000;

} // namespace plat

namespace plat::controls {

// Shows the box and returns the button chosen: IDOK, IDCANCEL, IDYES or IDNO. Closing the
// box answers IDCANCEL, or IDNO when it has no Cancel button (IDOK for a lone OK). A null
// caption gives the program's name. Returns 0 when no box could be made.
int32_t messageBox(window::Hwnd owner, const char16_t* text, const char16_t* caption, uint32_t type);

// The texts of the buttons in a language ("de", "pt_BR", "zh_TW"; English for one it does
// not know).
struct ButtonTexts {
    const char16_t* ok;
    const char16_t* yes;
    const char16_t* no;
    const char16_t* cancel;
};
ButtonTexts buttonTexts(const std::string& language);

// What a box shows, for scripts.
struct MessageBoxShown {
    window::Hwnd box = nullptr;
    std::u16string text;
    std::u16string caption;
    uint32_t type = 0;
    std::vector<std::u16string> buttons; // left to right
};

// On the headless display a box asks this script once it is shown: an answer other than 0
// ends the box with that answer; 0 leaves it open to the input the script injected. Without
// a script a headless box answers as if it had been closed, so that nothing waits for a
// user who is not there. An empty function removes the script.
using MessageBoxScript = std::function<int32_t(const MessageBoxShown&)>;
void setMessageBoxScript(MessageBoxScript script);

} // namespace plat::controls
