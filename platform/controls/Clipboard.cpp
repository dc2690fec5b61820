// The text the controls copied, kept in the process.
#include "platform/controls/Clipboard.h"

#include <mutex>

namespace plat::controls {

namespace {

std::mutex mutex;
std::u16string& held() {
    static std::u16string* s = new std::u16string;
    return *s;
}

} // namespace

void copyText(const std::u16string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    held() = text;
}

std::u16string copiedText() {
    std::lock_guard<std::mutex> lock(mutex);
    return held();
}

} // namespace plat::controls
