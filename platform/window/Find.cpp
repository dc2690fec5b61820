// Window look-ups over the list of top-level windows.
#include "platform/window/Find.h"

#include "platform/window/Internal.h"

namespace plat::window {

using namespace detail;

namespace {

// Only ASCII A to Z are folded to lower case, and lengths must match: a must end exactly where b's
// terminator is, so "Edit" matches u"EDIT" but not u"Edit2".
bool sameNoCase(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = (a[i] >= u'A' && a[i] <= u'Z') ? char16_t(a[i] + 32) : a[i];
        char16_t y = (b[i] >= u'A' && b[i] <= u'Z') ? char16_t(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

} // namespace

Hwnd findWindow(const char16_t* className, const char16_t* windowName) {
    std::lock_guard<std::mutex> lock(state().mutex);
    auto& tops = state().topLevels;
    // topLevels runs bottom to top, so the reverse walk returns the topmost match; the title is
    // compared exactly, with case.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        WindowData* w = get(*it);
        if (!w) continue;
        if (className && !sameNoCase(w->cls->name, className)) continue;
        if (windowName && w->text != windowName) continue;
        return w->self;
    }
    return nullptr;
}

std::vector<Hwnd> threadTopLevels(uint32_t threadId) {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<Hwnd> out;
    auto& tops = state().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if (WindowData* w = get(*it); w && w->threadId == threadId) out.push_back(w->self);
    return out;
}

} // namespace plat::window
