#pragma once
// System-wide hot keys of a top-level window, named by global atoms: the atom of the name is
// the hot key's id. Registering, unregistering and the list of names run on the window's
// thread; other threads reach it through the window's private messages.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/win/IExtrasHost.h"

namespace s::gui::win {

class HotKeys {
  public:
    // The window's private messages: register (lParam: a Request), unregister (lParam: the
    // name), unregister all.
    static constexpr uint32_t kRegisterMessage = 1036;
    static constexpr uint32_t kUnregisterMessage = 1037;
    static constexpr uint32_t kUnregisterAllMessage = 1038;

    struct Request {
        uint32_t modifiers = 0;
        uint32_t key = 0;
        const char16_t* name = nullptr;
        bool showError = false;
        const char16_t* description = nullptr;
    };

    explicit HotKeys(IExtrasHost& host) : host_(host) {}

    // The text shown when the chord is taken: "HotKey Ctrl+Shift+75 has been occupied by
    // another application.".
    static std::u16string describe(bool alt, bool ctrl, bool shift, bool win, uint32_t key);
    // MOD_* flags of the chord; hot keys never repeat while held.
    static uint32_t modifiers(bool alt, bool ctrl, bool shift, bool win);

    // From any thread: false without a native window or when the chord is taken (then, with
    // `showError`, the information box says so). A name registered before is released first.
    [[nodiscard]] bool registerHotKey(bool alt, bool ctrl, bool shift, bool win, uint32_t key,
                                      const char16_t* name, bool showError);
    void unregisterHotKey(const char16_t* name);
    void unregisterAll();
    // Whether the last hot key pressed is the one named `name` (for the listeners of the event).
    bool isHotKey(const char16_t* name) const;
    uint16_t lastId() const { return lastId_; }
    const std::vector<std::u16string>& names() const { return names_; }

    // On the window's thread: the private messages above and WM_HOTKEY. False for others.
    bool handle(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult& result);

  private:
    plat::LResult doRegister(const Request& request);
    void doUnregister(const char16_t* name);

    IExtrasHost& host_;
    std::vector<std::u16string> names_;
    uint16_t lastId_ = 0;
};

} // namespace s::gui::win
