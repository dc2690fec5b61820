#include "gui/IWindow.h"

#include "platform/window/Window.h"

namespace s::gui {

std::optional<int32_t> IWindow::trySendRequest(int32_t a, int32_t b, int32_t c, int32_t d) {
    // sendRequest makes one send to the window's thread, or none without a native window;
    // the watch tells which of the two an answer of 0 came from.
    plat::window::SendWatch watch;
    int32_t answer = sendRequest(a, b, c, d);
    if (!watch.answered()) return std::nullopt;
    return answer;
}

} // namespace s::gui
