#pragma once
// A hidden helper window of the toolkit's class that every top-level window keeps on its
// own thread: a pop-up tool window (no taskbar button) that never shows. It carries the
// window's icons and stays when the frame is hidden.
#include "platform/framework/Wnd.h"

namespace s::gui::win {

class InvisibleWindow : public plat::framework::Wnd {
  public:
    InvisibleWindow() = default;
    ~InvisibleWindow() override;

    // Creates the window on the calling thread, hidden; false (after telling the user)
    // when it cannot be created.
    [[nodiscard]] bool create();
    // Closes the window on its thread (TKM_CLOSE) and lets go of it.
    void close();

    bool handleMessage(plat::LResult& result, uint32_t message, plat::WParam wParam,
                       plat::LParam lParam) override;
};

} // namespace s::gui::win
