/*
 * Passes each service event of the display straight to the shell's handlers through one sink
 * installed on the display of the process; services() reinstalls that sink whenever the display
 * holds another, and attach() is only a call to it.
 */
#include <mutex>

#include "platform/shell/Internal.h"
#include "platform/shell/Shell.h"

namespace plat::shell {

namespace {

class Sink : public display::Display::IServiceSink {
  public:
    void onClipboardChanged() override { detail::clipboardChangedElsewhere(); }
    // The effect returned here, and the acceptance returned by onDrop, go back to the display
    // unchanged.
    uint32_t onDragOver(const display::Display::SharedDropData& data, int32_t x, int32_t y) override {
        return detail::dragOver(data, x, y);
    }
    void onDragLeave() override { detail::dragLeave(); }
    bool onDrop(const display::Display::SharedDropData& data, int32_t x, int32_t y) override {
        return detail::drop(data, x, y);
    }
    void onTrayInput(uint32_t key, uint32_t mouseMessage) override { detail::trayInput(key, mouseMessage); }
};

} // namespace

namespace detail {

display::Display* services() {
    static Sink* sink = new Sink; // the display outlives static destructors
    static std::mutex mutex;
    display::Display* d = display::current();
    if (!d) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    // Comparing first leaves an installed sink alone on every later call; the mutex keeps two
    // threads from both installing it.
    if (d->serviceSink() != sink) d->setServiceSink(sink);
    return d;
}

} // namespace detail

void attach() {
    detail::services();
}

} // namespace plat::shell
