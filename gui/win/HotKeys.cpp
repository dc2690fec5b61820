/*
 * Registers system-wide hot keys by sending private messages to the host window, so the atoms, the
 * hot key registrations and the names_ list are changed inside handle() on the window's thread.
 * registerHotKey packs the chord into a Request on the caller's stack and sends it; doRegister
 * adds a global atom for the name, uses that atom as the hot key id and records the name when
 * registration succeeds. A WM_HOTKEY stores the pressed id in lastId_ and raises kEventHotKey, and
 * listeners then ask isHotKey by name. Unregistering finds the stored name, releases the hot key
 * and deletes its atom.
 */
#include "gui/win/HotKeys.h"

#include <algorithm>

#include "platform/loader/Loader.h"

namespace s::gui::win {

namespace w = plat::window;

namespace {

// Appends the decimal digits of value; they are ASCII, so widening each char to char16_t is enough
// (75 gives u"75").
void appendNumber(std::u16string& text, uint64_t value) {
    for (char c : std::to_string(value))
        text += char16_t(c);
}

// True only when a's atom exists and equals b's, so two names that both lack an atom never match
// through 0 == 0.
bool sameName(const std::u16string& a, const char16_t* b) {
    // Atom names compare without regard to case, so do the names of the list.
    return w::globalFindAtom(a.c_str()) != 0 && w::globalFindAtom(a.c_str()) == w::globalFindAtom(b);
}

} // namespace

std::u16string HotKeys::describe(bool alt, bool ctrl, bool shift, bool win, uint32_t key) {
    std::u16string text = u"HotKey ";
    if (alt) text += u"Alt+";
    if (ctrl) text += u"Ctrl+";
    if (shift) text += u"Shift+";
    if (win) text += u"WinKey+";
    // The key is written as its number, after the modifiers in the fixed order Alt, Ctrl, Shift,
    // WinKey.
    appendNumber(text, key);
    text += u" has been occupied by another application.";
    return text;
}

uint32_t HotKeys::modifiers(bool alt, bool ctrl, bool shift, bool win) {
    return (alt ? plat::MOD_ALT : 0) | (ctrl ? plat::MOD_CONTROL : 0) | (shift ? plat::MOD_SHIFT : 0) |
           (win ? plat::MOD_WIN : 0) | plat::MOD_NOREPEAT;
}

bool HotKeys::registerHotKey(bool alt, bool ctrl, bool shift, bool win, uint32_t key, const char16_t* name,
                             bool showError) {
    w::Hwnd hwnd = host_.extrasWindow();
    if (!hwnd || !name) return false;
    // Releasing a same-named entry first keeps each name in names_ once and frees its old chord
    // before the new one is tried.
    unregisterHotKey(name);
    std::u16string description = describe(alt, ctrl, shift, win, key);
    // The Request and description point into this stack frame, so they stay valid only while the
    // send waits for doRegister to finish on the window's thread.
    Request request{modifiers(alt, ctrl, shift, win), key, name, showError, description.c_str()};
    return w::sendMessage(hwnd, kRegisterMessage, 0, reinterpret_cast<plat::LParam>(&request)) == 1;
}

void HotKeys::unregisterHotKey(const char16_t* name) {
    if (w::Hwnd hwnd = host_.extrasWindow(); hwnd && name)
        w::sendMessage(hwnd, kUnregisterMessage, 0, reinterpret_cast<plat::LParam>(name));
}

void HotKeys::unregisterAll() {
    w::Hwnd hwnd = host_.extrasWindow();
    // Sends nothing when no name is recorded.
    if (hwnd && !names_.empty()) w::sendMessage(hwnd, kUnregisterAllMessage, 0, 0);
}

bool HotKeys::isHotKey(const char16_t* name) const {
    // A lookup adds no atom, so asking about an unknown name creates nothing; atom 0 never
    // matches, not even while lastId_ is still 0 before any press.
    uint16_t atom = name ? w::globalFindAtom(name) : 0;
    return atom != 0 && atom == lastId_;
}

plat::LResult HotKeys::doRegister(const Request& request) {
    w::Hwnd hwnd = host_.extrasWindow();
    // Each atom added here is deleted once: below when registration fails, or in doUnregister when
    // the name is released.
    uint16_t atom = w::globalAddAtom(request.name);
    if (atom == 0) return 0; // an empty or over-long name has no atom and so no id
    if (hwnd && w::registerHotKey(hwnd, atom, request.modifiers, request.key)) {
        names_.emplace_back(request.name);
        return 1;
    }
    // The error code is read before globalDeleteAtom, whose call could replace it.
    uint32_t error = plat::loader::lastError();
    w::globalDeleteAtom(atom);
    if (request.showError) {
        // The message is the code in parentheses before the description: error 5 gives "(5) HotKey
        // Alt+65 has been occupied…".
        std::u16string text = u"(";
        appendNumber(text, error);
        text += u") ";
        text += request.description ? request.description : u"";
        host_.extrasInform(text.c_str());
    }
    return 0;
}

void HotKeys::doUnregister(const char16_t* name) {
    // Matching by atom rather than by string lets names that differ only in case find each other.
    auto it = std::find_if(names_.begin(), names_.end(),
                           [&](const std::u16string& n) { return sameName(n, name); });
    if (it == names_.end()) return;
    uint16_t atom = w::globalFindAtom(name);
    // The atom is deleted even without a window, so the add and delete counts stay paired.
    if (w::Hwnd hwnd = host_.extrasWindow()) w::unregisterHotKey(hwnd, atom);
    w::globalDeleteAtom(atom);
    names_.erase(it);
}

bool HotKeys::handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result) {
    switch (message) {
    case kRegisterMessage:
        result = lParam ? doRegister(*reinterpret_cast<const Request*>(lParam)) : 0;
        return true;
    case kUnregisterMessage:
        if (lParam) doUnregister(reinterpret_cast<const char16_t*>(lParam));
        result = 0;
        return true;
    case kUnregisterAllMessage: {
        // Iterates over a copy because doUnregister erases from names_; the clear then drops any
        // entry doUnregister could not match by atom.
        std::vector<std::u16string> all = names_;
        for (const std::u16string& name : all)
            doUnregister(name.c_str());
        names_.clear();
        result = 0;
        return true;
    }
    case plat::WM_HOTKEY:
        // The id is the atom passed at registration, and atoms fit in 16 bits.
        lastId_ = uint16_t(wParam);
        host_.extrasRaise(kEventHotKey);
        result = 0;
        return true;
    default:
        return false;
    }
}

} // namespace s::gui::win
