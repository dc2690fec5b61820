#pragma once
// What every toolkit window shares: the window class "OrvandiWindowClass", the toolkit's
// private messages, and the few platform services the toolkit reaches through one place
// (the failure message box and the dropped-file queries).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/gdi/Types.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

namespace s::gui::win {

constexpr const char16_t* kWindowClassName = u"OrvandiWindowClass";

// Private messages of the toolkit.
constexpr uint32_t TKM_CLOSE = plat::WM_APP + 1;
constexpr uint32_t TKM_ATTACH_CHILD = plat::WM_APP + 2; // lParam: the child component
constexpr uint32_t TKM_DESTROY = plat::WM_USER + 15;
constexpr uint32_t TKM_URL_DROPPED = plat::WM_USER + 22;
// Runs a job on the window's thread: lParam is a std::function<void()> of the sender's.
constexpr uint32_t TKM_RUN = plat::WM_USER + 4099;

// Notifications of native controls, sent back to the control that sent them.
constexpr uint32_t TKM_CTLCOLOR = plat::WM_APP + 3;

// The header every notification starts with: the platform's own.
using NotifyHeader = plat::controls::NmHdr;

class Toolkit {
  public:
    // Registers the window class once per process (again after a failure); false and a
    // "Window Registration Failed!" message when it cannot be registered.
    static bool ensureWindowClass();
    // The class procedure: reflects control notifications back to their control, and passes
    // item drawing and measuring requests of owner-drawn controls on to those controls, and
    // the initialisation of a pop-up menu on to the window its menu data names.
    static plat::LResult classProc(plat::window::Hwnd hwnd, uint32_t message, plat::WParam wParam,
                                   plat::LParam lParam);
    // The private message a notification is reflected as, or 0 (`isNotify`: WM_NOTIFY with
    // `code`; otherwise WM_COMMAND with the notification `code`).
    static uint32_t reflectedMessage(bool isNotify, int32_t code);

    // Shows the toolkit's warning message box (caption "Error!") for a failure the user must
    // know about.
    using FailureHandler = void (*)(plat::window::Hwnd owner, const char16_t* text);
    static void reportFailure(plat::window::Hwnd owner, const char16_t* text);
    // Replaces how failures are shown (null: the default, the platform's message box with
    // an OK button and a warning icon, or standard error when no box can be shown). Returns
    // the old one.
    static FailureHandler setFailureHandler(FailureHandler handler);

    // The dropped-file queries of WM_DROPFILES, on its drop handle (wParam). By default the
    // shell's drag queries.
    struct DropQueries {
        uint32_t (*count)(plat::WParam drop) = nullptr;
        // Length of name `index` in UTF-16 units, without the terminator.
        uint32_t (*length)(plat::WParam drop, uint32_t index) = nullptr;
        // Copies name `index` (cut to capacity - 1 units, terminated); returns the units copied.
        uint32_t (*name)(plat::WParam drop, uint32_t index, char16_t* buffer, uint32_t capacity) = nullptr;
        // True when more files were dropped than a drop takes and only the first are named.
        bool (*cut)(plat::WParam drop) = nullptr;
        void (*finish)(plat::WParam drop) = nullptr;
    };
    static const DropQueries& dropQueries();
    static void setDropQueries(const DropQueries& queries);

    // Opens a web or mail address with the desktop's program for it; when none can be
    // started, says so on standard error (the link simply does nothing on screen).
    static void openAddress(const std::u16string& address);

    // How long runOnThreadOf waits for the window's thread to take a job. A thread that is
    // alive takes it within a moment, even inside a modal loop; one that does not is stuck.
    static constexpr uint32_t kRunTakeMs = 10000;
    // Runs `job` on the thread that owns `hwnd` (a window of the toolkit's class) and returns
    // once it has run there: at once when the caller is that thread or there is no window.
    // A job the window's thread has not taken within `takeWithinMs` is not run: that is said
    // on standard error, and the caller goes on. One taken is waited for to its end.
    // Any thread.
    static void runOnThreadOf(plat::window::Hwnd hwnd, const std::function<void()>& job,
                              uint32_t takeWithinMs = kRunTakeMs);
};

} // namespace s::gui::win
