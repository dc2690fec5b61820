// The controls' copy and paste, through the shell's clipboard.
#include "platform/controls/Clipboard.h"

#include <cstring>

#include "platform/shell/Clipboard.h"

namespace plat::controls {

bool copyText(const std::u16string& text, window::Hwnd owner) {
    // Two bytes for each UTF-16 unit plus one more unit for the terminating zero, so "ab" takes 6
    // bytes.
    size_t bytes = 2 * (text.size() + 1);
    shell::Hglobal mem = shell::globalAlloc(shell::GMEM_MOVEABLE, bytes);
    if (!mem) return false;
    auto* p = static_cast<char16_t*>(shell::globalLock(mem));
    // The copy includes the zero that c_str() supplies, so the block holds a terminated string.
    std::memcpy(p, text.c_str(), bytes);
    shell::globalUnlock(mem);
    if (!shell::openClipboard(owner)) {
        shell::globalFree(mem);
        return false;
    }
    shell::emptyClipboard();
    // Once setClipboardData hands the block back, the clipboard owns it; only when it refuses is
    // the block freed here.
    bool taken = shell::setClipboardData(shell::CF_UNICODETEXT, mem) == mem;
    if (!taken) shell::globalFree(mem);
    return shell::closeClipboard() && taken;
}

std::u16string copiedText(window::Hwnd owner) {
    if (!shell::openClipboard(owner)) return {};
    std::u16string text;
    if (shell::Hglobal mem = shell::getClipboardData(shell::CF_UNICODETEXT)) {
        // globalSize counts bytes, so halving gives the UTF-16 units the scan below may read.
        size_t units = shell::globalSize(mem) / 2;
        if (const auto* p = static_cast<const char16_t*>(shell::globalLock(mem))) {
            // The text ends at its first zero (a block may be larger than its text).
            size_t n = 0;
            while (n < units && p[n] != 0)
                ++n;
            text.assign(p, n);
            shell::globalUnlock(mem);
        }
    }
    shell::closeClipboard();
    return text;
}

} // namespace plat::controls
