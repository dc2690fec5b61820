#include "platform/display/Display.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/HeadlessDisplay.h"

namespace plat::display {

namespace {

std::mutex& choiceMutex() {
    static std::mutex m;
    return m;
}

// The display lives as long as the process: windows of other threads may still
// present while static destructors run.
Display*& chosen() {
    static Display* d = nullptr;
    return d;
}

bool chosenYet = false;

} // namespace

Display* current() {
    std::lock_guard<std::mutex> lock(choiceMutex());
    if (!chosenYet) {
        chosenYet = true;
        const char* want = std::getenv("KINOPTIC_DISPLAY");
        if (want && std::strcmp(want, "headless") == 0) chosen() = new HeadlessDisplay(1280, 1024);
        // Other backends register here once they exist; without one there is no display.
    }
    return chosen();
}

HeadlessDisplay* useHeadless(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> lock(choiceMutex());
    if (chosenYet && chosen()) return dynamic_cast<HeadlessDisplay*>(chosen());
    chosenYet = true;
    auto* d = new HeadlessDisplay(width, height);
    chosen() = d;
    return d;
}

} // namespace plat::display
